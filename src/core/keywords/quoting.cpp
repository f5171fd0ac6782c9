#include "core/keywords/quoting.h"

#include <algorithm>
#include <cstddef>

#include "core/keywords/asa_keywords.h"
#include "core/keywords/ase_keywords.h"
#include "core/keywords/db2_keywords.h"
#include "core/keywords/ib_keywords.h"
#include "core/keywords/local_sql_keywords.h"
#include "core/keywords/mssql_keywords.h"
#include "core/keywords/mysql_keywords.h"
#include "core/keywords/oracle_keywords.h"
#include "core/keywords/pg_keywords.h"
#include "core/keywords/res_word_index.h"
#include "rtl/text.h"

namespace qln {

namespace {

// Character sets of the name rules. They hold only characters up to 255; the
// tests run on decoded code points, so a character above 255 (and an invalid
// byte, which decodes to U+FFFD) belongs to none of them.
constexpr bool IsUpper(char32_t c) {
  return c >= U'A' && c <= U'Z';
}
constexpr bool IsLower(char32_t c) {
  return c >= U'a' && c <= U'z';
}
constexpr bool IsDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}
constexpr bool IsLatin1Letter(char32_t c) {
  return c >= 192 && c <= 255;
}

// True when the first character passes `first` and every later one `later`.
template <typename First, typename Later>
bool CharsPass(std::string_view name, First first, Later later) {
  // A name of ASCII only, nearly every name, is its own code points: tested
  // without decoding it into a fresh string (names are quoted for every
  // object of every update script).
  const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  if (std::all_of(name.begin(), name.end(), ascii)) {
    if (name.empty()) return true;
    if (!first(static_cast<char32_t>(name.front()))) return false;
    return std::all_of(name.begin() + 1, name.end(), [&later](char c) { return later(static_cast<char32_t>(c)); });
  }
  const std::u32string cps = ToCodePoints(name);
  if (cps.empty()) return true;
  if (!first(cps.front())) return false;
  return std::all_of(cps.begin() + 1, cps.end(), later);
}

std::string Enclosed(std::string_view name, char open, char close) {
  std::string out;
  out.reserve(name.size() + 2);
  out += open;
  for (char c : name) {
    out += c;
    if (c == close) out += c;  // the closing character is the only one that would end the name early
  }
  out += close;
  return out;
}

// Both T-SQL servers reserve exactly the words of the ASE table (the SQL Server
// table plus DUMMY), so one lookup serves both. Its rows that name scanner
// symbols cannot reach here: they hold characters the name test has already
// refused. The names of every object are quoted for the metadata text and the
// update script, hundreds of thousands of times in a large compare: a hash set
// answers in one probe where the sorted table took ten comparisons.
const TResWordIndex& ASEWords() {
  static const TResWordIndex words(ASEResWords);
  return words;
}

bool IsTSqlReservedWord(std::string_view name) {
  return ASEWords().Contains(name);
}

bool TSqlNeedQuote(std::string_view name, bool latin1_letters) {
  // A name starting with "<" is a placeholder the scripts carry through unchanged.
  if (name.empty() || name.front() == '<') return false;
  const auto first = [latin1_letters](char32_t c) {
    return c == U'#' || c == U'$' || c == U'_' || IsUpper(c) || IsLower(c) ||
           (latin1_letters && IsLatin1Letter(c));
  };
  const auto later = [&first](char32_t c) { return first(c) || c == U'@' || IsDigit(c); };
  if (!CharsPass(name, first, later)) return true;
  return IsTSqlReservedWord(name);
}

// Oracle and DB2: upper-case letter first, then letters, digits and the listed signs.
bool UpperNameNeedsQuote(std::string_view name, std::span<const TResWordSymb> table, bool at_sign_later) {
  if (name.empty()) return false;
  if (FindSymbol(table, name) != kSyIdent) return true;
  return !CharsPass(name, IsUpper, [at_sign_later](char32_t c) {
    return IsUpper(c) || IsDigit(c) || c == U'#' || c == U'$' || c == U'_' || (at_sign_later && c == U'@');
  });
}

// MySQL reads a name unquoted only when it holds letters, digits, "$", "_" or
// characters beyond ASCII, and is not all digits (that would be a number).
bool IsPlainMySQLName(std::string_view name) {
  bool all_digits = true;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    const bool digit = c >= '0' && c <= '9';
    all_digits = all_digits && digit;
    if (!(digit || IsUpper(c) || IsLower(c) || c == '$' || c == '_' || c >= 0x80)) return false;
  }
  return name.empty() || !all_digits;
}

// The InterBase/Firebird words, per server version: the scanner's keyword
// entry, and what keeps a name from being written plain (the keywords the
// server reserves and the words it reads otherwise). The scanner probes it for
// every word of a script and the quoting for every name of every object.
struct TIBWord {
  const TResWordSymb* Keyword = nullptr;  // nil for a word only quoted
  TIBVersionSet Reserved;
  TIBVersionSet Quoted;
};

const TFoldedWordTable<TIBWord>& IBWords() {
  static const auto words = [] {
    TFoldedWordTable<TIBWord> made;
    // A word the table lists twice is found as its first entry, as a binary search finds it.
    for (const TResWordSymb& e : IBResWords)
      made.TryAdd(e.Ident, TIBWord{&e, e.Sy != kSyIdent ? e.ReservedIn : TIBVersionSet{}, {}});
    for (const TIBQuoteWord& w : IBQuoteWords) made.TryAdd(w.Ident, TIBWord{}).Quoted = w.QuotedIn;
    return made;
  }();
  return words;
}

}  // namespace

TSymbol IBFindResWord(std::string_view word, TIBSQLServerVersionType version) {
  // Kept here, not asked of IBWords at every word: a call per word otherwise.
  static const auto& words = IBWords();
  const TIBWord* w = words.Find(word);
  if (w == nullptr) return kSyIdent;
  const TResWordSymb* e = w->Keyword;
  return (e != nullptr && e->ReservedIn.Contains(version)) ? e->Sy : kSyIdent;
}
TSymbol ASAFindResWord(std::string_view word) {
  static const TResWordIndex words(ASAResWords);
  return words.Find(word);
}
TSymbol MSSQLFindResWord(std::string_view word) {
  static const TResWordIndex words(MSSQLResWords);
  return words.Find(word);
}
TSymbol ASEFindResWord(std::string_view word) {
  return ASEWords().Find(word);
}
TSymbol LocalSQLFindResWord(std::string_view word) {
  static const TResWordIndex words(LocalSQLResWords);
  return words.Find(word);
}
TSymbol MySQLFindResWord(std::string_view word) {
  static const TResWordIndex words(MySQLResWords);
  return words.Find(word);
}
TSymbol PGFindResWord(std::string_view word) {
  static const TResWordIndex words(PGResWords);
  return words.Find(word);
}
TSymbol OracleFindResWord(std::string_view word) {
  static const TResWordIndex words(OracleResWords);
  return words.Find(word);
}
TSymbol DB2FindResWord(std::string_view word) {
  static const TResWordIndex words(DB2ResWords);
  return words.Find(word);
}

std::string DoubleQuoted(std::string_view name) {
  return Enclosed(name, '"', '"');
}
std::string BracketQuoted(std::string_view name) {
  return Enclosed(name, '[', ']');
}
std::string BackQuoted(std::string_view name) {
  return Enclosed(name, '`', '`');
}

bool IBNeedQuote(std::string_view name, TIBSQLServerVersionType version) {
  if (name.empty()) return false;
  const bool plain =
      CharsPass(name, IsUpper, [](char32_t c) { return IsUpper(c) || IsDigit(c) || c == U'$' || c == U'_'; });
  if (!plain) return true;
  static const auto& words = IBWords();
  const TIBWord* w = words.Find(name);
  return w != nullptr && (w->Reserved.Contains(version) || w->Quoted.Contains(version));
}

std::string IBQuoteIdent(std::string_view name, TIBSQLServerVersionType version) {
  return IBNeedQuote(name, version) ? DoubleQuoted(name) : std::string(name);
}

std::string ASAQuoteIdent(std::string_view name) {
  if (name.empty()) return {};
  const std::string upper = AsciiUpper(name);
  // A reserved word is written in the server's own spelling.
  if (ASAFindResWord(upper) != kSyIdent || ContainsWord(ASAReservedWords, upper)) return DoubleQuoted(upper);
  const bool plain = CharsPass(
      upper, [](char32_t c) { return IsUpper(c) || c == U'#' || c == U'$' || c == U'@' || c == U'_'; },
      [](char32_t c) {
        return IsUpper(c) || IsDigit(c) || c == U'#' || c == U'$' || c == U'@' || c == U'_';
      });
  return plain ? std::string(name) : DoubleQuoted(name);
}

bool MSSQLNeedQuote(std::string_view name) {
  return TSqlNeedQuote(name, true);
}
std::string MSSQLQuoteIdent(std::string_view name) {
  return MSSQLNeedQuote(name) ? BracketQuoted(name) : std::string(name);
}

// ASE accepts no accented letters in plain names.
bool ASENeedQuote(std::string_view name) {
  return TSqlNeedQuote(name, false);
}
std::string ASEQuoteIdent(std::string_view name) {
  return ASENeedQuote(name) ? BracketQuoted(name) : std::string(name);
}

std::string LocalSQLQuoteIdent(std::string_view name) {
  return LocalSQLFindResWord(name) != kSyIdent ? DoubleQuoted(name) : std::string(name);
}

std::string MySQLQuoteIdent(std::string_view name) {
  const std::string upper = AsciiUpper(name);
  // Lower-case letters are kept as written only when quoted.
  const bool quote = upper != name || ContainsWord(MySQLReservedWords, upper) || !IsPlainMySQLName(name);
  return quote ? BackQuoted(name) : std::string(name);
}

bool PGNeedQuote(std::string_view name) {
  if (name.empty()) return false;
  // One pass over the bytes: a plain name is a lower-case letter or "_", then
  // those, digits and "$"; any other byte (one beyond ASCII too: no character
  // above 127 is in these sets) makes it quoted. Every name of an update script
  // comes here, most of them more than once.
  bool keyword_chars = true;  // letters and "_" only, as every keyword of the table
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char32_t c = static_cast<unsigned char>(name[i]);
    if (IsLower(c) || c == U'_') continue;
    if (i == 0 || !(IsDigit(c) || c == U'$')) return true;
    keyword_chars = false;
  }
  // A name with a digit or "$" is no keyword: no lookup for it.
  return keyword_chars && PGFindResWord(name) != kSyIdent;
}
std::string PGQuoteIdent(std::string_view name) {
  return PGNeedQuote(name) ? DoubleQuoted(name) : std::string(name);
}

std::string OracleQuoteIdent(std::string_view name) {
  return UpperNameNeedsQuote(name, OracleResWords, false) ? DoubleQuoted(name) : std::string(name);
}
std::string DB2QuoteIdent(std::string_view name) {
  return UpperNameNeedsQuote(name, DB2ResWords, true) ? DoubleQuoted(name) : std::string(name);
}

std::string DialectQuoteIdent(std::string_view ident, TDatabaseType db, TIBSQLServerVersionType ib_version,
                              TIBSQLDialectType sql_dialect) {
  using enum TDatabaseType;
  switch (db) {
    case dbInterBase: return sql_dialect == 3 ? IBQuoteIdent(ident, ib_version) : std::string(ident);
    case dbSybaseASA: return ASAQuoteIdent(ident);
    case dbMySQL: return MySQLQuoteIdent(ident);
    case dbOracle: return OracleQuoteIdent(ident);
    case dbMSSQL: return MSSQLQuoteIdent(ident);
    case dbPostgreSQL: return PGQuoteIdent(ident);
    case dbDB2: return DB2QuoteIdent(ident);
    case dbParadox:
    case dbDBASE: return LocalSQLQuoteIdent(ident);
    default: return std::string(ident);
  }
}

}  // namespace qln
