// The Sybase ASE column alterer: ASE changes a column's default in place
// (REPLACE ... DEFAULT); other changes (type, length, nullability) are not
// made here, and are listed in the warnings with both definitions so that a
// run does not pass them over in silence.
#include <cstddef>
#include <string>

#include "core/engine/alter_column.h"
#include "core/engine/column_alteration.h"
#include "core/model/field.h"

namespace qln {

namespace {

// A column's definition (type, collation, identity, nullability) without the
// default, which the script replaces.
std::string DefinitionBesideDefault(const TFldData& column) {
  std::string s = column.TypeDef();
  if (const std::string def = column.DefValue(); !def.empty())
    if (const std::size_t at = s.find(" DEFAULT " + def); at != std::string::npos)
      s.erase(at, std::string(" DEFAULT ").size() + def.size());
  return s;
}

}  // namespace

void ASEAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld) {
  TColumnAlteration c(Quillon, Table, MFld, TFld);
  if (const std::string def = MFld.DefValue(); def != TFld.DefValue())
    c.Add("ALTER TABLE " + c.TableRef() + " REPLACE " + c.QColumn() + " DEFAULT " +
          (def.empty() ? std::string("NULL") : def));
  const std::string wanted = DefinitionBesideDefault(MFld), present = DefinitionBesideDefault(TFld);
  if (wanted != present)
    c.Warn("Column difference not changed " + c.Where() + ": " + wanted + " in the master, " + present +
               " in the target",
           nullptr);
}

}  // namespace qln
