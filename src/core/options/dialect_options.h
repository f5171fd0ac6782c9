// The connection options and the eight server-option objects that a model, the
// engine and a connection each hold for themselves, with their accessors.
#pragma once

#include "core/options/asa_options.h"
#include "core/options/ase_options.h"
#include "core/options/connection_options.h"
#include "core/options/db2_options.h"
#include "core/options/ib_options.h"
#include "core/options/mssql_options.h"
#include "core/options/mysql_options.h"
#include "core/options/oracle_options.h"
#include "core/options/pg_options.h"

namespace qln {

// A non-polymorphic base for the holders of the dialect options; each object is
// the holder's own, and the setters copy by Assign. TIBOptions is the holder's
// InterBase/Firebird options class (TIBComparerOptions, TIBEngineOptions, ...):
// they share TIBServerOptions, so the IB setter takes any of them.
// Holders that limit or extend an accessor declare their own of that name.
template <class TIBOptions>
class TDialectOptionsHolder {
 public:
  TConnectionOptions& ConnectionOptions() { return connection_options_; }
  const TConnectionOptions& ConnectionOptions() const { return connection_options_; }

  TIBOptions& IBServerOptions() { return ib_server_options_; }
  const TIBOptions& IBServerOptions() const { return ib_server_options_; }
  void SetIBServerOptions(const TIBServerOptions& value) { ib_server_options_.Assign(value); }
  TMSSQLServerOptions& MSSQLServerOptions() { return mssql_server_options_; }
  const TMSSQLServerOptions& MSSQLServerOptions() const { return mssql_server_options_; }
  void SetMSSQLServerOptions(const TMSSQLServerOptions& value) { mssql_server_options_.Assign(value); }
  TMySQLServerOptions& MySQLServerOptions() { return mysql_server_options_; }
  const TMySQLServerOptions& MySQLServerOptions() const { return mysql_server_options_; }
  void SetMySQLServerOptions(const TMySQLServerOptions& value) { mysql_server_options_.Assign(value); }
  TASAServerOptions& ASAServerOptions() { return asa_server_options_; }
  const TASAServerOptions& ASAServerOptions() const { return asa_server_options_; }
  void SetASAServerOptions(const TASAServerOptions& value) { asa_server_options_.Assign(value); }
  TASEServerOptions& ASEServerOptions() { return ase_server_options_; }
  const TASEServerOptions& ASEServerOptions() const { return ase_server_options_; }
  void SetASEServerOptions(const TASEServerOptions& value) { ase_server_options_.Assign(value); }
  TOracleServerOptions& OracleServerOptions() { return oracle_server_options_; }
  const TOracleServerOptions& OracleServerOptions() const { return oracle_server_options_; }
  void SetOracleServerOptions(const TOracleServerOptions& value) { oracle_server_options_.Assign(value); }
  TPGSQLServerOptions& PGSQLServerOptions() { return pgsql_server_options_; }
  const TPGSQLServerOptions& PGSQLServerOptions() const { return pgsql_server_options_; }
  void SetPGSQLServerOptions(const TPGSQLServerOptions& value) { pgsql_server_options_.Assign(value); }
  TDB2ServerOptions& DB2ServerOptions() { return db2_server_options_; }
  const TDB2ServerOptions& DB2ServerOptions() const { return db2_server_options_; }
  void SetDB2ServerOptions(const TDB2ServerOptions& value) { db2_server_options_.Assign(value); }

 protected:
  TDialectOptionsHolder() = default;
  ~TDialectOptionsHolder() = default;  // never deleted through this base
  TDialectOptionsHolder(const TDialectOptionsHolder&) = default;
  TDialectOptionsHolder& operator=(const TDialectOptionsHolder&) = default;

  // Copies every option of another holder, each by Assign.
  void AssignDialectOptions(const TDialectOptionsHolder& source) {
    connection_options_.Assign(source.connection_options_);
    ib_server_options_.Assign(source.ib_server_options_);
    mssql_server_options_.Assign(source.mssql_server_options_);
    mysql_server_options_.Assign(source.mysql_server_options_);
    asa_server_options_.Assign(source.asa_server_options_);
    ase_server_options_.Assign(source.ase_server_options_);
    oracle_server_options_.Assign(source.oracle_server_options_);
    pgsql_server_options_.Assign(source.pgsql_server_options_);
    db2_server_options_.Assign(source.db2_server_options_);
  }

  // Clears every option.
  void ClearDialectOptions() {
    connection_options_.Clear();
    ib_server_options_.Clear();
    mssql_server_options_.Clear();
    mysql_server_options_.Clear();
    asa_server_options_.Clear();
    ase_server_options_.Clear();
    oracle_server_options_.Clear();
    pgsql_server_options_.Clear();
    db2_server_options_.Clear();
  }

  TConnectionOptions connection_options_;
  TIBOptions ib_server_options_;
  TMSSQLServerOptions mssql_server_options_;
  TMySQLServerOptions mysql_server_options_;
  TASAServerOptions asa_server_options_;
  TASEServerOptions ase_server_options_;
  TOracleServerOptions oracle_server_options_;
  TPGSQLServerOptions pgsql_server_options_;
  TDB2ServerOptions db2_server_options_;
};

}  // namespace qln
