#include "access/bridges.h"

#include "access/ado/ado_bridge.h"
#include "access/exec/dialect_sql_exec.h"
#include "access/exec/script_load_parser.h"
#include "access/exec/sql_exec.h"
#include "access/fib/fib_bridge.h"
#include "access/zeos/zeos_bridge.h"
#include "core/model/objs.h"
#include "core/script/plain_sql_exec.h"
#include "parsers/db2/db2_parser.h"
#include "parsers/asa/asa_parser.h"
#include "parsers/pg/pg_sql_parser.h"
#include "parsers/ib/ib_ex_parser.h"
#include "parsers/ase/ase_parser.h"
#include "parsers/mssql/mssql_parser.h"
#include "parsers/mysql/mysql_parser.h"
#include "parsers/oracle/oracle_parser.h"
#include "parsers/sql/custom_sql_parser.h"

namespace qln {

namespace {

// The plain executor's parser: the SQL parser base, without owner. It reads
// no CONNECT, so it has no options to hand to the executor, whose own stay.
TScriptLoadParser PlainScriptParser() {
  TScriptLoadParser parser;
  parser.Create = [](const TSQLExec&) -> std::unique_ptr<TCustomParser> {
    return std::make_unique<TCustomSQLParser>(nullptr);
  };
  return parser;
}

// The PostgreSQL parser, for TPGSQLExec.LoadScript and TPGScriptExtract. A
// reader's run starts in the schema public, whatever an earlier run set.
TScriptLoadParser PGScriptParser() {
  TScriptLoadParser parser;
  parser.Create = [](const TSQLExec&) -> std::unique_ptr<TCustomParser> {
    return std::make_unique<TPGSQLParser>(nullptr);
  };
  parser.TakeOptions = [](const TCustomParser& aParser, const TCustomObjs&, TSQLExec& aExec) {
    const auto& pg = static_cast<const TPGSQLParser&>(aParser);
    if (!pg.ConnectionOptions().DatabaseName.empty())
      aExec.ConnectionOptions().DatabaseName = pg.ConnectionOptions().DatabaseName;
  };
  parser.CreateForReader = [](TCustomExtract& aReader) -> std::unique_ptr<TCustomParser> {
    return std::make_unique<TPGSQLParser>(&aReader);
  };
  parser.BeforeParse = [](TCustomParser& aParser, const TCustomObjs&) {
    static_cast<TPGSQLParser&>(aParser).StartRun();
  };
  return parser;
}

// The InterBase/Firebird script parser, for the executor's LoadScript and the
// script reader.
TScriptLoadParser IBScriptParser() {
  TScriptLoadParser parser;
  parser.Create = [](const TSQLExec& aExec) -> std::unique_ptr<TCustomParser> {
    // The executor's server version decides the keywords; a script starts in
    // SQL dialect 1 until its SET SQL DIALECT.
    auto ib = std::make_unique<TIbExParser>(nullptr);
    ib->IBServerOptions().SQLServerVersion = aExec.IBServerOptions().SQLServerVersion;
    ib->IBServerOptions().SQLDialect = 1;
    return ib;
  };
  parser.TakeOptions = [](const TCustomParser& aParser, const TCustomObjs&, TSQLExec& aExec) {
    const auto& ib = static_cast<const TIbParser&>(aParser);
    // A script that names no database leaves the executor's own connection.
    const TConnectionOptions& named = ib.ConnectionOptions();
    if (!named.DatabaseName.empty()) {
      TConnectionOptions& co = aExec.ConnectionOptions();
      co.DatabaseName = named.DatabaseName;
      co.UserName = named.UserName;
      co.Password = named.Password;
      co.RoleName = named.RoleName;
    }
    aExec.IBServerOptions().SQLDialect = ib.IBServerOptions().SQLDialect;
    if (!ib.IBServerOptions().DBCharSet().empty())
      aExec.IBServerOptions().SetDBCharSet(ib.IBServerOptions().DBCharSet());
    if (const int page_size = ib.IBServerOptions().IBDatabaseOptions().PageSize; page_size > 0)
      aExec.IBServerOptions().IBDatabaseOptions().PageSize = page_size;
  };
  parser.CreateForReader = [](TCustomExtract& aReader) -> std::unique_ptr<TCustomParser> {
    return std::make_unique<TIbExParser>(&aReader);
  };
  parser.BeforeParse = [](TCustomParser& aParser, const TCustomObjs& aModel) {
    static_cast<TIbParser&>(aParser).IBServerOptions().Assign(aModel.IBServerOptions());
  };
  return parser;
}

// The MySQL parser, for TMySQLExec.LoadScript, TMySQLScriptExtract and the
// MySQL catalogue reader. A read starts with ";" as its terminator, whatever
// DELIMITER an earlier read left.
TScriptLoadParser MySQLScriptParser() {
  TScriptLoadParser parser;
  parser.Create = [](const TSQLExec& aExec) -> std::unique_ptr<TCustomParser> {
    auto mysql = std::make_unique<TMySQLParser>(nullptr);
    mysql->MySQLServerOptions().Assign(aExec.MySQLServerOptions());
    return mysql;
  };
  parser.TakeOptions = [](const TCustomParser& aParser, const TCustomObjs&, TSQLExec& aExec) {
    const auto& mysql = static_cast<const TMySQLParser&>(aParser);
    if (!mysql.ConnectionOptions().DatabaseName.empty())
      aExec.ConnectionOptions().DatabaseName = mysql.ConnectionOptions().DatabaseName;
  };
  parser.CreateForReader = [](TCustomExtract& aReader) -> std::unique_ptr<TCustomParser> {
    return std::make_unique<TMySQLParser>(&aReader);
  };
  parser.BeforeParse = [](TCustomParser& aParser, const TCustomObjs&) { aParser.SetTerm(";"); };
  return parser;
}

// The T-SQL parser, for TMSSQLExec.LoadScript (its GO batches) and
// TMSSQLScriptExtract. A reader's run starts with QUOTED_IDENTIFIER off.
TScriptLoadParser MSSQLScriptParser() {
  TScriptLoadParser parser;
  parser.Create = [](const TSQLExec&) -> std::unique_ptr<TCustomParser> {
    return std::make_unique<TMSSQLParser>(nullptr);
  };
  // CREATE DATABASE names the database the script runs in.
  parser.TakeOptions = [](const TCustomParser& aParser, const TCustomObjs&, TSQLExec& aExec) {
    const auto& mssql = static_cast<const TMSSQLParser&>(aParser);
    if (!mssql.ConnectionOptions().DatabaseName.empty())
      aExec.ConnectionOptions().DatabaseName = mssql.ConnectionOptions().DatabaseName;
  };
  parser.CreateForReader = [](TCustomExtract& aReader) -> std::unique_ptr<TCustomParser> {
    return std::make_unique<TMSSQLParser>(&aReader);
  };
  parser.BeforeParse = [](TCustomParser& aParser, const TCustomObjs&) {
    static_cast<TMSSQLParser&>(aParser).StartRun();
  };
  return parser;
}

// The Sybase ASE parser, for TASESQLExec.LoadScript (its GO batches or
// ";"-ended statements), TASEScriptExtract and the ASE catalogue reader. A
// script's USE names the database the executor runs it in.
TScriptLoadParser ASEScriptParser() {
  TScriptLoadParser parser;
  parser.Create = [](const TSQLExec&) -> std::unique_ptr<TCustomParser> {
    return std::make_unique<TASEParser>(nullptr);
  };
  parser.TakeOptions = [](const TCustomParser& aParser, const TCustomObjs&, TSQLExec& aExec) {
    const auto& ase = static_cast<const TASEParser&>(aParser);
    if (!ase.ConnectionOptions().DatabaseName.empty())
      aExec.ConnectionOptions().DatabaseName = ase.ConnectionOptions().DatabaseName;
  };
  parser.CreateForReader = [](TCustomExtract& aReader) -> std::unique_ptr<TCustomParser> {
    return std::make_unique<TASEParser>(&aReader);
  };
  parser.BeforeParse = [](TCustomParser& aParser, const TCustomObjs&) {
    static_cast<TASEParser&>(aParser).StartRun();
  };
  return parser;
}

// The Oracle parser, for TOracleSQLExec.LoadScript, TOracleScriptExtract and
// the Oracle catalogue reader. A script's CONNECT names the user (and its
// password) the executor connects as.
TScriptLoadParser OracleScriptParser() {
  TScriptLoadParser parser;
  parser.Create = [](const TSQLExec&) -> std::unique_ptr<TCustomParser> {
    return std::make_unique<TOracleParser>(nullptr);
  };
  parser.TakeOptions = [](const TCustomParser& aParser, const TCustomObjs&, TSQLExec& aExec) {
    const TConnectionOptions& named = static_cast<const TOracleParser&>(aParser).ConnectionOptions();
    if (named.UserName.empty()) return;
    aExec.ConnectionOptions().UserName = named.UserName;
    if (!named.Password.empty()) aExec.ConnectionOptions().Password = named.Password;
  };
  parser.CreateForReader = [](TCustomExtract& aReader) -> std::unique_ptr<TCustomParser> {
    return std::make_unique<TOracleParser>(&aReader);
  };
  return parser;
}

// The DB2 parser, for TDB2SQLExec.LoadScript, TDB2ScriptExtract and the DB2
// catalogue reader. A script's CONNECT TO names the database, user and
// password the executor connects with.
TScriptLoadParser DB2ScriptParser() {
  TScriptLoadParser parser;
  parser.Create = [](const TSQLExec&) -> std::unique_ptr<TCustomParser> {
    return std::make_unique<TDB2Parser>(nullptr);
  };
  parser.TakeOptions = [](const TCustomParser& aParser, const TCustomObjs&, TSQLExec& aExec) {
    const TConnectionOptions& named = static_cast<const TDB2Parser&>(aParser).ConnectionOptions();
    if (named.DatabaseName.empty()) return;
    TConnectionOptions& co = aExec.ConnectionOptions();
    co.DatabaseName = named.DatabaseName;
    co.UserName = named.UserName;
    co.Password = named.Password;
  };
  parser.CreateForReader = [](TCustomExtract& aReader) -> std::unique_ptr<TCustomParser> {
    return std::make_unique<TDB2Parser>(&aReader);
  };
  return parser;
}

// The SQL Anywhere parser, for TASASQLExec.LoadScript, TASAScriptExtract and
// the SQL Anywhere catalogue reader.
TScriptLoadParser ASAScriptParser() {
  TScriptLoadParser parser;
  parser.Create = [](const TSQLExec&) -> std::unique_ptr<TCustomParser> {
    return std::make_unique<TASAParser>(nullptr);
  };
  parser.CreateForReader = [](TCustomExtract& aReader) -> std::unique_ptr<TCustomParser> {
    return std::make_unique<TASAParser>(&aReader);
  };
  return parser;
}

}  // namespace

void RegisterStandardBridges() {
  // A name already registered refuses the new bridge, so a second call changes nothing.
  RegisterConnection("FIB6", std::make_unique<TConnectionFIB>());
  RegisterConnection("ZEOS", std::make_unique<TConnectionZEOS>());
  RegisterConnection("ADO", std::make_unique<TConnectionADO>());
  SetIBDefaultConnectionType(TconnectionType::cnFIB);
  SetSQLExecFactory([](TDatabaseType aDatabaseType) -> std::unique_ptr<TCustomSQLExec> {
    return CreateDialectSQLExec(aDatabaseType);
  });
  // A parser a test registered in place of one of these stays.
  if (FindScriptLoadParser(TDatabaseType::dbAbstract) == nullptr)
    RegisterScriptLoadParser(TDatabaseType::dbAbstract, PlainScriptParser());
  if (FindScriptLoadParser(TDatabaseType::dbPostgreSQL) == nullptr)
    RegisterScriptLoadParser(TDatabaseType::dbPostgreSQL, PGScriptParser());
  if (FindScriptLoadParser(TDatabaseType::dbInterBase) == nullptr)
    RegisterScriptLoadParser(TDatabaseType::dbInterBase, IBScriptParser());
  if (FindScriptLoadParser(TDatabaseType::dbMySQL) == nullptr)
    RegisterScriptLoadParser(TDatabaseType::dbMySQL, MySQLScriptParser());
  if (FindScriptLoadParser(TDatabaseType::dbMSSQL) == nullptr)
    RegisterScriptLoadParser(TDatabaseType::dbMSSQL, MSSQLScriptParser());
  if (FindScriptLoadParser(TDatabaseType::dbOracle) == nullptr)
    RegisterScriptLoadParser(TDatabaseType::dbOracle, OracleScriptParser());
  if (FindScriptLoadParser(TDatabaseType::dbDB2) == nullptr)
    RegisterScriptLoadParser(TDatabaseType::dbDB2, DB2ScriptParser());
  if (FindScriptLoadParser(TDatabaseType::dbSybaseASE) == nullptr)
    RegisterScriptLoadParser(TDatabaseType::dbSybaseASE, ASEScriptParser());
  if (FindScriptLoadParser(TDatabaseType::dbSybaseASA) == nullptr)
    RegisterScriptLoadParser(TDatabaseType::dbSybaseASA, ASAScriptParser());
}

}  // namespace qln
