// The InterBase/Firebird column alterer and the type-compatibility rule it
// decides by.
//
// Two routes change a column's type: ALTER TABLE ... ALTER COLUMN ... TYPE,
// which the server checks and which leaves the data intact, and direct updates
// of RDB$FIELDS and RDB$RELATION_FIELDS, for the servers without that statement
// (InterBase 4 and 5) and for conversions the statement refuses (narrowing, a
// number to a timestamp) when the user allows them. Firebird 3 refuses every
// write to a system table: there each change is written with the DDL Firebird 3
// has for it, and a change it has none for becomes a comment, never a statement
// that would fail.
//
// The names of the table and column go into the system-table statements as
// string literals, quotes doubled, so a name with a quote cannot end the
// literal early.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/engine/alter_column.h"
#include "core/engine/column_alteration.h"
#include "core/engine/quillon.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/options/ib_options.h"
#include "core/script/sql_exec.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

using enum TDBFieldType;
using enum TIBSQLServerVersionType;

namespace {

bool IsStringType(TDBFieldType t) {
  return IsOneOf(t, {iftVarchar, iftChar, iftCstring});
}

bool IsDoubleType(TDBFieldType t) {
  return IsOneOf(t, {iftDoublePrecision, iftDouble});
}

bool IsNumericType(TDBFieldType t) {
  return IsOneOf(t, {iftNumeric, iftDecimal});
}

// A name or text as an InterBase string literal: 'O''Brien'.
using ib_alter::Lit;
using ib_alter::Num;

// NUMERIC and DECIMAL count as the integer or floating type that stores them.
TDBFieldType StorageType(const TFldData& f) {
  if (IsNumericType(f.FieldType) && f.NumericFieldType != iftUnknown) return f.NumericFieldType;
  return f.FieldType;
}

// One column change of InterBase/Firebird: the shared conventions, the
// engine's settings and the statement parts every step shares.
class TColumnChange : public TColumnAlteration {
 public:
  TColumnChange(TQuillon& quillon, TTblData& table, TFldData& m, TFldData& t)
      : TColumnAlteration(quillon, table, m, t) {
    const TIBComparerOptions& ib = quillon.IBServerOptions();
    Version = ib.SQLServerVersion;
    Allowed = ib.IBCompareOptions().AllowDataTypeConversion;
    CharsetCompare = ib.IBCompareOptions().FldCharsetCompare;
  }

  TIBSQLServerVersionType Version;
  bool Allowed;         // conversions ALTER cannot make may go through the system tables
  bool CharsetCompare;  // character sets and collations count as differences

  // InterBase 4 and 5 have no ALTER COLUMN ... TYPE.
  bool OldVersion() const { return Version == st_InterBase_4x || Version == st_InterBase_5x; }
  // Firebird 3 refuses writes to the system tables.
  bool Firebird3() const { return Version == st_Firebird_30; }
  // The target database keeps the precision column and 64-bit integers (ODS 10 on).
  bool TargetODS_GE10() const {
    const TCustomObjs* target = Q.TargetObjs();
    return target != nullptr ? target->IBServerOptions().ODS_GE10() : Q.IBServerOptions().ODS_GE10();
  }

  std::string AlterColumn() const { return "ALTER TABLE " + QTable() + " ALTER COLUMN " + QColumn(); }
  std::string AlterType() const { return AlterColumn() + " TYPE " + M.FieldTypeDef(); }

  // "  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE ... )": the column's field source.
  std::string WhereFieldSource() const {
    return "  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
           "  WHERE RDB$FIELD_NAME=" +
           Lit(ColumnName) + " AND RDB$RELATION_NAME=" + Lit(TableName) + ")";
  }
  std::string WhereFieldSourceSpaced() const {
    return "  WHERE RDB$FIELD_NAME = (SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
           "  WHERE RDB$FIELD_NAME = " +
           Lit(ColumnName) + " AND RDB$RELATION_NAME = " + Lit(TableName) + ")";
  }
  // "WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'": the column's own row.
  std::string WhereColumn() const {
    return "WHERE RDB$FIELD_NAME=" + Lit(ColumnName) + " AND RDB$RELATION_NAME=" + Lit(TableName);
  }

  // Firebird 3 has no statement for this change and refuses the system-table
  // update: the script says so and changes nothing.
  void NotOnFirebird3(std::string_view what, std::string_view wanted) const {
    TStatement* comment = Comment(T, NotOnFirebird3Text(what, wanted));
    Warn("DataType conversion not supported by Firebird 3: " + std::string(what) + " " + Where(), comment);
  }
};

// ---- Steps of IBAlterColumn

void TypeChange(TColumnChange& c) {
  const int cmp = CompareFieldTypes(c.M, c.T);
  const bool float_timestamp =
      (IsOneOf(c.M.FieldType, {iftFloat, iftDoublePrecision, iftDouble}) && c.T.FieldType == iftTimeStamp) ||
      (IsOneOf(c.T.FieldType, {iftFloat, iftDoublePrecision, iftDouble}) && c.M.FieldType == iftTimeStamp);
  if (c.OldVersion()) {
    // Without ALTER COLUMN ... TYPE only the system tables can change a type;
    // an unsafe conversion goes that way only when the user allows it.
    if (c.Allowed || cmp >= 0) IBSysTablesAlterColumn(c.Q, c.Table, c.M, c.T);
  } else if (float_timestamp) {
    IBSysTablesAlterColumn(c.Q, c.Table, c.M, c.T);
  } else if (c.Allowed) {
    if (cmp == -1)
      IBSysTablesAlterColumn(c.Q, c.Table, c.M, c.T);
    else
      IBAlterColumnType(c.Q, c.Table, c.M, c.T);
  } else if (cmp == -1) {
    c.Comment(c.T, "WARNING:\r\nCannot perform safe conversion of " + c.QTable() + "." + c.QColumn() +
                       " datatype from " + c.T.FieldTypeDef() + " to " + c.M.FieldTypeDef());
  } else {
    IBAlterColumnType(c.Q, c.Table, c.M, c.T);
  }
}

void DomainSwap(TColumnChange& c) {
  if ((c.OldVersion() || c.Allowed) && !c.Firebird3()) {
    TStatement* st = c.Add("UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_SOURCE=" + Lit(c.M.DomainName) + " " +
                           c.WhereColumn() + "\r\n");
    c.Warn("DataType conversion: replace DOMAIN /" + c.TableName + " (" + c.ColumnName + ")" + "/", st);
  } else if (CompareFieldTypes(c.M, c.T) == -1) {
    // The server refuses ALTER COLUMN ... TYPE to a domain of a narrower type.
    c.Comment(c.T, "DataType conversion not supported: \r\n" + c.AlterType());
  } else {
    // ALTER COLUMN ... TYPE domain is Firebird 3's way too.
    IBAlterColumnType(c.Q, c.Table, c.M, c.T);
  }
  c.FlagViews();
}

// A computed column is dropped and added again: its expression cannot be altered.
void ComputedChange(TColumnChange& c) {
  c.Comment(c.M, "Alter Field (Computed)...");
  c.T.DropDependDef();
  c.M.SetObjCreated(false);
  c.M.CreateDependDef();
  c.FlagViews();
}

void LengthChange(TColumnChange& c) {
  c.Comment(c.M, "Alter Field (Length): from " + Num(c.T.CharLength) + " to " + Num(c.M.CharLength) + "...");
  if (c.OldVersion()) {
    TStatement* st = c.Add("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=" + Num(c.M.FieldLength) +
                           ", RDB$CHARACTER_LENGTH=" + Num(c.M.CharLength) +
                           "\r\n"
                           "  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
                           "  WHERE RDB$RELATION_NAME=" +
                           Lit(c.TableName) + " AND  RDB$FIELD_NAME=" + Lit(c.ColumnName) + ")\r\n");
    c.Warn("DataType conversion: field LENGTH change " + c.Where() + " from " + Num(c.T.CharLength) + " to " +
               Num(c.M.CharLength),
           st);
  } else {
    IBAlterColumnType(c.Q, c.Table, c.M, c.T);
  }
  c.FlagViews();
}

void CharsetChange(TColumnChange& c) {
  const bool m_none = c.M.CharSet.empty() || SameTextAscii(c.M.CharSet, "NONE");
  const bool to_none = m_none && !SameTextAscii(c.T.CharSet, "NONE");
  if (c.Firebird3() && (to_none || !m_none)) {
    // ALTER COLUMN ... TYPE takes a CHARACTER SET clause on Firebird 3 but
    // leaves the column's character set as it was.
    c.NotOnFirebird3("character set", "CHARACTER SET " + (m_none ? std::string("NONE") : c.M.CharSet));
    return;
  }
  TStatement* st = nullptr;
  if (to_none) {
    c.T.DoBeforeDrop();
    st = c.Add(
        "UPDATE RDB$FIELDS SET RDB$Character_Set_ID = NULL\r\n"
        "  WHERE RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
        "  WHERE RDB$RELATION_NAME=" +
        Lit(c.TableName) + " and RDB$FIELD_NAME=" + Lit(c.ColumnName) + ")\r\n");
  } else if (!m_none) {
    c.T.DoBeforeDrop();
    st = c.Add(
        "UPDATE RDB$FIELDS SET RDB$Character_Set_ID =\r\n"
        "(Select C.Rdb$Character_Set_ID from Rdb$Character_Sets C\r\n"
        "where C.Rdb$Character_Set_Name=" +
        Lit(c.M.CharSet) + ")\r\n" + c.WhereFieldSource() + "\r\n");
  }
  c.Warn("DataType conversion: Charset difference " + c.Where(), st);
  c.FlagViews();
}

void CollationChange(TColumnChange& c) {
  if (c.Firebird3()) {
    // ALTER COLUMN ... TYPE ... COLLATE is refused by Firebird 3.
    c.NotOnFirebird3("collation",
                     c.M.Collation.empty() ? std::string("default collation") : "COLLATE " + c.M.Collation);
    return;
  }
  if (!c.M.Collation.empty()) {
    std::string charset = c.M.DefaultCharSet();
    if (charset.empty()) charset = "NONE";  // a database without a default character set
    TStatement* st = c.Add(
        "UPDATE RDB$RELATION_FIELDS SET RDB$Collation_ID =\r\n"
        "(Select C.Rdb$Collation_ID from Rdb$Collations C\r\n"
        "where C.Rdb$Collation_Name=" +
        Lit(c.M.Collation) +
        "\r\n"
        " and C.Rdb$Character_Set_ID = (select Rdb$Character_Set_ID from Rdb$character_Sets where "
        "Rdb$character_set_name = " +
        Lit(charset) + "))\r\n  " + c.WhereColumn() + "\r\n");
    c.Warn("DataType conversion: Collation difference (replace) " + c.Where(), st);
  } else {
    TStatement* st =
        c.Add("UPDATE RDB$RELATION_FIELDS SET RDB$Collation_ID = Null\r\n  " + c.WhereColumn() + "\r\n");
    c.Warn("DataType conversion: Collation difference (clear) " + c.Where(), st);
  }
  c.FlagViews();
}

void BlobSubTypeChange(TColumnChange& c) {
  if (c.Firebird3()) {
    c.NotOnFirebird3("blob SUB_TYPE", "SUB_TYPE " + Num(c.M.BlobSubType));
    return;
  }
  TStatement* st = c.Add("UPDATE RDB$FIELDS SET RDB$FIELD_SUB_TYPE = " + Num(c.M.BlobSubType) + "\r\n" +
                         c.WhereFieldSource() + "\r\n");
  c.Warn("DataType conversion: Blob SUB_TYPE " + c.Where(), st);
}

void BlobSegSizeChange(TColumnChange& c) {
  if (c.Firebird3()) {
    c.NotOnFirebird3("blob SEGMENT_SIZE", "SEGMENT SIZE " + Num(c.M.BlobSegSize));
    return;
  }
  TStatement* st = c.Add("UPDATE RDB$FIELDS SET RDB$SEGMENT_LENGTH = " + Num(c.M.BlobSegSize) + "\r\n" +
                         c.WhereFieldSource() + "\r\n");
  c.Warn("DataType conversion: Blob SEGMENT_SIZE " + c.Where(), st);
}

void NullabilityChange(TColumnChange& c) {
  c.Comment(c.M, "Alter Field (Null / Not Null)...");
  TStatement* st =
      c.Add(IBNullabilityDef(c.Version, c.QTable(), c.QColumn(), c.TableName, c.ColumnName, c.M.Nullable));
  c.Warn("DataType conversion: Nullable difference " + c.Where(), st);
  // The flag is written without a look at the rows: NULLs left in the column
  // stay, and a restore of the database then fails on them.
  if (!c.Firebird3() && !c.M.Nullable)
    c.Warn("NOT NULL set in the system tables without checking the rows: make sure " + c.Where() +
               " holds no NULLs before the script runs",
           st);
}

void DefaultChange(TColumnChange& c) {
  const std::string def = c.M.DefValue();
  // Firebird 2 has SET/DROP DEFAULT; Firebird 3 has it too and refuses the
  // system-table route below. Firebird 3 changes a default with what depends
  // on the column in place (computed columns, indexes, keys stay).
  if (c.Version == st_Firebird_20 || c.Version == st_Firebird_21 || c.Version == st_Firebird_25 ||
      c.Firebird3()) {
    if (!c.Firebird3()) c.T.DoBeforeDrop();
    c.Add(c.AlterColumn() + " " + (def.empty() ? std::string("DROP DEFAULT") : "SET DEFAULT " + def));
    return;
  }
  // Older servers have no statement for a column's default: a temporary domain
  // is given the default, and the column copies its stored default from it.
  auto temp = std::make_unique<TFldData>(c.M.Objs());
  if (const TFldData* dmn = c.M.DmnFldData())
    temp->Assign(*dmn);
  else
    temp->Assign(c.M);
  if (temp->FieldType == iftDomain) {
    // A domain the master model does not hold: no type to give the temporary
    // domain, and CREATE DOMAIN over a domain name would not run.
    TStatement* comment = c.Comment(
        c.M, "DEFAULT difference not changed: domain " + c.Q.QuoteIdent(c.M.DomainName) + " unknown");
    c.Warn("DataType conversion: DEFAULT difference " + c.Where(), comment);
    return;
  }
  temp->SetObjName("QXTXXX");
  temp->SetDefValue(def);
  c.Add("CREATE DOMAIN " + temp->Def());
  // The warning points at the copy of the default, the statement that matters.
  TStatement* copy = c.Add(
      "UPDATE RDB$RELATION_FIELDS SET RDB$DEFAULT_SOURCE=\r\n"
      "(SELECT RDB$DEFAULT_SOURCE FROM RDB$FIELDS where RDB$FIELD_NAME='QXTXXX'),\r\n"
      "RDB$DEFAULT_VALUE=\r\n"
      "(SELECT RDB$DEFAULT_VALUE FROM RDB$FIELDS where RDB$FIELD_NAME='QXTXXX')\r\n" +
      c.WhereColumn());
  c.Add("DROP DOMAIN QXTXXX");
  if (c.M.DomainName.empty())
    c.Add(
        "UPDATE RDB$FIELDS SET RDB$DEFAULT_VALUE = NULL,\r\n"
        "RDB$DEFAULT_SOURCE = '' WHERE RDB$FIELD_NAME =\r\n"
        "(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS\r\n"
        "WHERE RDB$FIELD_NAME = " +
        Lit(c.ColumnName) + " AND RDB$RELATION_NAME = " + Lit(c.TableName) + ")");
  c.Warn("DataType conversion: DEFAULT difference " + c.Where(), copy);
}

void DomainAdded(TColumnChange& c, const TFldData& dmn) {
  const int cmp = CompareFieldTypes(dmn, c.T);
  if (c.Allowed) {
    if (cmp == -1 || c.OldVersion())
      IBSysTablesAlterColumn(c.Q, c.Table, c.M, c.T);
    else
      IBAlterColumnType(c.Q, c.Table, c.M, c.T);
  } else if (cmp == -1) {
    c.Comment(c.T, "DataType conversion not supported: \r\n" + c.AlterType());
  } else if (c.OldVersion()) {
    IBSysTablesAlterColumn(c.Q, c.Table, c.M, c.T);
  } else {
    IBAlterColumnType(c.Q, c.Table, c.M, c.T);
  }
}

// ---- The system-table type change of two columns without domains

// The UPDATE RDB$FIELDS that gives the column m's type; empty for a type the
// system tables cannot be given this way.
std::string SysTablesTypeUpdate(const TColumnChange& c) {
  const TFldData& m = c.M;
  auto simple = [&c](int length, int code) {
    return "UPDATE RDB$FIELDS SET\r\n RDB$FIELD_LENGTH=" + Num(length) + ", RDB$FIELD_TYPE=" + Num(code) +
           "\r\n" + c.WhereFieldSource();
  };
  auto text = [&c, &m](int code) {
    return "UPDATE RDB$FIELDS SET\r\n RDB$FIELD_LENGTH=" + Num(m.FieldLength) +
           ", RDB$CHARACTER_LENGTH=" + Num(m.CharLength) + ",\r\n RDB$FIELD_TYPE=" + Num(code) + "\r\n" +
           c.WhereFieldSource() + "\r\n";
  };
  auto temporal = [&c](int length, int code) {
    return "UPDATE RDB$FIELDS\r\n SET RDB$FIELD_LENGTH=" + Num(length) +
           ",\r\n  RDB$FIELD_TYPE = " + Num(code) + "\r\n" + c.WhereFieldSourceSpaced() + "\r\n";
  };
  switch (m.FieldType) {
    case iftDoublePrecision:
    case iftDouble: return simple(8, 27);
    case iftFloat: return simple(4, 10) + "\r\n";
    case iftBigInt: return simple(8, 16);
    case iftInteger: return simple(4, 8);
    case iftSmallInt: return simple(2, 7);
    case iftVarchar: return m.FieldLength != 0 ? text(37) : std::string();
    case iftChar: return m.FieldLength != 0 ? text(14) : std::string();
    case iftBlob:
      return "UPDATE RDB$FIELDS\r\n SET RDB$FIELD_LENGTH=8,\r\n RDB$FIELD_TYPE=261, RDB$FIELD_SUB_TYPE=" +
             Num(m.BlobSubType) + "\r\n" + c.WhereFieldSource() + "\r\n";
    case iftDate:
      // Dialect 1's DATE holds a time as well: it is stored as a timestamp.
      return c.Q.IBServerOptions().SQLDialect == 1 ? temporal(8, 35) : temporal(4, 12);
    case iftTime: return temporal(4, 13);
    case iftTimeStamp: return temporal(8, 35);
    case iftNumeric:
    case iftDecimal: {
      int length = 8;
      int code = 27;
      if (m.Precision <= 4) {
        length = 2;
        code = 7;
      } else if (m.Precision <= 9) {
        length = 4;
        code = 8;
      } else if (c.TargetODS_GE10()) {
        code = 16;
      }
      // RDB$FIELD_PRECISION exists from ODS 10 on; naming it on an older
      // database makes the statement fail.
      std::string precision = c.TargetODS_GE10() ? "RDB$FIELD_PRECISION=" + Num(m.Precision) + ", " : "";
      return "UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=" + Num(length) + ", RDB$FIELD_TYPE=" + Num(code) +
             ",\r\nRDB$CHARACTER_LENGTH=0, " + precision + "RDB$FIELD_SCALE=" + Num(-m.Scale) +
             ", RDB$FIELD_SUB_TYPE=" + (m.FieldType == iftNumeric ? "1" : "2") + "\r\n" +
             c.WhereFieldSource();
    }
    default: return {};
  }
}

void SysTablesTypeChange(TColumnChange& c) {
  const TFldData& m = c.M;
  const TFldData& t = c.T;
  const std::string heading =
      "Alter Field: " + c.QTable() + "." + c.QColumn() + ": (" + t.TypeDef() + " -> " + m.TypeDef() + ")";
  TStatement* comment = c.Comment(m, heading);
  bool any = false;
  TStatement* first = nullptr;  // the first update: what the warning concerns
  auto add = [&c, &any, &first](const std::string& text) {
    if (text.empty()) return;
    TStatement* st = c.Add(text);
    if (first == nullptr) first = st;
    any = true;
  };
  add(SysTablesTypeUpdate(c));
  if (IsNumericType(m.FieldType) && IsNumericType(t.FieldType)) {
    if (m.Scale != t.Scale) {
      add("UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = " + Num(-m.Scale) + "\r\n" + c.WhereFieldSourceSpaced() +
          "\r\n");
      c.FlagViews();
    }
    if (m.Precision != t.Precision && c.TargetODS_GE10())
      add("UPDATE RDB$FIELDS SET RDB$FIELD_PRECISION = " + Num(m.Precision) + "\r\n" +
          c.WhereFieldSourceSpaced() + "\r\n");
  }
  if (m.ArrayBoundsDiff(t)) {
    if (m.ArrayBounds().size() == t.ArrayBounds().size()) {
      for (std::size_t i = 0; i < m.ArrayBounds().size(); ++i) {
        if (m.ArrayBounds()[i] == t.ArrayBounds()[i]) continue;
        add("update rdb$field_dimensions set rdb$lower_bound = " + Num(m.ArrayBounds()[i].Lower) +
            ", rdb$upper_bound = " + Num(m.ArrayBounds()[i].Upper) +
            "\r\n"
            "where rdb$field_name = (select rdb$field_source from rdb$relation_fields\r\n"
            "where rdb$relation_name = " +
            Lit(c.TableName) + " and rdb$field_name = " + Lit(c.ColumnName) +
            ")\r\nand rdb$dimension = " + Num(static_cast<std::int64_t>(i)));
      }
    } else {
      c.Comment(m, "Array conversion - not supported: " + c.QTable() + "(" + c.QColumn() + ")");
    }
  }
  c.Warn(heading, first != nullptr ? first : comment);
  if (any) c.FlagViews();
}

}  // namespace

// ---- Shared with the domain alteration

std::string NotOnFirebird3Text(std::string_view what, std::string_view wanted) {
  std::string text = "Not changed: Firebird 3 refuses updates of system tables (" + std::string(what) + ")";
  if (!wanted.empty()) text += ":\r\n" + std::string(wanted);
  return text;
}

// ---- Type compatibility

int CompareFieldTypes(const TFldData& newFld, const TFldData& oldFld) {
  const TFldData* n = &newFld;
  const TFldData* o = &oldFld;
  if (newFld.FieldType == iftDomain && (n = newFld.DmnFldData()) == nullptr) return 1;
  if (oldFld.FieldType == iftDomain && (o = oldFld.DmnFldData()) == nullptr) return 1;
  if (n->ArrayBoundsDiff(*o)) return -1;

  if (n->FieldType == o->FieldType && n->NumericFieldType == o->NumericFieldType) {
    if (!IsOneOf(n->FieldType, {iftVarchar, iftChar})) return 0;
    if (o->CharLength < n->CharLength) return 1;
    return o->CharLength > n->CharLength ? -1 : 0;
  }
  const TDBFieldType nt = StorageType(*n);
  const TDBFieldType ot = StorageType(*o);
  const bool n_double = IsDoubleType(nt);
  switch (ot) {
    case iftInteger: return (nt == iftFloat || n_double || nt == iftSmallInt) ? -1 : 1;
    case iftBigInt: return (nt == iftInteger || nt == iftFloat || n_double || nt == iftSmallInt) ? -1 : 1;
    case iftFloat: return n_double ? 1 : -1;
    case iftDoublePrecision:
    case iftDouble: return -1;
    case iftVarchar:
    case iftChar: return IsOneOf(nt, {iftVarchar, iftChar}) ? 1 : -1;
    case iftBlob: return -1;
    case iftSmallInt: return (nt == iftInteger || nt == iftBigInt || nt == iftFloat || n_double) ? 1 : -1;
    default: return 1;
  }
}

// ---- The alterer

void IBAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, bool& Changed, TFldData& TFld) {
  TColumnChange c(Quillon, Table, MFld, TFld);
  const TFldData& m = MFld;
  const TFldData& t = TFld;

  // The first of these four that applies.
  if (m.FieldTypeDef() != t.FieldTypeDef() && !m.Computed() && !t.Computed() && m.FieldType != iftDomain) {
    TypeChange(c);
  } else if (m.FieldType == iftDomain && t.FieldType == iftDomain && m.DomainName != t.DomainName) {
    DomainSwap(c);
  } else if (m.Body != t.Body) {
    // Also a computed column that becomes a stored one: it has no stored type
    // to alter, so it is made anew.
    ComputedChange(c);
    Changed = true;
    return;  // the new column has the whole master definition
  } else if (m.CharLength != t.CharLength && !m.Computed() && IsStringType(m.FieldType) &&
             t.FieldType == m.FieldType) {
    LengthChange(c);
    Changed = true;
  } else if (c.CharsetCompare && m.CharSet != t.CharSet &&
             IsOneOf(m.FieldType, {iftVarchar, iftChar, iftBlob, iftCstring})) {
    CharsetChange(c);
  }

  // Then each that applies.
  if (c.CharsetCompare && m.Collation != t.Collation && !m.Computed() && m.IsCharType()) CollationChange(c);
  if (m.FieldType == iftBlob && t.FieldType == iftBlob) {
    if (m.BlobSubType != t.BlobSubType) BlobSubTypeChange(c);
    if (m.BlobSegSize != t.BlobSegSize && m.BlobSegSize != 0) BlobSegSizeChange(c);
  }
  if (m.FieldType == iftUnknown && t.FieldType == iftUnknown && m.DomainName != t.DomainName)
    c.Warn("-- Table: " + c.TableName + " Field: " + c.ColumnName + " [Domain-defined Field's difference]",
           nullptr);
  if (m.Nullable != t.Nullable && !m.Computed()) {
    NullabilityChange(c);
    Changed = true;
  }
  if (m.DefValue() != t.DefValue() && !m.Computed()) DefaultChange(c);
  if (!m.DomainName.empty() && t.DomainName.empty())
    if (const TFldData* dmn = m.DmnFldData()) DomainAdded(c, *dmn);
}

void IBAlterColumnType(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld) {
  TColumnChange c(Quillon, Table, MFld, TFld);
  const TFldData& m = MFld;
  if (m.FieldTypeDef() == TFld.FieldTypeDef()) return;

  // Lengths and blob-ness as stored: a domain-based column has its domain's.
  auto char_length = [](const TFldData& f) {
    std::int32_t n = IsStringType(f.FieldType) && !f.Computed() ? f.CharLength : 0;
    if (const TFldData* dmn = f.DmnFldData(); dmn != nullptr && IsStringType(dmn->FieldType))
      n = dmn->CharLength;
    return n;
  };
  auto is_blob = [](const TFldData& f) {
    const TFldData* dmn = f.DmnFldData();
    return f.FieldType == iftBlob || (dmn != nullptr && dmn->FieldType == iftBlob);
  };
  // The server changes the type of no array column, whatever the bounds.
  auto is_array = [](const TFldData& f) {
    const TFldData* dmn = f.DmnFldData();
    return !f.ArrayBounds().empty() || (dmn != nullptr && !dmn->ArrayBounds().empty());
  };
  const std::int32_t m_len = char_length(m);
  const std::int32_t t_len = char_length(TFld);

  // The statement the warning concerns: the ALTER, or the comment in its
  // place; nil when the system-table route wrote its own.
  TStatement* st = nullptr;
  if (is_blob(m) || is_blob(TFld)) {
    st = c.Comment(TFld, "BLOB-datatype conversion not supported:\r\n" + c.AlterType());
  } else if (m_len > 0 && t_len > 0 && m_len < t_len) {
    if (c.Allowed)
      IBSysTablesAlterColumn(Quillon, Table, MFld, TFld);
    else
      st = c.Comment(TFld, "String-length truncation not supported:\r\n" + c.AlterType());
  } else {
    TFld.DoBeforeDrop();
    if (c.Allowed && m.FieldType == iftSmallInt && TFld.FieldType == iftInteger)
      IBSysTablesAlterColumn(Quillon, Table, MFld, TFld);
    else if (m.ArrayBoundsDiff(TFld) || is_array(m) || is_array(TFld))
      st = c.Comment(TFld, "Array conversion not supported:\r\n" + c.AlterType());
    else
      st = c.Add(c.AlterType());
  }
  c.Warn("DataType conversion: " + TFld.FieldTypeDef() + " -> " + m.FieldTypeDef() + " /" + c.TableName +
             "(" + c.ColumnName + ")" + "/",
         st);
}

void IBSysTablesAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld) {
  TColumnChange c(Quillon, Table, MFld, TFld);
  const bool m_domain = !MFld.DomainName.empty();
  const bool t_domain = !TFld.DomainName.empty();
  if (m_domain && t_domain) return;
  if (!m_domain && !t_domain && (MFld.FieldTypeDef() == TFld.FieldTypeDef() || MFld.Computed())) return;
  if (c.Firebird3()) {
    // Every conversion that comes here is one ALTER COLUMN ... TYPE refuses.
    c.NotOnFirebird3("data type", c.AlterType());
    return;
  }

  if (m_domain) {
    TStatement* st = c.Add("Update rdb$Relation_Fields set Rdb$Field_Source = " + Lit(MFld.DomainName) +
                           "\r\n" + c.WhereColumn());
    c.Warn("SimpleType > Domain conversion", st);
    c.FlagViews();
    return;
  }
  if (t_domain) {
    // The column takes the field source of a temporary column of m's type. The
    // temporary column is nullable: NOT NULL belongs to the column's own row,
    // not to the field source, and would only make the ADD fail on a filled table.
    TFldData temp(MFld.Objs());
    temp.Assign(MFld);
    temp.SetObjName("QXTTEMP");
    temp.Nullable = true;
    c.Add("Alter Table " + c.QTable() + " ADD " + temp.Def());
    TStatement* st = c.Add(
        "Update Rdb$Relation_Fields Set Rdb$Field_Source=\r\n"
        "(Select R.Rdb$Field_Source from Rdb$Relation_Fields R\r\n"
        "where R.Rdb$Relation_Name = " +
        Lit(c.TableName) + " and R.Rdb$Field_Name='QXTTEMP')\r\n" + c.WhereColumn());
    c.Add("Alter Table " + c.QTable() + " DROP " + "QXTTEMP");
    c.Warn("Domain > SimpleType conversion", st);
    c.FlagViews();
    return;
  }
  SysTablesTypeChange(c);
}

}  // namespace qln
