/*
 * Turns a column, parameter, return value or domain type into the SQL of its dialect, and looks
 * after dependent objects when a column is created or dropped. Def writes the name and lets
 * AppendTypeDef choose the dialect's writer by DatabaseType; CreateDef wraps that text in an ALTER
 * TABLE. A field typed by a domain holds the domain's name, and the domain itself is looked up in
 * the model when its character set, default or type is needed. The hooks at the end run around the
 * statements: they create what the column needs first, and remove what uses it before a drop.
 */
#include "core/model/field.h"

#include "core/model/operator.h"

#include <charconv>
#include <string>

#include "core/model/compare_run.h"
#include "core/model/constraint.h"
#include "core/model/generator.h"
#include "core/model/objs.h"
#include "core/model/operator.h"
#include "core/model/procedure.h"
#include "core/model/scoped_value.h"
#include "core/model/table.h"
#include "core/script/sql_exec.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

using enum TDBFieldType;
using enum TDatabaseType;

namespace {

// The number as std::to_string writes it.
void AppendNumber(std::string& out, std::int32_t n) {
  // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room. It
  // writes no terminating zero, hence the append up to written.ptr.
  char digits[16];
  const auto written = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, written.ptr);
}

void AppendLen(std::string& out, std::int32_t n) {
  out += '(';
  AppendNumber(out, n);
  out += ')';
}

std::string Len(std::int32_t n) {
  std::string s;
  AppendLen(s, n);
  return s;
}

// A zero scale is written too: precision 10 and scale 0 give (10,0). Callers that want (10) must
// choose AppendLen themselves.
void AppendPrecScale(std::string& out, std::int32_t precision, std::int32_t scale) {
  out += '(';
  AppendNumber(out, precision);
  out += ',';
  AppendNumber(out, scale);
  out += ')';
}

std::string PrecScale(std::int32_t precision, std::int32_t scale) {
  std::string s;
  AppendPrecScale(s, precision, scale);
  return s;
}

// The character types by the field's own type, without looking through a domain.
bool IsOwnCharType(const TFldData& f) {
  // A blob counts as character data only with sub type 1. This list decides, through IsCharType,
  // which fields get a character set and collation from the catalogue.
  return IsOneOf(f.FieldType, {iftVarchar, iftChar, iftNChar, iftCstring}) ||
         (f.FieldType == iftBlob && f.BlobSubType == 1);
}

// 'it''s' -> it's; a text that is no single-quoted literal stays as it is.
std::string UnquoteSingle(std::string_view text) {
  // The length test comes first because a lone quote is both front and back, and size() - 2 would
  // then wrap round to a huge number.
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return std::string(text);
  return ReplaceAll(text.substr(1, text.size() - 2), "''", "'");
}

// The data type of a domain. A field never stands for its own domain's type:
// a bad script may name a domain after itself.
const TFldData* DomainDataType(const TDbObj* dmn, const TFldData* except) {
  // The comparison is by address. When the lookup leads back to the asking field, the answer is
  // null, the same as for an unknown domain, and callers go on with the field's own values.
  const TFldData* found = dmn != nullptr ? dmn->DataTypeField() : nullptr;
  return found != except ? found : nullptr;
}

}  // namespace

TFldData::TFldData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboField;
}

TFldData::~TFldData() = default;

// ---- Default

std::string TFldData::DefValue() const {
  std::string rewritten;
  return DefValueText(rewritten);
}

// Returns a reference either to the stored default or to the caller's buffer, which saves a copy
// in the common case. The result is good only while the buffer lives and the default is not
// changed.
const std::string& TFldData::DefValueText(std::string& rewritten) const {
  const std::string& stored = FDefValue.str();
  // A default kept in double quotes (an InterBase dialect-1 string) is read back
  // as a standard literal. Doubled double quotes inside stand for one.
  if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"') {
    // The order matters: doubled double quotes are undone first, then single quotes are doubled.
    // The stored text "say ""it's""" becomes say "it's" and then 'say "it''s"'.
    std::string inner = ReplaceAll(std::string_view(stored).substr(1, stored.size() - 2), "\"\"", "\"");
    rewritten = "'" + ReplaceAll(inner, "'", "''") + "'";
    return rewritten;
  }
  return stored;
}

// ---- Model settings

int TFldData::SQLDialect() const {
  // A field outside a model is treated as dialect 3, so its TIME and TIMESTAMP keep their own
  // names.
  return Objs() != nullptr ? Objs()->IBServerOptions().SQLDialect : 3;
}

std::string TFldData::DBCharSet() const {
  return Objs() != nullptr ? Objs()->IBServerOptions().DBCharSet() : std::string();
}

// ---- Catalogue helpers

TDBFieldType TFldData::FldTypeFromIbType(int IbType) const {
  // The qualifier is needed: inside the class the plain name would find this member again, not the
  // free function.
  return qln::FldTypeFromIbType(IbType, SQLDialect());
}

// Stores the catalogue's character set and collation, then clears what the server would supply by
// itself, so that a definition repeats neither. Anything left non-empty afterwards is a real
// difference from the domain, the set or the database.
void TFldData::GetCharsetCollation(int aCharsetID, std::string_view aCharsetName, int aCollationID,
                                   std::string_view aCollationName) {
  auto clear_collation = [this] {
    Collation.clear();
    CollationID = 0;
  };
  auto clear_charset = [this] {
    CharSet.clear();
    CharSetID = 0;
  };
  if (IsCharType()) {
    CharSetID = aCharsetID;
    CharSet = aCharsetName;
    CollationID = aCollationID;
    Collation = aCollationName;
    if (const TFldData* dmn = DmnFldData()) {
      // The domain brings its collation along, so only a different one is kept on the field.
      if (Collation == dmn->Collation) clear_collation();
    } else if (Collation == DefaultCharSet()) {
      // A character set's default collation carries the set's name.
      clear_collation();
    }
    // The character set is cleared after the collation test because DefaultCharSet reads CharSet
    // first. With no database set and both names NONE, the collation is cleared by that test and
    // the set here; in the reverse order DefaultCharSet would return an empty text and the
    // collation NONE would stay.
    const std::string db_char_set = DBCharSet();
    if (SameTextAscii(aCharsetName, db_char_set) ||
        (db_char_set.empty() && SameTextAscii(aCharsetName, "NONE")))
      clear_charset();
  } else {
    clear_collation();
  }
  // The definition of a computed column is its expression. A collation left here would still be
  // appended as COLLATE by the InterBase writer.
  if (Computed()) {
    clear_collation();
    clear_charset();
  }
}

// ---- Questions

TDbObj* TFldData::DmnData() const {
  // Null means there is no domain to look at: another field type, no model, or no name. Callers
  // treat this like a domain that was not found.
  if (FieldType != iftDomain || Objs() == nullptr || DomainName.empty()) return nullptr;
  // The bare name is tried first; the key of schema and name is tried only when that fails and the
  // field has a schema.
  if (TDbObj* dmn = Objs()->Dmn.Find(DomainName)) return dmn;
  // Lists of schema dialects key their objects by schema and name.
  if (!DomainSchema().empty()) return Objs()->Dmn.Find(JoinSchemaName(DomainSchema(), DomainName));
  return nullptr;
}

const TFldData* TFldData::DmnFldData() const {
  // Passing this field as the exception stops a domain named after itself from being taken as its
  // own data type.
  return DomainDataType(DmnData(), this);
}

bool TFldData::IsCharType() const {
  if (IsOwnCharType(*this)) return true;
  // One level only: a domain's data type is never itself a domain reference,
  // and a model read from a bad script must not send this round in a circle.
  if (FieldType == iftDomain)
    if (const TFldData* dmn = DmnFldData()) return IsOwnCharType(*dmn);
  return false;
}

// The set the field really uses, nearest source first: its own, its domain's, then for InterBase
// the database's. It is empty for other than character types and when no source names one.
std::string TFldData::DefaultCharSet() const {
  if (!IsCharType()) return {};
  if (!CharSet.empty()) return CharSet;
  if (const TFldData* dmn = DmnFldData())
    if (!dmn->CharSet.empty()) return dmn->CharSet;
  if (DatabaseType() == dbInterBase) return DBCharSet();
  return {};
}

bool TFldData::RoutineOwner() const {
  // This asks for the procedure list alone. A parameter of an external function belongs to mlUdf
  // and answers false here, so its default, if any, is written with DEFAULT and not with an equals
  // sign.
  return IsOfList(OwnObj, TModelList::mlPrc);
}

bool TFldData::UdfOwner() const {
  return IsOfList(OwnObj, TModelList::mlUdf);
}

bool TFldData::DomainOwner() const {
  return IsOfList(OwnObj, TModelList::mlDmn);
}

bool TFldData::InLanguageRoutine() const {
  // Asked for every column's definition: the owner's list rules out a table's
  // column before the slower cast.
  if (!RoutineOwner()) return false;
  // Language belongs to TPrcData, so being in the right list is not enough and the cast has to
  // succeed too.
  const auto* routine = dynamic_cast<const TPrcData*>(OwnObj);
  return routine != nullptr && !routine->Language.empty();
}

bool TFldData::ArrayBoundsDiff(const TFldData& fData) const {
  return ArrayBounds() != fData.ArrayBounds();
}

// ---- Copies

void TFldData::Assign(const TFldData& fData) {
  // The copy goes member by member, so a property added to the class has to be added here by hand.
  // OwnObj and OwnName are left alone: the copy stays with its present owner.
  SetObjName(fData.ObjName());
  FieldType = fData.FieldType;
  FieldLength = fData.FieldLength;
  CharLength = fData.CharLength;
  FldType = fData.FldType;
  Precision = fData.Precision;
  Scale = fData.Scale;
  Nullable = fData.Nullable;
  Position = fData.Position;
  // DefValue returns the normalised text, so a default stored in double quotes arrives in the copy
  // as a single-quoted literal.
  SetDefValue(fData.DefValue());
  Exists = fData.Exists;
  Compare = fData.Compare;
  DomainName = fData.DomainName;
  SetDomainSchema(fData.DomainSchema());
  CharSet = fData.CharSet;
  CharSetID = fData.CharSetID;
  Body = fData.Body;
  SetSourceColumns(fData.SourceColumns());
  SetCheckDef(fData.CheckDef());
  Collation = fData.Collation;
  CollationID = fData.CollationID;
  Description = fData.Description;
  BlobSubType = fData.BlobSubType;
  SetBlobSubTypeIdent(fData.BlobSubTypeIdent());
  BlobSegSize = fData.BlobSegSize;
  InOut = fData.InOut;
  FncByValue = fData.FncByValue;
  FncByDescriptor = fData.FncByDescriptor;
  SetFncParameter(fData.FncParameter());
  IndexSortType = fData.IndexSortType;
  TypeOf = fData.TypeOf;
  SetTypeOfTbl(fData.TypeOfTbl());
  SetTypeOfFld(fData.TypeOfFld());
  AutoInc = fData.AutoInc;
  Binary = fData.Binary;
  SetCompact(fData.Compact());
  SetCtrName(fData.CtrName());
  DBPosition = fData.DBPosition;
  Identity = fData.Identity;
  SetIdentitySeed(fData.IdentitySeed());
  SetIdentityIncrement(fData.IdentityIncrement());
  Generated = fData.Generated;
  IdentityOnNull = fData.IdentityOnNull;
  SetGeneratedAs(fData.GeneratedAs());
  NotForReplication = fData.NotForReplication;
  RowGuidCol = fData.RowGuidCol;
  SetRuleName(fData.RuleName());
  Persisted = fData.Persisted;
  SetXmlBody(fData.XmlBody());
  RefToType = fData.RefToType;
  WithTimeZone = fData.WithTimeZone;
  WithLocalTimeZone = fData.WithLocalTimeZone;
  SetKeyName(fData.KeyName());
  SetLogged(fData.Logged());
  ForBitData = fData.ForBitData;
  JavaLang = fData.JavaLang;
  SetJavaLangType(fData.JavaLangType());
}

void TFldData::AssignDataType(const TFldData& fData) {
  // Takes over the type alone. Name, nullability, default, check and identity stay as they are,
  // unlike in Assign.
  FieldType = fData.FieldType;
  FieldLength = fData.FieldLength;
  CharLength = fData.CharLength;
  FldType = fData.FldType;
  Precision = fData.Precision;
  Scale = fData.Scale;
  DomainName = fData.DomainName;
  CharSet = fData.CharSet;
  CharSetID = fData.CharSetID;
  // For a computed column the expression stands in place of a type, so it travels with the type.
  Body = fData.Body;
  SetSourceColumns(fData.SourceColumns());
  Collation = fData.Collation;
  CollationID = fData.CollationID;
  BlobSubType = fData.BlobSubType;
  SetBlobSubTypeIdent(fData.BlobSubTypeIdent());
  BlobSegSize = fData.BlobSegSize;
  TypeOf = fData.TypeOf;
  SetTypeOfTbl(fData.TypeOfTbl());
  SetTypeOfFld(fData.TypeOfFld());
}

TFldData::TRare& TFldData::MutableRare() {
  // The block is allocated at the first write, so a field that sets none of these properties costs
  // just a null pointer.
  if (!rare_) rare_ = std::make_unique<TRare>();
  return *rare_;
}

void TFldData::SetTableReturn(std::unique_ptr<TTblData> table) {
  MutableRare().TableReturn = std::move(table);
}

const TFldData::TRare& TFldData::NoRare() {
  // One constant instance serves all callers. It is made at the first call and lives to the end of
  // the program, so the reference may be kept.
  static const TRare defaults;
  return defaults;
}

// ---- Bare type text

namespace {

// PostgreSQL: "[]" for each array dimension ("[3]" with an upper bound).
void AppendPGArraySuffix(std::string& out, const TFldData& f) {
  // Upper bounds 3 and 0 give "[3][]". The lower bound is not written in this form.
  for (const TDbArrayBound& b : f.ArrayBounds()) {
    out += '[';
    if (b.Upper != 0) AppendNumber(out, b.Upper);
    out += ']';
  }
}

}  // namespace

std::string TFldData::FieldTypeDef() const {
  std::string s;
  AppendFieldTypeDef(s);
  return s;
}

// Appends the bare type, without default or nullability. Three cases come first and end the text
// by themselves: a reference to another parameter, a domain or column reference, and a computed
// expression.
void TFldData::AppendFieldTypeDef(std::string& out) const {
  const TDatabaseType db = DatabaseType();
  // A non-zero number replaces the type altogether: 1 gives "PARAMETER 1".
  if (const std::int32_t parameter = FncParameter(); parameter != 0) {
    out += "PARAMETER ";
    AppendNumber(out, parameter);
    return;
  }
  if (FieldType == iftDomain) {
    // A column reference needs both the table and the field; with only one of them the domain name
    // is written instead.
    if (!TypeOfTbl().empty() && !TypeOfFld().empty()) {
      if (TypeOf) out += "TYPE OF ";
      out += "COLUMN ";
      out += QuoteIdent(TypeOfTbl());
      out += '.';
      out += QuoteIdent(TypeOfFld());
      return;
    }
    // A PostgreSQL type is named with its schema: each part quoted on its own.
    if (db == dbPostgreSQL) {
      out += PGQuoteNameText(*this, DomainName);
      AppendPGArraySuffix(out, *this);
      return;
    }
    if (TypeOf) out += "TYPE OF ";
    out += QuoteIdent(DomainName);
    return;
  }
  if (Computed()) {
    out += db == dbMSSQL ? "AS " : "COMPUTED BY ";
    out += Body;
    return;
  }

  // Remembers where this type begins, since out may already hold the column's name. The dialect 1
  // case below cuts back to this point.
  const std::size_t start = out.size();
  if (db == dbPostgreSQL) {
    out += DBFieldTypeNameLower(FieldType);
    if (FieldType == iftTimeTZ || FieldType == iftTimeStampTZ) {
      // The precision has to stand before the words, as in "(3) with time zone".
      if (Precision != 0) AppendLen(out, Precision);
      out += " with time zone";
    }
  } else {
    out += DBFieldTypeName(FieldType);
  }
  if (db == dbInterBase) {
    // The two groups differ at length 1: CHAR means one character by itself, so the length is left
    // out, while VARCHAR needs it and gets (1).
    if ((IsOneOf(FieldType, {iftChar, iftNChar}) && CharLength > 1) ||
        (IsOneOf(FieldType, {iftVarchar, iftNVarChar, iftCstring}) && CharLength > 0))
      AppendLen(out, CharLength);
    // Bounds 1 to 10 and 0 to 4 give " [1:10, 0:4]", both dimensions in one pair of brackets.
    if (const std::vector<TDbArrayBound>& bounds = ArrayBounds(); !bounds.empty()) {
      out += " [";
      for (std::size_t i = 0; i < bounds.size(); ++i) {
        if (i > 0) out += ", ";
        AppendNumber(out, bounds[i].Lower);
        out += ':';
        AppendNumber(out, bounds[i].Upper);
      }
      out += ']';
    }
  } else if (IsOneOf(FieldType, {iftVarchar, iftChar, iftVarChar2, iftBinary, iftNChar, iftNVarChar,
                                 iftCstring, iftVarBinary})) {
    // Length 1 is left out here for the whole group, and -1 is the mark for MAX. A length of 0
    // writes nothing.
    if (CharLength > 1)
      AppendLen(out, CharLength);
    else if (CharLength == -1)
      out += "(MAX)";
  }
  if (FieldType == iftBlob) {
    if (BlobSubType != 0) {
      out += " SUB_TYPE ";
      AppendNumber(out, BlobSubType);
    }
    // 80 is the server's default; an external function's argument has no segments.
    if (BlobSegSize != 0 && BlobSegSize != 80 && !UdfOwner()) {
      out += " SEGMENT SIZE ";
      AppendNumber(out, BlobSegSize);
    }
  }
  // Precision 10 with scale 2 gives (10,2), and with scale 0 just (10). Without a precision the
  // scale is not written either.
  if (IsOneOf(FieldType, {iftNumber, iftNumeric, iftDecimal}) && Precision != 0) {
    if (Scale != 0)
      AppendPrecScale(out, Precision, Scale);
    else
      AppendLen(out, Precision);
  }
  // Dialect 1 has no TIME and calls its date-and-time type DATE.
  if (db == dbInterBase && SQLDialect() != 3 && IsOneOf(FieldType, {iftTime, iftTimeStamp})) {
    // Cuts off what was appended since start and keeps the caller's text before it; clearing out
    // would lose the column's name.
    out.resize(start);
    out += "DATE";
  }
  // integer[] is a type of its own: parameters of f(integer) and f(integer[]) differ.
  if (db == dbPostgreSQL) AppendPGArraySuffix(out, *this);
}

// ---- Column text per dialect

std::string TFldData::TypeDef() const {
  std::string s;
  AppendTypeDef(s);
  return s;
}

void TFldData::AppendTypeDef(std::string& out) const {
  // A dialect without a case of its own gets the InterBase text. The InterBase and PostgreSQL
  // writers append straight to the caller's buffer, the others return a string.
  switch (DatabaseType()) {
    case dbSybaseASA: out += ASAFldTypeDef(); break;
    case dbMySQL: out += MySQLFldTypeDef(); break;
    case dbOracle: out += OracleFldTypeDef(); break;
    case dbMSSQL: out += MSSQLFldTypeDef(); break;
    case dbPostgreSQL: AppendPGSQLFldTypeDef(out); break;
    case dbDB2: out += DB2FldTypeDef(); break;
    case dbSybaseASE: out += ASEFldTypeDef(); break;
    default: AppendIBFldTypeDef(out); break;
  }
}

std::string TFldData::IBFldTypeDef() const {
  std::string s;
  AppendIBFldTypeDef(s);
  return s;
}

void TFldData::AppendIBFldTypeDef(std::string& out) const {
  AppendFieldTypeDef(out);
  // After "PARAMETER n" no further clause may follow, so the rest is skipped.
  if (FncParameter() != 0) return;
  if (FncByDescriptor) out += " BY DESCRIPTOR";
  if (FncByValue) out += " BY VALUE";
  // This option governs both CHARACTER SET and COLLATE. A field without a model counts as switched
  // off and writes neither.
  const bool charset_compare =
      Objs() != nullptr && Objs()->IBServerOptions().IBCompareOptions().FldCharsetCompare;
  // A domain or TYPE OF COLUMN brings its character set: the server refuses one after it.
  if (!CharSet.empty() && FieldType != iftDomain && DomainName.empty() && Body.empty() && charset_compare &&
      (!SameTextAscii(CharSet, DBCharSet()) || !Collation.empty())) {
    // The database's own set is normally left out, but it is written when a collation follows, so
    // that the collation stands beside the set it belongs to.
    out += " CHARACTER SET ";
    out += CharSet;
  }
  // The clause is written only when the model is set to Firebird 3.0; for another version the
  // column is written without it. A seed of 0 counts as not set and leaves out START WITH.
  if (Identity && Objs() != nullptr &&
      Objs()->IBServerOptions().SQLServerVersion == TIBSQLServerVersionType::st_Firebird_30) {
    out += " GENERATED BY DEFAULT AS IDENTITY";
    if (IdentitySeed() != 0) {
      out += " (START WITH ";
      AppendNumber(out, IdentitySeed());
      out += ')';
    }
  }
  // This buffer must outlive def, which may refer to it until the end of the function.
  std::string rewritten_default;
  const std::string& def = DefValueText(rewritten_default);
  const bool routine = !def.empty() && RoutineOwner();
  if (!def.empty() && !routine) {
    // A column takes its domain's default without repeating it.
    std::string domain_default;
    if (Objs() != nullptr && !DomainName.empty())
      if (const TFldData* dmn_fld = DomainDataType(Objs()->Dmn.Find(DomainName), this))
        domain_default = dmn_fld->DefValue();
    // A default equal to the domain's is left out. With TYPE OF it is written even then, since
    // such a reference takes over the type without the domain's default.
    if (def != domain_default || TypeOf) {
      out += " DEFAULT ";
      out += def;
    }
  }
  // An identity column cannot hold NULL anyway, so the clause is not repeated for it.
  if (!Nullable && !Identity) out += " NOT NULL";
  if (const std::string& check = CheckDef(); !check.empty()) {
    out += " CHECK";
    // Nothing is put between CHECK and the stored text, so that text has to bring its own
    // separator, such as the opening parenthesis.
    out += check;
  }
  if (!Collation.empty() && charset_compare) {
    out += " COLLATE ";
    out += Collation;
  }
  // A parameter's default comes last: the server takes no NOT NULL or COLLATE after it.
  if (routine) {
    out += " = ";
    out += def;
  }
}

std::string TFldData::ASAFldTypeDef() const {
  std::string s;
  // The domain's name decides here, not FieldType: once it is set, the type and length stored on
  // the field are ignored.
  if (!DomainName.empty()) {
    s = QuoteIdent(DomainName);
  } else {
    s = DBFieldTypeName(FieldType);
    if (IsOneOf(FieldType, {iftVarchar, iftChar, iftBinary, iftNChar, iftNVarChar, iftVarBinary}) &&
        CharLength > 1)
      s += Len(CharLength);
    // Without its precision and scale a NUMERIC would be created as the
    // server's default NUMERIC(30,6).
    if (IsOneOf(FieldType, {iftNumeric, iftDecimal}) && Precision != 0) s += PrecScale(Precision, Scale);
  }
  const std::string def = DefValue();
  // A routine parameter takes its default after an equals sign, a column after DEFAULT.
  if (!def.empty()) s += (RoutineOwner() ? " = " : " DEFAULT ") + def;
  if (InOut == TParamInOutType::ioOut) s += " OUTPUT";
  if (!Collation.empty()) s += " COLLATE " + Collation;
  if (Identity)
    s += " IDENTITY (" + std::to_string(IdentitySeed()) + ", " + std::to_string(IdentityIncrement()) + ")";
  if (RowGuidCol) s += " ROWGUIDCOL";
  // Nullability is spelled out both ways for a column, so the result does not hang on a server
  // option; a parameter takes neither word.
  if (!RoutineOwner()) s += Nullable ? " NULL" : " NOT NULL";
  return s;
}

std::string TFldData::MySQLFldTypeDef(std::string_view comment_clause) const {
  std::string s(DBFieldTypeName(FieldType));
  // The kind of type decides which numbers go into the parentheses: the length for strings,
  // precision and scale for decimals, the value list for ENUM and SET, the precision alone for the
  // rest.
  if (IsOneOf(FieldType, {iftVarchar, iftChar, iftBinary, iftNationalChar, iftVarBinary})) {
    if (CharLength != 0) s += Len(CharLength);
  } else if (IsOneOf(FieldType, {iftFloat, iftDouble, iftNumeric, iftDecimal})) {
    // A scale without a precision writes nothing, since the pair has no meaning with a precision
    // of 0.
    if (Scale != 0 && Precision != 0)
      s += PrecScale(Precision, Scale);
    else if (Scale == 0 && Precision != 0)
      s += Len(Precision);
  } else if (IsOneOf(FieldType, {iftEnum, iftSet})) {
    s += "(";
    // The values are joined as stored, so they must already carry their quotes.
    for (std::size_t i = 0; i < EnumValues().size(); ++i) s += (i > 0 ? ", " : "") + EnumValues()[i];
    s += ")";
  } else if (Precision != 0) {
    s += Len(Precision);
  }
  if (!CharSet.empty()) s += " CHARACTER SET " + CharSet;
  if (!Collation.empty()) s += " COLLATE " + Collation;
  if (Unsigned) s += " UNSIGNED";
  if (ZeroFill) s += " ZEROFILL";
  if (Binary) s += " BINARY";
  if (GeneratedColumn()) {
    // A generated column has no default of its own; NOT NULL comes after
    // the expression (MySQL takes it there, MariaDB not at all).
    s += " GENERATED ALWAYS AS (" + GeneratedAs() + (Persisted ? ") STORED" : ") VIRTUAL");
    if (!Nullable) s += " NOT NULL";
  } else {
    if (!Nullable) s += " NOT NULL";
    // The text 'it''s' is first read back as it's and then quoted for MySQL. A default that does
    // not begin with a quote, such as a number or a function, is written unchanged.
    std::string def = DefValue();
    if (!def.empty()) {
      // A standard literal is written again with MySQL's escapes.
      if (def.front() == '\'') def = DBQuotedStr(UnquoteSingle(def), dbMySQL);
      s += " DEFAULT " + def;
    }
    if (AutoInc) s += " AUTO_INCREMENT";
  }
  // The caller's comment clause is put in as given, so it needs its own leading space. It goes
  // before the CHECK, which has to stay last.
  s += comment_clause;
  // The column's own check (MariaDB's json_valid of a JSON column among them).
  if (!CheckDef().empty()) s += " CHECK " + CheckDef();
  return s;
}

std::string TFldData::OracleTypeText() const {
  std::string s = RefToType ? "REF " : "";
  // A named type is finished here: length and precision are skipped, and REF, if set, stays in
  // front.
  if (!DomainName.empty()) return s + DomainName;
  // An unknown type leaves the text empty. OracleFldTypeDef relies on this to write a column with
  // just a default or NOT NULL.
  if (FieldType != iftUnknown) s += DBFieldTypeName(FieldType);
  if (IsOneOf(FieldType, {iftVarchar, iftChar, iftVarChar2, iftNChar, iftNVarChar, iftNVarChar2, iftRaw})) {
    s += Len(CharLength);
  } else if (FieldType == iftIntervalYearToMonth) {
    // The precision stands inside the type's name, so the text is built anew: 2 gives INTERVAL
    // YEAR(2) TO MONTH. Without a precision the name above is kept.
    if (Precision != 0)
      s = (RefToType ? "REF " : "") + std::string("INTERVAL YEAR") + Len(Precision) + " TO MONTH";
  } else if (FieldType == iftIntervalDayToSecond) {
    // Either number may be missing: precision 3 and scale 6 give INTERVAL DAY(3) TO SECOND(6),
    // scale 6 alone gives INTERVAL DAY TO SECOND(6).
    if (Precision != 0 || Scale != 0) {
      s = (RefToType ? "REF " : "") + std::string("INTERVAL DAY");
      if (Precision != 0) s += Len(Precision);
      s += " TO SECOND";
      if (Scale != 0) s += Len(Scale);
    }
  } else if (IsOneOf(FieldType, {iftFloat, iftNumber, iftNumeric, iftDecimal, iftURowID})) {
    if (Precision != 0 && Scale != 0)
      s += PrecScale(Precision, Scale);
    else if (Precision != 0)
      s += Len(Precision);
    else if (Scale != 0)
      s += "(*," + std::to_string(Scale) + ")";  // NUMBER(*,s): any precision, a fixed scale
  } else if (FieldType == iftTimeStamp) {
    if (Precision != 0) s += Len(Precision);
    // The time zone words follow the precision, as in TIMESTAMP(6) WITH TIME ZONE. If both flags
    // are set, WITH TIME ZONE wins.
    if (WithTimeZone)
      s += " WITH TIME ZONE";
    else if (WithLocalTimeZone)
      s += " WITH LOCAL TIME ZONE";
  }
  return s;
}

namespace {

// An Oracle identity column's clause, with the sequence options that differ
// from the server's own (as the catalogue writes every option, a script only
// those it sets).
std::string OracleIdentityText(const TFldData& f) {
  std::string s = " GENERATED ";
  // Anything but 'D' is written as ALWAYS, so IdentityOnNull has an effect only together with 'D'.
  if (f.Generated == 'D')
    s += f.IdentityOnNull ? "BY DEFAULT ON NULL" : "BY DEFAULT";
  else
    s += "ALWAYS";
  s += " AS IDENTITY";
  const TGnrData* seq = f.SeqData.get();
  if (seq == nullptr) return s;
  std::string options;
  // Writes an option only if it has a value and this differs, as text, from the server's own. A
  // start of 1 with an increment of 5 leaves just (INCREMENT BY 5).
  auto option = [&options](std::string_view word, const std::string& value, std::string_view server_own) {
    if (!value.empty() && value != server_own)
      options += (options.empty() ? "" : " ") + std::string(word) + value;
  };
  option("START WITH ", seq->StartWith, "1");
  option("INCREMENT BY ", seq->IncrementBy, "1");
  option("MINVALUE ", seq->MinValue, "1");
  // With an empty text as the server's own value, a maximum is written whenever there is one.
  option("MAXVALUE ", seq->MaxValue(), "");
  // NOCACHE and CACHE exclude each other, so the cache size is looked at only when caching is on.
  if (seq->NoCache())
    options += options.empty() ? "NOCACHE" : " NOCACHE";
  else
    option("CACHE ", seq->Cache(), "20");
  if (seq->Cycle) options += options.empty() ? "CYCLE" : " CYCLE";
  if (seq->Order) options += options.empty() ? "ORDER" : " ORDER";
  return options.empty() ? s : s + " (" + options + ")";
}

}  // namespace

std::string TFldData::OracleFldTypeDef() const {
  std::string s = OracleTypeText();
  if (Identity) s += OracleIdentityText(*this);
  const std::string def = DefValue();
  // The space is left out when there is no type before it. The default has to come before NOT
  // NULL, because Oracle expects it ahead of the column's constraints.
  if (!def.empty()) s += (s.empty() ? "" : " ") + std::string("DEFAULT ") + def;
  if (!Nullable) s += " NOT NULL";
  return s;
}

namespace {

// The type part MS SQL and ASE share: name with length or (MAX), precision and scale.
std::string TsqlTypeName(const TFldData& f) {
  std::string s(DBFieldTypeName(f.FieldType));
  if (IsOneOf(f.FieldType, {iftVarchar, iftChar, iftBinary, iftNChar, iftNVarChar, iftVarBinary})) {
    // Length 1 is written here, unlike in FieldTypeDef; -1 is MAX, and 0 leaves the bare name.
    if (f.CharLength > 0)
      s += Len(f.CharLength);
    else if (f.CharLength == -1)
      s += "(MAX)";
  } else if (IsOneOf(f.FieldType, {iftFloat, iftNumeric, iftDecimal}) && f.Precision != 0) {
    s += f.Scale != 0 ? PrecScale(f.Precision, f.Scale) : Len(f.Precision);
  }
  return s;
}

}  // namespace

std::string TFldData::MSSQLFldTypeDef() const {
  std::string s;
  if (FieldType == iftDomain) {
    if (!DomainSchema().empty()) s = QuoteIdent(DomainSchema()) + ".";
    s += QuoteIdent(DomainName);
  } else if (Computed()) {
    // The expression takes the place of the type. The test near the end also keeps NULL and NOT
    // NULL away from a computed column.
    s = "AS " + Body;
    if (Persisted) s += " PERSISTED";
  } else if (FieldType == iftXml) {
    s = "XML";
    if (!XmlBody().empty()) s += " " + XmlBody();
  } else if (FieldType == iftTable) {
    // The result of a table function ends here: default, collation and nullability have no place
    // after a table's body. Without a stored table the bare word TABLE is written.
    return TableReturn() != nullptr ? TableReturn()->TableBodyDef() : std::string("TABLE");
  } else {
    s = TsqlTypeName(*this);
  }
  const std::string def = DefValue();
  if (!def.empty()) s += (RoutineOwner() ? " = " : " DEFAULT ") + def;
  if (InOut == TParamInOutType::ioOut) s += " OUTPUT";
  // A collation belongs to the column that uses a type, not to the type, so the data type of a
  // domain is written without it.
  if (!Collation.empty() && !DomainOwner()) s += " COLLATE " + Collation;
  if (Identity) {
    s += " IDENTITY";
    // Seed 100 and increment 10 give IDENTITY (100, 10). An increment of 0 is taken as not set and
    // leaves the bare word, whatever the seed.
    if (IdentityIncrement() != 0)
      s += " (" + std::to_string(IdentitySeed()) + ", " + std::to_string(IdentityIncrement()) + ")";
  }
  if (RowGuidCol) s += " ROWGUIDCOL";
  if (!Computed() && !RoutineOwner()) s += Nullable ? " NULL" : " NOT NULL";
  return s;
}

std::string TFldData::PGSQLFldTypeDef() const {
  std::string s;
  AppendPGSQLFldTypeDef(s);
  return s;
}

void TFldData::AppendPGSQLFldTypeDef(std::string& out) const {
  if (FieldType == iftDomain) {
    out += DomainName;
  } else {
    out += DBFieldTypeNameLower(FieldType);
    if (IsOneOf(FieldType, {iftVarchar, iftChar})) {
      // A MAX length (-1) is PostgreSQL's unbounded varchar: no length at all.
      if (CharLength > 0) AppendLen(out, CharLength);
    } else if (IsOneOf(FieldType, {iftNumeric, iftDecimal})) {
      // Precision 12 with scale 2 gives (12,2), with scale 0 just (12); a scale alone writes
      // nothing.
      if (Scale != 0 && Precision != 0)
        AppendPrecScale(out, Precision, Scale);
      else if (Precision != 0)
        AppendLen(out, Precision);
    } else if (IsOneOf(FieldType, {iftTimeTZ, iftTimeStampTZ})) {
      out += " with time zone";
    }
    if (!CharSet.empty()) {
      out += " character set ";
      out += CharSet;
    }
    // A collation named with its schema is written as it stands.
    if (!Collation.empty()) {
      out += " collate ";
      if (Collation.find('.') == std::string::npos)
        out += QuoteIdent(Collation);
      else
        out += Collation;
    }
  }
  AppendPGArraySuffix(out, *this);
  if (!Nullable) out += " not null";
  // The test looks at the stored text without making a copy; the normalised text is built only
  // when there is something to write.
  if (!FDefValue.empty()) {
    out += " default ";
    out += DefValue();
  }
  // An identity flag with a Generated value other than 'A' or 'D' writes no identity clause.
  if (Identity && (Generated == 'A' || Generated == 'D')) {
    out += Generated == 'A' ? " generated always as identity" : " generated by default as identity";
    if (SeqData != nullptr) {
      std::string options;
      // Unlike in the Oracle clause, every option that has a value is written, even one equal to
      // the server's own. A start of 10 and an increment of 2 give (start with 10 increment by 2).
      auto option = [&options](std::string_view word, const std::string& value) {
        if (!value.empty()) options += (options.empty() ? "" : " ") + std::string(word) + value;
      };
      option("start with ", SeqData->StartWith);
      option("increment by ", SeqData->IncrementBy);
      option("minvalue ", SeqData->MinValue);
      option("maxvalue ", SeqData->MaxValue());
      option("cache ", SeqData->Cache());
      if (SeqData->Cycle) options += options.empty() ? "cycle" : " cycle";
      if (!options.empty()) {
        out += " (";
        out += options;
        out += ')';
      }
    }
  } else if (Generated == 'A' && !GeneratedAs().empty()) {
    out += " generated always as (";
    out += GeneratedAs();
    out += ") stored";
  }
  if (const std::string& check = CheckDef(); !check.empty()) {
    // The constraint keeps its known name; without one the server makes up a name of its own.
    if (!CtrName().empty()) {
      out += " CONSTRAINT ";
      out += CtrName();
    }
    out += " CHECK";
    out += check;
  }
}

std::string TFldData::DB2FldTypeDef() const {
  std::string s;
  if (FieldType == iftDomain) {
    s = DomainName;
  } else {
    // An unknown type writes no name, so the text starts with the first clause that applies.
    if (FieldType != iftUnknown) s = DBFieldTypeName(FieldType);
    // The server refuses VARGRAPHIC without a length.
    if (IsOneOf(FieldType, {iftVarchar, iftChar, iftBlob, iftClob, iftGraphic, iftVarGraphic, iftDbClob}) &&
        CharLength > 0)
      s += Len(CharLength);
    else if (IsOneOf(FieldType, {iftNumeric, iftDecimal}) && Precision != 0)
      s += PrecScale(Precision, Scale);
  }
  if (ForBitData) s += " FOR BIT DATA";
  // Three states are kept apart here and for Compact below: 0 writes the negative form, 1 the
  // positive one, and any other value leaves the choice to the server.
  if (Logged() == 0) s += " NOT LOGGED";
  if (Logged() == 1) s += " LOGGED";
  if (Compact() == 0) s += " NOT COMPACT";
  if (Compact() == 1) s += " COMPACT";
  if (!Nullable) s += " NOT NULL";
  // Both a zero character and a blank mean that the column is not generated.
  if (Generated != '\0' && Generated != ' ') {
    s += " GENERATED ";
    if (Generated == 'A') s += "ALWAYS ";
    if (Generated == 'D') s += "BY DEFAULT ";
    if (Identity)
      s += "AS IDENTITY" + (SeqData != nullptr ? SeqData->ParamDef() : std::string());
    else
      s += "AS " + GeneratedAs();  // with the parentheses it was read with
  }
  const std::string def = DefValue();
  if (!def.empty()) s += " WITH DEFAULT " + def;
  return s;
}

std::string TFldData::ASEFldTypeDef() const {
  std::string s;
  if (JavaLang) {
    // A Java class takes the place of the SQL type and is tested first, so FieldType plays no part
    // in the name.
    s = "java.lang." + JavaLangType();
    if (Precision != 0 && Scale != 0)
      s += PrecScale(Precision, Scale);
    else if (Precision != 0)
      s += Len(Precision);
  } else if (FieldType == iftDomain) {
    s = QuoteIdent(DomainName);
  } else if (Computed()) {
    // Returns at once, so that no default, collation or nullability follows the expression.
    return "AS " + Body;
  } else if (FieldType == iftTable) {
    return TableReturn() != nullptr ? TableReturn()->TableBodyDef() : std::string("TABLE");
  } else {
    s = TsqlTypeName(*this);
  }
  const std::string def = DefValue();
  if (!def.empty()) s += (RoutineOwner() ? " = " : " DEFAULT ") + def;
  if (!Collation.empty()) s += " COLLATE " + Collation;
  if (Identity) s += " IDENTITY";
  if (!RoutineOwner()) s += Nullable ? " NULL" : " NOT NULL";
  return s;
}

// ---- Column definition and statements

std::string TFldData::Def() const {
  const TDatabaseType db = DatabaseType();
  std::string s;
  // Enough for most columns at once: name, type, length, default, NOT NULL.
  s.reserve(48 + ObjName().size() + DomainName.size() + FDefValue.str().size() + Body.size());
  // The direction is written once: before the name for a routine that states its language,
  // otherwise after the type and for ASE alone.
  const bool language_words = InLanguageRoutine();
  if (language_words) {
    switch (InOut) {
      case TParamInOutType::ioIn: s += "in "; break;
      case TParamInOutType::ioOut: s += "out "; break;
      case TParamInOutType::ioInout: s += "inout "; break;
      default: break;
    }
  }
  // A field without a name gives just its type, as the parameters and result of an external
  // function need.
  if (!ObjName().empty()) {
    // T-SQL parameter names keep their "@" and are never quoted.
    if (db == dbMSSQL && RoutineOwner())
      s += ObjName();
    else
      s += QuoteIdent(ObjName());
    s += ' ';
  }
  AppendTypeDef(s);
  if (db == dbSybaseASE && !language_words) {
    switch (InOut) {
      case TParamInOutType::ioIn: s += " in"; break;
      case TParamInOutType::ioOut: s += " out"; break;
      case TParamInOutType::ioInout: s += " inout"; break;
      default: break;
    }
  }
  return s;
}

std::string TFldData::AlterTableRef() const {
  const TDatabaseType db = DatabaseType();
  // Without the owner object just its name is known, so no schema can be put in front.
  if (OwnObj == nullptr) return QuoteIdent(OwnName);
  const std::string ref_name = QuoteIdent(OwnObj->RefObjName());
  // Schema and table are quoted one by one; quoted together, the dot would become part of a single
  // name.
  if ((db == dbOracle || db == dbMSSQL || db == dbPostgreSQL) && !OwnObj->Schema().empty())
    return QuoteIdent(OwnObj->Schema()) + "." + ref_name;
  // SQL Anywhere qualifies by the owning user; without one the current user's table is meant.
  if (db == dbSybaseASA && !OwnObj->OwnUser().empty()) return QuoteIdent(OwnObj->OwnUser()) + "." + ref_name;
  return ref_name;
}

std::string TFldData::CreateDef() {
  // The script's current schema is set first, even for a column left out of the comparison, for
  // which the text is then empty.
  if (TCustomSQLExec* exec = SQLExec()) exec->SetCurrentSchema(Schema());
  if (CompExclude) return {};
  std::string s = "ALTER TABLE " + AlterTableRef() + " ADD " + Def();
  // MS SQL adds a NOT NULL column to a table with rows only when the column
  // brings its default along: the column's own default constraint goes inline
  // and is not created again by the constraint pass.
  if (DatabaseType() == dbMSSQL && !Nullable)
    for (const auto& link : UseIn()) {
      // Only a default constraint on this single column qualifies. The names are compared without
      // regard to case, and one already created is passed over.
      auto* ctr = dynamic_cast<TCtrData*>(link->Obj);
      if (ctr == nullptr || ctr->ctType() != TConstraintType::ctDefault || ctr->Flds.Count() != 1 ||
          !SameTextAscii(ctr->Flds[0].Name, ObjName()) || ctr->ObjCreated())
        continue;
      s += " " + ctr->ConstraintDef(true);
      // This mark is what keeps the constraint pass from creating it a second time.
      ctr->SetObjCreated(true);
    }
  return s;
}

std::string TFldData::DropDef() const {
  const std::string name = QuoteIdent(ObjName());
  // The dialects differ in the words after the table: DROP COLUMN for MS SQL, a name in
  // parentheses for Oracle, plain DROP for the others. They also differ in how the table is
  // qualified.
  switch (DatabaseType()) {
    case dbMSSQL:
      return "ALTER TABLE " + (OwnObj != nullptr ? OwnObj->ObjFullName() : QuoteIdent(OwnName)) +
             " DROP COLUMN " + name;
    case dbSybaseASA:
      if (IsOfList(OwnObj, TModelList::mlTbl) && !OwnObj->OwnUser().empty())
        return "ALTER TABLE " + QuoteIdent(OwnObj->OwnUser()) + "." + QuoteIdent(OwnObj->ObjName()) +
               " DROP " + name;
      return "ALTER TABLE " + QuoteIdent(OwnObj != nullptr ? OwnObj->ObjName() : OwnName) + " DROP " + name;
    case dbOracle: return "ALTER TABLE " + QuoteIdent(OwnName) + " DROP (" + name + ")";
    default: return "ALTER TABLE " + QuoteIdent(OwnName) + " DROP " + name;
  }
}

TFldData* AppendOwnedField(std::vector<std::unique_ptr<TFldData>>& list, TDbObj& owner,
                           std::unique_ptr<TFldData> fld) {
  // Null is accepted and adds nothing; the caller gets null back.
  if (fld == nullptr) return nullptr;
  fld->OwnObj = &owner;
  // An owner name set by the caller is kept; only an empty one is filled in.
  if (fld->OwnName.empty()) fld->OwnName = owner.ObjName();
  list.push_back(std::move(fld));
  // The list holds pointers, so this address stays good when the list grows. It ends with the
  // field's removal from the list.
  return list.back().get();
}

// ---- A NOT NULL column added to a table with rows

std::string IBNullabilityDef(TIBSQLServerVersionType version, std::string_view quoted_table,
                             std::string_view quoted_column, std::string_view table, std::string_view column,
                             bool nullable) {
  // Firebird 3.0 has a statement for this; for other versions the flag is written into the system
  // table, where 1 means NOT NULL and NULL means nullable. That way needs the bare names as string
  // values, which is why both quoted and bare names are passed.
  if (version == TIBSQLServerVersionType::st_Firebird_30)
    return "ALTER TABLE " + std::string(quoted_table) + " ALTER COLUMN " + std::string(quoted_column) +
           (nullable ? " DROP NOT NULL" : " SET NOT NULL");
  return "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = " + std::string(nullable ? "NULL" : "1") +
         " WHERE RDB$FIELD_NAME=" + DBQuotedStr(column, dbInterBase) +
         " AND RDB$RELATION_NAME=" + DBQuotedStr(table, dbInterBase) + "\r\n";
}

std::string TFldData::FillValue() const {
  // The value for existing rows is the column's own default, then its domain's, then a neutral one
  // for the type. An empty result means that there is no usable value, and DoCreateDependDef then
  // adds the column in the ordinary way.
  if (std::string def = DefValue(); !def.empty()) return def;
  const TFldData* type = this;
  if (const TFldData* dmn = DmnFldData()) {
    if (std::string def = dmn->DefValue(); !def.empty()) return def;
    // From here on the domain's data type is examined, since the column's own type only says that
    // it is a domain.
    type = dmn;
  }
  // No simple literal can fill an array, so none is offered.
  if (!type->ArrayBounds().empty()) return {};
  switch (type->FieldType) {
    case iftSmallInt:
    case iftInteger:
    case iftBigInt:
    case iftFloat:
    case iftDoublePrecision:
    case iftDouble:
    case iftNumeric:
    case iftDecimal: return "0";
    case iftChar:
    case iftVarchar:
    case iftNChar:
    case iftNVarChar:
    case iftCstring:
    case iftBlob: return "''";
    case iftBoolean: return "FALSE";
    // The server's day zero.
    case iftDate: return "'1858-11-17'";
    case iftTime: return "'00:00:00'";
    case iftTimeStamp: return "'1858-11-17 00:00:00'";
    default: return {};
  }
}

void TFldData::DoCreateDependDef() {
  // Filling is needed only for a plain NOT NULL column of an InterBase table with a counterpart in
  // the other model, as that table may already hold rows. Computed and identity columns get their
  // values from the server.
  const bool fill = DatabaseType() == dbInterBase && !ObjCreated() && !Nullable && !Computed() && !Identity &&
                    IsOfList(OwnObj, TModelList::mlTbl) && OwnObj->RefObj() != nullptr;
  const std::string value = fill ? FillValue() : std::string();
  if (value.empty()) {
    TDbObj::DoCreateDependDef();
    return;
  }
  // Created nullable, the rows filled, then made NOT NULL below. (Nullable is
  // a bit of the column, so no ScopedValue can hold it.)
  Nullable = true;
  try {
    TDbObj::DoCreateDependDef();
  } catch (...) {
    // The flag is put back on failure too; otherwise the model would go on describing the column
    // as nullable.
    Nullable = false;
    throw;
  }
  Nullable = false;
  TCustomSQLExec* exec = SQLExec();
  // If the base created nothing, or there is no script to write to, there are no rows to fill.
  if (exec == nullptr || !ObjCreated()) return;
  const std::string column = QuoteIdent(ObjName());
  // For a column QTY of type INTEGER without a default this sets QTY to 0 where it is NULL. The
  // statement is kept so that the warning below can point at it.
  TStatement* filled = exec->Add(
      "UPDATE " + AlterTableRef() + " SET " + column + " = " + value + " WHERE " + column + " IS NULL",
      TStatType::stStatement, ObjName(), TDbObject::dboField, TDbOperation::odbUpdate, OwnName);
  // The rows must be written before the server is asked to check them.
  exec->Add_Commit();
  const TIBSQLServerVersionType version = Objs()->IBServerOptions().SQLServerVersion;
  exec->Add(IBNullabilityDef(version, AlterTableRef(), column, OwnObj->RefObjName(), ObjName(), false),
            TStatType::stStatement, ObjName(), TDbObject::dboField, TDbOperation::odbAlter, OwnName);
  if (TCompareRun* run = Objs()->Run())
    run->Warn("NOT NULL column added to a table that may hold rows: /" + OwnObj->RefObjName() + "(" +
                  ObjName() + ")/ is filled with " + value + " where it is NULL",
              filled);
}

// ---- Dependency hooks

void TFldData::CreateDefaultSources() {
  // A PostgreSQL default may call a sequence or a function, which must exist before the column
  // that names it.
  if (DatabaseType() != dbPostgreSQL || FDefValue.empty()) return;
  // By index: creating a used object adds statements, never links.
  for (std::size_t i = 0; i < UseOf().size(); ++i) {
    TDependObj& link = *UseOf()[i];
    TDbObj* used = link.Obj;
    // Objects already created or left out of the comparison are skipped, and their links stay
    // active.
    if (!link.Active || used == nullptr || used->ObjCreated() || used->CompExclude) continue;
    if (!IsOfList(used, TModelList::mlGnr) && !IsOfList(used, TModelList::mlPrc)) continue;
    used->CreateDependDef();
    // The link is settled now, so a later pass over the active links does not take it up again.
    link.Active = false;
  }
}

void TFldData::LeaveDroppedFunction() {
  auto* table = dynamic_cast<TTblData*>(OwnObj);
  // Only a created table column with a default can hold on to the function; for anything else
  // there is nothing to undo.
  if (table == nullptr || FDefValue.empty() || !ObjCreated()) return;
  table->DropDependDef();  // kept when the master still has the table
  // If the table is gone, its default went with it and no ALTER TABLE may follow.
  if (!table->ObjCreated()) return;
  AddStatement("ALTER TABLE " + AlterTableRef() + " ALTER COLUMN " + QuoteIdent(ObjName()) + " DROP DEFAULT",
               TStatType::stStatement, ObjName(), TDbObject::dboField, TDbOperation::odbAlter, OwnName);
  // The model has to match the script: after DROP DEFAULT the column has no default any more.
  FDefValue.clear();
}

void TFldData::DoBeforeCreate() {
  TDbObj::DoBeforeCreate();
  CreateDefaultSources();
  // The domain has to exist before a column can name it. It is taken from the master, the side
  // that describes the wanted state.
  if (FieldType == iftDomain && Objs() != nullptr)
    if (TCustomObjs* master = Objs()->ObjsMaster())
      if (TDbObj* dmn = master->Dmn.Find(DomainName); dmn != nullptr && !dmn->ObjCreated())
        dmn->CreateDependDef();
  // The expression calls external functions by name, so these are created before the column.
  if (Computed()) {
    // By index: creating a function adds statements, never links.
    for (std::size_t i = 0; i < UseOf().size(); ++i) {
      TDependObj& link = *UseOf()[i];
      if (link.Active && IsOfList(link.Obj, TModelList::mlUdf)) {
        link.Obj->CreateDependDef();
        link.Active = false;
      }
    }
  }
}

// Clears the way for the drop by following the column's active links. Procedures lose their body,
// while computed columns, indexes, constraints and similar users are dropped; the base step comes
// last.
void TFldData::DoBeforeDrop() {
  TCustomSQLExec* exec = SQLExec();
  // Used only in the script's comments, in the form TABLE(COLUMN).
  const std::string target = OwnName + "(" + ObjName() + ")";
  for (std::size_t i = 0; i < UseIn().size(); ++i) {
    TDependObj& link = *UseIn()[i];
    TDbObj* user = link.Obj;
    if (!link.Active || user == nullptr) continue;
    if (IsOfList(user, TModelList::mlPrc)) {
      // A procedure whose body is already empty no longer refers to the column, so its link is
      // left as it is.
      if (!user->HasEmptyBody()) {
        if (exec != nullptr) exec->AddComment(GenComment("Empty " + user->ObjName() + " for drop " + target));
        user->AssignEmptyBody(true);
        // The link is switched off so that the same user is not handled again by a later pass.
        link.Active = false;
      }
    } else if (user->IsFieldObj() && !user->Body.empty()) {
      if (exec != nullptr)
        exec->AddComment(
            GenComment("Drop " + user->FieldOwnerName() + "(" + user->ObjName() + ") for drop " + target));
      // This column's own drop hook runs first, so computed columns that build on one another go
      // in turn.
      user->DropDependDef();
      link.Active = false;
    } else if (IsOfList(user, TModelList::mlIdx) || IsOfList(user, TModelList::mlCtr) ||
               IsOfList(user, TModelList::mlPbl)) {
      user->DropDependDef();
      link.Active = false;
    }
  }
  // Views that read the whole table are dropped too; the view pass creates them
  // again. They are the table's users: one look at those, not at every view.
  if (IsOfList(OwnObj, TModelList::mlTbl))
    for (std::size_t u = 0; u < OwnObj->UseIn().size(); ++u) {
      TDbObj* view = OwnObj->UseIn()[u]->Obj;
      if (!IsOfList(view, TModelList::mlViw)) continue;
      for (std::size_t i = 0; i < view->UseOf().size(); ++i) {
        TDependObj& link = *view->UseOf()[i];
        // Only a view with an active link to this very table is dropped; a settled link means that
        // it has been dealt with.
        if (link.Active && link.Obj == OwnObj) {
          link.Active = false;
          view->DropDependDef();
          // One link is enough to drop the view, so the search through its links ends here.
          break;
        }
      }
    }
  // The base step runs after the users are out of the way, the reverse of DoBeforeCreate, where it
  // comes first.
  TDbObj::DoBeforeDrop();
}

void TFldData::DoAfterDrop() {
  TDbObj::DoAfterDrop();
  // The remaining columns moved up: their positions are written again.
  if (auto* table = dynamic_cast<TTblData*>(OwnObj)) table->SetUpdateFieldPosition(true);
}

}  // namespace qln
