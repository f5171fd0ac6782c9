// The dialect-neutral data types of columns, parameters, return values and
// domains, their type names, and the mappings of catalogue type codes onto them.
// Parsers and catalogue readers map their dialect's types onto TDBFieldType;
// the column builders (field.h) write them back per dialect.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace qln {

class TFldData;

// Stored in models and compared by ordinal: every value carries its number.
enum class TDBFieldType : std::uint8_t {
  iftUnknown = 0,
  iftInteger = 1,
  iftBigInt = 2,
  iftFloat = 3,
  iftDoublePrecision = 4,
  iftFloat4 = 5,
  iftFloat8 = 6,
  iftTinyInt = 7,
  iftReal = 8,
  iftDouble = 9,
  iftNumber = 10,
  iftLong = 11,
  iftLongRaw = 12,
  iftVarchar = 13,
  iftChar = 14,
  iftLongVarchar = 15,
  iftVarChar2 = 16,
  iftDate = 17,
  iftTime = 18,
  iftTimeStamp = 19,
  iftTimeTZ = 20,
  iftTimeStampTZ = 21,
  iftSmallDateTime = 22,
  iftGraphic = 23,
  iftVarGraphic = 24,
  iftGeometry = 25,
  iftPoint = 26,
  iftCurve = 27,
  iftLineString = 28,
  iftSurface = 29,
  iftPolygon = 30,
  iftGeometryCollection = 31,
  iftMultiPoint = 32,
  iftMultiCurve = 33,
  iftMultiLineString = 34,
  iftMultiSurface = 35,
  iftMultiPolygon = 36,
  iftBlob = 37,
  iftClob = 38,
  iftDbClob = 39,
  iftBinary = 40,
  iftLongBinary = 41,
  iftNumeric = 42,
  iftDecimal = 43,
  iftText = 44,
  iftNChar = 45,
  iftNVarChar = 46,
  iftNVarChar2 = 47,
  iftNText = 48,
  iftNClob = 49,
  iftSmallInt = 50,
  iftQuad = 51,
  iftCstring = 52,
  iftNationalChar = 53,
  iftRaw = 54,
  iftRowID = 55,
  iftURowID = 56,
  iftMediumInt = 57,
  iftYear = 58,
  iftDateTime = 59,
  iftTinyBlob = 60,
  iftMediumBlob = 61,
  iftLongBlob = 62,
  iftTinyText = 63,
  iftMediumText = 64,
  iftLongText = 65,
  iftEnum = 66,
  iftSet = 67,
  iftBit = 68,
  iftVarBit = 69,
  iftMoney = 70,
  iftSmallMoney = 71,
  iftGuid = 72,
  iftVarBinary = 73,
  iftImage = 74,
  iftBFile = 75,
  iftUniqueIdent = 76,
  iftSysName = 77,
  iftSqlVariant = 78,
  iftCursor = 79,
  iftCursorVarying = 80,
  iftTable = 81,
  iftXml = 82,
  iftIntervalYearToMonth = 83,
  iftIntervalDayToSecond = 84,
  iftSerial = 85,
  iftBigSerial = 86,
  iftByteA = 87,
  iftInterval = 88,
  iftInt2 = 89,
  iftInt4 = 90,
  iftInt8 = 91,
  iftOID = 92,
  iftBoolean = 93,
  iftDomain = 94,
};
inline constexpr unsigned kDBFieldTypeCount = 95;
static_assert(static_cast<unsigned>(TDBFieldType::iftDomain) + 1 == kDBFieldTypeCount);

// The type name of every value but iftDomain, which is always written as its
// domain's name. iftTimeTZ and iftTimeStampTZ share "TIME" and "TIMESTAMP"; the
// time-zone clause is added by the column builders.
inline constexpr unsigned kDBFieldTypeNameCount = 94;
extern const std::array<std::string_view, kDBFieldTypeNameCount> DBFieldTypeNames;

// Whether t is one of types.
constexpr bool IsOneOf(TDBFieldType t, std::initializer_list<TDBFieldType> types) {
  for (TDBFieldType x : types)
    if (x == t) return true;
  return false;
}

// The type name of a value; empty for iftDomain (and anything out of range).
std::string_view DBFieldTypeName(TDBFieldType t);
// The same in lower case (PostgreSQL writes its type names so).
std::string_view DBFieldTypeNameLower(TDBFieldType t);

// The first value, from iftUnknown upwards, whose name equals the upper-cased
// text: "time" gives iftTime, never iftTimeTZ. iftUnknown when nothing matches
// (so too for the mixed-case spatial names, which no type option uses).
TDBFieldType FieldTypeByName(std::string_view text);

// InterBase/Firebird RDB$FIELD_TYPE code to type. Code 35 is a TIMESTAMP in SQL
// dialect 3 and a DATE (which then holds a time as well) in dialects 1 and 2.
// Unknown codes give iftUnknown.
TDBFieldType FldTypeFromIbType(int IbType, int SQLDialect);

// Precision cap of an InterBase/Firebird storage type behind NUMERIC/DECIMAL
// (4 SMALLINT, 9 INTEGER, 18 64-bit integer, 15 DOUBLE PRECISION); 0 for a code
// that is no storage type (16 counts only from ODS 10 on).
int IbStorageTypePrecisionCap(int IbType, bool ODS_GE10);

// Turns a field read from the InterBase/Firebird catalogue into NUMERIC or
// DECIMAL from its sub-type, precision and scale as stored. Expects FldType and
// FieldType set (FldTypeFromIbType). A null precision or scale counts as 0;
// has_precision_column false (old ODS) ignores the stored precision. Examples:
// INTEGER, sub-type 1, precision 5, scale -2 is NUMERIC(5,2) on INTEGER storage;
// sub-type 2 gives DECIMAL; sub-type 0 with scale -2 (a dialect-1 NUMERIC) is
// NUMERIC with the storage type's cap as precision.
void SetIbNumericPrecision(TFldData& fld, int sub_type, std::optional<int> precision,
                           std::optional<int> scale, bool has_precision_column, bool ODS_GE10);

}  // namespace qln
