// The SQL Anywhere column alterer: MODIFY for type and nullability; a default
// is changed with MODIFY, added with ALTER ... SET DEFAULT and removed with
// ALTER ... DROP DEFAULT.
#include <string>

#include "core/engine/alter_column.h"
#include "core/engine/column_alteration.h"
#include "core/model/field.h"

namespace qln {

void ASAAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld) {
  TColumnAlteration c(Quillon, Table, MFld, TFld);
  const std::string table = "ALTER TABLE " + c.TableRef();
  const std::string modify = table + " MODIFY " + c.QColumn();
  const std::string alter = table + " ALTER " + c.QColumn();
  if (MFld.FieldTypeDef() != TFld.FieldTypeDef()) c.Add(modify + " " + MFld.FieldTypeDef());
  if (MFld.Nullable != TFld.Nullable) c.Add(modify + (MFld.Nullable ? " NULL" : " NOT NULL"));
  const std::string def = MFld.DefValue();
  const std::string present = TFld.DefValue();
  if (def == present) return;
  if (def.empty())
    c.Add(alter + " DROP DEFAULT");
  else if (present.empty())
    c.Add(alter + " SET DEFAULT " + def);
  else
    c.Add(modify + " DEFAULT " + def);
}

}  // namespace qln
