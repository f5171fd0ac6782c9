// The base symbols, the same in every dialect (0 and 1 and the first keyword
// number live with the keyword tables).
#pragma once

#include "core/keywords/res_word.h"  // TSymbol, kSyEOF, kSyIdent, kSyFirstKeyword

namespace qln {

inline constexpr TSymbol kSyFloat = 2;          // a number with a point: FloatVal
inline constexpr TSymbol kSyString = 3;         // a quoted text: StrVal, StrQuoteCh
inline constexpr TSymbol kSyInteger = 4;        // a number without a point: IntVal, StrVal
inline constexpr TSymbol kSyLParen = 5;         // (
inline constexpr TSymbol kSyRParen = 6;         // )
inline constexpr TSymbol kSyComma = 7;          // ,
inline constexpr TSymbol kSyMinus = 8;          // -
inline constexpr TSymbol kSyPlus = 9;           // +
inline constexpr TSymbol kSyStar = 10;          // *
inline constexpr TSymbol kSySlash = 11;         // /
inline constexpr TSymbol kSyTerm = 12;          // the current statement terminator
inline constexpr TSymbol kSySemicolon = 13;     // ; when it is not the terminator
inline constexpr TSymbol kSyEqual = 14;         // =
inline constexpr TSymbol kSyDot = 15;           // .
inline constexpr TSymbol kSyColon = 16;         // :
inline constexpr TSymbol kSyConcat = 17;        // ||
inline constexpr TSymbol kSyLess = 18;          // <
inline constexpr TSymbol kSyGreater = 19;       // >
inline constexpr TSymbol kSyLessEqual = 20;     // <=
inline constexpr TSymbol kSyGreaterEqual = 21;  // >=
inline constexpr TSymbol kSyNotEqual = 22;      // <> and !=
inline constexpr TSymbol kSyDoubleEqual = 23;   // ==
inline constexpr TSymbol kSyLBracket = 24;      // [
inline constexpr TSymbol kSyRBracket = 25;      // ]
inline constexpr TSymbol kSyAt = 26;            // @
inline constexpr TSymbol kSyBackslash = 27;     // backslash
inline constexpr TSymbol kSyPercent = 28;       // %
inline constexpr TSymbol kSyAmpersand = 29;     // &

}  // namespace qln
