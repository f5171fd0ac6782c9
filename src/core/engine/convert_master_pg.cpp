// The conversion of a master model into PostgreSQL: plain names in lower case
// (names that must stay quoted keep their letters), everything in schema
// public unless it has a schema, PostgreSQL's types and its date defaults.
#include <string>
#include <string_view>

#include "core/engine/convert_master.h"
#include "core/engine/quillon.h"
#include "core/keywords/quoting.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/key_columns.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;
using enum TDBFieldType;

namespace {

// A name that SQL Anywhere writes without quotes (letters, digits and a few
// signs, no keyword) is written in lower case; any other keeps its letters and
// is quoted when written.
class TPGNames {
 public:
  explicit TPGNames(TIBSQLServerVersionType ib_version) : ib_version_(ib_version) {}
  std::string operator()(std::string_view name) const {
    if (DialectQuoteIdent(name, dbSybaseASA, ib_version_, 3) == name) return AsciiLower(name);
    return std::string(name);
  }
  void Columns(TKeyColumns& columns) const {
    for (TKeyColumn& c : columns) {
      c.Name = (*this)(c.Name);
      if (c.Fld != nullptr) c.Fld->SetObjName(c.Name);
    }
  }

 private:
  TIBSQLServerVersionType ib_version_;
};

// An INTEGER holds 9 digits and a BIGINT 18; a NUMBER with more, or without
// a precision, needs NUMERIC to keep its values.
TDBFieldType WholeNumberType(const TFldData& f) {
  if (f.Precision > 0 && f.Precision <= 9) return iftInteger;
  if (f.Precision > 9 && f.Precision <= 18) return iftBigInt;
  return iftNumeric;
}

void PGColumnRule(TFldData& f) {
  f.CharSet.clear();
  f.Collation.clear();
  MakeStored(f);
  switch (f.FieldType) {
    case iftVarChar2: f.FieldType = iftVarchar; break;
    case iftLongText: f.FieldType = iftText; break;
    case iftBlob: f.FieldType = f.BlobSubType == 1 ? iftText : iftByteA; break;
    case iftNumber: f.FieldType = f.Scale != 0 ? iftNumeric : WholeNumberType(f); break;
    // Words PostgreSQL has not (MS SQL's, MS Access's and ODBC sources' types):
    // its texts are all in the database's encoding, its smallest integer has
    // two bytes, and binaries are byte arrays of any length.
    case iftNVarChar: f.FieldType = iftVarchar; break;
    case iftNChar: f.FieldType = iftChar; break;
    case iftLongVarchar: f.FieldType = iftText; break;
    case iftTinyInt: f.FieldType = iftSmallInt; break;
    case iftDouble: f.FieldType = iftDoublePrecision; break;
    case iftBinary:
    case iftVarBinary:
      f.FieldType = iftByteA;
      f.CharLength = 0;
      break;
    default: break;
  }
  KeepPrecisionOfExactNumbers(f);
}

// The date defaults of InterBase/Firebird (and the standard words) as
// PostgreSQL writes them.
void PGDateDefault(TFldData& f) {
  const std::string upper = AsciiUpper(Trim(f.DefValue()));
  if (upper == "CURRENT_TIMESTAMP" || upper == "'NOW'")
    f.SetDefValue("current_timestamp");
  else if (upper == "CURRENT_DATE" || upper == "'TODAY'")
    f.SetDefValue("current_date");
}

}  // namespace

void TQuillon::ConvertMasterToPGSQL() {
  TCustomObjs& m = *MasterObjs();
  BeginConversion("Convert master-database to PostgreSQL-database...", dbPostgreSQL);
  const TPGNames pg_name(RenderSettings().IBServerVersion);
  m.SetDatabaseType(dbPostgreSQL);

  ForEachOfKind<TDmnData>(m.Dmn, [&](TDmnData& d) {
    d.SetObjName(pg_name(d.ObjName()));
    if (d.fData != nullptr) PGColumnRule(*d.fData);
  });

  ForEachOfKind<TTblData>(m.Tbl, [&](TTblData& t) {
    t.SetObjName(pg_name(t.ObjName()));
    for (const auto& f : t.Flds) {
      f->SetObjName(pg_name(f->ObjName()));
      f->OwnName = pg_name(f->OwnName);
      if (!f->DomainName.empty()) f->DomainName = pg_name(f->DomainName);
      PGColumnRule(*f);
      PGDateDefault(*f);
    }
  });

  ForEachOfKind<TIdxData>(m.Idx, [&](TIdxData& i) {
    i.SetObjName(pg_name(i.ObjName()));
    i.TblName = pg_name(i.TblName);
    pg_name.Columns(i.Flds);
    i.Desc = false;
  });

  ForEachOfKind<TCtrData>(m.Ctr, [&](TCtrData& c) {
    c.SetObjName(pg_name(c.ObjName()));
    c.SetTblName(pg_name(c.TblName()));
    c.SetRefTblName(pg_name(c.RefTblName()));
    pg_name.Columns(c.Flds);
    pg_name.Columns(c.RefFlds);
  });

  PlaceInSchema(m, "public");
  m.CompleteKeys();
}

}  // namespace qln
