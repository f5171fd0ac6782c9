/*
 * Builds typed values, converts them to other types, and finds fields and parameters by name. A
 * value carries one kind tag: integers and booleans live in int_, floats in float_, and strings,
 * bytes and date-times in text_, so each conversion first switches on the tag to pick the member
 * to read. A conversion with no sensible answer gives zero, false or empty text, whereas
 * FieldByName and ParamByName throw EDatabaseError on an unknown name.
 */
#include "access/connection/data_set.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "rtl/text.h"

namespace qln {

namespace {

// Indexed by the enumerator's number, so the order must follow TFieldType: ftLargeint is 21 and
// its name sits at index 21. A name left out at the end would still compile and give an empty
// view.
constexpr std::string_view kFieldTypeNames[kFieldTypeCount] = {
    "ftUnknown",  "ftString", "ftSmallint",  "ftInteger", "ftWord",     "ftBoolean",   "ftFloat",
    "ftCurrency", "ftBCD",    "ftDate",      "ftTime",    "ftDateTime", "ftBytes",     "ftVarBytes",
    "ftAutoInc",  "ftBlob",   "ftMemo",      "ftGraphic", "ftFmtMemo",  "ftFixedChar", "ftWideString",
    "ftLargeint", "ftGuid",   "ftTimeStamp", "ftFMTBcd",  "ftOraClob",  "ftSingle",    "ftWideMemo"};

}  // namespace

std::string_view ToString(TFieldType v) {
  auto i = static_cast<unsigned>(v);
  return i < kFieldTypeCount ? kFieldTypeNames[i] : std::string_view{};
}

// The kind does not tell a column's width, so integers take the 64-bit type. A null kind stays
// ftUnknown.
TFieldType FieldTypeOfKind(TFieldKind kind) {
  using enum TFieldKind;
  switch (kind) {
    case fkInteger: return TFieldType::ftLargeint;
    case fkFloat: return TFieldType::ftFloat;
    case fkBoolean: return TFieldType::ftBoolean;
    case fkString: return TFieldType::ftString;
    case fkBytes: return TFieldType::ftBlob;
    case fkDateTime: return TFieldType::ftDateTime;
    case fkNull: return TFieldType::ftUnknown;
  }
  return TFieldType::ftUnknown;
}

bool IsBlobFieldType(TFieldType type) {
  using enum TFieldType;
  switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftOraClob:
    case ftWideMemo: return true;
    default: return false;
  }
}

double ParseFloatText(std::string_view text, bool* ok) {
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  // std::from_chars accepts a leading minus but neither blanks nor a plus, hence the stripping.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double v = 0;
  auto res = std::from_chars(t.data(), t.data() + t.size(), v);
  // Only the start of the text must be a number: "12abc" gives 12 with *ok true. A number out of
  // range sets *ok to false.
  bool read = res.ptr != t.data() && (res.ec == std::errc() || res.ec == std::errc::result_out_of_range);
  if (ok) *ok = read && res.ec == std::errc();
  return read ? v : 0.0;
}

// Moves each row out, so a row can be handed over only once. It reads Rows and not Stored, so the
// result must have been fetched without RowsOnDemand.
bool TBufferedRowCursor::Fetch(std::vector<TQLNValue>& row) {
  if (next_ >= rows_.Rows.size()) return false;
  row = std::move(rows_.Rows[next_++]);
  return true;
}

TQLNValue TQLNValue::Integer(std::int64_t v) {
  TQLNValue r;
  r.kind_ = TFieldKind::fkInteger;
  r.int_ = v;
  return r;
}

TQLNValue TQLNValue::Float(double v) {
  TQLNValue r;
  r.kind_ = TFieldKind::fkFloat;
  r.float_ = v;
  return r;
}

TQLNValue TQLNValue::Boolean(bool v) {
  TQLNValue r;
  r.kind_ = TFieldKind::fkBoolean;
  r.int_ = v ? 1 : 0;
  return r;
}

TQLNValue TQLNValue::String(std::string v) {
  TQLNValue r;
  r.kind_ = TFieldKind::fkString;
  r.text_ = std::move(v);
  return r;
}

TQLNValue TQLNValue::Bytes(std::string v) {
  TQLNValue r;
  r.kind_ = TFieldKind::fkBytes;
  r.text_ = std::move(v);
  return r;
}

TQLNValue TQLNValue::DateTime(std::string iso_text) {
  TQLNValue r;
  r.kind_ = TFieldKind::fkDateTime;
  r.text_ = std::move(iso_text);
  return r;
}

std::string TQLNValue::AsString() const {
  using enum TFieldKind;
  switch (kind_) {
    case fkNull: return {};
    case fkInteger: return std::to_string(int_);
    case fkBoolean: return int_ ? "True" : "False";
    case fkFloat: {
      char buf[64];
      // Writes the shortest text that reads back as the same double, in any locale; 64 characters
      // are ample for that.
      auto res = std::to_chars(buf, buf + sizeof buf, float_);
      return std::string(buf, res.ptr);
    }
    case fkString:
    case fkBytes:
    case fkDateTime: return text_;
  }
  return {};
}

const std::string& TQLNValue::Text() const {
  static const std::string kNone;
  using enum TFieldKind;
  return kind_ == fkString || kind_ == fkBytes || kind_ == fkDateTime ? text_ : kNone;
}

std::int64_t TQLNValue::AsInteger() const {
  using enum TFieldKind;
  switch (kind_) {
    case fkInteger:
    case fkBoolean: return int_;
    case fkFloat:
      // The bound lies just under 2^63, because casting a double beyond the integer range is
      // undefined. The cast drops the fraction: -2.7 gives -2.
      return std::isfinite(float_) && std::fabs(float_) < 9.2e18 ? static_cast<std::int64_t>(float_) : 0;
    case fkString: {
      std::string t = Trim(text_);
      std::int64_t v = 0;
      auto res = std::from_chars(t.data(), t.data() + t.size(), v);
      // Trying the integer first keeps digits a double would round, such as 9007199254740993. The
      // whole text must be consumed; otherwise, or on overflow, the float path decides.
      if (res.ec == std::errc() && res.ptr == t.data() + t.size()) return v;
      // "12.0" from a NUMERIC column reads as its integer part.
      double d = ParseFloatText(t);
      return std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<std::int64_t>(d) : 0;
    }
    default: return 0;
  }
}

double TQLNValue::AsFloat() const {
  using enum TFieldKind;
  switch (kind_) {
    case fkInteger:
    case fkBoolean: return static_cast<double>(int_);
    case fkFloat: return float_;
    case fkString: return ParseFloatText(text_);
    default: return 0.0;
  }
}

bool TQLNValue::AsBoolean() const {
  using enum TFieldKind;
  switch (kind_) {
    case fkInteger:
    case fkBoolean: return int_ != 0;
    case fkFloat: return float_ != 0;
    case fkString: {
      std::string t = AsciiUpper(Trim(text_));
      // Text is matched against words, not read as a number: "2" is false although the integer 2
      // is true.
      return t == "1" || t == "T" || t == "TRUE" || t == "Y" || t == "YES";
    }
    default: return false;
  }
}

TField* TFields::FindField(std::string_view name) {
  for (auto& f : fields_)
    if (SameTextAscii(f.FieldName, name)) return &f;
  return nullptr;
}

const TField* TFields::FindField(std::string_view name) const {
  for (const auto& f : fields_)
    if (SameTextAscii(f.FieldName, name)) return &f;
  return nullptr;
}

TField& TFields::FieldByName(std::string_view name) {
  if (TField* f = FindField(name)) return *f;
  throw EDatabaseError("Field '" + std::string(name) + "' not found");
}

TParam* TParams::FindParam(std::string_view name) {
  for (auto& p : params_)
    if (SameTextAscii(p.Name, name)) return &p;
  return nullptr;
}

TParam& TParams::ParamByName(std::string_view name) {
  if (TParam* p = FindParam(name)) return *p;
  throw EDatabaseError("Parameter '" + std::string(name) + "' not found");
}

// Unlike FindParam, this does not stop at the first match, and an unknown name is ignored
// silently.
void TParams::SetByName(std::string_view name, const TQLNValue& value) {
  for (auto& p : params_)
    if (SameTextAscii(p.Name, name)) p.Value = value;
}

std::vector<TQLNValue> TParams::Resolved() const {
  std::vector<TQLNValue> out;
  out.reserve(params_.size());
  for (std::size_t i = 0; i < params_.size(); ++i) {
    TQLNValue v = params_[i].Value;
    if (v.IsNull()) {
      // Only earlier entries are searched: for two parameters x, 5 then null gives 5 and 5, but
      // null then 5 leaves the first null. A null set on purpose looks the same as one never set.
      for (std::size_t j = 0; j < i; ++j)
        if (SameTextAscii(params_[j].Name, params_[i].Name) && !params_[j].Value.IsNull()) {
          v = params_[j].Value;
          break;
        }
    }
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace qln
