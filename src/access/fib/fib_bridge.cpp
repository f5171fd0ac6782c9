#include "access/fib/fib_bridge.h"

#include "access/connection/sql_text.h"
#include "access/drivers/fb_session.h"
#include "core/options/ib_options.h"
#include "rtl/text.h"

namespace qln {

// ---- TConnectionFIB ----------------------------------------------------------

TConnectionFIB::TConnectionFIB() {
  DatabaseType = TDatabaseType::dbInterBase;
  SupportedDatabases = {TDatabaseType::dbInterBase};
  ConnectionType = TconnectionType::cnFIB;
}

std::unique_ptr<TQLNDatabase> TConnectionFIB::CreateDatabase() {
  return std::make_unique<TQLNFIBDatabase>();
}

std::unique_ptr<TQLNQuery> TConnectionFIB::CreateQuery() {
  return std::make_unique<TQLNFIBQuery>();
}

bool TConnectionFIB::Create_Database() {
  if (!OwnerConnection) {
    DoErrorMessage("TConnectionFIB.Create_Database(): no connection selected this bridge.");
    return false;
  }
  const auto& co = OwnerConnection->ConnectionOptions();
  const auto& ib = OwnerConnection->IBServerOptions();
  std::string sql = "CREATE DATABASE " + IBQuotedString(OwnerConnection->DBConnectionString());
  if (!co.UserName.empty()) sql += " USER " + IBQuotedString(co.UserName);
  if (!co.Password.empty()) sql += " PASSWORD " + IBQuotedString(co.Password);
  if (ib.IBDatabaseOptions().PageSize != 0)
    sql += " PAGE_SIZE " + std::to_string(ib.IBDatabaseOptions().PageSize);
  if (!ib.DBCharSet().empty()) {
    // A character-set name goes into the statement unquoted, so only a plain name does.
    if (!IsPlainIdentifier(ib.DBCharSet())) {
      DoErrorMessage("Invalid character set name: " + ib.DBCharSet());
      return false;
    }
    sql += " DEFAULT CHARACTER SET " + ib.DBCharSet();
  }
  try {
    FbSession::CreateDatabase(sql, ib.SQLDialect);
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
    return false;
  }
  return true;
}

// ---- TQLNFIBDatabase ---------------------------------------------------------

TQLNFIBDatabase::TQLNFIBDatabase() = default;

TQLNFIBDatabase::~TQLNFIBDatabase() {
  if (session_) {
    try {
      session_->Close();
    } catch (...) {
      // Freed regardless; an error here has no one left to hear it.
    }
  }
}

bool TQLNFIBDatabase::Connected() const {
  return session_ != nullptr;
}

void TQLNFIBDatabase::Attach() {
  FbAttachParams p;
  p.Database = database_;
  p.UserName = user_;
  p.Password = password_;
  p.RoleName = role_;
  p.CharSet = charset_;
  p.SQLDialect = dialect_;
  session_ = FbSession::Attach(p);
}

void TQLNFIBDatabase::SetConnected(bool value) {
  if (!value) {
    if (!session_) return;
    // Disconnecting commits the open transaction first.
    auto s = std::move(session_);
    s->Close();
    return;
  }
  if (session_ || !Connection) return;
  auto& ib = Connection->IBServerOptions();
  auto& facts = ib.IBDatabaseOptions();
  const auto& co = Connection->ConnectionOptions();
  // Facts of a database connected earlier must never pass for this one's.
  facts.Clear();
  try {
    for (int pass = 0; pass < 2; ++pass) {
      database_ = Connection->DBConnectionString();
      user_ = co.UserName;
      password_ = co.Password;
      role_ = co.RoleName;
      dialect_ = ib.SQLDialect;
      // With no character set configured the session takes the database's.
      const std::string configured = ib.DBCharSet();
      charset_ = configured;
      Attach();
      session_->StartTransaction();
      FbDatabaseInfo info = session_->DatabaseInfo();
      facts.ServerVersion = info.ServerVersion;
      facts.ODSMajorVersion = info.ODSMajorVersion;
      facts.ODSMinorVersion = info.ODSMinorVersion;
      facts.PageSize = info.PageSize;
      facts.ForcedWrites = info.ForcedWrites;
      facts.SweepInterval = info.SweepInterval;
      facts.ReadOnly = info.ReadOnly;
      facts.NumBuffers = info.NumBuffers;
      facts.DBImplementationNo = info.DBImplementationNo;
      facts.DBImplementationClass = info.DBImplementationClass;
      facts.DBSQLDialect = info.DBSQLDialect;

      TResultSet rs;
      session_->Execute("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE", {}, rs);
      std::string db_charset;
      if (!rs.Rows.empty() && !rs.Rows[0].empty()) db_charset = Trim(rs.Rows[0][0].AsString());

      // An attach without a character set is one in NONE: a database of NONE
      // needs no second attach.
      const bool charset_settled = !configured.empty() || db_charset.empty() || db_charset == "NONE";
      if (configured.empty() && charset_settled) ib.SetDBCharSet(db_charset);
      if ((charset_settled && info.DBSQLDialect == ib.SQLDialect) || pass == 1) break;
      auto s = std::move(session_);
      s->Close();
      if (configured.empty()) ib.SetDBCharSet(db_charset);
      ib.SQLDialect = static_cast<TIBSQLDialectType>(info.DBSQLDialect);
    }
  } catch (...) {
    // A step after the attach failed: the connection must not look connected.
    if (session_) {
      auto s = std::move(session_);
      try {
        s->CloseDiscarding();
      } catch (...) {
        // The first error is the one to report.
      }
    }
    throw;
  }
}

std::string FirebirdServerOf(const std::string& database) {
  std::size_t colon = database.find(':');
  if (!database.empty() && database[0] == '[') {  // an IPv6 address holds colons of its own
    const std::size_t bracket = database.find(']');
    colon = bracket == std::string::npos ? std::string::npos : database.find(':', bracket);
  }
  if (colon == std::string::npos || colon < 2 || database[0] == '/' || database[0] == '.') return {};
  if (database.compare(colon, 3, "://") == 0) return {};  // a URL form, not read here
  return database.substr(0, colon);
}

// Asked only for the connection's report, not at every connect: the service
// manager is a connection of its own, and for a local file it starts the
// embedded engine in this process.
std::string TQLNFIBDatabase::ServerImplementation() {
  if (!session_ || !Connection) return {};
  const auto& co = Connection->ConnectionOptions();
  std::string server = co.HostName;
  if (!server.empty() && co.Port != 0) server += "/" + std::to_string(co.Port);
  if (server.empty()) server = FirebirdServerOf(database_);
  // A failure there leaves it empty rather than showing another server's text.
  return FbSession::ServerImplementation(server, user_, password_);
}

void TQLNFIBDatabase::StartTransaction() {
  if (session_) session_->StartTransaction();
}

void TQLNFIBDatabase::Commit() {
  if (session_) session_->Commit();
}

void TQLNFIBDatabase::CommitRetaining() {
  if (session_) session_->CommitRetaining();
}

std::unique_ptr<FbStatement> TQLNFIBDatabase::PrepareStatement(const std::string& aSQL) {
  if (!session_) throw EDatabaseError("TQLNFIBDatabase: Database not connected");
  return session_->Prepare(ScanSQLParams(aSQL, TPlaceholderStyle::psQuestion, nullptr));
}

void TQLNFIBDatabase::Rollback() {
  if (session_) session_->Rollback();
}

bool TQLNFIBDatabase::InTransaction() const {
  return session_ && session_->InTransaction();
}

void TQLNFIBDatabase::ReConnect(const std::string& aCharSet) {
  if (session_) {
    // Firebird refuses to detach with a transaction open; a reconnect discards it.
    auto s = std::move(session_);
    s->CloseDiscarding();
  }
  if (!aCharSet.empty()) {
    if (Connection) {
      user_ = Connection->ConnectionOptions().UserName;
      password_ = Connection->ConnectionOptions().Password;
      role_ = Connection->ConnectionOptions().RoleName;
    }
    charset_ = aCharSet;
  }
  if (database_.empty() && Connection) {  // never connected before: the connection's settings
    database_ = Connection->DBConnectionString();
    user_ = Connection->ConnectionOptions().UserName;
    password_ = Connection->ConnectionOptions().Password;
    role_ = Connection->ConnectionOptions().RoleName;
    dialect_ = Connection->IBServerOptions().SQLDialect;
    if (aCharSet.empty()) charset_ = Connection->IBServerOptions().DBCharSet();
  }
  Attach();
  session_->StartTransaction();
}

void TQLNFIBDatabase::Execute(const std::string& aSQL, const std::vector<TQLNValue>& aParams,
                              TResultSet& aResult) {
  if (!session_) throw EDatabaseError("TQLNFIBDatabase: Database not connected");
  session_->Execute(aSQL, aParams, aResult);
}

std::unique_ptr<TRowCursor> TQLNFIBDatabase::OpenCursor(const std::string& aSQL,
                                                        const std::vector<TQLNValue>& aParams) {
  if (!session_) throw EDatabaseError("TQLNFIBDatabase: Database not connected");
  return session_->OpenCursor(aSQL, aParams);
}

}  // namespace qln
