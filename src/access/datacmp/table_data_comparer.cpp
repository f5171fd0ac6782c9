/*
 * Compares the rows of a master table with those of a target table and turns the differences into
 * INSERT, UPDATE and DELETE statements for the target. CompareData connects and makes the queries,
 * ExecuteCompare resolves the field lists and opens the script file, and MergeRecords walks two
 * ordered selects side by side, holding one current row of each. A difference passes through a
 * Write method and CheckWritable to DoAddResultSQL, which may run it on the target, add it to the
 * executor or write it to the script. The merge depends on both selects rising by the same keys,
 * so Advance checks the order and Withdraw takes the results back when it breaks. BLOB bytes go to
 * a side file that the script refers to by offset and length, or are bound as parameters when no
 * script is generated.
 */
#include "access/datacmp/table_data_comparer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "access/connection/connection.h"
#include "access/connection/sql_text.h"
#include "access/datacmp/datacmp_texts.h"
#include "access/datacmp/field_values.h"
#include "access/datacmp/value_literals.h"
#include "access/exec/sql_exec.h"
#include "core/vocabulary/qln_encoding.h"
#include "rtl/encoding.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDatabaseType;
using enum TStatType;
namespace text = datacmp_text;
namespace fs = std::filesystem;

// The one savepoint name an immediate statement runs under; statements never nest.
constexpr std::string_view kStatementSavepoint = "QLN_DATA_STATEMENT";
// The largest offset and length a BLOB reference of the data script holds:
// eight hexadecimal digits each, as the script executor reads them.
constexpr std::uint64_t kLargestBlobReference = 0xFFFFFFFFull;

// On Linux /proc/self/exe links to the running executable, so the file lands beside the program
// whatever the working directory is. If the link cannot be read, the bare name is returned and
// resolves against the working directory.
std::string ProgramFolderFile(const std::string& name) {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  return ec ? name : (program.parent_path() / name).string();
}

// Fills the digits from the right, four bits at a time: 26 gives 0000001A. Bits above the lowest
// 32 are dropped without notice, so BlobValueSQL checks the range before it calls this.
std::string Hex8(std::uint64_t v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = digits[v & 15];
  return s;
}

// Accepts null, so that MergeRecords can pass the target query of a run that has no target side.
void CloseQuery(TQLNQuery* q) {
  if (!q) return;
  q->Close();
  q->SQL().clear();
}

// Where each server sorts NULL among the values of an ascending order.
bool ServerNullsFirst(TDatabaseType db) {
  // PostgreSQL, Oracle and DB2 treat NULL as larger than other values by default, so it comes last
  // in an ascending order; the remaining types are taken to put it first.
  switch (db) {
    case dbPostgreSQL:
    case dbOracle:
    case dbDB2: return false;
    default: return true;
  }
}

// Separates row changes from header statements such as USE or SET, which DoAddResultSQL must not
// run on the target.
bool IsDataStatement(TStatType t) {
  return t == stInsert || t == stUpdate || t == stDelete;
}

// A value as messages show it: text in quotes, NULL as Null.
std::string ShownValue(const TField& f) {
  if (f.IsNull()) return "Null";
  // A fixed mark stands in for BLOB content, which may be long or binary and would make a message
  // unreadable.
  const std::string v = IsBlobFieldType(f.DataType) ? "<BLOB>" : f.AsString();
  return FamilyOf(f.DataType) == TValueFamily::vfText || FamilyOf(f.DataType) == TValueFamily::vfDateTime
             ? SQLQuotedLiteral(v)
             : v;
}

}  // namespace

TTableDataComparer::TTableDataComparer()
    : BlobFileName(ProgramFolderFile("Result.LOB")), script_file_name_(ProgramFolderFile("Result.SQL")) {}

// Going through the setters withdraws the free notifications, whose callbacks capture this. A
// connection or executor that outlives the comparer would otherwise call into a destroyed object.
TTableDataComparer::~TTableDataComparer() {
  SetQLNConnectionMaster(nullptr);
  SetQLNConnectionTarget(nullptr);
  SetSQLExec(nullptr);
}

// ---- Properties

void TTableDataComparer::SetTableNameMaster(const std::string& value) {
  // The name as given is kept apart from the copy in the options, which ExecuteCompare sets again
  // from it at the start of each run.
  table_name_master_ = value;
  options_master_.TableName = value;
}

void TTableDataComparer::SetTableNameTarget(const std::string& value) {
  table_name_target_ = value;
  options_target_.TableName = value;
}

// Runs from the free notification of a connection. One connection object may serve both sides, so
// both pointers are tested and dropped in the same call.
void TTableDataComparer::ForgetConnection(TQLNCustomConnection* aConnection) {
  if (connection_master_ == aConnection) {
    connection_master_ = nullptr;
    options_master_.SetConnection(nullptr);
  }
  if (connection_target_ == aConnection) {
    connection_target_ = nullptr;
    options_target_.SetConnection(nullptr);
  }
}

void TTableDataComparer::SetQLNConnectionMaster(TQLNCustomConnection* value) {
  if (value == connection_master_) return;
  // The notification is registered under this comparer, not under a side. While the target still
  // uses the same connection it has to stay, or the target would keep a dangling pointer once the
  // connection is freed.
  if (connection_master_ && connection_master_ != connection_target_)
    connection_master_->RemoveFreeNotification(this);
  connection_master_ = value;
  options_master_.SetConnection(value);
  // The callback names the connection rather than the side, so whichever setter registered it,
  // both sides let go of that connection.
  if (value) value->AddFreeNotification(this, [this, value] { ForgetConnection(value); });
}

void TTableDataComparer::SetQLNConnectionTarget(TQLNCustomConnection* value) {
  if (value == connection_target_) return;
  if (connection_target_ && connection_target_ != connection_master_)
    connection_target_->RemoveFreeNotification(this);
  connection_target_ = value;
  options_target_.SetConnection(value);
  if (value) value->AddFreeNotification(this, [this, value] { ForgetConnection(value); });
}

void TTableDataComparer::SetUpdateImmediately(bool value) {
  // Immediate execution and script generation are set as opposites here. GenerateScript also
  // decides how BLOBs are written: as references into the side file or as bound parameters.
  update_immediately_ = value;
  script_options_.GenerateScript = !value;
}

void TTableDataComparer::SetScriptFileName(const std::string& value) {
  script_file_name_ = value;
  // Only the extension changes: /tmp/diff.sql gives /tmp/diff.LOB. This replaces a BlobFileName
  // set earlier, so a caller who wants another one has to set it after the script name.
  BlobFileName = fs::path(value).replace_extension(".LOB").string();
}

void TTableDataComparer::SetSQLExec(TCustomSQLExec* value) {
  if (value == sql_exec_) return;
  if (sql_exec_) sql_exec_->RemoveFreeNotification(this);
  sql_exec_ = value;
  // Clearing the pointer lets the null tests on sql_exec_ elsewhere also cover an executor that is
  // freed before the comparer.
  if (sql_exec_) sql_exec_->AddFreeNotification(this, [this] { sql_exec_ = nullptr; });
}

TDatabaseType TTableDataComparer::DatabaseType() const {
  // The target decides, because the statements are written for its server; the master's type
  // serves only when there is no target connection.
  if (connection_target_) return connection_target_->DatabaseType();
  if (connection_master_) return connection_master_->DatabaseType();
  return dbAbstract;
}

int TTableDataComparer::KeyFieldCount() const {
  // Taking the shorter list keeps each index below the count valid on both sides, and gives 0 when
  // either list is empty.
  return static_cast<int>(std::min(options_master_.kFlds.size(), options_target_.kFlds.size()));
}

int TTableDataComparer::DataFieldCount() const {
  return static_cast<int>(std::min(options_master_.dFlds.size(), options_target_.dFlds.size()));
}

bool TTableDataComparer::NullsFirst() const {
  return ServerNullsFirst(DatabaseType());
}

std::optional<bool> TTableDataComparer::ExplicitNullsFirst(const TCmpTableOptions& aSide) const {
  // Only the master's order is ever bent, and only when the two servers place NULL differently. A
  // MySQL master with a PostgreSQL target gives false, NULLs last; two MySQL servers give nullopt,
  // which leaves the order to the server. The merge can then work with one NULL rule, that of the
  // target.
  if (&aSide != &options_master_ || !connection_master_ || !connection_target_) return std::nullopt;
  const bool wanted = ServerNullsFirst(connection_target_->DatabaseType());
  if (ServerNullsFirst(connection_master_->DatabaseType()) == wanted) return std::nullopt;
  return wanted;
}

TQLNQuery* TTableDataComparer::SideQuery(const TCmpTableOptions& aSide) const {
  // The side is recognised by address, so the argument must be one of the two option members: a
  // copy of the master's options would be taken for the target. The result may be null.
  return &aSide == &options_master_ ? fQM.get() : fQT.get();
}

// ---- Reports

void TTableDataComparer::DoLogNextLine(const std::string& LogLine) {
  if (OnLogNextLine) OnLogNextLine(this, LogLine);
  msg_mngr_.AddMsg(LogLine, TMsgType::mt_Inf);
}

void TTableDataComparer::DoErrMsg(const std::string& aMsg) {
  // The handler gets the text with a prefix, the message manager without one. The stored entry
  // also steers the run: ExecuteCompare asks IsErr() before it opens the script and again before
  // it merges.
  ++errors_;
  if (OnErrorMessage)
    OnErrorMessage(this, "Error: " + aMsg);
  else
    DefaultShowMessage("Error: " + aMsg);
  msg_mngr_.AddMsg(aMsg, TMsgType::mt_Err);
}

void TTableDataComparer::DoWrnMsg(const std::string& aMsg) {
  // Warnings go to the log handler, not the error handler, and leave errors_ as it is.
  if (OnLogNextLine)
    OnLogNextLine(this, "Warning: " + aMsg);
  else
    DefaultShowMessage("Warning: " + aMsg);
  msg_mngr_.AddMsg(aMsg, TMsgType::mt_Wrn);
}

void TTableDataComparer::DoProgressMaster() {
  if (OnProgressUpdateMaster) OnProgressUpdateMaster(this, fMRecCur, fMRecCnt);
}

void TTableDataComparer::DoProgressTarget() {
  if (OnProgressUpdateTarget) OnProgressUpdateTarget(this, fTRecCur, fTRecCnt);
}

// ---- A run

bool TTableDataComparer::CompareData() {
  // A comparer can be run repeatedly, so what the last run left is cleared first. The executor's
  // list is emptied before the checks below, so that a refused run leaves no earlier statements in
  // it.
  rec_inserted_ = rec_updated_ = rec_deleted_ = rec_equal_ = errors_ = 0;
  rows_left_out_ = 0;
  fBlobFileError = false;
  withdrawn_ = false;
  msg_mngr_.Clear();
  options_master_.fFlds.clear();
  options_target_.fFlds.clear();
  if (sql_exec_) sql_exec_->Clear();

  if (!connection_master_) {
    DoErrMsg(std::string(text::kMasterNotAssigned));
    return false;
  }
  // With neither a target table nor a target connection the run goes on with one side, and
  // MergeRecords turns the master's rows into INSERTs.
  if (!table_name_target_.empty() && !connection_target_) {
    DoErrMsg(std::string(text::kTargetNotAssigned));
    return false;
  }
  if (update_immediately_ && !connection_target_) {
    DoErrMsg(std::string(text::kImmediateWithoutTarget));
    return false;
  }
  // The configured lists pair by position, field i of the master with field i of the target, so
  // unequal lengths are refused before a connection is opened. The message table below must keep
  // the same order, since one index reads both.
  const std::pair<const TFieldNames*, const TFieldNames*> configured[] = {
      {&options_master_.DataFields, &options_target_.DataFields},
      {&options_master_.KeyFields, &options_target_.KeyFields},
      {&options_master_.ExcludeFields, &options_target_.ExcludeFields}};
  const std::string_view counts[][2] = {{text::kDataFieldsCount, text::kDataFieldsFix},
                                        {text::kKeyFieldsCount, text::kKeyFieldsFix},
                                        {text::kExcludeFieldsCount, text::kExcludeFieldsFix}};
  for (std::size_t i = 0; i < 3; ++i)
    if (configured[i].first->size() != configured[i].second->size()) {
      DoErrMsg(std::string(counts[i][0]) + "\r\n" + std::string(counts[i][1]));
      return false;
    }

  // The earlier state is remembered so that disconnect_own closes only what this run opened; a
  // connection the caller had open stays open.
  const bool master_was_connected = connection_master_->Connected();
  const bool target_was_connected = connection_target_ && connection_target_->Connected();
  auto disconnect_own = [&] {
    if (connection_target_ && !target_was_connected && connection_target_->Connected()) {
      connection_target_->SetConnected(false);
      DoLogNextLine(std::string(text::kDisconnectedTarget));
    }
    if (connection_master_ && !master_was_connected && connection_master_->Connected()) {
      connection_master_->SetConnected(false);
      DoLogNextLine(std::string(text::kDisconnectedMaster));
    }
  };
  // Has to run before disconnect_own, so that the queries are released while their connections are
  // still open.
  auto free_queries = [&] {
    savepoint_query_.reset();
    fQU.reset();
    fQT.reset();
    fQM.reset();
  };
  // A connection that cannot be made reports through its own handler; its
  // text is this run's error too.
  auto connect = [&](TQLNCustomConnection& c, std::string_view what) {
    if (c.Connected()) return;
    DoLogNextLine(std::string(what) + c.ConnectionOptions().DatabaseName);
    std::string reason;
    TErrorMessageEvent previous = c.OnErrorMessage;
    // This handler refers to the local reason, so the previous one must be put back on both the
    // normal and the throwing path; left in place, it would write to a string that no longer
    // exists.
    c.OnErrorMessage = [&reason](TObject*, const std::string& t) {
      reason += reason.empty() ? t : "\r\n" + t;
    };
    try {
      c.SetConnected(true);
    } catch (...) {
      c.OnErrorMessage = previous;
      throw;
    }
    c.OnErrorMessage = previous;
    if (!c.Connected())
      throw EDatabaseError(reason.empty() ? "Cannot connect to " + c.ConnectionOptions().DatabaseName
                                          : reason);
    DoLogNextLine(std::string(text::kConnected));
  };
  try {
    if (connection_target_) {
      connect(*connection_target_, text::kConnectingTarget);
      // The target gets two queries because fQT stays open on the rows being read while fQU
      // executes the statements of an immediate run.
      fQT = connection_target_->CreateQuery();
      fQU = connection_target_->CreateQuery();
      if (!fQT || !fQU)
        throw EDatabaseError("The target connection makes no query: its access layer is not chosen.");
    }
    connect(*connection_master_, text::kConnectingMaster);
    fQM = connection_master_->CreateQuery();
    if (!fQM) throw EDatabaseError("The master connection makes no query: its access layer is not chosen.");
  } catch (const std::exception& e) {
    // The target may already be connected when the master fails, so the cleanup of a normal end is
    // needed here too.
    DoErrMsg(e.what());
    free_queries();
    disconnect_own();
    return false;
  }

  // Errors reported in here do not change the return value: true says that the comparison was run,
  // and the error count and messages tell how it went.
  ExecuteCompare();

  free_queries();
  disconnect_own();
  if (rows_left_out_ > 0)
    DoLogNextLine(std::string(text::kRowsLeftOutBegin) + std::to_string(rows_left_out_) + ".");
  if (errors_ > 0) DoLogNextLine(std::string(text::kErrors) + std::to_string(errors_));
  return true;
}

void TTableDataComparer::CopyOptionsFrom(TQLNCustomConnection& c) {
  // The copies come from the target if there is one, else from the master, and feed both the
  // executor and the script header.
  ConnectionOptions.Assign(c.ConnectionOptions());
  IBserverOptions.Assign(c.IBServerOptions());
  MSSQLServerOptions.Assign(c.MSSQLServerOptions());
  MySQLServerOptions.Assign(c.MySQLServerOptions());
}

void TTableDataComparer::PassOptionsToSQLExec() {
  // The cast gives null for a missing executor and for one of another class; neither takes these
  // options.
  auto* exec = dynamic_cast<TSQLExec*>(sql_exec_);
  if (!exec) return;
  exec->ConnectionOptions().Assign(ConnectionOptions);
  exec->SetIBServerOptions(IBserverOptions);
  exec->SetMSSQLServerOptions(MSSQLServerOptions);
  exec->SetMySQLServerOptions(MySQLServerOptions);
  exec->SetScriptFileName(script_file_name_);
}

void TTableDataComparer::ExecuteCompare() {
  CopyOptionsFrom(connection_target_ ? *connection_target_ : *connection_master_);
  PassOptionsToSQLExec();
  // The working lists start empty, so handlers and ResolveFieldLists do not add to those of an
  // earlier run. The key types are dropped too, because ReadKeyTypes skips most servers and would
  // leave old ones standing.
  for (TCmpTableOptions* side : {&options_master_, &options_target_}) {
    side->dFlds.clear();
    side->kFlds.clear();
    side->eFlds.clear();
    side->SetKeyTypes({});
  }
  options_master_.TableName = table_name_master_;
  options_target_.TableName = table_name_target_;
  if (OnGetDataFields) OnGetDataFields(this, options_master_.dFlds, options_target_.dFlds);
  if (OnGetKeyFields) OnGetKeyFields(this, options_master_.kFlds, options_target_.kFlds);
  if (OnGetExcludeFields) OnGetExcludeFields(this, options_master_.eFlds, options_target_.eFlds);

  // The target is resolved first; if that fails, the master is not tried and nothing is merged.
  if (options_target_.ResolveFieldLists(fQT.get()) && options_master_.ResolveFieldLists(fQM.get())) {
    // INSERTs are built from the target's options even when there is no target, so the table name
    // and data fields are borrowed from the master.
    if (!fQT) {
      options_target_.TableName = options_master_.TableName;
      options_target_.dFlds = options_master_.dFlds;
    }
    if (!msg_mngr_.IsErr() && !script_file_name_.empty() && script_options_.GenerateScript) {
      // Opening truncates, so an earlier script under this name is gone from here on, whatever the
      // merge then brings.
      script_file_.open(script_file_name_, std::ios::binary | std::ios::trunc);
      if (!script_file_.is_open()) {
        DoErrMsg("Cannot create the script file " + script_file_name_ + ": " +
                 std::error_code(errno, std::generic_category()).message());
      } else {
        // The mark the update script's file gets too: a script loader tells
        // UTF-8 and UTF-16 from Windows-1252 by it.
        const std::string_view mark = ByteOrderMark(TqlnEncoding::qlnGetEncoding(Encode));
        script_file_.write(mark.data(), static_cast<std::streamsize>(mark.size()));
      }
    }
    // Asked a second time because opening the script may just have failed, and the merge must not
    // run without the file it was to fill.
    if (!msg_mngr_.IsErr()) {
      try {
        MergeRecords();
      } catch (const std::exception& e) {
        DoErrMsg(e.what());
      }
    }
  }
  // Reached after a caught exception as well, so that buffered script text is flushed and the next
  // run finds both streams closed.
  CloseFiles();
  for (TCmpTableOptions* side : {&options_master_, &options_target_}) {
    side->dFlds.clear();
    side->kFlds.clear();
    side->eFlds.clear();
  }
}

void TTableDataComparer::CloseFiles() {
  if (script_file_.is_open()) script_file_.close();
  if (blob_file_.is_open()) blob_file_.close();
  script_file_.clear();
  blob_file_.clear();
  // Resetting the flag makes OpenBlobFile create the file anew in the next run, with references
  // that start again at offset 0.
  blob_file_made_ = false;
  blob_offset_ = 0;
}

void TTableDataComparer::BuildSelectSQL(bool aLog) {
  std::string sql_master, sql_target;
  // A handler replaces both selects, and its texts are not logged. They have to deliver both sides
  // in the same key order, because the merge works on whatever rows arrive and Advance stops the
  // run at the first step out of order.
  if (OnGetSelectSQL) {
    OnGetSelectSQL(this, sql_master, sql_target);
  } else {
    sql_master = options_master_.OrderedSelectSQL();
    sql_target = options_target_.OrderedSelectSQL();
    if (aLog && fQM) DoLogNextLine(std::string(text::kSelectMaster) + "\r\n" + sql_master);
    if (aLog && fQT) DoLogNextLine(std::string(text::kSelectTarget) + "\r\n" + sql_target);
  }
  if (fQM) fQM->SetSQLText(sql_master);
  if (fQT) fQT->SetSQLText(sql_target);
}

void TTableDataComparer::ReadKeyTypes() {
  // Only PostgreSQL and MySQL orders are written by the keys' types.
  for (TCmpTableOptions* side : {&options_master_, &options_target_}) {
    TQLNQuery* q = SideQuery(*side);
    if (!q || !side->Connection() || side->kFlds.empty()) continue;
    const TDatabaseType db = side->Connection()->DatabaseType();
    if (db != dbPostgreSQL && db != dbMySQL) continue;
    // The condition matches no row, yet the server still describes the columns, so the types are
    // learned without reading the table.
    q->SetSQLText("select " + side->JoinFieldNames(side->kFlds) + "\r\nfrom " +
                  side->QuoteIdent(side->TableName) + "\r\nwhere 1 = 0");
    q->Open();
    std::vector<std::pair<std::string, TFieldType>> types;
    for (std::size_t i = 0; i < side->kFlds.size() && static_cast<int>(i) < q->Fields().Count(); ++i)
      types.emplace_back(side->kFlds[i], q->Fields()[static_cast<int>(i)].DataType);
    side->SetKeyTypes(std::move(types));
    CloseQuery(q);
  }
}

void TTableDataComparer::MergeRecords() {
  // The totals stay at 1 when no count is taken or the count query returns nothing, so a progress
  // handler must not treat them as exact.
  fMRecCnt = fTRecCnt = 1;
  fMRecCur = fTRecCur = 0;
  nulls_first_ = NullsFirst();
  const TDatabaseType db = DatabaseType();
  // For these servers an empty BLOB counts as NULL: CompareFieldValues compares BLOBs by bytes
  // without a NULL test, and BlobValueSQL writes Null for an empty one.
  empty_blob_is_null_ = db == dbSybaseASA || db == dbMSSQL || db == dbSybaseASE || db == dbParadox;
  DoProgressMaster();
  DoProgressTarget();
  CloseQuery(fQM.get());
  CloseQuery(fQT.get());

  // Counting costs one more query for each side, so it is done only when a progress handler can
  // use the totals.
  if (OnProgressUpdateMaster || OnProgressUpdateTarget) {
    std::string count_master, count_target;
    if (OnGetCountSQL) {
      OnGetCountSQL(this, count_master, count_target);
    } else {
      // The names as discovery found them in the catalogue (PostgreSQL folds
      // them to lower case): the names as given may name no table there.
      count_master = "Select count(*) from " + options_master_.QuoteIdent(options_master_.TableName);
      count_target = "Select count(*) from " + options_target_.QuoteIdent(options_target_.TableName);
    }
    const std::pair<TQLNQuery*, int*> counted[] = {{fQM.get(), &fMRecCnt}, {fQT.get(), &fTRecCnt}};
    for (const auto& [q, count] : counted) {
      if (!q) continue;
      q->SetSQLText(q == fQM.get() ? count_master : count_target);
      q->Open();
      if (!q->Eof() && q->Fields().Count() > 0) *count = static_cast<int>(q->Fields()[0].AsInteger());
      CloseQuery(q);
    }
  }

  // The types must be known before the selects are built, as the order clause depends on them.
  // Selects supplied by a handler bring their own order and need none.
  if (!OnGetSelectSQL) ReadKeyTypes();
  BuildSelectSQL(true);
  // Both tables are read as the merge goes, holding only their current rows.
  fQM->SetUniDirectional(true);
  fQM->Open();
  // Row numbers in progress reports start at 1; 0 means that the side has no rows.
  if (!fQM->Eof()) fMRecCur = 1;
  // WriteScriptHeader reads this flag to decide on the SET BLOBFILE line, so the columns are
  // examined before the header is written.
  fBlobFieldExists = false;
  if (IncludeBlobs)
    for (int i = 0; i < fQM->Fields().Count(); ++i)
      if (IsBlobFieldType(fQM->Fields()[i].DataType)) fBlobFieldExists = true;
  if (fQT) {
    fQT->SetUniDirectional(true);
    fQT->Open();
    if (!fQT->Eof()) fTRecCur = 1;
  }
  // Positions can be resolved only now, since they come from the open result sets. A mismatch ends
  // the run before a transaction is started or a header written.
  if (!PrepareFields()) return;
  // Immediate statements run in one transaction on the target, each under a
  // savepoint of its own, and are committed at the end.
  if (update_immediately_ && connection_target_ && !connection_target_->InTransaction())
    connection_target_->StartTransaction();
  WriteScriptHeader();

  // Master keys 1, 2, 4 against target keys 2, 3, 4: 1 is below 2, so row 1 is inserted; 2 meets
  // 2, the data decide on an update and both sides move; 4 is above 3, so row 3 is deleted; 4
  // meets 4. The loop ends when either side runs out.
  for (;;) {
    DoProgressMaster();
    DoProgressTarget();
    if (fQM->Eof() || !fQT || fQT->Eof()) break;
    const int r = CompareRecords();
    if (r < 0) {
      WriteInsert();
      // False means that Advance found the order broken and has already withdrawn the results, so
      // the method leaves without a commit or totals.
      if (!Advance(true)) return;
    } else if (r == 0) {
      if (fUpdateRecord)
        WriteUpdate();
      else
        ++rec_equal_;
      if (!Advance(true) || !Advance(false)) return;
    } else {
      WriteDelete();
      if (!Advance(false)) return;
    }
  }
  // Rows left on one side have no partner on the other, and at most one of these two loops finds
  // any. Without a target, the master's rows are all handled here.
  while (!fQM->Eof()) {
    DoProgressMaster();
    WriteInsert();
    if (!Advance(true)) return;
  }
  while (fQT && !fQT->Eof()) {
    DoProgressTarget();
    WriteDelete();
    if (!Advance(false)) return;
  }
  DoProgressMaster();
  DoProgressTarget();
  CloseQuery(fQM.get());
  CloseQuery(fQT.get());
  // Commits whatever transaction is open on either connection, including one that the caller had
  // started before the run. If both sides share a connection, the InTransaction test skips the
  // second commit.
  for (TQLNCustomConnection* c : {connection_master_, connection_target_})
    if (c && c->Connected() && c->InTransaction()) c->Commit();
  DoLogNextLine(std::string(text::kEqual) + std::to_string(rec_equal_) + ", " + std::string(text::kInserted) +
                std::to_string(rec_inserted_) + ", " + std::string(text::kUpdated) +
                std::to_string(rec_updated_) + ", " + std::string(text::kDeleted) +
                std::to_string(rec_deleted_) + ", " + std::string(text::kAll) +
                std::to_string(rec_equal_ + rec_inserted_ + rec_updated_ + rec_deleted_) + ".");
}

bool TTableDataComparer::PrepareFields() {
  // Names are turned into column positions once, so that comparing a row needs no lookup. Entry i
  // of each master vector pairs with entry i of its target vector; where_target_ covers the whole
  // key list of the target.
  key_master_.clear();
  key_target_.clear();
  where_target_.clear();
  data_master_.clear();
  data_target_.clear();
  last_key_master_.clear();
  last_key_target_.clear();
  auto position = [](TQLNQuery& q, const std::string& name) {
    std::string_view n = name;
    // A name quoted in the field list is matched without its quotes and without regard to ASCII
    // case, so "Id" finds a column ID. The first match wins.
    if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
    for (int i = 0; i < q.Fields().Count(); ++i)
      if (SameTextAscii(q.Fields()[i].FieldName, n)) return i;
    throw EDatabaseError("Field '" + std::string(name) + "' not found");
  };
  for (int i = 0; i < KeyFieldCount(); ++i) {
    key_master_.push_back(position(*fQM, options_master_.kFlds[static_cast<std::size_t>(i)]));
    key_target_.push_back(position(*fQT, options_target_.kFlds[static_cast<std::size_t>(i)]));
  }
  // The positions let KeyText name the master's row in messages; Advance returns before its order
  // test when there is no target.
  if (!fQT) {
    // No target side: a key order only for the check of the master's rows.
    for (const std::string& name :
         options_master_.kFlds.empty() ? options_master_.dFlds : options_master_.kFlds)
      key_master_.push_back(position(*fQM, name));
    return true;
  }
  for (const std::string& name : options_target_.kFlds) where_target_.push_back(position(*fQT, name));
  for (int i = 0; i < DataFieldCount(); ++i) {
    data_master_.push_back(position(*fQM, options_master_.dFlds[static_cast<std::size_t>(i)]));
    data_target_.push_back(position(*fQT, options_target_.dFlds[static_cast<std::size_t>(i)]));
  }
  // CompareAllFields reads column i of both rows, so selects of different width cannot be
  // compared.
  if (fQM->Fields().Count() != fQT->Fields().Count()) {
    DoErrMsg(std::string(text::kFieldCountBegin) + std::to_string(fQM->Fields().Count()) +
             std::string(text::kFieldCountMiddle) + std::to_string(fQT->Fields().Count()) +
             std::string(text::kFieldCountEnd));
    return false;
  }
  // Every pair the merge compares: by position (the rows' data) and by name (keys).
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < fQM->Fields().Count(); ++i) pairs.emplace_back(i, i);
  for (std::size_t i = 0; i < key_master_.size(); ++i) pairs.emplace_back(key_master_[i], key_target_[i]);
  for (std::size_t i = 0; i < data_master_.size(); ++i) pairs.emplace_back(data_master_[i], data_target_[i]);
  bool ok = true;
  // A column can appear in several pairs, by position and by name. Stopping at the first mismatch
  // avoids reporting the same one twice.
  for (const auto& [m, t] : pairs) {
    const TField& fm = fQM->Fields()[m];
    const TField& ft = fQT->Fields()[t];
    // Different field types are accepted as long as they belong to one family. CompareFieldValues
    // passes only the master's family on, so the target's values must fit it.
    const TValueFamily family_m = FamilyOf(fm.DataType), family_t = FamilyOf(ft.DataType);
    if (family_m == family_t) continue;
    DoErrMsg(std::string(text::kFamiliesBegin) + options_master_.TableName + "." + fm.FieldName + " (" +
             std::string(FamilyName(family_m)) + ")" + std::string(text::kFamiliesMiddle) +
             options_target_.TableName + "." + ft.FieldName + " (" + std::string(FamilyName(family_t)) +
             ").");
    ok = false;
    break;
  }
  return ok;
}

// ---- Comparison

int TTableDataComparer::CompareFieldValues(const TField& FieldM, const TField& FieldT) {
  // The result is negative, zero or positive as the first value sorts below, with or above the
  // second. A handler replaces the whole comparison, NULL included, and thereby also sets the
  // order that Advance checks, where both fields come from the same side.
  if (OnCompareFields) return OnCompareFields(this, FieldM, FieldT);
  if (empty_blob_is_null_ && IsBlobFieldType(FieldM.DataType))
    return CompareBlobFields(FieldM, FieldT);  // an empty BLOB is NULL there
  if (FieldM.IsNull() || FieldT.IsNull()) {
    if (FieldM.IsNull() && FieldT.IsNull()) return 0;
    // NULL goes where the target's server sorts it, as the selects deliver it.
    const int master_null_first = nulls_first_ ? -1 : 1;
    // With NULL first, NULL against 5 gives -1 and 5 against NULL gives 1; with NULL last the
    // signs swap.
    return FieldM.IsNull() ? master_null_first : -master_null_first;
  }
  return CompareFamilyValues(FamilyOf(FieldM.DataType), FieldM.Value, FieldT.Value, TrimCharFields);
}

int TTableDataComparer::CompareBlobFields(const TField& FieldM, const TField& FieldT) const {
  // Bytes in order, so that a BLOB key orders rows as the server orders bytes.
  const int r = FieldM.AsString().compare(FieldT.AsString());
  return (r > 0) - (r < 0);
}

int TTableDataComparer::CompareKeyFields() {
  // The first key that differs decides: (1, 9) sorts below (2, 0). A BLOB key takes no part when
  // CompareBlobs is off.
  for (std::size_t i = 0; i < key_master_.size() && i < key_target_.size(); ++i) {
    const TField& fm = fQM->Fields()[key_master_[i]];
    const TField& ft = fQT->Fields()[key_target_[i]];
    if (IsBlobFieldType(fm.DataType) && !CompareBlobs) continue;
    if (const int r = CompareFieldValues(fm, ft)) return r;
  }
  return 0;
}

int TTableDataComparer::CompareAllFields() {
  // The sign matters when there are no keys, since it then orders the rows; after matching keys
  // CompareRecords asks only whether the result is zero.
  for (int i = 0; i < fQM->Fields().Count(); ++i) {
    const TField& fm = fQM->Fields()[i];
    const TField& ft = fQT->Fields()[i];
    if (IsBlobFieldType(fm.DataType) && !CompareBlobs) continue;
    if (const int r = CompareFieldValues(fm, ft)) return r;
  }
  return 0;
}

int TTableDataComparer::CompareRecords() {
  // With keys, 0 means the same row, and fUpdateRecord tells whether its data differ. Without keys
  // the whole row serves as the key, so 0 already means equal data and the flag stays false.
  fUpdateRecord = false;
  if (KeyFieldCount() == 0) return CompareAllFields();
  const int k = CompareKeyFields();
  if (k == 0) fUpdateRecord = CompareAllFields() != 0;
  return k;
}

std::string TTableDataComparer::KeyText(bool aMaster) const {
  TQLNQuery* q = aMaster ? fQM.get() : fQT.get();
  const std::vector<int>& keys = aMaster ? key_master_ : key_target_;
  std::string out;
  // Past the end there is no current row to read, so the text is empty. Otherwise it reads like ID
  // = 7, CODE = 'A'.
  if (!q || q->Eof()) return out;
  for (int k : keys) {
    const TField& f = q->Fields()[k];
    out += (out.empty() ? "" : ", ") + f.FieldName + " = " + ShownValue(f);
  }
  return out;
}

// Moves one side to its next row. Reaching the end counts as success; false comes only from a
// broken key order. Call it for the target only when there is a target query.
bool TTableDataComparer::Advance(bool aMaster) {
  TQLNQuery& q = aMaster ? *fQM : *fQT;
  const std::vector<int>& keys = aMaster ? key_master_ : key_target_;
  std::vector<TField>& last = aMaster ? last_key_master_ : last_key_target_;
  // The keys of the row left, kept in place: copying into them reuses their room.
  if (last.size() != keys.size()) last.assign(keys.size(), TField({}, TFieldKind::fkNull));
  // The keys must be copied before Next, because a unidirectional query holds nothing but its
  // current row.
  for (std::size_t i = 0; i < keys.size(); ++i) last[i] = q.Fields()[keys[i]];
  q.Next();
  if (q.Eof()) return true;
  ++(aMaster ? fMRecCur : fTRecCur);
  // Without a target side no rows are paired: the master's rows go as they come.
  if (!fQT) return true;
  // The merge is right only when each side's keys rise strictly in the order it
  // compares them: a step back pairs the wrong rows, a repeated key gives a
  // DELETE that removes every copy.
  int r = 0;
  // Leaving (1, 9) for (2, 1) is settled by the first column with r below 0, which is right.
  // Leaving (2, 1) for (2, 1) gives 0, a repeated key; leaving (2, 1) for (1, 9) gives a value
  // above 0, a step back.
  for (std::size_t i = 0; i < keys.size() && r == 0; ++i) {
    const TField& now = q.Fields()[keys[i]];
    if (IsBlobFieldType(now.DataType) && !CompareBlobs) continue;
    r = CompareFieldValues(last[i], now);
  }
  if (r < 0) return true;
  std::string before;
  for (const TField& f : last) before += (before.empty() ? "" : ", ") + f.FieldName + " = " + ShownValue(f);
  const std::string side(aMaster ? text::kOrderMaster : text::kOrderTarget);
  const std::string& table = aMaster ? options_master_.TableName : options_target_.TableName;
  const std::string message =
      std::string(text::kOrderBegin) + side + std::string(text::kOrderTable) + table +
      (r == 0 ? std::string(text::kOrderRepeated) + KeyText(aMaster)
              : std::string(text::kOrderBack) + KeyText(aMaster) + std::string(text::kOrderAfter) + before) +
      std::string(text::kOrderEnd);
  // The message is complete before this call, because KeyText reads the current row of a query
  // whose transaction Withdraw may roll back.
  Withdraw();
  DoErrMsg(message);
  return false;
}

void TTableDataComparer::Withdraw() {
  // Once the order is broken, statements already written may rest on wrong pairs, so the counters,
  // the executor's list, both files and the open transaction are all taken back. errors_ keeps its
  // count.
  withdrawn_ = true;
  rec_inserted_ = rec_updated_ = rec_deleted_ = rec_equal_ = 0;
  if (sql_exec_) {
    sql_exec_->Clear();
    PassOptionsToSQLExec();
  }
  // Reopening with trunc cuts the file to zero length, its encoding mark included. It is left
  // closed, and DoAddResultSQL writes only to an open file.
  if (script_file_.is_open()) {
    script_file_.close();
    script_file_.open(script_file_name_, std::ios::binary | std::ios::trunc);
    script_file_.close();
  }
  // The flag is asked instead of is_open() because a failed write closes the stream while the file
  // stays on disk.
  if (blob_file_made_) {
    blob_file_.close();
    blob_file_.open(BlobFileName, std::ios::binary | std::ios::trunc);
    blob_file_.close();
  }
  // The rollback covers the whole transaction, so if the caller had started it, work done in it
  // before the run is undone too.
  if (update_immediately_ && connection_target_ && connection_target_->Connected() &&
      connection_target_->InTransaction()) {
    try {
      connection_target_->Rollback();
    } catch (const std::exception& e) {
      DoErrMsg(e.what());
    }
  }
}

// ---- Statements

bool TTableDataComparer::CheckWritable(const TStatementValues& values, const std::string& aTable,
                                       const std::string& aKey) {
  // A statement is dropped whole when one of its values could not be written, since Null in that
  // place would overwrite real data. Here the row is only counted, and CompareData reports the
  // total at the end.
  if (values.BlobNotSaved) {
    ++rows_left_out_;  // the side file's failure was reported once
    return false;
  }
  if (values.LeftOut.empty()) return true;
  DoErrMsg(values.LeftOut + std::string(text::kKeyOf) + aTable + std::string(text::kKey) + aKey +
           std::string(text::kStatementLeftOut));
  return false;
}

void TTableDataComparer::WriteInsert() {
  if (!AllowedOperations.Contains(TDataCompareOperation::dcopInsert)) return;
  // The column names are the target's while the values come from the master's current row, so both
  // must follow the same field order.
  const std::string columns = options_target_.JoinFieldNames(options_target_.dFlds);
  if (columns.empty()) return;
  // Filled while the SQL text is built, so CheckWritable can judge the row only after that.
  TStatementValues values;
  const std::string sql = "INSERT INTO " + options_target_.QuoteIdent(options_target_.TableName) + " (" +
                          columns + ")\r\nVALUES(" + options_master_.RecordValuesSQL(*fQM, &values) + ")";
  const std::string key = KeyText(true);
  if (!CheckWritable(values, options_target_.TableName, key)) return;
  if (DoAddResultSQL(sql, stInsert, options_target_.TableName, TDbObject::dboTable, TDbOperation::odbInsert,
                     &values, key))
    ++rec_inserted_;
}

void TTableDataComparer::WriteUpdate() {
  if (!AllowedOperations.Contains(TDataCompareOperation::dcopUpdate)) return;
  TStatementValues values;
  std::string set_list;
  for (std::size_t i = 0; i < data_master_.size(); ++i) {
    const TField& fm = fQM->Fields()[data_master_[i]];
    const TField& ft = fQT->Fields()[data_target_[i]];
    // Only differing columns enter the SET list, so columns that already agree are not written
    // again.
    if (CompareFieldValues(fm, ft) == 0) continue;
    // AddSetItem
    if (!set_list.empty()) set_list += ",";
    set_list +=
        "\r\n" + options_target_.QuoteIdent(ft.FieldName) + "=" + options_master_.FieldValueSQL(fm, &values);
  }
  // This can be empty although CompareRecords saw a difference: it compares all columns of the
  // selects, while the loop above covers only the data fields.
  if (set_list.empty()) return;
  const std::string& table = options_target_.TableName;
  // The SET values were added to values.Params first and WhereSQL appends its own after them. That
  // matches the order of the references in the text, which ExecuteImmediately relies on when it
  // binds by position.
  const std::string sql =
      "UPDATE " + options_target_.QuoteIdent(table) + " SET " + set_list + "\r\nWHERE " + WhereSQL(values);
  const std::string key = KeyText(false);
  if (!CheckWritable(values, table, key)) return;
  if (DoAddResultSQL(sql, stUpdate, table, TDbObject::dboTable, TDbOperation::odbUpdate, &values, key))
    ++rec_updated_;
}

void TTableDataComparer::WriteDelete() {
  if (!AllowedOperations.Contains(TDataCompareOperation::dcopDelete)) return;
  TStatementValues values;
  const std::string& table = options_target_.TableName;
  const std::string sql = "DELETE FROM " + options_target_.QuoteIdent(table) + " WHERE " + WhereSQL(values);
  // The key is read from the target's row, as a row to be deleted has no partner in the master.
  const std::string key = KeyText(false);
  if (!CheckWritable(values, table, key)) return;
  if (DoAddResultSQL(sql, stDelete, table, TDbObject::dboTable, TDbOperation::odbDelete, &values, key))
    ++rec_deleted_;
}

std::string TTableDataComparer::WhereSQL(TStatementValues& values) {
  std::string out;
  for (std::size_t i = 0; i < where_target_.size(); ++i) {
    const std::string& name = options_target_.kFlds[i];
    const TField* f = &fQT->Fields()[where_target_[i]];
    // BLOB keys stay out of the condition, so the other keys have to pick the row; an immediate
    // run afterwards checks how many rows were changed.
    if (IsBlobFieldType(f->DataType)) continue;
    out += out.empty() ? "" : " and ";
    // A name that already starts with a quote is taken as it stands, since quoting it again would
    // name another column.
    out += name.empty() || name.front() == '"' ? name : options_target_.QuoteFieldName(name);
    // In SQL a comparison with NULL by = is not true even for NULL, so such a key would match no
    // row.
    if (f->IsNull()) {
      out += " is Null";
      continue;
    }
    std::string value = options_target_.FieldValueSQL(*f, &values);
    // A single-precision column holds the single nearest the literal: compared
    // with the literal as a double it would match nothing.
    if (f->DataType == TFieldType::ftSingle)
      value = "CAST(" + Trim(value) + " AS " + std::string(SingleTypeName(DatabaseType())) + ")";
    out += " = " + value;
  }
  return out;
}

bool TTableDataComparer::OpenBlobFile() {
  // The file is created at the first BLOB written, so a run without any leaves an existing file
  // untouched. The flag outlives a closed stream, which keeps the file from being truncated again
  // within the run.
  if (blob_file_made_) return true;
  blob_file_.open(BlobFileName, std::ios::binary | std::ios::trunc);
  if (!blob_file_.is_open()) {
    DoErrMsg("Cannot create the BLOB file " + BlobFileName + ": " +
             std::error_code(errno, std::generic_category()).message());
    return false;
  }
  blob_file_made_ = true;
  blob_offset_ = 0;
  return true;
}

std::string TTableDataComparer::BlobValueSQL(const TField& aField, TStatementValues* values) {
  if (aField.IsNull()) return "Null";
  // Without a script the bytes are bound. Each value pushed must match one reference in the text,
  // in the same order.
  if (!script_options_.GenerateScript) {
    if (values) values->Params.push_back(aField.Value);
    return ParamReference(aField.FieldName);
  }
  // Sets two flags of different reach: fBlobFileError makes later BLOBs of the run fail without
  // another message, while BlobNotSaved makes CheckWritable drop this one statement, so the Null
  // returned here is not written out.
  auto not_saved = [&] {
    fBlobFileError = true;
    if (values) values->BlobNotSaved = true;
    return std::string("Null");
  };
  if (fBlobFileError) return not_saved();
  if (BlobFileName.empty()) {
    DoErrMsg(std::string(text::kNoBlobFileName));
    return not_saved();
  }
  if (!OpenBlobFile()) return not_saved();
  const std::string bytes = aField.AsString();
  const std::uint64_t offset = blob_offset_;
  // The first test guarantees that the subtraction in the second cannot wrap. At offset FFFFFFF0
  // hexadecimal 15 more bytes are accepted and 16 are refused.
  if (offset > kLargestBlobReference || bytes.size() > kLargestBlobReference - offset) {
    DoErrMsg(std::string(text::kBlobFileTooLarge) + BlobFileName);
    return not_saved();
  }
  blob_file_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!blob_file_) {
    DoErrMsg("Cannot write the BLOB file " + BlobFileName);
    blob_file_.close();
    return not_saved();
  }
  // A first BLOB of 26 bytes yields :h00000000_0000001A, and the next one starts at offset
  // 0000001A. The offset moves only after a successful write.
  blob_offset_ += bytes.size();
  // Where an empty BLOB counts as NULL the text says so; on other servers it keeps a reference of
  // length zero, which stays distinct from NULL.
  if (bytes.empty() && empty_blob_is_null_) return "Null";
  return ":h" + Hex8(offset) + "_" + Hex8(bytes.size());
}

void TTableDataComparer::WriteScriptHeader() {
  const TDatabaseType db = DatabaseType();
  // Header lines take the same route as data statements, so OnAddResultSQL can see and refuse
  // them, but an immediate run does not execute them. Settings that give an empty text produce no
  // line.
  auto header = [&](const std::string& sql, TStatType type, const std::string& name = {}) {
    if (!sql.empty()) DoAddResultSQL(sql, type, name, TDbObject::dboUnknown, TDbOperation::odbUnknown);
  };
  if (db == dbInterBase) {
    if (script_options_.DBCharSet) header(IBserverOptions.DBCharSetDef(), stCharSet);
    if (script_options_.SQLDialect) header(IBserverOptions.SQLDialectDef(), stSet);
    if (script_options_.Connect) header(IBserverOptions.ConnectDatabaseDef(ConnectionOptions), stConnect);
  } else if (db == dbMySQL) {
    if (script_options_.DBCharSet && !MySQLServerOptions.CharSet.empty())
      header("SET CHARACTER SET " + MySQLServerOptions.CharSet, stCharSet);
    if (script_options_.DBCharSet && !MySQLServerOptions.Names.empty())
      header("SET NAMES " + MySQLServerOptions.Names, stSetNames);
    if (script_options_.Connect && !ConnectionOptions.DatabaseName.empty())
      header("USE " + ConnectionOptions.DatabaseName, stConnect);
  } else if (db == dbMSSQL) {
    if (script_options_.Connect && !ConnectionOptions.DatabaseName.empty())
      header("USE " + ConnectionOptions.DatabaseName, stConnect);
  }
  if (fBlobFieldExists && !BlobFileName.empty()) {
    const fs::path blob(BlobFileName);
    // With script and BLOB file in one folder only the file name is written, so the pair can be
    // moved together: /tmp/a.sql with /tmp/a.LOB gives 'a.LOB'. Otherwise the script needs the
    // name in full.
    const bool same_folder =
        blob.parent_path().string() == fs::path(script_file_name_).parent_path().string();
    header("SET BLOBFILE " + SQLQuotedLiteral(same_folder ? blob.filename().string() : BlobFileName),
           stSetBlobFile, BlobFileName);
  }
}

bool TTableDataComparer::DoAddResultSQL(const std::string& aSQL, TStatType aStatType,
                                        const std::string& aObjName, TDbObject aObjType, TDbOperation opType,
                                        const TStatementValues* values, const std::string& aKey) {
  // The order of the steps matters: the handler, the encoding check and the execution can each
  // stop a statement, and only after them is it added to the executor and the file. A statement
  // that failed on the target therefore appears in neither.
  bool accept = true;
  if (OnAddResultSQL) OnAddResultSQL(this, accept, aSQL, aStatType, aObjName, aObjType, opType);
  // A statement the handler refuses still returns true, so the calling Write method includes it in
  // its total.
  if (!accept) return true;
  const bool to_script = script_options_.GenerateScript;
  std::string bytes;
  if (to_script && script_file_.is_open()) {
    // A character the file's encoding cannot hold would come back as '?': the
    // statement would change the data it was written to keep.
    const std::string line = aSQL + ";\r\n";
    bytes = TqlnEncoding::qlnGetBytes(line, Encode);
    if (DecodeText(bytes, TqlnEncoding::qlnGetEncoding(Encode)) != line) {
      DoErrMsg(std::string(text::kEncodingBegin) + aObjName +
               (aKey.empty() ? "" : std::string(text::kKey) + aKey) + std::string(text::kStatementLeftOut));
      return false;
    }
  }
  if (update_immediately_ && IsDataStatement(aStatType) && fQU) {
    if (!ExecuteImmediately(aSQL, aStatType, values ? *values : TStatementValues{}, aKey)) return false;
  }
  if (to_script) {
    if (sql_exec_) sql_exec_->Add(aSQL, aStatType, aObjName, aObjType, opType, {}, {});
    if (script_file_.is_open()) script_file_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  return true;
}

bool TTableDataComparer::ExecuteImmediately(const std::string& aSQL, TStatType aStatType,
                                            const TStatementValues& values, const std::string& aKey) {
  TQLNQuery& q = *fQU;
  const std::string& table = options_target_.TableName;
  auto fail = [&](const std::string& why) {
    CloseQuery(&q);
    DoErrMsg(why + "\r\n" + aSQL);
    return false;
  };
  // Parameter checking is switched on before the text is set, because the parameters read below
  // come from that text.
  q.SetParamCheck(true);
  q.SetSQLText(aSQL);
  TParams& params = q.Params();
  // Values are bound by position, so with a differing count some would land in the wrong column;
  // the statement is not run at all.
  if (params.Count() != static_cast<int>(values.Params.size()))
    return fail(std::string(text::kParamsMismatch) + std::to_string(params.Count()) + " / " +
                std::to_string(values.Params.size()));
  for (int i = 0; i < params.Count(); ++i) params[i].Value = values.Params[static_cast<std::size_t>(i)];
  if (BeforeOpen) BeforeOpen(q);
  // Under a savepoint a failing statement undoes only itself: one refused row
  // neither aborts the transaction (PostgreSQL) nor takes the others with it.
  const TSavepointSQL savepoint = SavepointSQL(DatabaseType(), kStatementSavepoint);
  // An empty text or an exception gives false instead of an error. A server that takes no
  // savepoint still gets its statement, only without the means to undo it alone.
  auto run = [&](const std::string& sql) {
    if (sql.empty()) return false;
    try {
      // A query of its own is used because q already holds the data statement and its bound
      // values.
      if (!savepoint_query_) savepoint_query_ = connection_target_->CreateQuery();
      savepoint_query_->SetParamCheck(false);
      savepoint_query_->SetSQLText(sql);
      savepoint_query_->ExecSQL();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  const bool under_savepoint = run(savepoint.Set);
  try {
    q.ExecSQL();
  } catch (const std::exception& e) {
    // Rolling back to a savepoint undoes the work but leaves the savepoint set, so it is released
    // in a second step.
    if (under_savepoint && run(savepoint.RollbackTo)) run(savepoint.Release);
    return fail(e.what());
  }
  // Read before CloseQuery, which closes the query and clears its text.
  const std::int64_t changed = q.RowsAffected();
  CloseQuery(&q);
  // An UPDATE or DELETE by a key that matched no row, or several, changed what
  // it should not have: it is undone where a savepoint allows.
  if (aStatType != stInsert && changed >= 0 && changed != 1) {
    if (under_savepoint && run(savepoint.RollbackTo)) run(savepoint.Release);
    DoErrMsg(std::string(text::kRowsChangedBegin) + table + std::string(text::kKey) + aKey +
             std::string(text::kRowsChangedMiddle) + std::to_string(changed) +
             std::string(text::kRowsChangedEnd) + "\r\n" + aSQL);
    return false;
  }
  // Releasing after success keeps savepoints from piling up in a long run and frees the name for
  // the next statement.
  if (under_savepoint) run(savepoint.Release);
  return true;
}

}  // namespace qln
