/*
 * Checks the field type tables and the reading of InterBase catalogue types. The first tests cover
 * the way from a type to its name and back, where shared and empty names make the reverse lookup
 * ambiguous. The later ones follow a catalogue column: its numeric code becomes a field type, then
 * sub-type, precision and scale may turn that into NUMERIC or DECIMAL, with the precision limited
 * by what the storage type can hold.
 */
#include "core/model/field_types.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/model/field.h"
#include "rtl/text.h"

namespace qln {
namespace {

using enum TDBFieldType;

// The name table is indexed by the enum's ordinal, so a type added to the enum without its name in
// the same place would shift the names after it. The size and samples from different places in the
// table catch that.
TEST(DBFieldTypeNames, NamesSitAtTheirTypesOrdinals) {
  EXPECT_EQ(DBFieldTypeNames.size(), 94u);
  EXPECT_EQ(DBFieldTypeName(iftUnknown), "? DataType");
  EXPECT_EQ(DBFieldTypeName(iftDoublePrecision), "DOUBLE PRECISION");
  EXPECT_EQ(DBFieldTypeName(iftTimeTZ), "TIME");
  EXPECT_EQ(DBFieldTypeName(iftTimeStampTZ), "TIMESTAMP");
  EXPECT_EQ(DBFieldTypeName(iftGeometryCollection), "GeometryCollection");
  EXPECT_EQ(DBFieldTypeName(iftNText), "NTEXT");
  EXPECT_EQ(DBFieldTypeName(iftSmallInt), "SMALLINT");
  EXPECT_EQ(DBFieldTypeName(iftIntervalDayToSecond), "INTERVAL DAY TO SECOND");
  EXPECT_EQ(DBFieldTypeName(iftBoolean), "BOOLEAN");
  EXPECT_EQ(DBFieldTypeName(iftDomain), "");  // always written from the domain's name
}

TEST(DBFieldTypeNameLower, IsEveryNameInLowerCase) {
  for (unsigned i = 0; i < kDBFieldTypeNameCount; ++i) {
    const auto type = static_cast<TDBFieldType>(i);
    EXPECT_EQ(DBFieldTypeNameLower(type), AsciiLower(DBFieldTypeName(type))) << i;
  }
  EXPECT_EQ(DBFieldTypeNameLower(iftDoublePrecision), "double precision");
  EXPECT_EQ(DBFieldTypeNameLower(iftGeometryCollection), "geometrycollection");
  // One past the last ordinal must give an empty text instead of reading beyond the table.
  EXPECT_EQ(DBFieldTypeNameLower(static_cast<TDBFieldType>(kDBFieldTypeNameCount)), "");
}

// The lookup ignores case and the first type with the name wins: TIME belongs to both iftTime and
// iftTimeTZ, and iftTime is returned. An empty text must give iftUnknown even though iftDomain has
// an empty name, so it can't be treated as an ordinary match.
TEST(FieldTypeByName, TakesTheFirstTypeOfTheName) {
  const struct {
    const char* text;
    TDBFieldType want;
  } cases[] = {
      {"time", iftTime},  // never the time-zone variant that shares the name
      {"TIMESTAMP", iftTimeStamp},
      {"int4", iftInt4},
      {"double precision", iftDoublePrecision},
      {"char", iftChar},
      {"no such type", iftUnknown},
      {"", iftUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FieldTypeByName(c.text), c.want);
  }
}

// The dialect matters for code 35 in these rows: it is a TIMESTAMP in dialect 3 but a DATE in
// dialect 1. Codes 17 and 23 both give BOOLEAN, and codes that are not known, zero and negative
// ones included, give iftUnknown instead of failing.
TEST(FldTypeFromIbType, MapsCatalogueCodes) {
  const struct {
    int code;
    int dialect;
    TDBFieldType want;
  } cases[] = {
      {7, 3, iftSmallInt},
      {8, 3, iftInteger},
      {9, 3, iftQuad},
      {10, 3, iftFloat},
      {12, 3, iftDate},
      {13, 3, iftTime},
      {14, 3, iftChar},
      {16, 3, iftBigInt},
      {17, 3, iftBoolean},
      {23, 3, iftBoolean},
      {27, 3, iftDoublePrecision},
      {35, 3, iftTimeStamp},
      {35, 1, iftDate},
      {37, 3, iftVarchar},
      {40, 3, iftCstring},
      {261, 3, iftBlob},
      {0, 3, iftUnknown},
      {45, 3, iftUnknown},
      {-1, 3, iftUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " dialect " + std::to_string(c.dialect));
    EXPECT_EQ(FldTypeFromIbType(c.code, c.dialect), c.want);
  }
}

// The catalogue stores NUMERIC and DECIMAL as an integer or double type with a
// sub-type, precision and negative scale.
TEST(SetIbNumericPrecision, TurnsScaledStorageIntoNumericOrDecimal) {
  // Sub-type 1 gives NUMERIC and 2 gives DECIMAL. Sub-type 0 still gives NUMERIC when the scale is
  // negative, as for computed columns. The scale changes sign, so -2 becomes 2, and a precision of
  // 20 on code 16 is cut to 18. Without a precision column the storage type's cap is used, which
  // is 9 for code 8. With neither sub-type nor scale, or with precision and scale null, the
  // integer type stays.
  const struct {
    const char* what;
    int type, sub_type;
    std::optional<int> precision, scale;
    bool has_precision_column;
    // want_storage is the type beneath a NUMERIC or DECIMAL. It stays iftUnknown when the field
    // keeps its plain type.
    TDBFieldType want_type, want_storage;
    int want_precision, want_scale;
    const char* want_text;
  } cases[] = {
      {"NUMERIC(5,2)", 8, 1, 5, -2, true, iftNumeric, iftInteger, 5, 2, "NUMERIC(5,2)"},
      {"DECIMAL(5,2)", 8, 2, 5, -2, true, iftDecimal, iftInteger, 5, 2, "DECIMAL(5,2)"},
      {"DECIMAL(18,4)", 16, 2, 18, -4, true, iftDecimal, iftBigInt, 18, 4, "DECIMAL(18,4)"},
      {"NUMERIC(4)", 7, 1, 4, 0, true, iftNumeric, iftSmallInt, 4, 0, "NUMERIC(4)"},
      {"precision above the cap", 16, 1, 20, -2, true, iftNumeric, iftBigInt, 18, 2, "NUMERIC(18,2)"},
      {"computed, sub-type 0", 16, 0, 18, -2, true, iftNumeric, iftBigInt, 18, 2, "NUMERIC(18,2)"},
      {"old ODS: no precision column", 8, 0, std::nullopt, -2, false, iftNumeric, iftInteger, 9, 2,
       "NUMERIC(9,2)"},
      {"null precision and scale", 8, 1, std::nullopt, std::nullopt, true, iftInteger, iftUnknown, 0, 0,
       "INTEGER"},
      {"plain INTEGER", 8, 0, 0, 0, true, iftInteger, iftUnknown, 0, 0, "INTEGER"},
      {"plain BIGINT", 16, 0, 0, 0, true, iftBigInt, iftUnknown, 0, 0, "BIGINT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFldData f(nullptr);
    // Both the raw code and its mapped type are set before the call, because the rows that are not
    // converted expect FieldType to hold the mapped type afterwards.
    f.FldType = c.type;
    f.FieldType = FldTypeFromIbType(c.type, 3);
    SetIbNumericPrecision(f, c.sub_type, c.precision, c.scale, c.has_precision_column, true);
    EXPECT_EQ(f.FieldType, c.want_type);
    EXPECT_EQ(f.NumericFieldType, c.want_storage);
    EXPECT_EQ(f.Precision, c.want_precision);
    EXPECT_EQ(f.Scale, c.want_scale);
    EXPECT_EQ(f.FieldTypeDef(), c.want_text);
  }
}

// The cap is the largest precision a storage code can carry: 4 for code 7, 9 for code 8, 15 for
// code 27. Code 16 has its 18 only when the flag is true. A result of 0 means the code can't hold
// a scaled number, as for 37, which is VARCHAR.
TEST(IbStorageTypePrecisionCap, SixtyFourBitIntegersNeedOds10) {
  EXPECT_EQ(IbStorageTypePrecisionCap(7, true), 4);
  EXPECT_EQ(IbStorageTypePrecisionCap(8, false), 9);
  EXPECT_EQ(IbStorageTypePrecisionCap(27, true), 15);
  EXPECT_EQ(IbStorageTypePrecisionCap(16, true), 18);
  EXPECT_EQ(IbStorageTypePrecisionCap(16, false), 0);
  EXPECT_EQ(IbStorageTypePrecisionCap(37, true), 0);
}

}  // namespace
}  // namespace qln
