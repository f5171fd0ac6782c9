#include "core/keywords/quoting.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The same sets by byte, for the rules that admit no character beyond ASCII:
// every byte of such a character is 0x80 or above and in no set, so a name
// is tested on its bytes with no decoding.
enum TNameChar : std::uint8_t {
  ncUpper = 1,
  ncLower = 2,
  ncDigit = 4,
  ncDollar = 8,
  ncUnderscore = 16,
  ncHash = 32,
  ncAt = 64,
};
constexpr std::array<std::uint8_t, 256> kNameChars = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = ncUpper;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = ncLower;
  for (int c = '0'; c <= '9'; ++c) t[c] = ncDigit;
  t['$'] = ncDollar;
  t['_'] = ncUnderscore;
  t['#'] = ncHash;
  t['@'] = ncAt;
  return t;
}();

// The sets of a non-empty name's bytes, ORed; 0 when its first byte is in
// none of `first` or a later one in none of `later`. Names are quoted for
// every object of every update script: one pass, one table load a byte.
inline std::uint8_t PlainNameChars(std::string_view name, std::uint8_t first, std::uint8_t later) {
  std::uint8_t seen = kNameChars[static_cast<unsigned char>(name.front())];
  if ((seen & first) == 0) return 0;
  for (std::size_t i = 1; i < name.size(); ++i) {
    const std::uint8_t c = kNameChars[static_cast<unsigned char>(name[i])];
    if ((c & later) == 0) return 0;
    seen |= c;
  }
  return seen;
}

// True when the first character passes `first` and every later one `later`,
// on the decoded code points: for the rules that take characters beyond ASCII.
template <typename First, typename Later>
bool CharsPass(std::string_view name, First first, Later later) {
  const std::u32string cps = ToCodePoints(name);
  if (cps.empty()) return true;
  if (!first(cps.front())) return false;
  return std::all_of(cps.begin() + 1, cps.end(), later);
}

std::string Enclosed(std::string_view name, char open, char close) {
  // The closing character is the only one that would end the name early: doubled.
  const std::size_t closes = static_cast<std::size_t>(std::count(name.begin(), name.end(), close));
  std::string out(name.size() + closes + 2, close);
  out.front() = open;
  if (closes == 0) {
    std::memcpy(out.data() + 1, name.data(), name.size());
    return out;
  }
  std::size_t j = 1;
  for (char c : name) {
    out[j++] = c;
    if (c == close) ++j;  // the double is already there
  }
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
  constexpr std::uint8_t first = ncUpper | ncLower | ncHash | ncDollar | ncUnderscore;
  if (PlainNameChars(name, first, first | ncAt | ncDigit) != 0) return IsTSqlReservedWord(name);
  // Only accented Latin-1 letters, beyond ASCII, may still make it plain.
  const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  if (!latin1_letters || std::all_of(name.begin(), name.end(), ascii)) return true;
  const auto first_cp = [](char32_t c) {
    return c == U'#' || c == U'$' || c == U'_' || IsUpper(c) || IsLower(c) || IsLatin1Letter(c);
  };
  const auto later_cp = [&first_cp](char32_t c) { return first_cp(c) || c == U'@' || IsDigit(c); };
  return !CharsPass(name, first_cp, later_cp) || IsTSqlReservedWord(name);
}

// Oracle and DB2: upper-case letter first, then letters, digits and the listed signs.
bool UpperNameNeedsQuote(std::string_view name, std::span<const TResWordSymb> table, bool at_sign_later) {
  if (name.empty()) return false;
  if (FindSymbol(table, name) != kSyIdent) return true;
  const std::uint8_t later =
      ncUpper | ncDigit | ncHash | ncDollar | ncUnderscore | (at_sign_later ? ncAt : 0);
  return PlainNameChars(name, ncUpper, later) == 0;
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
  if (PlainNameChars(name, ncUpper, ncUpper | ncDigit | ncDollar | ncUnderscore) == 0) return true;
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
  constexpr std::uint8_t first = ncUpper | ncHash | ncDollar | ncAt | ncUnderscore;
  const bool plain = PlainNameChars(upper, first, first | ncDigit) != 0;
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
  // A plain name is a lower-case letter or "_", then those, digits and "$".
  const std::uint8_t chars =
      PlainNameChars(name, ncLower | ncUnderscore, ncLower | ncUnderscore | ncDigit | ncDollar);
  if (chars == 0) return true;
  // A name with a digit or "$" is no keyword: no lookup for it.
  return (chars & (ncDigit | ncDollar)) == 0 && PGFindResWord(name) != kSyIdent;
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
