// The DB2 column alterer writes no statement: a changed column is listed in
// the warnings, with both definitions, so that the difference is not lost
// from sight while the script changes nothing of it.
#include <string>

#include "core/engine/alter_column.h"
#include "core/engine/column_alteration.h"
#include "core/model/field.h"

namespace qln {

void DB2AlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld) {
  TColumnAlteration c(Quillon, Table, MFld, TFld);
  c.Warn("Column difference not changed " + c.Where() + ": " + MFld.TypeDef() + " in the master, " +
             TFld.TypeDef() + " in the target",
         nullptr);
}

}  // namespace qln
