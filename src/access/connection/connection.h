// The connection through which every reader, executor, the data comparer and the
// application reach a database. A connection knows no client library: it keeps
// the parameters and the server options of every dialect and hands the real work
// to the access bridge registered for its access layer, which makes the
// connection's database object and its queries.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "access/connection/data_set.h"
#include "core/options/dialect_options.h"
#include "core/vocabulary/events.h"
#include "core/vocabulary/types.h"
#include "rtl/object.h"

namespace qln {

class TQLNCustomConnection;
class TQLNConnection;
class TQLNDatabase;
class TQLNQuery;
class TQLNAbstractConnection;

// Raised when a connection is asked for an access layer that no bridge serves.
class EConnectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a database object wants the parameters of a statement marked.
enum class TPlaceholderStyle : std::uint8_t {
  psQuestion = 0,         // ?      (Firebird, ODBC, MariaDB)
  psDollar = 1,           // $1, $2 (PostgreSQL)
  psQuestionEscaped = 2,  // ?, and a backslash escapes a quote inside a literal (MySQL)
};

class TQLNCustomConnection : public TObject, public TDialectOptionsHolder<TIBEngineOptions> {
 public:
  TQLNCustomConnection();
  ~TQLNCustomConnection() override;
  TQLNCustomConnection(const TQLNCustomConnection&) = delete;
  TQLNCustomConnection& operator=(const TQLNCustomConnection&) = delete;

  std::string_view ClassName() const override { return "TQLNCustomConnection"; }

  std::string Name;  // the component name that error texts show

  TDatabaseType DatabaseType() const { return database_type_; }
  virtual void SetDatabaseType(TDatabaseType value) { database_type_ = value; }
  TconnectionType ConnectionType() const { return connection_type_; }
  virtual void SetConnectionType(TconnectionType value) { connection_type_ = value; }
  virtual TDatabaseSetType SupportedDatabases() const { return {}; }
  virtual TConnectionSetType SupportedConnections() const { return {}; }

  virtual bool Connected() const { return false; }
  virtual void SetConnected(bool) {}

  virtual void DoBeforeConnect();
  virtual void DoBeforeDisconnect();
  // Runs the statements a dialect needs after connecting (MySQL character set,
  // Oracle current schema), then OnAfterConnect.
  virtual void DoAfterConnect();
  virtual void DoAfterDisconnect();

  // A new query of the access layer, owned by the caller; null without one.
  virtual std::unique_ptr<TQLNQuery> CreateQuery() { return nullptr; }
  // Another connection to the same database with the same options, not yet
  // connected, that may run statements on a thread of its own while this one
  // runs others; nil where the layer cannot serve two connections at once.
  virtual std::unique_ptr<TQLNCustomConnection> MakeTwin() const { return nullptr; }
  virtual void StartTransaction() {}
  virtual void Commit() {}
  virtual void Rollback() {}
  virtual bool InTransaction() const { return false; }
  virtual bool CreateDatabase();
  virtual void ReConnect(const std::string& aCharSet);
  virtual void DoErrorMessage(const std::string& aText);
  // The multi-line report of the connected server; empty when not connected.
  virtual std::string TestConnectInfo();

  void DoLogNextLine(const std::string& aTxt);
  // The database string handed to a client library.
  std::string DBConnectionString() const;

  // Copies layer (through the writer, so the bridge switches), dialect and every option.
  void Assign(const TQLNCustomConnection& aSource);

  // ConnectionOptions, IBServerOptions, ... and their setters come from
  // TDialectOptionsHolder; only the connection one has a setter here.
  void SetConnectionOptions(const TConnectionOptions& v) { connection_options_.Assign(v); }

  TNotifyEvent OnBeforeConnect;
  TNotifyEvent OnAfterConnect;
  TNotifyEvent OnBeforeDisconnect;
  TNotifyEvent OnAfterDisconnect;
  TErrorMessageEvent OnErrorMessage;
  TLogNextLineEvent OnLogNextLine;

  // Queries register themselves so that a database object that goes away (a
  // switch of layer, the connection freed) is never used through them.
  void AttachQuery(TQLNQuery* query);
  void DetachQuery(TQLNQuery* query);

  // Components that keep a plain pointer to this connection (the script
  // executors) register how to forget it; that runs when the connection is freed.
  void AddFreeNotification(const TObject* aClient, std::function<void()> aForget);
  void RemoveFreeNotification(const TObject* aClient);

 protected:
  // Unbinds every query from the database object before that object goes.
  void ReleaseQueries(bool forget_connection);

 private:
  std::string ServerReport();  // TestConnectInfo of a connected dialect that asks its server

  TDatabaseType database_type_ = TDatabaseType::dbAbstract;
  TconnectionType connection_type_ = TconnectionType::cnAbstract;
  std::vector<TQLNQuery*> queries_;  // not owned: live queries made for this connection
  struct FreeNotification {
    const TObject* Client;  // not owned
    std::function<void()> Forget;
  };
  std::vector<FreeNotification> free_notifications_;
};

// The per-connection database object of a bridge: connect, disconnect, transactions,
// and the one way statements reach the client library.
class TQLNDatabase : public TObject {
 public:
  ~TQLNDatabase() override;
  std::string_view ClassName() const override { return "TQLNDatabase"; }

  TQLNCustomConnection* Connection = nullptr;  // not owned: the connection served

  virtual bool Connected() const { return false; }
  virtual void SetConnected(bool) {}
  virtual void StartTransaction() {}
  virtual void Commit() {}
  virtual void Rollback() {}
  virtual bool InTransaction() const { return false; }
  virtual void ReConnect(const std::string&) {}
  // The server's description of itself beside its version ("" when the
  // bridge has none). Asked only when shown: it may cost a connection of its own.
  virtual std::string ServerImplementation() { return {}; }

  // Runs one statement whose parameters are already marked in PlaceholderStyle,
  // with their values by position. Raises EDatabaseError.
  virtual void Execute(const std::string& aSQL, const std::vector<TQLNValue>& aParams, TResultSet& aResult);
  virtual TPlaceholderStyle PlaceholderStyle() const { return TPlaceholderStyle::psQuestion; }
  // Opens a statement for a forward-only read: its rows come as they are
  // fetched, not all at once. Here the statement runs whole and its rows are
  // handed out from memory; the bridges' sessions read from a server cursor.
  virtual std::unique_ptr<TRowCursor> OpenCursor(const std::string& aSQL,
                                                 const std::vector<TQLNValue>& aParams);
};

// A query: SQL lines, parameters, and the rows of the last Open. Rows are fetched
// whole on Open, so First, Last and Next only move over them; a forward-only
// query (UniDirectional) reads them from a cursor of the session as Next asks,
// holding only the current row, and cannot move back.
class TQLNQuery : public TObject {
 public:
  TQLNQuery() = default;
  ~TQLNQuery() override;
  TQLNQuery(const TQLNQuery&) = delete;
  TQLNQuery& operator=(const TQLNQuery&) = delete;
  std::string_view ClassName() const override { return "TQLNQuery"; }

  TQLNCustomConnection* Connection() const { return connection_; }
  void SetConnection(TQLNCustomConnection* aConnection);  // not owned
  TQLNDatabase* Database() const { return database_; }
  virtual void SetDatabase(TQLNDatabase* aDatabase) { database_ = aDatabase; }  // not owned

  // The statement's lines; joined by line breaks when sent.
  std::vector<std::string>& SQL() { return sql_; }
  const std::vector<std::string>& SQL() const { return sql_; }
  void SetSQLText(std::string_view aText);  // replaces the lines by the lines of a text
  std::string SQLText() const;

  bool ParamCheck() const { return param_check_; }
  void SetParamCheck(bool value) { param_check_ = value; }
  // The parameters of the current text (scanned again whenever the text changed).
  TParams& Params();
  TParam& ParamByName(std::string_view aName) { return Params().ParamByName(aName); }

  // Forward-only reading, set before Open: only Next moves; a table of any
  // size is read holding one batch of rows. Several such reads may stay open at
  // once on one connection while other statements run on it.
  bool UniDirectional() const { return uni_directional_; }
  void SetUniDirectional(bool value) { uni_directional_ = value; }

  bool Active() const { return active_; }
  bool Eof() const { return !active_ || (cursor_ ? cursor_at_end_ : row_ >= StoredRowCount()); }
  TFields& Fields() { return fields_; }
  TField& FieldByName(std::string_view aName) { return fields_.FieldByName(aName); }
  std::int64_t RowsAffected() const { return rows_affected_; }
  // The rows of the result; for a forward-only query the rows read so far.
  int RecordCount() const { return cursor_ ? rows_read_ : static_cast<int>(StoredRowCount()); }

  // On a forward-only query First is allowed only before the first Next, and
  // Last never: both raise EDatabaseError.
  void First();
  void Last();
  void Next();
  virtual void Open();
  virtual void Close();
  virtual void ExecSQL();
  virtual void Prepare() {}

 protected:
  void Run(bool want_rows);

 private:
  void ScanParams();
  void LoadRow();
  std::size_t StoredRowCount() const { return stored_ ? stored_->Count() : rows_.size(); }
  void FetchRow();                    // the cursor's next row into the fields
  friend class TQLNCustomConnection;  // forgets connection_ when the connection goes

  TQLNCustomConnection* connection_ = nullptr;  // not owned
  TQLNDatabase* database_ = nullptr;            // not owned: the connection's database object
  std::vector<std::string> sql_;
  std::string scanned_text_;  // the text the parameter list was built from
  bool scanned_ = false;
  bool param_check_ = true;
  TParams params_;
  TFields fields_;
  std::vector<std::vector<TQLNValue>> rows_;
  std::shared_ptr<const TResultRows> stored_;  // the rows when the session kept them (rows_ is empty then)
  std::size_t row_ = 0;
  bool uni_directional_ = false;
  std::unique_ptr<TRowCursor> cursor_;  // owned: the open forward-only read
  std::vector<TQLNValue> cursor_row_;
  bool cursor_at_end_ = false;
  int rows_read_ = 0;
  bool active_ = false;
  std::int64_t rows_affected_ = -1;
};

// An access bridge: the factory of one access layer's database objects and queries.
class TQLNAbstractConnection : public TObject {
 public:
  std::string_view ClassName() const override { return "TQLNAbstractConnection"; }

  TDatabaseType DatabaseType = TDatabaseType::dbAbstract;  // the dialect it was told last
  TconnectionType ConnectionType = TconnectionType::cnAbstract;
  TDatabaseSetType SupportedDatabases;
  TQLNConnection* OwnerConnection = nullptr;  // not owned: the connection that selected it last

  virtual bool Connected() const { return false; }
  virtual void SetConnected(bool) {}
  virtual std::unique_ptr<TQLNDatabase> CreateDatabase() { return nullptr; }
  virtual bool Create_Database();
  virtual void DoErrorMessage(const std::string& aText);
  virtual std::unique_ptr<TQLNQuery> CreateQuery() { return nullptr; }
  virtual void ReConnect(const std::string&) {}
  virtual void StartTransaction() {}
  virtual void Commit() {}
  virtual void Rollback() {}
  virtual bool InTransaction() const { return false; }
  // Whether connections of this bridge to a database of the dialect may each
  // run statements on a thread of their own at the same time.
  virtual bool ConcurrentSessions(TDatabaseType /*aDialect*/) const { return false; }
};

class TQLNConnection : public TQLNCustomConnection {
 public:
  TQLNConnection() = default;
  ~TQLNConnection() override;
  std::string_view ClassName() const override { return "TQLNConnection"; }

  TQLNAbstractConnection* Connection() const { return bridge_; }  // not owned
  TQLNDatabase* QLNDatabase() const { return database_.get(); }

  void SetDatabaseType(TDatabaseType value) override;
  // Switches the bridge; raises EConnectionError when no bridge serves the value.
  void SetConnectionType(TconnectionType value) override;
  TDatabaseSetType SupportedDatabases() const override;
  TConnectionSetType SupportedConnections() const override;

  bool Connected() const override;
  void SetConnected(bool value) override;

  std::unique_ptr<TQLNQuery> CreateQuery() override;
  std::unique_ptr<TQLNCustomConnection> MakeTwin() const override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  bool CreateDatabase() override;
  void ReConnect(const std::string& aCharSet) override;
  std::string TestConnectInfo() override;

 private:
  TQLNAbstractConnection* bridge_ = nullptr;  // not owned: the registry owns bridges
  std::unique_ptr<TQLNDatabase> database_;    // owned
};

// ---- registry ----------------------------------------------------------------

// False (registry unchanged, the bridge freed) when the name is taken.
bool RegisterConnection(std::string_view aName, std::unique_ptr<TQLNAbstractConnection> aConnection);
// The first bridge in name order that serves the layer, or null.
TQLNAbstractConnection* FindConnection(TconnectionType aType);
// The registered names in registry order.
std::vector<std::string> RegisteredConnectionNames();
void FreeConnections();

// The layer DefaultConnectionType gives for InterBase/Firebird (cnIBX until the
// program's start sets cnFIB).
TconnectionType IBDefaultConnectionType();
void SetIBDefaultConnectionType(TconnectionType value);
TconnectionType DefaultConnectionType(TDatabaseType aDatabaseType);

// The text of the exception for a layer no bridge serves.
std::string NotSupportedConnectionText(TconnectionType aType);

}  // namespace qln
