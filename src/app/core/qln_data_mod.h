// The engine hub: the comparison engine with everything it drives (the two model
// holders, the one connection both sides and the update run share, the script
// readers, catalogue readers and script executors of the dialects) wired to one
// set of handlers. Before each side is read the handlers choose that side's
// reader and prepare the connection from the main window's choices (an alias or
// script files) or from a profile side; after the extraction and after the
// comparison they fill the view. Every log line, progress value and error of
// the engine's components passes through them.
//
// The three selectors are the one place where a dialect's readers and executor
// are chosen: a dialect whose reader or executor is not built selects none, and
// the engine reports the missing reader ("property ExtractorTarget not
// assigned.") or makes a plain executor of its own.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "access/connection/connection.h"
#include "access/exec/dialect_sql_exec.h"
#include "access/exec/ib_sql_exec.h"
#include "access/readers/db2_db_extract.h"
#include "access/readers/asa_db_extract.h"
#include "access/readers/ase_db_extract.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/ib_db_extract.h"
#include "access/readers/mssql_db_extract.h"
#include "access/readers/mysql_db_extract.h"
#include "access/readers/oledb_db_extract.h"
#include "access/readers/oracle_db_extract.h"
#include "access/readers/pg_db_extract.h"
#include "app/core/shell_context.h"
#include "core/engine/quillon.h"
#include "core/extract/db_structure.h"

namespace qln {

class TDBInfoData;
class TProfileData;
class TDatabaseData;
struct TSideChoice;

class TqlnDataMod : public TObject {
 public:
  explicit TqlnDataMod(const TShellContext& context);
  ~TqlnDataMod() override;
  TqlnDataMod(const TqlnDataMod&) = delete;
  TqlnDataMod& operator=(const TqlnDataMod&) = delete;

  std::string_view ClassName() const override { return "TqlnDataMod"; }

  // ---- The components (declared so that the engine goes first and the
  // holders last: each forgets what it points at as the others go)
  TDBStructure DBStructure1;  // master
  TDBStructure DBStructure2;  // target
  TQLNConnection QLNConnection;
  TIBScriptExtract IBScriptExtract;
  TASAScriptExtract ASAScriptExtract;
  TMySQLScriptExtract MySQLScriptExtract;
  TOracleScriptExtract OracleScriptExtract;
  TMSSQLScriptExtract MSSQLScriptExtract;
  TPGScriptExtract PGScriptExtract;
  TDB2ScriptExtract DB2ScriptExtract;
  TASEScriptExtract ASEScriptExtract;
  TIBDBExtract IBDBExtract;
  TMySQLDBExtract MySQLDBExtract;
  TOracleDBExtract OracleDBExtract;
  TMSSQLDBExtract MSSQLDBExtract;
  TASADBExtract ASADBExtract;
  TASEDBExtract ASEDBExtract;
  TPGDBExtract PGDBExtract;
  TDB2DBExtract DB2DBExtract;
  TOLEDBExtract OLEDBExtract;
  TMSAccessDBExtract MSAccessDBExtract;
  TIBSQLExec IBSQLExec;
  TASASQLExec ASASQLExec;
  TMySQLExec MySQLExec;
  TOracleSQLExec OracleSQLExec;
  TMSSQLExec MSSQLExec;
  TPGSQLExec PGSQLExec;
  TDB2SQLExec DB2SQLExec;
  TASESQLExec ASESQLExec;
  // The master side's script readers, made on first use as twins of the ones
  // above (same names in messages, same handlers): with a reader of its own
  // for each side, both scripts are read at once.
  std::map<TDatabaseType, std::unique_ptr<TCustomScriptExtract>> MasterScriptExtracts;
  TQuillon Quillon;

  // A profile run takes both sides from the profile (not owned) instead of the
  // main window's choices.
  bool fUseProfile = false;
  const TProfileData* fProfileData = nullptr;

  // The process ends next: both models are left to the system instead of
  // being freed object by object (TCustomObjs::AbandonObjects).
  void LeaveModelsToExit();

  // ---- The selectors; null for a dialect without one
  virtual TCustomExtract* GetScriptExtract(TDatabaseType aDatabaseType);
  // The master side's twin of GetScriptExtract's reader; the reader itself
  // when it is not a script reader of a known dialect.
  TCustomExtract* GetMasterScriptExtract(TDatabaseType aDatabaseType);
  virtual TCustomExtract* GetDBExtract(TDatabaseType aDatabaseType);
  virtual TSQLExec* GetSQLExec(TDatabaseType aDatabaseType);

  // Gives a reader the hub's progress, log and error handlers.
  void WireExtract(TCustomExtract& aReader);

  // ---- Handlers
  void QuillonBeforeExtract(TObject* Sender);
  void QuillonBeforeExtractTarget(TObject* Sender);
  void QuillonBeforeExtractMaster(TObject* Sender);
  void QuillonAfterExtractTarget(TObject* Sender);
  void QuillonAfterExtract(TObject* Sender);
  void QuillonBeforeCompare(TObject* Sender);
  void QuillonAfterCompare(TObject* Sender);
  void QuillonProgressUpdate(TObject* Sender, int Value, int MaxValue);
  void SQLExecProgressUpdate(TObject* Sender, int Value, int MaxValue);
  void QuillonLogNextLine(TObject* Sender, const std::string& LogLine);
  void QuillonErrorMessage(TObject* Sender, const std::string& ErrMsg);
  // A script file as lines for the MS SQL reader and executor: decoded by its
  // byte-order mark (else as UTF-8 when it is well-formed UTF-8, else as ANSI),
  // each line cut at a NUL character. A missing
  // or unreadable file is reported through the asking component's error event
  // and leaves Loaded as it was.
  void MSSQLScriptExtractLoadScript(TObject* Sender, const std::string& FileName, std::vector<std::string>& aScript,
                                    bool& Loaded);

  // The executor the engine holds gets the shared connection and the options of
  // the side the script is for.
  void BindSQLExec();

  // Errors reported through QuillonErrorMessage since the hub was made. Some
  // failures (a side without a reader) are reported only this way and never
  // reach the engine's message list, so a run counts them too.
  int ErrorsReported() const { return errors_reported_; }

 private:
  // The before-extract work of one side (the master handler is the target's twin).
  void BeforeExtractSide(bool master);
  // Logs which scripts a side reads.
  void AnnounceScriptSide(bool master, const TSideChoice& side);
  // Gives the side its script reader and files.
  void PrepareScriptSide(bool master, const TSideChoice& side);
  void PrepareAliasSide(bool master, const TDBInfoData& alias);
  void PrepareProfileSide(bool master, const TDatabaseData& side);
  // The connection takes the access layer of a dialect; a layer no bridge
  // serves is reported.
  void SelectConnectionType(TDatabaseType aDatabaseType);
  void SetExtractor(bool master, TCustomExtract* aReader);
  void AddToLogSum(const std::string& text);

  TShellContext context_;
  int errors_reported_ = 0;
  // Both sides are scripts: the master's reader had its files before the
  // target was read (QuillonBeforeExtract), and is read alongside it.
  bool master_script_ready_ = false;
};

// The outcome line of a comparison, as the log shows it.
std::string CompareOutcomeLine(const TQuillon& aEngine);

}  // namespace qln
