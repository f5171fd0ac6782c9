#include "access/bridges.h"

#include "access/ado/ado_bridge.h"
#include "access/exec/dialect_sql_exec.h"
#include "access/exec/script_load_parser.h"
#include "access/exec/sql_exec.h"
#include "access/fib/fib_bridge.h"
#include "access/zeos/zeos_bridge.h"
#include "core/script/plain_sql_exec.h"
#include "parsers/mysql/mysql_parser.h"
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
  // A parser already registered for the plain executor (a test's) stays.
  if (FindScriptLoadParser(TDatabaseType::dbAbstract) == nullptr)
    RegisterScriptLoadParser(TDatabaseType::dbAbstract, PlainScriptParser());
  if (FindScriptLoadParser(TDatabaseType::dbMySQL) == nullptr)
    RegisterScriptLoadParser(TDatabaseType::dbMySQL, MySQLScriptParser());
}

}  // namespace qln
