// The script executor: renders an update script (the statement list the
// comparison fills) as text in its dialect and runs it statement by statement
// against a database through a connection. Each failure stays with its
// statement (ErrMsg) and is counted in Errors; no database error leaves a run as
// an exception. The dialect executors (dialect_sql_exec.h, ib_sql_exec.h) differ
// only where their servers need it.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "access/connection/connection.h"
#include "core/script/plain_sql_exec.h"

namespace qln {

class TCustomParser;

class TSQLExec : public TPlainSQLExec {
 public:
  explicit TSQLExec(TDatabaseType aDatabaseType = TDatabaseType::dbAbstract);
  ~TSQLExec() override;

  std::string_view ClassName() const override { return "TSQLExec"; }

  std::string Name;  // the component name error texts show

  // ---- The connection (not owned; forgotten when it is freed)
  TQLNConnection* QLNConnection() const { return connection_; }
  virtual void SetQLNConnection(TQLNConnection* value);

  // The dialect's quoting, with the InterBase server version and SQL dialect 3.
  virtual std::string QuoteIdent(std::string_view aName) const;

  // ---- Script text: appends the statements with their terminators (and the
  // InterBase SET TERM runs) to sList; with LineReNumber each statement's Line
  // becomes the index of its first line there.
  void GetScript(std::vector<std::string>& sList, bool LineReNumber) override;

  // Clears the option copies and the statements (the current one included).
  void Clear() override;
  bool Delete(int index) override;

  // ---- Running
  // Runs every statement that is not disabled; False when any failed, the run
  // was stopped by BreakOnError or by TerminateRequested. The open transaction is
  // committed at the end and the connection's connected state restored.
  bool ExecuteScript() override;
  // One statement outside a run; connects for it and disconnects again when
  // the connection was closed before.
  void ExecuteStatement(TStatement* st) override;
  // The dispatch by statement type; the statement becomes the current one.
  virtual bool ExecStatement(TStatement& st);

  // ---- Loading a script through the dialect's parser (script_load_parser.h):
  // without one, an error names the dialect and no statement is loaded.
  void LoadScript(const std::vector<std::string>& aScript) override;
  // The plain SQL parser (registered for dbAbstract), without owner; nothing
  // here calls it. Null while none is registered.
  virtual std::unique_ptr<TCustomParser> CreateParser();

  // Stores the text in the current statement's ErrMsg, then reports and counts it.
  void DoErrorMessage(const std::string& text) override;
  // Null, then OnGetParamValue: a data statement's parameter that is no BLOB reference.
  virtual void DoGetParamValue(TParam& param);

  // The file the script came from: a blob side file without a folder is found beside it.
  using TCustomSQLExec::SetScriptFileName;
  const std::string& BlobFileName() const { return blob_file_name_; }
  // The statement being run; null outside a run.
  TStatement* CurrentStatement() const { return current_; }

  TGetParamValueEvent OnGetParamValue;

 protected:
  // ---- Statement operations; each reports its failures and answers success.
  virtual bool ExecDescription(TStatement& st);
  virtual bool LoadBlobParams();
  virtual bool ExecConnect(TStatement& st);
  virtual bool ExecReconnect(TStatement& st);
  virtual bool ExecCreateDatabase(TStatement& st);
  virtual bool ExecUpdateDescription(TStatement& st);
  virtual bool OpenBlobFile(TStatement& st);
  virtual bool ExecDML(TStatement& st);
  virtual bool ExecDDL(TStatement& st);

  // Every executor but the InterBase/Firebird one connects before a run and
  // leaves the connection connected.
  virtual bool ConnectsFirst() const { return false; }

  // CREATE DATABASE as a schema statement on a connected server (MS SQL,
  // Oracle, SQL Anywhere): connect, commit what is open, run the text.
  bool ExecCreateDatabaseAsDDL(TStatement& st);

  // Hands the executor's connection parameters and InterBase, MS SQL and MySQL
  // options to the connection. Parameters that name no database leave the
  // connection's own; a password left out (a script never holds one) keeps the
  // one the connection was configured with.
  void PassOptionsToConnection();
  // Connects, reporting a failure through DoErrorMessage (with the server's text).
  bool ConnectReporting();
  // "Connect: "database"" and, for InterBase/Firebird, the dialect and character set.
  void LogConnected();
  // "< Exec SQL >" with the statement's text or caption.
  void LogExecSQL(const TStatement& st);
  // The query of the running script, made on first use; null without a connection.
  TQLNQuery* Query();
  void FreeQuery();
  // The SQL a schema statement sends: Oracle routines with LF line breaks.
  std::string SchemaStatementSQL(const TStatement& st) const;
  // A statement whose text is nothing but comments (a drop the target cannot
  // express): logged as skipped, never sent.
  bool SkipCommentOnly(const TStatement& st);
  // Commits the open transaction; a failure is reported and answers False.
  bool CommitReporting();
  // Commits the data statements still open before a schema statement runs, so
  // that a schema statement that fails cannot take them with it in its rollback.
  bool KeepPendingData();
  // Rolls back the open transaction; a failure here is not reported, the
  // statement's own error is.
  void RollbackQuietly();
  // Runs a statement of the executor's own (savepoints) in a query of its own;
  // False when the server refused it.
  bool RunQuietly(const std::string& sql);
  void CloseBlobFile();

  TStatement* current_ = nullptr;  // not owned: the statement being run

 private:
  TQLNConnection* connection_ = nullptr;  // not owned
  std::unique_ptr<TQLNQuery> query_;      // owned: made for one run or one statement
  std::string blob_file_name_;
  std::ifstream blob_file_;  // open from SET BLOBFILE to the end of the run
  std::string blob_path_;    // the file as opened
  std::uint64_t blob_size_ = 0;
  // Data statements run since the last commit: what a rollback of the whole
  // transaction would undo on a server without savepoints.
  int uncommitted_data_statements_ = 0;
};

}  // namespace qln
