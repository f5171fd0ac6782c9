/*
 * Sorts column types into families and orders two values of one family, giving a result below, at
 * or above 0. CompareFamilyValues picks the method: integers, floats and booleans compare as
 * numbers, decimals and date-times go through parsers of their text, and the rest compares byte by
 * byte. When a text does not parse, the decimal path falls back to floating point and the
 * date-time path to plain text order. Nothing is kept between calls; converted texts live in
 * strings of the calling function.
 */
#include "access/datacmp/field_values.h"

#include <cmath>

#include "rtl/text.h"

namespace qln {

namespace {

// Brings the result of a string compare, which may be any int, down to -1, 0 or 1.
// CompareDecimalText negates such a result, which would overflow for the smallest int.
int Sign(int v) {
  return (v > 0) - (v < 0);
}

template <typename T>
int Order(T a, T b) {
  // Two comparisons instead of a subtraction, which could overflow for 64-bit values far apart.
  // For bool, false comes before true.
  return (a > b) - (a < b);
}

// A floating-point order in which NaN, as PostgreSQL sorts it, comes after
// every number and equals itself.
int FloatOrder(double a, double b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  // Every comparison with NaN is false, so Order alone would call NaN equal to any number.
  // Ordering the flags instead gives 1 for NaN against 5 and 0 for two NaNs.
  if (na || nb) return Order(na, nb);
  return Order(a, b);
}

// The parts of a date-time text: day number, second of the day, nanoseconds
// and what followed (a time zone), each missing part 0 or empty.
struct TDateTimeParts {
  std::int64_t Date = 0;  // yyyymmdd
  std::int64_t Seconds = 0;
  std::int64_t Nanos = 0;
  std::string_view Rest;
};

// Reads exactly the given number of digits from the front and moves the view past them. On failure
// the view stays where it was, but value may already have changed.
bool ReadNumber(std::string_view& s, std::size_t digits, std::int64_t& value) {
  if (s.size() < digits) return false;
  value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  s.remove_prefix(digits);
  return true;
}

// Both the date and the time are optional. A text with neither shape still succeeds and lands
// whole in Rest; false means that a shape was recognised but its digits were not.
bool ParseDateTime(std::string_view s, TDateTimeParts& parts) {
  std::int64_t y = 0, m = 0, d = 0;
  std::string_view rest = s;
  // A date: four or more year digits (MariaDB, PostgreSQL BC years aside), "-", month, "-", day.
  std::size_t dash = rest.find('-', 1);
  // The search starts at 1 so that a leading minus is not taken for the date's dash. In
  // "2024-01-15" the dash is at 4, the ten characters just suffice and position 7 holds the second
  // dash.
  if (dash != std::string_view::npos && dash >= 4 && dash + 6 <= rest.size() && rest[dash + 3] == '-') {
    std::string_view year = rest.substr(0, dash);
    if (!ReadNumber(year, year.size(), y)) return false;
    rest.remove_prefix(dash + 1);
    if (!ReadNumber(rest, 2, m) || rest.empty() || rest.front() != '-') return false;
    rest.remove_prefix(1);
    if (!ReadNumber(rest, 2, d)) return false;
    // Month and day stay within two digits, so the number keeps calendar order: 2024-01-15 gives
    // 20240115.
    parts.Date = y * 10000 + m * 100 + d;
    if (!rest.empty() && (rest.front() == ' ' || rest.front() == 'T')) rest.remove_prefix(1);
  }
  std::int64_t h = 0, mi = 0, sec = 0;
  // A time: hours (MariaDB's TIME reaches 838), ":", minutes, ":", seconds, fraction.
  std::size_t colon = rest.find(':');
  if (colon != std::string_view::npos && colon >= 1 && colon <= 3) {
    std::string_view hours = rest.substr(0, colon);
    const bool negative = !hours.empty() && hours.front() == '-';
    if (negative) hours.remove_prefix(1);
    if (!ReadNumber(hours, hours.size(), h)) return false;
    rest.remove_prefix(colon + 1);
    if (!ReadNumber(rest, 2, mi)) return false;
    if (!rest.empty() && rest.front() == ':') {
      rest.remove_prefix(1);
      if (!ReadNumber(rest, 2, sec)) return false;
    }
    // The sign covers hours, minutes and seconds together: "-01:30:00" gives -5400.
    parts.Seconds = (h * 3600 + mi * 60 + sec) * (negative ? -1 : 1);
    if (!rest.empty() && rest.front() == '.') {
      rest.remove_prefix(1);
      std::int64_t nanos = 0;
      int digits = 0;
      while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
        // Digits past the ninth are dropped but still consumed, so that they do not end up in
        // Rest.
        if (digits < 9) {
          nanos = nanos * 10 + (rest.front() - '0');
          ++digits;
        }
        rest.remove_prefix(1);
      }
      // Pads to nine digits, so ".5" and ".50" both give 500000000.
      for (; digits < 9; ++digits) nanos *= 10;
      parts.Nanos = nanos;
    }
  }
  parts.Rest = rest;
  return true;
}

}  // namespace

TValueFamily FamilyOf(TFieldType type) {
  using enum TFieldType;
  using enum TValueFamily;
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return vfInteger;
    case ftBCD:
    case ftFMTBcd:
    case ftCurrency: return vfDecimal;
    case ftFloat:
    case ftSingle: return vfFloat;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
    case ftWideMemo: return vfText;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return vfDateTime;
    case ftBoolean: return vfBoolean;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic: return vfBytes;
    case ftUnknown: return vfNone;
  }
  // Reached only by a value outside the enumerators; with no default label, compilers can warn
  // when a new type is not handled.
  return vfNone;
}

std::string_view FamilyName(TValueFamily family) {
  using enum TValueFamily;
  switch (family) {
    case vfInteger: return "integer";
    case vfDecimal: return "decimal";
    case vfFloat: return "floating-point";
    case vfText: return "text";
    case vfDateTime: return "date/time";
    case vfBoolean: return "boolean";
    case vfBytes: return "binary";
    case vfNone: return "unknown";
  }
  return "unknown";
}

// Leaves normal untouched when it returns false. An exponent such as "1e5" is refused, while "5."
// is accepted and gives "5".
bool NormalizeDecimal(std::string_view text, std::string& normal) {
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::size_t dot = s.find('.');
  std::string_view whole = s.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
  if (whole.empty() && fraction.empty()) return false;
  for (char c : whole)
    if (c < '0' || c > '9') return false;
  for (char c : fraction)
    if (c < '0' || c > '9') return false;
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  normal.clear();
  // No sign for zero, so "-0.00" becomes "0" and equals "0".
  if (negative && !(whole.empty() && fraction.empty())) normal += '-';
  if (whole.empty())
    normal += '0';
  else
    normal += whole;
  if (!fraction.empty()) {
    normal += '.';
    normal += fraction;
  }
  return true;
}

int CompareDecimalText(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  std::string na, nb;
  // One text that is no plain decimal is enough to send both through floating point, so that the
  // two sides are measured alike.
  if (!NormalizeDecimal(a, na) || !NormalizeDecimal(b, nb))
    return FloatOrder(ParseFloatText(a), ParseFloatText(b));
  if (na == nb) return 0;
  const bool neg_a = na.front() == '-', neg_b = nb.front() == '-';
  if (neg_a != neg_b) return neg_a ? -1 : 1;
  std::string_view ma = neg_a ? std::string_view(na).substr(1) : std::string_view(na);
  std::string_view mb = neg_b ? std::string_view(nb).substr(1) : std::string_view(nb);
  const std::size_t wa = ma.find('.') == std::string_view::npos ? ma.size() : ma.find('.');
  const std::size_t wb = mb.find('.') == std::string_view::npos ? mb.size() : mb.find('.');
  // Magnitudes: more whole digits is larger; then digit by digit ("0" stands
  // alone only for a zero whole part, which the lengths already order).
  int magnitude = Order(wa, wb);
  // Padding the fractions to one width makes both digit strings equally long, so text order is
  // number order. For 12.5 and 12.34 it compares "1250" with "1234" and finds the first larger.
  if (magnitude == 0) {
    std::string fa(ma.substr(wa == ma.size() ? wa : wa + 1)), fb(mb.substr(wb == mb.size() ? wb : wb + 1));
    const std::size_t width = std::max(fa.size(), fb.size());
    fa.resize(width, '0');
    fb.resize(width, '0');
    magnitude =
        Sign(std::string(ma.substr(0, wa)).append(fa).compare(std::string(mb.substr(0, wb)).append(fb)));
  }
  // Among negatives the larger magnitude is the smaller number: -12.5 comes before -12.34.
  return neg_a ? -magnitude : magnitude;
}

int CompareDateTimeText(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  TDateTimeParts pa, pb;
  // If either text fails to parse, both are compared as plain text, not one parsed and one raw.
  if (!ParseDateTime(a, pa) || !ParseDateTime(b, pb)) return Sign(a.compare(b));
  if (int r = Order(pa.Date, pb.Date)) return r;
  if (int r = Order(pa.Seconds, pb.Seconds)) return r;
  if (int r = Order(pa.Nanos, pb.Nanos)) return r;
  return Sign(pa.Rest.compare(pb.Rest));
}

namespace {

// The text of a value held as text, else its text form (a number in a text
// column of a recorded result).
std::string_view TextOf(const TQLNValue& v, std::string& room) {
  if (v.Kind() == TFieldKind::fkString || v.Kind() == TFieldKind::fkBytes ||
      v.Kind() == TFieldKind::fkDateTime)
    return v.Text();
  // The returned view points into room here, so room must outlive it and stay unchanged while it
  // is used.
  room = v.AsString();
  return room;
}

}  // namespace

int CompareFamilyValues(TValueFamily family, const TQLNValue& a, const TQLNValue& b, bool trim_text) {
  using enum TValueFamily;
  std::string room_a, room_b;
  switch (family) {
    case vfInteger: return Order(a.AsInteger(), b.AsInteger());
    case vfDecimal:
      // Two values held as integers need no detour through text.
      if (a.Kind() == TFieldKind::fkInteger && b.Kind() == TFieldKind::fkInteger)
        return Order(a.AsInteger(), b.AsInteger());
      return CompareDecimalText(TextOf(a, room_a), TextOf(b, room_b));
    case vfFloat: return FloatOrder(a.AsFloat(), b.AsFloat());
    case vfText: {
      std::string_view ta = TextOf(a, room_a), tb = TextOf(b, room_b);
      // The trimmed copies replace the contents of the rooms, to which the old views may point, so
      // both views are set anew before the compare.
      if (trim_text) {
        room_a = Trim(ta);
        room_b = Trim(tb);
        ta = room_a;
        tb = room_b;
      }
      // A string_view compares its chars as unsigned bytes, which for UTF-8 is code-point order;
      // no locale or letter-case rule takes part.
      return Sign(ta.compare(tb));
    }
    case vfDateTime: return CompareDateTimeText(TextOf(a, room_a), TextOf(b, room_b));
    case vfBoolean: return Order(a.AsBoolean(), b.AsBoolean());
    case vfBytes:  // as unsigned bytes
    case vfNone: return Sign(TextOf(a, room_a).compare(TextOf(b, room_b)));
  }
  return 0;
}

}  // namespace qln
