// The InterBase/Firebird bridge, registered as "FIB6": its database object
// settles character set and SQL dialect against the database's own in the
// connect loop and collects the database's facts into the connection's options.
#pragma once

#include <memory>
#include <string>

#include "access/connection/connection.h"

namespace qln {

class FbSession;
class FbStatement;

class TConnectionFIB : public TQLNAbstractConnection {
 public:
  TConnectionFIB();
  std::string_view ClassName() const override { return "TConnectionFIB"; }

  std::unique_ptr<TQLNDatabase> CreateDatabase() override;
  std::unique_ptr<TQLNQuery> CreateQuery() override;
  // Creates the database file of the owner connection's settings.
  bool Create_Database() override;
};

class TQLNFIBDatabase : public TQLNDatabase {
 public:
  TQLNFIBDatabase();
  ~TQLNFIBDatabase() override;
  std::string_view ClassName() const override { return "TQLNFIBDatabase"; }

  bool Connected() const override;
  void SetConnected(bool value) override;
  void StartTransaction() override;
  void Commit() override;
  // Commits the work so far and keeps the transaction and the reads open in it.
  void CommitRetaining();
  void Rollback() override;
  bool InTransaction() const override;
  // A statement prepared once and run once per row; its parameters are ":name"
  // or "?". It must go before the database disconnects. Raises EDatabaseError.
  std::unique_ptr<FbStatement> PrepareStatement(const std::string& aSQL);
  void ReConnect(const std::string& aCharSet) override;
  // From the service manager of the server the database is on.
  std::string ServerImplementation() override;
  void Execute(const std::string& aSQL, const std::vector<TQLNValue>& aParams, TResultSet& aResult) override;
  std::unique_ptr<TRowCursor> OpenCursor(const std::string& aSQL,
                                         const std::vector<TQLNValue>& aParams) override;

 private:
  void Attach();

  std::unique_ptr<FbSession> session_;  // owned; null while disconnected
  // The parameters of the last attach; ReConnect keeps them unless given a character set.
  std::string user_, password_, role_, charset_, database_;
  int dialect_ = 3;
};

// The server a Firebird database string names ("host" or "host/port" before
// the path), "" for a file of this machine: a path or a drive letter.
std::string FirebirdServerOf(const std::string& database);

class TQLNFIBQuery : public TQLNQuery {
 public:
  std::string_view ClassName() const override { return "TQLNFIBQuery"; }
};

}  // namespace qln
