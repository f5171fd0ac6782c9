// The keyword symbols the InterBase/Firebird script parser switches on, named
// from the dialect's keyword table at compile time (a word missing from the
// table stops the build). Whether a word is a keyword at all depends on the
// server version: the scanner gives an identifier where the version does not
// reserve it, so words that some versions reserve are matched by text too
// (TIbParser::IsWord).
#pragma once

#include "core/keywords/ib_keywords.h"
#include "core/keywords/res_word.h"

namespace qln::ib_sy {

// This one is a fixed number and not a SymbolOf lookup, because an introducer's spelling varies
// with the character set. ReadDefaultValue accepts it only when a string literal is the next
// symbol.
inline constexpr TSymbol kCharsetIntroducer = 44;  // _UTF8 before a literal

// These are compile-time constants so that a switch can use them as case labels. Two names that
// resolved to one symbol would not compile as separate cases of the same switch.
inline constexpr TSymbol kActive = SymbolOf(IBResWords, "ACTIVE");
inline constexpr TSymbol kAdd = SymbolOf(IBResWords, "ADD");
inline constexpr TSymbol kAfter = SymbolOf(IBResWords, "AFTER");
inline constexpr TSymbol kAll = SymbolOf(IBResWords, "ALL");
inline constexpr TSymbol kAlter = SymbolOf(IBResWords, "ALTER");
inline constexpr TSymbol kAs = SymbolOf(IBResWords, "AS");
inline constexpr TSymbol kAsc = SymbolOf(IBResWords, "ASC");
inline constexpr TSymbol kBefore = SymbolOf(IBResWords, "BEFORE");
// The parser may also assign this symbol itself: under Yaffil, ReadDataType turns an unquoted
// identifier BIGINT into it before the type is read.
inline constexpr TSymbol kBigInt = SymbolOf(IBResWords, "BIGINT");
inline constexpr TSymbol kBlob = SymbolOf(IBResWords, "BLOB");
inline constexpr TSymbol kBoolean = SymbolOf(IBResWords, "BOOLEAN");
// BY has several readers: ReadIdentity after GENERATED, ReadComputedBy, where it may be absent,
// and ReadColumnOptions, where DESCRIPTOR or VALUE has to follow.
inline constexpr TSymbol kBy = SymbolOf(IBResWords, "BY");
// It can begin a type or, after a type, CHARACTER SET. ReadCharacterSet looks ahead for SET before
// it consumes anything, so a CHAR without SET stays unread.
inline constexpr TSymbol kChar = SymbolOf(IBResWords, "CHAR");  // and CHARACTER
// In a domain ReadDomainCheck copies the condition as text, while in a table column the same word
// goes to ParseConstraint.
inline constexpr TSymbol kCheck = SymbolOf(IBResWords, "CHECK");
inline constexpr TSymbol kCollate = SymbolOf(IBResWords, "COLLATE");
inline constexpr TSymbol kCommit = SymbolOf(IBResWords, "COMMIT");
// ReadTypeProper takes it in place of a type; ReadColumnOptions takes it after a type, but only
// while a table column is being read.
inline constexpr TSymbol kComputed = SymbolOf(IBResWords, "COMPUTED");
inline constexpr TSymbol kConstraint = SymbolOf(IBResWords, "CONSTRAINT");
inline constexpr TSymbol kCreate = SymbolOf(IBResWords, "CREATE");
inline constexpr TSymbol kCString = SymbolOf(IBResWords, "CSTRING");
inline constexpr TSymbol kDatabase = SymbolOf(IBResWords, "DATABASE");
inline constexpr TSymbol kDate = SymbolOf(IBResWords, "DATE");
inline constexpr TSymbol kDecimal = SymbolOf(IBResWords, "DECIMAL");  // and DEC
inline constexpr TSymbol kDeclare = SymbolOf(IBResWords, "DECLARE");
// It opens a default value just as "=" does. ReadIdentity has to consume the one in GENERATED BY
// DEFAULT first, or the option loop would look for a value after it.
inline constexpr TSymbol kDefault = SymbolOf(IBResWords, "DEFAULT");
inline constexpr TSymbol kDelete = SymbolOf(IBResWords, "DELETE");
inline constexpr TSymbol kDesc = SymbolOf(IBResWords, "DESC");  // and DESCENDING
inline constexpr TSymbol kDescribe = SymbolOf(IBResWords, "DESCRIBE");
inline constexpr TSymbol kDomain = SymbolOf(IBResWords, "DOMAIN");
inline constexpr TSymbol kDouble = SymbolOf(IBResWords, "DOUBLE");
inline constexpr TSymbol kDrop = SymbolOf(IBResWords, "DROP");
inline constexpr TSymbol kEntryPoint = SymbolOf(IBResWords, "ENTRY_POINT");
inline constexpr TSymbol kException = SymbolOf(IBResWords, "EXCEPTION");
inline constexpr TSymbol kExecute = SymbolOf(IBResWords, "EXECUTE");
inline constexpr TSymbol kExternal = SymbolOf(IBResWords, "EXTERNAL");
inline constexpr TSymbol kFile = SymbolOf(IBResWords, "FILE");
inline constexpr TSymbol kFloat = SymbolOf(IBResWords, "FLOAT");
inline constexpr TSymbol kFor = SymbolOf(IBResWords, "FOR");
inline constexpr TSymbol kForeign = SymbolOf(IBResWords, "FOREIGN");
inline constexpr TSymbol kFrom = SymbolOf(IBResWords, "FROM");
inline constexpr TSymbol kFunction = SymbolOf(IBResWords, "FUNCTION");
inline constexpr TSymbol kGenerator = SymbolOf(IBResWords, "GENERATOR");
inline constexpr TSymbol kGlobal = SymbolOf(IBResWords, "GLOBAL");
inline constexpr TSymbol kGrant = SymbolOf(IBResWords, "GRANT");
inline constexpr TSymbol kInactive = SymbolOf(IBResWords, "INACTIVE");
inline constexpr TSymbol kIndex = SymbolOf(IBResWords, "INDEX");
inline constexpr TSymbol kInsert = SymbolOf(IBResWords, "INSERT");
// This is the type word. An integer literal is the separate symbol kSyInteger.
inline constexpr TSymbol kInteger = SymbolOf(IBResWords, "INTEGER");  // and INT
inline constexpr TSymbol kInto = SymbolOf(IBResWords, "INTO");
inline constexpr TSymbol kIs = SymbolOf(IBResWords, "IS");
inline constexpr TSymbol kKey = SymbolOf(IBResWords, "KEY");
inline constexpr TSymbol kModuleName = SymbolOf(IBResWords, "MODULE_NAME");
inline constexpr TSymbol kNames = SymbolOf(IBResWords, "NAMES");
// ReadTypeProper gives this type the character set ISO8859_1 at once; a CHARACTER SET clause read
// afterwards replaces it.
inline constexpr TSymbol kNChar = SymbolOf(IBResWords, "NCHAR");
inline constexpr TSymbol kNo = SymbolOf(IBResWords, "NO");
inline constexpr TSymbol kNot = SymbolOf(IBResWords, "NOT");
// As a column option it changes nothing, since only NOT NULL writes Nullable. After DEFAULT it is
// a valid value.
inline constexpr TSymbol kNull = SymbolOf(IBResWords, "NULL");
inline constexpr TSymbol kNumeric = SymbolOf(IBResWords, "NUMERIC");
inline constexpr TSymbol kOf = SymbolOf(IBResWords, "OF");
inline constexpr TSymbol kOn = SymbolOf(IBResWords, "ON");
inline constexpr TSymbol kOption = SymbolOf(IBResWords, "OPTION");
inline constexpr TSymbol kOr = SymbolOf(IBResWords, "OR");
inline constexpr TSymbol kPageSize = SymbolOf(IBResWords, "PAGE_SIZE");
inline constexpr TSymbol kParameter = SymbolOf(IBResWords, "PARAMETER");
inline constexpr TSymbol kPassword = SymbolOf(IBResWords, "PASSWORD");
inline constexpr TSymbol kPosition = SymbolOf(IBResWords, "POSITION");
inline constexpr TSymbol kPrecision = SymbolOf(IBResWords, "PRECISION");
inline constexpr TSymbol kPrimary = SymbolOf(IBResWords, "PRIMARY");
inline constexpr TSymbol kPrivileges = SymbolOf(IBResWords, "PRIVILEGES");
inline constexpr TSymbol kProcedure = SymbolOf(IBResWords, "PROCEDURE");
inline constexpr TSymbol kReal = SymbolOf(IBResWords, "REAL");
inline constexpr TSymbol kRecreate = SymbolOf(IBResWords, "RECREATE");
inline constexpr TSymbol kReferences = SymbolOf(IBResWords, "REFERENCES");
inline constexpr TSymbol kReturns = SymbolOf(IBResWords, "RETURNS");
inline constexpr TSymbol kRevoke = SymbolOf(IBResWords, "REVOKE");
// SIZE and an integer are expected after it. A BLOB without this clause keeps the segment size 80
// that ReadBlob sets first.
inline constexpr TSymbol kSegment = SymbolOf(IBResWords, "SEGMENT");
inline constexpr TSymbol kSelect = SymbolOf(IBResWords, "SELECT");
inline constexpr TSymbol kSet = SymbolOf(IBResWords, "SET");
inline constexpr TSymbol kSize = SymbolOf(IBResWords, "SIZE");
inline constexpr TSymbol kSmallInt = SymbolOf(IBResWords, "SMALLINT");
inline constexpr TSymbol kStatistics = SymbolOf(IBResWords, "STATISTICS");
inline constexpr TSymbol kSubType = SymbolOf(IBResWords, "SUB_TYPE");
inline constexpr TSymbol kTable = SymbolOf(IBResWords, "TABLE");
inline constexpr TSymbol kTime = SymbolOf(IBResWords, "TIME");
inline constexpr TSymbol kTimeStamp = SymbolOf(IBResWords, "TIMESTAMP");
inline constexpr TSymbol kTo = SymbolOf(IBResWords, "TO");
inline constexpr TSymbol kTrigger = SymbolOf(IBResWords, "TRIGGER");
// Where the version does not reserve TYPE, ReadDataType matches the text and requires OF next, so
// that a domain named TYPE can still be read.
inline constexpr TSymbol kType = SymbolOf(IBResWords, "TYPE");
inline constexpr TSymbol kUnique = SymbolOf(IBResWords, "UNIQUE");
inline constexpr TSymbol kUpdate = SymbolOf(IBResWords, "UPDATE");
inline constexpr TSymbol kUser = SymbolOf(IBResWords, "USER");
inline constexpr TSymbol kVarchar = SymbolOf(IBResWords, "VARCHAR");
// It turns the CHAR or NCHAR before it into a varchar: CHAR VARYING(20) gives iftVarchar with
// length 20.
inline constexpr TSymbol kVarying = SymbolOf(IBResWords, "VARYING");
inline constexpr TSymbol kView = SymbolOf(IBResWords, "VIEW");
inline constexpr TSymbol kWith = SymbolOf(IBResWords, "WITH");
inline constexpr TSymbol kWork = SymbolOf(IBResWords, "WORK");

}  // namespace qln::ib_sy
