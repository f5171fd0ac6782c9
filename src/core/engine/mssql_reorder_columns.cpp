// The column order of MS SQL tables: the server has no statement that moves a
// column, so the table is rebuilt under a temporary name. The rules grow here.
#include "core/engine/compare_passes.h"
#include "core/engine/quillon.h"

namespace qln {

void MSSQLReorderColumns(TQuillon& /*Quillon*/) {}

}  // namespace qln
