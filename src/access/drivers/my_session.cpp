#include "access/drivers/my_session.h"

#include <mysql.h>

#include <charconv>
#include <cmath>
#include <functional>

#include "access/drivers/client_library.h"
#include "access/drivers/session_cursor.h"
#include "access/drivers/text_convert.h"
#include "rtl/text.h"

namespace qln {

namespace {

// The client's functions, bound when the first session of this kind opens.
#define QLN_MY_FUNCTIONS(F) \
  F(mysql_affected_rows) F(mysql_close) F(mysql_commit) F(mysql_errno) F(mysql_error) F(mysql_fetch_fields) \
  F(mysql_fetch_lengths) F(mysql_fetch_row) F(mysql_field_count) F(mysql_free_result) F(mysql_init) \
  F(mysql_next_result) F(mysql_num_fields) F(mysql_num_rows) F(mysql_options) F(mysql_real_connect) \
  F(mysql_real_escape_string) F(mysql_real_query) F(mysql_rollback) F(mysql_store_result) F(mysql_use_result)
struct TMyClient {
  QLN_MY_FUNCTIONS(QLN_CLIENT_FUNCTION)
  explicit TMyClient(TClientLibrary& library) { QLN_MY_FUNCTIONS(QLN_CLIENT_BIND) }
};

const TMyClient& My() {
  static TClientLibrary library("MariaDB", {"libmariadb.so.3", "libmariadb.so"});
  static const TMyClient client(library);
  return client;
}

constexpr unsigned kBinaryCharset = 63;

TFieldKind KindOf(const MYSQL_FIELD& f) {
  switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR: return TFieldKind::fkInteger;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: return TFieldKind::fkFloat;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return TFieldKind::fkDateTime;
    case MYSQL_TYPE_BIT: return TFieldKind::fkBytes;
    default: return f.charsetnr == kBinaryCharset ? TFieldKind::fkBytes : TFieldKind::fkString;
  }
}

// The column's type by the one table of this session, from the field's type,
// length and character set (63: binary).
TFieldType TypeOf(const MYSQL_FIELD& f) {
  using enum TFieldType;
  const bool binary = f.charsetnr == kBinaryCharset;
  switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR: return ftSmallint;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24: return ftInteger;
    case MYSQL_TYPE_LONGLONG: return ftLargeint;
    case MYSQL_TYPE_FLOAT: return ftSingle;
    case MYSQL_TYPE_DOUBLE: return ftFloat;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: return ftFMTBcd;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE: return ftDate;
    case MYSQL_TYPE_TIME: return ftTime;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return ftDateTime;
    case MYSQL_TYPE_BIT: return ftVarBytes;
    case MYSQL_TYPE_STRING: return binary ? ftBytes : ftFixedChar;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET: return binary ? ftVarBytes : ftString;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_JSON: return binary ? ftBlob : ftMemo;
    case MYSQL_TYPE_GEOMETRY: return ftBlob;
    default: return ftUnknown;
  }
}

// The columns of a stored or a streamed result.
void DescribeColumns(MYSQL_RES* res, std::vector<TResultSet::Column>& columns,
                     const std::function<std::string(std::string)>& from_server) {
  unsigned cols = My().mysql_num_fields(res);
  MYSQL_FIELD* fields = My().mysql_fetch_fields(res);
  for (unsigned c = 0; c < cols; ++c)
    columns.push_back({from_server(fields[c].name), KindOf(fields[c]), TypeOf(fields[c])});
}

}  // namespace

struct MySession::Impl {
  MYSQL* my = nullptr;
  bool in_tx = false;
  std::string iconv_name;  // the session's character set when it is not UTF-8
  MyConnectParams params;  // as connected: a forward-only read opens a session of its own with them
  std::string client_charset;  // the character set the server expects from this client now
  SessionCursorList cursors;   // forward-only reads on sessions of their own

  ~Impl() {
    cursors.AbandonAll();
    if (my) My().mysql_close(my);
  }
  // The values of a fetched row, converted by the columns' kinds.
  void TakeRow(MYSQL_RES* res, MYSQL_ROW row, std::vector<TQLNValue>& values) const {
    unsigned cols = My().mysql_num_fields(res);
    MYSQL_FIELD* fields = My().mysql_fetch_fields(res);
    unsigned long* lengths = My().mysql_fetch_lengths(res);
    values.resize(cols);
    for (unsigned c = 0; c < cols; ++c) {
      if (!row[c]) {
        values[c] = TQLNValue::Null();
        continue;
      }
      std::string s(row[c], lengths[c]);
      switch (KindOf(fields[c])) {
        case TFieldKind::fkInteger: {
          std::int64_t v = 0;
          std::from_chars(s.data(), s.data() + s.size(), v);
          values[c] = TQLNValue::Integer(v);
          break;
        }
        case TFieldKind::fkFloat:
          values[c] = fields[c].type == MYSQL_TYPE_FLOAT || fields[c].type == MYSQL_TYPE_DOUBLE
                          ? TQLNValue::Float(ParseFloatText(s))
                          : TQLNValue::String(std::move(s));
          break;
        case TFieldKind::fkBytes: values[c] = TQLNValue::Bytes(std::move(s)); break;
        case TFieldKind::fkDateTime: values[c] = TQLNValue::DateTime(std::move(s)); break;
        default: values[c] = TQLNValue::String(FromServer(std::move(s)));
      }
    }
  }
  [[noreturn]] void Fail() const { throw EDatabaseError(My().mysql_error(my)); }
  void Query(const std::string& sql) {
    if (My().mysql_real_query(my, sql.data(), sql.size()) != 0) Fail();
    // Drain every result so the session is ready for the next statement.
    if (MYSQL_RES* r = My().mysql_store_result(my)) My().mysql_free_result(r);
    DrainResults();
  }
  // Reads and drops the further results of a statement (a CALL's status, the
  // statements after the first). One that failed fails the whole statement.
  void DrainResults() {
    int rc = 0;
    while ((rc = My().mysql_next_result(my)) == 0)
      if (MYSQL_RES* r = My().mysql_store_result(my)) My().mysql_free_result(r);
    if (rc > 0) Fail();
  }
  std::string FromServer(std::string s) const {
    return iconv_name.empty() ? s : ConvertText(s, "UTF-8", iconv_name);
  }
  std::string ToServer(const std::string& s) const {
    return iconv_name.empty() ? s : ConvertText(s, iconv_name, "UTF-8");
  }
  // The character set the server expects from this client now (SET NAMES and
  // SET CHARACTER SET change it).
  void ReadClientCharset() {
    if (My().mysql_real_query(my, "select @@character_set_client", 29) != 0) Fail();
    MYSQL_RES* r = My().mysql_store_result(my);
    if (!r) return;
    if (MYSQL_ROW row = My().mysql_fetch_row(r); row && row[0]) {
      client_charset = row[0];
      iconv_name = MySQLIconvName(client_charset);
    }
    My().mysql_free_result(r);
  }

  std::string Literal(const TQLNValue& v) {
    using enum TFieldKind;
    switch (v.Kind()) {
      case fkNull: return "NULL";
      case fkInteger: return std::to_string(v.AsInteger());
      case fkBoolean: return v.AsBoolean() ? "1" : "0";
      case fkFloat: {
        if (!std::isfinite(v.AsFloat())) throw EDatabaseError("A parameter holds no finite number");
        return v.AsString();
      }
      case fkBytes: {
        const std::string b = v.AsString();
        if (b.empty()) return "''";
        static const char* hex = "0123456789ABCDEF";
        std::string r = "X'";
        for (unsigned char c : b) {
          r += hex[c >> 4];
          r += hex[c & 15];
        }
        return r + "'";
      }
      default: {
        // The client library escapes for the session's character set and mode.
        std::string text = ToServer(v.AsString());
        std::string buf(text.size() * 2 + 1, '\0');
        unsigned long n = My().mysql_real_escape_string(my, buf.data(), text.data(), text.size());
        buf.resize(n);
        return "'" + buf + "'";
      }
    }
  }

  // The text with each "?" outside literals and comments replaced by its value.
  std::string Bind(const std::string& sql, const std::vector<TQLNValue>& params) {
    std::string out;
    std::size_t next = 0;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
      char c = sql[i];
      if (quote) {
        out += c;
        if (c == '\\' && i + 1 < sql.size()) {
          out += sql[++i];
        } else if (c == quote) {
          quote = 0;
        }
        continue;
      }
      if (c == '\'' || c == '"' || c == '`') {
        quote = c;
        out += c;
        continue;
      }
      if (c == '#' || (c == '-' && sql.compare(i, 3, "-- ") == 0)) {
        std::size_t e = sql.find('\n', i);
        if (e == std::string::npos) e = sql.size();
        out.append(sql, i, e - i);
        i = e - 1;
        continue;
      }
      if (c == '/' && sql.compare(i, 2, "/*") == 0) {
        std::size_t e = sql.find("*/", i + 2);
        e = e == std::string::npos ? sql.size() : e + 2;
        out.append(sql, i, e - i);
        i = e - 1;
        continue;
      }
      if (c == '?') {
        if (next >= params.size()) throw EDatabaseError("More parameters in the statement than values given");
        out += Literal(params[next++]);
        continue;
      }
      out += c;
    }
    if (next != params.size()) throw EDatabaseError("Fewer parameters in the statement than values given");
    return out;
  }
};

MySession::MySession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MySession::~MySession() {
  try {
    Close();
  } catch (...) {
    // Freed regardless.
  }
}

std::unique_ptr<MySession> MySession::Connect(const MyConnectParams& params) {
  auto impl = std::make_unique<Impl>();
  impl->my = My().mysql_init(nullptr);
  if (!impl->my) throw EDatabaseError("out of memory");
  std::string charset = params.CharSet.empty() ? "utf8mb4" : params.CharSet;
  My().mysql_options(impl->my, MYSQL_SET_CHARSET_NAME, charset.c_str());
  unsigned int timeout = 10;
  My().mysql_options(impl->my, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  auto opt = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
  // CLIENT_FOUND_ROWS: an UPDATE reports the rows it matched, as other servers
  // do, not only those whose values it changed.
  if (!My().mysql_real_connect(impl->my, opt(params.Host), opt(params.UserName), params.Password.c_str(),
                          opt(params.Database), static_cast<unsigned>(params.Port), nullptr,
                          CLIENT_MULTI_RESULTS | CLIENT_MULTI_STATEMENTS | CLIENT_FOUND_ROWS))
    impl->Fail();
  impl->iconv_name = MySQLIconvName(charset);
  impl->params = params;
  impl->client_charset = charset;
  return std::unique_ptr<MySession>(new MySession(std::move(impl)));
}

void MySession::StartTransaction() {
  impl_->Query("START TRANSACTION");
  impl_->in_tx = true;
}

void MySession::Commit() {
  impl_->in_tx = false;
  if (My().mysql_commit(impl_->my) != 0) impl_->Fail();
}

void MySession::Rollback() {
  impl_->in_tx = false;
  if (My().mysql_rollback(impl_->my) != 0) impl_->Fail();
}

bool MySession::InTransaction() const {
  return impl_->my && (impl_->in_tx || (impl_->my->server_status & SERVER_STATUS_IN_TRANS));
}

void MySession::Execute(const std::string& sql, const std::vector<TQLNValue>& params, TResultSet& result) {
  if (!impl_->my) throw EDatabaseError("MySQL session closed");
  // The statement goes to the session's character set first and the values,
  // converted and escaped on their own, then take the places of the marks.
  std::string text = impl_->Bind(impl_->ToServer(sql), params);
  if (My().mysql_real_query(impl_->my, text.data(), text.size()) != 0) impl_->Fail();
  MYSQL_RES* res = My().mysql_store_result(impl_->my);
  if (res) {
    result.HasRows = true;
    DescribeColumns(res, result.Columns, [this](std::string t) { return impl_->FromServer(std::move(t)); });
    while (MYSQL_ROW row = My().mysql_fetch_row(res)) impl_->TakeRow(res, row, result.Rows.emplace_back());
    result.RowsAffected = static_cast<std::int64_t>(My().mysql_num_rows(res));
    My().mysql_free_result(res);
  } else if (My().mysql_field_count(impl_->my) != 0) {
    impl_->Fail();
  } else {
    result.RowsAffected = static_cast<std::int64_t>(My().mysql_affected_rows(impl_->my));
  }
  impl_->DrainResults();
  std::string head = AsciiUpper(TrimLeft(sql).substr(0, 24));
  if (StartsWithText(head, "SET NAMES") || StartsWithText(head, "SET CHARACTER SET"))
    impl_->ReadClientCharset();
  if (StartsWithText(head, "COMMIT") || StartsWithText(head, "ROLLBACK")) impl_->in_tx = false;
}

// A forward-only read on a session of its own: the client library streams a
// result (mysql_use_result) only while its session runs nothing else, so the
// read may not hold the session the caller goes on using. It sees what was
// committed when it began, not what the caller's open transaction changed.
class MyCursor final : public SessionCursor {
 public:
  MyCursor(MySession::Impl& owner, std::unique_ptr<MySession> session)
      : SessionCursor(owner.cursors), session_(std::move(session)) {}
  ~MyCursor() override { Abandon(); }

  void Start(const std::string& sql, const std::vector<TQLNValue>& params) {
    MySession::Impl& own = *session_->impl_;
    std::string text = own.Bind(own.ToServer(sql), params);
    if (My().mysql_real_query(own.my, text.data(), text.size()) != 0) own.Fail();
    res_ = My().mysql_use_result(own.my);
    if (!res_) {
      if (My().mysql_field_count(own.my) != 0) own.Fail();
      return;  // a statement without rows: an empty read
    }
    DescribeColumns(res_, columns_, [&own](std::string t) { return own.FromServer(std::move(t)); });
  }

  bool Fetch(std::vector<TQLNValue>& row) override {
    CheckOpen();
    if (!res_) return false;
    MySession::Impl& own = *session_->impl_;
    MYSQL_ROW r = My().mysql_fetch_row(res_);
    if (!r) {
      if (My().mysql_errno(own.my) != 0) own.Fail();
      return false;
    }
    own.TakeRow(res_, r, row);
    return true;
  }

 private:
  void Release() override {
    // Freeing a streamed result reads what is left of it; the session then goes.
    if (res_) My().mysql_free_result(res_);
    res_ = nullptr;
    session_.reset();
  }

  std::unique_ptr<MySession> session_;  // owned: the read's own session
  MYSQL_RES* res_ = nullptr;            // owned
};

std::unique_ptr<TRowCursor> MySession::OpenCursor(const std::string& sql,
                                                  const std::vector<TQLNValue>& params) {
  if (!impl_->my) throw EDatabaseError("MySQL session closed");
  MyConnectParams own = impl_->params;
  own.CharSet = impl_->client_charset;  // as SET NAMES left it
  auto cursor = std::make_unique<MyCursor>(*impl_, Connect(own));
  cursor->Start(sql, params);
  return cursor;
}

void MySession::Close() {
  if (!impl_ || !impl_->my) return;
  impl_->cursors.AbandonAll();
  std::string error;
  if (InTransaction()) {
    impl_->in_tx = false;
    if (My().mysql_commit(impl_->my) != 0) error = My().mysql_error(impl_->my);
  }
  My().mysql_close(impl_->my);
  impl_->my = nullptr;
  if (!error.empty()) throw EDatabaseError(error);
}

}  // namespace qln
