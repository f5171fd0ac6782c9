// The normal form of PostgreSQL expressions and view queries (see the header).
//
// Three steps: the text becomes tokens (the server's lexical rules), the
// tokens a tree (the server's grammar and precedences, for the forms that
// checks, defaults and views use), and the tree the normal text, written
// bottom-up: each node's text, its precedence and what is known of its type,
// so a parent can drop a cast its child carries when the parent's other
// operand makes that cast the one the server would add anyway.
#include "parsers/pg/pg_expression_form.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/keywords/quoting.h"
#include "core/model/field.h"
#include "core/model/field_types.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/pg/pg_sql_parser.h"
#include "rtl/text.h"

namespace qln {

std::string TPGNameScope::ColumnType(std::string_view) const {
  return {};
}
bool TPGNameScope::FindRelation(std::string_view, std::string_view, TPGRelationInfo&) const {
  return false;
}
std::string TPGNameScope::ObjectSchema(TPGNameKind, std::string_view) const {
  return {};
}

namespace {

// ---- Tokens

enum class TTok : std::uint8_t {
  End, Word, QName, Str, Num, Param, Op, LParen, RParen, LBracket, RBracket, Comma, Dot, Semi, Cast, Colon
};

struct TToken {
  TTok Kind = TTok::End;
  std::string Text;    // Word lower-cased; QName the name; Str its value; the rest as written
  std::string Prefix;  // Str: "", "B", "X" (bit strings keep their letter)
  std::size_t Begin = 0, End = 0;  // where it stands in the text
};

constexpr std::string_view kOpChars = "+-*/<>=~!@#%^&|`?";

bool IsOpChar(char c) {
  return kOpChars.find(c) != std::string_view::npos;
}
bool IsNameStart(unsigned char c) {
  return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool IsNameChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

// The tokens of a text as the server's scanner reads it; false for anything
// it would not read (an unclosed string, a character no token begins with)
// and for the rare forms left alone (Unicode escapes).
bool Lex(std::string_view s, std::vector<TToken>& out) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  // Room for a short text's tokens at once, the End included: most texts are
  // a default or a check of a few tokens, read many times.
  constexpr std::size_t kFirstRoom = 16;
  out.reserve(out.size() + std::min(n + 1, kFirstRoom));
  auto push = [&out](TTok kind, std::string text, std::string prefix = {}) {
    out.emplace_back(kind, std::move(text), std::move(prefix));
  };
  // A '...' string from i (at the quote); with escapes, E'...' rules.
  auto quoted = [&](bool escapes, std::string& value) {
    ++i;
    while (i < n) {
      const char c = s[i];
      if (c == '\'') {
        if (i + 1 < n && s[i + 1] == '\'') {
          value += '\'';
          i += 2;
          continue;
        }
        ++i;
        return true;
      }
      if (escapes && c == '\\' && i + 1 < n) {
        const char e = s[i + 1];
        i += 2;
        switch (e) {
          case 'b': value += '\b'; break;
          case 'f': value += '\f'; break;
          case 'n': value += '\n'; break;
          case 'r': value += '\r'; break;
          case 't': value += '\t'; break;
          case 'x':
          case 'u':
          case 'U': return false;  // numeric escapes: left as written
          default:
            if (e >= '0' && e <= '7') return false;
            value += e;
            break;
        }
        continue;
      }
      value += c;
      ++i;
    }
    return false;
  };
  while (i < n) {
    const std::size_t start = i, count = out.size();
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      int depth = 0;
      do {
        if (s.substr(i, 2) == "/*") {
          ++depth;
          i += 2;
        } else if (s.substr(i, 2) == "*/") {
          --depth;
          i += 2;
        } else {
          ++i;
        }
      } while (depth > 0 && i < n);
      if (depth > 0) return false;
    } else if (c == '\'') {
      std::string value;
      if (!quoted(false, value)) return false;
      push(TTok::Str, std::move(value));
    } else if ((c == 'E' || c == 'e') && i + 1 < n && s[i + 1] == '\'') {
      ++i;
      std::string value;
      if (!quoted(true, value)) return false;
      push(TTok::Str, std::move(value));
    } else if ((c == 'B' || c == 'b' || c == 'X' || c == 'x' || c == 'N' || c == 'n') && i + 1 < n &&
               s[i + 1] == '\'') {
      const char letter = AsciiUpper(static_cast<char>(c));
      ++i;
      std::string value;
      if (!quoted(false, value)) return false;
      push(TTok::Str, std::move(value), letter == 'N' ? std::string() : std::string(1, letter));
    } else if ((c == 'U' || c == 'u') && i + 1 < n && s[i + 1] == '&') {
      return false;
    } else if (c == '"') {
      std::string value;
      for (++i;; ++i) {
        if (i >= n) return false;
        if (s[i] != '"') {
          value += s[i];
        } else if (i + 1 < n && s[i + 1] == '"') {
          value += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
      if (value.empty()) return false;
      push(TTok::QName, std::move(value));
    } else if (c == '$') {
      std::size_t j = i + 1;
      if (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) {
        while (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        push(TTok::Param, std::string(s.substr(i, j - i)));
        i = j;
      } else {
        while (j < n && s[j] != '$' && IsNameChar(static_cast<unsigned char>(s[j]))) ++j;
        if (j >= n || s[j] != '$') return false;
        const std::string_view tag = s.substr(i, j + 1 - i);
        const std::size_t close = s.find(tag, j + 1);
        if (close == std::string_view::npos) return false;
        push(TTok::Str, std::string(s.substr(j + 1, close - j - 1)));
        i = close + tag.size();
      }
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      const std::size_t begin = i;
      while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      if (i < n && s[i] == '.' && !(i + 1 < n && s[i + 1] == '.')) {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      }
      if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) {
          i = j;
          while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        }
      }
      if (i < n && IsNameStart(static_cast<unsigned char>(s[i]))) return false;  // 0x1F, 1abc
      push(TTok::Num, std::string(s.substr(begin, i - begin)));
    } else if (IsNameStart(c)) {
      const std::size_t begin = i;
      while (i < n && IsNameChar(static_cast<unsigned char>(s[i]))) ++i;
      push(TTok::Word, AsciiLower(s.substr(begin, i - begin)));
    } else if (c == ':' && i + 1 < n && s[i + 1] == ':') {
      push(TTok::Cast, "::");
      i += 2;
    } else if (c == ':' && i + 1 < n && s[i + 1] == '=') {
      push(TTok::Op, ":=");
      i += 2;
    } else if (c == ':') {
      push(TTok::Colon, ":");
      ++i;
    } else if (c == '(' || c == ')' || c == '[' || c == ']' || c == ',' || c == '.' || c == ';') {
      static constexpr TTok kinds[] = {TTok::LParen, TTok::RParen, TTok::LBracket, TTok::RBracket,
                                       TTok::Comma,  TTok::Dot,    TTok::Semi};
      push(kinds[std::string_view("()[],.;").find(static_cast<char>(c))], std::string(1, static_cast<char>(c)));
      ++i;
    } else if (IsOpChar(static_cast<char>(c))) {
      // The longest run of operator characters, not running into a comment; a
      // run of more than one character may end in + or - only when it holds
      // one of ~ ! @ # % ^ & | ` ? (so that a<-1 is a < -1).
      std::size_t j = i;
      while (j < n && IsOpChar(s[j])) {
        if (j > i && (s.substr(j, 2) == "--" || s.substr(j, 2) == "/*")) break;
        ++j;
      }
      std::string op(s.substr(i, j - i));
      if (op.size() > 1 && op.find_first_of("~!@#%^&|`?") == std::string::npos)
        while (op.size() > 1 && (op.back() == '+' || op.back() == '-')) op.pop_back();
      i += op.size();
      push(TTok::Op, std::move(op));
    } else {
      return false;
    }
    if (out.size() > count) {
      out.back().Begin = start;
      out.back().End = i;
    }
  }
  push(TTok::End, {});
  out.back().Begin = out.back().End = n;
  return true;
}

// ---- Type names

// The built-in types a normal form knows by name: a name among them is never
// given a schema. Canonical spellings as format_type writes them.
constexpr std::string_view kBuiltinTypes[] = {
    "bigint", "bit", "bit varying", "boolean", "box", "bpchar", "bytea", "character varying", "cidr", "circle",
    "date", "daterange", "double precision", "inet", "int4range", "int8range", "integer", "interval", "json",
    "jsonb", "line", "lseg", "macaddr", "macaddr8", "money", "name", "numeric", "numrange", "oid", "path",
    "pg_lsn", "point", "polygon", "real", "record", "regclass", "regconfig", "regnamespace", "regoper",
    "regproc", "regprocedure", "regrole", "regtype", "smallint", "text", "time with time zone",
    "time without time zone", "timestamp with time zone", "timestamp without time zone", "tsquery", "tsrange",
    "tstzrange", "tsvector", "uuid", "xml"};

struct TTypeName {
  std::string Base;  // canonical, without modifiers; a user type as schema.name, each part quoted as needed
  std::string Mods;  // "(10)", "(10,2)"; empty without
  int Dims = 0;      // array dimensions (written as one [])

  // The type as format_type writes it.
  std::string Text() const {
    std::string s;
    if (Base == "bpchar" && !Mods.empty()) {
      s = "character" + Mods;
    } else if ((Base.starts_with("timestamp ") || Base.starts_with("time ")) && !Mods.empty()) {
      const std::size_t blank = Base.find(' ');
      s = Base.substr(0, blank) + Mods + Base.substr(blank);
    } else {
      s = Base + Mods;
    }
    return Dims > 0 ? s + "[]" : s;
  }
  // What an implicit cast is matched by: the type without its modifiers.
  std::string Key() const { return Dims > 0 ? Base + "[]" : Base; }
};

// The canonical name of a built-in type written as one word; empty for
// any other word.
std::string_view OneWordType(std::string_view w) {
  struct TAlias {
    std::string_view Word, Canonical;
  };
  static constexpr TAlias kAliases[] = {
      {"int", "integer"},     {"int4", "integer"},    {"integer", "integer"},
      {"int2", "smallint"},   {"smallint", "smallint"}, {"int8", "bigint"},
      {"bigint", "bigint"},   {"float4", "real"},     {"real", "real"},
      {"float8", "double precision"}, {"numeric", "numeric"}, {"decimal", "numeric"},
      {"dec", "numeric"},     {"bool", "boolean"},    {"boolean", "boolean"},
      {"varchar", "character varying"}, {"bpchar", "bpchar"}, {"timestamptz", "timestamp with time zone"},
      {"timetz", "time with time zone"}, {"varbit", "bit varying"},
  };
  for (const TAlias& a : kAliases)
    if (a.Word == w) return a.Canonical;
  for (std::string_view b : kBuiltinTypes)
    if (b == w) return b;
  return {};
}

bool IsBuiltinType(std::string_view canonical) {
  return std::find(std::begin(kBuiltinTypes), std::end(kBuiltinTypes), canonical) != std::end(kBuiltinTypes);
}

bool IsStringType(std::string_view key) {
  return key == "text" || key == "character varying";
}
bool IsIntegerType(std::string_view key) {
  return key == "integer" || key == "smallint" || key == "bigint";
}
bool IsNumberType(std::string_view key) {
  return IsIntegerType(key) || key == "numeric" || key == "real" || key == "double precision";
}

// The type of a number as the server reads it: integer within 32 bits,
// bigint within 64, numeric beyond or with a point or exponent.
std::string NumberType(std::string_view text) {
  std::string_view digits = text;
  if (digits.starts_with('-')) digits.remove_prefix(1);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return "numeric";
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  auto fits = [&](std::string_view max) {
    return digits.size() < max.size() || (digits.size() == max.size() && digits <= max);
  };
  const bool negative = text.starts_with('-');
  if (fits(negative ? "2147483648" : "2147483647")) return "integer";
  if (fits(negative ? "9223372036854775808" : "9223372036854775807")) return "bigint";
  return "numeric";
}

// A number written with an exponent or a trailing point as plain decimal
// digits, the scale as numeric keeps it: 1e3 is 1000, 1.50e1 is 15.0, 5. is 5.
std::string ExpandedNumber(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const std::size_t e = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, e);
  const int exponent = e == std::string_view::npos ? 0 : std::atoi(std::string(text.substr(e + 1)).c_str());
  const std::size_t point = mantissa.find('.');
  std::string digits(mantissa.substr(0, point));
  std::string fraction = point == std::string_view::npos ? std::string() : std::string(mantissa.substr(point + 1));
  int scale = static_cast<int>(fraction.size()) - exponent;
  digits += fraction;
  // digits * 10^-scale
  if (scale < 0) {
    digits.append(static_cast<std::size_t>(-scale), '0');
    scale = 0;
  }
  while (digits.size() <= static_cast<std::size_t>(scale)) digits.insert(digits.begin(), '0');
  std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(scale));
  while (whole.size() > 1 && whole.front() == '0') whole.erase(whole.begin());
  std::string out = whole;
  if (scale > 0) out += "." + digits.substr(digits.size() - static_cast<std::size_t>(scale));
  return negative && out.find_first_not_of("0.") != std::string::npos ? "-" + out : out;
}

// ---- Date and time literals

bool IsDateTimeType(std::string_view key) {
  return key == "date" || key == "timestamp without time zone" || key == "timestamp with time zone" ||
         key == "time without time zone";
}

// A date/time literal in the ISO form as the server writes a constant of the
// type (ISO DateStyle): '2024-01-31' as a timestamp is '2024-01-31 00:00:00';
// a timestamp with time zone and an explicit offset is written in UTC, since
// the server writes it in the zone of whoever reads it. Nothing for any other
// form (words, other date orders, a timestamp with time zone without offset,
// whose meaning is the zone of the session that stored it).
std::optional<std::string> DateTimeLiteral(std::string_view text, std::string_view key) {
  const std::string v = Trim(text);
  std::size_t i = 0;
  auto digits = [&](std::size_t n, int& out) {
    if (i + n > v.size()) return false;
    out = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (!std::isdigit(static_cast<unsigned char>(v[i + k]))) return false;
      out = out * 10 + (v[i + k] - '0');
    }
    i += n;
    return true;
  };
  auto take = [&](char c) {
    if (i < v.size() && v[i] == c) {
      ++i;
      return true;
    }
    return false;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::string fraction;
  const bool has_date = key != "time without time zone";
  if (has_date) {
    if (!digits(4, year) || !take('-') || !digits(2, month) || !take('-') || !digits(2, day)) return std::nullopt;
    if (year < 1000 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    if (key == "date") return i == v.size() ? std::optional<std::string>(v) : std::nullopt;
  }
  bool has_time = !has_date;
  if (has_date && i < v.size() && (v[i] == ' ' || v[i] == 'T')) {
    ++i;
    has_time = true;
  }
  if (has_time) {
    if (!digits(2, hour) || !take(':') || !digits(2, minute)) return std::nullopt;
    if (take(':')) {
      if (!digits(2, second)) return std::nullopt;
      if (take('.')) {
        while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) fraction += v[i++];
        if (fraction.empty() || fraction.size() > 6) return std::nullopt;
      }
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // The zone: Z, +HH, +HHMM or +HH:MM.
  int offset = 0;
  bool zoned = false;
  while (i < v.size() && v[i] == ' ') ++i;
  if (take('Z') || take('z')) {
    zoned = true;
  } else if (i < v.size() && (v[i] == '+' || v[i] == '-')) {
    const int sign = v[i++] == '-' ? -1 : 1;
    int oh = 0, om = 0;
    if (!digits(2, oh)) return std::nullopt;
    if (take(':')) {
      if (!digits(2, om)) return std::nullopt;
    } else if (i < v.size()) {
      if (!digits(2, om)) return std::nullopt;
    }
    offset = sign * (oh * 60 + om);
    zoned = true;
  }
  if (i != v.size()) return std::nullopt;
  auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  const std::string clock = two(hour) + ":" + two(minute) + ":" + two(second) + (fraction.empty() ? "" : "." + fraction);
  if (key == "time without time zone") return zoned ? std::nullopt : std::optional<std::string>(clock);
  if (key == "timestamp without time zone")  // a zone given to a timestamp without one is ignored
    return std::to_string(year) + "-" + two(month) + "-" + two(day) + " " + clock;
  if (!zoned) return std::nullopt;
  // To UTC: days since the epoch of the proleptic Gregorian calendar.
  auto days_from_civil = [](int y, int m, int d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  };
  long long minutes = static_cast<long long>(days_from_civil(year, month, day)) * 1440 + hour * 60 + minute - offset;
  long long days = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
  minutes -= days * 1440;
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
  return std::to_string(y) + "-" + two(m) + "-" + two(d) + " " + two(static_cast<int>(minutes / 60)) + ":" +
         two(static_cast<int>(minutes % 60)) + ":" + two(second) + (fraction.empty() ? "" : "." + fraction) + "+00";
}

// ---- The tree

// Operator precedences, loosest first.
constexpr int kPrecOr = 1, kPrecAnd = 2, kPrecNot = 3, kPrecIs = 4, kPrecCmp = 5, kPrecLike = 6, kPrecOp = 7, kPrecAdd = 8, kPrecMul = 9, kPrecExp = 10,
              kPrecAt = 11, kPrecCollate = 12, kPrecUnary = 13, kPrecPrimary = 16;

enum class TNk : std::uint8_t {
  Column, Star, Str, Num, Keyword, Param, Cast, Prefix, Infix, IsTest, In, InQuery, AnyAll, Func, Special, Case,
  Array, ArrayQuery, Row, Subscript, Field, Exists, SubQuery, Collate
};

struct TQuery;
struct TNode;
using TNodeP = std::unique_ptr<TNode>;

struct TSortItem {
  TNodeP Expr;
  std::string Dir;    // "DESC", "USING op"; empty for ASC
  std::string Nulls;  // "NULLS FIRST" / "NULLS LAST" where not the default
};

struct TNode {
  explicit TNode(TNk k) : Kind(k) {}
  TNk Kind;
  // Str, Num, Param: the literal; Keyword: its words; Prefix, Infix, AnyAll:
  // the operator; IsTest: what IS tests; Field: the field; Collate: the
  // collation as written; Special: the function's name.
  std::string Text;
  std::string StrPrefix;           // Str: B or X
  std::vector<std::string> Names;  // Column, Star: the qualifier and name; Func: the name's parts
  TTypeName Type;                  // Cast
  std::vector<TNodeP> Kids;
  std::vector<std::string> Seps;       // Special: the words between its arguments; Func: named arguments
  std::unique_ptr<TQuery> Query;       // SubQuery, Exists, InQuery, ArrayQuery, AnyAll over a query
  bool Negated = false;                // NOT IN, NOT LIKE, IS NOT, ALL
  bool Distinct = false;               // Func: DISTINCT; Case: has an argument
  std::vector<TSortItem> Order;        // Func: ORDER BY inside the call
  TNodeP Filter;                       // Func: FILTER (WHERE ...)
  std::string Over;                    // Func: the window, written already
  std::vector<TNodeP> Partition;       // Func: PARTITION BY of the window
  std::vector<TSortItem> OverOrder;    // Func: ORDER BY of the window
  std::string Frame;                   // Func: the frame, written already
  bool Windowed = false;
};

struct TFromItem {
  enum class TKind { Relation, SubQuery, Function, Join } Kind = TKind::Relation;
  std::string Schema, Name;  // Relation: as written, then as found
  bool Only = false;
  bool Lateral = false;
  std::unique_ptr<TQuery> Sub;
  TNodeP Func;
  std::string Alias;
  std::vector<std::string> ColAliases;
  std::string JoinWord;  // "JOIN", "LEFT JOIN", "NATURAL JOIN", ...
  std::unique_ptr<TFromItem> Left, Right;
  TNodeP On;
  std::vector<std::string> Using;
  TPGRelationInfo Info;  // a relation's or subquery's columns, when known
  std::string RefName() const { return !Alias.empty() ? Alias : Name; }
};

struct TTarget {
  TNodeP Expr;
  std::string Alias;  // empty: none written
};

struct TQuery {
  enum class TKind { Select, Values, SetOp } Kind = TKind::Select;
  bool Distinct = false;
  std::vector<TNodeP> DistinctOn;
  std::vector<TTarget> Targets;
  std::vector<std::unique_ptr<TFromItem>> From;
  TNodeP Where;
  std::vector<TNodeP> GroupBy;
  TNodeP Having;
  std::vector<std::vector<TNodeP>> Rows;
  std::string SetOp;  // "UNION", "UNION ALL", "INTERSECT", "EXCEPT ALL", ...
  std::unique_ptr<TQuery> Left, Right;
  std::vector<TSortItem> OrderBy;
  TNodeP Limit, Offset;
};

// ---- Reading the tree

// Words that end a select-list item or a FROM item where an alias might stand.
bool EndsAliasPlace(std::string_view w) {
  static constexpr std::string_view kWords[] = {
      "from",  "where",  "group",     "having", "order", "limit", "offset", "union", "intersect",
      "except", "window", "into",     "for",    "fetch", "on",    "using",  "join",  "inner",
      "left",  "right",  "full",      "cross",  "natural", "as",  "returning", "with", "lateral"};
  return std::find(std::begin(kWords), std::end(kWords), w) != std::end(kWords);
}

class TFormReader {
 public:
  explicit TFormReader(std::vector<TToken> aTokens) : t_(std::move(aTokens)) {}

  bool Ok() const { return ok_; }
  bool AtEnd() const { return Peek().Kind == TTok::End || (Peek().Kind == TTok::Semi && Peek(1).Kind == TTok::End); }

  TNodeP Expr(int minPrec = 0);
  std::unique_ptr<TQuery> Query();
  // A whole text that is one type name.
  bool TypeOnly(TTypeName& type) { return TypeName(type) && AtEnd(); }

 private:
  const TToken& Peek(int ahead = 0) const {
    const std::size_t at = std::min(pos_ + static_cast<std::size_t>(ahead), t_.size() - 1);
    return t_[at];
  }
  void Next() {
    if (pos_ + 1 < t_.size()) ++pos_;
  }
  bool IsWord(std::string_view w, int ahead = 0) const {
    return Peek(ahead).Kind == TTok::Word && Peek(ahead).Text == w;
  }
  bool IsOp(std::string_view op) const { return Peek().Kind == TTok::Op && Peek().Text == op; }
  bool SkipWord(std::string_view w) {
    if (!IsWord(w)) return false;
    Next();
    return true;
  }
  bool Skip(TTok k) {
    if (Peek().Kind != k) return false;
    Next();
    return true;
  }
  void Expect(TTok k) {
    if (!Skip(k)) Fail();
  }
  void ExpectWord(std::string_view w) {
    if (!SkipWord(w)) Fail();
  }
  void Fail() {
    ok_ = false;
    pos_ = t_.size() - 1;  // at the end: every reader winds up
  }
  bool AtName() const { return Peek().Kind == TTok::Word || Peek().Kind == TTok::QName; }
  std::string Name() {
    if (!AtName()) {
      Fail();
      return {};
    }
    std::string n = Peek().Text;
    Next();
    return n;
  }
  bool AtQueryStart() const { return IsWord("select") || IsWord("values") || IsWord("with") || IsWord("table"); }
  // Nesting beyond this is not read: the text is left as written.
  bool Enter() {
    if (++depth_ > 200) Fail();
    return ok_;
  }
  void Leave() { --depth_; }

  TNodeP Prefix();
  TNodeP Primary();
  TNodeP Postfix(TNodeP node, bool parenthesized);
  TNodeP NameOrCall();
  TNodeP Call(std::vector<std::string> name);
  TNodeP SpecialCall(const std::string& name);
  TNodeP CaseExpr();
  bool TypeName(TTypeName& type);
  void Window(TNode& fn);
  std::vector<TSortItem> SortList();
  std::vector<TNodeP> ExprList();
  std::unique_ptr<TQuery> SetOps(bool aIntersect);
  std::unique_ptr<TQuery> SimpleQuery();
  void SelectBody(TQuery& q);
  std::unique_ptr<TFromItem> FromItem();
  std::unique_ptr<TFromItem> FromPrimary();
  void Alias(TFromItem& item);

  std::vector<TToken> t_;
  std::size_t pos_ = 0;
  bool ok_ = true;
  int depth_ = 0;
};

TNodeP MakeNode(TNk k, std::string text = {}) {
  auto n = std::make_unique<TNode>(k);
  n->Text = std::move(text);
  return n;
}

TNodeP Binary(std::string op, TNodeP l, TNodeP r) {
  auto n = MakeNode(TNk::Infix, std::move(op));
  n->Kids.push_back(std::move(l));
  n->Kids.push_back(std::move(r));
  return n;
}

TNodeP TFormReader::Expr(int minPrec) {
  if (!Enter()) return MakeNode(TNk::Keyword, "NULL");
  TNodeP left = Prefix();
  while (ok_) {
    const TToken& t = Peek();
    if (t.Kind == TTok::Word) {
      const std::string& w = t.Text;
      if (w == "or" || w == "and") {
        const int prec = w == "or" ? kPrecOr : kPrecAnd;
        if (prec < minPrec) break;
        Next();
        left = Binary(AsciiUpper(w), std::move(left), Expr(prec + 1));
        continue;
      }
      if (w == "is" || w == "isnull" || w == "notnull") {
        if (kPrecIs < minPrec) break;
        Next();
        auto test = MakeNode(TNk::IsTest);
        if (w == "isnull" || w == "notnull") {
          test->Text = "NULL";
          test->Negated = w == "notnull";
        } else {
          test->Negated = SkipWord("not");
          if (SkipWord("distinct")) {
            ExpectWord("from");
            left = Binary(test->Negated ? "IS NOT DISTINCT FROM" : "IS DISTINCT FROM", std::move(left),
                          Expr(kPrecIs + 1));
            continue;
          }
          if (IsWord("null") || IsWord("true") || IsWord("false") || IsWord("unknown")) {
            test->Text = AsciiUpper(Peek().Text);
            Next();
          } else {
            Fail();
          }
        }
        test->Kids.push_back(std::move(left));
        left = std::move(test);
        continue;
      }
      const bool negated = w == "not" && (IsWord("in", 1) || IsWord("like", 1) || IsWord("ilike", 1) ||
                                          IsWord("between", 1) || IsWord("similar", 1));
      const std::string& op_word = negated ? Peek(1).Text : w;
      if (op_word == "in" || op_word == "like" || op_word == "ilike" || op_word == "between" ||
          op_word == "similar") {
        if (kPrecLike < minPrec) break;
        if (negated) Next();
        Next();
        if (op_word == "in") {
          Expect(TTok::LParen);
          if (AtQueryStart()) {
            auto in = MakeNode(TNk::InQuery);
            in->Negated = negated;
            in->Kids.push_back(std::move(left));
            in->Query = Query();
            Expect(TTok::RParen);
            left = std::move(in);
          } else {
            auto in = MakeNode(TNk::In);
            in->Negated = negated;
            in->Kids.push_back(std::move(left));
            for (TNodeP& e : ExprList()) in->Kids.push_back(std::move(e));
            Expect(TTok::RParen);
            left = std::move(in);
          }
        } else if (op_word == "between") {
          if (IsWord("symmetric")) Fail();
          SkipWord("asymmetric");
          TNodeP low = Expr(kPrecLike + 1);
          ExpectWord("and");
          TNodeP high = Expr(kPrecLike + 1);
          left = Binary("BETWEEN", std::move(left), std::move(low));
          left->Kids.push_back(std::move(high));
          left->Negated = negated;
        } else if (op_word == "similar") {
          Fail();  // SIMILAR TO: rewritten by the server into a regular expression
        } else {
          TNodeP right = Expr(kPrecLike + 1);
          if (IsWord("escape")) Fail();
          std::string op = op_word == "like" ? "~~" : "~~*";
          if (negated) op = "!" + op;
          left = Binary(op, std::move(left), std::move(right));
        }
        continue;
      }
      if (w == "at" && IsWord("time", 1) && IsWord("zone", 2)) {
        if (kPrecAt < minPrec) break;
        Next();
        Next();
        Next();
        left = Binary("AT TIME ZONE", std::move(left), Expr(kPrecAt + 1));
        continue;
      }
      if (w == "collate") {
        if (kPrecCollate < minPrec) break;
        Next();
        auto coll = MakeNode(TNk::Collate);
        std::string name = Name();
        if (Skip(TTok::Dot)) name = (name == "pg_catalog" ? std::string() : PGQuoteIdent(name) + ".") + Name();
        coll->Text = name.find('.') == std::string::npos ? PGQuoteIdent(name) : name;
        coll->Kids.push_back(std::move(left));
        left = std::move(coll);
        continue;
      }
      break;
    }
    if (t.Kind != TTok::Op) break;
    std::string op = t.Text == "!=" ? "<>" : t.Text;
    int prec = kPrecOp;
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=")
      prec = kPrecCmp;
    else if (op == "+" || op == "-")
      prec = kPrecAdd;
    else if (op == "*" || op == "/" || op == "%")
      prec = kPrecMul;
    else if (op == "^")
      prec = kPrecExp;
    if (prec < minPrec) break;
    Next();
    if ((IsWord("any") || IsWord("some") || IsWord("all")) && Peek(1).Kind == TTok::LParen) {
      auto any = MakeNode(TNk::AnyAll, op);
      any->Negated = IsWord("all");
      Next();
      Next();
      any->Kids.push_back(std::move(left));
      if (AtQueryStart())
        any->Query = Query();
      else
        any->Kids.push_back(Expr());
      Expect(TTok::RParen);
      left = std::move(any);
      continue;
    }
    left = Binary(op, std::move(left), Expr(prec + 1));
  }
  Leave();
  return left;
}

TNodeP TFormReader::Prefix() {
  if (IsWord("not")) {
    Next();
    auto n = MakeNode(TNk::Prefix, "NOT");
    n->Kids.push_back(Expr(kPrecNot));
    return n;
  }
  if (Peek().Kind == TTok::Op) {
    const std::string op = Peek().Text;
    Next();
    TNodeP operand = Expr(op == "-" || op == "+" ? kPrecUnary : kPrecOp + 1);
    if (op == "-" && operand->Kind == TNk::Num && !operand->Text.starts_with('-')) {
      operand->Text = "-" + operand->Text;
      return operand;
    }
    if (op == "+" && operand->Kind == TNk::Num) return operand;
    auto n = MakeNode(TNk::Prefix, op);
    n->Kids.push_back(std::move(operand));
    return n;
  }
  return Postfix(Primary(), false);
}

TNodeP TFormReader::Postfix(TNodeP node, bool parenthesized) {
  while (ok_) {
    if (Skip(TTok::Cast)) {
      auto cast = MakeNode(TNk::Cast);
      if (!TypeName(cast->Type)) Fail();
      cast->Kids.push_back(std::move(node));
      node = std::move(cast);
      parenthesized = false;
    } else if (Peek().Kind == TTok::LBracket) {
      Next();
      auto sub = MakeNode(TNk::Subscript);
      sub->Kids.push_back(std::move(node));
      sub->Kids.push_back(Peek().Kind == TTok::Colon ? nullptr : Expr());
      if (Skip(TTok::Colon)) {
        sub->Text = ":";
        sub->Kids.push_back(Peek().Kind == TTok::RBracket ? nullptr : Expr());
      }
      Expect(TTok::RBracket);
      node = std::move(sub);
    } else if (parenthesized && Peek().Kind == TTok::Dot && Peek(1).Kind != TTok::Op) {
      Next();
      auto field = MakeNode(TNk::Field, Name());
      field->Kids.push_back(std::move(node));
      node = std::move(field);
    } else {
      break;
    }
  }
  return node;
}

std::vector<TNodeP> TFormReader::ExprList() {
  std::vector<TNodeP> list;
  do list.push_back(Expr());
  while (ok_ && Skip(TTok::Comma));
  return list;
}

TNodeP TFormReader::Primary() {
  const TToken& t = Peek();
  switch (t.Kind) {
    case TTok::Num: {
      auto n = MakeNode(TNk::Num, t.Text);
      Next();
      return n;
    }
    case TTok::Str: {
      auto n = MakeNode(TNk::Str, t.Text);
      n->StrPrefix = t.Prefix;
      Next();
      return n;
    }
    case TTok::Param: {
      auto n = MakeNode(TNk::Param, t.Text);
      Next();
      return n;
    }
    case TTok::LParen: {
      Next();
      if (AtQueryStart()) {
        auto sub = MakeNode(TNk::SubQuery);
        sub->Query = Query();
        Expect(TTok::RParen);
        return Postfix(std::move(sub), true);
      }
      TNodeP first = Expr();
      if (Skip(TTok::Comma)) {
        auto row = MakeNode(TNk::Row);
        row->Kids.push_back(std::move(first));
        for (TNodeP& e : ExprList()) row->Kids.push_back(std::move(e));
        Expect(TTok::RParen);
        return row;
      }
      Expect(TTok::RParen);
      return Postfix(std::move(first), true);
    }
    case TTok::Word:
    case TTok::QName: return NameOrCall();
    default: Fail(); return MakeNode(TNk::Keyword, "NULL");
  }
}

TNodeP TFormReader::NameOrCall() {
  if (Peek().Kind == TTok::Word) {
    const std::string w = Peek().Text;
    if (w == "true" || w == "false" || w == "null") {
      Next();
      return MakeNode(TNk::Keyword, AsciiUpper(w));
    }
    if (w == "current_date" || w == "current_time" || w == "current_timestamp" || w == "localtime" ||
        w == "localtimestamp" || w == "current_user" || w == "session_user" || w == "user" ||
        w == "current_role" || w == "current_catalog" || (w == "current_schema" && Peek(1).Kind != TTok::LParen)) {
      Next();
      std::string text = AsciiUpper(w);
      if ((w == "current_time" || w == "current_timestamp" || w == "localtime" || w == "localtimestamp") &&
          Peek().Kind == TTok::LParen && Peek(1).Kind == TTok::Num && Peek(2).Kind == TTok::RParen) {
        text += "(" + Peek(1).Text + ")";
        Next();
        Next();
        Next();
      }
      return MakeNode(TNk::Keyword, text);
    }
    if (w == "case") return CaseExpr();
    if (w == "cast" && Peek(1).Kind == TTok::LParen) {
      Next();
      Next();
      auto cast = MakeNode(TNk::Cast);
      cast->Kids.push_back(Expr());
      ExpectWord("as");
      if (!TypeName(cast->Type)) Fail();
      Expect(TTok::RParen);
      return cast;
    }
    if (w == "exists" && Peek(1).Kind == TTok::LParen) {
      Next();
      Next();
      auto ex = MakeNode(TNk::Exists);
      ex->Query = Query();
      Expect(TTok::RParen);
      return ex;
    }
    if (w == "array" && (Peek(1).Kind == TTok::LBracket || Peek(1).Kind == TTok::LParen)) {
      Next();
      if (Skip(TTok::LParen)) {
        auto arr = MakeNode(TNk::ArrayQuery);
        arr->Query = Query();
        Expect(TTok::RParen);
        return arr;
      }
      Next();
      auto arr = MakeNode(TNk::Array);
      if (Peek().Kind != TTok::RBracket)
        for (TNodeP& e : ExprList()) arr->Kids.push_back(std::move(e));
      Expect(TTok::RBracket);
      return arr;
    }
    if (w == "row" && Peek(1).Kind == TTok::LParen) {
      Next();
      Next();
      auto row = MakeNode(TNk::Row);
      if (Peek().Kind != TTok::RParen)
        for (TNodeP& e : ExprList()) row->Kids.push_back(std::move(e));
      Expect(TTok::RParen);
      return row;
    }
    if ((w == "extract" || w == "substring" || w == "position" || w == "trim" || w == "overlay") &&
        Peek(1).Kind == TTok::LParen) {
      Next();
      Next();
      return SpecialCall(w);
    }
    // A type name before a string: a literal of that type (date '2024-01-01').
    if (!OneWordType(w).empty() || w == "double" || w == "character" || w == "char" || w == "time" ||
        w == "timestamp" || w == "interval" || w == "date" || w == "text" || w == "bit") {
      const std::size_t at = pos_;
      TTypeName type;
      if (TypeName(type) && Peek().Kind == TTok::Str && Peek().Prefix.empty()) {
        auto cast = MakeNode(TNk::Cast);
        cast->Type = type;
        cast->Kids.push_back(MakeNode(TNk::Str, Peek().Text));
        Next();
        if (AtName() && Peek().Kind == TTok::Word && !EndsAliasPlace(Peek().Text) && type.Base == "interval")
          Fail();  // interval '1' day: fields the normal form does not write
        return cast;
      }
      pos_ = at;
      ok_ = true;
    }
  }
  std::vector<std::string> parts{Name()};
  while (ok_ && Peek().Kind == TTok::Dot) {
    if (Peek(1).Kind == TTok::Op && Peek(1).Text == "*") {
      Next();
      Next();
      auto star = MakeNode(TNk::Star);
      star->Names = std::move(parts);
      return star;
    }
    Next();
    parts.push_back(Name());
  }
  if (Peek().Kind == TTok::LParen) return Call(std::move(parts));
  auto col = MakeNode(TNk::Column);
  col->Names = std::move(parts);
  return col;
}

TNodeP TFormReader::Call(std::vector<std::string> name) {
  Next();  // (
  auto fn = MakeNode(TNk::Func);
  fn->Names = std::move(name);
  if (IsOp("*")) {
    Next();
    fn->Kids.push_back(MakeNode(TNk::Star));
  } else if (Peek().Kind != TTok::RParen) {
    if (SkipWord("distinct"))
      fn->Distinct = true;
    else
      SkipWord("all");
    do {
      if (IsWord("variadic")) Fail();
      std::string arg_name;
      if (AtName() && Peek(1).Kind == TTok::Op && (Peek(1).Text == "=>" || Peek(1).Text == ":=")) {
        arg_name = Peek().Text;
        Next();
        Next();
      }
      fn->Seps.push_back(arg_name);
      fn->Kids.push_back(Expr());
    } while (ok_ && Skip(TTok::Comma));
    if (SkipWord("order")) {
      ExpectWord("by");
      fn->Order = SortList();
    }
  }
  Expect(TTok::RParen);
  if (IsWord("within")) Fail();
  if (IsWord("filter") && Peek(1).Kind == TTok::LParen) {
    Next();
    Next();
    ExpectWord("where");
    fn->Filter = Expr();
    Expect(TTok::RParen);
  }
  if (SkipWord("over")) Window(*fn);
  return Postfix(std::move(fn), false);
}

void TFormReader::Window(TNode& fn) {
  fn.Windowed = true;
  if (AtName()) {
    fn.Over = PGQuoteIdent(Name());
    return;
  }
  Expect(TTok::LParen);
  if (AtName() && !IsWord("partition") && !IsWord("order") && !IsWord("rows") && !IsWord("range") &&
      !IsWord("groups"))
    fn.Over = PGQuoteIdent(Name());
  if (SkipWord("partition")) {
    ExpectWord("by");
    fn.Partition = ExprList();
  }
  if (SkipWord("order")) {
    ExpectWord("by");
    fn.OverOrder = SortList();
  }
  // The frame as its words: the server writes it as given, in capitals.
  std::string frame;
  int depth = 0;
  while (ok_ && !(depth == 0 && Peek().Kind == TTok::RParen)) {
    const TToken& t = Peek();
    if (t.Kind == TTok::End) {
      Fail();
      break;
    }
    if (t.Kind == TTok::LParen) ++depth;
    if (t.Kind == TTok::RParen) --depth;
    if (t.Kind != TTok::Word && t.Kind != TTok::Num) Fail();
    frame += (frame.empty() ? "" : " ") + AsciiUpper(t.Text);
    Next();
  }
  fn.Frame = frame;
  Expect(TTok::RParen);
}

TNodeP TFormReader::SpecialCall(const std::string& name) {
  // extract(field FROM e), substring(e FROM a FOR b), position(a IN b),
  // trim([BOTH|LEADING|TRAILING] [chars] FROM e), overlay(e PLACING x FROM a
  // FOR b): the words between the arguments are kept; the comma forms are
  // plain calls.
  auto fn = MakeNode(TNk::Special, name);
  if (name == "extract") {
    if (Peek().Kind != TTok::Word && Peek().Kind != TTok::Str) Fail();
    fn->Kids.push_back(MakeNode(TNk::Keyword, Peek().Kind == TTok::Word ? Peek().Text : "'" + Peek().Text + "'"));
    Next();
    ExpectWord("from");
    fn->Seps.push_back("FROM");
    fn->Kids.push_back(Expr());
    Expect(TTok::RParen);
    return Postfix(std::move(fn), false);
  }
  if (name == "trim" && (IsWord("both") || IsWord("leading") || IsWord("trailing"))) {
    fn->Text += "|" + AsciiUpper(Peek().Text);
    Next();
  }
  if (name == "trim" && IsWord("from")) {
    Next();
    fn->Seps.push_back("FROM");
  }
  fn->Kids.push_back(Expr(name == "position" ? kPrecLike + 1 : 0));
  while (ok_ && !Skip(TTok::RParen)) {
    if (Skip(TTok::Comma)) {
      fn->Seps.push_back(",");
    } else if (IsWord("from") || IsWord("for") || IsWord("in") || IsWord("placing")) {
      fn->Seps.push_back(AsciiUpper(Peek().Text));
      Next();
    } else {
      Fail();
      break;
    }
    fn->Kids.push_back(Expr());
  }
  return Postfix(std::move(fn), false);
}

TNodeP TFormReader::CaseExpr() {
  Next();  // CASE
  auto c = MakeNode(TNk::Case);
  if (!IsWord("when")) {
    c->Distinct = true;
    c->Kids.push_back(Expr());
  }
  while (ok_ && SkipWord("when")) {
    c->Kids.push_back(Expr());
    ExpectWord("then");
    c->Kids.push_back(Expr());
  }
  if (SkipWord("else")) {
    c->Text = "ELSE";
    c->Kids.push_back(Expr());
  }
  ExpectWord("end");
  return Postfix(std::move(c), false);
}

bool TFormReader::TypeName(TTypeName& type) {
  type = {};
  if (SkipWord("setof")) return false;
  if (!AtName()) return false;
  const bool quoted = Peek().Kind == TTok::QName;
  std::string w = Peek().Text;
  Next();
  std::string schema;
  if (Peek().Kind == TTok::Dot) {
    Next();
    if (!AtName()) return false;
    schema = w;
    w = Peek().Text;
    Next();
  }
  std::string mods;
  auto read_mods = [&]() {
    if (Peek().Kind != TTok::LParen) return;
    Next();
    mods = "(";
    do {
      if (Peek().Kind != TTok::Num) {
        ok_ = false;
        return;
      }
      mods += (mods.size() > 1 ? "," : "") + Peek().Text;
      Next();
    } while (Skip(TTok::Comma));
    mods += ")";
    if (!Skip(TTok::RParen)) ok_ = false;
  };
  auto zone = [&](std::string_view base) {
    read_mods();
    std::string zone_words = " without time zone";
    if (IsWord("with") || IsWord("without")) {
      if (IsWord("with")) zone_words = " with time zone";
      Next();
      if (!SkipWord("time") || !SkipWord("zone")) ok_ = false;
    }
    return std::string(base) + zone_words;
  };
  if (quoted || (!schema.empty() && schema != "pg_catalog")) {
    type.Base = (schema.empty() ? std::string() : PGQuoteIdent(schema) + ".") + PGQuoteIdent(w);
    read_mods();
  } else if (w == "double") {
    if (!SkipWord("precision")) return false;
    type.Base = "double precision";
  } else if (w == "character" || w == "char" || w == "national" || w == "nchar") {
    if (w == "national" && !SkipWord("character") && !SkipWord("char")) return false;
    const bool varying = SkipWord("varying");
    read_mods();
    type.Base = varying ? "character varying" : "bpchar";
    if (!varying && mods.empty()) mods = "(1)";
  } else if (w == "bit") {
    const bool varying = SkipWord("varying");
    read_mods();
    type.Base = varying ? "bit varying" : "bit";
    if (!varying && mods.empty()) mods = "(1)";
  } else if (w == "time" || w == "timestamp") {
    type.Base = zone(w);
  } else if (w == "interval") {
    type.Base = "interval";
    read_mods();
  } else if (w == "float") {
    read_mods();
    int p = 53;
    if (mods.size() > 2) p = std::atoi(mods.c_str() + 1);
    mods.clear();
    type.Base = p >= 1 && p <= 24 ? "real" : "double precision";
  } else {
    std::string_view canonical = OneWordType(w);
    type.Base = canonical.empty() ? PGQuoteIdent(w) : std::string(canonical);
    read_mods();
    // Integers take no modifiers; a modifier-free varchar is unbounded.
    if (canonical == "integer" || canonical == "smallint" || canonical == "bigint") mods.clear();
  }
  type.Mods = mods;
  if (SkipWord("array")) {
    type.Dims = 1;
    if (Skip(TTok::LBracket)) {
      Skip(TTok::Num);
      if (!Skip(TTok::RBracket)) ok_ = false;
    }
  }
  while (Peek().Kind == TTok::LBracket) {
    Next();
    Skip(TTok::Num);
    if (!Skip(TTok::RBracket)) return false;
    ++type.Dims;
  }
  return ok_;
}

std::vector<TSortItem> TFormReader::SortList() {
  std::vector<TSortItem> list;
  do {
    TSortItem item;
    item.Expr = Expr();
    if (SkipWord("desc")) {
      item.Dir = "DESC";
    } else if (SkipWord("using")) {
      if (Peek().Kind != TTok::Op) Fail();
      item.Dir = "USING " + Peek().Text;
      Next();
    } else {
      SkipWord("asc");
    }
    if (SkipWord("nulls")) {
      const bool first = SkipWord("first");
      if (!first) ExpectWord("last");
      // NULLS LAST is what ASC means, NULLS FIRST what DESC means.
      if (first != (item.Dir == "DESC")) item.Nulls = first ? "NULLS FIRST" : "NULLS LAST";
    }
    list.push_back(std::move(item));
  } while (ok_ && Skip(TTok::Comma));
  return list;
}

std::unique_ptr<TQuery> TFormReader::Query() {
  if (!Enter()) return std::make_unique<TQuery>();
  if (IsWord("with")) Fail();
  std::unique_ptr<TQuery> q = SetOps(false);
  auto needs_own = [&q] { return !q->OrderBy.empty() || q->Limit != nullptr || q->Offset != nullptr; };
  if (IsWord("order") || IsWord("limit") || IsWord("offset")) {
    if (needs_own()) {
      // (SELECT ... ORDER BY a) ORDER BY b: not a form a view is written in.
      Fail();
    }
    if (SkipWord("order")) {
      ExpectWord("by");
      q->OrderBy = SortList();
    }
    while (IsWord("limit") || IsWord("offset")) {
      const bool limit = IsWord("limit");
      Next();
      if (limit && SkipWord("all")) continue;
      TNodeP value = Expr();
      if (!limit && (SkipWord("row") || SkipWord("rows"))) {
      }
      (limit ? q->Limit : q->Offset) = std::move(value);
    }
  }
  if (IsWord("fetch") || IsWord("for")) Fail();
  Leave();
  return q;
}

std::unique_ptr<TQuery> TFormReader::SetOps(bool aIntersect) {
  // UNION and EXCEPT join INTERSECT terms; INTERSECT joins plain queries.
  auto operand = [this, aIntersect] { return aIntersect ? SimpleQuery() : SetOps(true); };
  std::unique_ptr<TQuery> left = operand();
  while (ok_ && (aIntersect ? IsWord("intersect") : IsWord("union") || IsWord("except"))) {
    auto op = std::make_unique<TQuery>();
    op->Kind = TQuery::TKind::SetOp;
    op->SetOp = AsciiUpper(Peek().Text);
    Next();
    if (SkipWord("all"))
      op->SetOp += " ALL";
    else
      SkipWord("distinct");
    op->Left = std::move(left);
    op->Right = operand();
    left = std::move(op);
  }
  return left;
}

std::unique_ptr<TQuery> TFormReader::SimpleQuery() {
  if (Skip(TTok::LParen)) {
    std::unique_ptr<TQuery> q = Query();
    Expect(TTok::RParen);
    return q;
  }
  auto q = std::make_unique<TQuery>();
  if (SkipWord("values")) {
    q->Kind = TQuery::TKind::Values;
    do {
      Expect(TTok::LParen);
      q->Rows.push_back(ExprList());
      Expect(TTok::RParen);
    } while (ok_ && Skip(TTok::Comma));
    return q;
  }
  ExpectWord("select");
  SelectBody(*q);
  return q;
}

void TFormReader::SelectBody(TQuery& q) {
  if (SkipWord("distinct")) {
    q.Distinct = true;
    if (SkipWord("on")) {
      Expect(TTok::LParen);
      q.DistinctOn = ExprList();
      Expect(TTok::RParen);
    }
  } else {
    SkipWord("all");
  }
  if (!IsWord("from")) {
    do {
      TTarget target;
      if (IsOp("*")) {
        Next();
        target.Expr = MakeNode(TNk::Star);
      } else {
        target.Expr = Expr();
      }
      if (SkipWord("as")) {
        target.Alias = Name();
      } else if (Peek().Kind == TTok::QName || (Peek().Kind == TTok::Word && !EndsAliasPlace(Peek().Text))) {
        target.Alias = Name();
      }
      q.Targets.push_back(std::move(target));
    } while (ok_ && Skip(TTok::Comma));
  }
  if (IsWord("into")) Fail();
  if (SkipWord("from")) {
    do q.From.push_back(FromItem());
    while (ok_ && Skip(TTok::Comma));
  }
  if (SkipWord("where")) q.Where = Expr();
  if (SkipWord("group")) {
    ExpectWord("by");
    if (IsWord("grouping") || IsWord("rollup") || IsWord("cube")) Fail();
    q.GroupBy = ExprList();
  }
  if (SkipWord("having")) q.Having = Expr();
  if (IsWord("window")) Fail();
}

std::unique_ptr<TFromItem> TFormReader::FromItem() {
  // Joins in parentheses nest through here as deep as the text does.
  if (!Enter()) return std::make_unique<TFromItem>();
  std::unique_ptr<TFromItem> left = FromPrimary();
  while (ok_) {
    std::string word;
    const bool natural = SkipWord("natural");
    if (SkipWord("cross")) {
      word = "CROSS JOIN";
    } else if (SkipWord("inner")) {
      word = "JOIN";
    } else if (IsWord("left") || IsWord("right") || IsWord("full")) {
      word = AsciiUpper(Peek().Text) + " JOIN";
      Next();
      SkipWord("outer");
    } else if (IsWord("join")) {
      word = "JOIN";
    } else {
      if (natural) Fail();
      break;
    }
    ExpectWord("join");
    auto join = std::make_unique<TFromItem>();
    join->Kind = TFromItem::TKind::Join;
    join->JoinWord = natural ? "NATURAL " + word : word;
    join->Left = std::move(left);
    join->Right = FromPrimary();
    if (!natural && word != "CROSS JOIN") {
      if (SkipWord("on")) {
        join->On = Expr();
      } else if (SkipWord("using")) {
        Expect(TTok::LParen);
        do join->Using.push_back(Name());
        while (ok_ && Skip(TTok::Comma));
        Expect(TTok::RParen);
      } else {
        Fail();
      }
    }
    left = std::move(join);
  }
  Leave();
  return left;
}

std::unique_ptr<TFromItem> TFormReader::FromPrimary() {
  auto item = std::make_unique<TFromItem>();
  if (SkipWord("lateral")) item->Lateral = true;
  if (Skip(TTok::LParen)) {
    if (AtQueryStart()) {
      item->Kind = TFromItem::TKind::SubQuery;
      item->Sub = Query();
      Expect(TTok::RParen);
      Alias(*item);
      return item;
    }
    // A join in parentheses: the normal form writes joins without them
    // where the order of reading already gives the same tree.
    std::unique_ptr<TFromItem> inner = FromItem();
    Expect(TTok::RParen);
    if (AtName() && !(Peek().Kind == TTok::Word && EndsAliasPlace(Peek().Text)) ) Fail();
    return inner;
  }
  if (SkipWord("only")) item->Only = true;
  std::string first = Name();
  if (Skip(TTok::Dot)) {
    item->Schema = first;
    item->Name = Name();
  } else {
    item->Name = first;
  }
  if (Peek().Kind == TTok::LParen) {
    item->Kind = TFromItem::TKind::Function;
    std::vector<std::string> name;
    if (!item->Schema.empty()) name.push_back(item->Schema);
    name.push_back(item->Name);
    item->Func = Call(std::move(name));
    if (IsWord("with")) Fail();  // WITH ORDINALITY
  }
  if (IsOp("*")) Next();
  Alias(*item);
  return item;
}

void TFormReader::Alias(TFromItem& item) {
  if (SkipWord("as")) {
    item.Alias = Name();
  } else if (Peek().Kind == TTok::QName || (Peek().Kind == TTok::Word && !EndsAliasPlace(Peek().Text))) {
    item.Alias = Name();
  }
  if (!item.Alias.empty() && Skip(TTok::LParen)) {
    do item.ColAliases.push_back(Name());
    while (ok_ && Skip(TTok::Comma));
    Expect(TTok::RParen);
  }
}

// A type however written ("int4", "character(3)", "timestamp(3) with time
// zone") as the normal form matches types: format_type's name without
// modifiers; the text as it stands when it is no type name.
std::string ReadTypeKey(std::string_view text) {
  std::vector<TToken> tokens;
  if (text.empty() || !Lex(text, tokens)) return std::string(text);
  TFormReader reader(std::move(tokens));
  TTypeName type;
  return reader.TypeOnly(type) ? type.Key() : std::string(text);
}

// The key depends on the text alone, and a model writes few type texts many
// times (every default is keyed by its column's type): each is read once per
// thread, while they stay few.
std::string TypeKey(std::string_view text) {
  constexpr std::size_t kMaxKept = 256;
  thread_local std::map<std::string, std::string, std::less<>> keys;
  if (auto it = keys.find(text); it != keys.end()) return it->second;
  std::string key = ReadTypeKey(text);
  if (keys.size() >= kMaxKept) keys.clear();
  keys.emplace(text, key);
  return key;
}

// ---- Writing the tree

// What the writer knows of a written node.
struct TForm {
  std::string Text;
  int Prec = kPrecPrimary;
  std::string Type;  // the type's Key; "unknown" for a string literal without a cast; empty: not known
  bool HasColumns = false;
  bool Number = false;  // a number constant, however written
  std::string Value;    // a string literal's value
  // A cast the server may have added: of a literal (Loose Literal), or of a
  // column, varchar to text or an integer to numeric (Loose Column). Bare is
  // the same node written without it.
  enum class TLoose : std::uint8_t { None, Literal, Column } Loose = TLoose::None;
  bool StringLiteral = false;  // Loose Literal: the literal is a string
  std::string BareText;
  int BarePrec = kPrecPrimary;
  std::string BareType;

  void DropCast() {
    if (Loose == TLoose::None) return;
    Text = BareText;
    Prec = BarePrec;
    Type = BareType;
    Loose = TLoose::None;
  }
};

// Whether a cast to aCast says no more than the other operand's type aOther
// already makes the server choose.
bool CastImplied(std::string_view aCast, std::string_view aOther) {
  if (aCast.empty() || aOther.empty() || aOther == "unknown") return false;
  return aCast == aOther || (IsStringType(aCast) && IsStringType(aOther));
}

// Whether the cast a literal carries is the type the server gives that
// literal beside a value of type aOther: a string takes the other's type; a
// number beside numeric becomes numeric, beside real or double precision
// double precision; beside an integer it stays what it is.
bool LiteralCastImplied(const TForm& aLiteral, std::string_view aOther) {
  if (aLiteral.StringLiteral) return CastImplied(aLiteral.Type, aOther);
  if (aOther == "numeric") return aLiteral.Type == "numeric";
  if (aOther == "real" || aOther == "double precision") return aLiteral.Type == "double precision";
  return false;
}

// The type of an arithmetic result from its operands' types, where they tell.
std::string ArithmeticType(std::string_view op, std::string_view l, std::string_view r) {
  if (l == r && IsNumberType(l)) return std::string(l);
  if (IsNumberType(l) && IsNumberType(r)) {
    if (l == "double precision" || r == "double precision" || l == "real" || r == "real") return "double precision";
    if (l == "numeric" || r == "numeric") return "numeric";
    return l == "bigint" || r == "bigint" ? "bigint" : "integer";
  }
  if (l == "date" && IsIntegerType(r) && (op == "+" || op == "-")) return "date";
  if (l == "date" && r == "date" && op == "-") return "integer";
  if ((l == "timestamp without time zone" || l == "timestamp with time zone") && r == "interval" &&
      (op == "+" || op == "-"))
    return std::string(l);
  return l == r && l == "interval" ? std::string(l) : std::string();
}

// A level of query nesting: the FROM items whose columns its names may read.
struct TLevel {
  std::vector<const TFromItem*> Items;  // the relations, subqueries and functions, joins taken apart
  const TLevel* Outer = nullptr;
};

void CollectItems(const TFromItem& item, std::vector<const TFromItem*>& out) {
  if (item.Kind == TFromItem::TKind::Join) {
    CollectItems(*item.Left, out);
    CollectItems(*item.Right, out);
  } else {
    out.push_back(&item);
  }
}

std::string ColumnTypeOf(const TPGRelationInfo& info, std::string_view column, bool& found) {
  for (const auto& [name, type] : info.Columns)
    if (name == column) {
      found = true;
      return type;
    }
  found = false;
  return {};
}

// The functions of pg_catalog the normal form knows by name: a call of one is
// never given the schema of a user function of the same name, since
// pg_catalog is searched first.
bool IsCatalogFunction(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "abs", "age", "array_agg", "array_length", "avg", "bool_and", "bool_or", "btrim", "ceil", "char_length",
      "coalesce", "concat", "concat_ws", "count", "currval", "date_part", "date_trunc", "floor", "format",
      "greatest", "initcap", "jsonb_build_object", "json_build_object", "least", "left", "length", "lower",
      "lpad", "ltrim", "max", "md5", "min", "mod", "nextval", "now", "nullif", "octet_length", "position",
      "random", "regexp_replace", "repeat", "replace", "right", "round", "row_number", "rank", "dense_rank",
      "rpad", "rtrim", "setval", "sign", "split_part", "sqrt", "string_agg", "strpos", "substr", "substring",
      "sum", "to_char", "to_date", "to_number", "to_timestamp", "trim", "trunc", "upper", "gen_random_uuid",
      "clock_timestamp", "statement_timestamp", "transaction_timestamp", "timeofday", "extract"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// What a few built-in functions return, when their arguments tell.
std::string FunctionType(std::string_view name, const std::vector<TForm>& args) {
  if (name == "count") return "bigint";
  if (name == "length" || name == "char_length" || name == "octet_length" || name == "strpos" ||
      name == "position")
    return "integer";
  if (name == "lower" || name == "upper" || name == "btrim" || name == "ltrim" || name == "rtrim" ||
      name == "substr" || name == "substring" || name == "replace" || name == "concat" || name == "left" ||
      name == "right" || name == "md5" || name == "to_char" || name == "initcap" || name == "lpad" ||
      name == "rpad" || name == "trim" || name == "format" || name == "string_agg")
    return "text";
  if (name == "now" || name == "clock_timestamp" || name == "statement_timestamp" ||
      name == "transaction_timestamp")
    return "timestamp with time zone";
  const std::string arg = args.size() == 1 && args.front().Loose == TForm::TLoose::None ? args.front().Type : std::string();
  if (name == "sum") {
    if (arg == "integer" || arg == "smallint") return "bigint";
    if (arg == "bigint" || arg == "numeric") return "numeric";
    if (arg == "real" || arg == "double precision" || arg == "interval" || arg == "money") return arg;
    return {};
  }
  if (name == "avg") {
    if (IsIntegerType(arg) || arg == "numeric") return "numeric";
    if (arg == "real" || arg == "double precision") return "double precision";
    return arg == "interval" ? arg : std::string();
  }
  if ((name == "max" || name == "min" || name == "abs" || name == "coalesce" || name == "greatest" ||
       name == "least" || name == "nullif") &&
      !args.empty() && args.front().Loose == TForm::TLoose::None)
    return args.front().Type == "unknown" ? std::string() : args.front().Type;
  return {};
}

class TFormWriter {
 public:
  explicit TFormWriter(const TPGNameScope& aScope) : scope_(aScope) {}

  TForm Expr(const TNode& n, const TLevel* level);
  // aNamed: the output names count (not in the later branches of a set
  // operation, which take the first branch's).
  std::string Query(TQuery& q, const TLevel* outer, bool top, bool aNamed = true);

  // The outermost query's columns, names and types, filled while it is written.
  std::vector<std::pair<std::string, std::string>>* Columns = nullptr;
  // The names the view gives the outermost query's columns; none for the
  // queries within it and the later branches of a set operation.
  const std::vector<std::string>* Names = nullptr;

  // Literal casts to the value's own type, and varchar-to-text casts, go when
  // the values of a list are read as one type (CASE results, COALESCE
  // arguments, array elements).
  static void Unify(std::vector<TForm*>& values);

 private:
  TForm Column(const TNode& n, const TLevel* level);
  TForm Cast(const TNode& n, const TLevel* level);
  TForm Infix(const TNode& n, const TLevel* level);
  TForm InList(const TForm& left, std::vector<TForm> elements, bool negated, bool hasVars);
  TForm AnyAll(const TNode& n, const TLevel* level);
  TForm Func(const TNode& n, const TLevel* level);
  TForm CaseForm(const TNode& n, const TLevel* level);
  std::string Sorts(const std::vector<TSortItem>& list, const TLevel* level);
  std::string FromItem(const TFromItem& item, const TLevel* level);
  void Resolve(TFromItem& item);
  std::string QualifiedName(TPGNameKind kind, const std::vector<std::string>& parts) const;
  std::string SequenceText(std::string_view written) const;

  const TPGNameScope& scope_;
};

std::string Parenthesized(const TForm& f, int minPrec) {
  return f.Prec < minPrec ? "(" + f.Text + ")" : f.Text;
}

std::string StringLiteral(std::string_view value, std::string_view prefix = {}) {
  return std::string(prefix) + "'" + ReplaceAll(value, "'", "''") + "'";
}

TForm Atom(std::string text, std::string type, bool columns = false) {
  TForm f;
  f.Text = std::move(text);
  f.Type = std::move(type);
  f.HasColumns = columns;
  return f;
}

TForm Operator(std::string text, int prec, std::string type, bool columns) {
  TForm f = Atom(std::move(text), std::move(type), columns);
  f.Prec = prec;
  return f;
}

// A name's parts joined, each quoted as needed.
std::string JoinParts(const std::vector<std::string>& parts) {
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : ".") + PGQuoteIdent(p);
  return s;
}

std::string TFormWriter::QualifiedName(TPGNameKind kind, const std::vector<std::string>& parts) const {
  if (parts.size() == 2 && parts.front() == "pg_catalog") return PGQuoteIdent(parts.back());
  if (parts.size() == 1) {
    const bool builtin = kind == TPGNameKind::pgnFunction ? IsCatalogFunction(parts.front())
                                                          : IsBuiltinType(parts.front());
    if (!builtin)
      if (const std::string schema = scope_.ObjectSchema(kind, parts.front()); !schema.empty())
        return PGQuoteIdent(schema) + "." + PGQuoteIdent(parts.front());
  }
  return JoinParts(parts);
}

// The text naming a sequence in nextval('...'), with its schema, as the
// server writes it with an empty search path.
std::string TFormWriter::SequenceText(std::string_view written) const {
  std::vector<std::string> parts = TPGSQLParser::SplitNames(written, '.', true);
  if (parts.size() == 1)
    if (const std::string schema = scope_.ObjectSchema(TPGNameKind::pgnSequence, parts.front()); !schema.empty())
      parts.insert(parts.begin(), schema);
  return JoinParts(parts);
}

void TFormWriter::Unify(std::vector<TForm*>& values) {
  std::string solid;
  bool several = false;
  for (const TForm* v : values) {
    if (v->Loose != TForm::TLoose::None || v->Type.empty() || v->Type == "unknown") continue;
    if (solid.empty())
      solid = v->Type;
    else if (!CastImplied(solid, v->Type))
      several = true;
  }
  if (several) return;
  if (solid.empty()) {
    // Literals alone: unknown ones are read as text, so a cast to text is none.
    for (TForm* v : values)
      if (v->Loose == TForm::TLoose::Literal && v->StringLiteral && v->Type == "text") v->DropCast();
    return;
  }
  for (TForm* v : values) {
    if (v->Loose == TForm::TLoose::Literal && LiteralCastImplied(*v, solid)) v->DropCast();
    if (v->Loose == TForm::TLoose::Column && v->Type == "text" && IsStringType(solid)) v->DropCast();
  }
}

TForm TFormWriter::Column(const TNode& n, const TLevel* level) {
  const std::string& column = n.Names.back();
  // Which FROM item the name reads: the innermost level that has it.
  for (const TLevel* l = level; l != nullptr; l = l->Outer) {
    const TFromItem* bound = nullptr;
    std::string type;
    bool unknown = false, ambiguous = false;
    for (const TFromItem* item : l->Items) {
      if (n.Names.size() >= 2) {
        const std::string& qualifier = n.Names[n.Names.size() - 2];
        if (item->RefName() != qualifier) continue;
        if (n.Names.size() == 3 && !(item->Alias.empty() && item->Schema == n.Names[0])) continue;
        bound = item;
        bool found = false;
        type = TypeKey(ColumnTypeOf(item->Info, column, found));
        break;
      }
      if (!item->Info.ColumnsKnown) {
        unknown = true;
        continue;
      }
      bool found = false;
      const std::string t = TypeKey(ColumnTypeOf(item->Info, column, found));
      if (!found) continue;
      if (bound != nullptr) ambiguous = true;
      bound = item;
      type = t;
    }
    if (bound != nullptr && !ambiguous && (n.Names.size() >= 2 || !unknown)) {
      // Written plainly where it can only be read one way: a level of one
      // FROM item; else with the item's name, as the server writes it.
      const bool plain = l == level && level->Items.size() == 1;
      return Atom(plain ? PGQuoteIdent(column) : PGQuoteIdent(bound->RefName()) + "." + PGQuoteIdent(column), type,
                  true);
    }
    if (unknown || ambiguous || n.Names.size() >= 2) break;
  }
  std::string type;
  if (level == nullptr && n.Names.size() == 1) type = TypeKey(scope_.ColumnType(column));
  return Atom(JoinParts(n.Names), type, true);
}

TForm TFormWriter::Cast(const TNode& n, const TLevel* level) {
  const TNode* arg = n.Kids.front().get();
  TTypeName type = n.Type;
  // A user type gets its schema, as the server writes it.
  if (type.Base.find('.') == std::string::npos && !IsBuiltinType(type.Base) && type.Base.front() != '"')
    if (const std::string schema = scope_.ObjectSchema(TPGNameKind::pgnType, type.Base); !schema.empty())
      type.Base = PGQuoteIdent(schema) + "." + type.Base;
  const std::string key = type.Key();
  TNode number(TNk::Num);
  if (arg->Kind == TNk::Str && arg->StrPrefix.empty() && type.Dims == 0) {
    // A literal written as a string stands for the constant it makes: a
    // number or truth value is written as the server writes that constant.
    const std::string& v = arg->Text;
    const std::string_view digits = std::string_view(v).substr(v.starts_with('-') ? 1 : 0);
    const std::size_t point = digits.find('.');
    const bool is_number = !digits.empty() && digits.find_first_not_of("0123456789.") == std::string_view::npos &&
                           std::count(digits.begin(), digits.end(), '.') <= 1 && point != 0 &&
                           point != digits.size() - 1;
    if (is_number && IsNumberType(key) && type.Mods.empty()) {
      const std::string num_type = NumberType(v);
      if (key == num_type && (key != "numeric" || point != std::string_view::npos)) {
        TForm f = Atom(v, num_type);
        if (v.starts_with('-')) f.Prec = kPrecUnary;
        f.Number = true;
        return f;
      }
      // '-5.0'::double precision is the number -5.0 read as double precision.
      if (key == "real" || key == "double precision") {
        number.Text = v;
        arg = &number;
      }
    }
    if (key == "boolean") {
      const std::string lv = AsciiLower(Trim(v));
      if (lv == "t" || lv == "true" || lv == "y" || lv == "yes" || lv == "on" || lv == "1") return Atom("TRUE", key);
      if (lv == "f" || lv == "false" || lv == "n" || lv == "no" || lv == "off" || lv == "0")
        return Atom("FALSE", key);
    }
  }
  TNode date_time(TNk::Str);
  if (arg->Kind == TNk::Str && arg->StrPrefix.empty() && type.Mods.empty() && type.Dims == 0 && IsDateTimeType(key))
    if (const auto canonical = DateTimeLiteral(arg->Text, key)) {
      date_time.Text = *canonical;
      arg = &date_time;
    }
  TForm inner = Expr(*arg, level);
  // The operand in parentheses unless it is a plain value; a negative number
  // needs them, or the cast would be read as the minus of a cast.
  const std::string operand = inner.Prec < kPrecPrimary ? "(" + inner.Text + ")" : inner.Text;
  TForm f = Operator(operand + "::" + type.Text(), kPrecPrimary - 1, key, inner.HasColumns);
  // ('-5.0'::numeric)::double precision is a number cast as much as 5::numeric.
  const bool literal = (arg->Kind == TNk::Str && arg->StrPrefix.empty()) || (inner.Number && IsNumberType(key));
  if (literal && type.Mods.empty()) {
    f.Loose = TForm::TLoose::Literal;
    f.StringLiteral = arg->Kind == TNk::Str;
  } else if (type.Mods.empty() && type.Dims == 0 &&
             ((key == "text" && inner.Type == "character varying") ||
              (IsIntegerType(inner.Type) && (key == "numeric" || key == "double precision")))) {
    // A varchar value read as text, an integer widened: what the server adds
    // beside a value of the wider type.
    f.Loose = TForm::TLoose::Column;
  }
  f.Value = inner.Value;
  if (f.Loose != TForm::TLoose::None) {
    f.BareText = inner.Text;
    f.BarePrec = inner.Prec;
    f.BareType = inner.Type;
  }
  return f;
}

// Which casts of two operands of one operator go: those the server adds
// between them of its own accord (and a cast written the same way), where
// taking them away leaves the operator the server chooses as it was.
struct TDrops {
  bool Left = false, Right = false;
};
TDrops ImpliedCasts(const TForm& l, const TForm& r) {
  using TLoose = TForm::TLoose;
  // varchar read as text: every string operator reads it so.
  auto relabel = [](const TForm& f) { return f.Loose == TLoose::Column && f.Type == "text"; };
  auto stringish = [](const TForm& f) {
    return IsStringType(f.Type) || f.Type == "unknown" || (f.Loose == TLoose::Literal && f.StringLiteral);
  };
  // A literal cast to the other operand's type, unless the other is a
  // literal's cast too (its type may go with it).
  auto literal = [](const TForm& me, const TForm& other) {
    if (me.Loose != TLoose::Literal) return false;
    if (other.Loose != TLoose::Literal && LiteralCastImplied(me, other.Type)) return true;
    // Two strings of text: unknown literals are read as text anyway.
    return me.StringLiteral && IsStringType(me.Type) &&
           (other.Type == "unknown" || (other.Loose == TLoose::Literal && other.StringLiteral && IsStringType(other.Type)));
  };
  // An integer column cast to the numeric type the other operand has.
  auto widened = [](const TForm& me, const TForm& other) {
    return me.Loose == TLoose::Column && me.Type != "text" && other.Loose == TLoose::None && other.Type == me.Type;
  };
  TDrops d;
  d.Left = (relabel(l) && stringish(r)) || literal(l, r) || widened(l, r);
  d.Right = (relabel(r) && stringish(l)) || literal(r, l) || widened(r, l);
  // Two number literals cast alike: one cast makes the other; the left stays.
  if (l.Loose == TLoose::Literal && r.Loose == TLoose::Literal && !(l.StringLiteral && r.StringLiteral)) {
    d.Left = false;
    d.Right = LiteralCastImplied(r, l.Type);
  }
  return d;
}

void DropImpliedCasts(TForm& l, TForm& r) {
  const TDrops d = ImpliedCasts(l, r);
  if (d.Left) l.DropCast();
  if (d.Right) r.DropCast();
  // A string beside a date or time becomes a constant of that type, which
  // the server writes in its own form.
  auto adopt = [](TForm& literal, const TForm& other) {
    if (literal.Type != "unknown" || literal.Loose != TForm::TLoose::None || other.Loose != TForm::TLoose::None ||
        !IsDateTimeType(other.Type))
      return;
    if (const auto canonical = DateTimeLiteral(literal.Value, other.Type)) literal.Text = StringLiteral(*canonical);
  };
  adopt(l, r);
  adopt(r, l);
}

TForm TFormWriter::Infix(const TNode& n, const TLevel* level) {
  const std::string& op = n.Text;
  if (op == "BETWEEN") {
    // x BETWEEN a AND b is x >= a AND x <= b, as the server keeps it.
    TForm x = Expr(*n.Kids[0], level), a = Expr(*n.Kids[1], level), b = Expr(*n.Kids[2], level);
    auto compare = [](TForm l, std::string_view cmp, TForm r) {
      DropImpliedCasts(l, r);
      return Operator(Parenthesized(l, kPrecCmp + 1) + " " + std::string(cmp) + " " + Parenthesized(r, kPrecCmp + 1), kPrecCmp,
                      "boolean", l.HasColumns || r.HasColumns);
    };
    if (n.Negated) {
      const TForm lo = compare(x, "<", a), hi = compare(x, ">", b);
      return Operator(lo.Text + " OR " + hi.Text, kPrecOr, "boolean", true);
    }
    const TForm lo = compare(x, ">=", a), hi = compare(x, "<=", b);
    return Operator(lo.Text + " AND " + hi.Text, kPrecAnd, "boolean", true);
  }
  if ((op == "=" || op == "<>") && n.Kids[0]->Kind == TNk::Row && n.Kids[1]->Kind == TNk::Row &&
      n.Kids[0]->Kids.size() == n.Kids[1]->Kids.size() && n.Kids[0]->Kids.size() > 1) {
    // Rows compared for (in)equality are their members compared, as the
    // server keeps them: all equal, or any unequal.
    std::string text;
    for (std::size_t i = 0; i < n.Kids[0]->Kids.size(); ++i) {
      TForm a = Expr(*n.Kids[0]->Kids[i], level), b = Expr(*n.Kids[1]->Kids[i], level);
      DropImpliedCasts(a, b);
      text += (i == 0 ? "" : op == "=" ? " AND " : " OR ") + Parenthesized(a, kPrecCmp + 1) + " " + op + " " +
              Parenthesized(b, kPrecCmp + 1);
    }
    return Operator(text, op == "=" ? kPrecAnd : kPrecOr, "boolean", true);
  }
  TForm l = Expr(*n.Kids[0], level), r = Expr(*n.Kids[1], level);
  const bool columns = l.HasColumns || r.HasColumns;
  if (op == "AND" || op == "OR") {
    // Both are associative: a AND (b AND c) is a AND b AND c.
    const int prec = op == "AND" ? kPrecAnd : kPrecOr;
    return Operator(Parenthesized(l, prec) + " " + op + " " + Parenthesized(r, prec), prec, "boolean", columns);
  }
  int prec = kPrecOp;
  std::string written = op;
  bool nonassoc = false;
  std::string type;
  if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
    prec = kPrecCmp;
    nonassoc = true;
    type = "boolean";
  } else if (op == "~~" || op == "~~*" || op == "!~~" || op == "!~~*") {
    prec = kPrecLike;
    nonassoc = true;
    type = "boolean";
    written = op == "~~" ? "LIKE" : op == "~~*" ? "ILIKE" : op == "!~~" ? "NOT LIKE" : "NOT ILIKE";
  } else if (op == "IS DISTINCT FROM" || op == "IS NOT DISTINCT FROM") {
    prec = kPrecIs;
    nonassoc = true;
    type = "boolean";
  } else if (op == "+" || op == "-") {
    prec = kPrecAdd;
  } else if (op == "*" || op == "/" || op == "%") {
    prec = kPrecMul;
  } else if (op == "^") {
    prec = kPrecExp;
  } else if (op == "AT TIME ZONE") {
    prec = kPrecAt;
    // The zone is text: a literal's cast to it is the server's.
    if (r.Loose == TForm::TLoose::Literal && r.StringLiteral && r.Type == "text") r.DropCast();
  }
  // The result's type from the operands as they are, casts included.
  if (type.empty()) {
    if (op == "||" && (IsStringType(l.Type) || IsStringType(r.Type) || l.Type == "unknown" || r.Type == "unknown"))
      type = "text";
    else if (prec == kPrecAdd || prec == kPrecMul)
      type = ArithmeticType(op, l.Type, r.Type);
  }
  if (op != "AT TIME ZONE") DropImpliedCasts(l, r);
  return Operator(Parenthesized(l, nonassoc ? prec + 1 : prec) + " " + written + " " +
                      Parenthesized(r, prec + 1),
                  prec, type, columns);
}

TForm TFormWriter::InList(const TForm& left, std::vector<TForm> elements, bool negated, bool hasVars) {
  // What the server makes of x IN (list): one element is a comparison; with
  // elements that read columns, one comparison each, joined by OR (AND for
  // NOT IN) beside the list of the others; the list itself is = ANY of an array.
  std::vector<TForm> plain, with_columns;
  for (TForm& e : elements) (hasVars && e.HasColumns ? with_columns : plain).push_back(std::move(e));
  std::vector<TForm*> list;
  for (TForm& e : plain) list.push_back(&e);
  Unify(list);
  std::vector<std::string> parts;
  auto compare = [&](TForm l, TForm r) {
    DropImpliedCasts(l, r);
    return Parenthesized(l, kPrecCmp + 1) + (negated ? " <> " : " = ") + Parenthesized(r, kPrecCmp + 1);
  };
  if (plain.size() == 1) {
    with_columns.insert(with_columns.begin(), std::move(plain.front()));
    plain.clear();
  }
  if (!plain.empty()) {
    TForm x = left;
    bool drop_left = true;
    for (const TForm& e : plain) drop_left = drop_left && ImpliedCasts(x, e).Left;
    if (drop_left) x.DropCast();
    std::string text = Parenthesized(x, kPrecLike + 1) + (negated ? " NOT IN (" : " IN (");
    for (std::size_t i = 0; i < plain.size(); ++i) {
      TForm e = plain[i];
      if (ImpliedCasts(left, e).Right) e.DropCast();
      text += (i == 0 ? "" : ", ") + e.Text;
    }
    parts.push_back(text + ")");
  }
  for (const TForm& e : with_columns) parts.push_back(compare(left, e));
  const int joined = negated ? kPrecAnd : kPrecOr;
  std::string text;
  for (const std::string& p : parts) text += (text.empty() ? "" : negated ? " AND " : " OR ") + p;
  const int prec = parts.size() > 1 ? joined : (plain.empty() ? kPrecCmp : kPrecLike);
  return Operator(text, prec, "boolean", true);
}

TForm TFormWriter::AnyAll(const TNode& n, const TLevel* level) {
  TForm left = Expr(*n.Kids[0], level);
  const std::string& op = n.Text;
  if (n.Query != nullptr)
    return Operator(Parenthesized(left, kPrecCmp + 1) + " " + op + (n.Negated ? " ALL (" : " ANY (") +
                        Query(*n.Query, level, false) + ")",
                    kPrecCmp, "boolean", true);
  // x = ANY (ARRAY[...]) is how the server keeps x IN (...); a cast of the
  // whole array to a string type's array, over string elements, is the
  // server's too.
  const TNode* arr = n.Kids[1].get();
  if (arr->Kind == TNk::Cast && arr->Kids.front()->Kind == TNk::Array && arr->Type.Dims > 0 &&
      arr->Type.Mods.empty() && IsStringType(arr->Type.Base)) {
    bool strings = true;
    for (const TNodeP& e : arr->Kids.front()->Kids) {
      const TNode* s = e->Kind == TNk::Cast ? e->Kids.front().get() : e.get();
      strings = strings && s->Kind == TNk::Str && s->StrPrefix.empty() &&
                (e->Kind != TNk::Cast || (IsStringType(e->Type.Base) && e->Type.Mods.empty() && e->Type.Dims == 0));
    }
    if (strings) arr = arr->Kids.front().get();
  }
  const bool as_in = arr->Kind == TNk::Array && !arr->Kids.empty() &&
                     ((op == "=" && !n.Negated) || (op == "<>" && n.Negated));
  if (as_in) {
    std::vector<TForm> elements;
    for (const TNodeP& e : arr->Kids) elements.push_back(Expr(*e, level));
    return InList(left, std::move(elements), n.Negated, true);
  }
  TForm right = Expr(*n.Kids[1], level);
  return Operator(Parenthesized(left, kPrecCmp + 1) + " " + op + (n.Negated ? " ALL (" : " ANY (") + right.Text + ")",
                  kPrecCmp, "boolean", true);
}

TForm TFormWriter::Func(const TNode& n, const TLevel* level) {
  const std::string& name = n.Names.back();
  const bool catalog = n.Names.size() == 1 || (n.Names.size() == 2 && n.Names.front() == "pg_catalog");
  // now() is CURRENT_TIMESTAMP: both are the transaction's start.
  if (catalog && name == "now" && n.Kids.empty() && !n.Windowed) return Atom("CURRENT_TIMESTAMP", "timestamp with time zone");
  std::vector<TForm> args;
  bool columns = false;
  for (std::size_t i = 0; i < n.Kids.size(); ++i) {
    const TNode& k = *n.Kids[i];
    if (k.Kind == TNk::Star) {
      args.push_back(Atom("*", {}));
      continue;
    }
    // The sequence of nextval and its kin, named by a text: with its schema.
    if (catalog && i == 0 && (name == "nextval" || name == "currval" || name == "setval")) {
      const TNode* s = &k;
      if (s->Kind == TNk::Cast && s->Type.Base == "regclass" && s->Type.Dims == 0) s = s->Kids.front().get();
      if (s->Kind == TNk::Str && s->StrPrefix.empty()) {
        args.push_back(Atom(StringLiteral(SequenceText(s->Text)), "regclass"));
        continue;
      }
    }
    args.push_back(Expr(k, level));
    columns = columns || args.back().HasColumns;
  }
  if (catalog && (name == "coalesce" || name == "greatest" || name == "least" || name == "nullif")) {
    std::vector<TForm*> list;
    for (TForm& a : args) list.push_back(&a);
    Unify(list);
  } else if (catalog) {
    // A built-in function over text: a varchar column or a string literal
    // passed to it is read as text whether written so or not.
    for (TForm& a : args)
      if ((a.Loose == TForm::TLoose::Column && a.Type == "text") ||
          (a.Loose == TForm::TLoose::Literal && a.StringLiteral && a.Type == "text"))
        a.DropCast();
  }
  std::string text = QualifiedName(TPGNameKind::pgnFunction, n.Names) + "(";
  if (n.Distinct) text += "DISTINCT ";
  for (std::size_t i = 0; i < args.size(); ++i) {
    text += i == 0 ? "" : ", ";
    if (i < n.Seps.size() && !n.Seps[i].empty()) text += PGQuoteIdent(n.Seps[i]) + " => ";
    text += args[i].Text;
  }
  if (!n.Order.empty()) text += " ORDER BY " + Sorts(n.Order, level);
  text += ")";
  if (n.Filter != nullptr) text += " FILTER (WHERE " + Expr(*n.Filter, level).Text + ")";
  if (n.Windowed) {
    std::string window;
    if (!n.Over.empty()) window = n.Over;
    if (!n.Partition.empty()) {
      window += std::string(window.empty() ? "" : " ") + "PARTITION BY ";
      for (std::size_t i = 0; i < n.Partition.size(); ++i)
        window += (i == 0 ? "" : ", ") + Expr(*n.Partition[i], level).Text;
    }
    if (!n.OverOrder.empty()) window += std::string(window.empty() ? "" : " ") + "ORDER BY " + Sorts(n.OverOrder, level);
    if (!n.Frame.empty()) window += std::string(window.empty() ? "" : " ") + n.Frame;
    text += " OVER (" + window + ")";
  }
  return Atom(text, catalog ? FunctionType(name, args) : std::string(), columns);
}

TForm TFormWriter::CaseForm(const TNode& n, const TLevel* level) {
  std::size_t i = 0;
  std::string text = "CASE";
  bool columns = false;
  if (n.Distinct) {
    const TForm arg = Expr(*n.Kids[i++], level);
    text += " " + arg.Text;
    columns = arg.HasColumns;
  }
  // ELSE NULL is what a CASE without ELSE gives; the server writes it in.
  const TNode* else_node = n.Text == "ELSE" ? n.Kids.back().get() : nullptr;
  const bool has_else = else_node != nullptr &&
                        !(else_node->Kind == TNk::Keyword && else_node->Text == "NULL") &&
                        !(else_node->Kind == TNk::Cast && else_node->Kids.front()->Kind == TNk::Keyword &&
                          else_node->Kids.front()->Text == "NULL");
  const std::size_t whens_end = else_node != nullptr ? n.Kids.size() - 1 : n.Kids.size();
  std::vector<TForm> conditions, results;
  for (; i + 1 < whens_end + 1 && i < whens_end; i += 2) {
    conditions.push_back(Expr(*n.Kids[i], level));
    results.push_back(Expr(*n.Kids[i + 1], level));
  }
  if (has_else) results.push_back(Expr(*n.Kids.back(), level));
  // The CASE's type: its results', casts included, where they agree.
  std::string type;
  for (const TForm& r : results) {
    if (r.Type.empty() || r.Type == "unknown") continue;
    if (type.empty()) {
      type = r.Type;
    } else if (!CastImplied(type, r.Type)) {
      type.clear();
      break;
    }
  }
  // Only strings without a type: the server reads them as text.
  if (type.empty() && std::any_of(results.begin(), results.end(), [](const TForm& r) { return r.Type == "unknown"; }) &&
      std::all_of(results.begin(), results.end(),
                  [](const TForm& r) { return r.Type == "unknown" || r.Type.empty() || r.Text == "NULL"; }))
    type = "text";
  std::vector<TForm*> list;
  for (TForm& r : results) list.push_back(&r);
  Unify(list);
  for (std::size_t w = 0; w < conditions.size(); ++w) {
    text += " WHEN " + conditions[w].Text + " THEN " + results[w].Text;
    columns = columns || conditions[w].HasColumns || results[w].HasColumns;
  }
  if (has_else) {
    text += " ELSE " + results.back().Text;
    columns = columns || results.back().HasColumns;
  }
  return Atom(text + " END", type, columns);
}

std::string TFormWriter::Sorts(const std::vector<TSortItem>& list, const TLevel* level) {
  std::string s;
  for (const TSortItem& item : list) {
    s += (s.empty() ? "" : ", ") + Expr(*item.Expr, level).Text;
    if (!item.Dir.empty()) s += " " + item.Dir;
    if (!item.Nulls.empty()) s += " " + item.Nulls;
  }
  return s;
}

TForm TFormWriter::Expr(const TNode& n, const TLevel* level) {
  switch (n.Kind) {
    case TNk::Column: return Column(n, level);
    case TNk::Star: return Atom(n.Names.empty() ? "*" : JoinParts(n.Names) + ".*", {}, true);
    case TNk::Str: {
      TForm f = Atom(StringLiteral(n.Text, n.StrPrefix), n.StrPrefix.empty() ? "unknown" : "bit");
      f.Value = n.Text;
      return f;
    }
    case TNk::Num: {
      if (n.Text.find_first_of("eE") != std::string::npos || n.Text.ends_with('.')) {
        // 1e3 and 5. are the numeric constants 1000 and 5, which the server
        // writes so, as a string cast to numeric when they look like integers.
        const std::string plain = ExpandedNumber(n.Text);
        if (plain.find('.') != std::string::npos) return Expr(*MakeNode(TNk::Num, plain), level);
        TNode cast(TNk::Cast);
        cast.Type.Base = "numeric";
        cast.Kids.push_back(MakeNode(TNk::Str, plain));
        return Cast(cast, level);
      }
      TForm f = Atom(n.Text.starts_with('.') ? "0" + n.Text : n.Text, NumberType(n.Text));
      f.Number = true;
      if (n.Text.starts_with("-.")) f.Text = "-0" + n.Text.substr(1);
      if (n.Text.starts_with('-')) f.Prec = kPrecUnary;
      return f;
    }
    case TNk::Param: return Atom(n.Text, {});
    case TNk::Keyword: {
      std::string type;
      const std::string& k = n.Text;
      if (k == "TRUE" || k == "FALSE") type = "boolean";
      if (k == "CURRENT_DATE") type = "date";
      if (k.starts_with("CURRENT_TIMESTAMP")) type = "timestamp with time zone";
      if (k.starts_with("LOCALTIMESTAMP")) type = "timestamp without time zone";
      return Atom(k, type);
    }
    case TNk::Cast: return Cast(n, level);
    case TNk::Prefix: {
      const TForm operand = Expr(*n.Kids.front(), level);
      if (n.Text == "NOT")
        return Operator("NOT " + Parenthesized(operand, kPrecNot), kPrecNot, "boolean", operand.HasColumns);
      const int prec = n.Text == "-" || n.Text == "+" ? kPrecUnary : kPrecOp;
      // "- -x" and "-(-1)" need the blank or the parentheses to stay two minus signs.
      std::string inner = Parenthesized(operand, prec);
      if (!inner.empty() && IsOpChar(inner.front())) inner = "(" + inner + ")";
      return Operator(n.Text + inner, prec, operand.Type, operand.HasColumns);
    }
    case TNk::Infix: return Infix(n, level);
    case TNk::IsTest: {
      const TForm operand = Expr(*n.Kids.front(), level);
      return Operator(Parenthesized(operand, kPrecIs + 1) + (n.Negated ? " IS NOT " : " IS ") + n.Text, kPrecIs, "boolean",
                      operand.HasColumns);
    }
    case TNk::In: {
      const TForm left = Expr(*n.Kids.front(), level);
      std::vector<TForm> elements;
      for (std::size_t i = 1; i < n.Kids.size(); ++i) elements.push_back(Expr(*n.Kids[i], level));
      return InList(left, std::move(elements), n.Negated, true);
    }
    case TNk::InQuery: {
      const TForm left = Expr(*n.Kids.front(), level);
      return Operator(Parenthesized(left, kPrecLike + 1) + (n.Negated ? " NOT IN (" : " IN (") +
                          Query(*n.Query, level, false) + ")",
                      kPrecLike, "boolean", true);
    }
    case TNk::AnyAll: return AnyAll(n, level);
    case TNk::Func: return Func(n, level);
    case TNk::Special: {
      std::string name = n.Text, lead;
      if (const std::size_t bar = name.find('|'); bar != std::string::npos) {
        lead = name.substr(bar + 1) + " ";
        name.resize(bar);
      }
      std::string text = AsciiUpper(name) + "(" + lead;
      std::size_t sep = 0;
      bool columns = false;
      if (n.Seps.size() == n.Kids.size()) text += n.Seps[sep++] + " ";  // trim(FROM x)
      for (std::size_t i = 0; i < n.Kids.size(); ++i) {
        if (i > 0) {
          const std::string& s = n.Seps[sep++];
          text += s == "," ? ", " : " " + s + " ";
        }
        const TForm a = Expr(*n.Kids[i], level);
        text += a.Text;
        columns = columns || a.HasColumns;
      }
      return Atom(text + ")", name == "extract" ? "numeric" : name == "position" ? "integer" : "text", columns);
    }
    case TNk::Case: return CaseForm(n, level);
    case TNk::Array: {
      std::vector<TForm> elements;
      for (const TNodeP& e : n.Kids) elements.push_back(Expr(*e, level));
      std::vector<TForm*> list;
      for (TForm& e : elements) list.push_back(&e);
      Unify(list);
      std::string text = "ARRAY[";
      bool columns = false;
      for (std::size_t i = 0; i < elements.size(); ++i) {
        text += (i == 0 ? "" : ", ") + elements[i].Text;
        columns = columns || elements[i].HasColumns;
      }
      return Atom(text + "]", {}, columns);
    }
    case TNk::ArrayQuery: return Atom("ARRAY(" + Query(*n.Query, level, false) + ")", {}, true);
    case TNk::Row: {
      std::string text = "ROW(";
      bool columns = false;
      for (std::size_t i = 0; i < n.Kids.size(); ++i) {
        const TForm e = Expr(*n.Kids[i], level);
        text += (i == 0 ? "" : ", ") + e.Text;
        columns = columns || e.HasColumns;
      }
      return Atom(text + ")", {}, columns);
    }
    case TNk::Subscript: {
      const TForm base = Expr(*n.Kids[0], level);
      const bool plain = n.Kids[0]->Kind == TNk::Column || n.Kids[0]->Kind == TNk::Param ||
                         n.Kids[0]->Kind == TNk::Subscript;
      std::string text = (plain ? base.Text : "(" + base.Text + ")") + "[";
      if (n.Kids[1] != nullptr) text += Expr(*n.Kids[1], level).Text;
      if (n.Text == ":") {
        text += ":";
        if (n.Kids.size() > 2 && n.Kids[2] != nullptr) text += Expr(*n.Kids[2], level).Text;
      }
      std::string type = base.Type;
      if (n.Text != ":" && type.ends_with("[]")) type.resize(type.size() - 2);
      return Atom(text + "]", type, base.HasColumns);
    }
    case TNk::Field: {
      const TForm base = Expr(*n.Kids[0], level);
      return Atom("(" + base.Text + ")." + PGQuoteIdent(n.Text), {}, base.HasColumns);
    }
    case TNk::Exists: return Atom("EXISTS (" + Query(*n.Query, level, false) + ")", "boolean", true);
    case TNk::SubQuery: return Atom("(" + Query(*n.Query, level, false) + ")", {}, true);
    case TNk::Collate: {
      const TForm operand = Expr(*n.Kids.front(), level);
      return Operator(Parenthesized(operand, kPrecCollate) + " COLLATE " + n.Text, kPrecCollate, operand.Type,
                      operand.HasColumns);
    }
  }
  return Atom({}, {});
}

// ---- Queries

void TFormWriter::Resolve(TFromItem& item) {
  switch (item.Kind) {
    case TFromItem::TKind::Relation: {
      if (item.Schema == "pg_catalog") {
        item.Schema.clear();
        break;
      }
      TPGRelationInfo info;
      if (scope_.FindRelation(item.Schema, item.Name, info)) {
        item.Schema = info.Schema;
        item.Info = std::move(info);
      } else if (item.Schema.empty() && !item.Name.starts_with("pg_")) {
        // Not in the model (left out of it): where the server found it when
        // the view was made, on the path; the catalogue's own relations
        // stay without a schema, as the server writes them.
        item.Schema = scope_.ObjectSchema(TPGNameKind::pgnRelation, item.Name);
      }
      break;
    }
    case TFromItem::TKind::SubQuery: {
      // Its columns are the names of its select list.
      const TQuery* q = item.Sub.get();
      while (q->Kind == TQuery::TKind::SetOp) q = q->Left.get();
      if (q->Kind != TQuery::TKind::Select) break;
      item.Info.ColumnsKnown = true;
      for (const TTarget& t : q->Targets) {
        std::string name = t.Alias;
        if (name.empty() && t.Expr->Kind == TNk::Column) name = t.Expr->Names.back();
        if (name.empty() && t.Expr->Kind == TNk::Func) name = t.Expr->Names.back();
        if (name.empty() || t.Expr->Kind == TNk::Star) item.Info.ColumnsKnown = false;
        item.Info.Columns.emplace_back(name, std::string());
      }
      break;
    }
    case TFromItem::TKind::Function: break;
    case TFromItem::TKind::Join:
      Resolve(*item.Left);
      Resolve(*item.Right);
      break;
  }
  // Column aliases rename the first columns.
  if (!item.ColAliases.empty() && item.Kind != TFromItem::TKind::Join) {
    for (std::size_t i = 0; i < item.ColAliases.size(); ++i) {
      if (i < item.Info.Columns.size())
        item.Info.Columns[i].first = item.ColAliases[i];
      else
        item.Info.Columns.emplace_back(item.ColAliases[i], std::string());
    }
    if (item.Kind == TFromItem::TKind::Function) item.Info.ColumnsKnown = false;
  }
}

std::string TFormWriter::FromItem(const TFromItem& item, const TLevel* level) {
  std::string s;
  switch (item.Kind) {
    case TFromItem::TKind::Relation:
      if (item.Only) s += "ONLY ";
      if (!item.Schema.empty()) s += PGQuoteIdent(item.Schema) + ".";
      s += PGQuoteIdent(item.Name);
      break;
    case TFromItem::TKind::SubQuery:
      s = std::string(item.Lateral ? "LATERAL " : "") + "(" + Query(*item.Sub, item.Lateral ? level : level->Outer, false) + ")";
      break;
    case TFromItem::TKind::Function:
      s = std::string(item.Lateral ? "LATERAL " : "") + Expr(*item.Func, item.Lateral ? level : level->Outer).Text;
      break;
    case TFromItem::TKind::Join: {
      s = FromItem(*item.Left, level) + " " + item.JoinWord + " ";
      const std::string right = FromItem(*item.Right, level);
      s += item.Right->Kind == TFromItem::TKind::Join ? "(" + right + ")" : right;
      if (item.On != nullptr) s += " ON " + Expr(*item.On, level).Text;
      if (!item.Using.empty()) {
        s += " USING (";
        for (std::size_t i = 0; i < item.Using.size(); ++i) s += (i == 0 ? "" : ", ") + PGQuoteIdent(item.Using[i]);
        s += ")";
      }
      return s;
    }
  }
  // An alias that repeats the relation's name says nothing.
  if (!item.Alias.empty() && !(item.Kind == TFromItem::TKind::Relation && item.Alias == item.Name && item.ColAliases.empty()))
    s += " " + PGQuoteIdent(item.Alias);
  if (!item.ColAliases.empty()) {
    s += "(";
    for (std::size_t i = 0; i < item.ColAliases.size(); ++i) s += (i == 0 ? "" : ", ") + PGQuoteIdent(item.ColAliases[i]);
    s += ")";
  }
  return s;
}

// The name a select-list item gets without AS, as the server chooses it.
std::string NaturalName(const TNode& e) {
  switch (e.Kind) {
    case TNk::Column: return e.Names.back();
    case TNk::Func: return e.Names.back();
    case TNk::Cast: {
      const TNode& arg = *e.Kids.front();
      if (arg.Kind == TNk::Column || arg.Kind == TNk::Func) return NaturalName(arg);
      return {};
    }
    case TNk::Case: return "case";
    case TNk::Array:
    case TNk::ArrayQuery: return "array";
    case TNk::Row: return "row";
    case TNk::Exists: return "exists";
    case TNk::Special: return e.Text.substr(0, e.Text.find('|'));
    case TNk::Num:
    case TNk::Str:
    case TNk::Keyword: return e.Kind == TNk::Keyword && e.Text.starts_with("CURRENT_") ? AsciiLower(e.Text) : "?column?";
    default: return "?column?";
  }
}

std::string TFormWriter::Query(TQuery& q, const TLevel* outer, bool top, bool aNamed) {
  const std::string gap = top ? std::string(kCrLf) : std::string(" ");
  std::string s;
  switch (q.Kind) {
    case TQuery::TKind::SetOp: {
      auto side = [&](TQuery& part, bool right) {
        auto* columns = Columns;
        const auto* names = Names;
        if (right) Columns = nullptr, Names = nullptr;  // the first branch names the columns
        std::string text = Query(part, outer, false, aNamed && !right);
        Columns = columns;
        Names = names;
        const bool own_order = !part.OrderBy.empty() || part.Limit != nullptr || part.Offset != nullptr;
        const bool weaker = part.Kind == TQuery::TKind::SetOp &&
                            (right || (q.SetOp.starts_with("INTERSECT") && !part.SetOp.starts_with("INTERSECT")));
        return own_order || weaker ? "(" + text + ")" : text;
      };
      s = side(*q.Left, false) + gap + q.SetOp + gap + side(*q.Right, true);
      break;
    }
    case TQuery::TKind::Values: {
      if (Columns != nullptr)
        for (std::size_t i = 0; i < (q.Rows.empty() ? 0 : q.Rows.front().size()); ++i)
          Columns->emplace_back("column" + std::to_string(i + 1), std::string());
      Columns = nullptr;
      s = "VALUES ";
      for (std::size_t r = 0; r < q.Rows.size(); ++r) {
        s += r == 0 ? "(" : ", (";
        for (std::size_t i = 0; i < q.Rows[r].size(); ++i) s += (i == 0 ? "" : ", ") + Expr(*q.Rows[r][i], outer).Text;
        s += ")";
      }
      break;
    }
    case TQuery::TKind::Select: {
      // The FROM items first: every name of the level reads them.
      auto& items = q.From;
      for (auto& item : items) Resolve(*item);
      TLevel level;
      level.Outer = outer;
      for (const auto& item : items) CollectItems(*item, level.Items);
      s = "SELECT ";
      if (q.Distinct) {
        s += "DISTINCT ";
        if (!q.DistinctOn.empty()) {
          s += "ON (";
          for (std::size_t i = 0; i < q.DistinctOn.size(); ++i) s += (i == 0 ? "" : ", ") + Expr(*q.DistinctOn[i], &level).Text;
          s += ") ";
        }
      }
      std::vector<std::string> targets;
      auto* columns = Columns;
      const std::vector<std::string>* names = aNamed ? Names : nullptr;
      Columns = nullptr;  // subqueries name none of the view's columns
      Names = nullptr;
      // The view's name of the next output column where it renames it: the
      // server writes it as the item's alias.
      const auto renamed = [&](const std::string& natural) -> const std::string* {
        const std::size_t at = targets.size();
        return names != nullptr && at < names->size() && !(*names)[at].empty() && (*names)[at] != natural
                   ? &(*names)[at]
                   : nullptr;
      };
      for (const TTarget& t : q.Targets) {
        if (t.Expr->Kind == TNk::Star) {
          // * is the columns it stands for, as the server keeps it.
          std::vector<std::string> expanded;
          std::vector<std::pair<std::string, std::string>> expanded_columns;
          bool known = !level.Items.empty();
          for (const TFromItem* item : level.Items) {
            if (!t.Expr->Names.empty() && item->RefName() != t.Expr->Names.back()) continue;
            known = known && item->Info.ColumnsKnown;
            for (const auto& [name, type] : item->Info.Columns) {
              expanded.push_back(level.Items.size() == 1 ? PGQuoteIdent(name)
                                                          : PGQuoteIdent(item->RefName()) + "." + PGQuoteIdent(name));
              expanded_columns.emplace_back(name, TypeKey(type));
            }
          }
          if (known && !expanded.empty() && t.Alias.empty()) {
            for (std::size_t i = 0; i < expanded.size(); ++i) {
              if (const std::string* name = renamed(expanded_columns[i].first)) {
                expanded[i] += " AS " + PGQuoteIdent(*name);
                expanded_columns[i].first = *name;
              }
              targets.push_back(expanded[i]);
            }
            if (columns != nullptr) columns->insert(columns->end(), expanded_columns.begin(), expanded_columns.end());
            continue;
          }
          if (columns != nullptr) columns->clear(), columns = nullptr;  // not known
          names = nullptr;  // nor which column a name after it is for
        }
        TForm e = Expr(*t.Expr, &level);
        // An unknown literal of a view's column is text.
        if (e.Loose == TForm::TLoose::Literal && e.StringLiteral && e.Type == "text") e.DropCast();
        std::string item = e.Text;
        std::string output = t.Alias.empty() ? NaturalName(*t.Expr) : t.Alias;
        if (const std::string* name = renamed(output)) output = *name;
        if (aNamed && output != NaturalName(*t.Expr)) item += " AS " + PGQuoteIdent(output);
        targets.push_back(item);
        if (columns != nullptr) columns->emplace_back(output, e.Type == "unknown" ? "text" : e.Type);
      }
      for (std::size_t i = 0; i < targets.size(); ++i) s += (i == 0 ? "" : ", ") + targets[i];
      if (!items.empty()) {
        s += gap + "FROM ";
        for (std::size_t i = 0; i < items.size(); ++i) s += (i == 0 ? "" : ", ") + FromItem(*items[i], &level);
      }
      if (q.Where != nullptr) s += gap + "WHERE " + Expr(*q.Where, &level).Text;
      // A position or an output name in GROUP BY and ORDER BY stands for its item.
      auto item_at = [&q](const TNode& e, bool by_name) -> const TNode* {
        if (e.Kind == TNk::Num && e.Text.find_first_not_of("0123456789") == std::string::npos) {
          const std::size_t at = std::stoul(e.Text.substr(0, 9));
          if (at >= 1 && at <= q.Targets.size() && q.Targets[at - 1].Expr->Kind != TNk::Star)
            return q.Targets[at - 1].Expr.get();
        }
        if (by_name && e.Kind == TNk::Column && e.Names.size() == 1)
          for (const TTarget& t : q.Targets)
            if (!t.Alias.empty() && t.Alias == e.Names.front()) return t.Expr.get();
        return &e;
      };
      if (!q.GroupBy.empty()) {
        s += gap + "GROUP BY ";
        for (std::size_t i = 0; i < q.GroupBy.size(); ++i) {
          const TNode* e = item_at(*q.GroupBy[i], false);
          if (e == q.GroupBy[i].get() && e->Kind == TNk::Column && e->Names.size() == 1) {
            // A name no FROM item has is an output name.
            bool input = false;
            for (const TFromItem* item : level.Items) {
              bool found = false;
              ColumnTypeOf(item->Info, e->Names.front(), found);
              input = input || found || !item->Info.ColumnsKnown;
            }
            if (!input) e = item_at(*e, true);
          }
          s += (i == 0 ? "" : ", ") + Expr(*e, &level).Text;
        }
      }
      if (q.Having != nullptr) s += gap + "HAVING " + Expr(*q.Having, &level).Text;
      if (!q.OrderBy.empty()) {
        std::vector<TSortItem> sorts;
        for (const TSortItem& item : q.OrderBy) {
          // The sort items are written over the items they stand for.
          const TNode* e = item_at(*item.Expr, true);
          std::string text = Expr(*e, &level).Text;
          if (!item.Dir.empty()) text += " " + item.Dir;
          if (!item.Nulls.empty()) text += " " + item.Nulls;
          s += std::string(sorts.empty() ? gap + "ORDER BY " : ", ") + text;
          sorts.emplace_back();
        }
      }
      if (q.Limit != nullptr) s += gap + "LIMIT " + Expr(*q.Limit, &level).Text;
      if (q.Offset != nullptr) s += gap + "OFFSET " + Expr(*q.Offset, &level).Text;
      return s;
    }
  }
  if (!q.OrderBy.empty()) s += gap + "ORDER BY " + Sorts(q.OrderBy, outer);
  if (q.Limit != nullptr) s += gap + "LIMIT " + Expr(*q.Limit, outer).Text;
  if (q.Offset != nullptr) s += gap + "OFFSET " + Expr(*q.Offset, outer).Text;
  return s;
}

std::optional<std::vector<TToken>> Tokens(std::string_view text) {
  std::vector<TToken> tokens;
  if (!Lex(text, tokens)) return std::nullopt;
  return tokens;
}

}  // namespace

std::string PGExpressionForm(std::string_view aExpr, const TPGNameScope& aScope, std::string_view aAssignedType) {
  auto tokens = Tokens(aExpr);
  if (!tokens) return Trim(aExpr);
  TFormReader reader(std::move(*tokens));
  TNodeP tree = reader.Expr();
  if (!reader.Ok() || !reader.AtEnd()) return Trim(aExpr);
  const std::string assigned = TypeKey(aAssignedType);
  if (tree->Kind == TNk::Str && tree->StrPrefix.empty() &&
      (assigned == "boolean" || IsNumberType(assigned) || IsDateTimeType(assigned))) {
    // A string stored into a truth value or number is that constant, which
    // the server writes as such: 't' is true, '5' is 5.
    auto cast = MakeNode(TNk::Cast);
    cast->Type.Base = assigned;
    cast->Kids.push_back(std::move(tree));
    tree = std::move(cast);
  }
  TFormWriter writer(aScope);
  TForm f = writer.Expr(*tree, nullptr);
  // A value stored into a column or domain is cast to its type: a literal's
  // cast to that type is the server's.
  if (f.Loose == TForm::TLoose::Literal && (CastImplied(f.Type, assigned) || LiteralCastImplied(f, assigned)))
    f.DropCast();
  if (f.Loose == TForm::TLoose::Column && f.Type == "text" && IsStringType(assigned)) f.DropCast();
  return f.Text;
}

std::string PGCheckForm(std::string_view aBody, const TPGNameScope& aScope) {
  const std::string form = PGExpressionForm(aBody, aScope);
  // A text left as written keeps its own parentheses.
  if (form.size() >= 2 && form.front() == '(' && form.back() == ')' && form == Trim(aBody)) return form;
  return "(" + form + ")";
}

std::string PGQueryForm(std::string_view aQuery, const TPGNameScope& aScope,
                        std::vector<std::pair<std::string, std::string>>* aColumns,
                        const std::vector<std::string>* aNames) {
  if (aColumns != nullptr) aColumns->clear();
  auto tokens = Tokens(aQuery);
  if (!tokens) return Trim(aQuery);
  TFormReader reader(std::move(*tokens));
  std::unique_ptr<TQuery> q = reader.Query();
  if (!reader.Ok() || !reader.AtEnd()) return Trim(aQuery);
  TFormWriter writer(aScope);
  writer.Columns = aColumns;
  writer.Names = aNames;
  return writer.Query(*q, nullptr, true);
}

std::vector<TPGCall> PGCallsIn(std::string_view aText) {
  // Most texts asked (a column's default: 0, CURRENT_TIMESTAMP, none) have no
  // parenthesis, so no call.
  if (aText.find('(') == std::string_view::npos) return {};
  std::vector<TToken> t;
  Lex(aText, t);  // what it read before a place it stops in counts
  std::vector<TPGCall> calls;
  auto name = [&t](std::size_t i) { return i < t.size() && (t[i].Kind == TTok::Word || t[i].Kind == TTok::QName); };
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!name(i)) continue;
    TPGCall call;
    call.Name.push_back(t[i].Text);
    while (i + 2 < t.size() && t[i + 1].Kind == TTok::Dot && name(i + 2)) {
      call.Name.push_back(t[i + 2].Text);
      i += 2;
    }
    if (i + 1 >= t.size() || t[i + 1].Kind != TTok::LParen) continue;
    if (i + 2 < t.size() && t[i + 2].Kind == TTok::Str) {
      call.FirstIsText = true;
      call.FirstText = t[i + 2].Text;
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

std::string PGFieldTypeName(const TFldData& aFld) {
  using enum TDBFieldType;
  std::string s;
  switch (aFld.FieldType) {
    case iftInteger:
    case iftSerial: s = "integer"; break;
    case iftSmallInt: s = "smallint"; break;
    case iftBigInt:
    case iftBigSerial: s = "bigint"; break;
    case iftNumeric:
    case iftDecimal: s = "numeric"; break;
    case iftReal: s = "real"; break;
    case iftDoublePrecision:
    case iftFloat:
    case iftDouble: s = "double precision"; break;
    case iftMoney: s = "money"; break;
    case iftVarchar: s = "character varying"; break;
    case iftChar: s = "bpchar"; break;
    case iftText: s = "text"; break;
    case iftByteA: s = "bytea"; break;
    case iftDate: s = "date"; break;
    case iftTime: s = "time without time zone"; break;
    case iftTimeTZ: s = "time with time zone"; break;
    case iftTimeStamp: s = "timestamp without time zone"; break;
    case iftTimeStampTZ: s = "timestamp with time zone"; break;
    case iftInterval: s = "interval"; break;
    case iftBoolean: s = "boolean"; break;
    case iftBit: s = "bit"; break;
    case iftVarBit: s = "bit varying"; break;
    case iftOID: s = "oid"; break;
    case iftDomain: s = aFld.DomainName; break;
    default: return {};
  }
  if (!aFld.ArrayBounds().empty()) s += "[]";
  return s;
}

std::string PGRenameInText(std::string_view aText, const TPGRenaming& aRenaming) {
  std::vector<TToken> tokens;
  const bool move = !aRenaming.NewSchema.empty() && aRenaming.Column.empty();
  if ((aRenaming.NewName.empty() && !move) || !Lex(aText, tokens)) return std::string(aText);
  const auto is_name = [&](std::size_t k, std::string_view aName) {
    const TToken& t = tokens[k];
    return (t.Kind == TTok::Word && t.Text == aName) || (t.Kind == TTok::QName && t.Text == aName);
  };
  const auto kind = [&](std::size_t k) { return k < tokens.size() ? tokens[k].Kind : TTok::End; };
  const bool of_column = !aRenaming.Column.empty();
  const std::string& old_name = of_column ? aRenaming.Column : aRenaming.Relation;
  std::string out;
  std::size_t copied = 0;
  bool changed = false;
  for (std::size_t k = 0; k + 1 < tokens.size(); ++k) {
    if (!is_name(k, old_name)) continue;
    // A function called so, a type, an alias given (AS name) stay.
    if (kind(k + 1) == TTok::LParen || (k > 0 && kind(k - 1) == TTok::Cast)) continue;
    if (k > 0 && tokens[k - 1].Kind == TTok::Word && tokens[k - 1].Text == "as") continue;
    if (of_column) {
      // A qualifier of that name is a relation's; a qualified name is the
      // column only where the relation qualifies it.
      if (kind(k + 1) == TTok::Dot) continue;
      if (k > 0 && kind(k - 1) == TTok::Dot && !(k > 1 && is_name(k - 2, aRenaming.Relation))) continue;
    }
    if (move) {
      // The relation's name qualifies its columns still (t.id); qualified by
      // its old schema, the schema is written anew; unqualified, the new one
      // is written before it.
      if (kind(k + 1) == TTok::Dot) continue;
      if (k > 0 && kind(k - 1) == TTok::Dot) {
        if (k < 2 || !is_name(k - 2, aRenaming.OldSchema) || (k > 2 && kind(k - 3) == TTok::Dot)) continue;
        out.append(aText.substr(copied, tokens[k - 2].Begin - copied));
        out += PGQuoteIdent(aRenaming.NewSchema);
        copied = tokens[k - 2].End;
        changed = true;
        continue;
      }
      out.append(aText.substr(copied, tokens[k].Begin - copied));
      out += PGQuoteIdent(aRenaming.NewSchema) + ".";
      copied = tokens[k].Begin;
      changed = true;
      continue;
    }
    out.append(aText.substr(copied, tokens[k].Begin - copied));
    out += PGQuoteIdent(aRenaming.NewName);
    copied = tokens[k].End;
    changed = true;
  }
  if (!changed) return std::string(aText);
  out.append(aText.substr(copied));
  return out;
}

std::optional<std::string> PGRenameSequenceInText(
    std::string_view aText, const std::function<bool(const std::vector<std::string>&)>& aNamesIt,
    std::string_view aNewName, std::string_view aNewSchema) {
  // Most defaults call no sequence: not scanned.
  if ((aNewName.empty() && aNewSchema.empty()) || aText.find('(') == std::string_view::npos) return std::nullopt;
  std::vector<TToken> t;
  if (!Lex(aText, t)) return std::nullopt;
  const auto kind = [&t](std::size_t k) { return k < t.size() ? t[k].Kind : TTok::End; };
  std::string out;
  std::size_t copied = 0;
  for (std::size_t k = 0; k + 2 < t.size(); ++k) {
    if (t[k].Kind != TTok::Word ||
        (t[k].Text != "nextval" && t[k].Text != "currval" && t[k].Text != "setval"))
      continue;
    // The catalogue's own function: unqualified or pg_catalog's.
    if (k > 0 && kind(k - 1) == TTok::Dot &&
        !(k > 1 && t[k - 2].Kind == TTok::Word && t[k - 2].Text == "pg_catalog" &&
          !(k > 2 && kind(k - 3) == TTok::Dot)))
      continue;
    if (kind(k + 1) != TTok::LParen || kind(k + 2) != TTok::Str || !t[k + 2].Prefix.empty()) continue;
    const TToken& literal = t[k + 2];
    std::vector<std::string> names = TPGSQLParser::SplitNames(literal.Text, '.', true);
    if (names.empty() || !aNamesIt(names)) continue;
    if (!aNewName.empty()) names.back() = aNewName;
    if (!aNewSchema.empty()) names = {std::string(aNewSchema), names.back()};
    std::string written;
    for (const std::string& name : names) written += (written.empty() ? "" : ".") + PGQuoteIdent(name);
    out.append(aText.substr(copied, literal.Begin - copied));
    out += "'" + ReplaceAll(written, "'", "''") + "'";
    copied = literal.End;
  }
  if (copied == 0) return std::nullopt;
  out.append(aText.substr(copied));
  return out;
}

std::optional<std::string> PGMoveRelationInText(std::string_view aText, std::string_view aOldSchema,
                                                std::string_view aRelation, std::string_view aNewSchema) {
  // Most texts name no relation of that name: not lexed.
  if (aOldSchema == aNewSchema || aText.find(aRelation) == std::string_view::npos) return std::nullopt;
  std::vector<TToken> t;
  if (!Lex(aText, t)) return std::nullopt;
  const auto kind = [&t](std::size_t k) { return k < t.size() ? t[k].Kind : TTok::End; };
  const auto is_name = [&t](std::size_t k, std::string_view aName) {
    return k < t.size() && (t[k].Kind == TTok::Word || t[k].Kind == TTok::QName) && t[k].Text == aName;
  };
  std::string out;
  std::size_t copied = 0;
  for (std::size_t k = 0; k + 2 < t.size(); ++k) {
    if (!is_name(k, aOldSchema) || kind(k + 1) != TTok::Dot || !is_name(k + 2, aRelation)) continue;
    if ((k > 0 && kind(k - 1) == TTok::Dot) || kind(k + 3) == TTok::LParen) continue;
    out.append(aText.substr(copied, t[k].Begin - copied));
    out += PGQuoteIdent(aNewSchema);
    copied = t[k].End;
  }
  if (copied == 0) return std::nullopt;
  out.append(aText.substr(copied));
  return out;
}

namespace {

bool IsNameToken(const TToken& aToken) {
  return aToken.Kind == TTok::Word || aToken.Kind == TTok::QName;
}

bool IsWordToken(const std::vector<TToken>& aTokens, std::size_t aAt, std::string_view aWord) {
  return aAt < aTokens.size() && aTokens[aAt].Kind == TTok::Word && aTokens[aAt].Text == aWord;
}

// The last part of each name ([schema.]name; longer ones are no object's of
// a schema) that aStandsFor places where the renamed object can stand and
// aNamesIt says is that object, written as aNewName.
std::optional<std::string> RenameNames(std::string_view aText, const std::vector<TToken>& aTokens,
                                       const std::function<bool(std::size_t, std::size_t)>& aStandsFor,
                                       const std::function<bool(const std::vector<std::string>&)>& aNamesIt,
                                       std::string_view aNewName) {
  const auto kind = [&aTokens](std::size_t k) { return k < aTokens.size() ? aTokens[k].Kind : TTok::End; };
  std::string out;
  std::size_t copied = 0;
  std::vector<std::string> parts;
  for (std::size_t k = 0; k < aTokens.size(); ++k) {
    if (!IsNameToken(aTokens[k]) || (k > 0 && kind(k - 1) == TTok::Dot)) continue;
    std::size_t last = k;
    parts.assign(1, aTokens[k].Text);
    while (kind(last + 1) == TTok::Dot && last + 2 < aTokens.size() && IsNameToken(aTokens[last + 2])) {
      last += 2;
      parts.push_back(aTokens[last].Text);
    }
    const std::size_t first = k;
    k = last;
    if (parts.size() > 2 || !aStandsFor(first, last) || !aNamesIt(parts)) continue;
    out.append(aText.substr(copied, aTokens[last].Begin - copied));
    out += PGQuoteIdent(aNewName);
    copied = aTokens[last].End;
  }
  if (copied == 0) return std::nullopt;
  out.append(aText.substr(copied));
  return out;
}

}  // namespace

std::optional<std::string> PGRenameFunctionInText(
    std::string_view aText, const std::function<bool(const std::vector<std::string>&)>& aCallsIt,
    std::string_view aNewName) {
  // Most defaults and checks call nothing: not scanned.
  if (aNewName.empty() || aText.find('(') == std::string_view::npos) return std::nullopt;
  std::vector<TToken> t;
  if (!Lex(aText, t)) return std::nullopt;
  // Where each "(" closes.
  std::vector<std::size_t> closing(t.size(), t.size());
  std::vector<std::size_t> open;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (t[k].Kind == TTok::LParen) {
      open.push_back(k);
    } else if (t[k].Kind == TTok::RParen && !open.empty()) {
      closing[open.back()] = k;
      open.pop_back();
    }
  }
  const auto is_call = [&](std::size_t aFirst, std::size_t aLast) {
    if (aLast + 1 >= t.size() || t[aLast + 1].Kind != TTok::LParen) return false;
    if (aFirst > 0) {
      // A type's modifiers; an alias's, a table's or a WITH query's columns.
      if (t[aFirst - 1].Kind == TTok::Cast) return false;
      for (std::string_view word : {"as", "into", "with", "recursive"})
        if (IsWordToken(t, aFirst - 1, word)) return false;
    }
    // A later WITH query: name (columns) AS (query).
    const std::size_t close = closing[aLast + 1];
    if (IsWordToken(t, close + 1, "as") &&
        (close + 2 < t.size() &&
         (t[close + 2].Kind == TTok::LParen || IsWordToken(t, close + 2, "materialized") ||
          IsWordToken(t, close + 2, "not"))))
      return false;
    return true;
  };
  return RenameNames(aText, t, is_call, aCallsIt, aNewName);
}

std::optional<std::string> PGRenameTypeInText(
    std::string_view aText, const std::function<bool(const std::vector<std::string>&)>& aNamesIt,
    std::string_view aNewName) {
  if (aNewName.empty() || aText.find_first_of(":('") == std::string_view::npos) return std::nullopt;
  std::vector<TToken> t;
  if (!Lex(aText, t)) return std::nullopt;
  // The names right after AS in the parentheses of CAST( ... ).
  std::vector<bool> cast_target(t.size(), false);
  std::vector<bool> casts;  // for each "(" open: whether it is CAST's
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (t[k].Kind == TTok::LParen) {
      casts.push_back(k > 0 && IsWordToken(t, k - 1, "cast") && !(k > 1 && t[k - 2].Kind == TTok::Dot));
    } else if (t[k].Kind == TTok::RParen) {
      if (!casts.empty()) casts.pop_back();
    } else if (k > 0 && !casts.empty() && casts.back() && IsWordToken(t, k - 1, "as")) {
      cast_target[k] = true;
    }
  }
  const auto is_type = [&](std::size_t aFirst, std::size_t aLast) {
    if (aFirst > 0 && t[aFirst - 1].Kind == TTok::Cast) return true;
    if (cast_target[aFirst]) return true;
    // name 'literal', where a value begins.
    if (aLast + 1 >= t.size() || t[aLast + 1].Kind != TTok::Str || !t[aLast + 1].Prefix.empty()) return false;
    if (aFirst == 0) return true;
    const TToken& before = t[aFirst - 1];
    if (before.Kind == TTok::Op || before.Kind == TTok::LParen || before.Kind == TTok::Comma ||
        before.Kind == TTok::LBracket)
      return true;
    for (std::string_view word : {"select", "where", "and", "or", "not", "when", "then", "else", "having"})
      if (IsWordToken(t, aFirst - 1, word)) return true;
    return false;
  };
  return RenameNames(aText, t, is_type, aNamesIt, aNewName);
}

}  // namespace qln
