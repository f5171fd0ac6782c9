// The symbols the PostgreSQL parser switches on: the keywords of its table and
// the operators its scanner builds. Words that are no keywords of the table
// (ALTER, INDEX, SEQUENCE, ...) are identifiers, tested by their text.
#pragma once

#include "core/keywords/pg_keywords.h"
#include "parsers/framework/symbols.h"

namespace qln::pg_sy {

// Each value is looked up by its text in PGResWords at compile time, so it follows the table when
// that changes, and the order of the lines here has no effect on it. Being constant expressions,
// the symbols can serve as case labels.
inline constexpr TSymbol kAll = SymbolOf(PGResWords, "ALL");
inline constexpr TSymbol kArray = SymbolOf(PGResWords, "ARRAY");
inline constexpr TSymbol kAs = SymbolOf(PGResWords, "AS");
inline constexpr TSymbol kAsc = SymbolOf(PGResWords, "ASC");
inline constexpr TSymbol kAuthorization = SymbolOf(PGResWords, "AUTHORIZATION");
inline constexpr TSymbol kCase = SymbolOf(PGResWords, "CASE");
// In a table's element list this symbol opens a table constraint, as CONSTRAINT, PRIMARY, UNIQUE
// and FOREIGN do. EXCLUDE opens one too but has no constant here, so the parser tests it by its
// text.
inline constexpr TSymbol kCheck = SymbolOf(PGResWords, "CHECK");
inline constexpr TSymbol kCollate = SymbolOf(PGResWords, "COLLATE");
// The word is optional after ADD, DROP and ALTER in ALTER TABLE, where the parser skips it if it
// is there.
inline constexpr TSymbol kColumn = SymbolOf(PGResWords, "COLUMN");
inline constexpr TSymbol kConstraint = SymbolOf(PGResWords, "CONSTRAINT");
inline constexpr TSymbol kCreate = SymbolOf(PGResWords, "CREATE");
inline constexpr TSymbol kDefault = SymbolOf(PGResWords, "DEFAULT");
inline constexpr TSymbol kDeferrable = SymbolOf(PGResWords, "DEFERRABLE");
inline constexpr TSymbol kDesc = SymbolOf(PGResWords, "DESC");
inline constexpr TSymbol kDistinct = SymbolOf(PGResWords, "DISTINCT");
inline constexpr TSymbol kDo = SymbolOf(PGResWords, "DO");
inline constexpr TSymbol kEnd = SymbolOf(PGResWords, "END");
inline constexpr TSymbol kFalse = SymbolOf(PGResWords, "FALSE");
inline constexpr TSymbol kFor = SymbolOf(PGResWords, "FOR");
inline constexpr TSymbol kForeign = SymbolOf(PGResWords, "FOREIGN");
inline constexpr TSymbol kFrom = SymbolOf(PGResWords, "FROM");
inline constexpr TSymbol kGrant = SymbolOf(PGResWords, "GRANT");
inline constexpr TSymbol kIn = SymbolOf(PGResWords, "IN");
inline constexpr TSymbol kInitially = SymbolOf(PGResWords, "INITIALLY");
inline constexpr TSymbol kIs = SymbolOf(PGResWords, "IS");
inline constexpr TSymbol kLike = SymbolOf(PGResWords, "LIKE");
inline constexpr TSymbol kNot = SymbolOf(PGResWords, "NOT");
inline constexpr TSymbol kNull = SymbolOf(PGResWords, "NULL");
inline constexpr TSymbol kOff = SymbolOf(PGResWords, "OFF");
inline constexpr TSymbol kOn = SymbolOf(PGResWords, "ON");
// Skipped before the table's name in both CREATE TABLE and ALTER TABLE; it leaves no trace in the
// model.
inline constexpr TSymbol kOnly = SymbolOf(PGResWords, "ONLY");
inline constexpr TSymbol kOr = SymbolOf(PGResWords, "OR");
inline constexpr TSymbol kPrimary = SymbolOf(PGResWords, "PRIMARY");
inline constexpr TSymbol kReferences = SymbolOf(PGResWords, "REFERENCES");
inline constexpr TSymbol kSelect = SymbolOf(PGResWords, "SELECT");
inline constexpr TSymbol kTable = SymbolOf(PGResWords, "TABLE");
inline constexpr TSymbol kTo = SymbolOf(PGResWords, "TO");
inline constexpr TSymbol kTrue = SymbolOf(PGResWords, "TRUE");
inline constexpr TSymbol kUnique = SymbolOf(PGResWords, "UNIQUE");
inline constexpr TSymbol kUser = SymbolOf(PGResWords, "USER");
inline constexpr TSymbol kUsing = SymbolOf(PGResWords, "USING");
inline constexpr TSymbol kWhere = SymbolOf(PGResWords, "WHERE");
// A second alphabetical run starts here. Look in both runs before adding a word, since a constant
// defined twice does not compile.
inline constexpr TSymbol kAnd = SymbolOf(PGResWords, "AND");
inline constexpr TSymbol kCross = SymbolOf(PGResWords, "CROSS");
inline constexpr TSymbol kElse = SymbolOf(PGResWords, "ELSE");
inline constexpr TSymbol kExcept = SymbolOf(PGResWords, "EXCEPT");
inline constexpr TSymbol kFull = SymbolOf(PGResWords, "FULL");
inline constexpr TSymbol kGroup = SymbolOf(PGResWords, "GROUP");
inline constexpr TSymbol kHaving = SymbolOf(PGResWords, "HAVING");
inline constexpr TSymbol kInner = SymbolOf(PGResWords, "INNER");
inline constexpr TSymbol kIntersect = SymbolOf(PGResWords, "INTERSECT");
inline constexpr TSymbol kInto = SymbolOf(PGResWords, "INTO");
inline constexpr TSymbol kJoin = SymbolOf(PGResWords, "JOIN");
inline constexpr TSymbol kLeft = SymbolOf(PGResWords, "LEFT");
inline constexpr TSymbol kLimit = SymbolOf(PGResWords, "LIMIT");
inline constexpr TSymbol kNatural = SymbolOf(PGResWords, "NATURAL");
inline constexpr TSymbol kNew = SymbolOf(PGResWords, "NEW");
inline constexpr TSymbol kOffset = SymbolOf(PGResWords, "OFFSET");
inline constexpr TSymbol kOld = SymbolOf(PGResWords, "OLD");
inline constexpr TSymbol kOrder = SymbolOf(PGResWords, "ORDER");
inline constexpr TSymbol kOuter = SymbolOf(PGResWords, "OUTER");
inline constexpr TSymbol kRight = SymbolOf(PGResWords, "RIGHT");
inline constexpr TSymbol kThen = SymbolOf(PGResWords, "THEN");
inline constexpr TSymbol kUnion = SymbolOf(PGResWords, "UNION");
// WHEN sorts before WHERE, so this last line of the run is not the last word: kLastWord below
// takes kWhere from the first run.
inline constexpr TSymbol kWhen = SymbolOf(PGResWords, "WHEN");
// The last keyword word; the symbols after it are operators.
inline constexpr TSymbol kLastWord = kWhere;

// The operators are written as plain numbers, which must equal their places in the table. The
// assertion at the end holds the first three to that.
inline constexpr TSymbol kAssign = 123;  // :=
inline constexpr TSymbol kRange = 124;   // ..
inline constexpr TSymbol kCast = 125;    // ::
// Any other operator character standing alone (~ ! # ^ ? ` |): expressions are
// read as balanced text, so one symbol serves them all.
inline constexpr TSymbol kOperator = 126;

// If a row were added to the table ahead of ":=", its symbol would become 124 while kAssign stayed
// 123, and the build stops here instead of the parser taking one operator for another. kOperator
// stands for many characters and has no single text to look up, so it is not covered: its number
// has to be kept apart from the others by hand.
static_assert(SymbolOf(PGResWords, ":=") == kAssign && SymbolOf(PGResWords, "..") == kRange &&
              SymbolOf(PGResWords, "::") == kCast);

}  // namespace qln::pg_sy
