// The symbols the Oracle parser switches on: the keywords of its table. Words
// that are no keywords of the table (PROCEDURE, SEQUENCE, PACKAGE, ...) are
// identifiers, tested by their text.
#pragma once

#include "core/keywords/oracle_keywords.h"
#include "parsers/framework/symbols.h"

namespace qln::ora_sy {

// Each constant is computed at compile time from the spelling in the keyword table, which is what
// lets the parser use these symbols as case labels. No numeric value is written here that would
// have to follow the table's order.
inline constexpr TSymbol kAdd = SymbolOf(OracleResWords, "ADD");
inline constexpr TSymbol kAlter = SymbolOf(OracleResWords, "ALTER");
// Ends the attributes of a table when a query follows. It also stands before the expression of a
// virtual column and in STORE AS.
inline constexpr TSymbol kAs = SymbolOf(OracleResWords, "AS");
inline constexpr TSymbol kAsc = SymbolOf(OracleResWords, "ASC");
inline constexpr TSymbol kBy = SymbolOf(OracleResWords, "BY");
// Names a type and also the unit of a length: in VARCHAR2(20 CHAR) the second use is passed over
// by the length reader.
inline constexpr TSymbol kChar = SymbolOf(OracleResWords, "CHAR");
// The column reader refuses this symbol and kUnique as a column name, because both start a
// constraint.
inline constexpr TSymbol kCheck = SymbolOf(OracleResWords, "CHECK");
inline constexpr TSymbol kCluster = SymbolOf(OracleResWords, "CLUSTER");
inline constexpr TSymbol kColumn = SymbolOf(OracleResWords, "COLUMN");
inline constexpr TSymbol kComment = SymbolOf(OracleResWords, "COMMENT");
inline constexpr TSymbol kCompress = SymbolOf(OracleResWords, "COMPRESS");
inline constexpr TSymbol kConnect = SymbolOf(OracleResWords, "CONNECT");
inline constexpr TSymbol kCreate = SymbolOf(OracleResWords, "CREATE");
inline constexpr TSymbol kDate = SymbolOf(OracleResWords, "DATE");
inline constexpr TSymbol kDecimal = SymbolOf(OracleResWords, "DECIMAL");
// Has several meanings that depend on the place: a column's default, BY DEFAULT of an identity,
// SET DEFAULT of a foreign key rule, and TABLESPACE DEFAULT. Each reader has to test it in its own
// context.
inline constexpr TSymbol kDefault = SymbolOf(OracleResWords, "DEFAULT");
inline constexpr TSymbol kDelete = SymbolOf(OracleResWords, "DELETE");
inline constexpr TSymbol kDesc = SymbolOf(OracleResWords, "DESC");
inline constexpr TSymbol kDrop = SymbolOf(OracleResWords, "DROP");
inline constexpr TSymbol kFloat = SymbolOf(OracleResWords, "FLOAT");
inline constexpr TSymbol kFor = SymbolOf(OracleResWords, "FOR");
inline constexpr TSymbol kFrom = SymbolOf(OracleResWords, "FROM");
inline constexpr TSymbol kGrant = SymbolOf(OracleResWords, "GRANT");
// INITIALLY IMMEDIATE is tested by this symbol, while its counterpart DEFERRED has no symbol here
// and is tested by its text.
inline constexpr TSymbol kImmediate = SymbolOf(OracleResWords, "IMMEDIATE");
inline constexpr TSymbol kIdentifier = SymbolOf(OracleResWords, "IDENTIFIER");
inline constexpr TSymbol kIncrement = SymbolOf(OracleResWords, "INCREMENT");
// Besides CREATE INDEX it follows USING in a key's clause and ORGANIZATION in a table's.
inline constexpr TSymbol kIndex = SymbolOf(OracleResWords, "INDEX");
inline constexpr TSymbol kInsert = SymbolOf(OracleResWords, "INSERT");
inline constexpr TSymbol kInteger = SymbolOf(OracleResWords, "INTEGER");
inline constexpr TSymbol kInto = SymbolOf(OracleResWords, "INTO");
inline constexpr TSymbol kIs = SymbolOf(OracleResWords, "IS");
// May be the first of two words: LONG followed by RAW is one type, so the type reader looks one
// symbol further.
inline constexpr TSymbol kLong = SymbolOf(OracleResWords, "LONG");
inline constexpr TSymbol kModify = SymbolOf(OracleResWords, "MODIFY");
inline constexpr TSymbol kNocompress = SymbolOf(OracleResWords, "NOCOMPRESS");
// Starts NOT NULL as well as NOT DEFERRABLE. The word after it decides, so the constraint reader
// saves its place before looking.
inline constexpr TSymbol kNot = SymbolOf(OracleResWords, "NOT");
inline constexpr TSymbol kNull = SymbolOf(OracleResWords, "NULL");
inline constexpr TSymbol kNumber = SymbolOf(OracleResWords, "NUMBER");
inline constexpr TSymbol kOf = SymbolOf(OracleResWords, "OF");
inline constexpr TSymbol kOn = SymbolOf(OracleResWords, "ON");
inline constexpr TSymbol kOr = SymbolOf(OracleResWords, "OR");
inline constexpr TSymbol kOrder = SymbolOf(OracleResWords, "ORDER");
inline constexpr TSymbol kPctfree = SymbolOf(OracleResWords, "PCTFREE");
inline constexpr TSymbol kPublic = SymbolOf(OracleResWords, "PUBLIC");
// A type by itself with a length, and the second word of LONG RAW, which takes none.
inline constexpr TSymbol kRaw = SymbolOf(OracleResWords, "RAW");
inline constexpr TSymbol kRename = SymbolOf(OracleResWords, "RENAME");
inline constexpr TSymbol kRevoke = SymbolOf(OracleResWords, "REVOKE");
inline constexpr TSymbol kRow = SymbolOf(OracleResWords, "ROW");
inline constexpr TSymbol kRowid = SymbolOf(OracleResWords, "ROWID");
inline constexpr TSymbol kRows = SymbolOf(OracleResWords, "ROWS");
inline constexpr TSymbol kSelect = SymbolOf(OracleResWords, "SELECT");
inline constexpr TSymbol kSession = SymbolOf(OracleResWords, "SESSION");
inline constexpr TSymbol kSet = SymbolOf(OracleResWords, "SET");
inline constexpr TSymbol kSize = SymbolOf(OracleResWords, "SIZE");
inline constexpr TSymbol kSmallint = SymbolOf(OracleResWords, "SMALLINT");
inline constexpr TSymbol kStart = SymbolOf(OracleResWords, "START");
inline constexpr TSymbol kSynonym = SymbolOf(OracleResWords, "SYNONYM");
inline constexpr TSymbol kSysdate = SymbolOf(OracleResWords, "SYSDATE");
inline constexpr TSymbol kTable = SymbolOf(OracleResWords, "TABLE");
// Separates the two fields of an INTERVAL type and the old name from the new one in RENAME.
inline constexpr TSymbol kTo = SymbolOf(OracleResWords, "TO");
inline constexpr TSymbol kTrigger = SymbolOf(OracleResWords, "TRIGGER");
inline constexpr TSymbol kUid = SymbolOf(OracleResWords, "UID");
inline constexpr TSymbol kUnique = SymbolOf(OracleResWords, "UNIQUE");
inline constexpr TSymbol kUpdate = SymbolOf(OracleResWords, "UPDATE");
inline constexpr TSymbol kUser = SymbolOf(OracleResWords, "USER");
inline constexpr TSymbol kVarchar = SymbolOf(OracleResWords, "VARCHAR");
// Has its own symbol and its own field type, apart from VARCHAR. The national types such as
// NVARCHAR2 have no symbol here and are recognised by their text.
inline constexpr TSymbol kVarchar2 = SymbolOf(OracleResWords, "VARCHAR2");
inline constexpr TSymbol kView = SymbolOf(OracleResWords, "VIEW");
inline constexpr TSymbol kWhenever = SymbolOf(OracleResWords, "WHENEVER");
// In a type it introduces WITH TIME ZONE or WITH LOCAL TIME ZONE after TIMESTAMP.
inline constexpr TSymbol kWith = SymbolOf(OracleResWords, "WITH");

}  // namespace qln::ora_sy
