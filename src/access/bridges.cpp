#include "access/bridges.h"

#include "access/ado/ado_bridge.h"
#include "access/exec/dialect_sql_exec.h"
#include "access/fib/fib_bridge.h"
#include "access/zeos/zeos_bridge.h"
#include "core/script/plain_sql_exec.h"

namespace qln {

void RegisterStandardBridges() {
  // A name already registered refuses the new bridge, so a second call changes nothing.
  RegisterConnection("FIB6", std::make_unique<TConnectionFIB>());
  RegisterConnection("ZEOS", std::make_unique<TConnectionZEOS>());
  RegisterConnection("ADO", std::make_unique<TConnectionADO>());
  SetIBDefaultConnectionType(TconnectionType::cnFIB);
  SetSQLExecFactory([](TDatabaseType aDatabaseType) -> std::unique_ptr<TCustomSQLExec> {
    return CreateDialectSQLExec(aDatabaseType);
  });
}

}  // namespace qln
