// A PostgreSQL session over libpq.
#pragma once

#include <memory>
#include <string>

#include "access/drivers/sql_session.h"

namespace qln {

struct PgConnectParams {
  std::string Host;  // empty: the local socket
  int Port = 0;      // 0: libpq's default
  std::string Database;
  std::string UserName;
  std::string Password;
};

class PgSession final : public SqlSession {
 public:
  // Raises EDatabaseError with libpq's text when the connection fails.
  static std::unique_ptr<PgSession> Connect(const PgConnectParams& params);
  ~PgSession() override;

  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  void Execute(const std::string& sql, const std::vector<TQLNValue>& params, TResultSet& result) override;
  TPlaceholderStyle PlaceholderStyle() const override { return TPlaceholderStyle::psDollar; }
  // A cursor declared in the session's transaction (begun when none is open, so
  // InTransaction is true after it) and fetched in batches; the end of the
  // transaction ends it.
  std::unique_ptr<TRowCursor> OpenCursor(const std::string& sql,
                                         const std::vector<TQLNValue>& params) override;
  void Close() override;

  struct Impl;  // libpq's objects; opaque outside the session's file

 private:
  explicit PgSession(std::unique_ptr<Impl> impl);
  void Run(const char* sql);
  // COMMIT; raises when the server refused it or rolled the transaction back instead.
  void CommitWork();
  std::unique_ptr<Impl> impl_;  // owned
};

}  // namespace qln
