// The InterBase/Firebird domain alteration.
//
// A domain changes with ALTER DOMAIN where the server has the statement, and
// through its row of RDB$FIELDS where it has not (InterBase 4 and 5 have no
// ALTER DOMAIN ... TYPE; no server has one for a character set, a collation or
// a blob's sub-type and segment size before Firebird 3). Firebird 3 refuses
// every write to a system table: there each change is written with the DDL
// Firebird 3 has for it, and a change it has none for becomes a comment.
// Every change that bypasses the server's checks is a warning line, with the
// statement it concerns.
//
// Names and texts go into the system-table statements as string literals,
// quotes doubled, so a name with a quote cannot end the literal early.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/engine/alter_column.h"
#include "core/engine/domain_passes.h"
#include "core/engine/quillon.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/options/ib_options.h"
#include "core/script/sql_exec.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

using enum TDBFieldType;
using enum TIBSQLServerVersionType;

namespace {

// The name of the temporary domain an old server copies a check or a default from.
constexpr std::string_view kTempDomain = "QXT$TEMP";

using ib_alter::Lit;
using ib_alter::Num;

// One domain change: the two domains, their data types, the engine's settings
// and the statement helpers every step shares.
class TDomainChange {
 public:
  TDomainChange(TQuillon& quillon, TDmnData& m, TDmnData& t)
      : Q(quillon), MD(m), TD(t), M(*m.fData), T(*t.fData) {
    const TIBComparerOptions& ib = quillon.IBServerOptions();
    Version = ib.SQLServerVersion;
    Allowed = ib.IBCompareOptions().AllowDataTypeConversion;
    CharsetCompare = ib.IBCompareOptions().FldCharsetCompare;
  }

  TQuillon& Q;
  TDmnData& MD;  // the domain wanted
  TDmnData& TD;  // the domain present
  TFldData& M;   // their data types
  TFldData& T;
  TIBSQLServerVersionType Version;
  bool Allowed;         // conversions ALTER cannot make may go through the system tables
  bool CharsetCompare;  // character sets and collations count as differences
  // The type change wrote the master's character set already (Firebird 3).
  bool CharsetWritten = false;

  // InterBase 4 and 5 have no ALTER DOMAIN ... TYPE and no SET DEFAULT.
  bool OldVersion() const { return Version == st_InterBase_4x || Version == st_InterBase_5x; }
  bool Firebird3() const { return Version == st_Firebird_30; }

  // The quoted name the statements and warnings use, and the names as literals.
  std::string Name() const { return Q.QuoteIdent(MD.ObjName()); }
  std::string MLit() const { return Lit(MD.ObjName()); }
  std::string TLit() const { return Lit(TD.ObjName()); }

  TStatement* Add(std::string_view text, const TDmnData& named) const {
    TCustomSQLExec* exec = Q.SQLExec();
    if (exec == nullptr) return nullptr;
    return exec->Add(text, TStatType::stStatement, named.ObjName(), TDbObject::dboDomain,
                     TDbOperation::odbAlter);
  }
  TStatement* Add(std::string_view text) const { return Add(text, MD); }
  TStatement* Comment(std::string_view text) const {
    TCustomSQLExec* exec = Q.SQLExec();
    return exec != nullptr ? exec->AddComment(MD.GenComment(text)) : nullptr;
  }
  // "Domain D: " + what, with the statement it concerns.
  void Warn(std::string_view what, TStatement* statement) const {
    Q.WrnScript().Add("Domain " + Name() + ": " + std::string(what), statement);
  }
  // Firebird 3 has no statement for this change and refuses the system-table
  // update: the script says so and changes nothing.
  void NotOnFirebird3(std::string_view what, std::string_view wanted, std::string_view warning) const {
    Warn(warning, Comment(NotOnFirebird3Text(what, wanted)));
  }

  // The master's type, on Firebird 3 with its character set: there a type
  // change without one gives the domain the database's character set.
  std::string TypeText() const {
    std::string s = M.FieldTypeDef();
    if (Firebird3() && M.IsCharType() && !M.CharSet.empty()) s += " CHARACTER SET " + M.CharSet;
    return s;
  }
  std::string AlterType() const { return "ALTER DOMAIN " + Name() + " TYPE " + TypeText(); }
};

// ---- The steps

// The length through RDB$FIELDS: a shrinking no ALTER makes.
void LengthUpdate(TDomainChange& c) {
  const std::string_view warning = "character length alter";
  if (c.Firebird3()) {
    c.NotOnFirebird3("character length", c.AlterType(), warning);
    return;
  }
  c.Warn(warning,
         c.Add("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=" + Num(c.M.FieldLength) +
               ", RDB$CHARACTER_LENGTH=" + Num(c.M.CharLength) + "\r\n  WHERE RDB$FIELD_NAME=" + c.TLit()));
}

// The old servers' type conversions through RDB$FIELDS.
void SysTableConversion(TDomainChange& c) {
  const TFldData& m = c.M;
  const TFldData& t = c.T;
  const std::string where = "\r\n  WHERE RDB$FIELD_NAME = " + c.MLit();
  const auto temporal = {iftDate, iftTime, iftTimeStamp};
  if (IsOneOf(m.FieldType, temporal) && IsOneOf(t.FieldType, temporal)) {
    if (c.Q.IBServerOptions().SQLDialect != 3) return;
    const char* code = m.FieldType == iftDate ? "12" : m.FieldType == iftTime ? "13" : "35";
    c.Warn("Date/Time/TimeStamp conversion",
           c.Add(std::string("UPDATE RDB$FIELDS SET RDB$FIELD_TYPE=") + code + where));
    return;
  }
  if (!IsOneOf(m.FieldType, {iftNumeric, iftDecimal}) || !IsOneOf(t.FieldType, {iftNumeric, iftDecimal}))
    return;
  if (m.Scale != t.Scale) {
    c.Comment("Alter Domain: " + c.Name() + " - scale conversion");
    c.Warn("Scale conversion", c.Add("UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = " + Num(-m.Scale) + where));
  }
  if (m.Precision != t.Precision) {
    c.Comment("Alter Domain: " + c.Name() + " - precision conversion");
    // RDB$FIELD_PRECISION exists from ODS 10 on; naming it on an older
    // database makes the statement fail.
    const TCustomObjs* target = c.Q.TargetObjs();
    const bool has_precision =
        target != nullptr ? target->IBServerOptions().ODS_GE10() : c.Q.IBServerOptions().ODS_GE10();
    TStatement* st = nullptr;
    if (has_precision) st = c.Add("UPDATE RDB$FIELDS SET RDB$FIELD_PRECISION = " + Num(m.Precision) + where);
    c.Warn("Precision conversion", st);
  }
}

// ALTER DOMAIN ... TYPE.
void TypeChange(TDomainChange& c) {
  if (c.M.FieldType == iftBlob && c.T.FieldType == iftBlob) return;
  c.TD.DoBeforeDrop();
  if (c.M.FieldTypeDef() == c.T.FieldTypeDef()) return;
  TStatement* st = c.Add(c.AlterType());
  c.CharsetWritten = c.Firebird3();
  c.Warn("DataType conversion " + c.TD.TypeDef() + " -> " + c.M.FieldTypeDef(), st);
  // Firebird 3's ALTER DOMAIN ... TYPE takes no COLLATE and gives the domain
  // its character set's default collation.
  if (c.Firebird3() && !c.M.Collation.empty())
    c.Warn("collation " + c.M.Collation +
               " lost: Firebird 3 gives a domain whose type changes the default collation "
               "of its character set",
           st);
}

// The character set.
void CharsetUpdate(TDomainChange& c) {
  const std::string_view warning = "CharSet difference";
  if (c.Firebird3()) {
    if (c.CharsetWritten) return;
    // The server changes the type of no blob or array domain.
    if (c.M.FieldType == iftBlob || !c.M.ArrayBounds().empty()) {
      c.NotOnFirebird3("character set", "CHARACTER SET " + (c.M.CharSet.empty() ? "NONE" : c.M.CharSet.str()),
                       warning);
      return;
    }
    c.Warn(warning, c.Add(c.AlterType()));
    return;
  }
  TStatement* st = nullptr;
  if (c.M.CharSet.empty() && !SameTextAscii(c.T.CharSet, "NONE")) {
    st = c.Add("Update Rdb$Fields set Rdb$Character_Set_ID = NULL\r\nwhere Rdb$Field_Name=" + c.MLit(), c.TD);
  } else if (!c.M.CharSet.empty() && !SameTextAscii(c.M.CharSet, "NONE")) {
    st = c.Add(
        "Update Rdb$Fields set Rdb$Character_Set_ID =\r\n"
        "(Select C.Rdb$Character_Set_ID from Rdb$Character_Sets C\r\n"
        "where C.Rdb$Character_Set_Name=" +
        Lit(c.M.CharSet) + ")\r\nwhere Rdb$Field_Name=" + c.MLit());
  }
  c.Warn(warning, st);
}

// The collation.
void CollationUpdate(TDomainChange& c) {
  const std::string_view warning = "Collation difference";
  if (c.Firebird3()) {
    c.NotOnFirebird3("collation",
                     c.M.Collation.empty() ? std::string("default collation") : "COLLATE " + c.M.Collation,
                     warning);
    return;
  }
  TStatement* st = nullptr;
  if (!c.M.Collation.empty())
    st = c.Add(
        "Update Rdb$Fields set Rdb$Collation_ID =\r\n"
        "(Select C.Rdb$Collation_ID from Rdb$Collations C\r\n"
        "where C.Rdb$Collation_Name=" +
        Lit(c.M.Collation) + ")\r\nwhere Rdb$Field_Name=" + c.MLit());
  else
    st = c.Add("Update Rdb$Fields set Rdb$Collation_ID = NULL\r\nwhere Rdb$Field_Name = " + c.MLit(), c.TD);
  c.Warn(warning, st);
}

// A blob's sub-type and segment size.
void BlobUpdate(TDomainChange& c) {
  const std::string where = "\r\nwhere Rdb$Field_Name=" + c.MLit();
  if (c.M.BlobSubType != c.T.BlobSubType) {
    const std::string_view warning = "Blob SUB_TYPE difference";
    if (c.Firebird3())
      c.NotOnFirebird3("blob SUB_TYPE", "SUB_TYPE " + Num(c.M.BlobSubType), warning);
    else
      c.Warn(warning, c.Add("Update Rdb$Fields set RDB$FIELD_SUB_TYPE = " + Num(c.M.BlobSubType) + where));
  }
  if (c.M.BlobSegSize != c.T.BlobSegSize) {
    const std::string_view warning = "Blob SEGMENT SIZE difference";
    if (c.Firebird3())
      c.NotOnFirebird3("blob SEGMENT SIZE", "SEGMENT SIZE " + Num(c.M.BlobSegSize), warning);
    else
      c.Warn(warning, c.Add("Update Rdb$Fields set RDB$SEGMENT_LENGTH = " + Num(c.M.BlobSegSize) + where));
  }
}

// and (i): the servers without a statement for a domain's check or
// default make the master's domain under a temporary name, copy the two
// columns of its row into the target domain's row, and drop it again.
void CopyFromTempDomain(TDomainChange& c, std::string_view source, std::string_view value,
                        std::string_view warning) {
  const std::string temp(kTempDomain);
  auto from = [&temp](std::string_view column) {
    return "(Select " + std::string(column) + " from Rdb$Fields where Rdb$Field_Name='" + temp + "')";
  };
  c.Add(c.MD.DefNamed(temp), c.TD);
  TStatement* st =
      c.Add("Update RDB$Fields set " + std::string(source) + " =\r\n" + from(source) + ",\r\n" +
                std::string(value) + " =\r\n" + from(value) + "\r\nwhere RDB$FIELD_NAME=" + c.TLit(),
            c.TD);
  c.Add("DROP DOMAIN " + temp, c.TD);
  c.Warn(warning, st);
}

// The check copied from a temporary domain (up to InterBase 6).
void CheckCopy(TDomainChange& c) {
  c.Comment("Alter Domain: " + c.Name() + " - Check(...)");
  CopyFromTempDomain(c, "Rdb$Validation_Source", "Rdb$Validation_BLR", "check expression alter");
}

// DROP CONSTRAINT and ADD CHECK.
void CheckReplace(TDomainChange& c) {
  c.Comment("Alter Domain: " + c.Name() + " - Check(...)");
  if (!c.T.CheckDef().empty()) c.Add("ALTER DOMAIN " + c.Name() + " DROP CONSTRAINT");
  if (!c.M.CheckDef().empty()) c.Add("ALTER DOMAIN " + c.Name() + " ADD CHECK" + c.M.CheckDef());
}

// The default copied from a temporary domain (InterBase 4 and 5).
void DefaultCopy(TDomainChange& c) {
  CopyFromTempDomain(c, "Rdb$Default_Source", "Rdb$Default_Value", "Default-value alter");
}

// SET DEFAULT or DROP DEFAULT.
void DefaultChange(TDomainChange& c) {
  if (c.Q.DatabaseType() != TDatabaseType::dbInterBase) return;
  const std::string def = c.M.DefValue();
  c.Add("ALTER DOMAIN " + c.Name() + (def.empty() ? std::string(" DROP DEFAULT") : " SET DEFAULT " + def));
}

// The null flag.
void NullFlag(TDomainChange& c) {
  TStatement* st = nullptr;
  if (c.Firebird3())
    st = c.Add("ALTER DOMAIN " + c.Name() + (c.M.Nullable ? " DROP NOT NULL" : " SET NOT NULL"));
  else
    st = c.Add("Update Rdb$Fields set Rdb$Null_Flag = " + std::string(c.M.Nullable ? "NULL" : "1") +
               "\r\nwhere Rdb$Field_Name=" + c.MLit());
  c.Warn("Nullable difference", st);
}

}  // namespace

void IBAlterDomain(TQuillon& Quillon, TDmnData& M, TDmnData& T) {
  TDomainChange c(Quillon, M, T);
  const TFldData& m = c.M;
  const TFldData& t = c.T;

  if (m.CharLength != t.CharLength && IsOneOf(m.FieldType, {iftVarchar, iftChar, iftCstring}) &&
      t.FieldType == m.FieldType) {
    T.DoBeforeDrop();
    if (c.OldVersion() || (m.CharLength < t.CharLength && c.Allowed))
      LengthUpdate(c);
    else
      TypeChange(c);
  } else if (M.TypeDef() != T.TypeDef()) {
    T.DoBeforeDrop();
    if (c.OldVersion())
      SysTableConversion(c);
    else
      TypeChange(c);
  }
  if (c.CharsetCompare) {
    if (m.CharSet != t.CharSet) CharsetUpdate(c);
    if (m.Collation != t.Collation) CollationUpdate(c);
  }
  if (m.FieldType == iftBlob && t.FieldType == iftBlob) BlobUpdate(c);
  if (m.CheckDef() != t.CheckDef()) {
    if (static_cast<int>(c.Version) <= static_cast<int>(st_InterBase_6x))
      CheckCopy(c);
    else
      CheckReplace(c);
  }
  if (m.DefValue() != t.DefValue()) {
    if (c.OldVersion())
      DefaultCopy(c);
    else
      DefaultChange(c);
  }
  if (m.Nullable != t.Nullable) NullFlag(c);
}

}  // namespace qln
