// A Firebird session over the client library's object interface. A plain file
// path opens through the embedded engine; "host:path" goes to a server.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "access/drivers/sql_session.h"

namespace qln {

struct FbAttachParams {
  std::string Database;  // as the client library takes it: path or host[/port]:path
  std::string UserName;
  std::string Password;
  std::string RoleName;
  std::string CharSet;  // lc_ctype; empty: none sent
  int SQLDialect = 3;   // the dialect statements are prepared in
};

// Facts of an attached database, as the server reports them.
struct FbDatabaseInfo {
  std::string ServerVersion;
  int ODSMajorVersion = 0;
  int ODSMinorVersion = 0;
  int PageSize = 0;
  int ForcedWrites = 0;
  int SweepInterval = 0;
  int ReadOnly = 0;
  int NumBuffers = 0;
  int DBImplementationNo = 0;
  int DBImplementationClass = 0;
  int DBSQLDialect = 0;
};

struct FbPrepared;

// A statement prepared once and run many times with new values, as an insert
// of every row of a table is. It must go before the session that made it.
class FbStatement {
 public:
  ~FbStatement();
  FbStatement(const FbStatement&) = delete;
  FbStatement& operator=(const FbStatement&) = delete;
  // Runs it in the session's transaction (started when none is open) with the
  // values by position; the rows it changed. Raises EDatabaseError.
  std::int64_t Execute(const std::vector<TQLNValue>& params);

 private:
  friend class FbSession;
  struct Impl;
  explicit FbStatement(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;  // owned
};

class FbSession final : public SqlSession {
 public:
  // Raises EDatabaseError with the server's text when the attach fails.
  static std::unique_ptr<FbSession> Attach(const FbAttachParams& params);
  // Runs a CREATE DATABASE statement in the given dialect and detaches again.
  static void CreateDatabase(const std::string& create_statement, int dialect);
  // The service manager's implementation text ("Firebird/Linux/AMD/Intel/x64").
  static std::string ServerImplementation(const std::string& host_and_port, const std::string& user,
                                          const std::string& password);

  ~FbSession() override;

  // Firebird runs every statement in a transaction: the session starts one
  // (concurrency, nowait) whenever a statement runs while none is active.
  void StartTransaction() override;
  void Commit() override;
  // Commits the work so far and keeps the transaction and its open reads.
  void CommitRetaining();
  void Rollback() override;
  bool InTransaction() const override;
  // Prepares a statement whose parameters are marked "?".
  std::unique_ptr<FbStatement> Prepare(const std::string& sql);
  void Execute(const std::string& sql, const std::vector<TQLNValue>& params, TResultSet& result) override;
  // A read over the statement's server cursor in the session's transaction: a
  // commit, a rollback or the close of the session ends it.
  std::unique_ptr<TRowCursor> OpenCursor(const std::string& sql,
                                         const std::vector<TQLNValue>& params) override;
  void Close() override;
  // Detaches after rolling back an open transaction (a reconnect discards it).
  void CloseDiscarding();

  FbDatabaseInfo DatabaseInfo();

  struct Impl;  // the client library's objects; opaque outside the session's file

 private:
  explicit FbSession(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;  // owned
};

}  // namespace qln
