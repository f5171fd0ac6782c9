// A database object whose work is done by one client session: the multi-dialect
// ("ZEOS") and OLE DB ("ADO") bridges differ only in how they make the session.
#pragma once

#include <memory>

#include "access/connection/connection.h"
#include "access/drivers/sql_session.h"

namespace qln {

class TSessionDatabase : public TQLNDatabase {
 public:
  ~TSessionDatabase() override;

  bool Connected() const override { return session_ != nullptr; }
  // True: makes the session (OpenSession); false: closes it, committing an open
  // transaction first.
  void SetConnected(bool value) override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  // Rolls back an open transaction, closes and opens the session again; the
  // character set is not used.
  void ReConnect(const std::string& aCharSet) override;
  void Execute(const std::string& aSQL, const std::vector<TQLNValue>& aParams, TResultSet& aResult) override;
  TPlaceholderStyle PlaceholderStyle() const override;
  std::unique_ptr<TRowCursor> OpenCursor(const std::string& aSQL,
                                         const std::vector<TQLNValue>& aParams) override;

 protected:
  // A new session for the owning connection's settings, or null after reporting
  // why none can be made. Raises EDatabaseError when the client library refuses.
  virtual std::unique_ptr<SqlSession> OpenSession() = 0;
  // The session while connected; null otherwise.
  SqlSession* Session() const { return session_.get(); }

 private:
  std::unique_ptr<SqlSession> session_;  // owned; null while disconnected
};

}  // namespace qln
