// The conversion of a master model into InterBase/Firebird: names cut to what
// the server stores, types mapped onto the ones it has, defaults written as it
// reads them, default constraints folded into their columns.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/engine/convert_master.h"
#include "core/engine/quillon.h"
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
using enum TIBSQLServerVersionType;

namespace {

// Names are stored in 31 bytes of UTF-8 up to Firebird 3; a longer one is
// refused ("Name longer than database column size").
constexpr std::size_t kIBNameBytes = 31;

// The name cut to the bytes the server stores, at the last code-point
// boundary within them, so no character is split.
std::string CutIBName(std::string_view name) {
  if (name.size() <= kIBNameBytes) return std::string(name);
  std::size_t n = kIBNameBytes;
  while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return std::string(name.substr(0, n));
}

void CutKeyColumns(TKeyColumns& columns) {
  for (TKeyColumn& c : columns) {
    c.Name = CutIBName(c.Name);
    if (c.Fld != nullptr) c.Fld->SetObjName(c.Name);
  }
}

// The names of one namespace (the domains, the tables, the columns of one
// table...) as they are cut. Two objects cut to one name would make the second
// CREATE fail, or pair both with one object of the target: the user is told.
class TCutNames {
 public:
  explicit TCutNames(std::string kind) : kind_(std::move(kind)) {}

  // The cut name; `label` names the object in the warning (the name itself
  // unless given).
  std::string Cut(std::string_view name, std::string_view label = {}) {
    std::string cut = CutIBName(name);
    if (cut.empty()) return cut;
    ++count_[cut];
    if (cut != name) cut_.push_back({std::string(label.empty() ? name : label), cut});
    return cut;
  }

  void Report(const std::function<void(std::string)>& warn) const {
    for (const auto& [label, cut] : cut_)
      if (count_.at(cut) > 1)
        warn("Name cut to the 31 bytes InterBase/Firebird stores: " + kind_ + " " + label + " becomes " +
             cut + ", the name of another " + kind_ + " too");
  }

 private:
  std::string kind_;
  std::unordered_map<std::string, int> count_;
  std::vector<std::pair<std::string, std::string>> cut_;  // label, cut name
};

bool IsPlainInteger(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The character set Unicode text is stored in: UTF8 came with Firebird 2.0;
// the conversion writes UNICODE_FSS for every other server, Firebird 3 too.
std::string UnicodeCharSet(TIBSQLServerVersionType version) {
  return (version == st_Firebird_20 || version == st_Firebird_21 || version == st_Firebird_25)
             ? "UTF8"
             : "UNICODE_FSS";
}

// The types and defaults of a master of another dialect, as the server the
// script is written for takes them.
class TIBTypeMap {
 public:
  explicit TIBTypeMap(TIBSQLServerVersionType version)
      : version_(version), unicode_(UnicodeCharSet(version)) {}

  const std::string& Unicode() const { return unicode_; }

  // A default as the server reads it: without the parentheses around it;
  // the date and identifier functions of MS SQL become the server's own.
  std::string Default(std::string_view text) const {
    std::string s = StripEnclosingParens(text);
    const std::string upper = AsciiUpper(s);
    if (upper == "GETDATE()")
      return (version_ == st_InterBase_4x || version_ == st_InterBase_5x) ? "'TODAY'" : "CURRENT_DATE";
    if (upper == "NEWID()") return {};
    return s;
  }

  void Apply(TFldData& f) const {
    switch (f.FieldType) {
      case iftBit:
        // The server compares its values as numbers: a default that is no
        // plain integer (a word, or one in parentheses) is no default there.
        if (!IsPlainInteger(f.DefValue())) f.SetDefValue("");
        f.FieldType = iftSmallInt;
        break;
      case iftTinyInt:
      case iftBoolean: f.FieldType = iftSmallInt; break;
      case iftReal: f.FieldType = iftFloat; break;
      case iftDouble: f.FieldType = iftDoublePrecision; break;
      case iftNVarChar: f.CharSet = unicode_; [[fallthrough]];
      case iftVarchar:
        // A length of -1 is unbounded (VARCHAR(MAX), a PostgreSQL varchar):
        // only a text BLOB holds that.
        if (f.CharLength == -1)
          TextBlob(f);
        else
          f.FieldType = iftVarchar;
        break;
      case iftNChar:
        f.FieldType = iftChar;
        f.CharSet = unicode_;
        break;
      case iftText: TextBlob(f); break;
      case iftNText:
      case iftXml:
        TextBlob(f);
        f.CharSet = unicode_;
        break;
      case iftDateTime: f.FieldType = iftTimeStamp; break;
      case iftMoney: Numeric(f, 18, iftBigInt); break;
      case iftSmallMoney: Numeric(f, 9, iftInteger); break;
      case iftVarBinary:
      case iftImage:
        f.FieldType = iftBlob;
        f.CharLength = 0;
        break;
      case iftUniqueIdent:
        f.FieldType = iftVarchar;
        f.CharLength = f.FieldLength = 38;
        break;
      default: break;
    }
    if (const std::string def = f.DefValue(); !def.empty()) f.SetDefValue(Default(def));
    f.Collation.clear();
    f.CollationID = 0;
  }

 private:
  static void TextBlob(TFldData& f) {
    f.FieldType = iftBlob;
    f.BlobSubType = 1;
    f.CharLength = 0;
  }
  static void Numeric(TFldData& f, int precision, TDBFieldType storage) {
    f.FieldType = iftNumeric;
    f.Precision = precision;
    f.Scale = 4;
    f.NumericFieldType = storage;
  }

  TIBSQLServerVersionType version_;
  std::string unicode_;
};

}  // namespace

void TQuillon::ConvertMasterToIB() {
  TCustomObjs& m = *MasterObjs();
  const TDatabaseType from = m.DatabaseType();
  BeginConversion("Convert master-database to IB/FB-database...", dbInterBase);
  const TIBTypeMap map(RenderSettings().IBServerVersion);
  const auto warn = [this](std::string text) { ConversionWarning(std::move(text)); };
  m.SetDatabaseType(dbInterBase);

  TCutNames domains("domain");
  ForEachOfKind<TDmnData>(m.Dmn, [&](TDmnData& d) {
    d.SetObjName(domains.Cut(d.ObjName()));
    d.SetSchema("");
    if (d.fData == nullptr) return;
    if (d.XmlSchemaCollection()) {
      d.fData->FieldType = iftBlob;
      d.fData->BlobSubType = 1;
    }
    map.Apply(*d.fData);
  });
  domains.Report(warn);

  TCutNames tables("table");
  ForEachOfKind<TTblData>(m.Tbl, [&](TTblData& t) {
    t.SetObjName(tables.Cut(t.ObjName()));
    t.SetSchema("");
    TCutNames columns("column");
    for (const auto& f : t.Flds) {
      f->SetObjName(columns.Cut(f->ObjName(), t.ObjName() + "." + f->ObjName()));
      f->OwnName = t.ObjName();
      if (f->FieldType == iftSysName || (from == dbMSSQL && SameTextAscii(f->DomainName, "SYSNAME"))) {
        // The MS SQL type of object names: a Unicode string of 256 characters.
        f->FieldType = iftVarchar;
        f->CharLength = f->FieldLength = 256;
        f->CharSet = map.Unicode();
        f->DomainName.clear();
      } else if (!f->DomainName.empty()) {
        f->DomainName = CutIBName(f->DomainName);
      }
      f->SetDomainSchema({});
      map.Apply(*f);
    }
    columns.Report(warn);
  });
  tables.Report(warn);
  // The default constraints below find their tables under the new names.
  m.Tbl.Rekey();

  TCutNames constraints("constraint");
  ForEachOfKind<TCtrData>(m.Ctr, [&](TCtrData& c) {
    c.SetObjName(constraints.Cut(c.ObjName()));
    c.SetSchema("");
    c.SysName = CutIBName(c.SysName);
    c.SetTblName(CutIBName(c.TblName()));
    c.SetRefTblName(CutIBName(c.RefTblName()));
    c.SetRefSchema("");
    CutKeyColumns(c.Flds);
    CutKeyColumns(c.RefFlds);
    if (c.ctType() != TConstraintType::ctDefault || c.Flds.Empty()) return;
    // The server has no default constraints: the default goes to its column,
    // and the constraint is never written.
    if (TTblData* table = FindTable(m, "", c.TblName()))
      if (TFldData* column = FindColumn(*table, c.Flds[0].Name)) {
        column->SetDefValue(c.Body);
        if (const std::string def = column->DefValue(); !def.empty()) column->SetDefValue(map.Default(def));
        c.SetObjCreated(true);
      }
  });
  constraints.Report(warn);

  TCutNames indexes("index");
  ForEachOfKind<TIdxData>(m.Idx, [&](TIdxData& i) {
    i.SetObjName(indexes.Cut(i.ObjName()));
    i.SetSchema("");
    i.TblName = CutIBName(i.TblName);
    CutKeyColumns(i.Flds);
  });
  indexes.Report(warn);

  m.CompleteKeys();
}

}  // namespace qln
