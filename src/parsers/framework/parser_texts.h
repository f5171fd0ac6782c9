// The texts the parser framework writes into messages and logs, word for word as
// users and tests know them.
#pragma once

#include <string_view>

namespace qln::parser_text {

inline constexpr std::string_view kInvalidChar = "Invalid char in source text: ";
inline constexpr std::string_view kMissing = "Missing: ";
inline constexpr std::string_view kMissingTerm = "<TERM>";
// A statement that starts with no word the dialect parser knows.
inline constexpr std::string_view kMissingDDL = "Missing: DDL-statement. <Proc: ParseText>";
inline constexpr std::string_view kMustBe = "Must be: ";
inline constexpr std::string_view kParser = "Parser ";
inline constexpr std::string_view kDeadlock = " deadlock.";
inline constexpr std::string_view kErrorPrefix = "Error: ";
inline constexpr std::string_view kScript = "Script: ";
inline constexpr std::string_view kLine = " Line:";
inline constexpr std::string_view kPos = " Pos:";
inline constexpr std::string_view kParseFile = "Parse file: ";
inline constexpr std::string_view kParseScript = "Parse Script: ";
inline constexpr std::string_view kExpression = "Expression: ";
inline constexpr std::string_view kCannotOpenFile = "Cannot open file ";
// Constructs that run to the end of the text: "<what> beginning at line L, column C is never closed."
inline constexpr std::string_view kUnclosedString = "String";
inline constexpr std::string_view kUnclosedComment = "Comment";
inline constexpr std::string_view kUnclosedExpression = "Parenthesis";
inline constexpr std::string_view kUnclosedBegin = " beginning at line ";
inline constexpr std::string_view kUnclosedColumn = ", column ";
inline constexpr std::string_view kUnclosedEnd = " is never closed.";
// Past kNestingLimit levels of blocks in one statement, in the parsers that
// count them (the InterBase/Firebird body parser has the same text and limit).
inline constexpr int kNestingLimit = 1000;
inline constexpr std::string_view kNestingTooDeep = "Nesting too deep.";

}  // namespace qln::parser_text
