// The Oracle column alterer: MODIFY for a new type and for a new default.
// Nullability is not changed here (Oracle keeps NOT NULL as a constraint of
// its own); a difference is listed so that it is not lost from sight.
#include <string>

#include "core/engine/alter_column.h"
#include "core/engine/column_alteration.h"
#include "core/model/field.h"

namespace qln {

void OracleAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld) {
  TColumnAlteration c(Quillon, Table, MFld, TFld);
  const std::string modify = "ALTER TABLE " + c.TableRef() + " MODIFY(" + c.QColumn();
  // The Oracle type text: the common one leaves out the lengths of NVARCHAR2
  // and RAW, the star of NUMBER(*,s) and the time zone of a TIMESTAMP, whose
  // changes would go unwritten.
  if (MFld.OracleTypeText() != TFld.OracleTypeText()) {
    c.Add(modify + " " + MFld.OracleTypeText() + ")");
    c.FlagViews();
  }
  // DEFAULT NULL is how Oracle takes a default away.
  if (const std::string def = MFld.DefValue(); def != TFld.DefValue())
    c.Add(modify + " DEFAULT " + (def.empty() ? std::string("NULL") : def) + ")");
  if (MFld.Nullable != TFld.Nullable)
    c.Warn("Nullable difference not changed " + c.Where() + ": " +
           (MFld.Nullable ? "nullable in the master, NOT NULL in the target"
                          : "NOT NULL in the master, nullable in the target"),
           nullptr);
}

}  // namespace qln
