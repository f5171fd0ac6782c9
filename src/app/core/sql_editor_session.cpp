/*
 * Opens one connection to the chosen alias and runs statements over it, one at a time. Connect
 * goes from the alias's dialect to an access layer and from that to one of three paths, whose
 * method sets up the connection, opens it and judges the outcome. Execute takes the same path
 * again to decide about transactions and timing, so a successful Connect has to come first. What
 * the connection reports meanwhile gathers in messages_, and TakeMessages moves it to the caller's
 * log.
 */
#include "app/core/sql_editor_session.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>

#include "access/ado/ado_connection_string.h"
#include "access/connection/sql_text.h"
#include "access/drivers/fb_session.h"
#include "access/fib/fib_bridge.h"
#include "access/zeos/zeos_bridge.h"
#include "app/core/db_info_data.h"
#include "rtl/text.h"

namespace qln {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kUnknownConnection[] = "Unknown Connection select!";
constexpr char kDisconnected[] = "Disconnected...";
constexpr char kNotConnected[] = "Not connected.";

// Whole milliseconds, cut off and not rounded: 1.9 ms gives 1, and anything under 1 ms gives 0,
// which TimingParts leaves out.
std::int64_t Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// " Prepare: ..." and " Execute: ...", each only when it took time.
std::string TimingParts(std::int64_t prepare_ms, std::int64_t execute_ms) {
  // Both parts bring their own leading space, so the result can follow a colon or a number
  // directly: 0 and 1500 give " Execute: 00:00:01.500", and 0 and 0 give an empty string.
  std::string parts;
  if (prepare_ms != 0) parts += " Prepare: " + FormatDuration(prepare_ms);
  if (execute_ms != 0) parts += " Execute: " + FormatDuration(execute_ms);
  return parts;
}

}  // namespace

TSqlEditorPath SqlEditorPath(TconnectionType aConnectionType) {
  using enum TconnectionType;
  switch (aConnectionType) {
    case cnIBX:
    case cnFIB: return TSqlEditorPath::spFIB;
    case cnADO: return TSqlEditorPath::spADO;
    case cnZEOS: return TSqlEditorPath::spZEOS;
    default: return TSqlEditorPath::spNone;
  }
}

bool SqlStatementGivesRows(TSqlEditorPath aPath, TDatabaseType aDatabaseType, std::string_view aText,
                           bool aServerGaveRows) {
  // The server's answer is not looked at for this pair: rows that came for a text IsSelectSQL
  // refuses are not passed on by Execute, and the count is 0.
  if (aPath == TSqlEditorPath::spADO && aDatabaseType == TDatabaseType::dbSybaseASA) return IsSelectSQL(aText);
  return aServerGaveRows;
}

// Hours are not wrapped into days, and a negative duration counts as 0. 3725042 ms has 42 ms, 3725
// s % 60 = 5, 62 min % 60 = 2 and 1 hour, giving "01:02:05.042".
std::string FormatDuration(std::int64_t aMilliseconds) {
  if (aMilliseconds < 0) aMilliseconds = 0;
  const std::int64_t ms = aMilliseconds % 1000;
  const std::int64_t s = aMilliseconds / 1000 % 60;
  const std::int64_t m = aMilliseconds / 60000 % 60;
  const std::int64_t h = aMilliseconds / 3600000;
  char text[40];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(h),
                static_cast<long long>(m), static_cast<long long>(s), static_cast<long long>(ms));
  return text;
}

std::string SqlFromSourceString(std::string_view aText) {
  // The markers are replaced before the split, so a line break they make also separates two quoted
  // pieces: 'a'#$D#$A'b' becomes a, a line break, and b.
  std::string text = ReplaceAll(std::string(aText), "#$D#$A", "\r\n");
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string_view line(text.data() + start, end - start);
    // The carriage return is set aside so that a closing quote is the last character of the line,
    // and put back afterwards to keep the line break as it was.
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.remove_suffix(1);
    if (line.size() > 1 && line.front() == '\'' && line.back() == '\'') line = line.substr(1, line.size() - 2);
    out += line;
    if (cr) out += '\r';
    if (last) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

TSqlEditorSession::TSqlEditorSession() {
  conn_.Name = "SqlEditorConnection";
  conn_.OnErrorMessage = [this](TObject*, const std::string& text) { messages_.push_back(text); };
  conn_.OnLogNextLine = [this](TObject*, const std::string& text) { messages_.push_back(text); };
}

TSqlEditorSession::~TSqlEditorSession() {
  // messages_ is declared after conn_ and so is destroyed before it; with the handlers cleared
  // first, nothing conn_ reports while it goes can reach the vector once that is gone.
  conn_.OnErrorMessage = {};
  conn_.OnLogNextLine = {};
  try {
    conn_.SetConnected(false);
  } catch (...) {
    // The page is going: nothing is left to show the error in.
  }
}

bool TSqlEditorSession::Connected() const {
  return conn_.Connected();
}

void TSqlEditorSession::TakeMessages(std::vector<std::string>& aLog) {
  std::move(messages_.begin(), messages_.end(), std::back_inserter(aLog));
  messages_.clear();
}

bool TSqlEditorSession::Connect(const TDBInfoData& aAlias, std::vector<std::string>& aLog) {
  // Set before a path is taken, because ConnectADO and ConnectZEOS read SqlDatabaseType to build
  // the string and find the protocol.
  SqlDatabaseType = aAlias.DatabaseType();
  SQLConnectionType = DefaultConnectionType(SqlDatabaseType);
  bool ok = false;
  try {
    switch (SqlEditorPath(SQLConnectionType)) {
      case TSqlEditorPath::spFIB: ok = ConnectFIB(aAlias, aLog); break;
      case TSqlEditorPath::spADO: ok = ConnectADO(aAlias, aLog); break;
      case TSqlEditorPath::spZEOS: ok = ConnectZEOS(aAlias, aLog); break;
      case TSqlEditorPath::spNone: aLog.emplace_back(kUnknownConnection); break;
    }
  } catch (const std::exception& e) {
    // Only the switch of access layer gets here: each path reports its own failure.
    TakeMessages(aLog);
    aLog.emplace_back(e.what());
  }
  if (!ok) {
    SqlDatabaseType = TDatabaseType::dbAbstract;
    SQLConnectionType = TconnectionType::cnAbstract;
  }
  return ok;
}

bool TSqlEditorSession::EndConnect(std::string_view layer, std::vector<std::string>& aLog) {
  TakeMessages(aLog);
  // Success is the state of the connection, not the absence of an exception: when the character
  // set query of ConnectFIB throws but the connection still stands, the error is logged and the
  // connect counts as Ok.
  const bool ok = conn_.Connected();
  aLog.push_back("Connecting (" + std::string(layer) + (ok ? "): Ok." : ")... failed!"));
  return ok;
}

bool TSqlEditorSession::ConnectFIB(const TDBInfoData& aAlias, std::vector<std::string>& aLog) {
  conn_.SetConnectionType(TconnectionType::cnFIB);
  aAlias.AssignToConnection(conn_);
  TIBServerOptions& ib = conn_.IBServerOptions();
  ib.SQLDialect = 3;
  ib.SetDBCharSet("");  // the database's own is read once connected
  aLog.push_back("FIB Connecting: " + conn_.DBConnectionString());
  try {
    conn_.SetConnected(true);
    if (conn_.Connected()) {
      TResultSet rs;
      conn_.QLNDatabase()->Execute("select rdb$character_set_name from rdb$database", {}, rs);
      // InterBase and Firebird pad system names with blanks, hence the Trim. No row, or an empty
      // name, leaves the first connection as it is.
      const std::string charset = rs.Rows.empty() || rs.Rows[0].empty() ? "" : Trim(rs.Rows[0][0].AsString());
      // Text comes back in the database's own character set (lc_ctype).
      if (!charset.empty()) {
        ib.SetDBCharSet(charset);
        conn_.ReConnect(charset);
      }
    }
  } catch (const std::exception& e) {
    aLog.emplace_back(e.what());
  }
  return EndConnect("FIB", aLog);
}

bool TSqlEditorSession::ConnectADO(const TDBInfoData& aAlias, std::vector<std::string>& aLog) {
  conn_.SetConnectionType(TconnectionType::cnADO);
  aAlias.AssignToConnection(conn_);
  // One builder makes both strings, so the logged one differs from the one used only by the mask
  // flag.
  const auto build = [&](bool mask) {
    return BuildADOConnectionString(SqlDatabaseType, aAlias.HostName, aAlias.DatabaseName(), aAlias.UserName,
                                    aAlias.Password, aAlias.WinLogin == 1, mask, 0, TQLNProtocol::ptLocal);
  };
  TConnectionOptions& co = conn_.ConnectionOptions();
  if (!aAlias.ConnectionString.empty()) {
    co.ConnectionString = aAlias.ConnectionString;
    // The alias's own string may carry its password as Password= or PWD=.
    aLog.push_back(MaskConnectionStringPassword(aAlias.ConnectionString));
  } else {
    co.ConnectionString = build(false);
    aLog.push_back("ADO Connect: " + build(true));
  }
  try {
    conn_.SetConnected(true);
  } catch (const std::exception& e) {
    aLog.emplace_back(e.what());
  }
  return EndConnect("ADO", aLog);
}

bool TSqlEditorSession::ConnectZEOS(const TDBInfoData& aAlias, std::vector<std::string>& aLog) {
  // Decided before conn_ is touched, so EndConnect is not called and its failure line is written
  // here instead.
  if (TQLNZEOSDatabase::Protocol(SqlDatabaseType).empty()) {
    // DB2 among them: none of the page's access layers has a protocol for it,
    // and trying would only wait on a driver that is not there.
    const std::string dialect =
        SqlDatabaseType == TDatabaseType::dbDB2 ? "IBM DB2" : std::string(ToString(SqlDatabaseType));
    aLog.push_back("No access layer of the SQL editor serves " + dialect + " databases.");
    aLog.emplace_back("Connecting (ZEOS)... failed!");
    return false;
  }
  conn_.SetConnectionType(TconnectionType::cnZEOS);
  aAlias.AssignToConnection(conn_);
  try {
    conn_.SetConnected(true);
  } catch (const std::exception& e) {
    aLog.emplace_back(e.what());
  }
  return EndConnect("ZEOS", aLog);
}

void TSqlEditorSession::Disconnect(std::vector<std::string>& aLog) {
  try {
    conn_.SetConnected(false);
  } catch (const std::exception& e) {
    aLog.emplace_back(e.what());
  }
  TakeMessages(aLog);
  aLog.emplace_back(kDisconnected);
  SqlDatabaseType = TDatabaseType::dbAbstract;
  SQLConnectionType = TconnectionType::cnAbstract;
}

TSqlRunResult TSqlEditorSession::Execute(std::string_view aText) {
  TSqlRunResult r;
  const std::string text = Trim(aText);
  TQLNDatabase* db = conn_.QLNDatabase();
  const TSqlEditorPath path = SqlEditorPath(SQLConnectionType);
  if (db == nullptr || !conn_.Connected() || path == TSqlEditorPath::spNone) {
    r.Log.emplace_back(kNotConnected);
    return r;
  }
  std::optional<Clock::time_point> t0, t1, t2;
  TResultSet rs;
  try {
    switch (path) {
      case TSqlEditorPath::spFIB: {
        // Each statement in a transaction of its own: the last one's reads end here.
        if (conn_.InTransaction()) conn_.Commit();
        conn_.StartTransaction();
        // The clock starts once the transaction is open. If db is another kind of bridge, nothing
        // is prepared and t1 follows t0 at once.
        t0 = Clock::now();
        if (auto* fib = dynamic_cast<TQLNFIBDatabase*>(db)) fib->PrepareStatement(text);
        t1 = Clock::now();
        db->Execute(text, {}, rs);
        t2 = Clock::now();
        // Without rows the work is committed at once, outside the measured time; with rows the
        // transaction stays open until the next Execute commits it. A commit that throws ends in
        // the catch below, so the result is not Ok.
        if (!rs.HasRows && conn_.InTransaction()) conn_.Commit();
        break;
      }
      case TSqlEditorPath::spADO: db->Execute(text, {}, rs); break;
      case TSqlEditorPath::spZEOS:
        t0 = t1 = Clock::now();
        db->Execute(text, {}, rs);
        t2 = Clock::now();
        break;
      case TSqlEditorPath::spNone: break;
    }
    r.Ok = true;
  } catch (const std::exception& e) {
    // Taken first, so the connection's own lines stand before the exception's text; the later call
    // picks up what the rollback reports.
    TakeMessages(r.Log);
    r.Log.emplace_back(e.what());
    if (path == TSqlEditorPath::spADO) r.Status = e.what();
    // A failed statement must not leave its transaction holding the next one back.
    try {
      if (conn_.InTransaction()) conn_.Rollback();
    } catch (const std::exception& again) {
      r.Log.emplace_back(again.what());
    }
  }
  TakeMessages(r.Log);
  if (!r.Ok) return r;

  r.HasRows = SqlStatementGivesRows(path, SqlDatabaseType, text, rs.HasRows);
  const std::size_t count = r.HasRows ? rs.Rows.size() : 0;
  std::string parts;
  if (t0 && t2) {
    parts = TimingParts(Milliseconds(*t0, *t1), Milliseconds(*t1, *t2));
    r.Log.push_back("Query executing:" + parts);
  } else {
    r.Log.emplace_back("Query executing...");
  }
  // With 12 rows, no prepare time and 250 ms of execution this reads "12 Execute: 00:00:00.250";
  // over ADO, which is not timed, it is just "12".
  r.RecordCount = std::to_string(count) + parts;
  if (r.HasRows) r.Rows = std::move(rs);
  return r;
}

}  // namespace qln
