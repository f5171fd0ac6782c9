#include "access/bridges.h"

#include "access/ado/ado_bridge.h"
#include "access/fib/fib_bridge.h"
#include "access/zeos/zeos_bridge.h"

namespace qln {

void RegisterStandardBridges() {
  static const bool registered = [] {
    RegisterConnection("FIB6", std::make_unique<TConnectionFIB>());
    RegisterConnection("ZEOS", std::make_unique<TConnectionZEOS>());
    RegisterConnection("ADO", std::make_unique<TConnectionADO>());
    SetIBDefaultConnectionType(TconnectionType::cnFIB);
    return true;
  }();
  (void)registered;
}

}  // namespace qln
