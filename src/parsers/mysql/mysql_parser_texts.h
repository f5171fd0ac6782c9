// The texts the MySQL parser writes into messages and logs.
#pragma once

#include <string_view>

namespace qln::mysql_text {

// Holds the fixed pieces of messages and log lines as compile-time string views. Many are only a
// beginning: the parser copies the piece into a std::string and appends a symbol, a name or a
// definition, so the spaces at the ends belong to the text. Complete ones, like the text for a
// missing ACTION, go to ErrMsg as they are.
inline constexpr std::string_view kInvalidCreate = "Invalid/Unknown CREATE-statement.";
inline constexpr std::string_view kInvalidDrop = "Invalid DROP-statement (";
inline constexpr std::string_view kInvalidSet = "Unknown/Invalid SET-statement.";
inline constexpr std::string_view kInvalidSetNames = "Unknown/Invalid SET NAMES-statement.";
inline constexpr std::string_view kInvalidSetCharSet = "Unknown/Invalid SET CHARACTER SET-statement.";
// ReadColumnType appends the symbol's name and the word in upper case, then returns without
// reading a length or attributes.
inline constexpr std::string_view kInvalidFieldType = "Invalid field-type: ";
inline constexpr std::string_view kDefaultError = "DEFAUT ";
// Follows a symbol's name, hence the leading space.
inline constexpr std::string_view kDefaultErrorEnd = " error...";
inline constexpr std::string_view kMissingUpdateDelete = "Missing: UPDATE/DELETE";
inline constexpr std::string_view kMustBeAction = "Must be: ACTION";
inline constexpr std::string_view kMissingDefaultNull = "Missing: DEFAULT/NULL";
// Ends the reading of the key's rules, so this rule is not stored; after a wrong word behind SET
// or NO the rule is stored as no action.
inline constexpr std::string_view kUnknownAction = "Unknown action into UPDATE/DELETE rule.";
inline constexpr std::string_view kInvalidAlter = "Unknown/Invalid symbol in ALTER: ";
inline constexpr std::string_view kMustBeBeforeAfter = "Must be: BEFORE / AFTER";
inline constexpr std::string_view kMissingDefinerInvoker = "Missing: DEFINER / INVOKER";
// "Statement at line N read to its terminator: WORD"
inline constexpr std::string_view kSkippedStatement = "Statement at line ";
inline constexpr std::string_view kSkippedStatementEnd = " read to its terminator: ";
// Goes out as a warning: the columns and keys read before it stay in the table.
inline constexpr std::string_view kPartitionsLeftOut = "Partitioning not compared, table read without it: ";

inline constexpr std::string_view kLogTable = "Table: ";
inline constexpr std::string_view kLogView = "View: ";
inline constexpr std::string_view kLogTrigger = "Trigger: ";
inline constexpr std::string_view kLogFunction = "Function: ";
inline constexpr std::string_view kLogProcedure = "Procedure: ";
// Unique keys are logged under this too, since they are filed as unique indexes.
inline constexpr std::string_view kLogIndex = "Index: ";
inline constexpr std::string_view kLogPrimaryKey = "Primary Key: ";
inline constexpr std::string_view kLogForeignKey = "Foreign Key: ";
inline constexpr std::string_view kLogReferences = "References: ";
inline constexpr std::string_view kLogCheck = "Check: ";

inline constexpr std::string_view kPrefixProcedure = "Procedure ";
inline constexpr std::string_view kPrefixTrigger = "Trigger ";
inline constexpr std::string_view kPrefixView = "View ";
inline constexpr std::string_view kPrefixIndex = "Index ";
inline constexpr std::string_view kPrefixCheck = "Check-constraint ";
inline constexpr std::string_view kPrefixField = "Field ";

}  // namespace qln::mysql_text
