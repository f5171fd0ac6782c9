#include "access/drivers/odbc_session.h"

#include <sql.h>
#include <sqlext.h>

#include <charconv>
#include <cstring>

#include "access/drivers/client_library.h"
#include "rtl/text.h"

namespace qln {

namespace {

#define QLN_ODBC_FUNCTIONS(F)                                                                            \
  F(SQLAllocHandle)                                                                                      \
  F(SQLBindParameter) F(SQLDescribeCol) F(SQLDisconnect) F(SQLDriverConnect) F(SQLEndTran) F(SQLExecute) \
      F(SQLFetch) F(SQLFreeHandle) F(SQLGetData) F(SQLGetDiagRec) F(SQLMoreResults) F(SQLNumResultCols)  \
          F(SQLPrepare) F(SQLRowCount) F(SQLSetConnectAttr) F(SQLSetEnvAttr)

// The client's functions, bound when the first session of this kind opens.
struct TOdbcClient {
  QLN_ODBC_FUNCTIONS(QLN_CLIENT_FUNCTION)
  explicit TOdbcClient(TClientLibrary& library) { QLN_ODBC_FUNCTIONS(QLN_CLIENT_BIND) }
};

const TOdbcClient& Odbc() {
  static TClientLibrary library("ODBC", {"libodbc.so.2", "libodbc.so"});
  static const TOdbcClient client(library);
  return client;
}

bool Ok(SQLRETURN rc) {
  return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string text;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR state[6] = {};
    SQLCHAR msg[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (!Ok(Odbc().SQLGetDiagRec(type, handle, i, state, &native, msg, sizeof msg, &len))) break;
    if (!text.empty()) text += "\r\n";
    text += std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(msg);
  }
  return text.empty() ? "ODBC call failed" : text;
}

TFieldKind KindOf(SQLSMALLINT type) {
  switch (type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: return TFieldKind::fkInteger;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL: return TFieldKind::fkFloat;
    case SQL_BIT: return TFieldKind::fkBoolean;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return TFieldKind::fkBytes;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME: return TFieldKind::fkDateTime;
    default: return TFieldKind::fkString;
  }
}

}  // namespace

struct OdbcSession::Impl {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  bool in_tx = false;

  ~Impl() {
    if (connected) Odbc().SQLDisconnect(dbc);
    if (dbc) Odbc().SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env) Odbc().SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
  void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h) const {
    if (!Ok(rc)) throw EDatabaseError(Diagnostics(type, h));
  }
  void EndTransaction(SQLSMALLINT how) {
    in_tx = false;
    SQLRETURN rc = Odbc().SQLEndTran(SQL_HANDLE_DBC, dbc, how);
    std::string err = Ok(rc) ? std::string() : Diagnostics(SQL_HANDLE_DBC, dbc);
    Odbc().SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!err.empty()) throw EDatabaseError(err);
  }
};

OdbcSession::OdbcSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OdbcSession::~OdbcSession() {
  try {
    Close();
  } catch (...) {
    // Freed regardless.
  }
}

std::unique_ptr<OdbcSession> OdbcSession::Connect(const std::string& connection_string) {
  auto impl = std::make_unique<Impl>();
  if (!Ok(Odbc().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &impl->env)))
    throw EDatabaseError("ODBC: no environment");
  Odbc().SQLSetEnvAttr(impl->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  impl->Check(Odbc().SQLAllocHandle(SQL_HANDLE_DBC, impl->env, &impl->dbc), SQL_HANDLE_ENV, impl->env);
  Odbc().SQLSetConnectAttr(impl->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
  SQLCHAR out[2048];
  SQLSMALLINT out_len = 0;
  SQLRETURN rc = Odbc().SQLDriverConnect(
      impl->dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connection_string.c_str())),
      static_cast<SQLSMALLINT>(connection_string.size()), out, sizeof out, &out_len, SQL_DRIVER_NOPROMPT);
  impl->Check(rc, SQL_HANDLE_DBC, impl->dbc);
  impl->connected = true;
  return std::unique_ptr<OdbcSession>(new OdbcSession(std::move(impl)));
}

void OdbcSession::StartTransaction() {
  impl_->Check(Odbc().SQLSetConnectAttr(impl_->dbc, SQL_ATTR_AUTOCOMMIT,
                                        reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
               SQL_HANDLE_DBC, impl_->dbc);
  impl_->in_tx = true;
}

void OdbcSession::Commit() {
  if (impl_->in_tx) impl_->EndTransaction(SQL_COMMIT);
}

void OdbcSession::Rollback() {
  if (impl_->in_tx) impl_->EndTransaction(SQL_ROLLBACK);
}

bool OdbcSession::InTransaction() const {
  return impl_->in_tx;
}

void OdbcSession::Execute(const std::string& sql, const std::vector<TQLNValue>& params, TResultSet& result) {
  if (!impl_->connected) throw EDatabaseError("ODBC session closed");
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  impl_->Check(Odbc().SQLAllocHandle(SQL_HANDLE_STMT, impl_->dbc, &stmt), SQL_HANDLE_DBC, impl_->dbc);
  struct StmtGuard {
    SQLHSTMT h;
    ~StmtGuard() { Odbc().SQLFreeHandle(SQL_HANDLE_STMT, h); }
  } guard{stmt};
  auto check = [&](SQLRETURN rc) {
    if (!Ok(rc) && rc != SQL_NO_DATA) throw EDatabaseError(Diagnostics(SQL_HANDLE_STMT, stmt));
  };
  check(Odbc().SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS));

  // Buffers the driver reads at execution; they live until the statement is freed.
  std::vector<std::string> texts(params.size());
  std::vector<std::int64_t> ints(params.size());
  std::vector<double> floats(params.size());
  std::vector<unsigned char> bits(params.size());
  std::vector<SQLLEN> inds(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    const TQLNValue& v = params[i];
    auto n = static_cast<SQLUSMALLINT>(i + 1);
    using enum TFieldKind;
    switch (v.Kind()) {
      case fkNull:
        inds[i] = SQL_NULL_DATA;
        check(Odbc().SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                                      &inds[i]));
        break;
      case fkInteger:
        ints[i] = v.AsInteger();
        inds[i] = 0;
        check(Odbc().SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &ints[i], 0,
                                      &inds[i]));
        break;
      case fkFloat:
        floats[i] = v.AsFloat();
        inds[i] = 0;
        check(Odbc().SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &floats[i], 0,
                                      &inds[i]));
        break;
      case fkBoolean:
        bits[i] = v.AsBoolean() ? 1 : 0;
        inds[i] = 0;
        check(Odbc().SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &bits[i], 0,
                                      &inds[i]));
        break;
      default: {
        texts[i] = v.AsString();
        inds[i] = static_cast<SQLLEN>(texts[i].size());
        bool bytes = v.Kind() == fkBytes;
        SQLULEN size = std::max<SQLULEN>(1, texts[i].size());
        SQLSMALLINT sql_type = bytes ? (size > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY)
                                     : (size > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR);
        check(Odbc().SQLBindParameter(stmt, n, SQL_PARAM_INPUT, bytes ? SQL_C_BINARY : SQL_C_CHAR, sql_type,
                                      size, 0, texts[i].data(), static_cast<SQLLEN>(texts[i].size()),
                                      &inds[i]));
      }
    }
  }
  check(Odbc().SQLExecute(stmt));
  SQLSMALLINT cols = 0;
  check(Odbc().SQLNumResultCols(stmt, &cols));
  if (cols > 0) {
    result.HasRows = true;
    std::vector<SQLSMALLINT> types(static_cast<std::size_t>(cols));
    for (SQLSMALLINT c = 1; c <= cols; ++c) {
      SQLCHAR name[256] = {};
      SQLSMALLINT name_len = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      check(Odbc().SQLDescribeCol(stmt, c, name, sizeof name, &name_len, &type, &size, &digits, &nullable));
      types[static_cast<std::size_t>(c - 1)] = type;
      result.Columns.push_back({reinterpret_cast<char*>(name), KindOf(type)});
    }
    for (;;) {
      SQLRETURN rc = Odbc().SQLFetch(stmt);
      if (rc == SQL_NO_DATA) break;
      check(rc);
      std::vector<TQLNValue> row;
      for (SQLSMALLINT c = 1; c <= cols; ++c) {
        TFieldKind kind = KindOf(types[static_cast<std::size_t>(c - 1)]);
        bool binary = kind == TFieldKind::fkBytes;
        // Long values arrive in pieces; a text piece ends with a NUL that is not data.
        std::string data;
        bool is_null = false;
        char buf[8192];
        for (;;) {
          SQLLEN ind = 0;
          SQLRETURN g = Odbc().SQLGetData(stmt, c, binary ? SQL_C_BINARY : SQL_C_CHAR, buf, sizeof buf, &ind);
          if (g == SQL_NO_DATA) break;
          check(g);
          if (ind == SQL_NULL_DATA) {
            is_null = true;
            break;
          }
          std::size_t room = binary ? sizeof buf : sizeof buf - 1;
          std::size_t got = (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) > room)
                                ? room
                                : static_cast<std::size_t>(ind);
          data.append(buf, got);
          if (g == SQL_SUCCESS) break;
        }
        if (is_null) {
          row.push_back(TQLNValue::Null());
          continue;
        }
        switch (kind) {
          case TFieldKind::fkInteger: {
            std::int64_t v = 0;
            std::from_chars(data.data(), data.data() + data.size(), v);
            row.push_back(TQLNValue::Integer(v));
            break;
          }
          case TFieldKind::fkBoolean: row.push_back(TQLNValue::Boolean(data == "1")); break;
          case TFieldKind::fkBytes: row.push_back(TQLNValue::Bytes(std::move(data))); break;
          case TFieldKind::fkDateTime: row.push_back(TQLNValue::DateTime(std::move(data))); break;
          case TFieldKind::fkFloat: {
            auto t = types[static_cast<std::size_t>(c - 1)];
            row.push_back(t == SQL_NUMERIC || t == SQL_DECIMAL
                              ? TQLNValue::String(std::move(data))
                              : TQLNValue::Float(std::strtod(data.c_str(), nullptr)));
            break;
          }
          default: row.push_back(TQLNValue::String(std::move(data)));
        }
      }
      result.Rows.push_back(std::move(row));
    }
    result.RowsAffected = static_cast<std::int64_t>(result.Rows.size());
  } else {
    SQLLEN n = -1;
    Odbc().SQLRowCount(stmt, &n);
    result.RowsAffected = n;
  }
  // Further results are dropped; one that failed (a procedure that raised after
  // its first result) fails the statement instead of passing for success.
  for (SQLRETURN more = Odbc().SQLMoreResults(stmt); more != SQL_NO_DATA; more = Odbc().SQLMoreResults(stmt))
    check(more);
}

void OdbcSession::Close() {
  if (!impl_ || !impl_->connected) return;
  std::string error;
  if (impl_->in_tx) {
    try {
      impl_->EndTransaction(SQL_COMMIT);
    } catch (const EDatabaseError& e) {
      error = e.what();
    }
  }
  Odbc().SQLDisconnect(impl_->dbc);
  impl_->connected = false;
  if (!error.empty()) throw EDatabaseError(error);
}

}  // namespace qln
