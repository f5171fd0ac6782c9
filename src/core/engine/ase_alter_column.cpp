// The Sybase ASE column alterer: ASE changes a column's default in place
// (REPLACE ... DEFAULT); other changes are not made here.
#include <string>

#include "core/engine/alter_column.h"
#include "core/engine/column_alteration.h"
#include "core/model/field.h"

namespace qln {

void ASEAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld) {
  const std::string def = MFld.DefValue();
  if (def == TFld.DefValue()) return;
  TColumnAlteration c(Quillon, Table, MFld, TFld);
  c.Add("ALTER TABLE " + c.TableRef() + " REPLACE " + c.QColumn() + " DEFAULT " +
        (def.empty() ? std::string("NULL") : def));
}

}  // namespace qln
