/*
 * Opens and closes the two database connections the data tools use, one for the master side and
 * one for the target. Both public connect calls go through one routine, which drops the old
 * session, applies the alias and turns a failure into a message box and false.
 */
#include "app/core/tool_data_mod.h"

#include "access/fib/fib_bridge.h"
#include "app/core/db_info_data.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

TDataMod::TDataMod() {
  TDB.Name = "TDB";
  MDB.Name = "MDB";
}

TDataMod::~TDataMod() {
  // Each side has its own try block, so an error while closing one still lets the other
  // disconnect, and nothing escapes the destructor.
  for (TQLNConnection* side : {&TDB, &MDB}) {
    try {
      side->SetConnected(false);
    } catch (...) {
      // Going regardless; nobody is left to hear it.
    }
  }
}

bool TDataMod::MDbConnect(const TDBInfoData* alias) {
  return Connect(MDB, alias, "Master database: ");
}

bool TDataMod::TDbConnect(const TDBInfoData* alias) {
  return Connect(TDB, alias, "Target database: ");
}

bool TDataMod::Connect(TQLNConnection& side, const TDBInfoData* alias, std::string_view title) {
  if (alias == nullptr) return false;
  try {
    side.SetConnected(false);
    side.SetConnectionType(TconnectionType::cnFIB);
    alias->AssignToConnection(side);
    side.IBServerOptions().SetDBCharSet(Trim(alias->DbCharSet));
    // The bridge reports a failed connect through the connection's error
    // event; the tools show it in a message box and stop.
    std::string error;
    // The handler refers to the local string, so it is cleared after the connect and again in the
    // catch block; left installed, a later error would write to a dead variable.
    side.OnErrorMessage = [&error](TObject*, const std::string& text) { error = text; };
    side.SetConnected(true);
    side.OnErrorMessage = nullptr;
    if (!side.Connected()) {
      DefaultShowMessage(error.empty() ? "Cannot connect to " + alias->DatabaseName() : error);
      return false;
    }
  } catch (const std::exception& e) {
    side.OnErrorMessage = nullptr;
    DefaultShowMessage(e.what());
    return false;
  }
  LogNextLineProc(std::string(title) + alias->DatabaseName() + " connected... Ok.");
  return true;
}

TQLNFIBDatabase& TDataMod::Fib(TQLNConnection& side) {
  // The cast gives null for a missing database object as well as for one of another type.
  auto* db = dynamic_cast<TQLNFIBDatabase*>(side.QLNDatabase());
  if (db == nullptr || !db->Connected()) throw EDatabaseError(side.Name + ": Database not connected");
  return *db;
}

}  // namespace qln
