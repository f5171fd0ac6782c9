/*
 * Runs SQL through the ODBC driver manager and turns the rows into TQLNValue cells. A statement
 * goes through allocate, prepare, bind, execute; its rows are then either all collected into a
 * TResultSet by Execute or pulled singly through an OdbcCursor. Both ways share BoundParams,
 * DescribeColumns and TakeRow, so values convert alike. The catalogue calls use the same row
 * reader and then drop rows that matched only as name patterns. Impl holds the environment, the
 * connection, the transaction flag and the list of open cursors, and cursors must be released
 * before the connection is dropped.
 */
#include "access/drivers/odbc_session.h"

#include <sql.h>
#include <sqlext.h>

#include <charconv>
#include <cstring>

#include "access/drivers/client_library.h"
#include "access/drivers/session_cursor.h"
#include "rtl/text.h"

namespace qln {

namespace {

// The client's functions, bound when the first session of this kind opens.
#define QLN_ODBC_FUNCTIONS(F) \
  F(SQLAllocHandle) F(SQLBindParameter) F(SQLColumns) F(SQLDescribeCol) F(SQLDisconnect) F(SQLDriverConnect) \
  F(SQLEndTran) F(SQLExecute) F(SQLFetch) F(SQLFreeHandle) F(SQLGetConnectAttr) F(SQLGetData) \
  F(SQLGetDiagRec) F(SQLMoreResults) F(SQLNumResultCols) F(SQLPrepare) F(SQLPrimaryKeys) F(SQLRowCount) \
  F(SQLSetConnectAttr) F(SQLSetEnvAttr) F(SQLSetStmtAttr) F(SQLStatistics) F(SQLTables)
// The one list of names makes both the members and their binding, so a further ODBC function is
// added to the list alone and cannot be left unbound.
struct TOdbcClient {
  QLN_ODBC_FUNCTIONS(QLN_CLIENT_FUNCTION)
  explicit TOdbcClient(TClientLibrary& library) { QLN_ODBC_FUNCTIONS(QLN_CLIENT_BIND) }
};

// The library is a static declared before the client that binds from it, so it is ready first.
// Later calls return the same bound table.
const TOdbcClient& Odbc() {
  static TClientLibrary library("ODBC", {"libodbc.so.2", "libodbc.so"});
  static const TOdbcClient client(library);
  return client;
}

// Success with info also counts: SQLGetData answers so for each piece of a long value that did not
// fit the buffer, and the loop in TakeRow relies on it.
bool Ok(SQLRETURN rc) {
  return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Joins the diagnostic records of a handle, numbered from 1, as state, space, message, one per
// line. Call it before any other ODBC call on the same handle, since the next call discards the
// records.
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

// The kind chooses how TakeRow asks for a column and which TQLNValue it builds. Types not listed,
// wide text and GUIDs among them, are read as text.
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

// The column's type by the one table of this session, from the SQL type
// SQLDescribeCol reports.
TFieldType TypeOf(SQLSMALLINT type) {
  using enum TFieldType;
  switch (type) {
    case SQL_TINYINT: return ftWord;
    case SQL_SMALLINT: return ftSmallint;
    case SQL_INTEGER: return ftInteger;
    case SQL_BIGINT: return ftLargeint;
    case SQL_REAL: return ftSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE: return ftFloat;
    // Exact numerics are declared ftFMTBcd although KindOf files them under fkFloat; TakeRow hands
    // over their digits as text, so no precision is lost in a double.
    case SQL_NUMERIC:
    case SQL_DECIMAL: return ftFMTBcd;
    case SQL_BIT: return ftBoolean;
    case SQL_CHAR: return ftFixedChar;
    case SQL_VARCHAR: return ftString;
    case SQL_WCHAR:
    case SQL_WVARCHAR: return ftWideString;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return ftMemo;
    case SQL_BINARY: return ftBytes;
    case SQL_VARBINARY: return ftVarBytes;
    case SQL_LONGVARBINARY: return ftBlob;
    case SQL_TYPE_DATE: return ftDate;
    case SQL_TYPE_TIME: return ftTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME: return ftDateTime;
    case SQL_GUID: return ftGuid;
    default: return ftUnknown;
  }
}

// A statement handle freed with its object.
struct StmtHandle {
  SQLHSTMT h = SQL_NULL_HSTMT;
  StmtHandle() = default;
  // Copying is forbidden because two owners of one handle would free it twice.
  StmtHandle(const StmtHandle&) = delete;
  StmtHandle& operator=(const StmtHandle&) = delete;
  ~StmtHandle() {
    if (h != SQL_NULL_HSTMT) Odbc().SQLFreeHandle(SQL_HANDLE_STMT, h);
  }
  // SQL_NO_DATA passes, because SQLExecute may answer it for an UPDATE or DELETE that touched no
  // row. Callers for which it marks an end, such as the fetch loops, test for it themselves.
  void Check(SQLRETURN rc) const {
    if (!Ok(rc) && rc != SQL_NO_DATA) throw EDatabaseError(Diagnostics(SQL_HANDLE_STMT, h));
  }
};

// The buffers of a statement's parameters, which the driver reads at execution.
struct BoundParams {
  // One slot per parameter in each vector, whichever kind the parameter has, so index i serves all
  // five.
  std::vector<std::string> texts;
  std::vector<std::int64_t> ints;
  std::vector<double> floats;
  std::vector<unsigned char> bits;
  std::vector<SQLLEN> inds;

  void Bind(const StmtHandle& stmt, const std::vector<TQLNValue>& params) {
    // The vectors get their full size before the first bind, since the driver keeps the addresses
    // of their elements. Growing one later would move the elements and leave the driver with
    // dangling pointers.
    texts.assign(params.size(), {});
    ints.assign(params.size(), 0);
    floats.assign(params.size(), 0);
    bits.assign(params.size(), 0);
    // A zero indicator is enough for the fixed-size kinds; nulls, texts and bytes overwrite theirs
    // below.
    inds.assign(params.size(), 0);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const TQLNValue& v = params[i];
      // ODBC numbers parameters from 1.
      auto n = static_cast<SQLUSMALLINT>(i + 1);
      using enum TFieldKind;
      switch (v.Kind()) {
        case fkNull:
          // The indicator alone carries the null, so the data pointer may be null. The SQL type
          // has to be named all the same, and VARCHAR of size 1 is used whatever the target column
          // is.
          inds[i] = SQL_NULL_DATA;
          stmt.Check(Odbc().SQLBindParameter(stmt.h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                                      &inds[i]));
          break;
        case fkInteger:
          ints[i] = v.AsInteger();
          stmt.Check(Odbc().SQLBindParameter(stmt.h, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &ints[i],
                                      0, &inds[i]));
          break;
        case fkFloat:
          floats[i] = v.AsFloat();
          stmt.Check(Odbc().SQLBindParameter(stmt.h, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &floats[i],
                                      0, &inds[i]));
          break;
        case fkBoolean:
          bits[i] = v.AsBoolean() ? 1 : 0;
          stmt.Check(
              Odbc().SQLBindParameter(stmt.h, n, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &bits[i], 0, &inds[i]));
          break;
        // Strings, dates and bytes all travel as a buffer with an explicit length, so a NUL inside
        // the data does not end it.
        default: {
          texts[i] = v.AsString();
          inds[i] = static_cast<SQLLEN>(texts[i].size());
          bool bytes = v.Kind() == fkBytes;
          // The declared column size is at least 1, as drivers may refuse 0. An empty string is
          // thus bound with size 1 and indicator 0, and arrives as empty, not null.
          SQLULEN size = std::max<SQLULEN>(1, texts[i].size());
          // The limit counts bytes, not characters: 8000 bytes still go as VARCHAR or VARBINARY,
          // 8001 as the long type.
          SQLSMALLINT sql_type = bytes ? (size > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY)
                                       : (size > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR);
          stmt.Check(Odbc().SQLBindParameter(stmt.h, n, SQL_PARAM_INPUT, bytes ? SQL_C_BINARY : SQL_C_CHAR, sql_type,
                                      size, 0, texts[i].data(), static_cast<SQLLEN>(texts[i].size()),
                                      &inds[i]));
        }
      }
    }
  }
};

// The columns of an executed statement and their SQL types.
void DescribeColumns(const StmtHandle& stmt, SQLSMALLINT cols, std::vector<TResultSet::Column>& columns,
                     std::vector<SQLSMALLINT>& types) {
  // Appends to both lists in step, so types[i] belongs to columns[i]. Both are expected to be
  // empty at the start, because TakeRow takes the position in types as the column number.
  for (SQLSMALLINT c = 1; c <= cols; ++c) {
    SQLCHAR name[256] = {};
    SQLSMALLINT name_len = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    stmt.Check(Odbc().SQLDescribeCol(stmt.h, c, name, sizeof name, &name_len, &type, &size, &digits, &nullable));
    types.push_back(type);
    columns.push_back({reinterpret_cast<char*>(name), KindOf(type), TypeOf(type)});
  }
}

// The values of the row SQLFetch moved to.
void TakeRow(const StmtHandle& stmt, const std::vector<SQLSMALLINT>& types, std::vector<TQLNValue>& row) {
  // The row may be reused between fetches: it is resized to the column count and each cell is
  // assigned anew. Columns are read left to right, since many drivers allow SQLGetData only in
  // rising column order.
  row.resize(types.size());
  for (std::size_t i = 0; i < types.size(); ++i) {
    auto c = static_cast<SQLUSMALLINT>(i + 1);
    TFieldKind kind = KindOf(types[i]);
    bool binary = kind == TFieldKind::fkBytes;
    // Long values arrive in pieces; a text piece ends with a NUL that is not data.
    std::string data;
    bool is_null = false;
    char buf[8192];
    // For a text of 10000 bytes the first call reports 10000, more than the 8191 that fit beside
    // the NUL, so 8191 are taken and the answer is success with info. The second call reports the
    // remaining 1809 with plain success, which ends the loop. Bytes have no NUL and would come as
    // 8192 and 1808.
    for (;;) {
      SQLLEN ind = 0;
      SQLRETURN g = Odbc().SQLGetData(stmt.h, c, binary ? SQL_C_BINARY : SQL_C_CHAR, buf, sizeof buf, &ind);
      if (g == SQL_NO_DATA) break;
      stmt.Check(g);
      // Null is told apart from an empty value, which has indicator 0 and leaves data empty.
      if (ind == SQL_NULL_DATA) {
        is_null = true;
        break;
      }
      std::size_t room = binary ? sizeof buf : sizeof buf - 1;
      // The indicator gives what was left before this call, not what was copied, so it is capped
      // at the room. SQL_NO_TOTAL is negative and means the length is unknown; the buffer is then
      // taken as full.
      std::size_t got = (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) > room)
                            ? room
                            : static_cast<std::size_t>(ind);
      data.append(buf, got);
      if (g == SQL_SUCCESS) break;
    }
    if (is_null) {
      row[i] = TQLNValue::Null();
      continue;
    }
    switch (kind) {
      case TFieldKind::fkInteger: {
        std::int64_t v = 0;
        std::from_chars(data.data(), data.data() + data.size(), v);
        row[i] = TQLNValue::Integer(v);
        break;
      }
      // A bit column read as characters comes as "1" or "0".
      case TFieldKind::fkBoolean: row[i] = TQLNValue::Boolean(data == "1"); break;
      case TFieldKind::fkBytes: row[i] = TQLNValue::Bytes(std::move(data)); break;
      case TFieldKind::fkDateTime: row[i] = TQLNValue::DateTime(std::move(data)); break;
      case TFieldKind::fkFloat:
        // NUMERIC and DECIMAL keep the driver's digits as a string; only the approximate types
        // become a double.
        row[i] = types[i] == SQL_NUMERIC || types[i] == SQL_DECIMAL ? TQLNValue::String(std::move(data))
                                                                    : TQLNValue::Float(ParseFloatText(data));
        break;
      default: row[i] = TQLNValue::String(std::move(data));
    }
  }
}

// Every row of an executed statement's result; false when it has none.
bool TakeRows(const StmtHandle& stmt, TResultSet& result) {
  SQLSMALLINT cols = 0;
  stmt.Check(Odbc().SQLNumResultCols(stmt.h, &cols));
  // No columns means the statement was not a query. The result is left untouched, and Execute asks
  // for the affected row count instead.
  if (cols == 0) return false;
  result.HasRows = true;
  std::vector<SQLSMALLINT> types;
  DescribeColumns(stmt, cols, result.Columns, types);
  for (;;) {
    SQLRETURN rc = Odbc().SQLFetch(stmt.h);
    if (rc == SQL_NO_DATA) break;
    stmt.Check(rc);
    TakeRow(stmt, types, result.Rows.emplace_back());
  }
  // For a query the count is the number of rows read, not the driver's SQLRowCount, which many
  // drivers do not know for a SELECT.
  result.RowsAffected = static_cast<std::int64_t>(result.Rows.size());
  return true;
}

// A forward-only read: a statement of its own whose rows are fetched one at a
// time. Whether other statements may run on the connection meanwhile is the
// driver's matter (a TDS server without MARS refuses them).
class OdbcCursor final : public SessionCursor {
 public:
  explicit OdbcCursor(SessionCursorList& list) : SessionCursor(list) {}
  // Done here and not left to the base class: once this destructor has finished, a virtual call no
  // longer reaches the Release below.
  ~OdbcCursor() override { Abandon(); }

  // Call once, before the first Fetch. If a step throws, the caller drops the cursor and the
  // statement handle goes with it.
  void Start(SQLHDBC dbc, const std::string& sql, const std::vector<TQLNValue>& params) {
    if (!Ok(Odbc().SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_.h)))
      throw EDatabaseError(Diagnostics(SQL_HANDLE_DBC, dbc));
    // Must precede execution. The answer is not checked, as forward-only is ODBC's default cursor
    // type anyway.
    Odbc().SQLSetStmtAttr(stmt_.h, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
    stmt_.Check(Odbc().SQLPrepare(stmt_.h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS));
    params_.Bind(stmt_, params);
    stmt_.Check(Odbc().SQLExecute(stmt_.h));
    SQLSMALLINT cols = 0;
    stmt_.Check(Odbc().SQLNumResultCols(stmt_.h, &cols));
    // A statement without columns leaves types_ empty, and Fetch then reports the end at once.
    DescribeColumns(stmt_, cols, columns_, types_);
  }

  bool Fetch(std::vector<TQLNValue>& row) override {
    CheckOpen();
    // After the end SQLFetch is not called again, so repeated calls keep returning false.
    if (types_.empty() || at_end_) return false;
    SQLRETURN rc = Odbc().SQLFetch(stmt_.h);
    if (rc == SQL_NO_DATA) {
      at_end_ = true;
      return false;
    }
    stmt_.Check(rc);
    TakeRow(stmt_, types_, row);
    return true;
  }

 private:
  void Release() override {
    // The handle is reset after it is freed, so the destructor of stmt_ does not free it a second
    // time.
    if (stmt_.h != SQL_NULL_HSTMT) {
      Odbc().SQLFreeHandle(SQL_HANDLE_STMT, stmt_.h);
      stmt_.h = SQL_NULL_HSTMT;
    }
  }

  StmtHandle stmt_;
  // A member, not a local of Start, so the bound buffers stay in place as long as the cursor does.
  BoundParams params_;
  std::vector<SQLSMALLINT> types_;
  bool at_end_ = false;
};

}  // namespace

struct OdbcSession::Impl {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  bool in_tx = false;
  SessionCursorList cursors;  // forward-only reads of this connection

  // ODBC wants children gone before parents: statements, then the connection, then the
  // environment. The tests let it clean up after a Connect that failed halfway, and after Close,
  // which has already disconnected.
  ~Impl() {
    cursors.AbandonAll();
    if (connected) Odbc().SQLDisconnect(dbc);
    if (dbc) Odbc().SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env) Odbc().SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
  void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h) const {
    if (!Ok(rc)) throw EDatabaseError(Diagnostics(type, h));
  }
  // The connected database's name, for the catalogue functions: a driver
  // that lists every database's tables for no name (MariaDB's) lists only its
  // own. Empty when the driver keeps none.
  std::string CurrentCatalog() const {
    SQLCHAR name[512] = {};
    SQLINTEGER len = 0;
    // A refused attribute counts as no name, which the catalogue calls take as no restriction by
    // database.
    if (!Ok(Odbc().SQLGetConnectAttr(dbc, SQL_ATTR_CURRENT_CATALOG, name, sizeof name, &len))) return {};
    return reinterpret_cast<char*>(name);
  }
  // Shared by commit and rollback. The flag is cleared first, so the session counts as outside a
  // transaction even when the call fails.
  void EndTransaction(SQLSMALLINT how) {
    in_tx = false;
    SQLRETURN rc = Odbc().SQLEndTran(SQL_HANDLE_DBC, dbc, how);
    // The diagnostics are read before autocommit is switched back, since that call on the same
    // handle would discard them. The error is raised only after the switch.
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
  // Without an environment there is no handle to read diagnostics from, hence the fixed text.
  if (!Ok(Odbc().SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &impl->env)))
    throw EDatabaseError("ODBC: no environment");
  // The ODBC version has to be declared before a connection handle can be allocated from the
  // environment.
  Odbc().SQLSetEnvAttr(impl->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  impl->Check(Odbc().SQLAllocHandle(SQL_HANDLE_DBC, impl->env, &impl->dbc), SQL_HANDLE_ENV, impl->env);
  // In seconds; it must be set before connecting to have effect.
  Odbc().SQLSetConnectAttr(impl->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
  SQLCHAR out[2048];
  SQLSMALLINT out_len = 0;
  // SQL_DRIVER_NOPROMPT makes an incomplete connection string an error instead of a dialog. The
  // completed string returned in out is not used.
  SQLRETURN rc = Odbc().SQLDriverConnect(
      impl->dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connection_string.c_str())),
      static_cast<SQLSMALLINT>(connection_string.size()), out, sizeof out, &out_len, SQL_DRIVER_NOPROMPT);
  impl->Check(rc, SQL_HANDLE_DBC, impl->dbc);
  // Set only now, so that when the check above throws, Impl frees the handles without
  // disconnecting.
  impl->connected = true;
  return std::unique_ptr<OdbcSession>(new OdbcSession(std::move(impl)));
}

void OdbcSession::StartTransaction() {
  // ODBC has no call to begin a transaction: with autocommit off, the next statement opens one.
  // The flag is set only once the switch has succeeded.
  impl_->Check(
      Odbc().SQLSetConnectAttr(impl_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
      SQL_HANDLE_DBC, impl_->dbc);
  impl_->in_tx = true;
}

void OdbcSession::Commit() {
  // Without a transaction begun by StartTransaction this does nothing, and so does Rollback.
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
  StmtHandle stmt;
  impl_->Check(Odbc().SQLAllocHandle(SQL_HANDLE_STMT, impl_->dbc, &stmt.h), SQL_HANDLE_DBC, impl_->dbc);
  stmt.Check(Odbc().SQLPrepare(stmt.h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS));
  BoundParams bound;  // read by the driver at execution
  bound.Bind(stmt, params);
  stmt.Check(Odbc().SQLExecute(stmt.h));
  if (!TakeRows(stmt, result)) {
    // An UPDATE of three rows has no columns, so RowsAffected becomes 3. A driver that cannot tell
    // the number leaves -1.
    SQLLEN n = -1;
    Odbc().SQLRowCount(stmt.h, &n);
    result.RowsAffected = n;
  }
  // Further results are dropped; one that failed (a procedure that raised after
  // its first result) fails the statement instead of passing for success.
  for (SQLRETURN more = Odbc().SQLMoreResults(stmt.h); more != SQL_NO_DATA; more = Odbc().SQLMoreResults(stmt.h))
    stmt.Check(more);
}

std::unique_ptr<TRowCursor> OdbcSession::OpenCursor(const std::string& sql,
                                                    const std::vector<TQLNValue>& params) {
  if (!impl_->connected) throw EDatabaseError("ODBC session closed");
  // The cursor is tied to the session's list, through which Close and the Impl destructor reach it
  // before the connection goes.
  auto cursor = std::make_unique<OdbcCursor>(impl_->cursors);
  cursor->Start(impl_->dbc, sql, params);
  return cursor;
}

namespace {

// ODBC reads a null pointer as no restriction, while an empty string would ask for objects that
// have no such name. The pointer leads into the given string, which must outlive the call.
SQLCHAR* Arg(std::string& text) {
  return text.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(text.data());
}
SQLSMALLINT ArgLength(const std::string& text) {
  return static_cast<SQLSMALLINT>(text.size());
}

// Keeps the rows whose name columns (by position) hold the given names; an
// empty name keeps every row. The catalogue functions take names as patterns,
// where '_' and '%' match other names too; how a driver escapes them varies.
void KeepRowsNamed(TResultSet& result, const std::vector<std::pair<std::size_t, std::string>>& names) {
  // Asked for table a_b, a driver may also return axb, since '_' matches any character; comparing
  // the text drops that row. Case counts. A null cell is kept, because drivers without catalogues
  // or schemas give null there.
  std::erase_if(result.Rows, [&](const std::vector<TQLNValue>& row) {
    for (const auto& [column, name] : names)
      if (!name.empty() && column < row.size() && !row[column].IsNull() && row[column].AsString() != name)
        return true;
    return false;
  });
  result.RowsAffected = static_cast<std::int64_t>(result.Rows.size());
}

}  // namespace

void OdbcSession::Tables(TResultSet& result) {
  if (!impl_->connected) throw EDatabaseError("ODBC session closed");
  StmtHandle stmt;
  impl_->Check(Odbc().SQLAllocHandle(SQL_HANDLE_STMT, impl_->dbc, &stmt.h), SQL_HANDLE_DBC, impl_->dbc);
  std::string catalog = impl_->CurrentCatalog();
  stmt.Check(Odbc().SQLTables(stmt.h, Arg(catalog), ArgLength(catalog), nullptr, 0, nullptr, 0, nullptr, 0));
  TakeRows(stmt, result);
  // Column 0 is the catalogue name.
  KeepRowsNamed(result, {{0, catalog}});
}

// A catalogue function's arguments for one table of the connected database.
struct OdbcTableArgs {
  // Holds its own copies of the names, so the pointers handed to the driver stay valid during the
  // call. The type lies outside the unnamed namespace because the header declares it.
  std::string catalog, schema, table;
  SQLCHAR* Catalog() { return Arg(catalog); }
  SQLSMALLINT CatalogLength() const { return ArgLength(catalog); }
  SQLCHAR* Schema() { return Arg(schema); }
  SQLSMALLINT SchemaLength() const { return ArgLength(schema); }
  SQLCHAR* Table() { return Arg(table); }
  SQLSMALLINT TableLength() const { return ArgLength(table); }
};

void OdbcSession::TableCatalogue(const std::string& schema, const std::string& table, TResultSet& result,
                                 TableCatalogueCall call) {
  if (!impl_->connected) throw EDatabaseError("ODBC session closed");
  StmtHandle stmt;
  impl_->Check(Odbc().SQLAllocHandle(SQL_HANDLE_STMT, impl_->dbc, &stmt.h), SQL_HANDLE_DBC, impl_->dbc);
  OdbcTableArgs args{impl_->CurrentCatalog(), schema, table};
  const SQLRETURN rc = call(stmt.h, args);
  // Tested before the check, since kRefused is not an ODBC code and would be raised as an error.
  // The result stays as the caller passed it.
  if (rc == kRefused) return;
  stmt.Check(rc);
  TakeRows(stmt, result);
  // Catalogue, schema and table are the first three columns of all three functions that come
  // through here.
  KeepRowsNamed(result, {{0, args.catalog}, {1, schema}, {2, table}});
}

void OdbcSession::Columns(const std::string& schema, const std::string& table, TResultSet& result) {
  // The lambda captures nothing, so it converts to the plain function pointer of
  // TableCatalogueCall. The null column name asks for all columns.
  TableCatalogue(schema, table, result, [](void* stmt, OdbcTableArgs& a) -> int {
    return Odbc().SQLColumns(stmt, a.Catalog(), a.CatalogLength(), a.Schema(), a.SchemaLength(), a.Table(),
                      a.TableLength(), nullptr, 0);
  });
}

void OdbcSession::Statistics(const std::string& schema, const std::string& table, TResultSet& result) {
  TableCatalogue(schema, table, result, [](void* stmt, OdbcTableArgs& a) -> int {
    // SQL_INDEX_ALL includes indexes that are not unique. SQL_QUICK lets the driver omit
    // cardinality and page counts it does not have at hand.
    return Odbc().SQLStatistics(stmt, a.Catalog(), a.CatalogLength(), a.Schema(), a.SchemaLength(), a.Table(),
                         a.TableLength(), SQL_INDEX_ALL, SQL_QUICK);
  });
  // Counted from 0: TYPE is the seventh column of SQLStatistics. Its value SQL_TABLE_STAT marks
  // the row that describes the table itself and not an index.
  constexpr std::size_t kTypeColumn = 6;
  std::erase_if(result.Rows, [](const std::vector<TQLNValue>& row) {
    return kTypeColumn < row.size() && !row[kTypeColumn].IsNull() &&
           row[kTypeColumn].AsInteger() == SQL_TABLE_STAT;
  });
  // Counted again, because the number set by TableCatalogue still included the rows just removed.
  result.RowsAffected = static_cast<std::int64_t>(result.Rows.size());
}

void OdbcSession::PrimaryKeys(const std::string& schema, const std::string& table, TResultSet& result) {
  TableCatalogue(schema, table, result, [](void* stmt, OdbcTableArgs& a) -> int {
    // A failed call becomes kRefused here, before TableCatalogue could raise it, so a table on
    // such a driver simply shows no key rows.
    const SQLRETURN rc = Odbc().SQLPrimaryKeys(stmt, a.Catalog(), a.CatalogLength(), a.Schema(), a.SchemaLength(),
                                        a.Table(), a.TableLength());
    // A driver without keys in its catalogue (MDBTools') refuses the call: no key known.
    return Ok(rc) ? rc : kRefused;
  });
}

std::string OdbcSession::CurrentCatalog() const {
  return impl_->connected ? impl_->CurrentCatalog() : std::string();
}

void OdbcSession::Close() {
  // A second call finds the session disconnected and returns, so the destructor may follow an
  // explicit Close.
  if (!impl_ || !impl_->connected) return;
  impl_->cursors.AbandonAll();
  std::string error;
  // An open transaction is committed, not rolled back. A failed commit is held back until the
  // connection is closed and then raised; the destructor swallows it, so a caller who needs to
  // know must call Close.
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
