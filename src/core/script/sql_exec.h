// The ordered statement list. The compare passes and the model's DDL operations
// append to it (Add, AddComment, AddDescription, AddReConnect, Add_Commit,
// CurrentSchema); the script executors of the access layer derive from it and
// fill the operations this base leaves empty (rendering, connecting, executing,
// loading a script through a parser).
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/script/statement.h"
#include "core/vocabulary/events.h"
#include "core/vocabulary/messages.h"
#include "core/vocabulary/types.h"
#include "rtl/object.h"

namespace qln {

class TDbObj;
class TCustomObjs;

class TCustomSQLExec : public TObject {
 public:
  TCustomSQLExec();
  ~TCustomSQLExec() override;
  TCustomSQLExec(const TCustomSQLExec&) = delete;
  TCustomSQLExec& operator=(const TCustomSQLExec&) = delete;

  std::string_view ClassName() const override { return "TCustomSQLExec"; }

  // ---- Events and reports
  virtual void DoLogNextLine(const std::string& text);
  virtual void DoProgressUpdate(int Value, int MaxValue);
  // OnErrorMessage, or the default error display; Errors grows by one.
  virtual void DoErrorMessage(const std::string& text);
  virtual bool ShowFullLog() const { return show_full_log_; }
  void SetShowFullLog(bool value) { show_full_log_ = value; }
  virtual void DoStatementAdd(TStatement* st, bool& Accept);
  virtual void DoBeforeStatementExecute(int index);
  virtual void DoAfterStatementExecute(int index);
  // DoErrorMessage(aText), then an error entry with aObj in the message list.
  void DoMsgErr(const std::string& aText, const TObject* aObj);
  // Logs "Warning: " + aText, then a warning entry (without the prefix) with aObj.
  void DoMsgWrn(const std::string& aText, const TObject* aObj);

  // A new statement of this list: OnStatementCreate may supply one (allocated
  // with new; the list takes it over), else a plain TStatement.
  virtual std::unique_ptr<TStatement> CreateStatement();

  // ---- The schema in force while the script is written. Writing it is an
  // operation: the PostgreSQL executor appends a search-path switch.
  const std::string& CurrentSchema() const { return current_schema_; }
  virtual void SetCurrentSchema(const std::string& value);

  // ---- Database work, filled by the executors
  virtual void ConnectToDatabase() {}
  virtual void DisconnectFromDatabase() {}
  virtual void ExecuteIxStatement(int /*index*/) {}
  virtual void ExecuteStatement(TStatement* /*st*/) {}
  // Errors := 0; True.
  virtual bool ExecuteScript();
  virtual void ParseConnect(const std::string& /*Str*/) {}
  // Renders the statements with their terminators (executors).
  virtual void GetScript(std::vector<std::string>& /*sList*/, bool /*LineReNumber*/) {}

  // ---- Loading a script
  // With OnLoadScript, the handler fills the lines; otherwise the file is read
  // and decoded by its byte-order mark (UTF-8, UTF-16), else as UTF-8 when it
  // is well-formed UTF-8, else as Windows-1252.
  // A missing file: "File not found: " + name through DoErrorMessage.
  virtual void LoadFromFile(const std::string& aFileName);
  // The bytes of a script file: decoded as LoadFromFile says, split into lines, LoadScript.
  virtual void LoadFromBytes(std::string_view bytes);
  // Reads the stream to its end and loads the bytes as LoadFromBytes.
  virtual void LoadFromStream(std::istream& aStream);
  // Parses the lines into statements (executors); nothing here.
  virtual void LoadScript(const std::vector<std::string>& /*aScript*/) {}
  const std::string& ScriptFileName() const { return script_file_name_; }

  // ---- Appending
  // One statement: nil for an empty text unless a comment; the terminator is
  // aTerm, else the dialect's default (comments get none); OnStatementAdd may
  // refuse it. Statements that change the database make IsUpdateScript true.
  virtual TStatement* Add(std::string_view aText, TStatType aTyp, std::string_view aObjName = {},
                          TDbObject aObjType = TDbObject::dboUnknown,
                          TDbOperation aOperation = TDbOperation::odbUnknown, std::string_view aOwnName = {},
                          std::string_view aTerm = {});
  // The executors append a comment statement; nil here.
  virtual TStatement* AddComment(std::string_view /*Comment*/) { return nullptr; }
  // The executors append a reconnect point; nothing here.
  virtual void AddReConnect() {}
  // The executors append a commit; nothing here.
  virtual void Add_Commit() {}
  // The description statement of an object (its DescriptionDef).
  virtual TStatement* AddDescription(const TDbObj& dbObj);

  // ---- The list
  // Frees every statement; the line counter and IsUpdateScript start again.
  virtual void Clear();
  // Removes and frees the statement at index; False when there is none.
  virtual bool Delete(int index);
  int StatementsCount() const { return static_cast<int>(statements_.size()); }
  // The statement at a 0-based index; nil outside the list.
  TStatement* GetStatement(int ix) const;
  // Puts aStatement at ix and hands back the statement that stood there (the
  // caller owns it). Outside the list nothing changes and aStatement comes back.
  std::unique_ptr<TStatement> SetStatement(int ix, std::unique_ptr<TStatement> aStatement);
  // Exchanges two statements in one step (the window reorders this way). False
  // when either index is outside the list.
  bool Exchange(int ix1, int ix2);
  int IndexOf(const TStatement* st) const;
  void SelectAll(bool aSelect);

  // ---- Properties
  TMsgManager& MsgManager() { return msg_mngr_; }
  const TMsgManager& MsgManager() const { return msg_mngr_; }
  bool BreakOnError = false;
  TDatabaseType DatabaseType() const { return database_type_; }
  bool IsUpdateScript() const { return is_update_; }
  int LineCount() const { return line_; }  // running line counter of the appended statements
  bool AutoDDL = true;
  int Errors = 0;
  TqlnEncode Encode = TqlnEncode::encDefault;

  TLogNextLineEvent OnLogNextLine;
  TProgressUpdateEvent OnProgressUpdate;
  TErrorMessageEvent OnErrorMessage;
  TStatementExecuteEvent OnBeforeStatementExecute;
  TStatementExecuteEvent OnAfterStatementExecute;
  TStatementCreateEvent OnStatementCreate;
  TStatementAddEvent OnStatementAdd;
  TLoadScriptEvent OnLoadScript;

 protected:
  // The dialect decides the default terminator; each executor sets its own.
  void SetDatabaseType(TDatabaseType value) { database_type_ = value; }
  void SetScriptFileName(std::string value) { script_file_name_ = std::move(value); }

 private:
  friend class TCustomObjs;                    // attaches and detaches itself
  std::vector<TCustomObjs*> attached_models_;  // not owned: models whose SQLExec is this list
  std::string current_schema_;
  std::string script_file_name_;
  std::vector<std::unique_ptr<TStatement>> statements_;  // owned, in script order
  int line_ = 0;
  bool is_update_ = false;
  TDatabaseType database_type_ = TDatabaseType::dbAbstract;
  bool show_full_log_ = false;
  TMsgManager msg_mngr_;
};

// Whether a statement of this type changes the database (and so makes a list an
// update script): DDL, routines, triggers, descriptions and data changes.
bool ChangesDatabase(TStatType aTyp);

}  // namespace qln
