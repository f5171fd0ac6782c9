// The symbols of the DB2 keyword table (core/keywords/db2_keywords.h) by name,
// for the DB2 parser's switches. Every other word the parser knows (DROP,
// TERMINATE, the type names DATE, VARCHAR, INTEGER, ...) is an identifier,
// tested by its text.
#pragma once

#include "core/keywords/db2_keywords.h"
#include "parsers/framework/symbols.h"

namespace qln::db2_sy {

// Turns keyword spellings into compile-time constants by looking each one up in DB2ResWords
// through SymbolOf. The results are constexpr, so they can stand as case labels, as in the switch
// of TDB2Parser::ParseConstraint, and be compared with the scanner's current symbol without
// touching text. What ties a constant to the table is the spelling in quotes, not the C++ name, so
// a change to a keyword's spelling has to be made on both sides. The constants hold no state and
// do not depend on each other, so their order is free.
inline constexpr TSymbol kAdd = SymbolOf(DB2ResWords, "ADD");
inline constexpr TSymbol kAfter = SymbolOf(DB2ResWords, "AFTER");
inline constexpr TSymbol kAlias = SymbolOf(DB2ResWords, "ALIAS");
inline constexpr TSymbol kAllow = SymbolOf(DB2ResWords, "ALLOW");
inline constexpr TSymbol kAlter = SymbolOf(DB2ResWords, "ALTER");
inline constexpr TSymbol kAs = SymbolOf(DB2ResWords, "AS");
inline constexpr TSymbol kAuthorization = SymbolOf(DB2ResWords, "AUTHORIZATION");
inline constexpr TSymbol kBefore = SymbolOf(DB2ResWords, "BEFORE");
inline constexpr TSymbol kBufferPool = SymbolOf(DB2ResWords, "BUFFERPOOL");
inline constexpr TSymbol kBy = SymbolOf(DB2ResWords, "BY");
inline constexpr TSymbol kCache = SymbolOf(DB2ResWords, "CACHE");
inline constexpr TSymbol kCapture = SymbolOf(DB2ResWords, "CAPTURE");
inline constexpr TSymbol kCardinality = SymbolOf(DB2ResWords, "CARDINALITY");
inline constexpr TSymbol kChar = SymbolOf(DB2ResWords, "CHAR");  // CHAR, CHARACTER
inline constexpr TSymbol kCheck = SymbolOf(DB2ResWords, "CHECK");
inline constexpr TSymbol kCluster = SymbolOf(DB2ResWords, "CLUSTER");
inline constexpr TSymbol kCommit = SymbolOf(DB2ResWords, "COMMIT");
inline constexpr TSymbol kConnect = SymbolOf(DB2ResWords, "CONNECT");
inline constexpr TSymbol kConstraint = SymbolOf(DB2ResWords, "CONSTRAINT");
inline constexpr TSymbol kCreate = SymbolOf(DB2ResWords, "CREATE");
// Covers only the two-word registers such as CURRENT DATE. CURRENT_DATE is one word and takes
// ReadDefault's identifier branch instead.
inline constexpr TSymbol kCurrent = SymbolOf(DB2ResWords, "CURRENT");
// Shared by several clauses: DATA CAPTURE of a table, FOR BIT DATA after a type and SET DATA TYPE
// of a column. The reader has to know from its place which one it is in.
inline constexpr TSymbol kData = SymbolOf(DB2ResWords, "DATA");
inline constexpr TSymbol kDatabase = SymbolOf(DB2ResWords, "DATABASE");
inline constexpr TSymbol kDb2Sql = SymbolOf(DB2ResWords, "DB2SQL");
// Has three roles in the table parser: it opens a column's default value, with or without WITH
// before it, ends GENERATED BY DEFAULT, and names the action in ON DELETE SET DEFAULT.
inline constexpr TSymbol kDefault = SymbolOf(DB2ResWords, "DEFAULT");
inline constexpr TSymbol kDelete = SymbolOf(DB2ResWords, "DELETE");
inline constexpr TSymbol kDisallow = SymbolOf(DB2ResWords, "DISALLOW");
inline constexpr TSymbol kDouble = SymbolOf(DB2ResWords, "DOUBLE");
inline constexpr TSymbol kEach = SymbolOf(DB2ResWords, "EACH");
inline constexpr TSymbol kFile = SymbolOf(DB2ResWords, "FILE");
inline constexpr TSymbol kFor = SymbolOf(DB2ResWords, "FOR");
// Begins a constraint of the table only. A column's own foreign key starts at REFERENCES.
inline constexpr TSymbol kForeign = SymbolOf(DB2ResWords, "FOREIGN");
inline constexpr TSymbol kGenerated = SymbolOf(DB2ResWords, "GENERATED");
inline constexpr TSymbol kGrant = SymbolOf(DB2ResWords, "GRANT");
inline constexpr TSymbol kGraphic = SymbolOf(DB2ResWords, "GRAPHIC");
inline constexpr TSymbol kGroup = SymbolOf(DB2ResWords, "GROUP");
inline constexpr TSymbol kIdentity = SymbolOf(DB2ResWords, "IDENTITY");
inline constexpr TSymbol kIn = SymbolOf(DB2ResWords, "IN");
inline constexpr TSymbol kIncrement = SymbolOf(DB2ResWords, "INCREMENT");
inline constexpr TSymbol kIndex = SymbolOf(DB2ResWords, "INDEX");
inline constexpr TSymbol kInsert = SymbolOf(DB2ResWords, "INSERT");
inline constexpr TSymbol kKey = SymbolOf(DB2ResWords, "KEY");
// As a symbol it serves the table option LONG IN. The type LONG VARCHAR is found by its text in
// the type word table.
inline constexpr TSymbol kLong = SymbolOf(DB2ResWords, "LONG");
inline constexpr TSymbol kMode = SymbolOf(DB2ResWords, "MODE");
inline constexpr TSymbol kNew = SymbolOf(DB2ResWords, "NEW");
inline constexpr TSymbol kNewTable = SymbolOf(DB2ResWords, "NEW_TABLE");
inline constexpr TSymbol kNo = SymbolOf(DB2ResWords, "NO");
// Ambiguous until the next word is known: NOT NULL, NOT LOGGED, NOT ENFORCED and NOT VOLATILE
// belong to different readers. Code that may not own the clause looks ahead before it consumes
// NOT.
inline constexpr TSymbol kNot = SymbolOf(DB2ResWords, "NOT");
inline constexpr TSymbol kNull = SymbolOf(DB2ResWords, "NULL");
inline constexpr TSymbol kOf = SymbolOf(DB2ResWords, "OF");
inline constexpr TSymbol kOld = SymbolOf(DB2ResWords, "OLD");
inline constexpr TSymbol kOldTable = SymbolOf(DB2ResWords, "OLD_TABLE");
inline constexpr TSymbol kOn = SymbolOf(DB2ResWords, "ON");
inline constexpr TSymbol kOptimization = SymbolOf(DB2ResWords, "OPTIMIZATION");
inline constexpr TSymbol kOption = SymbolOf(DB2ResWords, "OPTION");
inline constexpr TSymbol kPartition = SymbolOf(DB2ResWords, "PARTITION");
inline constexpr TSymbol kPath = SymbolOf(DB2ResWords, "PATH");
inline constexpr TSymbol kPrimary = SymbolOf(DB2ResWords, "PRIMARY");
inline constexpr TSymbol kRecovery = SymbolOf(DB2ResWords, "RECOVERY");
inline constexpr TSymbol kReferences = SymbolOf(DB2ResWords, "REFERENCES");
inline constexpr TSymbol kReferencing = SymbolOf(DB2ResWords, "REFERENCING");
inline constexpr TSymbol kReset = SymbolOf(DB2ResWords, "RESET");
inline constexpr TSymbol kRestrict = SymbolOf(DB2ResWords, "RESTRICT");
inline constexpr TSymbol kRow = SymbolOf(DB2ResWords, "ROW");
inline constexpr TSymbol kSchema = SymbolOf(DB2ResWords, "SCHEMA");
inline constexpr TSymbol kSelect = SymbolOf(DB2ResWords, "SELECT");
inline constexpr TSymbol kSet = SymbolOf(DB2ResWords, "SET");
inline constexpr TSymbol kStart = SymbolOf(DB2ResWords, "START");
inline constexpr TSymbol kSystem = SymbolOf(DB2ResWords, "SYSTEM");
inline constexpr TSymbol kTable = SymbolOf(DB2ResWords, "TABLE");
inline constexpr TSymbol kTableSpace = SymbolOf(DB2ResWords, "TABLESPACE");
inline constexpr TSymbol kTo = SymbolOf(DB2ResWords, "TO");
inline constexpr TSymbol kTrigger = SymbolOf(DB2ResWords, "TRIGGER");
inline constexpr TSymbol kUnique = SymbolOf(DB2ResWords, "UNIQUE");
inline constexpr TSymbol kUpdate = SymbolOf(DB2ResWords, "UPDATE");
// A keyword and not an identifier, so ReadDefault has to name it beside kSyIdent to accept DEFAULT
// USER.
inline constexpr TSymbol kUser = SymbolOf(DB2ResWords, "USER");
inline constexpr TSymbol kUsing = SymbolOf(DB2ResWords, "USING");
inline constexpr TSymbol kView = SymbolOf(DB2ResWords, "VIEW");
inline constexpr TSymbol kWhen = SymbolOf(DB2ResWords, "WHEN");
inline constexpr TSymbol kWith = SymbolOf(DB2ResWords, "WITH");

}  // namespace qln::db2_sy
