#include "parsers/mysql/mysql_normal_form.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/model/view.h"
#include "core/options/mysql_options.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDBFieldType;

// The collation each character set gets when none is named.
struct TCharSetDefault {
  std::string_view CharSet;
  std::string_view Collation;
};
constexpr TCharSetDefault kDefaultCollations[] = {
    {"armscii8", "armscii8_general_ci"}, {"ascii", "ascii_general_ci"},     {"big5", "big5_chinese_ci"},
    {"binary", "binary"},                {"cp1250", "cp1250_general_ci"},   {"cp1251", "cp1251_general_ci"},
    {"cp1256", "cp1256_general_ci"},     {"cp1257", "cp1257_general_ci"},   {"cp850", "cp850_general_ci"},
    {"cp852", "cp852_general_ci"},       {"cp866", "cp866_general_ci"},     {"cp932", "cp932_japanese_ci"},
    {"dec8", "dec8_swedish_ci"},         {"eucjpms", "eucjpms_japanese_ci"}, {"euckr", "euckr_korean_ci"},
    {"gb2312", "gb2312_chinese_ci"},     {"gbk", "gbk_chinese_ci"},         {"geostd8", "geostd8_general_ci"},
    {"greek", "greek_general_ci"},       {"hebrew", "hebrew_general_ci"},   {"hp8", "hp8_english_ci"},
    {"keybcs2", "keybcs2_general_ci"},   {"koi8r", "koi8r_general_ci"},     {"koi8u", "koi8u_general_ci"},
    {"latin1", "latin1_swedish_ci"},     {"latin2", "latin2_general_ci"},   {"latin5", "latin5_turkish_ci"},
    {"latin7", "latin7_general_ci"},     {"macce", "macce_general_ci"},     {"macroman", "macroman_general_ci"},
    {"sjis", "sjis_japanese_ci"},        {"swe7", "swe7_swedish_ci"},       {"tis620", "tis620_thai_ci"},
    {"ucs2", "ucs2_general_ci"},         {"ujis", "ujis_japanese_ci"},      {"utf16", "utf16_general_ci"},
    {"utf16le", "utf16le_general_ci"},   {"utf32", "utf32_general_ci"},     {"utf8mb3", "utf8mb3_general_ci"},
    {"utf8mb4", "utf8mb4_general_ci"},
};

// The server names a foreign key without a name table + "_ibfk_" + n.
constexpr std::string_view kForeignKeyInfix = "_ibfk_";

// Storage engines under the server's spelling.
constexpr std::string_view kEngines[] = {"ARCHIVE", "Aria",     "BLACKHOLE", "CONNECT",     "CSV",
                                         "FEDERATED", "InnoDB", "MEMORY",    "MRG_MyISAM",  "MyISAM",
                                         "PERFORMANCE_SCHEMA",  "S3",        "SEQUENCE",    "SPIDER"};

// A character set or collation name as the server writes it: lower case,
// utf8 under its present name utf8mb3.
std::string CharSetName(std::string_view name) {
  std::string s = AsciiLower(name);
  if (s == "utf8" || s.starts_with("utf8_")) s.insert(4, "mb3");
  return s;
}

std::string DefaultCollation(std::string_view charset) {
  for (const TCharSetDefault& d : kDefaultCollations)
    if (d.CharSet == charset) return std::string(d.Collation);
  return {};
}

std::string CharSetOfCollation(std::string_view collation) {
  const std::size_t cut = collation.find('_');
  return std::string(collation.substr(0, cut));
}

bool IsIntegerType(TDBFieldType t) {
  return t == iftTinyInt || t == iftSmallInt || t == iftMediumInt || t == iftInteger || t == iftBigInt;
}

bool IsTextType(TDBFieldType t) {
  return t == iftChar || t == iftVarchar || t == iftTinyText || t == iftText || t == iftMediumText ||
         t == iftLongText || t == iftEnum || t == iftSet || t == iftNationalChar;
}

// The display width an integer type has when none is given.
int DefaultDisplayWidth(TDBFieldType t, bool is_unsigned) {
  switch (t) {
    case iftTinyInt: return is_unsigned ? 3 : 4;
    case iftSmallInt: return is_unsigned ? 5 : 6;
    case iftMediumInt: return is_unsigned ? 8 : 9;
    case iftInteger: return is_unsigned ? 10 : 11;
    case iftBigInt: return 20;
    default: return 0;
  }
}

// ---- Literals

// A plain decimal number: sign, digits, an optional fraction; no exponent.
struct TDecimal {
  bool Negative = false;
  std::string Int;   // without leading zeros ("" for zero)
  std::string Frac;  // as written
};

bool ReadDecimal(std::string_view text, TDecimal& d) {
  const std::string trimmed = Trim(text);
  std::string_view s = trimmed;
  if (s.empty()) return false;
  if (s.front() == '-' || s.front() == '+') {
    d.Negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const std::size_t dot = s.find('.');
  const std::string_view int_part = s.substr(0, dot);
  const std::string_view frac_part = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  if (int_part.empty() && frac_part.empty()) return false;
  for (std::string_view part : {int_part, frac_part})
    for (char c : part)
      if (c < '0' || c > '9') return false;
  d.Int = std::string(int_part.substr(std::min(int_part.find_first_not_of('0'), int_part.size())));
  d.Frac = std::string(frac_part);
  return true;
}

// The number rounded half away from zero to `scale` decimals, as the server
// prints a DECIMAL (or, with scale 0, an integer) value.
std::string RoundedDecimal(const TDecimal& d, int scale) {
  const std::size_t int_len = d.Int.empty() ? 1 : d.Int.size();
  std::string frac = d.Frac;
  const std::size_t keep = int_len + static_cast<std::size_t>(scale);
  if (frac.size() < static_cast<std::size_t>(scale)) frac.append(static_cast<std::size_t>(scale) - frac.size(), '0');
  std::string digits = (d.Int.empty() ? "0" : d.Int) + frac;
  const bool round_up = digits.size() > keep && digits[keep] >= '5';
  digits.resize(keep);
  if (round_up) {
    std::size_t i = digits.size();
    while (i > 0) {
      --i;
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        break;
      }
      if (i == 0) digits.insert(digits.begin(), '1');
    }
  }
  const std::size_t new_int_len = digits.size() - static_cast<std::size_t>(scale);
  std::string out = digits.substr(0, new_int_len);
  out = out.substr(std::min(out.find_first_not_of('0'), out.size() - 1));
  if (scale > 0) out += "." + digits.substr(new_int_len);
  const bool zero = out.find_first_not_of("0.") == std::string::npos;
  return (d.Negative && !zero ? "-" : "") + out;
}

// A FLOAT or DOUBLE value printed as the server prints it: the shortest text
// that reads back as the value.
bool ShortestFloat(std::string_view text, bool single, std::string& out) {
  std::string s = Trim(text);
  if (!s.empty() && s.front() == '+') s.erase(0, 1);
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return false;
  char buffer[64];
  const auto printed = single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                              : std::to_chars(buffer, buffer + sizeof buffer, value);
  if (printed.ec != std::errc()) return false;
  out = ReplaceAll(std::string(buffer, printed.ptr), "e+", "e");
  if (out == "-0") out = "0";
  return true;
}

std::string Padded(std::string_view digits, std::size_t width) {
  return std::string(width > digits.size() ? width - digits.size() : 0, '0') + std::string(digits);
}

// "Y-M-D", "Y-M-D H:M[:S[.f]]" or "H:M[:S[.f]]" as the server prints a DATE,
// DATETIME, TIMESTAMP or TIME value with `fraction` digits of seconds; false
// for any other text.
bool DateTimeText(std::string_view value, TDBFieldType type, int fraction, std::string& out) {
  if (fraction < 0 || fraction > 6) return false;  // the server keeps six digits at the most
  std::vector<std::string> parts(1);
  std::string seps;  // seps[k] stands between parts[k] and parts[k + 1]
  for (char c : value) {
    if (c >= '0' && c <= '9') {
      parts.back() += c;
    } else if ((c == '-' || c == ':' || c == ' ' || c == '.') && !parts.back().empty()) {
      seps += c;
      parts.emplace_back();
    } else {
      return false;
    }
  }
  if (parts.back().empty()) return false;
  std::string date;
  std::size_t first_time = 0;
  if (type != iftTime) {
    if (parts.size() < 3 || seps.substr(0, 2) != "--") return false;
    date = Padded(parts[0], 4) + "-" + Padded(parts[1], 2) + "-" + Padded(parts[2], 2);
    if (type == iftDate) {
      out = date;
      return parts.size() == 3;
    }
    if (parts.size() > 3 && seps[2] != ' ') return false;
    first_time = 3;
  }
  // The time: h[:m[:s[.f]]], what is missing being zero.
  const std::string between = type == iftTime ? seps : (seps.size() > 3 ? seps.substr(3) : "");
  if (!(between.empty() || between == ":" || between == "::" || between == "::.")) return false;
  const auto part = [&](std::size_t k) { return first_time + k < parts.size() ? parts[first_time + k] : std::string(); };
  std::string time = Padded(part(0), 2) + ":" + Padded(part(1), 2) + ":" + Padded(part(2), 2);
  if (fraction > 0) {
    std::string frac = part(3);
    frac.resize(static_cast<std::size_t>(fraction), '0');
    time += "." + frac;
  }
  out = date.empty() ? time : date + " " + time;
  return true;
}

std::string UnquoteLiteral(std::string_view quoted) {
  return ReplaceAll(quoted.substr(1, quoted.size() - 2), "''", "'");
}

std::string QuoteLiteral(std::string_view value) {
  return "'" + ReplaceAll(value, "'", "''") + "'";
}

// A number literal (an integer, or a decimal number) of a column's type as
// the server prints the value; false when the server would not take it as it
// stands.
bool NumberForType(const TFldData& f, std::string_view number, std::string& out) {
  const TDBFieldType t = f.FieldType;
  if (t == iftFloat || t == iftDouble) return ShortestFloat(number, t == iftFloat, out);
  TDecimal d;
  if (!ReadDecimal(number, d)) return false;
  if (IsIntegerType(t) || t == iftYear) {
    out = RoundedDecimal(d, 0);
    return true;
  }
  // A scale beyond the server's 38 digits is no column the server makes.
  if (t == iftDecimal && f.Scale >= 0 && f.Scale <= 38) {
    out = RoundedDecimal(d, f.Scale);
    return true;
  }
  if (t == iftBit && d.Frac.empty() && !d.Negative && d.Int.size() <= 18) {
    unsigned long long v = std::stoull(d.Int.empty() ? "0" : d.Int);
    std::string bits;
    do {
      bits.insert(bits.begin(), static_cast<char>('0' + (v & 1)));
      v >>= 1;
    } while (v != 0);
    out = "b'" + bits + "'";
    return true;
  }
  if (IsTextType(t)) {
    out = QuoteLiteral(number);
    return true;
  }
  return false;
}

bool IsNumberText(std::string_view s) {
  TDecimal d;
  return ReadDecimal(s, d);
}

// A default that is no literal, as the server prints it: a lone call bare
// (current_timestamp(), uuid()), any other expression in parentheses.
std::string ExpressionDefault(std::string_view text, bool fold) {
  std::string inner = Trim(text);
  bool parenthesised = false;
  // Outer parentheses that hold the whole text go; the server decides anew.
  while (inner.size() >= 2 && inner.front() == '(' && inner.back() == ')') {
    int depth = 0;
    bool whole = true;
    for (std::size_t i = 0; i + 1 < inner.size(); ++i) {
      if (inner[i] == '(') ++depth;
      if (inner[i] == ')') --depth;
      if (depth == 0) {
        whole = false;
        break;
      }
    }
    if (!whole) break;
    inner = Trim(inner.substr(1, inner.size() - 2));
    parenthesised = true;
  }
  const std::string normal = MySQLNormalExpression(inner, fold);
  // One call: a name, "(" and the matching ")" at the very end.
  std::size_t open = 0;
  while (open < normal.size() && normal[open] != '(' && normal[open] != ' ' && normal[open] != '`' &&
         normal[open] != '\'')
    ++open;
  bool single_call = open > 0 && open < normal.size() && normal[open] == '(' && normal.back() == ')';
  if (single_call) {
    int depth = 0;
    for (std::size_t i = open; i < normal.size(); ++i) {
      if (normal[i] == '\'') {
        // A string's parentheses are none of the call's; it is written with backslash escapes.
        for (++i; i < normal.size() && normal[i] != '\''; ++i)
          if (normal[i] == '\\') ++i;
        continue;
      }
      if (normal[i] == '(') ++depth;
      if (normal[i] == ')' && --depth == 0 && i + 1 != normal.size()) single_call = false;
    }
  }
  if (single_call || !parenthesised) return normal;
  return "(" + normal + ")";
}

}  // namespace

std::optional<std::string> MySQLTypedLiteral(std::string_view aType, std::string_view aValue) {
  const TDBFieldType type = SameTextAscii(aType, "DATE") ? iftDate : SameTextAscii(aType, "TIME") ? iftTime : iftDateTime;
  // The fraction of seconds keeps the digits written.
  const std::size_t dot = aValue.rfind('.');
  const int fraction = type == iftDate || dot == std::string_view::npos ? 0 : static_cast<int>(aValue.size() - dot - 1);
  std::string value;
  if (!DateTimeText(aValue, type, fraction, value)) return std::nullopt;
  return AsciiUpper(aType) + "'" + value + "'";
}

// ---- Columns

void MySQLNormalizeColumnType(TFldData& aFld) {
  switch (aFld.FieldType) {
    case iftNumeric:
      aFld.FieldType = iftDecimal;
      [[fallthrough]];
    case iftDecimal:
      if (aFld.Precision == 0) aFld.Precision = 10;
      break;
    case iftReal: aFld.FieldType = iftDouble; break;
    case iftFloat:
      // FLOAT(p) is a FLOAT up to 24 bits of precision, a DOUBLE beyond.
      if (aFld.Scale == 0 && aFld.Precision != 0) {
        if (aFld.Precision > 24) aFld.FieldType = iftDouble;
        aFld.Precision = 0;
      }
      break;
    case iftChar:
    case iftBinary:
      if (aFld.CharLength == 0) aFld.CharLength = 1;
      break;
    case iftBit:
      if (aFld.Precision == 0) aFld.Precision = 1;
      break;
    case iftYear:
      if (aFld.Precision == 0) aFld.Precision = 4;
      break;
    default:
      if (IsIntegerType(aFld.FieldType)) {
        if (aFld.ZeroFill) aFld.Unsigned = true;
        if (aFld.Precision == DefaultDisplayWidth(aFld.FieldType, aFld.Unsigned)) aFld.Precision = 0;
      }
      break;
  }
  if (!aFld.CharSet.empty()) aFld.CharSet = CharSetName(aFld.CharSet);
  if (!aFld.Collation.empty()) aFld.Collation = CharSetName(aFld.Collation);
}

std::string MySQLNormalDefault(const TFldData& aFld, std::string_view aDefault, bool aFoldNames) {
  const std::string text = Trim(aDefault);
  if (text.empty() || SameTextAscii(text, "NULL")) return {};
  const TDBFieldType t = aFld.FieldType;
  std::string out;
  if (SameTextAscii(text, "TRUE") || SameTextAscii(text, "FALSE")) {
    const std::string number = SameTextAscii(text, "TRUE") ? "1" : "0";
    return NumberForType(aFld, number, out) ? out : number;
  }
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    const std::string value = UnquoteLiteral(text);
    if ((IsIntegerType(t) || t == iftYear || t == iftDecimal || t == iftFloat || t == iftDouble) &&
        IsNumberText(value) && NumberForType(aFld, value, out))
      return out;
    if ((t == iftDate || t == iftDateTime || t == iftTimeStamp || t == iftTime) &&
        DateTimeText(value, t, t == iftDate ? 0 : aFld.Precision, out))
      return QuoteLiteral(out);
    return QuoteLiteral(value);
  }
  if (IsNumberText(text)) return NumberForType(aFld, text, out) ? out : text;
  // A number with an exponent: a FLOAT or DOUBLE prints its value.
  if ((t == iftFloat || t == iftDouble) && ShortestFloat(text, t == iftFloat, out)) return out;
  const char first = text.front();
  if ((first == 'b' || first == 'B' || first == 'x' || first == 'X') && text.size() > 2 && text[1] == '\'')
    return std::string(1, AsciiLower(first)) + text.substr(1);
  return ExpressionDefault(text, aFoldNames);
}

// ---- Tables

void MySQLNormalizeTableOptions(TMySQLTableOptions& aOptions) {
  for (std::string_view engine : kEngines)
    if (SameTextAscii(aOptions.Engine, engine)) aOptions.Engine = engine;
  if (!aOptions.DefCharSet.empty()) aOptions.DefCharSet = CharSetName(aOptions.DefCharSet);
  if (!aOptions.DefCollate.empty()) aOptions.DefCollate = CharSetName(aOptions.DefCollate);
  if (aOptions.DefCharSet.empty() && !aOptions.DefCollate.empty())
    aOptions.DefCharSet = CharSetOfCollation(aOptions.DefCollate);
  if (aOptions.DefCollate.empty() && !aOptions.DefCharSet.empty())
    aOptions.DefCollate = DefaultCollation(aOptions.DefCharSet);
}

namespace {

// The bytes a character may take; 0 for a character set the server does
// not know.
int MaxBytesPerChar(std::string_view aCharSet) {
  static constexpr std::pair<std::string_view, int> kWide[] = {
      {"utf8mb4", 4}, {"utf8mb3", 3}, {"utf16", 4}, {"utf16le", 4}, {"utf32", 4}, {"ucs2", 2}, {"ujis", 3},
      {"eucjpms", 3}, {"gbk", 2},     {"gb2312", 2}, {"big5", 2},   {"sjis", 2},  {"cp932", 2}, {"euckr", 2}};
  for (const auto& [name, bytes] : kWide)
    if (name == aCharSet) return bytes;
  return DefaultCollation(aCharSet).empty() ? 0 : 1;
}

}  // namespace

bool MySQLIsTextColumn(const TFldData& aFld) {
  return IsTextType(aFld.FieldType);
}

void MySQLConvertColumnCharSet(TFldData& aFld, std::string_view aTableCharSet, std::string_view aNewCharSet) {
  if (!IsTextType(aFld.FieldType)) return;
  const std::string from = !aFld.CharSet.empty()     ? CharSetName(aFld.CharSet)
                           : !aFld.Collation.empty() ? CharSetOfCollation(CharSetName(aFld.Collation))
                                                     : CharSetName(aTableCharSet);
  aFld.CharSet.clear();
  aFld.Collation.clear();
  const int old_bytes = MaxBytesPerChar(from), new_bytes = MaxBytesPerChar(CharSetName(aNewCharSet));
  if (old_bytes == 0 || new_bytes <= old_bytes) return;
  static constexpr std::pair<TDBFieldType, std::uint64_t> kTextSizes[] = {
      {iftTinyText, 255}, {iftText, 65535}, {iftMediumText, 16777215}, {iftLongText, 4294967295}};
  const auto own = std::ranges::find(kTextSizes, aFld.FieldType, &std::pair<TDBFieldType, std::uint64_t>::first);
  if (own == std::end(kTextSizes)) return;
  const std::uint64_t needed = own->second / old_bytes * new_bytes;
  for (const auto& [type, bytes] : kTextSizes)
    if (bytes >= needed) {
      aFld.FieldType = type;
      return;
    }
  aFld.FieldType = iftLongText;
}

bool MySQLIsGeneratedForeignKeyName(std::string_view aTable, std::string_view aName) {
  const std::string prefix = std::string(aTable) + std::string(kForeignKeyInfix);
  if (aName.size() <= prefix.size() || !StartsWithText(aName, prefix)) return false;
  return aName.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos;
}

unsigned MySQLGeneratedForeignKeyNumber(std::string_view aTable, std::string_view aName) {
  if (!MySQLIsGeneratedForeignKeyName(aTable, aName)) return 0;
  unsigned n = 0;
  const std::string_view digits = aName.substr(aTable.size() + kForeignKeyInfix.size());
  std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return n;
}

std::string MySQLGeneratedForeignKeyName(std::string_view aTable, unsigned aNumber) {
  return std::string(aTable) + std::string(kForeignKeyInfix) + std::to_string(aNumber);
}

std::string MySQLFreeIndexName(const TCustomObjs& aModel, std::string_view aTable, std::string_view aColumn) {
  const auto taken = [&](const std::string& name) {
    return SameTextAscii(name, "PRIMARY") || aModel.Idx.Find(std::string(aTable) + "." + name) != nullptr;
  };
  std::string name(aColumn);
  for (int n = 2; taken(name) && n < 100; ++n) name = std::string(aColumn) + "_" + std::to_string(n);
  return name;
}

namespace {

void NormalizeColumnCharSet(TFldData& f, const std::string& table_collation) {
  if (!IsTextType(f.FieldType) || (f.CharSet.empty() && f.Collation.empty())) return;
  std::string collation = f.Collation.empty() ? DefaultCollation(f.CharSet) : f.Collation;
  std::string charset = f.CharSet.empty() ? CharSetOfCollation(collation) : f.CharSet;
  if (!collation.empty() && collation == table_collation) {
    f.CharSet.clear();
    f.Collation.clear();
    return;
  }
  f.CharSet = charset;
  f.Collation = collation;
}

}  // namespace

bool MySQLKeyServes(const TKeyColumns& aKey, const TKeyColumns& aForeignKey) {
  if (aKey.Count() < aForeignKey.Count() || aForeignKey.Empty()) return false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(aForeignKey.Count()); ++i)
    if (!SameTextAscii(aKey[i].Name, aForeignKey[i].Name)) return false;
  return true;
}

std::unique_ptr<TIdxData> MySQLForeignKeyIndex(TCustomObjs& aModel, const TCtrData& aForeignKey) {
  // The index is named after the constraint when it has a name, else after
  // its first column.
  auto idx = std::make_unique<TIdxData>(&aModel);
  idx->TblName = aForeignKey.TblName();
  idx->SetObjName(!aForeignKey.ObjName().empty()
                      ? aForeignKey.ObjName()
                      : MySQLFreeIndexName(aModel, aForeignKey.TblName(), aForeignKey.Flds[0].Name));
  for (const auto& col : aForeignKey.Flds) idx->Flds.Add(col.Name);
  idx->ObjID = aForeignKey.ObjID;  // made where the key was declared
  return idx;
}

void MySQLNormalizeModel(TCustomObjs& aModel) {
  std::map<std::string, TTblData*, std::less<>> tables;
  for (TDbObj* obj : aModel.Tbl)
    if (auto* t = dynamic_cast<TTblData*>(obj)) tables[AsciiUpper(t->ObjName())] = t;
  const auto table_of = [&](std::string_view name) -> TTblData* {
    const auto it = tables.find(AsciiUpper(name));
    return it == tables.end() ? nullptr : it->second;
  };

  for (const auto& [key, table] : tables)
    for (const auto& f : table->Flds) {
      if (f->AutoInc) f->Nullable = false;
      NormalizeColumnCharSet(*f, table->MySQLOptions.DefCollate);
    }

  // The keys that may serve a foreign key, by table.
  std::map<std::string, std::vector<const TKeyColumns*>, std::less<>> keys;
  std::vector<TCtrData*> foreign_keys;
  for (TDbObj* obj : aModel.Ctr) {
    auto* c = dynamic_cast<TCtrData*>(obj);
    if (c == nullptr) continue;
    if (c->ctType() == TConstraintType::ctPKey) {
      if (TTblData* t = table_of(c->TblName()))
        for (const auto& col : c->Flds)
          if (TFldData* f = t->FindFld(col.Name)) f->Nullable = false;
    }
    if (c->ctType() == TConstraintType::ctPKey || c->ctType() == TConstraintType::ctUnique)
      keys[AsciiUpper(c->TblName())].push_back(&c->Flds);
    if (c->ctType() == TConstraintType::ctFKey) foreign_keys.push_back(c);
  }
  for (TDbObj* obj : aModel.Idx)
    if (auto* x = dynamic_cast<TIdxData*>(obj); x != nullptr && !x->FullText && !x->Spatial)
      keys[AsciiUpper(x->TblName)].push_back(&x->Flds);

  // Views as the server prints them back, a column list after the name
  // turned into the names of the items.
  const bool fold = !aModel.MySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers;
  const MySQLColumnsOf columns_of = [&aModel](std::string_view name) -> std::optional<std::vector<std::string>> {
    const auto* t = dynamic_cast<const TTblData*>(aModel.Tbl.Find(name));
    if (t == nullptr) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& f : t->Flds) names.push_back(f->ObjName());
    return names;
  };
  for (TDbObj* obj : aModel.Viw) {
    auto* view = dynamic_cast<TViwData*>(obj);
    if (view == nullptr) continue;
    std::vector<std::string> names;
    for (const auto& f : view->Flds) names.push_back(f->ObjName());
    if (std::optional<std::string> body = MySQLNormalViewBody(view->Body, fold, columns_of, names)) {
      view->Body = *body;
      view->Flds.clear();
    } else {
      view->Body = MySQLNormalExpression(view->Body, fold);
    }
  }

  // The server makes an index for each foreign key no other key serves, and
  // drops the one it made for a key when it makes one for another key of the
  // table that serves that key too: a longer one, or one on the same columns
  // declared later (in the same statement or a later ALTER TABLE). So of the
  // keys no declared index serves, the one whose index stands is the last
  // declared of those with the most columns.
  std::vector<TCtrData*> declared = foreign_keys;
  std::ranges::stable_sort(declared, {}, [](const TCtrData* aKey) { return aKey->ObjID; });
  std::map<std::string, std::vector<const TCtrData*>, std::less<>> unserved;  // by table, as declared
  for (const TCtrData* fk : declared) {
    if (fk->Flds.Empty()) continue;
    const std::vector<const TKeyColumns*>& served_by = keys[AsciiUpper(fk->TblName())];
    if (std::ranges::none_of(served_by, [&](const TKeyColumns* k) { return MySQLKeyServes(*k, fk->Flds); }))
      unserved[AsciiUpper(fk->TblName())].push_back(fk);
  }
  const auto yields = [&](const TCtrData& aKey) {
    const auto it = unserved.find(AsciiUpper(aKey.TblName()));
    if (it == unserved.end()) return false;
    bool later = false;
    for (const TCtrData* other : it->second) {
      if (other == &aKey) {
        later = true;
        continue;
      }
      if (MySQLKeyServes(other->Flds, aKey.Flds) && (later || other->Flds.Count() > aKey.Flds.Count()))
        return true;
    }
    return false;
  };
  for (TCtrData* fk : declared) {
    if (table_of(fk->TblName()) == nullptr || fk->Flds.Empty()) continue;
    std::vector<const TKeyColumns*>& served_by = keys[AsciiUpper(fk->TblName())];
    bool served = yields(*fk);
    for (const TKeyColumns* key : served_by) served = served || MySQLKeyServes(*key, fk->Flds);
    // A name of the server's pattern (table_ibfk_n) is the server's when an
    // index serves the key under another name: the index of an unnamed key is
    // named after its column, that of a named one after the key. Such a key
    // is unnamed to the model and pairs with an unnamed one by its definition.
    if (served && MySQLIsGeneratedForeignKeyName(fk->TblName(), fk->ObjName()) &&
        aModel.Idx.Find(fk->TblName() + "." + fk->ObjName()) == nullptr) {
      fk->SysName = fk->ObjName();
      fk->SetObjName("");
    }
    if (served) continue;
    if (TDbObj* filed = aModel.AddObj(MySQLForeignKeyIndex(aModel, *fk)))
      served_by.push_back(&static_cast<TIdxData*>(filed)->Flds);
  }

  // An unnamed foreign key the parser left without the server's name gets
  // one, table_ibfk_n counting on from the highest n of the table, so that
  // an update script can name it (to drop it).
  std::map<std::string, unsigned, std::less<>> highest;
  for (const TCtrData* fk : foreign_keys) {
    const std::string& name = fk->ObjName().empty() ? fk->SysName : fk->ObjName();
    unsigned& top = highest[AsciiUpper(fk->TblName())];
    top = std::max(top, MySQLGeneratedForeignKeyNumber(fk->TblName(), name));
  }
  for (TCtrData* fk : foreign_keys)
    if (fk->ObjName().empty() && fk->SysName.empty())
      fk->SysName = MySQLGeneratedForeignKeyName(fk->TblName(), ++highest[AsciiUpper(fk->TblName())]);
}

}  // namespace qln
