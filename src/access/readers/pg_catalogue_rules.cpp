/*
 * Turns values read from the PostgreSQL catalogue into the model's terms, and runs no query
 * itself. The two PGFieldType overloads settle a field's type through one name map, with iftDomain
 * standing for any name the map lacks. A column's default goes through ColumnDefault, and
 * CheckSerial then looks at both results, so it has to be called after the type and the default
 * are in the field. The remaining functions decode action and mode codes, check texts and sequence
 * values, or build a condition for the catalogue queries. They share no state beyond constant
 * tables.
 */
#include "access/readers/pg_catalogue_rules.h"

#include "access/connection/sql_text.h"

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/pg/pg_sql_parser.h"
#include "rtl/text.h"

namespace qln::pg_catalogue {

namespace {

using enum TDBFieldType;

// Name is compared exactly, case and quotes included, so a quoted user type such as "Text" does
// not match text.
struct TTypeName {
  std::string_view Name;
  TDBFieldType Type;
};

// The type map: format_type's names and the short names of older catalogues.
constexpr TTypeName kTypeNames[] = {
    {"bigint", iftBigInt},
    {"int8", iftBigInt},
    {"int", iftInteger},
    {"int4", iftInteger},
    {"integer", iftInteger},
    {"int2", iftSmallInt},
    {"smallint", iftSmallInt},
    {"char", iftChar},
    {"bpchar", iftChar},
    {"character", iftChar},
    {"varchar", iftVarchar},
    {"character varying", iftVarchar},
    {"cstring", iftCstring},
    // PostgreSQL keeps DECIMAL as NUMERIC; the parser reads both as one type.
    {"decimal", iftNumeric},
    {"numeric", iftNumeric},
    {"double", iftDouble},
    {"float", iftFloat},
    {"float4", iftReal},
    {"real", iftReal},
    {"float8", iftDoublePrecision},
    {"double precision", iftDoublePrecision},
    {"bit", iftBit},
    {"varbit", iftVarBit},
    {"bit varying", iftVarBit},
    {"money", iftMoney},
    {"interval", iftInterval},
    {"time", iftTime},
    {"time without time zone", iftTime},
    {"timetz", iftTimeTZ},
    {"time with time zone", iftTimeTZ},
    {"timestamp", iftTimeStamp},
    {"timestamp without time zone", iftTimeStamp},
    {"timestamptz", iftTimeStampTZ},
    {"timestamp with time zone", iftTimeStampTZ},
    {"date", iftDate},
    {"text", iftText},
    {"bytea", iftByteA},
    {"bool", iftBoolean},
    {"boolean", iftBoolean},
    {"clob", iftClob},
    {"dbclob", iftDbClob},
    {"blob", iftBlob},
    {"graphic", iftGraphic},
    {"vargraphic", iftVarGraphic},
    {"oid", iftOID},
};

// Built-in type OIDs whose modifier the model keeps.
constexpr std::int64_t kBpchar = 1042, kVarchar = 1043, kBit = 1560, kVarbit = 1562, kNumeric = 1700;
constexpr std::int64_t kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kTimeTz = 1266;
// The header a length modifier of a character type carries.
constexpr std::int32_t kVarHeader = 4;

// Takes the text as one name: a dot inside it is kept and splits nothing, unlike in
// UnquotedTypeName.
std::string Unquoted(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    // Inner doubled quotes stand for one.
    return ReplaceAll(std::string(text.substr(1, text.size() - 2)), "\"\"", "\"");
  }
  return std::string(text);
}

// A type name as format_type writes it, without its quotes: "Code" is Code,
// "Sales"."Code" is Sales.Code.
std::string UnquotedTypeName(std::string_view text) {
  // The first dot outside quotes moves from part 0 to part 1. Later dots are kept as text, so the
  // index stays within the two parts. "a.b"."c""d" gives a.b and c"d.
  std::string parts[2];
  int part = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // A doubled quote inside quotes is one literal quote; the extra step skips its second half
      // so that it does not end the quoted stretch.
      if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
        parts[part] += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == '.' && !quoted && part == 0) {
      part = 1;
    } else {
      parts[part] += c;
    }
  }
  return part == 0 ? parts[0] : JoinSchemaName(parts[0], parts[1]);
}

}  // namespace

void PGFieldType(TFldData& aFld, std::string_view aTypeText, int aCharLength, int aPrecision, int aScale) {
  std::string_view text = aTypeText;
  if (const std::size_t brackets = text.find("[]"); brackets != std::string_view::npos) {
    // Each pair of brackets adds one dimension: integer[][] has its first pair at 7 and a length
    // of 11, so the loop runs for 7 and 9.
    for (std::size_t i = brackets; i + 1 < text.size(); i += 2) aFld.MutableArrayBounds().push_back({1, 0});
    text = text.substr(0, brackets);
  }
  // Doubles as the "not found" mark: if it is still set after the lookup, the text names a user
  // type.
  aFld.FieldType = iftDomain;
  for (const TTypeName& t : kTypeNames)
    if (t.Name == text) aFld.FieldType = t.Type;
  if (aFld.FieldType == iftDomain) aFld.DomainName = UnquotedTypeName(text);
  if (PGLengthInCharacters(aFld.FieldType)) {
    aFld.CharLength = aCharLength;
  } else if (aFld.FieldType == iftNumeric || aFld.FieldType == iftDecimal) {
    aFld.Precision = aPrecision;
    aFld.Scale = aScale;
  }
}

void PGFieldType(TFldData& aFld, const TPGTypeRow& aType) {
  std::string_view text = aType.Text;
  // Bounds and domain name are reset first, so filling the same field again does not add up
  // dimensions.
  aFld.SetArrayBounds({});
  if (const std::size_t brackets = text.find("[]"); brackets != std::string_view::npos) {
    for (std::size_t i = brackets; i + 1 < text.size(); i += 2) aFld.MutableArrayBounds().push_back({1, 0});
    text = text.substr(0, brackets);
  }
  aFld.DomainName.clear();
  aFld.FieldType = iftDomain;
  const bool builtin = aType.ElemSchema.empty() || aType.ElemSchema == "pg_catalog";
  // The map is consulted for built-in types only; otherwise app.money, a user's type, could be
  // taken for the server's money. ElemName comes from the catalogue without quotes and needs no
  // unquoting.
  if (!builtin) {
    aFld.DomainName = JoinSchemaName(aType.ElemSchema, aType.ElemName);
  } else {
    for (const TTypeName& t : kTypeNames)
      if (t.Name == text) aFld.FieldType = t.Type;
    if (aFld.FieldType == iftDomain) aFld.DomainName = Unquoted(text);
  }

  const std::int32_t mod = aType.Typmod;
  // Without a modifier the length, precision and scale keep what the field already held.
  if (mod < 0) return;
  // Chosen by the element's OID, so varchar(50)[] gets its length as varchar(50) does: a modifier
  // of 54 less the header of 4 is 50.
  switch (aType.ElemOid) {
    case kBpchar:
    case kVarchar: aFld.CharLength = mod - kVarHeader; break;
    case kVarbit: aFld.CharLength = mod; break;
    // bit(n) is read by the parser as a precision.
    case kBit: aFld.Precision = mod; break;
    // Precision sits in the upper 16 bits and scale in the lower, after the header is taken off.
    // For numeric(10,2) the modifier is 655366; less 4 it is 655362, which is 10 * 65536 + 2.
    case kNumeric:
      aFld.Precision = ((mod - kVarHeader) >> 16) & 0xFFFF;
      aFld.Scale = (mod - kVarHeader) & 0xFFFF;
      break;
    case kTime:
    case kTimeTz:
    case kTimestamp:
    case kTimestampTz: aFld.Precision = mod; break;
    default: break;
  }
}

std::string ColumnDefault(std::string_view aStored) {
  const std::string text = Trim(aStored);
  const std::string up = AsciiUpper(text);
  // A cast null such as NULL::character varying also counts as no default. A string literal that
  // begins with the word NULL starts with a quote and is kept.
  if (up == "NULL" || up.starts_with("NULL::")) return {};
  return PGNormalizeDefault(text);
}

bool CheckSerial(TFldData& aFld, std::string_view aOwnedSequence) {
  if (aOwnedSequence.empty()) return false;
  if (aFld.FieldType != iftInteger && aFld.FieldType != iftBigInt) return false;
  // Serial has no array form, so an array column keeps its type and default.
  if (!aFld.ArrayBounds().empty()) return false;
  // The whole default must match, so nextval of another sequence, or nextval within a larger
  // expression, stays an ordinary default. For app.t_id_seq the text is
  // nextval('app.t_id_seq'::regclass).
  const std::string expected = "nextval(" + SQLQuotedLiteral(aOwnedSequence) + "::regclass)";
  if (aFld.FDefValue != expected) return false;
  aFld.FieldType = aFld.FieldType == iftInteger ? iftSerial : iftBigSerial;
  aFld.FDefValue.clear();
  return true;
}

bool CheckSerial(TFldData& aFld) {
  if (aFld.FieldType != iftInteger && aFld.FieldType != iftBigInt) return false;
  if (!StartsWithText(aFld.FDefValue, "NEXTVAL")) return false;
  aFld.FieldType = aFld.FieldType == iftInteger ? iftSerial : iftBigSerial;
  aFld.FDefValue.clear();
  return true;
}

TUDAction ReferentialAction(std::string_view aCode) {
  // An empty code is replaced before its first character is read.
  switch (aCode.empty() ? 'a' : aCode[0]) {
    case 'r': return TUDAction::udaRestrict;
    case 'c': return TUDAction::udaCascade;
    case 'n': return TUDAction::udaNull;
    case 'd': return TUDAction::udaDefault;
    default: return TUDAction::udaNoAction;
  }
}

TParamInOutType ParamMode(std::string_view aCode) {
  if (aCode == "i") return TParamInOutType::ioIn;
  if (aCode == "o") return TParamInOutType::ioOut;
  if (aCode == "b") return TParamInOutType::ioInout;
  return TParamInOutType::ioUnknown;
}

// Only the word and the options go; the parentheses stay: CHECK ((a > 0)) NOT VALID gives ((a >
// 0)).
std::string CheckBody(std::string_view aConstraintDef) {
  std::string_view body = aConstraintDef;
  if (StartsWithText(body, "CHECK ")) body.remove_prefix(6);
  for (std::string_view tail : {std::string_view(" NOT VALID"), std::string_view(" NO INHERIT")}) {
    // Options follow the closing parenthesis, in either order.
    for (int pass = 0; pass < 2; ++pass)
      if (body.ends_with(tail)) body.remove_suffix(tail.size());
  }
  return Trim(body);
}

void ApplySequenceValues(TGnrData& aSeq, const TPGSequenceValues& aValues) {
  constexpr std::string_view kBigintMax = "9223372036854775807";
  aSeq.StartWith = aValues.Start;
  aSeq.IncrementBy = aValues.Increment;
  // Limits are compared as text and dropped only when they equal these defaults of an ascending
  // bigint sequence. A maximum of 2147483647 or a minimum of -5 is kept.
  aSeq.MinValue = aValues.Min == "1" ? std::string() : aValues.Min;
  aSeq.SetMaxValue(aValues.Max == kBigintMax ? std::string_view() : std::string_view(aValues.Max));
  aSeq.SetCache(aValues.Cache);
  aSeq.Cycle = aValues.Cycle;
}

// aOid is put into the SQL as an expression, such as c.oid of the enclosing query, while aCatalog
// goes inside a literal. The subquery uses the alias x, so aOid must not refer to an outer x.
std::string NotInExtension(std::string_view aCatalog, std::string_view aOid, bool aNorMadeWithAnother) {
  return "not exists (select 1 from pg_catalog.pg_depend x where x.classid = 'pg_catalog." +
         std::string(aCatalog) + "'::pg_catalog.regclass and x.objid = " + std::string(aOid) +
         (aNorMadeWithAnother ? " and x.deptype in ('e', 'i'))" : " and x.deptype = 'e')");
}

}  // namespace qln::pg_catalogue
