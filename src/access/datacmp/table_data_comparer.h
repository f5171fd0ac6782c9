// The table-data comparer: the rows of one master table against the rows of one
// target table, read in one ordered pass over both (a merge of two sorted
// sequences, holding only the current rows), matched by their key fields. A
// master row the target lacks gives an INSERT, a target row the master lacks a
// DELETE, a row both hold with other values an UPDATE of the changed columns.
// Each statement goes to OnAddResultSQL, then at once to the target database
// (UpdateImmediately), to an attached statement list (SQLExec) and to the data
// script file; BLOB values go to a side file the script names.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "access/datacmp/cmp_table_options.h"
#include "core/options/connection_options.h"
#include "core/options/ib_options.h"
#include "core/options/mssql_options.h"
#include "core/options/mysql_options.h"
#include "core/options/script_options.h"
#include "core/vocabulary/events.h"
#include "core/vocabulary/messages.h"
#include "core/vocabulary/types.h"
#include "rtl/enum_set.h"
#include "rtl/object.h"

namespace qln {

class TCustomSQLExec;
class TQLNCustomConnection;
class TQLNQuery;

enum class TDataCompareOperation : std::uint8_t { dcopInsert = 0, dcopUpdate = 1, dcopDelete = 2 };
using TDataCompareOperations = EnumSet<TDataCompareOperation, 3>;

// Below 0: the master row comes first; 0: equal; above 0: the target row first.
using TCompareFieldsEvent = std::function<int(TObject* Sender, const TField& FieldM, const TField& FieldT)>;
using TGetFieldsEvent = std::function<void(TObject* Sender, TFieldNames& FieldsM, TFieldNames& FieldsT)>;
using TGetSQLEvent = std::function<void(TObject* Sender, std::string& SQLM, std::string& SQLT)>;
using TGetDataValueEvent = std::function<void(TObject* Sender, const TField& Field, std::string& aValue)>;
using TAddResultSQLEvent =
    std::function<void(TObject* Sender, bool& Accept, const std::string& aSQL, TStatType aStatType,
                       const std::string& aObjName, TDbObject aObjType, TDbOperation opType)>;
// Fired with the execution query before each immediate statement runs.
using TDataSetNotifyEvent = std::function<void(TQLNQuery& DataSet)>;

class TTableDataComparer : public TObject {
 public:
  TTableDataComparer();
  ~TTableDataComparer() override;
  TTableDataComparer(const TTableDataComparer&) = delete;
  TTableDataComparer& operator=(const TTableDataComparer&) = delete;

  std::string_view ClassName() const override { return "TTableDataComparer"; }

  // ---- Tables and connections
  const std::string& TableNameMaster() const { return table_name_master_; }
  void SetTableNameMaster(const std::string& value);
  const std::string& TableNameTarget() const { return table_name_target_; }
  // An empty target table name with no target connection: the run has no target
  // side, and every master row gives an INSERT.
  void SetTableNameTarget(const std::string& value);
  // Not owned; forgotten when the connection is freed. Both may be one object.
  TQLNCustomConnection* QLNConnectionMaster() const { return connection_master_; }
  void SetQLNConnectionMaster(TQLNCustomConnection* value);
  TQLNCustomConnection* QLNConnectionTarget() const { return connection_target_; }
  void SetQLNConnectionTarget(TQLNCustomConnection* value);

  TCmpTableOptions& TableOptionsMaster() { return options_master_; }
  TCmpTableOptions& TableOptionsTarget() { return options_target_; }
  void SetTableOptionsMaster(const TCmpTableOptions& value) { options_master_.Assign(value); }
  void SetTableOptionsTarget(const TCmpTableOptions& value) { options_target_.Assign(value); }

  // Common lists, used for a side whose own list is empty.
  TFieldNames CustomKeyFields;
  TFieldNames CustomDataFields;
  TFieldNames ExcludeDataFields;

  // ---- Switches
  TDataCompareOperations AllowedOperations = TDataCompareOperations::All();
  bool UpdateImmediately() const { return update_immediately_; }
  // Also sets ScriptOptions.GenerateScript to the opposite value.
  void SetUpdateImmediately(bool value);
  bool CompareBlobs = true;          // a BLOB difference alone makes rows different
  bool IncludeBlobs = true;          // BLOB columns stay among the discovered columns
  bool TrimCharFields = false;       // text compared and written trimmed at both ends
  bool IgnoreComputedFields = true;  // computed InterBase/Firebird columns are not discovered

  TScriptOptions& ScriptOptions() { return script_options_; }
  const TScriptOptions& ScriptOptions() const { return script_options_; }
  void SetScriptOptions(const TScriptOptions& value) { script_options_.Assign(value); }

  const std::string& ScriptFileName() const { return script_file_name_; }
  // Also sets BlobFileName to the same name with the extension ".LOB".
  void SetScriptFileName(const std::string& value);
  std::string BlobFileName;  // the BLOB side file

  // Not owned; forgotten when the list is freed.
  TCustomSQLExec* SQLExec() const { return sql_exec_; }
  void SetSQLExec(TCustomSQLExec* value);
  TqlnEncode Encode = TqlnEncode::encDefault;  // of the script file

  // ---- Events
  TLogNextLineEvent OnLogNextLine;
  TErrorMessageEvent OnErrorMessage;
  TProgressUpdateEvent OnProgressUpdateMaster;
  TProgressUpdateEvent OnProgressUpdateTarget;
  TCompareFieldsEvent OnCompareFields;
  TGetFieldsEvent OnGetKeyFields;
  TGetFieldsEvent OnGetDataFields;
  TGetFieldsEvent OnGetExcludeFields;
  TGetSQLEvent OnGetSelectSQL;
  TGetSQLEvent OnGetCountSQL;
  TGetDataValueEvent OnGetDataValue;
  TAddResultSQLEvent OnAddResultSQL;
  TDataSetNotifyEvent BeforeOpen;

  // ---- Copies of the options of the connection in use, refreshed each run
  TConnectionOptions ConnectionOptions;
  TIBTableDataComparerOptions IBserverOptions;
  TMSSQLServerOptions MSSQLServerOptions;
  TMySQLServerOptions MySQLServerOptions;

  // The target connection's dialect, else the master's, else dbAbstract: the
  // dialect the statements are written in.
  TDatabaseType DatabaseType() const;

  // ---- The last run
  int RecInserted() const { return rec_inserted_; }
  int RecUpdated() const { return rec_updated_; }
  int RecDeleted() const { return rec_deleted_; }
  int RecEqual() const { return rec_equal_; }
  int Errors() const { return errors_; }
  TMsgManager& MsgManager() { return msg_mngr_; }
  const TMsgManager& MsgManager() const { return msg_mngr_; }

  // One run. True when it got past its preconditions and connections, whatever
  // happened later: the counters, Errors and the message list tell the rest.
  bool CompareData();

  // Fires OnLogNextLine and keeps the line as information.
  void DoLogNextLine(const std::string& LogLine);
  // Counts the error, shows "Error: " + text (OnErrorMessage, else the default
  // display) and keeps it as an error.
  void DoErrMsg(const std::string& aMsg);
  // Shows "Warning: " + text through OnLogNextLine (else the default display)
  // and keeps it as a warning.
  void DoWrnMsg(const std::string& aMsg);

  // The smaller of the two sides' effective key and data counts.
  int KeyFieldCount() const;
  int DataFieldCount() const;
  // The select texts of both sides into the run's queries: OnGetSelectSQL, else
  // each side's OrderedSelectSQL (logged when aLog).
  void BuildSelectSQL(bool aLog);
  // The reference of a BLOB value: written to the side file (":h" + offset +
  // "_" + length), a parameter without a script, "Null" when it is NULL or the
  // side file failed (noted in `values`).
  std::string BlobValueSQL(const TField& aField, TStatementValues* values);

  // Where the merge places NULL among the values: where the target's server
  // sorts it (the master's when there is no target).
  bool NullsFirst() const;
  // NULL placement a side's select must ask for: the master's, when its server
  // sorts NULL elsewhere than the target's; none otherwise.
  std::optional<bool> ExplicitNullsFirst(const TCmpTableOptions& aSide) const;
  // The run's queries of a side (null outside a run).
  TQLNQuery* SideQuery(const TCmpTableOptions& aSide) const;

 private:
  void ExecuteCompare();
  void MergeRecords();
  // Reads the key columns' types of each side before its select is built.
  void ReadKeyTypes();
  // After both selects opened: field positions, and the same family of types
  // for every pair compared. False with an error.
  bool PrepareFields();
  int CompareRecords();
  int CompareKeyFields();
  int CompareAllFields();
  int CompareFieldValues(const TField& FieldM, const TField& FieldT);
  int CompareBlobFields(const TField& FieldM, const TField& FieldT) const;
  // Moves a side to its next row and checks that its keys rise strictly;
  // false (after withdrawing the run's statements) when they do not.
  bool Advance(bool aMaster);
  void WriteInsert();
  void WriteUpdate();
  void WriteDelete();
  std::string WhereSQL(TStatementValues& values);
  void WriteScriptHeader();
  // Hands one statement on; false when it was left out or failed.
  bool DoAddResultSQL(const std::string& aSQL, TStatType aStatType, const std::string& aObjName,
                      TDbObject aObjType, TDbOperation opType, const TStatementValues* values = nullptr,
                      const std::string& aKey = {});
  bool ExecuteImmediately(const std::string& aSQL, TStatType aStatType, const TStatementValues& values,
                          const std::string& aKey);
  // A statement that cannot be written is reported with its table and key.
  bool CheckWritable(const TStatementValues& values, const std::string& aTable, const std::string& aKey);
  // The key of the current row of a side, as messages name it ("ID = 7").
  std::string KeyText(bool aMaster) const;
  // Takes back what the run wrote: the statement list and both files emptied,
  // the immediate statements rolled back, the counters at 0.
  void Withdraw();
  void DoProgressMaster();
  void DoProgressTarget();
  void CopyOptionsFrom(TQLNCustomConnection& aConnection);
  void PassOptionsToSQLExec();
  void CloseFiles();
  bool OpenBlobFile();
  void ForgetConnection(TQLNCustomConnection* aConnection);

  std::string table_name_master_, table_name_target_;
  TQLNCustomConnection* connection_master_ = nullptr;  // not owned
  TQLNCustomConnection* connection_target_ = nullptr;  // not owned
  TCmpTableOptions options_master_{this};
  TCmpTableOptions options_target_{this};
  bool update_immediately_ = false;
  TScriptOptions script_options_;
  std::string script_file_name_;
  TCustomSQLExec* sql_exec_ = nullptr;  // not owned
  TMsgManager msg_mngr_;
  int rec_inserted_ = 0, rec_updated_ = 0, rec_deleted_ = 0, rec_equal_ = 0, errors_ = 0;

  // ---- Run state
  std::unique_ptr<TQLNQuery> fQM, fQT, fQU;     // owned: master, target and execution queries
  std::unique_ptr<TQLNQuery> savepoint_query_;  // owned: the immediate statements' savepoints
  int fMRecCnt = 1, fTRecCnt = 1, fMRecCur = 0, fTRecCur = 0;
  bool fUpdateRecord = false;
  bool fBlobFileError = false;
  bool fBlobFieldExists = false;
  bool nulls_first_ = true;
  bool empty_blob_is_null_ = false;  // the dialect keeps an empty BLOB as NULL (MS SQL, Sybase, Paradox)
  std::ofstream script_file_;
  std::ofstream blob_file_;
  bool blob_file_made_ = false;
  std::uint64_t blob_offset_ = 0;
  int rows_left_out_ = 0;
  bool withdrawn_ = false;
  // Positions of the key and data fields in each side's select.
  std::vector<int> key_master_, key_target_, data_master_, data_target_;
  std::vector<int> where_target_;  // every target key field, for the WHERE of a target row
  std::vector<TField> last_key_master_, last_key_target_;  // the keys of the rows before
};

}  // namespace qln
