/*
 * Converts between type codes and type names and turns InterBase/Firebird catalogue values into
 * the model's dialect-neutral type. The name lookups share one table indexed by the enum value.
 * For a catalogue field, the storage code gives a base type first; the precision step then reads
 * that type and the raw code from the field and may replace the type with NUMERIC or DECIMAL.
 */
#include "core/model/field_types.h"

#include <algorithm>
#include <string>

#include "core/model/field.h"
#include "rtl/text.h"

namespace qln {

// Entries must stay in the order of TDBFieldType, because its value is the index. TIME and
// TIMESTAMP each occur twice, for different enum values.
const std::array<std::string_view, kDBFieldTypeNameCount> DBFieldTypeNames = {
    "? DataType",
    "INTEGER",
    "BIGINT",
    "FLOAT",
    "DOUBLE PRECISION",
    "FLOAT4",
    "FLOAT8",
    "TINYINT",
    "REAL",
    "DOUBLE",
    "NUMBER",
    "LONG",
    "LONG RAW",
    "VARCHAR",
    "CHAR",
    "LONG VARCHAR",
    "VARCHAR2",
    "DATE",
    "TIME",
    "TIMESTAMP",
    "TIME",
    "TIMESTAMP",
    "SMALLDATETIME",
    "GRAPHIC",
    "VARGRAPHIC",
    "Geometry",
    "Point",
    "Curve",
    "LineString",
    "Surface",
    "Polygon",
    "GeometryCollection",
    "MultiPoint",
    "MultiCurve",
    "MultiLineString",
    "MultiSurface",
    "MultiPolygon",
    "BLOB",
    "CLOB",
    "DBCLOB",
    "BINARY",
    "LONG BINARY",
    "NUMERIC",
    "DECIMAL",
    "TEXT",
    "NCHAR",
    "NVARCHAR",
    "NVARCHAR2",
    "NTEXT",
    "NCLOB",
    "SMALLINT",
    "QUAD",
    "CSTRING",
    "NATIONAL CHAR",
    "RAW",
    "ROWID",
    "UROWID",
    "MEDIUMINT",
    "YEAR",
    "DATETIME",
    "TINYBLOB",
    "MEDIUMBLOB",
    "LONGBLOB",
    "TINYTEXT",
    "MEDIUMTEXT",
    "LONGTEXT",
    "ENUM",
    "SET",
    "BIT",
    "VARBIT",
    "MONEY",
    "SMALLMONEY",
    "GUID",
    "VARBINARY",
    "IMAGE",
    "BFILE",
    "UNIQUEIDENTIFIER",
    "SYSNAME",
    "SQL_VARIANT",
    "CURSOR",
    "CURSOR VARYING",
    "TABLE",
    "XML",
    "INTERVAL YEAR TO MONTH",
    "INTERVAL DAY TO SECOND",
    "SERIAL",
    "BIGSERIAL",
    "BYTEA",
    "INTERVAL",
    "INT2",
    "INT4",
    "INT8",
    "OID",
    "BOOLEAN",
};

std::string_view DBFieldTypeName(TDBFieldType t) {
  // A negative value becomes a huge unsigned one, so the single upper-bound test rejects it too.
  auto i = static_cast<unsigned>(t);
  return i < kDBFieldTypeNameCount ? DBFieldTypeNames[i] : std::string_view{};
}

std::string_view DBFieldTypeNameLower(TDBFieldType t) {
  // Built once on the first call and kept for the life of the program, so the returned views stay
  // valid.
  static const auto names = [] {
    std::array<std::string, kDBFieldTypeNameCount> lower;
    for (unsigned i = 0; i < kDBFieldTypeNameCount; ++i) lower[i] = AsciiLower(DBFieldTypeNames[i]);
    return lower;
  }();
  auto i = static_cast<unsigned>(t);
  return i < kDBFieldTypeNameCount ? std::string_view(names[i]) : std::string_view{};
}

TDBFieldType FieldTypeByName(std::string_view text) {
  const std::string upper = AsciiUpper(text);
  // The first match wins: "time" gives the earlier of the two TIME values.
  for (unsigned i = 0; i < kDBFieldTypeNameCount; ++i)
    if (DBFieldTypeNames[i] == upper) return static_cast<TDBFieldType>(i);
  return TDBFieldType::iftUnknown;
}

TDBFieldType FldTypeFromIbType(int IbType, int SQLDialect) {
  using enum TDBFieldType;
  switch (IbType) {
    case 7: return iftSmallInt;
    case 8: return iftInteger;
    case 9: return iftQuad;
    case 10: return iftFloat;
    case 12: return iftDate;
    case 13: return iftTime;
    case 14: return iftChar;
    case 16: return iftBigInt;
    case 17:
    case 23: return iftBoolean;
    case 27: return iftDoublePrecision;
    // In dialect 1, DATE holds both date and time, so code 35 maps to it there.
    case 35: return SQLDialect == 3 ? iftTimeStamp : iftDate;
    case 37: return iftVarchar;
    case 40: return iftCstring;
    case 261: return iftBlob;
    default: return iftUnknown;
  }
}

// Most decimal digits a storage code is given; 0 means no cap, and the caller then skips its
// precision handling.
int IbStorageTypePrecisionCap(int IbType, bool ODS_GE10) {
  switch (IbType) {
    case 7: return 4;
    case 8: return 9;
    case 16: return ODS_GE10 ? 18 : 0;
    case 27: return 15;
    default: return 0;
  }
}

// FldType and FieldType must already be set on fld. The catalogue stores scale as zero or
// negative, the field as positive.
void SetIbNumericPrecision(TFldData& fld, int sub_type, std::optional<int> precision,
                           std::optional<int> scale, bool has_precision_column, bool ODS_GE10) {
  using enum TDBFieldType;
  const int stored_scale = scale.value_or(0);
  const int cap = IbStorageTypePrecisionCap(fld.FldType, ODS_GE10);
  if (!has_precision_column) {
    fld.Precision = 0;
  } else {
    fld.Precision = precision.value_or(0);
    if (cap > 0 && fld.Precision > 0) {
      // Keeps the storage type before FieldType is overwritten. Code 16, sub-type 1, precision 18
      // and scale -2 on ODS 10 end as NUMERIC(18,2) over BIGINT.
      fld.NumericFieldType = fld.FieldType;
      const int capped = std::min(fld.Precision, cap);
      if (sub_type == 1 || sub_type == 2) {
        fld.FieldType = sub_type == 1 ? iftNumeric : iftDecimal;
        fld.Precision = capped;
        fld.Scale = -stored_scale;
        return;
      }
    }
  }
  // A scaled integer without a declared precision (dialect 1, old ODS, or a
  // computed expression): as wide as its storage allows.
  if (stored_scale < 0) {
    if (cap > 0) fld.Precision = cap;
    fld.Scale = -stored_scale;
    // Code 8 with scale -2 and no sub-type becomes NUMERIC(9,2) over INTEGER.
    if (sub_type == 0) {
      fld.NumericFieldType = fld.FieldType;
      fld.FieldType = iftNumeric;
    }
  }
}

}  // namespace qln
