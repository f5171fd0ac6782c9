// The conversion of a master model into MySQL: names free of keywords and
// blanks, columns without domains or expressions, MySQL's types, and defaults
// written as MySQL keeps them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/engine/convert_master.h"
#include "core/engine/quillon.h"
#include "core/keywords/quoting.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/key_columns.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/model/view.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;
using enum TDBFieldType;

namespace {

// A keyword gets "_" appended, and blanks become "_": the name then needs no
// quotes in the scripts and queries written for the database.
std::string MySQLName(std::string_view name) {
  std::string s(name);
  if (MySQLFindResWord(s) != kSyIdent) s += '_';
  std::replace(s.begin(), s.end(), ' ', '_');
  return s;
}

// Tables are named in lower case, as MySQL stores them on case-insensitive
// file systems.
std::string MySQLTableName(std::string_view name) {
  return MySQLName(AsciiLower(name));
}

void RenameKeyColumns(TKeyColumns& columns) {
  for (TKeyColumn& c : columns) {
    c.Name = MySQLName(c.Name);
    if (c.Fld != nullptr) c.Fld->SetObjName(c.Name);
  }
}

// ---- Numbers of defaults, read and written without the locale

std::optional<double> ReadNumber(std::string_view text) {
  const std::string trimmed = Trim(text);
  std::string_view s = trimmed;
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// The number with `places` decimals. The value is first written as the
// shortest decimal that reads back as it (the decimal the default was written
// as), and that decimal is rounded with halves away from zero, as MySQL
// rounds an exact value into a DECIMAL column: 2.125 gives 2.13, 2.5 gives 3.
std::string RoundedDecimal(double value, int places) {
  char buffer[512];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string_view text(buffer, ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto kept = static_cast<std::size_t>(places);

  std::string digits(whole);
  digits += fraction.substr(0, std::min(kept, fraction.size()));
  digits.append(whole.size() + kept - digits.size(), '0');
  if (fraction.size() > kept && fraction[kept] >= '5') {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[i - 1];
  }
  const std::size_t whole_digits = digits.size() - kept;
  std::string out = digits.substr(0, whole_digits);
  if (kept > 0) out += "." + digits.substr(whole_digits);
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  return negative && !zero ? "-" + out : out;
}

std::string StringLiteral(std::string_view text) {
  return "'" + ReplaceAll(text, "'", "''") + "'";
}

bool IsCurrentTimestamp(std::string_view upper) {
  return upper == "'NOW'" || upper == "CURRENT_TIMESTAMP";
}

// The default as MySQL keeps it. A table has one TIMESTAMP column that takes
// the current time (`timestamp_taken` says whether it is given already); other
// date defaults MySQL does not take are dropped; the rest is a text, numbers
// written as the column stores them.
void ConvertDefault(TFldData& f, bool& timestamp_taken) {
  const std::string def = Trim(f.DefValue());
  if (def.empty()) return;
  const std::string upper = AsciiUpper(def);
  if (IsCurrentTimestamp(upper)) {
    if (timestamp_taken) {
      f.SetDefValue("");
    } else {
      f.SetDefValue("CURRENT_TIMESTAMP");
      f.Nullable = false;
      timestamp_taken = true;
    }
    return;
  }
  if (upper == "'TODAY'" || upper == "CURRENT_DATE" || upper == "CURRENT_TIME") {
    f.SetDefValue("");
    return;
  }
  // A literal stays; NULL is no text.
  if (def.front() == '\'' || upper == "NULL") return;
  std::string value = def;
  if (const std::optional<double> number = ReadNumber(def)) {
    if (f.FieldType == iftDouble) {
      // 2.0 is written 2; 2.5 stays as it was written.
      if (std::string whole = RoundedDecimal(*number, 0); ReadNumber(whole) == number) value = whole;
    } else if (f.FieldType == iftDecimal) {
      value = RoundedDecimal(*number, std::clamp(f.Scale, 0, 30));  // MySQL keeps 30 decimals at most
    }
  }
  f.SetDefValue(StringLiteral(value));
}

// A column typed by a domain takes the domain's type, nullability and default.
void TakeDomainType(TFldData& f) {
  if (f.FieldType == iftDomain)
    if (const TFldData* d = f.DmnFldData()) {
      f.FieldType = d->FieldType;
      f.NumericFieldType = d->NumericFieldType;
      f.FieldLength = d->FieldLength;
      f.CharLength = d->CharLength;
      f.Precision = d->Precision;
      f.Scale = d->Scale;
      // A column NOT NULL on a nullable domain stays NOT NULL.
      f.Nullable = f.Nullable && d->Nullable;
      f.CharSet = d->CharSet;
      f.Collation = d->Collation;
      // The blob's kind decides whether it becomes a text or a binary column.
      f.BlobSubType = d->BlobSubType;
      f.SetBlobSubTypeIdent(d->BlobSubTypeIdent());
      f.BlobSegSize = d->BlobSegSize;
      if (f.DefValue().empty()) f.SetDefValue(d->DefValue());
    }
  f.DomainName.clear();
  f.SetDomainSchema({});
}

void MapType(TFldData& f, TDatabaseType from, int master_sql_dialect) {
  auto national = [&f](TDBFieldType type) {
    f.FieldType = type;
    f.CharSet = "UTF8";
  };
  switch (f.FieldType) {
    case iftDoublePrecision:
    case iftMoney: f.FieldType = iftDouble; break;
    case iftNumeric: f.FieldType = iftDecimal; break;
    case iftNChar: national(iftChar); break;
    case iftNVarChar: national(iftVarchar); break;
    case iftNText: national(iftText); break;
    case iftBit: f.FieldType = iftTinyInt; break;
    case iftImage: f.FieldType = iftLongBlob; break;
    case iftBlob:
      if (from != dbInterBase) break;
      f.FieldType =
          (f.BlobSubType == 1 || SameTextAscii(f.BlobSubTypeIdent(), "TEXT")) ? iftLongText : iftLongBlob;
      f.BlobSegSize = 0;
      break;
    case iftDate:
      // A dialect-1 DATE holds the time of day too.
      if (from == dbInterBase && master_sql_dialect == 1) f.FieldType = iftTimeStamp;
      break;
    default: break;
  }
}

}  // namespace

void TQuillon::ConvertMasterToMySQL() {
  TCustomObjs& m = *MasterObjs();
  const TDatabaseType from = m.DatabaseType();
  const int master_sql_dialect = m.IBServerOptions().IBDatabaseOptions().DBSQLDialect;
  BeginConversion("Convert master-database to MySQL-database...", dbMySQL);
  m.SetDatabaseType(dbMySQL);
  // The domains are found by the keys of the new dialect.
  m.CompleteKeys();

  ForEachOfKind<TTblData>(m.Tbl, [&](TTblData& t) {
    t.SetObjName(MySQLTableName(t.ObjName()));
    bool timestamp_taken = false;
    for (const auto& f : t.Flds) {
      f->SetObjName(MySQLName(f->ObjName()));
      f->OwnName = t.ObjName();
      MakeStored(*f);
      TakeDomainType(*f);
      f->CharSet.clear();
      f->Collation.clear();
      MapType(*f, from, master_sql_dialect);
      if (f->FieldType == iftTimeStamp &&
          (timestamp_taken || !IsCurrentTimestamp(AsciiUpper(Trim(f->DefValue())))))
        f->FieldType = iftDateTime;
      if (f->FieldType == iftVarchar || f->FieldType == iftChar) f->Precision = f->CharLength;
      ConvertDefault(*f, timestamp_taken);
    }
  });
  // The keys below find their tables under the new names.
  m.Tbl.Rekey();

  ForEachOfKind<TViwData>(m.Viw, [](TViwData& v) { v.SetObjName(MySQLName(v.ObjName())); });

  // Keys and indexes name the tables and columns as they are named now.
  ForEachOfKind<TCtrData>(m.Ctr, [&](TCtrData& c) {
    if (c.ctType() == TConstraintType::ctPKey) c.SetObjName("");
    c.SetTblName(MySQLTableName(c.TblName()));
    if (!c.RefTblName().empty()) c.SetRefTblName(MySQLTableName(c.RefTblName()));
    RenameKeyColumns(c.Flds);
    RenameKeyColumns(c.RefFlds);
    if (c.ctType() == TConstraintType::ctPKey && c.Flds.Count() == 1)
      if (TTblData* table = FindTable(m, c.Schema(), c.TblName()))
        if (TFldData* column = FindColumn(*table, c.Flds[0].Name);
            column != nullptr && column->FieldType == iftInteger)
          column->Nullable = false;
  });
  ForEachOfKind<TIdxData>(m.Idx, [&m](TIdxData& i) {
    i.TblName = MySQLTableName(i.TblName);
    RenameKeyColumns(i.Flds);
    // MySQL writes the order per column: a descending index turns each one.
    if (i.Desc) {
      for (TKeyColumn& c : i.Flds) {
        if (c.Fld == nullptr) {
          c.Fld = std::make_unique<TFldData>(&m);
          c.Fld->SetObjName(c.Name);
        }
        c.Fld->IndexSortType = c.Fld->IndexSortType == 2 ? 1 : 2;
      }
      i.Desc = false;
    }
  });

  m.CompleteKeys();
}

}  // namespace qln
