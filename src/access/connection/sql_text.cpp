/*
 * Prepares SQL text and names for a database server. At the centre is Scan, which copies a
 * statement while it tracks quotes and, when asked, comments, and puts a placeholder where
 * ReadParamName accepts a ":name"; ParseSQLParams and ScanSQLParams are two settings of that one
 * pass. The other functions depend only on their arguments: they build short statements in a
 * dialect's own words, tell whether a text would run nothing, and hide the passwords in a
 * connection string.
 */
#include "access/connection/sql_text.h"

#include <cstring>

#include "core/keywords/quoting.h"
#include "rtl/text.h"

namespace qln {

namespace {

bool IsQuoteChar(char c) {
  return c == '\'' || c == '"' || c == '`';
}

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// Characters such as '.', '$' and '#' are not delimiters, so ":tab.col" is one name; ':' is left
// to ReadParamName.
bool IsNameDelimiter(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '\0' ||
         std::strchr("!\"%&'()*+,-/;<=>?[\\]^`|~", c) != nullptr;
}

// Where a ":" begins a parameter, the end of its name and the name itself.
// Returns false when the ":" starts none.
bool ReadParamName(std::string_view s, std::size_t colon, std::size_t& end, std::string& name,
                   bool colon_ends_name) {
  // A colon that is the first or last character starts no parameter; the test also keeps both
  // neighbours within bounds.
  if (colon == 0 || colon + 1 >= s.size()) return false;
  char next = s[colon + 1];
  if (next == '\0' || next == '\t' || next == '\n' || next == '\r' || next == ' ' || next == ':')
    return false;
  char before = AsciiUpper(s[colon - 1]);
  if (IsAsciiLetter(before) || IsAsciiDigit(before) || before == '_') return false;  // x:y, 12:30
  std::size_t j = colon + 1;
  char quote = 0;
  // Quoted stretches are passed over whole, so the blank in :"My Field" does not end the name. An
  // unclosed quote runs to the end of the text.
  while (j < s.size()) {
    char ch = s[j];
    if (quote) {
      if (ch == quote) quote = 0;
      ++j;
      continue;
    }
    if (IsQuoteChar(ch)) {
      quote = ch;
      ++j;
      continue;
    }
    if (IsNameDelimiter(ch) || (colon_ends_name && ch == ':')) break;  // ":v::int"
    ++j;
  }
  name.assign(s.substr(colon + 1, j - colon - 1));
  // The outer quotes go, so :"My Field" gives My Field; doubled quotes inside stay doubled.
  if (!name.empty() && IsQuoteChar(name.front())) {
    char q = name.front();
    name.erase(0, 1);
    if (!name.empty() && name.back() == q) name.pop_back();
  }
  // A ":" with no name after it (PL/pgSQL's ":=") is no parameter.
  if (name.empty()) return false;
  // Written on success only: the position just past the name, where Scan resumes.
  end = j;
  return true;
}

// Length of a comment or dollar-quoted body starting at i, or 0.
std::size_t SkipOpaque(std::string_view s, std::size_t i, TPlaceholderStyle style) {
  if (s.compare(i, 2, "--") == 0) {
    // The line break is not counted, so Scan copies it as ordinary text.
    std::size_t e = s.find('\n', i);
    return (e == std::string_view::npos ? s.size() : e) - i;
  }
  if (s.compare(i, 2, "/*") == 0) {
    std::size_t e = s.find("*/", i + 2);
    return (e == std::string_view::npos ? s.size() : e + 2) - i;
  }
  if (style == TPlaceholderStyle::psDollar && s[i] == '$') {
    // A tag is "$$" or letters and underscores between two dollars, so "$1" opens no body. A
    // letter or digit before the first dollar makes it part of a name, as in a$b$. The body ends
    // at the next copy of the same tag, or with the text.
    std::size_t j = i + 1;
    while (j < s.size() && (IsAsciiLetter(s[j]) || s[j] == '_')) ++j;
    if (j < s.size() && s[j] == '$' && (i == 0 || !(IsAsciiLetter(s[i - 1]) || IsAsciiDigit(s[i - 1])))) {
      std::string_view tag = s.substr(i, j - i + 1);
      std::size_t e = s.find(tag, j + 1);
      return (e == std::string_view::npos ? s.size() : e + tag.size()) - i;
    }
  }
  return 0;
}

// The only state carried along is the open quote. A doubled quote closes the literal and at once
// reopens it, so it needs no case of its own. With psDollar, "x = :a or y = :a" becomes "x = $1 or
// y = $2": each occurrence gets its own number and its own entry in names.
std::string Scan(std::string_view s, bool keep_double_colon, bool skip_comments, TPlaceholderStyle style,
                 std::vector<std::string>* names) {
  std::string out;
  out.reserve(s.size());
  char quote = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (quote) {
      out += c;
      if (c == '\\' && style == TPlaceholderStyle::psQuestionEscaped && i + 1 < s.size()) {
        out += s[i + 1];  // MySQL: \' does not end the literal
        i += 2;
        continue;
      }
      if (c == quote) quote = 0;
      ++i;
      continue;
    }
    if (IsQuoteChar(c)) {
      quote = c;
      out += c;
      ++i;
      continue;
    }
    if (skip_comments) {
      if (c == '#' && style == TPlaceholderStyle::psQuestionEscaped) {  // MySQL's line comment
        std::size_t e = s.find('\n', i);
        if (e == std::string_view::npos) e = s.size();
        out.append(s.substr(i, e - i));
        i = e;
        continue;
      }
      // A match is at least two characters long, so the loop moves on; 0 means ordinary text.
      if (std::size_t n = SkipOpaque(s, i, style)) {
        out.append(s.substr(i, n));
        i += n;
        continue;
      }
    }
    if (c == ':') {
      // Both colons are consumed together; otherwise the second would be examined as the start of
      // a parameter.
      if (i + 1 < s.size() && s[i + 1] == ':') {
        out += keep_double_colon ? "::" : ":";
        i += 2;
        continue;
      }
      std::size_t end = 0;
      std::string name;
      if (ReadParamName(s, i, end, name, keep_double_colon)) {
        // Stored before the placeholder is written, so the list's size is already this parameter's
        // number.
        if (names) names->push_back(name);
        if (style == TPlaceholderStyle::psDollar)
          out += "$" + std::to_string(names ? names->size() : 1);
        else
          out += '?';
        i = end;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace

bool IsSelectSQL(std::string_view aText) {
  return StartsWithText(Trim(aText), "SELECT");
}

std::string ParseSQLParams(TParams& aParams, std::string_view aSQL, bool aCreate) {
  std::vector<std::string> names;
  std::string out = Scan(aSQL, false, false, TPlaceholderStyle::psQuestion, &names);
  // Without aCreate the names found are dropped and aParams keeps its present list.
  if (aCreate) {
    aParams.Clear();
    for (auto& n : names) aParams.Add(n);
  }
  return out;
}

// aNames is not emptied here and "$n" is taken from its size, so it must arrive empty for the
// numbering to begin at $1. When it is null, a local list keeps the count.
std::string ScanSQLParams(std::string_view aSQL, TPlaceholderStyle aStyle, std::vector<std::string>* aNames) {
  std::vector<std::string> local;
  return Scan(aSQL, true, true, aStyle, aNames ? aNames : &local);
}

bool IsPlainIdentifier(std::string_view aName) {
  // Digits and '$' are allowed only after the first character: T1$ passes, 1T does not, nor does
  // an empty name.
  if (aName.empty() || !(IsAsciiLetter(aName[0]) || aName[0] == '_')) return false;
  for (char c : aName)
    if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_' || c == '$')) return false;
  return true;
}

std::string OracleCurrentSchemaSQL(std::string_view aSchema) {
  std::string name;
  // Oracle folds a bare name to upper case, while a quoted one keeps its letter case.
  if (IsPlainIdentifier(aSchema)) {
    name = aSchema;
  } else {
    name = "\"" + ReplaceAll(aSchema, "\"", "\"\"") + "\"";
  }
  return "ALTER SESSION SET CURRENT_SCHEMA = " + name;
}

std::string MySQLCharSetSQL(std::string_view aCharSet) {
  if (aCharSet.empty()) return {};
  for (char c : aCharSet)
    if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_')) return {};
  return "SET CHARACTER SET " + std::string(aCharSet);
}

std::string UseDatabaseSQL(TDatabaseType aDatabaseType, std::string_view aDatabase) {
  // The dialect's quoting passes a name beginning with "<" through as a script
  // placeholder; a database name is never one, so anything but a plain name is bracketed.
  if (!IsPlainIdentifier(aDatabase)) return "Use " + BracketQuoted(aDatabase);
  // A plain name can still be a reserved word, so the dialect's quoting has its say here too.
  return "Use " + (aDatabaseType == TDatabaseType::dbSybaseASE ? ASEQuoteIdent(aDatabase)
                                                               : MSSQLQuoteIdent(aDatabase));
}

std::string SQLQuotedLiteral(std::string_view aText) {
  return "'" + ReplaceAll(aText, "'", "''") + "'";
}

// Each round consumes one blank or one whole comment, and the first thing that is neither makes
// the answer false. Empty text gives true.
bool HoldsOnlyComments(std::string_view aSQL, TDatabaseType aDatabaseType) {
  using enum TDatabaseType;
  const std::string_view s = aSQL;
  auto line_comment_at = [&](std::size_t i) {
    if (s.compare(i, 2, "--") == 0) {
      // MySQL reads "--" as a comment only when a blank or the end follows.
      if (aDatabaseType != dbMySQL) return true;
      // So "--1" is an expression to MySQL, not a comment.
      return i + 2 >= s.size() || static_cast<unsigned char>(s[i + 2]) <= ' ';
    }
    if (aDatabaseType == dbMySQL && s[i] == '#') return true;
    if (aDatabaseType == dbSybaseASA && (s[i] == '%' || s.compare(i, 2, "//") == 0)) return true;
    return false;
  };
  std::size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) <= ' ') {
      ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      std::size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos) return false;
      i = end + 2;
    } else if (line_comment_at(i)) {
      std::size_t end = s.find('\n', i);
      if (end == std::string_view::npos) return true;
      i = end + 1;
    } else {
      return false;
    }
  }
  return true;
}

TSavepointSQL SavepointSQL(TDatabaseType aDatabaseType, std::string_view aName) {
  using enum TDatabaseType;
  // The name goes into the statements as given, without quoting, so it must already be a valid
  // identifier.
  const std::string name(aName);
  switch (aDatabaseType) {
    case dbInterBase:
    case dbPostgreSQL:
    case dbMySQL:
    case dbSybaseASA:
      return {"SAVEPOINT " + name, "ROLLBACK TO SAVEPOINT " + name, "RELEASE SAVEPOINT " + name};
    case dbDB2:
      return {"SAVEPOINT " + name + " ON ROLLBACK RETAIN CURSORS", "ROLLBACK TO SAVEPOINT " + name,
              "RELEASE SAVEPOINT " + name};
    // Oracle and the T-SQL servers free a savepoint with the transaction.
    case dbOracle: return {"SAVEPOINT " + name, "ROLLBACK TO SAVEPOINT " + name, {}};
    case dbMSSQL:
    case dbSybaseASE: return {"SAVE TRANSACTION " + name, "ROLLBACK TRANSACTION " + name, {}};
    default: return {};
  }
}

// Goes attribute by attribute and copies all but the hidden values as written:
// "UID=a;PWD={x;y};DSN=b" becomes "UID=a;PWD=*******;DSN=b".
std::string MaskConnectionStringPassword(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t eq = s.find('=', i);
    std::size_t semi = s.find(';', i);
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      // An attribute without a value: copy it up to and including its ";".
      std::size_t e = semi == std::string_view::npos ? s.size() : semi + 1;
      out.append(s.substr(i, e - i));
      i = e;
      continue;
    }
    std::string key = AsciiUpper(Trim(s.substr(i, eq - i)));
    out.append(s.substr(i, eq + 1 - i));
    std::size_t v = eq + 1;
    std::size_t q = v;
    while (q < s.size() && s[q] == ' ') ++q;  // a quoted value may follow blanks
    std::size_t e = v;
    if (q < s.size() && (s[q] == '{' || s[q] == '"' || s[q] == '\'')) {
      // A braced or quoted value runs to its closing mark (doubled, it stands for itself).
      char close = s[q] == '{' ? '}' : s[q];
      e = q + 1;
      // A doubled closing mark is stepped over as a pair, so {a}};b} ends at its last brace and
      // the ";" inside does not cut it short.
      while (e < s.size()) {
        if (s[e] == close) {
          if (e + 1 < s.size() && s[e + 1] == close) {
            e += 2;
            continue;
          }
          ++e;
          break;
        }
        ++e;
      }
      // Whatever stands between the closing mark and the next ";" counts as part of the value.
      std::size_t next_semi = s.find(';', e);
      e = next_semi == std::string_view::npos ? s.size() : next_semi;
    } else {
      e = s.find(';', v);
      if (e == std::string_view::npos) e = s.size();
    }
    bool secret = key == "PASSWORD" || key == "PWD";
    out.append(secret ? std::string_view("*******") : s.substr(v, e - v));
    i = e;
    if (i < s.size()) {  // the ";"
      out += ';';
      ++i;
    }
  }
  return out;
}

}  // namespace qln
