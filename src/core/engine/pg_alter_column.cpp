// The PostgreSQL column alterer: one ALTER COLUMN for each part that changed,
// type first, then default, then nullability. Each first takes apart what
// depends on the column (PostgreSQL refuses to change a column a view reads).
#include <string>

#include "core/engine/alter_column.h"
#include "core/engine/column_alteration.h"
#include "core/model/field.h"

namespace qln {

void PGSQLAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld) {
  TColumnAlteration c(Quillon, Table, MFld, TFld);
  const std::string alter = "ALTER TABLE " + c.TableRef() + " ALTER COLUMN " + c.QColumn();
  if (MFld.FieldTypeDef() != TFld.FieldTypeDef()) {
    TFld.DoBeforeDrop();
    c.Add(alter + " TYPE " + MFld.FieldTypeDef());
  }
  if (const std::string def = MFld.DefValue(); def != TFld.DefValue()) {
    TFld.DoBeforeDrop();
    MFld.CreateDefaultSources();
    c.Add(alter + (def.empty() ? std::string(" DROP DEFAULT") : " SET DEFAULT " + def));
  }
  if (MFld.Nullable != TFld.Nullable) {
    TFld.DoBeforeDrop();
    c.Add(alter + (MFld.Nullable ? " DROP NOT NULL" : " SET NOT NULL"));
  }
}

}  // namespace qln
