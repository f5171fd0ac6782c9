#include "access/drivers/pg_session.h"

#include <libpq-fe.h>

#include <charconv>
#include <string_view>

#include "access/drivers/client_library.h"
#include "rtl/text.h"

namespace qln {

namespace {

#define QLN_PQ_FUNCTIONS(F)                                                                                  \
  F(PQclear)                                                                                                 \
  F(PQcmdStatus) F(PQcmdTuples) F(PQconnectdbParams) F(PQerrorMessage) F(PQexec) F(PQexecParams) F(PQfinish) \
      F(PQfname) F(PQftype) F(PQgetisnull) F(PQgetlength) F(PQgetvalue) F(PQnfields) F(PQntuples)            \
          F(PQresultErrorMessage) F(PQresultStatus) F(PQsetNoticeProcessor) F(PQstatus)                      \
              F(PQtransactionStatus)

// The client's functions, bound when the first session of this kind opens.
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
      return TQLNValue::Float(std::strtod(s.c_str(), nullptr));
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

}  // namespace

struct PgSession::Impl {
  PGconn* conn = nullptr;
  bool in_tx = false;
  ~Impl() {
    if (conn) Pq().PQfinish(conn);
  }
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
  std::vector<std::string> texts(params.size());
  std::vector<const char*> values(params.size());
  std::vector<int> lengths(params.size()), formats(params.size());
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
  PGresult* res = Pq().PQexecParams(impl_->conn, sql.c_str(), static_cast<int>(params.size()), nullptr,
                                    values.data(), lengths.data(), formats.data(), 0);
  auto st = res ? Pq().PQresultStatus(res) : PGRES_FATAL_ERROR;
  if (st == PGRES_TUPLES_OK) {
    result.HasRows = true;
    int cols = Pq().PQnfields(res), rows = Pq().PQntuples(res);
    for (int c = 0; c < cols; ++c)
      result.Columns.push_back({Pq().PQfname(res, c), KindOf(Pq().PQftype(res, c))});
    result.Rows.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      std::vector<TQLNValue> row;
      row.reserve(static_cast<std::size_t>(cols));
      for (int c = 0; c < cols; ++c)
        row.push_back(Pq().PQgetisnull(res, r, c) ? TQLNValue::Null()
                                                  : ValueOf(Pq().PQftype(res, c), Pq().PQgetvalue(res, r, c),
                                                            Pq().PQgetlength(res, r, c)));
      result.Rows.push_back(std::move(row));
    }
    result.RowsAffected = rows;
  } else if (st == PGRES_COMMAND_OK || st == PGRES_EMPTY_QUERY) {
    const char* n = Pq().PQcmdTuples(res);
    result.RowsAffected = (n && *n) ? std::atoll(n) : 0;
  } else {
    std::string err = ErrorText(impl_->conn, res);
    Pq().PQclear(res);
    throw EDatabaseError(err);
  }
  Pq().PQclear(res);
  // A COMMIT or ROLLBACK written in the script ends the explicit transaction too.
  if (Pq().PQtransactionStatus(impl_->conn) == PQTRANS_IDLE) impl_->in_tx = false;
}

void PgSession::Close() {
  if (!impl_ || !impl_->conn) return;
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
