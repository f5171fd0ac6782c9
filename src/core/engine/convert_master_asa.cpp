// The conversion of a master model into SQL Anywhere: every object owned by
// DBA, SQL Anywhere's types, foreign keys named by their role, unique keys on
// NOT NULL columns in the table's column order.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/engine/convert_master.h"
#include "core/engine/quillon.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/key_columns.h"
#include "core/model/objs.h"
#include "core/model/table.h"

namespace qln {

using enum TDatabaseType;
using enum TDBFieldType;

namespace {

constexpr std::string_view kOwner = "DBA";

void ASAColumnRule(TFldData& f, TDatabaseType from, std::string_view db_char_set) {
  if (f.FieldType == iftDoublePrecision) {
    f.FieldType = iftDouble;
  } else if (f.FieldType == iftBlob) {
    if (f.BlobSubType != 1)
      f.FieldType = iftLongBinary;
    else
      f.FieldType = HoldsUnicodeText(f, from, db_char_set) ? iftNText : iftLongVarchar;
  }
  f.Description.clear();
  f.CharSet.clear();
  f.Collation.clear();
  MakeStored(f);
  KeepPrecisionOfExactNumbers(f);
}

// The key's columns in the order the table has them (columns the table does
// not have go last, as they were).
void SortInTableOrder(TKeyColumns& columns, const TTblData& table) {
  auto position = [&table](const TKeyColumn& c) {
    const TFldData* f = FindColumn(table, c.Name);
    for (std::size_t i = 0; i < table.Flds.size(); ++i)
      if (table.Flds[i].get() == f) return i;
    return table.Flds.size();
  };
  std::stable_sort(columns.begin(), columns.end(),
                   [&](const TKeyColumn& a, const TKeyColumn& b) { return position(a) < position(b); });
}

}  // namespace

void TQuillon::ConvertMasterToASA() {
  TCustomObjs& m = *MasterObjs();
  const TDatabaseType from = m.DatabaseType();
  const std::string db_char_set = m.IBServerOptions().DBCharSet();
  BeginConversion("Convert master-database to Sybase-database...", dbSybaseASA);
  // At once: the keys of the conversion follow SQL Anywhere's rules.
  m.SetDatabaseType(dbSybaseASA);

  ForEachOfKind<TDmnData>(m.Dmn, [&](TDmnData& d) {
    d.SetOwnUser(kOwner);
    d.Description.clear();
    if (d.fData == nullptr) return;
    ASAColumnRule(*d.fData, from, db_char_set);
    d.SysDataType = SystemTypeName(*d.fData);
  });

  ForEachOfKind<TTblData>(m.Tbl, [&](TTblData& t) {
    t.SetOwnUser(kOwner);
    for (const auto& f : t.Flds) ASAColumnRule(*f, from, db_char_set);
  });
  m.Tbl.Rekey();

  ForEachOfKind<TIdxData>(m.Idx, [](TIdxData& i) {
    i.SetOwnUser(kOwner);
    i.Desc = false;
  });

  ForEachOfKind<TCtrData>(m.Ctr, [&m](TCtrData& c) {
    c.SetOwnUser(kOwner);
    switch (c.ctType()) {
      case TConstraintType::ctPKey: c.Clustered = true; break;
      case TConstraintType::ctFKey:
        c.RefUser = kOwner;
        WithoutCascades(c);
        // SQL Anywhere knows a foreign key by its role name.
        c.FkRoleName = c.ObjName();
        c.SetObjName("");
        break;
      case TConstraintType::ctUnique:
        // SQL Anywhere keeps unique keys on NOT NULL columns only.
        if (TTblData* table = FindTable(m, c.Schema(), c.TblName())) {
          for (const TKeyColumn& k : c.Flds)
            if (TFldData* column = FindColumn(*table, k.Name)) column->Nullable = false;
          SortInTableOrder(c.Flds, *table);
        }
        break;
      default: break;
    }
  });

  m.CompleteKeys();
}

}  // namespace qln
