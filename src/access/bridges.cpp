#include "access/bridges.h"

#include "access/ado/ado_bridge.h"
#include "access/exec/dialect_sql_exec.h"
#include "access/exec/script_load_parser.h"
#include "access/exec/sql_exec.h"
#include "access/fib/fib_bridge.h"
#include "access/zeos/zeos_bridge.h"
#include "core/script/plain_sql_exec.h"
#include "parsers/pg/pg_sql_parser.h"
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
  if (FindScriptLoadParser(TDatabaseType::dbPostgreSQL) == nullptr)
    RegisterScriptLoadParser(TDatabaseType::dbPostgreSQL, PGScriptParser());
}

}  // namespace qln
