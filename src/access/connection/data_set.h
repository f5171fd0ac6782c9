// Values, fields and parameters of the access layer. Every bridge fetches a
// statement's rows into these shapes, so catalogue readers, executors and the
// data comparer read a row the same way whatever client library produced it.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qln {

// A failure reported by a database client library (connect refused, statement
// rejected, ...). The operation in progress catches it and turns it into a message.
class EDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TFieldKind : std::uint8_t {
  fkNull = 0,
  fkInteger = 1,
  fkFloat = 2,
  fkBoolean = 3,
  fkString = 4,    // text, UTF-8
  fkBytes = 5,     // binary data (a binary BLOB, bytea, VARBINARY)
  fkDateTime = 6,  // held as ISO text "YYYY-MM-DD HH:MM:SS[.ffff]", or a part of it
};

// The column's type as the data comparer branches on it, set by each session
// from the server's own description by one fixed table (Firebird type and
// sub-type, libpq type oid, MYSQL_FIELD type and character set, ODBC SQL type).
// TFieldKind says how a value is held; this says what the column is.
enum class TFieldType : std::uint8_t {
  ftUnknown = 0,
  ftString = 1,    // variable-length text
  ftSmallint = 2,  // 16-bit integer
  ftInteger = 3,   // 32-bit integer
  ftWord = 4,      // unsigned small integer
  ftBoolean = 5,
  ftFloat = 6,  // double precision
  ftCurrency = 7,
  ftBCD = 8,  // exact decimal of few digits
  ftDate = 9,
  ftTime = 10,
  ftDateTime = 11,
  ftBytes = 12,     // fixed-length binary
  ftVarBytes = 13,  // variable-length binary
  ftAutoInc = 14,
  ftBlob = 15,  // binary BLOB
  ftMemo = 16,  // text BLOB
  ftGraphic = 17,
  ftFmtMemo = 18,
  ftFixedChar = 19,  // fixed-length text (CHAR)
  ftWideString = 20,
  ftLargeint = 21,  // 64-bit integer
  ftGuid = 22,
  ftTimeStamp = 23,
  ftFMTBcd = 24,  // exact decimal of any precision
  ftOraClob = 25,
  ftSingle = 26,  // single precision
  ftWideMemo = 27,
};
inline constexpr unsigned kFieldTypeCount = 28;
static_assert(static_cast<unsigned>(TFieldType::ftWideMemo) + 1 == kFieldTypeCount);
std::string_view ToString(TFieldType v);

// The type a column of only a known kind is taken for (a result a bridge filled
// without describing its columns' types).
TFieldType FieldTypeOfKind(TFieldKind kind);
// BLOB types: their values go to a data script's side file.
bool IsBlobFieldType(TFieldType type);

// A number written with "." as the decimal separator, read the same whatever
// the process's locale says (strtod would read "0.5" as 0 under a comma
// locale). Blanks and a "+" before it are skipped; "inf" and "nan" are read.
// 0 when the text holds no number; *ok tells whether it did, in range.
double ParseFloatText(std::string_view text, bool* ok = nullptr);

// One value of a field or a parameter.
class TQLNValue {
 public:
  TQLNValue() = default;
  static TQLNValue Null() { return {}; }
  static TQLNValue Integer(std::int64_t v);
  static TQLNValue Float(double v);
  static TQLNValue Boolean(bool v);
  static TQLNValue String(std::string v);
  static TQLNValue Bytes(std::string v);
  static TQLNValue DateTime(std::string iso_text);

  TFieldKind Kind() const { return kind_; }
  bool IsNull() const { return kind_ == TFieldKind::fkNull; }

  // Conversions as the readers use them; a null gives "", 0, 0.0 and false, and
  // a text that is no number gives 0.
  std::string AsString() const;
  std::int64_t AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;  // numbers: not 0; text: "1", "T", "TRUE", "Y", "YES" (any case)
  // The text of a string, bytes or date-time value without a copy; "" for the
  // other kinds.
  const std::string& Text() const;

  bool operator==(const TQLNValue&) const = default;

 private:
  TFieldKind kind_ = TFieldKind::fkNull;
  std::int64_t int_ = 0;
  double float_ = 0;
  std::string text_;  // string, bytes or date-time text
};

class TField {
 public:
  TField(std::string name, TFieldKind data_kind, TFieldType data_type = TFieldType::ftUnknown)
      : FieldName(std::move(name)),
        DataKind(data_kind),
        DataType(data_type == TFieldType::ftUnknown ? FieldTypeOfKind(data_kind) : data_type) {}

  std::string FieldName;
  TFieldKind DataKind;  // the column's kind as the server described it
  TFieldType DataType;  // the column's type as the server described it
  TQLNValue Value;      // the value of the current row

  bool IsNull() const { return Value.IsNull(); }
  std::string AsString() const { return Value.AsString(); }
  std::int64_t AsInteger() const { return Value.AsInteger(); }
  double AsFloat() const { return Value.AsFloat(); }
  bool AsBoolean() const { return Value.AsBoolean(); }
};

// The fields of an open query, in column order.
class TFields {
 public:
  int Count() const { return static_cast<int>(fields_.size()); }
  TField& operator[](int i) { return fields_.at(static_cast<std::size_t>(i)); }
  const TField& operator[](int i) const { return fields_.at(static_cast<std::size_t>(i)); }
  // Case-insensitive (ASCII); null when no field has that name.
  TField* FindField(std::string_view name);
  const TField* FindField(std::string_view name) const;
  // Raises EDatabaseError "Field 'X' not found" when no field has that name.
  TField& FieldByName(std::string_view name);

  void Clear() { fields_.clear(); }
  TField& Add(std::string name, TFieldKind kind, TFieldType type = TFieldType::ftUnknown) {
    return fields_.emplace_back(std::move(name), kind, type);
  }

 private:
  std::vector<TField> fields_;
};

class TParam {
 public:
  explicit TParam(std::string name) : Name(std::move(name)) {}

  std::string Name;
  TQLNValue Value;

  void Clear() { Value = TQLNValue::Null(); }
  bool IsNull() const { return Value.IsNull(); }
  void SetAsString(std::string v) { Value = TQLNValue::String(std::move(v)); }
  void SetAsInteger(std::int64_t v) { Value = TQLNValue::Integer(v); }
  void SetAsFloat(double v) { Value = TQLNValue::Float(v); }
  void SetAsBoolean(bool v) { Value = TQLNValue::Boolean(v); }
  void SetAsBytes(std::string v) { Value = TQLNValue::Bytes(std::move(v)); }
  std::string AsString() const { return Value.AsString(); }
};

// Parameters of a statement in text order; a name used twice has two entries.
class TParams {
 public:
  int Count() const { return static_cast<int>(params_.size()); }
  TParam& operator[](int i) { return params_.at(static_cast<std::size_t>(i)); }
  const TParam& operator[](int i) const { return params_.at(static_cast<std::size_t>(i)); }
  TParam& Add(std::string name) { return params_.emplace_back(std::move(name)); }
  void Clear() { params_.clear(); }
  // The first parameter of that name (ASCII case-insensitive), or null.
  TParam* FindParam(std::string_view name);
  // Raises EDatabaseError "Parameter 'X' not found" when none has that name.
  // A value written through it reaches every parameter of that name when the
  // statement runs (see Resolved).
  TParam& ParamByName(std::string_view name);
  // Gives every parameter of that name the value (a name used twice in the text).
  void SetByName(std::string_view name, const TQLNValue& value);
  // The values the statement is run with, by position: a parameter left null whose
  // name an earlier parameter shares takes that earlier one's value, so
  // "a = :x or b = :x" set once through ParamByName binds both places.
  std::vector<TQLNValue> Resolved() const;

 private:
  std::vector<TParam> params_;
};

// The rows of a whole result as the client library holds them, each made into
// values only when read: a large result then costs its text, not a value
// object for every cell of it.
class TResultRows {
 public:
  virtual ~TResultRows() = default;
  virtual std::size_t Count() const = 0;
  // The values of row aIndex (below Count) into aRow, resized to the columns.
  virtual void Load(std::size_t aIndex, std::vector<TQLNValue>& aRow) const = 0;
};

// Rows fetched by a bridge: column descriptions and all rows of the result.
struct TResultSet {
  struct Column {
    std::string Name;
    TFieldKind Kind = TFieldKind::fkString;
    TFieldType Type = TFieldType::ftUnknown;  // unknown: taken from Kind
  };
  std::vector<Column> Columns;
  std::vector<std::vector<TQLNValue>> Rows;
  bool HasRows = false;  // the statement returned a result set (possibly empty)
  std::int64_t RowsAffected = -1;
  // Set by a caller that reads the rows through Stored or Rows alike: a
  // session may then leave Rows empty and hand the client's own rows in
  // Stored. Without it every session fills Rows.
  bool RowsOnDemand = false;
  std::shared_ptr<const TResultRows> Stored;
};

// The rows of an open statement handed over one at a time, for reads that must
// not hold a whole table: a session's cursor fetched in batches. A cursor ends
// with the transaction or session it reads in; a fetch after that raises.
class TRowCursor {
 public:
  virtual ~TRowCursor() = default;
  virtual const std::vector<TResultSet::Column>& Columns() const = 0;
  // The next row into `row` (resized to the columns); false at the end.
  // Raises EDatabaseError.
  virtual bool Fetch(std::vector<TQLNValue>& row) = 0;
};

// A cursor over rows already fetched whole: what a database object without a
// cursor of its own gives.
class TBufferedRowCursor final : public TRowCursor {
 public:
  explicit TBufferedRowCursor(TResultSet rows) : rows_(std::move(rows)) {}
  const std::vector<TResultSet::Column>& Columns() const override { return rows_.Columns; }
  bool Fetch(std::vector<TQLNValue>& row) override;

 private:
  TResultSet rows_;
  std::size_t next_ = 0;
};

}  // namespace qln
