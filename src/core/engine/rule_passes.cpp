// The compare passes of rules and bound defaults. Both kinds are paired by
// their keys (the engine's pairing) and go the same way, each through its own
// model list; their headers are comments of the dialect.
#include "core/engine/rule_passes.h"

#include "core/engine/object_passes.h"
#include "core/model/objs.h"

namespace qln {

namespace {

constexpr TObjectPasses kRules{&TCustomObjs::Rul, "Create Rule...", "Alter Rule...", "Drop Rule...",
                               DialectComment};
constexpr TObjectPasses kDefaults{&TCustomObjs::Def, "Create Default...", "Alter Default...",
                                  "Drop Default...", DialectComment};

}  // namespace

void CreateRules(TQuillon& Quillon) {
  CreateObjects(Quillon, kRules);
}
void AlterRules(TQuillon& Quillon) {
  AlterObjects(Quillon, kRules);
}
void DropRules(TQuillon& Quillon) {
  DropObjects(Quillon, kRules);
}
void CreateDefaults(TQuillon& Quillon) {
  CreateObjects(Quillon, kDefaults);
}
void AlterDefaults(TQuillon& Quillon) {
  AlterObjects(Quillon, kDefaults);
}
void DropDefaults(TQuillon& Quillon) {
  DropObjects(Quillon, kDefaults);
}

}  // namespace qln
