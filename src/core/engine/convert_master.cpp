// The conversion of the master model into the target's dialect, run when the
// two sides were read in different dialects. The rules per target dialect grow
// here.
#include <string>

#include "core/engine/quillon.h"
#include "core/model/objs.h"

namespace qln {

void TQuillon::ConvertMaster() {
  TCustomObjs* master = MasterObjs();
  TCustomObjs* target = TargetObjs();
  if (master == nullptr || target == nullptr) return;
  const TDatabaseType from = master->DatabaseType();
  const TDatabaseType to = target->DatabaseType();
  // A side that was never read has no dialect, and nothing to convert.
  if (from == to || from == TDatabaseType::dbAbstract || to == TDatabaseType::dbAbstract) return;
  // No conversion is built yet: going on would write the master's DDL into a
  // script for a server of another dialect.
  const std::string text = "TQuillon.ConvertMaster(): the master (" + std::string(ToString(from)) +
                           ") cannot be compared with the target (" + std::string(ToString(to)) +
                           "): converting a model to another dialect is not supported yet.";
  msg_mngr_.AddMsg(text, TMsgType::mt_Err);
  DoErrorMessage(text);
}

}  // namespace qln
