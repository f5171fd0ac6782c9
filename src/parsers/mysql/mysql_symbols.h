// The symbols of the MySQL keyword table (core/keywords/mysql_keywords.h) by
// name, for the MySQL parser's switches. Synonyms share a symbol.
#pragma once

#include "parsers/framework/symbols.h"

namespace qln::mysql_sy {

// Gives the parser the numbers it compares the current symbol Sy with. They run without a gap from
// 30 to 100 and have to agree with the keyword table, or one word would be taken for another.
// ReadDefaultLiteral relies on the run: a symbol from kInt to kZeroFill without a case of its own
// becomes a default value by its text. Words with no number here, such as CHECK, are told apart by
// their text.
inline constexpr TSymbol kInt = 30;  // INT, INTEGER
// The symbol does not tell BOOL from TINYINT, so ReadColumnType compares the word as well and
// gives BOOL a precision of 1.
inline constexpr TSymbol kTinyInt = 31;  // BOOL, TINYINT
inline constexpr TSymbol kAdd = 32;
inline constexpr TSymbol kAlter = 33;
inline constexpr TSymbol kAs = 34;
inline constexpr TSymbol kBigInt = 35;
// A column type in first place; after a type, as in CHAR(10) BINARY, it sets the Binary flag
// instead.
inline constexpr TSymbol kBinary = 36;
inline constexpr TSymbol kBit = 37;
inline constexpr TSymbol kDecimal = 38;  // DEC, DECIMAL
inline constexpr TSymbol kBlob = 39;
inline constexpr TSymbol kChar = 40;  // CHAR, CHARACTER
inline constexpr TSymbol kCall = 41;
inline constexpr TSymbol kCascade = 42;
inline constexpr TSymbol kCollate = 43;
inline constexpr TSymbol kConstraint = 44;
// ReadDefaultLiteral steps over it, so DEFAULT _utf8mb4'a' is read like DEFAULT 'a'.
inline constexpr TSymbol kCharsetIntro = 45;  // _utf8mb4 before a literal
inline constexpr TSymbol kCreate = 46;
inline constexpr TSymbol kDatabase = 47;
inline constexpr TSymbol kDate = 48;
inline constexpr TSymbol kDateTime = 49;
inline constexpr TSymbol kDefault = 50;
inline constexpr TSymbol kDelete = 51;
inline constexpr TSymbol kDouble = 52;
inline constexpr TSymbol kDrop = 53;
inline constexpr TSymbol kEnum = 54;
inline constexpr TSymbol kExists = 55;
inline constexpr TSymbol kFloat = 56;
inline constexpr TSymbol kForeign = 57;
inline constexpr TSymbol kFrom = 58;
inline constexpr TSymbol kFullText = 59;
inline constexpr TSymbol kIf = 60;
inline constexpr TSymbol kIndex = 61;
inline constexpr TSymbol kInsert = 62;
inline constexpr TSymbol kInto = 63;
inline constexpr TSymbol kKey = 64;
inline constexpr TSymbol kLongBlob = 65;
inline constexpr TSymbol kLongText = 66;
inline constexpr TSymbol kMediumBlob = 67;
inline constexpr TSymbol kMediumInt = 68;
inline constexpr TSymbol kMediumText = 69;
inline constexpr TSymbol kNational = 70;
inline constexpr TSymbol kNot = 71;
inline constexpr TSymbol kNull = 72;
inline constexpr TSymbol kNumeric = 73;
inline constexpr TSymbol kOn = 74;
inline constexpr TSymbol kOr = 75;
inline constexpr TSymbol kPrecision = 76;
inline constexpr TSymbol kPrimary = 77;
inline constexpr TSymbol kReal = 78;
inline constexpr TSymbol kReferences = 79;
inline constexpr TSymbol kReplace = 80;
inline constexpr TSymbol kRestrict = 81;
inline constexpr TSymbol kSelect = 82;
// Its place decides the meaning: a column type, the second word of CHARACTER SET, or the start of
// SET NULL and SET DEFAULT.
inline constexpr TSymbol kSet = 83;
inline constexpr TSymbol kSmallInt = 84;
inline constexpr TSymbol kSpatial = 85;
inline constexpr TSymbol kSql = 86;
inline constexpr TSymbol kTable = 87;
inline constexpr TSymbol kTemporary = 88;
inline constexpr TSymbol kText = 89;
inline constexpr TSymbol kTime = 90;
inline constexpr TSymbol kTinyBlob = 91;
inline constexpr TSymbol kTinyText = 92;
inline constexpr TSymbol kUnique = 93;
inline constexpr TSymbol kUnsigned = 94;
inline constexpr TSymbol kUpdate = 95;
inline constexpr TSymbol kUse = 96;
inline constexpr TSymbol kVarBinary = 97;
inline constexpr TSymbol kVarchar = 98;
inline constexpr TSymbol kYear = 99;
// Upper bound of the range test in ReadDefaultLiteral; a keyword numbered above it would end in
// the error branch there.
inline constexpr TSymbol kZeroFill = 100;

}  // namespace qln::mysql_sy
