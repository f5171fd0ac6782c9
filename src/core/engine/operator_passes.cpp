// The compare passes of operators and operator classes: the two kinds go the
// same way, each through its own model list.
#include "core/engine/operator_passes.h"

#include "core/engine/object_passes.h"
#include "core/model/objs.h"

namespace qln {

namespace {

constexpr TObjectPasses kOperators{&TCustomObjs::Opr, "Create operator...", "Alter operator...",
                                   "Drop operator...", PlainComment};
constexpr TObjectPasses kOperatorClasses{&TCustomObjs::Opc, "Create operator class...",
                                         "Alter operator class...", "Drop operator class...", PlainComment};

}  // namespace

void CreateOperators(TQuillon& Quillon) {
  CreateObjects(Quillon, kOperators);
}
void AlterOperators(TQuillon& Quillon) {
  AlterObjects(Quillon, kOperators);
}
void DropOperators(TQuillon& Quillon) {
  DropObjects(Quillon, kOperators);
}
void CreateOperatorClasses(TQuillon& Quillon) {
  CreateObjects(Quillon, kOperatorClasses);
}
void AlterOperatorClasses(TQuillon& Quillon) {
  AlterObjects(Quillon, kOperatorClasses);
}
void DropOperatorClasses(TQuillon& Quillon) {
  DropObjects(Quillon, kOperatorClasses);
}

}  // namespace qln
