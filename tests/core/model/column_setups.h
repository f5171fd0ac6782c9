// Column definitions for tests, as small composable setters: With(Varchar(10),
// NotNull()) is a NOT NULL VARCHAR(10). Used by the column-alteration tests, unit
// and live.
#pragma once

#include <functional>

#include "core/model/field.h"

namespace qln::test {

using TSetup = std::function<void(TFldData&)>;

inline TSetup Type(TDBFieldType t) {
  return [t](TFldData& f) { f.FieldType = t; };
}
inline TSetup Varchar(int n) {
  return [n](TFldData& f) {
    f.FieldType = TDBFieldType::iftVarchar;
    f.CharLength = n;
    f.FieldLength = n;
  };
}
inline TSetup Char(int n) {
  return [n](TFldData& f) {
    f.FieldType = TDBFieldType::iftChar;
    f.CharLength = n;
    f.FieldLength = n;
  };
}
inline TSetup Numeric(int precision, int scale, TDBFieldType storage) {
  return [=](TFldData& f) {
    f.FieldType = TDBFieldType::iftNumeric;
    f.Precision = precision;
    f.Scale = scale;
    f.NumericFieldType = storage;
  };
}
inline TSetup Domain(const char* name) {
  return [name](TFldData& f) {
    f.FieldType = TDBFieldType::iftDomain;
    f.DomainName = name;
  };
}
inline TSetup Blob(int sub_type, int seg_size = 80) {
  return [=](TFldData& f) {
    f.FieldType = TDBFieldType::iftBlob;
    f.BlobSubType = sub_type;
    f.BlobSegSize = seg_size;
  };
}
// A definition and then more settings on it.
inline TSetup With(TSetup base, TSetup more) {
  return [=](TFldData& f) {
    base(f);
    more(f);
  };
}
inline TSetup NotNull() {
  return [](TFldData& f) { f.Nullable = false; };
}
inline TSetup Default(const char* value) {
  return [value](TFldData& f) { f.SetDefValue(value); };
}
inline TSetup Computed(const char* body) {
  return [body](TFldData& f) {
    f.FieldType = TDBFieldType::iftBigInt;
    f.Body = body;
  };
}

}  // namespace qln::test
