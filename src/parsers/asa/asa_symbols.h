// The symbols the SQL Anywhere parser switches on: the keywords of its table.
// Words that are no keywords of the table (FUNCTION, EVENT, GO, ...) are
// identifiers, tested by their text.
#pragma once

#include "core/keywords/asa_keywords.h"
#include "parsers/framework/symbols.h"

namespace qln::asa_sy {

// The constants turn keyword spellings into symbols by looking them up in ASAResWords. They are
// constexpr, so they can serve as case labels, as in ParseDataType and ParseConstraint; a value
// known only at run time could not. The parser compares them with Sy, the current symbol, or hands
// them to NextCheck, CheckNext and SkipSy as the symbol it expects next. Their order here carries
// no meaning, since the value comes from the table and not from the position in the list.
inline constexpr TSymbol kAdd = SymbolOf(ASAResWords, "ADD");
inline constexpr TSymbol kAll = SymbolOf(ASAResWords, "ALL");
inline constexpr TSymbol kAlter = SymbolOf(ASAResWords, "ALTER");
inline constexpr TSymbol kAnd = SymbolOf(ASAResWords, "AND");
inline constexpr TSymbol kAs = SymbolOf(ASAResWords, "AS");
inline constexpr TSymbol kAsc = SymbolOf(ASAResWords, "ASC");
inline constexpr TSymbol kBegin = SymbolOf(ASAResWords, "BEGIN");
inline constexpr TSymbol kBetween = SymbolOf(ASAResWords, "BETWEEN");
inline constexpr TSymbol kBigint = SymbolOf(ASAResWords, "BIGINT");
// Read in two places by ParseDataType: alone it is a type that may take a length, and after LONG
// it selects iftLongBinary over iftLongVarchar.
inline constexpr TSymbol kBinary = SymbolOf(ASAResWords, "BINARY");
inline constexpr TSymbol kBit = SymbolOf(ASAResWords, "BIT");
inline constexpr TSymbol kBy = SymbolOf(ASAResWords, "BY");
inline constexpr TSymbol kCall = SymbolOf(ASAResWords, "CALL");
inline constexpr TSymbol kCascade = SymbolOf(ASAResWords, "CASCADE");
// Not a finished type by itself: ParseDataType looks at the next symbol, and kVarying there makes
// the field an iftVarchar instead of an iftChar.
inline constexpr TSymbol kChar = SymbolOf(ASAResWords, "CHAR");
// Starts a check in a table's list or on a column. After a foreign key's actions the same symbol
// begins CHECK ON COMMIT, which sets a flag and reads no expression.
inline constexpr TSymbol kCheck = SymbolOf(ASAResWords, "CHECK");
inline constexpr TSymbol kComment = SymbolOf(ASAResWords, "COMMENT");
// Ends CHECK ON COMMIT on a foreign key and, after the closing parenthesis of CREATE TABLE,
// introduces DELETE ROWS or PRESERVE ROWS.
inline constexpr TSymbol kCommit = SymbolOf(ASAResWords, "COMMIT");
inline constexpr TSymbol kConnect = SymbolOf(ASAResWords, "CONNECT");
inline constexpr TSymbol kConstraint = SymbolOf(ASAResWords, "CONSTRAINT");
inline constexpr TSymbol kCreate = SymbolOf(ASAResWords, "CREATE");
// First word of the defaults written in several words. ParseDefaultValue reads the next word to
// choose the value, such as DATE, USER or REMOTE USER.
inline constexpr TSymbol kCurrent = SymbolOf(ASAResWords, "CURRENT");
// The one-word spelling gives the same stored default as CURRENT followed by TIMESTAMP, so the two
// forms compare as equal text.
inline constexpr TSymbol kCurrentTimestamp = SymbolOf(ASAResWords, "CURRENT_TIMESTAMP");
inline constexpr TSymbol kCurrentUser = SymbolOf(ASAResWords, "CURRENT_USER");
inline constexpr TSymbol kDate = SymbolOf(ASAResWords, "DATE");
inline constexpr TSymbol kDbspace = SymbolOf(ASAResWords, "DBSPACE");
inline constexpr TSymbol kDecimal = SymbolOf(ASAResWords, "DECIMAL");
// Besides opening a column's default, it ends the referential action SET DEFAULT and follows SET
// or DROP in ALTER TABLE ... ALTER.
inline constexpr TSymbol kDefault = SymbolOf(ASAResWords, "DEFAULT");
inline constexpr TSymbol kDelete = SymbolOf(ASAResWords, "DELETE");
inline constexpr TSymbol kDesc = SymbolOf(ASAResWords, "DESC");
inline constexpr TSymbol kDouble = SymbolOf(ASAResWords, "DOUBLE");
inline constexpr TSymbol kDrop = SymbolOf(ASAResWords, "DROP");
inline constexpr TSymbol kEncrypted = SymbolOf(ASAResWords, "ENCRYPTED");
inline constexpr TSymbol kExecute = SymbolOf(ASAResWords, "EXECUTE");
inline constexpr TSymbol kFloat = SymbolOf(ASAResWords, "FLOAT");
inline constexpr TSymbol kFor = SymbolOf(ASAResWords, "FOR");
inline constexpr TSymbol kForeign = SymbolOf(ASAResWords, "FOREIGN");
inline constexpr TSymbol kFrom = SymbolOf(ASAResWords, "FROM");
inline constexpr TSymbol kGrant = SymbolOf(ASAResWords, "GRANT");
inline constexpr TSymbol kGroup = SymbolOf(ASAResWords, "GROUP");
inline constexpr TSymbol kIdentified = SymbolOf(ASAResWords, "IDENTIFIED");
inline constexpr TSymbol kIf = SymbolOf(ASAResWords, "IF");
inline constexpr TSymbol kIn = SymbolOf(ASAResWords, "IN");
inline constexpr TSymbol kIndex = SymbolOf(ASAResWords, "INDEX");
inline constexpr TSymbol kInout = SymbolOf(ASAResWords, "INOUT");
inline constexpr TSymbol kInsert = SymbolOf(ASAResWords, "INSERT");
inline constexpr TSymbol kInteger = SymbolOf(ASAResWords, "INTEGER");
inline constexpr TSymbol kIs = SymbolOf(ASAResWords, "IS");
inline constexpr TSymbol kKey = SymbolOf(ASAResWords, "KEY");
// Needs its second word before the type is known, so ParseDataType steps on once before it sets
// the field type.
inline constexpr TSymbol kLong = SymbolOf(ASAResWords, "LONG");
inline constexpr TSymbol kMembership = SymbolOf(ASAResWords, "MEMBERSHIP");
inline constexpr TSymbol kMessage = SymbolOf(ASAResWords, "MESSAGE");
inline constexpr TSymbol kModify = SymbolOf(ASAResWords, "MODIFY");
inline constexpr TSymbol kNot = SymbolOf(ASAResWords, "NOT");
inline constexpr TSymbol kNull = SymbolOf(ASAResWords, "NULL");
inline constexpr TSymbol kNumeric = SymbolOf(ASAResWords, "NUMERIC");
inline constexpr TSymbol kOf = SymbolOf(ASAResWords, "OF");
inline constexpr TSymbol kOff = SymbolOf(ASAResWords, "OFF");
inline constexpr TSymbol kOn = SymbolOf(ASAResWords, "ON");
inline constexpr TSymbol kOption = SymbolOf(ASAResWords, "OPTION");
inline constexpr TSymbol kOr = SymbolOf(ASAResWords, "OR");
inline constexpr TSymbol kOrder = SymbolOf(ASAResWords, "ORDER");
inline constexpr TSymbol kOut = SymbolOf(ASAResWords, "OUT");
inline constexpr TSymbol kPrecision = SymbolOf(ASAResWords, "PRECISION");
inline constexpr TSymbol kPrimary = SymbolOf(ASAResWords, "PRIMARY");
inline constexpr TSymbol kPrivileges = SymbolOf(ASAResWords, "PRIVILEGES");
inline constexpr TSymbol kProcedure = SymbolOf(ASAResWords, "PROCEDURE");
inline constexpr TSymbol kPublication = SymbolOf(ASAResWords, "PUBLICATION");
inline constexpr TSymbol kReal = SymbolOf(ASAResWords, "REAL");
inline constexpr TSymbol kReferences = SymbolOf(ASAResWords, "REFERENCES");
// Stands between CURRENT and USER in the default stored as "current remote user".
inline constexpr TSymbol kRemote = SymbolOf(ASAResWords, "REMOTE");
inline constexpr TSymbol kResource = SymbolOf(ASAResWords, "RESOURCE");
inline constexpr TSymbol kRestrict = SymbolOf(ASAResWords, "RESTRICT");
inline constexpr TSymbol kSelect = SymbolOf(ASAResWords, "SELECT");
inline constexpr TSymbol kSet = SymbolOf(ASAResWords, "SET");
inline constexpr TSymbol kSetuser = SymbolOf(ASAResWords, "SETUSER");
inline constexpr TSymbol kSmallint = SymbolOf(ASAResWords, "SMALLINT");
inline constexpr TSymbol kStart = SymbolOf(ASAResWords, "START");
inline constexpr TSymbol kTable = SymbolOf(ASAResWords, "TABLE");
inline constexpr TSymbol kTemporary = SymbolOf(ASAResWords, "TEMPORARY");
inline constexpr TSymbol kTime = SymbolOf(ASAResWords, "TIME");
// A data type, a default of its own, and the last word of CURRENT TIMESTAMP and UTC TIMESTAMP;
// which one applies depends on where the parser stands.
inline constexpr TSymbol kTimestamp = SymbolOf(ASAResWords, "TIMESTAMP");
inline constexpr TSymbol kTinyint = SymbolOf(ASAResWords, "TINYINT");
inline constexpr TSymbol kTo = SymbolOf(ASAResWords, "TO");
inline constexpr TSymbol kTran = SymbolOf(ASAResWords, "TRAN");
inline constexpr TSymbol kTrigger = SymbolOf(ASAResWords, "TRIGGER");
// Shared by UNIQUE and UNIQUEIDENTIFIER, so code that expects a type must also test Ident before
// it takes the symbol for either.
inline constexpr TSymbol kUnique = SymbolOf(ASAResWords, "UNIQUE");
inline constexpr TSymbol kUpdate = SymbolOf(ASAResWords, "UPDATE");
// A default of its own, stored as "USER", and also the word that completes LAST USER, CURRENT USER
// and CURRENT REMOTE USER.
inline constexpr TSymbol kUser = SymbolOf(ASAResWords, "USER");
inline constexpr TSymbol kUsing = SymbolOf(ASAResWords, "USING");
inline constexpr TSymbol kVarbinary = SymbolOf(ASAResWords, "VARBINARY");
inline constexpr TSymbol kVarchar = SymbolOf(ASAResWords, "VARCHAR");
inline constexpr TSymbol kVariable = SymbolOf(ASAResWords, "VARIABLE");
inline constexpr TSymbol kVarying = SymbolOf(ASAResWords, "VARYING");
inline constexpr TSymbol kView = SymbolOf(ASAResWords, "VIEW");
inline constexpr TSymbol kWith = SymbolOf(ASAResWords, "WITH");
inline constexpr TSymbol kWork = SymbolOf(ASAResWords, "WORK");

}  // namespace qln::asa_sy
