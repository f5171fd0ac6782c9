/*
 * Turns one field value into the text of an SQL literal in the dialect of the statement being
 * written. ValueLiteral is the entry: it picks a branch by field type, hands floats, dates,
 * booleans and bytes to the helpers above it, and returns false when the value has no literal,
 * leaving the caller's text as it was. Float and date helpers follow the patterns in the script
 * options when these are set, and otherwise write a form that keeps the value readable by a
 * server. Nothing here changes shared state, so calls need no order. NULL is not looked at, so a
 * caller has to deal with it first.
 */
#include "access/datacmp/value_literals.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "access/connection/sql_text.h"
#include "access/datacmp/field_values.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDatabaseType;

constexpr char kHexUpper[] = "0123456789ABCDEF";
constexpr char kHexLower[] = "0123456789abcdef";

// Two digits per byte, high half first: the byte 0xAF gives "AF". The loop variable is unsigned
// because a plain char may be negative from 0x80 up, and the shift would then index before the
// digit table.
std::string Hex(std::string_view bytes, const char* digits) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A scientific text from std::to_chars ("-1.50000000000000e+00") as the
// literal's shape: a blank for the sign of a value that is not negative, "E",
// the exponent's sign only when negative, the exponent without leading zeros
// (none for 0), the mantissa without trailing zeros (nor a bare point).
std::string ReducedScientific(std::string_view text) {
  // "inf" and "nan" contain no 'e', so the whole text is then the mantissa and the exponent stays
  // empty.
  const std::size_t e = text.find('e');
  std::string_view mantissa = text.substr(0, e);
  std::string_view exponent = e == std::string_view::npos ? std::string_view{} : text.substr(e + 1);
  std::string out = mantissa.front() == '-' ? "" : " ";
  // Zeros are cut only behind a point. Without this test the mantissa "0" of "0e+00" would be
  // emptied and back() would read an empty view.
  if (mantissa.find('.') != std::string_view::npos) {
    while (mantissa.back() == '0') mantissa.remove_suffix(1);
    if (mantissa.back() == '.') mantissa.remove_suffix(1);
  }
  out += mantissa;
  const bool negative_exponent = !exponent.empty() && exponent.front() == '-';
  if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+')) exponent.remove_prefix(1);
  while (!exponent.empty() && exponent.front() == '0') exponent.remove_prefix(1);
  // An exponent of zeros only is empty by now and is dropped: "1.50000000000000e+00" ends as "
  // 1.5", and "2.50000000000000e-07" as " 2.5E-7".
  if (!exponent.empty()) {
    out += negative_exponent ? "E-" : "E";
    out += exponent;
  }
  return out;
}

// True when the literal parses back to the same number, with no characters left over. The leading
// blank has to go first because from_chars does not skip white space. A single is compared after
// narrowing, so digits beyond its precision do not count as a difference.
bool ReadsBackAs(std::string_view text, double value, bool single_precision) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  double back = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), back);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
  return single_precision ? static_cast<float>(back) == static_cast<float>(value) : back == value;
}

const char* const kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthLong[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

// Parts that the text does not hold stay 0, or empty for Fraction, so a time without a date and a
// date without a time both fit.
struct TDateTimeFields {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  std::string Fraction;  // the digits after the point, as given
};

// Reads up to count characters from pos and skips those that are not digits. A range past the end
// gives 0, which is how "10:20" gets second 0.
int Digits(std::string_view s, std::size_t pos, std::size_t count) {
  int v = 0;
  for (std::size_t i = pos; i < pos + count && i < s.size(); ++i)
    if (s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i] - '0');
  return v;
}

// Takes "2024-03-05 10:20:30.5", a date alone or a time alone. The date is recognised by two
// dashes three characters apart, so a time followed by an offset such as "-03:00" is not mistaken
// for one.
TDateTimeFields SplitDateTime(std::string_view iso) {
  TDateTimeFields f;
  std::string_view rest = iso;
  // The search starts at 1 so that a leading minus is not taken for the dash after the year.
  const std::size_t dash = rest.find('-', 1);
  if (dash != std::string_view::npos && dash + 6 <= rest.size() && rest[dash + 3] == '-') {
    f.Year = Digits(rest, 0, dash);
    f.Month = Digits(rest, dash + 1, 2);
    f.Day = Digits(rest, dash + 4, 2);
    // Drops the date and the one character after it, a blank or "T". The minimum is needed for a
    // date alone: "2024-03-05" has 10 characters while dash + 7 is 11, and remove_prefix must not
    // go past the end.
    rest.remove_prefix(std::min(rest.size(), dash + 7));
  }
  const std::size_t colon = rest.find(':');
  if (colon != std::string_view::npos) {
    f.Hour = Digits(rest, 0, colon);
    f.Minute = Digits(rest, colon + 1, 2);
    f.Second = Digits(rest, colon + 4, 2);
    const std::size_t dot = rest.find('.', colon);
    if (dot != std::string_view::npos)
      for (std::size_t i = dot + 1; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i)
        f.Fraction += rest[i];
  }
  return f;
}

// The width counts digits only; a minus sign comes on top of it.
std::string Padded(long long v, std::size_t width) {
  std::string s = std::to_string(v < 0 ? -v : v);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return v < 0 ? "-" + s : s;
}

// The part of a literal's value that is its text: trimmed when asked.
std::string TextOf(const TQLNValue& value, bool trim) {
  return trim ? Trim(value.AsString()) : value.AsString();
}

}  // namespace

std::string FloatValueSQL(double value, const TScriptOptions& options, bool single_precision) {
  // The single nearest 0.1 widens to 0.10000000149011612. Its shortest text is "0.1", and parsing
  // that gives the double 0.1, so the literal shows no digits the column never held.
  if (single_precision && std::isfinite(value)) {
    // The shortest decimal of the single itself, not of its double widening.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<float>(value));
    value = ParseFloatText(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
  }
  // A pattern takes precedence over all the forms below, so whole numbers go through it as well.
  if (!options.FloatFormat.empty()) return FormatFloatPattern(value, options.FloatFormat);
  // Whole values in range of the 64-bit integer write as one; a larger
  // negative one would overflow the conversion and takes the scientific form.
  if (std::isfinite(value) && value == std::trunc(value) && value < 2147483647.0 &&
      value >= -9223372036854775808.0)
    return std::to_string(static_cast<std::int64_t>(value));
  // Plain decimal notation without an exponent, rounded to the places of the pattern.
  if (options.LocalSQL) return FormatFloatPattern(value, "0.###########");
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  // A whole number too large for the branch above comes here: 3000000000 is "3.00000000000000e+09"
  // and becomes " 3E9".
  std::string reduced = ReducedScientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
  if (!std::isfinite(value) || ReadsBackAs(reduced, value, single_precision)) return reduced;
  // Fifteen digits are not enough for this value (0.1 + 0.2): the shortest
  // text that reads back as it.
  res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  return ReducedScientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

std::string FormatFloatPattern(double value, std::string_view pattern) {
  // The first section only; a negative value gets its "-" before the digits.
  pattern = pattern.substr(0, pattern.find(';'));
  // Text before the first digit mark or point goes to prefix, any later text to suffix, even when
  // it stands between digit marks.
  std::string prefix, suffix;
  int int_zeros = 0, frac_zeros = 0, frac_hashes = 0;
  bool seen_digit = false, after_point = false, has_point = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\'' || c == '"') {
      const std::size_t close = pattern.find(c, i + 1);
      const std::string_view quoted =
          pattern.substr(i + 1, close == std::string_view::npos ? close : close - i - 1);
      (seen_digit ? suffix : prefix) += quoted;
      // The index stops on the closing quote and the loop's increment steps over it. A quote that
      // is never closed takes the rest of the pattern as text.
      i = close == std::string_view::npos ? pattern.size() : close;
    } else if (c == '0' || c == '#') {
      seen_digit = true;
      if (!after_point && c == '0') ++int_zeros;
      if (after_point) (c == '0' ? frac_zeros : frac_hashes) += 1;
    } else if (c == '.') {
      after_point = has_point = true;
      seen_digit = true;
    } else if (c == ',') {
      // Thousands separators are not written: a script's number has none.
    } else {
      (seen_digit ? suffix : prefix) += c;
    }
  }
  if (!std::isfinite(value))
    return prefix + (std::isnan(value) ? "NaN" : value < 0 ? "-INF" : "INF") + suffix;
  // A pattern without a point rounds to a whole number.
  const int decimals = has_point ? frac_zeros + frac_hashes : 0;
  // Room for the 309 digits of the largest double, the point and 90 decimals.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, decimals);
  std::string digits(buf, res.ptr);
  std::string whole = digits.substr(0, digits.find('.'));
  std::string fraction = digits.find('.') == std::string::npos ? "" : digits.substr(digits.find('.') + 1);
  // Optional places are written first and then trimmed: with "0.00##", 1.5 becomes "1.5000" and
  // loses zeros until the two required places remain, "1.50".
  while (static_cast<int>(fraction.size()) > frac_zeros && !fraction.empty() && fraction.back() == '0')
    fraction.pop_back();
  // Without a "0" before the point, "#.##" writes 0.25 as ".25".
  if (whole == "0" && int_zeros == 0) whole.clear();
  if (static_cast<int>(whole.size()) < int_zeros)
    whole.insert(0, static_cast<std::size_t>(int_zeros) - whole.size(), '0');
  std::string number = whole;
  if (!fraction.empty()) number += "." + fraction;
  // With "#.##" the value 0 has lost both parts by now, yet a literal needs a digit.
  if (number.empty()) number = "0";
  // The sign depends on the rounded digits: -0.001 with "0.00" gives "0.00", not "-0.00".
  const bool negative = value < 0 && number.find_first_not_of("0.") != std::string::npos;
  return prefix + (negative ? "-" : "") + number + suffix;
}

// Letters are matched without regard to case, and a run of the same letter sets the width.
std::string FormatDateTimePattern(std::string_view iso, std::string_view pattern) {
  const TDateTimeFields f = SplitDateTime(iso);
  std::string out;
  bool after_hour = false;
  auto run_of = [&](std::size_t i) {
    std::size_t n = 1;
    while (i + n < pattern.size() && AsciiLower(pattern[i + n]) == AsciiLower(pattern[i])) ++n;
    return n;
  };
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = AsciiLower(pattern[i]);
    if (pattern[i] == '\'' || pattern[i] == '"') {
      const std::size_t close = pattern.find(pattern[i], i + 1);
      out += pattern.substr(i + 1, close == std::string_view::npos ? close : close - i - 1);
      // This loop has no increment of its own, so the index moves past the closing quote here. The
      // jump also leaves after_hour alone, so quoted text between hours and minutes does not break
      // their link.
      i = close == std::string_view::npos ? pattern.size() : close + 1;
      continue;
    }
    // Only the pattern letters form runs; other characters are handled one at a time.
    const std::size_t n =
        (c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 'n' || c == 's' || c == 'z') ? run_of(i) : 1;
    switch (c) {
      case 'y': out += n <= 2 ? Padded(f.Year % 100, 2) : Padded(f.Year, 4); break;
      case 'm':
        // "m" means minutes right after the hour, else the month: "hh:mm" writes minutes, "dd.mm"
        // a month. Three or more letters are a month name even after an hour.
        if (after_hour && n <= 2)
          out += n == 2 ? Padded(f.Minute, 2) : std::to_string(f.Minute);
        else if (n >= 4)
          out += f.Month >= 1 && f.Month <= 12 ? kMonthLong[f.Month - 1] : "";
        else if (n == 3)
          out += f.Month >= 1 && f.Month <= 12 ? kMonthShort[f.Month - 1] : "";
        else
          out += n == 2 ? Padded(f.Month, 2) : std::to_string(f.Month);
        break;
      case 'd': out += n >= 2 ? Padded(f.Day, 2) : std::to_string(f.Day); break;
      case 'h': out += n >= 2 ? Padded(f.Hour, 2) : std::to_string(f.Hour); break;
      case 'n': out += n >= 2 ? Padded(f.Minute, 2) : std::to_string(f.Minute); break;
      case 's': out += n >= 2 ? Padded(f.Second, 2) : std::to_string(f.Second); break;
      case 'z': {
        // The fraction is cut to three digits, not rounded, and filled up on the right: "5" is 500
        // milliseconds and "123456" is 123. A shorter run drops leading zeros, so "050" gives
        // "50".
        std::string ms = f.Fraction.substr(0, 3);
        ms.resize(3, '0');
        out += n >= 3 ? ms : std::to_string(Digits(ms, 0, 3));
        break;
      }
      case '/': out += '.'; break;
      default: out += pattern[i];
    }
    // A blank or colon keeps the link to the hour; anything else ends it, so in "hh:mm:ss" only
    // the first "m" run after the hour is read as minutes.
    if (c != ' ' && c != ':') after_hour = c == 'h';
    i += n;
  }
  return out;
}

std::string BytesLiteral(std::string_view bytes, TDatabaseType db) {
  switch (db) {
    case dbInterBase: return "x'" + Hex(bytes, kHexUpper) + "'";
    case dbPostgreSQL: return "decode('" + Hex(bytes, kHexLower) + "', 'hex')";
    case dbMSSQL:
    case dbSybaseASE:
    case dbSybaseASA: return "0x" + Hex(bytes, kHexUpper);
    case dbOracle: return "HEXTORAW('" + Hex(bytes, kHexUpper) + "')";
    default: return "X'" + Hex(bytes, kHexUpper) + "'";
  }
}

// Dialects outside the first group get a number, with -1 standing for true.
std::string BooleanLiteral(bool value, TDatabaseType db) {
  switch (db) {
    case dbPostgreSQL:
    case dbInterBase:
    case dbMySQL: return value ? "TRUE" : "FALSE";
    default: return value ? "-1" : "0";
  }
}

// The names differ because FLOAT is a double by default in PostgreSQL and MS SQL and a decimal
// type in Oracle, while REAL normally means a double in MySQL.
std::string_view SingleTypeName(TDatabaseType db) {
  switch (db) {
    case dbInterBase:
    case dbMySQL: return "FLOAT";
    case dbOracle: return "BINARY_FLOAT";
    default: return "REAL";
  }
}

bool ValueLiteral(const TQLNValue& value, TFieldType type, const TLiteralStyle& style, std::string& text) {
  using enum TFieldType;
  // Built once, on the first call, and used when the style brings no options.
  static const TScriptOptions kDefaults;
  const TScriptOptions& options = style.Options ? *style.Options : kDefaults;
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString: text = DBQuotedStr(TextOf(value, style.TrimText), style.Db); return true;
    // A GUID is quoted as it is; TrimText does not apply to it.
    case ftGuid: text = DBQuotedStr(value.AsString(), style.Db); return true;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
      std::string digits;
      // Values held as a number or a boolean need no parsing.
      if (value.Kind() == TFieldKind::fkInteger || value.Kind() == TFieldKind::fkBoolean) {
        text = std::to_string(value.AsInteger());
        return true;
      }
      // A number held as text (an unsigned 64-bit value) keeps its digits.
      if (!NormalizeDecimal(value.AsString(), digits)) return false;
      text = digits;
      return true;
    }
    case ftBoolean: text = BooleanLiteral(value.AsBoolean(), style.Db); return true;
    case ftFloat:
    case ftSingle: {
      const double v = value.AsFloat();
      if (!std::isfinite(v)) {
        // Only PostgreSQL stores these; its float types read them from text.
        if (style.Db != dbPostgreSQL) return false;
        text = std::isnan(v) ? "'NaN'" : v < 0 ? "'-Infinity'" : "'Infinity'";
        return true;
      }
      text = FloatValueSQL(v, options, type == ftSingle);
      return true;
    }
    case ftBCD:
    case ftFMTBcd:
    case ftCurrency: {
      if (value.Kind() == TFieldKind::fkInteger) {
        text = std::to_string(value.AsInteger());
        return true;
      }
      // A decimal that arrives as a double has no exact digits left to keep, so it follows the
      // float rules, including FloatFormat and the refusal of infinities.
      if (value.Kind() == TFieldKind::fkFloat) return ValueLiteral(value, ftFloat, style, text);
      // Exact digits, as the server gave them: a double would lose them.
      std::string digits;
      // Here digits serves only as a check that the text is a number. The value's own text is
      // written, so "12.50" keeps its last zero and "+7" becomes "7".
      if (NormalizeDecimal(value.AsString(), digits)) {
        text = Trim(value.AsString());
        if (!text.empty() && text.front() == '+') text.erase(0, 1);
        return true;
      }
      // PostgreSQL's numeric type has a NaN, read from quoted text; for other dialects it is
      // refused.
      if (style.Db == dbPostgreSQL && SameTextAscii(Trim(value.AsString()), "NaN")) {
        text = "'NaN'";
        return true;
      }
      return false;
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
      // An empty pattern, for the one type concerned, means the value's own text is used.
      const std::string& pattern = type == ftDate   ? options.DateFormat
                                   : type == ftTime ? options.TimeFormat
                                                    : options.DateTimeFormat;
      // ISO text, the fraction of a second kept: every server reads it.
      text = SQLQuotedLiteral(pattern.empty() ? value.AsString()
                                              : FormatDateTimePattern(value.AsString(), pattern));
      return true;
    }
    case ftBytes:
    case ftVarBytes: text = BytesLiteral(value.AsString(), style.Db); return true;
    // Types without a branch above have no literal, and the caller has to write them another way.
    default: return false;
  }
}

}  // namespace qln
