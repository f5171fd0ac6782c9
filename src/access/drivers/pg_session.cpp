#include "access/drivers/pg_session.h"

#include <libpq-fe.h>

#include <charconv>
#include <string_view>

#include "access/drivers/client_library.h"
#include "access/drivers/session_cursor.h"
#include "rtl/text.h"

namespace qln {

namespace {

// The client's functions, bound when the first session of this kind opens.
#define QLN_PQ_FUNCTIONS(F) \
  F(PQclear) F(PQcmdStatus) F(PQcmdTuples) F(PQconnectdbParams) F(PQerrorMessage) F(PQexec) F(PQexecParams) \
  F(PQfinish) F(PQfname) F(PQftype) F(PQgetisnull) F(PQgetlength) F(PQgetvalue) F(PQnfields) F(PQntuples) \
  F(PQresultErrorMessage) F(PQresultStatus) F(PQsetNoticeProcessor) F(PQstatus) F(PQtransactionStatus)
struct TPqClient {
  QLN_PQ_FUNCTIONS(QLN_CLIENT_FUNCTION)
  explicit TPqClient(TClientLibrary& library) { QLN_PQ_FUNCTIONS(QLN_CLIENT_BIND) }
};

const TPqClient& Pq() {
  static TClientLibrary library("PostgreSQL", {"libpq.so.5", "libpq.so"});
  static const TPqClient client(library);
  return client;
}

// Type oids of the pg_type catalogue that map to other kinds than text.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700, kDate = 1082, kTime = 1083, kTimestamp = 1114,
              kTimestampTz = 1184;
// Text oids with a type of their own.
constexpr Oid kText = 25, kBpchar = 1042, kVarchar = 1043, kName = 19, kUuid = 2950, kJson = 114, kXml = 142,
              kJsonb = 3802, kTimeTz = 1266;

// The column's type by the one table of this session, from its type oid. text,
// json and xml have no length limit: they are text BLOBs, as bytea is a binary one.
TFieldType TypeOf(Oid type) {
  using enum TFieldType;
  switch (type) {
    case kBool: return ftBoolean;
    case kBytea: return ftBlob;
    case kInt2: return ftSmallint;
    case kInt4: return ftInteger;
    case kInt8:
    case kOid: return ftLargeint;
    case kFloat4: return ftSingle;
    case kFloat8: return ftFloat;
    case kNumeric: return ftFMTBcd;
    case kDate: return ftDate;
    case kTime:
    case kTimeTz: return ftTime;
    case kTimestamp:
    case kTimestampTz: return ftDateTime;
    case kBpchar: return ftFixedChar;
    case kVarchar:
    case kName: return ftString;
    case kUuid: return ftGuid;
    case kText:
    case kJson:
    case kJsonb:
    case kXml: return ftMemo;
    // Every other type (intervals, network addresses, arrays, enums, ...) is
    // read as its text and written back as a literal the server casts.
    default: return ftString;
  }
}

TFieldKind KindOf(Oid type) {
  switch (type) {
    case kBool: return TFieldKind::fkBoolean;
    case kBytea: return TFieldKind::fkBytes;
    case kInt8:
    case kInt2:
    case kInt4:
    case kOid: return TFieldKind::fkInteger;
    case kFloat4:
    case kFloat8:
    case kNumeric: return TFieldKind::fkFloat;
    case kDate:
    case kTime:
    case kTimestamp:
    case kTimestampTz: return TFieldKind::fkDateTime;
    default: return TFieldKind::fkString;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

TQLNValue ValueOf(Oid type, const char* text, int len) {
  std::string s(text, static_cast<std::size_t>(len));
  switch (KindOf(type)) {
    case TFieldKind::fkBoolean: return TQLNValue::Boolean(s == "t");
    case TFieldKind::fkInteger: {
      std::int64_t v = 0;
      std::from_chars(s.data(), s.data() + s.size(), v);
      return TQLNValue::Integer(v);
    }
    case TFieldKind::fkFloat:
      // numeric keeps its exact digits; AsFloat reads them.
      if (type == kNumeric) return TQLNValue::String(std::move(s));
      return TQLNValue::Float(ParseFloatText(s));
    case TFieldKind::fkBytes: {
      // bytea comes as "\x" and two hex digits a byte (bytea_output = hex, the default).
      std::string bytes;
      if (s.size() >= 2 && s[0] == '\\' && s[1] == 'x') {
        bytes.reserve((s.size() - 2) / 2);
        for (std::size_t i = 2; i + 1 < s.size(); i += 2)
          bytes += static_cast<char>(HexDigit(s[i]) * 16 + HexDigit(s[i + 1]));
      } else {
        bytes = std::move(s);
      }
      return TQLNValue::Bytes(std::move(bytes));
    }
    case TFieldKind::fkDateTime: return TQLNValue::DateTime(std::move(s));
    default: return TQLNValue::String(std::move(s));
  }
}

std::string ErrorText(PGconn* conn, PGresult* res) {
  std::string t = res ? Pq().PQresultErrorMessage(res) : Pq().PQerrorMessage(conn);
  if (t.empty()) t = Pq().PQerrorMessage(conn);
  return TrimRight(t);
}

void DescribeColumns(PGresult* res, std::vector<TResultSet::Column>& columns) {
  for (int c = 0; c < Pq().PQnfields(res); ++c)
    columns.push_back({Pq().PQfname(res, c), KindOf(Pq().PQftype(res, c)), TypeOf(Pq().PQftype(res, c))});
}

void TakeRow(PGresult* res, int r, std::vector<TQLNValue>& row) {
  const int cols = Pq().PQnfields(res);
  row.resize(static_cast<std::size_t>(cols));
  for (int c = 0; c < cols; ++c)
    row[static_cast<std::size_t>(c)] =
        Pq().PQgetisnull(res, r, c) ? TQLNValue::Null()
                               : ValueOf(Pq().PQftype(res, c), Pq().PQgetvalue(res, r, c), Pq().PQgetlength(res, r, c));
}

// A result's rows kept as libpq gave them (the PGresult is owned), made into
// values row by row as the query reads them.
class PgResultRows final : public TResultRows {
 public:
  explicit PgResultRows(PGresult* res) : res_(res) {}
  ~PgResultRows() override { Pq().PQclear(res_); }
  PgResultRows(const PgResultRows&) = delete;
  PgResultRows& operator=(const PgResultRows&) = delete;
  std::size_t Count() const override { return static_cast<std::size_t>(Pq().PQntuples(res_)); }
  void Load(std::size_t aIndex, std::vector<TQLNValue>& aRow) const override {
    TakeRow(res_, static_cast<int>(aIndex), aRow);
  }

 private:
  PGresult* res_;
};

// Rows a forward-only read asks the server for at a time: few enough that a
// batch of wide rows stays small, enough that the round trips do not count.
constexpr int kFetchBatch = 1000;

}  // namespace

struct PgSession::Impl {
  PGconn* conn = nullptr;
  bool in_tx = false;
  int cursor_serial = 0;
  SessionCursorList cursors;  // forward-only reads in the open transaction
  ~Impl() {
    cursors.AbandonAll();
    if (conn) Pq().PQfinish(conn);
  }

  // Parameters as libpq takes them: texts, lengths, and binary format for bytes.
  struct Params {
    std::vector<std::string> texts;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    explicit Params(const std::vector<TQLNValue>& params)
        : texts(params.size()), values(params.size()), lengths(params.size()), formats(params.size()) {
      for (std::size_t i = 0; i < params.size(); ++i) {
        const TQLNValue& v = params[i];
        if (v.IsNull()) {
          values[i] = nullptr;
          continue;
        }
        if (v.Kind() == TFieldKind::fkBoolean)
          texts[i] = v.AsBoolean() ? "true" : "false";
        else
          texts[i] = v.AsString();
        values[i] = texts[i].data();
        lengths[i] = static_cast<int>(texts[i].size());
        formats[i] = v.Kind() == TFieldKind::fkBytes ? 1 : 0;  // bytes go in binary form
      }
    }
  };
  PGresult* Exec(const std::string& sql, const std::vector<TQLNValue>& params) {
    Params p(params);
    return Pq().PQexecParams(conn, sql.c_str(), static_cast<int>(params.size()), nullptr, p.values.data(),
                        p.lengths.data(), p.formats.data(), 0);
  }
  // After a statement: one that ended the transaction (a COMMIT or ROLLBACK
  // written in a script) took the cursors with it.
  void NoteTransactionState() {
    if (Pq().PQtransactionStatus(conn) == PQTRANS_IDLE) {
      in_tx = false;
      cursors.AbandonAll();
    }
  }
};

// A forward-only read: DECLARE ... CURSOR in the session's transaction, FETCH
// in batches. It ends with the transaction; other statements may run on the
// session between its fetches.
class PgCursor final : public SessionCursor {
 public:
  PgCursor(PgSession::Impl& impl, std::string name)
      : SessionCursor(impl.cursors), impl_(impl), name_(std::move(name)) {}
  ~PgCursor() override {
    Abandon();
    if (batch_) Pq().PQclear(batch_);
  }

  // The first batch; the result describes the columns even when empty.
  void Start() {
    FetchBatch();
    DescribeColumns(batch_, columns_);
  }

  bool Fetch(std::vector<TQLNValue>& row) override {
    CheckOpen();
    if (next_ >= Pq().PQntuples(batch_)) {
      if (Pq().PQntuples(batch_) < kFetchBatch) return false;  // the last batch was short: no more rows
      FetchBatch();
      if (Pq().PQntuples(batch_) == 0) return false;
    }
    TakeRow(batch_, next_++, row);
    return true;
  }

 private:
  void FetchBatch() {
    if (batch_) Pq().PQclear(batch_);
    batch_ = Pq().PQexec(impl_.conn, ("FETCH FORWARD " + std::to_string(kFetchBatch) + " FROM " + name_).c_str());
    next_ = 0;
    if (!batch_ || Pq().PQresultStatus(batch_) != PGRES_TUPLES_OK) {
      std::string err = ErrorText(impl_.conn, batch_);
      if (batch_) Pq().PQclear(batch_);
      batch_ = nullptr;
      impl_.NoteTransactionState();
      throw EDatabaseError(err);
    }
  }
  void Release() override {
    // Only an open transaction still holds the cursor; an aborted one refuses
    // every statement and its end drops the cursor anyway.
    if (impl_.conn && Pq().PQtransactionStatus(impl_.conn) == PQTRANS_INTRANS)
      Pq().PQclear(Pq().PQexec(impl_.conn, ("CLOSE " + name_).c_str()));
  }

  PgSession::Impl& impl_;  // not owned: the session's state, which abandons this before it goes
  std::string name_;
  PGresult* batch_ = nullptr;  // owned: the rows fetched last
  int next_ = 0;
};

PgSession::PgSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PgSession::~PgSession() {
  try {
    Close();
  } catch (...) {
    // Freed regardless.
  }
}

std::unique_ptr<PgSession> PgSession::Connect(const PgConnectParams& params) {
  // Keyword and value arrays: no value is ever parsed as part of a conninfo text.
  std::vector<const char*> keys, values;
  std::string port = params.Port != 0 ? std::to_string(params.Port) : std::string();
  auto add = [&](const char* k, const std::string& v) {
    if (!v.empty()) {
      keys.push_back(k);
      values.push_back(v.c_str());
    }
  };
  add("host", params.Host);
  add("port", port);
  add("dbname", params.Database);
  add("user", params.UserName);
  add("password", params.Password);
  static const std::string utf8 = "UTF8", timeout = "10";
  add("client_encoding", utf8);
  add("connect_timeout", timeout);
  keys.push_back(nullptr);
  values.push_back(nullptr);
  auto impl = std::make_unique<Impl>();
  impl->conn = Pq().PQconnectdbParams(keys.data(), values.data(), 0);
  if (!impl->conn || Pq().PQstatus(impl->conn) != CONNECTION_OK)
    throw EDatabaseError(impl->conn ? TrimRight(Pq().PQerrorMessage(impl->conn)) : "out of memory");
  // Server notices ("does not exist, skipping") are not errors; libpq would print them.
  Pq().PQsetNoticeProcessor(
      impl->conn, [](void*, const char*) {}, nullptr);
  return std::unique_ptr<PgSession>(new PgSession(std::move(impl)));
}

void PgSession::Run(const char* sql) {
  PGresult* res = Pq().PQexec(impl_->conn, sql);
  bool ok = res && Pq().PQresultStatus(res) == PGRES_COMMAND_OK;
  std::string err = ok ? std::string() : ErrorText(impl_->conn, res);
  Pq().PQclear(res);
  if (!ok) throw EDatabaseError(err);
}

void PgSession::StartTransaction() {
  Run("BEGIN");
  impl_->in_tx = true;
}

void PgSession::Commit() {
  if (!InTransaction()) return;
  impl_->cursors.AbandonAll();  // a transaction's cursors end with it
  impl_->in_tx = false;
  CommitWork();
}

void PgSession::CommitWork() {
  PGresult* res = Pq().PQexec(impl_->conn, "COMMIT");
  bool ok = res && Pq().PQresultStatus(res) == PGRES_COMMAND_OK;
  // The server answers COMMIT of a transaction an error has aborted with a
  // plain ROLLBACK: nothing was kept, and that must not pass for a commit.
  bool rolled_back = ok && std::string_view(Pq().PQcmdStatus(res)) == "ROLLBACK";
  std::string err = ok ? std::string() : ErrorText(impl_->conn, res);
  Pq().PQclear(res);
  if (!ok) throw EDatabaseError(err);
  if (rolled_back)
    throw EDatabaseError("COMMIT failed: an earlier error aborted the transaction, and it was rolled back");
}

void PgSession::Rollback() {
  if (!InTransaction()) return;
  impl_->cursors.AbandonAll();
  impl_->in_tx = false;
  Run("ROLLBACK");
}

bool PgSession::InTransaction() const {
  if (!impl_->conn) return false;
  auto st = Pq().PQtransactionStatus(impl_->conn);
  return impl_->in_tx || st == PQTRANS_INTRANS || st == PQTRANS_INERROR;
}

void PgSession::Execute(const std::string& sql, const std::vector<TQLNValue>& params, TResultSet& result) {
  if (!impl_->conn) throw EDatabaseError("PostgreSQL session closed");
  PGresult* res = impl_->Exec(sql, params);
  auto st = res ? Pq().PQresultStatus(res) : PGRES_FATAL_ERROR;
  if (st == PGRES_TUPLES_OK) {
    result.HasRows = true;
    DescribeColumns(res, result.Columns);
    int rows = Pq().PQntuples(res);
    result.RowsAffected = rows;
    if (result.RowsOnDemand) {
      // The rows stay libpq's text: a value object per cell of a large
      // catalogue result would cost many times its size.
      result.Stored = std::make_shared<PgResultRows>(res);
      impl_->NoteTransactionState();
      return;
    }
    result.Rows.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) TakeRow(res, r, result.Rows[static_cast<std::size_t>(r)]);
  } else if (st == PGRES_COMMAND_OK || st == PGRES_EMPTY_QUERY) {
    const char* n = Pq().PQcmdTuples(res);
    result.RowsAffected = (n && *n) ? std::atoll(n) : 0;
  } else {
    std::string err = ErrorText(impl_->conn, res);
    Pq().PQclear(res);
    impl_->NoteTransactionState();
    throw EDatabaseError(err);
  }
  Pq().PQclear(res);
  // A COMMIT or ROLLBACK written in the script ends the explicit transaction too.
  impl_->NoteTransactionState();
}

std::unique_ptr<TRowCursor> PgSession::OpenCursor(const std::string& sql,
                                                  const std::vector<TQLNValue>& params) {
  if (!impl_->conn) throw EDatabaseError("PostgreSQL session closed");
  // A cursor lives in a transaction: one is begun when none is open, and the
  // session's owner ends it as any other (InTransaction tells it so).
  const bool began = !InTransaction();
  if (began) StartTransaction();
  std::string name = "qln_cursor_" + std::to_string(++impl_->cursor_serial);
  PGresult* res = impl_->Exec("DECLARE " + name + " NO SCROLL CURSOR FOR " + sql, params);
  const bool ok = res && Pq().PQresultStatus(res) == PGRES_COMMAND_OK;
  std::string err = ok ? std::string() : ErrorText(impl_->conn, res);
  Pq().PQclear(res);
  if (!ok) {
    // A statement that cannot run leaves no transaction of its own behind.
    if (began) {
      try {
        Rollback();
      } catch (const EDatabaseError&) {
      }
    }
    throw EDatabaseError(err);
  }
  auto cursor = std::make_unique<PgCursor>(*impl_, std::move(name));
  cursor->Start();
  return cursor;
}

void PgSession::Close() {
  if (!impl_ || !impl_->conn) return;
  impl_->cursors.AbandonAll();
  std::string error;
  if (InTransaction()) {
    try {
      impl_->in_tx = false;
      CommitWork();
    } catch (const EDatabaseError& e) {
      error = e.what();
    }
  }
  Pq().PQfinish(impl_->conn);
  impl_->conn = nullptr;
  if (!error.empty()) throw EDatabaseError(error);
}

}  // namespace qln
