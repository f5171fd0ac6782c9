// The conversion of a master model into MS SQL: MS SQL's types, the national
// types for Unicode text, defaults as default constraints, and the key options
// MS SQL takes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/convert_master.h"
#include "core/engine/quillon.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;
using enum TDBFieldType;

namespace {

// A column or a domain's type as MS SQL has it.
void MSSQLColumnRule(TFldData& f, TDatabaseType from, std::string_view db_char_set) {
  const bool unicode = HoldsUnicodeText(f, from, db_char_set);
  switch (f.FieldType) {
    case iftFloat:
    case iftDoublePrecision:
    case iftDouble: f.FieldType = iftFloat; break;
    case iftDate:
    case iftTime:
    case iftTimeStamp: f.FieldType = iftDateTime; break;
    case iftBlob:
      if (f.BlobSubType == 1)
        f.FieldType = unicode ? iftNText : iftText;
      else
        f.FieldType = iftImage;
      break;
    // Text in a Unicode character set goes to the national types, which keep it.
    case iftVarchar:
      if (from == dbInterBase && unicode) f.FieldType = iftNVarChar;
      break;
    case iftChar:
      if (from == dbInterBase && unicode) f.FieldType = iftNChar;
      break;
    default: break;
  }
  f.Description.clear();
  f.CharSet.clear();
  f.Collation.clear();
  KeepPrecisionOfExactNumbers(f);
}

// The body of the default constraint that replaces a column's default.
std::string DefaultConstraintBody(std::string_view def) {
  const std::string trimmed = Trim(def);
  const std::string upper = AsciiUpper(trimmed);
  // MS SQL's one clock function; the date literals of InterBase/Firebird
  // would be texts it cannot read as dates.
  if (upper == "CURRENT_TIMESTAMP" || upper == "CURRENT_DATE" || upper == "CURRENT_TIME" ||
      upper == "'NOW'" || upper == "'TODAY'")
    return "(getdate())";
  // Parentheses that enclose the whole default are the constraint's own;
  // "(1)+(2)" is an expression and is wrapped like any other.
  if (EnclosedInParens(trimmed)) return trimmed.substr(1, trimmed.size() - 2);
  if (trimmed.starts_with('-')) return "((" + trimmed + "))";
  return "(" + trimmed + ")";
}

struct TPendingDefault {
  TTblData* Table;
  TFldData* Column;
  std::string Body;
};

}  // namespace

void TQuillon::ConvertMasterToMSSQL() {
  TCustomObjs& m = *MasterObjs();
  const TDatabaseType from = m.DatabaseType();
  const std::string db_char_set = m.IBServerOptions().DBCharSet();
  BeginConversion("Convert master-database to MSSQL-database...", dbMSSQL);
  m.SetDatabaseType(dbMSSQL);

  ForEachOfKind<TDmnData>(m.Dmn, [&](TDmnData& d) {
    if (d.fData == nullptr) return;
    MSSQLColumnRule(*d.fData, from, db_char_set);
    d.Description.clear();
    d.SysDataType = SystemTypeName(*d.fData);
  });

  std::vector<TPendingDefault> defaults;
  ForEachOfKind<TTblData>(m.Tbl, [&](TTblData& t) {
    for (const auto& f : t.Flds) {
      MSSQLColumnRule(*f, from, db_char_set);
      if (const std::string def = f->DefValue(); !Trim(def).empty())
        defaults.push_back({&t, f.get(), DefaultConstraintBody(def)});
    }
    t.Description.clear();
  });

  ForEachOfKind<TIdxData>(m.Idx, [](TIdxData& i) { i.Desc = false; });

  ForEachOfKind<TCtrData>(m.Ctr, [](TCtrData& c) {
    if (c.ctType() == TConstraintType::ctPKey) c.Clustered = true;
    if (c.ctType() == TConstraintType::ctFKey) WithoutCascades(c);
  });

  PlaceInSchema(m, "dbo");
  m.CompleteKeys();

  // Each default becomes a constraint of its own, filed once it is complete
  // and the model is MS SQL's: its key then names its table and column, so
  // the constraints of two columns are two objects. A column keeps its
  // default where the model refuses the constraint (a mask of the reader).
  for (const TPendingDefault& p : defaults) {
    auto c = std::make_unique<TCtrData>(&m);
    c->SetctType(TConstraintType::ctDefault);
    c->SetSchema(p.Table->Schema());
    c->SetTblName(p.Column->OwnName.empty() ? p.Table->ObjName() : p.Column->OwnName);
    c->Flds.Add(p.Column->ObjName());
    c->Body = p.Body;
    if (m.AddObj(std::move(c)) != nullptr) p.Column->SetDefValue("");
  }
}

}  // namespace qln
