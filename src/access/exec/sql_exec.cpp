/*
 * Runs the statements of a loaded script, or a single one, over a connection the executor points
 * to but does not own. ExecuteScript walks the list and hands each enabled statement to
 * ExecStatement, which picks a handler by type. One query object serves schema and data statements
 * in turn. Data statements gather in an open transaction and are counted; a schema statement, a
 * commit statement or the end of the run commits them. DoErrorMessage attaches its text to the
 * statement in current_, so that pointer is set before a handler runs and must not outlive the
 * statement.
 */
#include "access/exec/sql_exec.h"

#include <filesystem>
#include <utility>

#include "access/connection/connection_message_capture.h"
#include "access/connection/sql_text.h"
#include "access/exec/exec_texts.h"
#include "core/keywords/quoting.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TStatType;
using enum TDatabaseType;

// The one savepoint name a data statement runs under; statements never nest.
constexpr std::string_view kStatementSavepoint = "QLN_STATEMENT";

// "H" + 8 hexadecimal digits (offset) + "_" + 8 hexadecimal digits (length):
// a parameter that takes its value from the blob side file.
bool ParseBlobReference(std::string_view name, std::uint64_t& offset, std::uint64_t& length) {
  // H0000000A_00000010 gives offset 10 and length 16: one letter, 8 digits, the underscore at
  // index 9 and 8 digits make 18 characters. With any other shape the parameter is treated as an
  // ordinary one.
  if (name.size() != 18 || (name[0] != 'H' && name[0] != 'h') || name[9] != '_') return false;
  auto hex = [](std::string_view digits, std::uint64_t& value) {
    value = 0;
    for (char c : digits) {
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return false;
      // Eight digits reach at most 2^32 - 1, so the 64-bit value cannot overflow.
      value = value * 16 + static_cast<std::uint64_t>(d);
    }
    return true;
  };
  return hex(name.substr(1, 8), offset) && hex(name.substr(10, 8), length);
}

// The first single-quoted literal of a text, quotes undoubled ("" when none).
std::string FirstQuotedLiteral(std::string_view text) {
  std::size_t open = text.find('\'');
  if (open == std::string_view::npos) return {};
  std::string value;
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] != '\'') {
      value += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\'') {
      // A doubled quote gives one, and the second is stepped over: 'it''s' becomes it's. A text
      // that ends before the closing quote gives what was read so far.
      value += '\'';
      ++i;
    } else {
      break;
    }
  }
  return value;
}

}  // namespace

TSQLExec::TSQLExec(TDatabaseType aDatabaseType) : TPlainSQLExec(aDatabaseType) {}

TSQLExec::~TSQLExec() {
  // The connection made the query, so the query goes first. The notification is then withdrawn,
  // because its lambda holds this object.
  FreeQuery();
  if (connection_ != nullptr) connection_->RemoveFreeNotification(this);
}

void TSQLExec::SetQLNConnection(TQLNConnection* value) {
  // Setting the same connection again keeps the query and its single notification.
  if (value == connection_) return;
  FreeQuery();
  if (connection_ != nullptr) connection_->RemoveFreeNotification(this);
  connection_ = value;
  if (connection_ != nullptr)
    connection_->AddFreeNotification(this, [this] {
      // Runs when the connection is freed. The query has to go with it, and the null pointer is
      // what ExecuteScript and ExecStatement test before they go on.
      query_.reset();
      connection_ = nullptr;
    });
}

std::string TSQLExec::QuoteIdent(std::string_view aName) const {
  return DialectQuoteIdent(aName, DatabaseType(), IBServerOptions().SQLServerVersion, 3);
}

void TSQLExec::Clear() {
  current_ = nullptr;
  TPlainSQLExec::Clear();
}

bool TSQLExec::Delete(int index) {
  // Compared before the deletion, while index still names the statement. If the running statement
  // is deleted, its later errors are still reported, but no statement keeps them.
  if (current_ != nullptr && GetStatement(index) == current_) current_ = nullptr;
  return TPlainSQLExec::Delete(index);
}

// ---- Reports

void TSQLExec::DoErrorMessage(const std::string& text) {
  // A statement that fails twice (two BLOB parameters) keeps both texts.
  if (current_ != nullptr)
    current_->ErrMsg = current_->ErrMsg.empty() ? text : current_->ErrMsg + "\r\n" + text;
  TPlainSQLExec::DoErrorMessage(text);
}

void TSQLExec::DoGetParamValue(TParam& param) {
  // Cleared first, so a parameter that no handler fills does not carry an old value into the
  // statement.
  param.Clear();
  if (OnGetParamValue) OnGetParamValue(this, &param);
}

void TSQLExec::LogExecSQL(const TStatement& st) {
  if (ShowFullLog()) {
    DoLogNextLine(std::string(exec_text::kExecSQL) + ":");
    DoLogNextLine(Trim(JoinLines(st.Text)));
  } else {
    DoLogNextLine(std::string(exec_text::kExecSQL) + ": " + st.Caption());
  }
}

void TSQLExec::LogConnected() {
  DoLogNextLine(std::string(exec_text::kConnect) + "\"" + connection_->ConnectionOptions().DatabaseName +
                "\"");
  if (DatabaseType() != dbInterBase) return;
  const TIBServerOptions& ib = connection_->IBServerOptions();
  std::string line = std::string(exec_text::kDialect) + std::to_string(ib.SQLDialect) + ".";
  if (!ib.DBCharSet().empty()) line += std::string(exec_text::kDBCharSet) + ib.DBCharSet() + ".";
  DoLogNextLine(line);
}

bool TSQLExec::SkipCommentOnly(const TStatement& st) {
  const std::string text = JoinLines(st.Text);
  // Statements of other types are tested by their text as well, so one that holds nothing but
  // comments is not sent to the server. True means the statement is done, and ExecStatement counts
  // it as a success.
  if (st.Typ != stComment && !HoldsOnlyComments(text, DatabaseType())) return false;
  // The blank lines that part the groups of a script are comments too, with
  // nothing worth a log line.
  const std::string shown = Trim(text);
  if (shown.empty()) return true;
  if (ShowFullLog()) {
    DoLogNextLine(std::string(exec_text::kSkippingComment) + ":");
    DoLogNextLine(shown);
  } else {
    DoLogNextLine(std::string(exec_text::kSkippingComment) + ": " + SplitLines(shown).front());
  }
  return true;
}

// ---- Connection

TQLNQuery* TSQLExec::Query() {
  // Made on first use and then shared, settings included. The result is null without a connection,
  // which is why ExecStatement checks for one before it calls a handler.
  if (query_ == nullptr && connection_ != nullptr) query_ = connection_->CreateQuery();
  return query_.get();
}

void TSQLExec::FreeQuery() {
  query_.reset();
}

void TSQLExec::PassOptionsToConnection() {
  TConnectionOptions& target = connection_->ConnectionOptions();
  // Without a database name the executor has no target of its own and the connection keeps its
  // options; the server options below are handed over either way. With a name the options are
  // replaced, but an empty password does not wipe out the one the connection had.
  if (!ConnectionOptions().DatabaseName.empty()) {
    const std::string configured_password = target.Password;
    target.Assign(ConnectionOptions());
    if (target.Password.empty()) target.Password = configured_password;
  }
  connection_->SetIBServerOptions(IBServerOptions());
  connection_->SetMSSQLServerOptions(MSSQLServerOptions());
  connection_->SetMySQLServerOptions(MySQLServerOptions());
}

bool TSQLExec::ConnectReporting() {
  if (connection_->Connected()) return true;
  std::string reasons;
  if (ConnectCollectingReasons(*connection_, reasons)) return true;
  std::string text =
      std::string(exec_text::kCannotConnect) + "\"" + connection_->ConnectionOptions().DatabaseName + "\".";
  if (!reasons.empty()) text += "\r\n" + reasons;
  DoErrorMessage(text);
  return false;
}

bool TSQLExec::CommitReporting() {
  try {
    connection_->Commit();
    uncommitted_data_statements_ = 0;
    return true;
  } catch (const std::exception& e) {
    uncommitted_data_statements_ = 0;
    DoErrorMessage(e.what());
    return false;
  }
}

// True when nothing is pending or the commit worked. False means the commit failed and has been
// reported, so the caller must stop.
bool TSQLExec::KeepPendingData() {
  if (uncommitted_data_statements_ == 0 || !connection_->InTransaction()) return true;
  return CommitReporting();
}

void TSQLExec::RollbackQuietly() {
  // Zeroed at once, so a caller that wants to report how many statements were lost has to read the
  // count before this call, as ExecDML does.
  uncommitted_data_statements_ = 0;
  try {
    if (connection_->InTransaction()) connection_->Rollback();
  } catch (const std::exception&) {
    // The statement's own error is the one reported; a lost session shows in the next.
  }
}

bool TSQLExec::RunQuietly(const std::string& sql) {
  try {
    // Uses a query of its own, because the shared one already holds the data statement and its
    // loaded parameters when the savepoint is set. A failure gives false without a message, and
    // the caller picks another way.
    std::unique_ptr<TQLNQuery> q = connection_->CreateQuery();
    if (q == nullptr) return false;
    q->SetParamCheck(false);
    q->SetSQLText(sql);
    q->ExecSQL();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- Running

bool TSQLExec::ExecuteScript() {
  Errors = 0;
  current_ = nullptr;
  if (StatementsCount() == 0) {
    DoLogNextLine(std::string(exec_text::kScriptEmpty));
    return true;
  }
  if (connection_ == nullptr) {
    DoErrorMessage(std::string(ClassName()) + "(" + Name + std::string(exec_text::kConnectionNotAssigned));
    return false;
  }
  if (ConnectsFirst() && !ConnectReporting()) {
    // Nothing can run on a server that cannot be reached.
    DoLogNextLine(std::string(exec_text::kExecutedErrorsBegin) + std::to_string(Errors) +
                  std::string(exec_text::kExecutedErrorsEnd));
    return false;
  }
  const bool was_connected = connection_->Connected();
  uncommitted_data_statements_ = 0;
  Query();
  DoLogNextLine(std::string(exec_text::kUpdating));
  // Progress counts the statements done, so the gauge is full after the last
  // one, also for a script of one statement.
  DoProgressUpdate(0, StatementsCount());

  bool result = true;
  bool terminated = false;
  for (int i = 0; i < StatementsCount(); ++i) {
    // result covers all statements so far, so with BreakOnError the first failure ends the run
    // before the next statement. Without it the rest still run.
    if (!result && BreakOnError) {
      DoLogNextLine(std::string(exec_text::kBreakOnError));
      break;
    }
    if (TerminateRequested) {
      result = false;
      terminated = true;
      break;
    }
    DoBeforeStatementExecute(i);
    TStatement* st = GetStatement(i);  // the handler may have changed the list
    if (st == nullptr) break;
    if (!st->Disabled) {
      // The call stands to the left of &&, so the statement runs even after an earlier failure,
      // and one failure keeps result false to the end.
      result = ExecStatement(*st) && result;
    } else if (ShowFullLog()) {
      DoLogNextLine(std::string(exec_text::kSkipping) + ":");
      for (const std::string& line : st->Text)
        DoLogNextLine(std::string(exec_text::kSkippedLinePrefix) + line);
    } else {
      DoLogNextLine(std::string(exec_text::kSkipping) + ": " + st->Caption());
    }
    DoProgressUpdate(i + 1, StatementsCount());
    DoAfterStatementExecute(i);
    DoProcessMessages();
    if (connection_ == nullptr) break;  // freed by a handler
  }
  current_ = nullptr;
  CloseBlobFile();
  if (connection_ != nullptr) {
    // What ran is kept, also after a stop for an error or a terminate.
    if (connection_->InTransaction() && !CommitReporting()) result = false;
    // A connection that a statement opened during the run is closed again. This comes after the
    // commit above, which needs the session.
    if (!was_connected && connection_->Connected()) connection_->SetConnected(false);
  }
  if (terminated) DoLogNextLine(std::string(exec_text::kTerminated));
  // A run that was terminated without errors logs only the termination and still returns false,
  // because the loop cleared result.
  if (Errors != 0) {
    DoLogNextLine(std::string(exec_text::kExecutedErrorsBegin) + std::to_string(Errors) +
                  std::string(exec_text::kExecutedErrorsEnd));
    result = false;
  } else if (!terminated) {
    DoLogNextLine(std::string(exec_text::kExecutedOk));
  }
  FreeQuery();
  return result;
}

void TSQLExec::ExecuteStatement(TStatement* st) {
  if (st == nullptr) return;
  if (connection_ == nullptr) {
    DoErrorMessage(std::string(ClassName()) + "(" + Name + std::string(exec_text::kConnectionNotAssigned));
    return;
  }
  // A query that was there before the call stays; one made for this call is freed with it.
  const bool own_query = query_ == nullptr;
  const bool was_connected = connection_->Connected();
  Query();
  // Nothing is committed here: on a connection that was already open, the transaction of a data
  // statement stays open for the caller to end.
  if (was_connected || ConnectReporting()) ExecStatement(*st);
  current_ = nullptr;
  CloseBlobFile();
  if (connection_ != nullptr && !was_connected && connection_->Connected()) connection_->SetConnected(false);
  if (own_query) FreeQuery();
}

bool TSQLExec::ExecStatement(TStatement& st) {
  current_ = &st;
  st.ErrMsg.clear();
  if (connection_ == nullptr) {
    DoErrorMessage(std::string(ClassName()) + "(" + Name + std::string(exec_text::kConnectionNotAssigned));
    return false;
  }
  const bool changes_database = ChangesDatabase(st.Typ);
  if ((changes_database || st.Typ == stComment) && SkipCommentOnly(st)) return true;
  // A script without a CONNECT still runs, because the first statement that changes the database
  // opens the connection.
  if (changes_database && !connection_->Connected() && !ConnectReporting()) return false;
  switch (st.Typ) {
    case stConnect: return ExecConnect(st);
    case stReconnect: return ExecReconnect(st);
    case stCreateDb: return ExecCreateDatabase(st);
    // For dialects other than Oracle a SET statement counts as done without being sent.
    case stSet: return DatabaseType() == dbOracle ? ExecDDL(st) : true;
    case stStatement:
    case stExecuteBlock:
    case stProcedure:
    case stTrigger: return ExecDDL(st);
    // The engine commits data it wrote before a schema change that needs it
    // (a NOT NULL column filled first); nothing open means nothing to commit.
    case st_Commit: return !connection_->Connected() || !connection_->InTransaction() || CommitReporting();
    case stSetBlobFile: return OpenBlobFile(st);
    case stDescription: return ExecUpdateDescription(st);
    case stInsert:
    case stUpdate:
    case stDelete: return ExecDML(st);
    default: return true;  // comment, SET NAMES and the like run nothing here
  }
}

// ---- Statement operations

std::string TSQLExec::SchemaStatementSQL(const TStatement& st) const {
  // Oracle reads a routine's source as written; CR would stay in it.
  if (DatabaseType() == dbOracle && (st.Typ == stProcedure || st.Typ == stTrigger)) return JoinLines(st.Text, "\n");
  return JoinLines(st.Text, ScriptLineBreak(DatabaseType()));
}

bool TSQLExec::ExecDDL(TStatement& st) {
  if (!connection_->Connected()) {
    DoErrorMessage(std::string(exec_text::kDisconnected));
    return false;
  }
  LogExecSQL(st);
  TQLNQuery* q = Query();
  // Earlier data statements are committed first, so the rollback after a failure below does not
  // take them along. If that commit fails, the schema statement is not run.
  if (!KeepPendingData()) return false;
  // MS SQL and ASE run schema statements without an explicit transaction.
  const bool explicit_transaction = DatabaseType() != dbMSSQL && DatabaseType() != dbSybaseASE;
  bool ok = true;
  try {
    if (explicit_transaction && !connection_->InTransaction()) connection_->StartTransaction();
    // Schema text can hold colons that are no parameters, such as variables in a trigger body, so
    // it goes out unparsed.
    q->SetParamCheck(false);
    // One piece, so the line breaks go as SchemaStatementSQL wrote them.
    q->SQL() = {SchemaStatementSQL(st)};
    q->ExecSQL();
    q->SQL().clear();
    // Also commits a transaction that was already open, for example one left by a data statement
    // that failed.
    if (connection_->InTransaction()) connection_->Commit();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    q->SQL().clear();
    RollbackQuietly();
    ok = false;
  }
  q->SetParamCheck(true);
  return ok;
}

// By default a description is sent like a schema statement; TIBSQLExec overrides this to write it
// another way.
bool TSQLExec::ExecDescription(TStatement& st) {
  return ExecDDL(st);
}

bool TSQLExec::ExecUpdateDescription(TStatement& st) {
  if (ShowFullLog()) {
    DoLogNextLine(std::string(exec_text::kUpdateDescription) + ":");
    DoLogNextLine(Trim(JoinLines(st.Text)));
  } else {
    DoLogNextLine(std::string(exec_text::kUpdateDescriptionShort));
  }
  return ExecDescription(st);
}

bool TSQLExec::ExecDML(TStatement& st) {
  if (!connection_->Connected()) {
    DoErrorMessage(std::string(exec_text::kDisconnected));
    return false;
  }
  TQLNQuery* q = Query();
  // ExecDDL switches this off on the same query, and the Params() test below depends on it.
  q->SetParamCheck(true);
  q->SetSQLText(JoinLines(st.Text));
  try {
    // Started only when none is open, so consecutive data statements share one transaction. It has
    // to exist before the savepoint is set inside it.
    if (!connection_->InTransaction()) connection_->StartTransaction();
    // A value that cannot be read fails the statement: run without it, the
    // row would get NULL in place of its data.
    if (q->Params().Count() > 0 && !LoadBlobParams()) {
      q->SQL().clear();
      return false;
    }
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    q->SQL().clear();
    return false;
  }
  // Under a savepoint a failing statement undoes only itself; the data
  // statements before it stay in the transaction.
  const TSavepointSQL savepoint = SavepointSQL(DatabaseType(), kStatementSavepoint);
  // Stays false when the dialect has no savepoint text or setting it failed; a failing statement
  // then costs the whole transaction.
  const bool under_savepoint = !savepoint.Set.empty() && RunQuietly(savepoint.Set);
  try {
    q->ExecSQL();
    q->SQL().clear();
    // Released after a success, so the fixed name is free for the next statement.
    if (under_savepoint && !savepoint.Release.empty()) RunQuietly(savepoint.Release);
    ++uncommitted_data_statements_;
    return true;
  } catch (const std::exception& e) {
    std::string text = e.what();
    q->SQL().clear();
    // Say three statements are pending and the fourth fails. With the savepoint the three stay
    // pending; without it they are rolled back too, and undone is 3.
    if (under_savepoint && RunQuietly(savepoint.RollbackTo)) {
      if (!savepoint.Release.empty()) RunQuietly(savepoint.Release);
    } else {
      // No savepoint to go back to: the whole transaction goes, and the
      // message says what was lost with it.
      const int undone = uncommitted_data_statements_;
      RollbackQuietly();
      if (undone > 0)
        text += "\r\n" + std::string(exec_text::kUndoneBegin) + std::to_string(undone) +
                std::string(exec_text::kUndoneEnd);
    }
    DoErrorMessage(text);
    return false;
  }
}

bool TSQLExec::LoadBlobParams() {
  TParams& params = Query()->Params();
  bool ok = true;
  for (int i = 0; i < params.Count(); ++i) {
    TParam& param = params[i];
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    // A name shaped like a reference counts as one only while a blob file is open; otherwise
    // OnGetParamValue is asked for the value.
    if (!blob_file_.is_open() || !ParseBlobReference(param.Name, offset, length)) {
      DoGetParamValue(param);
      continue;
    }
    // Checked against the file's size first: a reference is script text and may
    // ask for more bytes than any file holds.
    std::string data;
    // The offset is tested first so that the unsigned subtraction cannot wrap. In a file of 100
    // bytes, offset 90 with length 10 passes and length 11 fails. A length of 0 passes without a
    // read and gives empty data.
    bool read = offset <= blob_size_ && length <= blob_size_ - offset;
    if (read && length > 0) {
      data.resize(length);
      // Flags left by an earlier failed read would make the seek fail as well.
      blob_file_.clear();
      blob_file_.seekg(static_cast<std::streamoff>(offset));
      blob_file_.read(data.data(), static_cast<std::streamsize>(length));
      read = blob_file_.good() && static_cast<std::uint64_t>(blob_file_.gcount()) == length;
    }
    if (!read) {
      DoErrorMessage(std::string(exec_text::kBlobReadFailed) + param.Name + ": " + std::to_string(length) +
                     " bytes at offset " + std::to_string(offset) + " of " + blob_path_ + " (" +
                     std::to_string(blob_size_) + " bytes).");
      ok = false;
      // The loop goes on, so a statement with several unreadable references reports each of them
      // before it fails.
      continue;
    }
    param.SetAsBytes(std::move(data));
  }
  return ok;
}

bool TSQLExec::OpenBlobFile(TStatement& st) {
  CloseBlobFile();
  blob_file_name_ = !st.ObjName.empty() ? st.ObjName : FirstQuotedLiteral(JoinLines(st.Text));
  std::filesystem::path path(blob_file_name_);
  // A bare name is looked up beside the script: blobs.dat with the script /data/run.sql gives
  // /data/blobs.dat. A name with a directory part is used as it stands and needs no script file
  // name.
  if (!path.has_parent_path()) {
    if (ScriptFileName().empty()) {
      DoErrorMessage(std::string(exec_text::kNoScriptFileName));
      return false;
    }
    path = std::filesystem::path(ScriptFileName()).parent_path() / path;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    DoErrorMessage(std::string(exec_text::kBlobFileNotFound) + path.string());
    return false;
  }
  // Read-only: the file is the data script's own and is never written here.
  blob_file_.open(path, std::ios::in | std::ios::binary);
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // The size matters as much as the open stream, since LoadBlobParams checks references against
  // it; without it the file is closed again.
  if (!blob_file_.is_open() || ec) {
    CloseBlobFile();
    DoErrorMessage(std::string(exec_text::kBlobFileNotOpened) + path.string());
    return false;
  }
  blob_size_ = static_cast<std::uint64_t>(size);
  blob_path_ = path.string();
  return true;
}

void TSQLExec::CloseBlobFile() {
  if (blob_file_.is_open()) blob_file_.close();
  blob_file_.clear();
  blob_size_ = 0;
  blob_path_.clear();
}

bool TSQLExec::ExecConnect(TStatement& st) {
  try {
    // Closed first, because ConnectReporting returns at once on an open connection and the new
    // options would have no effect.
    if (connection_->Connected()) connection_->SetConnected(false);
    if (st.Typ == stConnect) {
      // An update script never holds the target's password: the one the
      // executor was configured with stays in force.
      const std::string configured_password = ConnectionOptions().Password;
      ParseConnect(JoinLines(st.Text));
      if (ConnectionOptions().Password.empty()) ConnectionOptions().Password = configured_password;
    }
    PassOptionsToConnection();
    if (!ConnectReporting()) return false;
    LogConnected();
    return true;
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    return false;
  }
}

// The statement's text is not read: the executor's options apply as the last CONNECT or the caller
// left them.
bool TSQLExec::ExecReconnect(TStatement&) {
  DoLogNextLine(std::string(exec_text::kReConnect));
  try {
    if (connection_->Connected()) connection_->SetConnected(false);
    PassOptionsToConnection();
    return ConnectReporting();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    return false;
  }
}

bool TSQLExec::ExecCreateDatabase(TStatement&) {
  try {
    if (connection_->Connected()) connection_->SetConnected(false);
    PassOptionsToConnection();
    std::string reasons;
    bool created = false;
    {
      // The capture ends with this block, before ConnectReporting collects reasons of its own.
      TConnectionMessageCapture capture(*connection_);
      created = connection_->CreateDatabase();
      reasons = capture.Text();
    }
    if (!created) {
      std::string text(exec_text::kCannotCreateDatabase);
      if (!reasons.empty()) text += "\r\n" + reasons;
      DoErrorMessage(text);
      return false;
    }
    // Opens the new database if CreateDatabase left the connection closed, and returns at once if
    // it is already open.
    return ConnectReporting();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    return false;
  }
}

// Sends the statement as a schema statement over an existing session instead of calling
// CreateDatabase. Unlike KeepPendingData, it commits an open transaction even when no data
// statement was counted in it.
bool TSQLExec::ExecCreateDatabaseAsDDL(TStatement& st) {
  if (!connection_->Connected() && !ConnectReporting()) return false;
  if (connection_->InTransaction() && !CommitReporting()) return false;
  return ExecDDL(st);
}

}  // namespace qln
