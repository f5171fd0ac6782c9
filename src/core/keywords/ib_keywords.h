// InterBase/Firebird keywords, with the releases that reserve each word, and the
// further words each release needs quoted.
//
// Symbol numbers are what the InterBase/Firebird parsers switch on: never renumber
// a row; a new word takes a free number.
#pragma once

#include "core/keywords/res_word.h"

namespace qln {

// Which releases reserve a word, and which quote a non-keyword. Firebird 3.0 and
// InterBase 7.5 reserve every word of the table and have no quote list; Yaffil has
// no quote list either.
namespace ib_sets {
using enum TIBSQLServerVersionType;
// The two releases that reserve the whole table. The reservation sets below all keep them; a set
// built without them would make IBFindResWord return kSyIdent for a keyword of Firebird 3.0 or
// InterBase 7.5.
inline constexpr TIBVersionSet kAlways = {st_Firebird_30, st_InterBase_75};
// Holds Firebird 3.0 and InterBase 7.5 too, through kAlways. FETCH, for example, is symbol 100 for
// InterBase 7.5 but a plain identifier for InterBase 7.x.
inline constexpr TIBVersionSet kFB2x =
    kAlways + TIBVersionSet{st_Firebird_20, st_Firebird_21, st_Firebird_25};

// Reservation (a row without a set is reserved everywhere).
inline constexpr TIBVersionSet kFrom6xNotYaffil =
    kFB2x + TIBVersionSet{st_InterBase_6x, st_InterBase_7x, st_FireBird_1x, st_FireBird_15};
// Unlike kFrom6xNotYaffil this keeps Yaffil. Being All() less two releases, it takes in whatever
// else All() holds, while the sets built by addition hold just what they name.
inline constexpr TIBVersionSet kFrom6x =
    TIBVersionSet::All() - TIBVersionSet{st_InterBase_4x, st_InterBase_5x};
// ADMIN uses it: an InterBase 4.x script may use that word as an ordinary name.
inline constexpr TIBVersionSet kFrom5x = TIBVersionSet::All() - TIBVersionSet{st_InterBase_4x};
// Has a gap: Firebird 2.0 to 2.5 are left out, yet 3.0 is in through kAlways. ROLE is therefore
// symbol 170 for Firebird 1.5, an identifier for 2.5 and 170 again for 3.0.
inline constexpr TIBVersionSet kIB5xToFB15AndYaffil =
    kAlways + TIBVersionSet{st_InterBase_5x, st_InterBase_6x, st_InterBase_7x,
                            st_FireBird_1x,  st_FireBird_15,  st_Yaffil_1x};
// Only the three 2.x releases are taken away, so Firebird 3.0 still reserves CACHE and
// CHECK_POINT_LENGTH.
inline constexpr TIBVersionSet kBeforeFB20 =
    TIBVersionSet::All() - TIBVersionSet{st_Firebird_20, st_Firebird_21, st_Firebird_25};
// InterBase 7.x and 7.5, and also Firebird 3.0 by way of kAlways: BOOLEAN is an identifier in
// Firebird 2.5 and symbol 50 in 3.0.
inline constexpr TIBVersionSet kIB7xOnly = kAlways + TIBVersionSet{st_InterBase_7x};
// Firebird 1.x and Yaffil stay out, so SAVEPOINT is an identifier there.
inline constexpr TIBVersionSet kIB7xFB15On = kFB2x + TIBVersionSet{st_InterBase_7x, st_FireBird_15};
// Differs from kIB7xFB15On by InterBase 7.x, where BIGINT is no keyword; InterBase 7.5 has it
// through kAlways.
inline constexpr TIBVersionSet kFB15On = kFB2x + TIBVersionSet{st_FireBird_15};
// For CASE, which Yaffil reserves while it leaves RELEASE and SAVEPOINT free.
inline constexpr TIBVersionSet kIB7xFB15OnYaffil = kIB7xFB15On + TIBVersionSet{st_Yaffil_1x};
// For ROWS. Firebird 1.x and 1.5 are left out although InterBase 6.x is in, so this is no plain
// "from 6.x on" range.
inline constexpr TIBVersionSet kIB6x7xFB2x = kFB2x + TIBVersionSet{st_InterBase_6x, st_InterBase_7x};
// For PRESERVE; the same as kIB6x7xFB2x without InterBase 6.x.
inline constexpr TIBVersionSet kIB7xFB2x = kFB2x + TIBVersionSet{st_InterBase_7x};
// For RECREATE. No InterBase release is in it except 7.5, which comes with kAlways.
inline constexpr TIBVersionSet kFB1xOn = kFB2x + TIBVersionSet{st_FireBird_1x, st_FireBird_15};
// None of the ten releases besides Firebird 3.0 and InterBase 7.5 reserves the word. The set is
// not empty: DESCRIBE is still symbol 83 for those two.
inline constexpr TIBVersionSet kNoneOfTen = kAlways;

// Quote lists (never include Firebird 3.0, InterBase 7.5 or Yaffil).
inline constexpr TIBVersionSet kQuoteFB2x = kFB2x - kAlways;
// Written out in full, because deriving it from kBeforeFB20 would bring in Yaffil and the two
// kAlways releases, which have no quote list.
inline constexpr TIBVersionSet kQuoteBeforeFB20 = {st_InterBase_4x, st_InterBase_5x, st_InterBase_6x,
                                                   st_InterBase_7x, st_FireBird_1x,  st_FireBird_15};
// The nine releases that have a quote list: six before Firebird 2.0 and three 2.x.
inline constexpr TIBVersionSet kQuoteEveryList = kQuoteBeforeFB20 + kQuoteFB2x;
// For RESTRICT, which InterBase 4.x takes as a plain name.
inline constexpr TIBVersionSet kQuoteIB5xToFB15 = kQuoteBeforeFB20 - TIBVersionSet{st_InterBase_4x};
// InterBase 6.x and 7.x, Firebird 1.x and 1.5. For YEARDAY the keyword table already reserves the
// word in these four, so either set alone gets it quoted; WEEKDAY has no keyword row and depends
// on this one.
inline constexpr TIBVersionSet kQuoteIB6xToFB15 = kQuoteIB5xToFB15 - TIBVersionSet{st_InterBase_5x};
// Seven releases, without Yaffil, which kFrom6x does include. YEAR is still quoted for Yaffil
// because its keyword row reserves it there; DAY has no such row and stays plain.
inline constexpr TIBVersionSet kQuoteFrom6x = kQuoteIB6xToFB15 + kQuoteFB2x;
// Holds no InterBase release, so CURRENT_USER is written plain for all of them.
inline constexpr TIBVersionSet kQuoteFB1xOn = kQuoteFB2x + TIBVersionSet{st_FireBird_1x, st_FireBird_15};
// Leaves out Firebird 1.x, where ROW_COUNT may be written plain.
inline constexpr TIBVersionSet kQuoteFromFB15 = kQuoteFB2x + TIBVersionSet{st_FireBird_15};
// One release and not those after it: FIRST is quoted for Firebird 1.x and plain for 1.5.
inline constexpr TIBVersionSet kQuoteFB1xOnly = {st_FireBird_1x};
// InterBase 7.5 is not meant by it: TRUE, which has no keyword row, is quoted for 7.x and plain
// for 7.5.
inline constexpr TIBVersionSet kQuoteIB7xOnly = {st_InterBase_7x};
}  // namespace ib_sets

// Synonyms (reserved together, since they share the row data): INT/INTEGER,
// CHAR/CHARACTER, DEC/DECIMAL, ASC/ASCENDING, DESC/DESCENDING. 44 is the
// character-set introducer (_UTF8 before a literal), which the scanner builds.
inline constexpr TResWordSymb IBResWords[] = {
    {"ACTION", 30, ib_sets::kIB5xToFB15AndYaffil},
    {"ACTIVE", 31},
    {"ADD", 32},
    {"ADMIN", 33, ib_sets::kFrom5x},
    {"AFTER", 34},
    {"ALL", 35},
    {"ALTER", 36},
    {"AND", 37},
    {"ANY", 38},
    {"AS", 39},
    {"ASC", 40},
    {"ASCENDING", 40},
    {"AT", 41},
    {"AUTO", 42},
    {"AVG", 43},
    {"BEFORE", 45},
    {"BEGIN", 46},
    {"BETWEEN", 47},
    {"BIGINT", 48, ib_sets::kFB15On},
    {"BLOB", 49},
    {"BOOLEAN", 50, ib_sets::kIB7xOnly},
    {"BY", 51},
    {"CACHE", 52, ib_sets::kBeforeFB20},
    {"CASCADE", 53, ib_sets::kIB5xToFB15AndYaffil},
    {"CASE", 54, ib_sets::kIB7xFB15OnYaffil},
    {"CAST", 55},
    {"CHAR", 56},
    {"CHARACTER", 56},
    {"CHECK", 57},
    {"CHECK_POINT_LENGTH", 58, ib_sets::kBeforeFB20},
    {"CLOSE", 59, ib_sets::kFB2x},
    {"COLLATE", 60},
    {"COLUMN", 61, ib_sets::kFrom6xNotYaffil},
    {"COMMIT", 62},
    {"COMPUTED", 63},
    {"CONDITIONAL", 64},
    {"CONSTRAINT", 65},
    {"CONTAINING", 66},
    {"COUNT", 67},
    {"CREATE", 68},
    {"CROSS", 69, ib_sets::kFB2x},
    {"CSTRING", 70},
    {"CURRENT", 71},
    {"CURRENT_DATE", 72, ib_sets::kFrom6xNotYaffil},
    {"CURRENT_TIME", 73, ib_sets::kFrom6xNotYaffil},
    {"CURRENT_TIMESTAMP", 74, ib_sets::kFrom6xNotYaffil},
    {"CURSOR", 75},
    {"DATABASE", 76},
    {"DATE", 77},
    {"DEC", 78},
    {"DECIMAL", 78},
    {"DECLARE", 79},
    {"DEFAULT", 80},
    {"DELETE", 81},
    {"DESC", 82},
    {"DESCENDING", 82},
    {"DESCRIBE", 83, ib_sets::kNoneOfTen},
    {"DESCRIPTOR", 84, ib_sets::kNoneOfTen},
    {"DISTINCT", 85},
    {"DO", 86},
    {"DOMAIN", 87},
    {"DOUBLE", 88},
    {"DROP", 89},
    {"ELSE", 90},
    {"END", 91},
    {"ENTRY_POINT", 92},
    {"ESCAPE", 93},
    {"EXCEPTION", 94},
    {"EXECUTE", 95},
    {"EXISTS", 96},
    {"EXIT", 97},
    {"EXTERNAL", 98},
    {"EXTRACT", 99, ib_sets::kFrom6xNotYaffil},
    {"FETCH", 100, ib_sets::kFB2x},
    {"FILE", 101},
    {"FILTER", 102},
    {"FLOAT", 103},
    {"FOR", 104},
    {"FOREIGN", 105},
    {"FREE_IT", 106, ib_sets::kIB5xToFB15AndYaffil},
    {"FROM", 107},
    {"FULL", 108},
    {"FUNCTION", 109},
    {"GDSCODE", 110},
    {"GENERATOR", 111},
    {"GEN_ID", 112},
    {"GLOBAL", 113, ib_sets::kIB7xOnly},
    {"GRANT", 114},
    {"GROUP", 115},
    {"HAVING", 116},
    {"IF", 117},
    {"IN", 118},
    {"INACTIVE", 119},
    {"INDEX", 120},
    {"INNER", 121},
    {"INSERT", 122},
    {"INT", 123},
    {"INTEGER", 123},
    {"INTO", 124},
    {"IS", 125},
    {"JOIN", 126},
    {"KEY", 127},
    {"LEFT", 128},
    {"LIKE", 129},
    {"MAX", 130},
    {"MERGE", 131},
    {"MIN", 132},
    {"MODULE_NAME", 133},
    {"NAMES", 134},
    {"NATIONAL", 135},
    {"NATURAL", 136},
    {"NCHAR", 137},
    {"NO", 138},
    {"NOT", 139},
    {"NULL", 140},
    {"NUMERIC", 141},
    {"OF", 142},
    {"ON", 143},
    {"OPEN", 144, ib_sets::kFB2x},
    {"OPTION", 145},
    {"OR", 146},
    {"ORDER", 147},
    {"OUTER", 148},
    {"PAGE_SIZE", 149},
    {"PARAMETER", 150},
    {"PASSWORD", 151},
    {"PERCENT", 152, ib_sets::kIB7xOnly},
    {"PLAN", 153},
    {"POSITION", 154},
    {"POST_EVENT", 155},
    {"PRECISION", 156},
    {"PRESERVE", 157, ib_sets::kIB7xFB2x},
    {"PRIMARY", 158},
    {"PRIVILEGES", 159},
    {"PROCEDURE", 160},
    {"RDB$DB_KEY", 161},
    {"REAL", 162},
    {"RECREATE", 163, ib_sets::kFB1xOn},
    {"REFERENCES", 164},
    {"RELEASE", 165, ib_sets::kIB7xFB15On},
    {"RETURNING_VALUES", 166},
    {"RETURNS", 167},
    {"REVOKE", 168},
    {"RIGHT", 169},
    {"ROLE", 170, ib_sets::kIB5xToFB15AndYaffil},
    {"ROWS", 171, ib_sets::kIB6x7xFB2x},
    {"SAVEPOINT", 172, ib_sets::kIB7xFB15On},
    {"SEGMENT", 173},
    {"SELECT", 174},
    {"SET", 175},
    {"SIMILAR", 176},
    {"SINGULAR", 177},
    {"SIZE", 178},
    {"SMALLINT", 179},
    {"SOME", 180},
    {"SORT", 181},
    {"SQLCODE", 182},
    {"STARTING", 183},
    {"STARTS", 184},
    {"STATISTICS", 185},
    {"SUB_TYPE", 186},
    {"SUM", 187},
    {"SUSPEND", 188},
    {"TABLE", 189},
    {"TEMPORARY", 190, ib_sets::kIB7xOnly},
    {"THEN", 191},
    {"TIES", 192, ib_sets::kIB7xOnly},
    {"TIME", 193, ib_sets::kFrom6x},
    {"TIMESTAMP", 194, ib_sets::kFrom6x},
    {"TO", 195},
    {"TRIGGER", 196},
    {"TYPE", 197, ib_sets::kFrom6xNotYaffil},
    {"UNION", 198},
    {"UNIQUE", 199},
    {"UPDATE", 200},
    {"UPPER", 201},
    {"USER", 202},
    {"USING", 203, ib_sets::kFB2x},
    {"VALUE", 204},
    {"VALUES", 205},
    {"VARCHAR", 206},
    {"VARIABLE", 207},
    {"VARYING", 208},
    {"VIEW", 209},
    {"WHEN", 210},
    {"WHERE", 211},
    {"WHILE", 212},
    {"WITH", 213},
    {"WORK", 214},
    {"YEAR", 215, ib_sets::kFrom6x},
    {"YEARDAY", 216, ib_sets::kFrom6x},
    {"_<charset>", 44},
};
// The underscore ranks after the letters here: GENERATOR stands before GEN_ID, and "_<charset>"
// comes last. A new word has to follow that order or the build stops.
static_assert(std::ranges::is_sorted(IBResWords, ResWordLess{}, &TResWordSymb::Ident));
// Rejects a word entered twice. IBWords keeps the first row it meets for a word, so the symbol and
// releases of a second row would be lost. Synonyms pass, since their spellings differ and only
// Ident is compared.
static_assert(IsStrictlySorted(IBResWords, &TResWordSymb::Ident));

// A word that is no keyword of a release but that the release still refuses as a
// plain name.
struct TIBQuoteWord {
  // In upper case: IBNeedQuote quotes a name with a lower-case letter before it looks up any word,
  // so only upper-case names get as far as this list.
  std::string_view Ident;
  // Affects quoting alone. IBFindResWord does not read it, so the parser still gets an identifier
  // for a word that is merely quoted.
  TIBVersionSet QuotedIn;
};

// IBWords merges these rows into the entries made from IBResWords, so a word may stand in both
// tables. DESCRIPTOR is reserved in Firebird 3.0 and InterBase 7.5 by its keyword row and quoted
// for Firebird 1.x by this one; IBNeedQuote accepts either reason. A word found only here gets an
// entry with a null Keyword.
inline constexpr TIBQuoteWord IBQuoteWords[] = {
    {"BASE_NAME", ib_sets::kQuoteBeforeFB20},
    {"BIGINT", ib_sets::kQuoteFromFB15},
    {"BIT_LENGTH", ib_sets::kQuoteFB2x},
    {"BOTH", ib_sets::kQuoteFB2x},
    {"BREAK", ib_sets::kQuoteFB1xOnly},
    {"CASE", ib_sets::kQuoteFromFB15},
    {"CHARACTER_LENGTH", ib_sets::kQuoteFB2x},
    {"CHAR_LENGTH", ib_sets::kQuoteFB2x},
    {"CLOSE", ib_sets::kQuoteFB2x},
    {"COALESCE", ib_sets::kQuoteIB7xOnly},
    {"CROSS", ib_sets::kQuoteFB2x},
    {"CURRENT_CONNECTION", ib_sets::kQuoteFromFB15},
    {"CURRENT_ROLE", ib_sets::kQuoteFB1xOn},
    {"CURRENT_TRANSACTION", ib_sets::kQuoteFromFB15},
    {"CURRENT_USER", ib_sets::kQuoteFB1xOn},
    {"DAY", ib_sets::kQuoteFrom6x},
    {"DEBUG", ib_sets::kQuoteEveryList},
    {"DESCRIPTOR", ib_sets::kQuoteFB1xOnly},
    {"FALSE", ib_sets::kQuoteIB7xOnly},
    {"FETCH", ib_sets::kQuoteFB2x},
    {"FIRST", ib_sets::kQuoteFB1xOnly},
    {"HOUR", ib_sets::kQuoteFrom6x},
    {"INPUT_TYPE", ib_sets::kQuoteEveryList},
    {"ISOLATION", ib_sets::kQuoteEveryList},
    {"LEADING", ib_sets::kQuoteFB2x},
    {"LENGTH", ib_sets::kQuoteEveryList},
    {"LEVEL", ib_sets::kQuoteEveryList},
    {"LOGFILE", ib_sets::kQuoteBeforeFB20},
    {"LOG_BUFFER_SIZE", ib_sets::kQuoteBeforeFB20},
    {"LONG", ib_sets::kQuoteEveryList},
    {"LOWER", ib_sets::kQuoteFB2x},
    {"MANUAL", ib_sets::kQuoteEveryList},
    {"MAXIMUM_SEGMENT", ib_sets::kQuoteBeforeFB20},
    {"MESSAGE", ib_sets::kQuoteEveryList},
    {"MINUTE", ib_sets::kQuoteFrom6x},
    {"MONTH", ib_sets::kQuoteFrom6x},
    {"NULLIF", ib_sets::kQuoteIB7xOnly},
    {"NUM_LOG_BUFFERS", ib_sets::kQuoteBeforeFB20},
    {"OCTET_LENGTH", ib_sets::kQuoteFB2x},
    {"ONLY", ib_sets::kQuoteEveryList},
    {"OPEN", ib_sets::kQuoteFB2x},
    {"OUTPUT_TYPE", ib_sets::kQuoteEveryList},
    {"OVERFLOW", ib_sets::kQuoteEveryList},
    {"PAGE", ib_sets::kQuoteEveryList},
    {"PAGES", ib_sets::kQuoteEveryList},
    {"PROTECTED", ib_sets::kQuoteEveryList},
    {"RAW_PARTITIONS", ib_sets::kQuoteBeforeFB20},
    {"READ", ib_sets::kQuoteEveryList},
    {"RECORD_VERSION", ib_sets::kQuoteEveryList},
    {"RECREATE", ib_sets::kQuoteFB1xOn},
    {"RELEASE", ib_sets::kQuoteFromFB15},
    {"RESERV", ib_sets::kQuoteEveryList},
    {"RESERVING", ib_sets::kQuoteEveryList},
    {"RESTRICT", ib_sets::kQuoteIB5xToFB15},
    {"RETAIN", ib_sets::kQuoteEveryList},
    {"ROLLBACK", ib_sets::kQuoteEveryList},
    {"ROWS", ib_sets::kQuoteFB2x},
    {"ROW_COUNT", ib_sets::kQuoteFromFB15},
    {"SAVEPOINT", ib_sets::kQuoteFromFB15},
    {"SCHEMA", ib_sets::kQuoteEveryList},
    {"SECOND", ib_sets::kQuoteFrom6x},
    {"SHADOW", ib_sets::kQuoteEveryList},
    {"SHARED", ib_sets::kQuoteEveryList},
    {"SKIP", ib_sets::kQuoteFB1xOnly},
    {"SNAPSHOT", ib_sets::kQuoteEveryList},
    {"STABILITY", ib_sets::kQuoteEveryList},
    {"STARTS", ib_sets::kQuoteEveryList},
    {"SUBSTRING", ib_sets::kQuoteFB1xOnly},
    {"TRAILING", ib_sets::kQuoteFB2x},
    {"TRANSACTION", ib_sets::kQuoteEveryList},
    {"TRIM", ib_sets::kQuoteFB2x},
    {"TRUE", ib_sets::kQuoteIB7xOnly},
    {"UNKNOWN", ib_sets::kQuoteIB7xOnly},
    {"USING", ib_sets::kQuoteFB2x},
    {"WAIT", ib_sets::kQuoteEveryList},
    {"WEEKDAY", ib_sets::kQuoteIB6xToFB15},
    {"WRITE", ib_sets::kQuoteEveryList},
    {"YEAR", ib_sets::kQuoteFrom6x},
    {"YEARDAY", ib_sets::kQuoteIB6xToFB15},
};
// The same order as the keyword table, underscore after letters: CHARACTER_LENGTH precedes
// CHAR_LENGTH, and ROWS precedes ROW_COUNT.
static_assert(std::ranges::is_sorted(IBQuoteWords, ResWordLess{}, &TIBQuoteWord::Ident));
// One row per word matters because IBWords assigns the set instead of adding to it: with two rows
// the later would replace the earlier. Releases that quote the same word belong together in one
// set.
static_assert(IsStrictlySorted(IBQuoteWords, &TIBQuoteWord::Ident));

}  // namespace qln
