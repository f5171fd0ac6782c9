// The comparison engine. One run has two halves: ExtractDatabases has the
// target's extractor and then the master's fill the two model holders, copies
// options between extractors, models and engine, pairs the objects of the two
// models and sets their simulated existence; CompareDatabases writes the script
// header and runs the compare passes (compare_passes.h) in their fixed order,
// each appending statements to the statement list.
//
// The engine points at holders, extractors and a statement list it does not
// own. Whoever frees one of them while the engine lives tells the engine with
// Notification(obj, TOperation::opRemove), so the engine forgets it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/compare_run.h"
#include "core/model/model_fwd.h"
#include "core/options/dialect_options.h"
#include "core/script/warning_list.h"
#include "core/vocabulary/events.h"
#include "core/vocabulary/messages.h"
#include "core/vocabulary/types.h"
#include "rtl/object.h"

namespace qln {

class TCustomSQLExec;

// What happened to a component the engine may point at.
enum class TOperation : std::uint8_t { opInsert = 0, opRemove = 1 };

class TCustomQuillon : public TObject, public TDialectOptionsHolder<TIBComparerOptions> {
 public:
  TCustomQuillon();
  ~TCustomQuillon() override;
  TCustomQuillon(const TCustomQuillon&) = delete;
  TCustomQuillon& operator=(const TCustomQuillon&) = delete;

  std::string_view ClassName() const override { return "TCustomQuillon"; }

  // ---- Runs
  virtual bool ExtractDatabases() { return false; }
  virtual void CompareDatabases() {}
  // ExtractDatabases, and CompareDatabases when it succeeded.
  void ExtractAndCompareDatabases();

  // ---- The two sides
  TCustomDBStructure* DBStructureMaster() const { return db_master_; }  // not owned
  TCustomDBStructure* DBStructureTarget() const { return db_target_; }  // not owned
  // The holder's model takes its role; with both holders set the two models
  // are linked to each other. A holder replaced forgets its linked model.
  void SetDBStructureMaster(TCustomDBStructure* value);
  void SetDBStructureTarget(TCustomDBStructure* value);
  TCustomExtract* ExtractorMaster() const { return extractor_master_; }  // not owned
  TCustomExtract* ExtractorTarget() const { return extractor_target_; }  // not owned
  void SetExtractorMaster(TCustomExtract* value) { extractor_master_ = value; }
  void SetExtractorTarget(TCustomExtract* value) { extractor_target_ = value; }
  // The models of the holders; nil without a holder.
  TCustomObjs* MasterObjs() const;
  TCustomObjs* TargetObjs() const;

  // ---- The update script: the statement list set from outside, else the one
  // the engine made for itself (nil before the first comparison).
  TCustomSQLExec* SQLExec() const;
  // Frees the engine's own list when that was in use and another one is set.
  void SetSQLExec(TCustomSQLExec* value);

  // ---- Settings
  TDatabaseType DatabaseType() const { return database_type_; }
  void SetDatabaseType(TDatabaseType value) { database_type_ = value; }
  TCmpObjSetType CompareObjects() const { return compare_objects_; }
  void SetCompareObjects(TCmpObjSetType value) { compare_objects_ = value; }
  bool ShowFullLog() const { return show_full_log_; }
  // Passed on to the extractors of both holders.
  void SetShowFullLog(bool value);
  // The warning lines of the last comparison, each with its statement.
  TWarningList& WrnScript() { return wrn_script_; }
  const TWarningList& WrnScript() const { return wrn_script_; }
  bool AllowExtractMaster = false;
  bool AllowExtractTarget = false;
  bool AllowCompare = false;
  TqlnEncode Encode = TqlnEncode::encDefault;
  std::string Name;  // component name, for messages
  int ProgressMaxValue = 0;
  int ProgressValue = 0;

  // ---- Options, each the engine's own; the setters copy by Assign. The server
  // options come from TDialectOptionsHolder; the connection options are
  // read-only from outside (this accessor hides the holder's writable one).
  const TConnectionOptions& ConnectionOptions() const { return connection_options_; }

  // ---- Events and reports
  TLogNextLineEvent OnLogNextLine;
  TProgressUpdateEvent OnProgressUpdate;
  TErrorMessageEvent OnErrorMessage;
  void DoLogNextLine(const std::string& LogLine);
  // OnErrorMessage, else the default error display; not added to any list.
  void DoErrorMessage(const std::string& text);
  // The settings every statement of a run is written with: the engine's, which
  // are the target's (the application sets the target's server versions, and
  // ExtractDatabases takes the SQL dialect from the target side). A run puts
  // them onto both models (compare_run.h).
  TRenderSettings RenderSettings() const { return TRenderSettings::Of(*this); }
  // A name quoted for the engine's dialect, server version and SQL dialect, as
  // the models quote during a run; the passes use it for the statements they
  // build themselves.
  std::string QuoteIdent(std::string_view Ident) const;

  // A holder, extractor or statement list being freed: the engine forgets it.
  virtual void Notification(const TObject* AComponent, TOperation Operation);

 protected:
  // Each model reaches the other through LinkedObjs, with its compare role.
  void LinkStructures();
  // The engine's connection options, written by the runs only.
  TConnectionOptions& MutableConnectionOptions() { return connection_options_; }
  // "TQuillon(Name): " as the failure texts begin.
  std::string MessagePrefix() const;
  // Makes the statement list of the engine itself when none is set.
  TCustomSQLExec* EnsureSQLExec();

 private:
  std::unique_ptr<TCustomSQLExec> internal_sql_exec_;  // owned
  TCustomSQLExec* sql_exec_ = nullptr;                 // not owned: set from outside
  TDatabaseType database_type_ = TDatabaseType::dbAbstract;
  TCmpObjSetType compare_objects_ = TCmpObjSetType::All();
  TCustomDBStructure* db_master_ = nullptr;     // not owned
  TCustomDBStructure* db_target_ = nullptr;     // not owned
  TCustomExtract* extractor_master_ = nullptr;  // not owned
  TCustomExtract* extractor_target_ = nullptr;  // not owned
  bool show_full_log_ = true;
  TWarningList wrn_script_;
};

class TQuillon : public TCustomQuillon {
 public:
  TQuillon();
  ~TQuillon() override;

  std::string_view ClassName() const override { return "TQuillon"; }

  // Reads the target, then the master, and prepares both models for the
  // passes. True when the message list holds no error at the end.
  bool ExtractDatabases() override;
  // Set by an OnBeforeExtract handler that has already given the master side
  // its reader and sources and leaves them as they are in OnBeforeExtractMaster.
  // When the two sides' readers are distinct and each reads on any thread
  // (TCustomExtract::ReadsOnAnyThread), the master is then read on a thread of
  // its own while the target is read, and its models readied alongside the
  // target's; the events and reports come in the order of a run reading one
  // side after the other, and a target that fails drops the master's read.
  bool MasterReadyBeforeTarget = false;
  // Writes the update script into the statement list. Does nothing unless
  // AllowCompare; can be run again on the models of one extraction.
  void CompareDatabases() override;

  // The opening statements of the script in the engine's dialect.
  virtual void AddScriptHeader();
  // InterBase/Firebird: the master's default character set for the target.
  void AlterDBCharSet();

  // ---- Steps of a run, each usable on its own
  // Readies both models once they are read: every list key complete
  // (TCustomObjs::CompleteKeys) and the links their structure implies made
  // (LinkStructure). Running it again changes nothing.
  void CompleteModels();
  // Makes counterparts of the objects (and table and view columns) of equal
  // keys; every earlier pairing of both models is undone first. Then the
  // TableLinks pair their tables and the FieldLinks their columns.
  void PairObjects();
  // Tables the user paired by hand (master key, target key), such as a table
  // renamed since: each link replaces the pairs its two tables had by name,
  // and their columns pair by name. A link naming a table the models lack
  // is passed over.
  std::vector<std::pair<std::string, std::string>> TableLinks;
  // Columns the user paired by hand, after the table links: each replaces the
  // pairs its two columns had. A link naming a table or column the models
  // lack is passed over.
  struct TFieldLink {
    std::string MasterTable, MasterField, TargetTable, TargetField;
    bool operator==(const TFieldLink&) const = default;
  };
  std::vector<TFieldLink> FieldLinks;
  // A master object exists in the target when it has a counterpart; every
  // target object exists. Both models are walked at once.
  void InitObjCreated();
  // Evens out differences that are no changes (MySQL table options, the
  // Oracle schema and physical attributes).
  void NormalizeModels();
  // Converts the master model into the target's dialect (InterBase/Firebird,
  // MySQL, MS SQL, SQL Anywhere, PostgreSQL): names, types, defaults, keys and
  // indexes are adapted, the kinds that cannot be converted leave the compare
  // set, the changed lists are keyed again and the master takes the target's
  // dialect. For any other target (Oracle, DB2, ASE) the master stays as read
  // and the run stops with an error: the script would be written in the
  // master's dialect.
  void ConvertMaster();
  // The run writing the script, while CompareDatabases runs its passes; nil
  // otherwise. The passes read what it recorded.
  TCompareRun* Run() const { return run_; }

  TMsgManager& MsgManager() { return msg_mngr_; }
  const TMsgManager& MsgManager() const { return msg_mngr_; }

  TNotifyEvent OnBeforeExtract;
  TNotifyEvent OnAfterExtract;
  TNotifyEvent OnBeforeExtractTarget;
  TNotifyEvent OnAfterExtractTarget;
  TNotifyEvent OnBeforeExtractMaster;
  TNotifyEvent OnAfterExtractMaster;
  TNotifyEvent OnBeforeCompare;
  TNotifyEvent OnAfterCompare;

 private:
  void Fire(const TNotifyEvent& event);
  // Both extractor and holder of one side are there; reports each one missing.
  bool CheckSide(bool master);
  // Links the side's extractor to its holder and hands over the options.
  void PrepareSide(bool master);
  // The master may be read while the target is (MasterReadyBeforeTarget).
  bool CanReadMasterAlongside();
  // InitObjCreated, and with `reset_links` every dependency link of both
  // models takes part in the walk again: one walk over each model, the two
  // models at once.
  void InitModelsForScript(bool reset_links);
  // Runs `step` on the master's model on a thread of its own and on the
  // target's here (one after the other when no thread is to be had, or when
  // a side is missing or both are one model); a failure on either side is
  // thrown here once both are done. Each step touches its own model only.
  void OnBothModels(const std::function<void(TCustomObjs& model, bool master)>& step);
  // The statement list made ready, then the passes (inside the run).
  void WriteScript(TCustomObjs& master, TCustomObjs& target);

  // ---- The conversions of ConvertMaster, one per target dialect
  // (convert_master*.cpp). Each changes the master model only.
  void ConvertMasterToIB();
  void ConvertMasterToMySQL();
  void ConvertMasterToMSSQL();
  void ConvertMasterToASA();
  void ConvertMasterToPGSQL();
  // Logs the conversion's line and takes the kinds the target cannot be given
  // out of the compare set (the engine's and both models').
  void BeginConversion(std::string_view log_line, TDatabaseType target);
  // A problem the conversion leaves for the user to look at: logged, and a
  // line of the warning list of this extraction and of its comparisons.
  void ConversionWarning(std::string text);

  // What makes the models' keys, links and pairs: the models, their lists'
  // versions, the objects' names and counterparts, the user's links.
  struct TCompletion {
    const TCustomObjs* Master = nullptr;
    const TCustomObjs* Target = nullptr;
    std::uint64_t MasterLists = 0, TargetLists = 0, Identities = 0;
    std::vector<std::pair<std::string, std::string>> TableLinks;
    std::vector<TFieldLink> FieldLinks;
    bool operator==(const TCompletion&) const = default;
  };
  TCompletion CompletionNow();

  TMsgManager msg_mngr_;
  // As ExtractDatabases left the models completed and paired. The comparison
  // that follows does that work again only when something changed since: on
  // a large model it was a seventh of a command-line compare.
  std::optional<TCompletion> extracted_;
  TCompareRun* run_ = nullptr;  // not owned: lives in CompareDatabases
  // The conversion's warnings: CompareDatabases starts its warning list with them.
  std::vector<std::string> conversion_warnings_;
};

}  // namespace qln
