// The texts the PostgreSQL parser writes into messages and logs, word for word
// as users and tests know them.
#pragma once

#include <string_view>

namespace qln::pg_text {

// Errors.
inline constexpr std::string_view kUnknownCreate = "Unknown/Invalid CREATE-statement.";
inline constexpr std::string_view kUnknownAlter = "Unknown/Invalid ALTER statement.";
inline constexpr std::string_view kUnknownAlterTable = "Unknown symbol in ALTER TABLE...";
inline constexpr std::string_view kUnknownAlterTableAdd = "Unknown symbol in ALTER TABLE ADD...: ";
inline constexpr std::string_view kUnknownDrop = "Unknown DROP-statement.";
inline constexpr std::string_view kUnknownSetNames = "Unknown/Invalid SET NAMES-statement.";
inline constexpr std::string_view kUnknownSetCharSet = "Unknown/Invalid SET CHARACTER SET-statement.";
inline constexpr std::string_view kMissingUpdateDelete = "Missing: UPDATE/DELETE";
inline constexpr std::string_view kMustBeAction = "ACTION";
inline constexpr std::string_view kMissingDefaultNull = "Missing: DEFAULT/NULL";
inline constexpr std::string_view kUnknownAction = "Unknown action into UPDATE/DELETE rule.";
inline constexpr std::string_view kMustBeSequenceNo = "MINVALUE / MAXVALUE / CYCLE";
inline constexpr std::string_view kMissingDefaultValue = "Missing: DEFAULT value";
inline constexpr std::string_view kMustBeRenameOwner = "Must be: RENAME/OWNER.";

// Prefixes of errors met while a stored object text is read again.
inline constexpr std::string_view kPrefixProcedure = "Procedure ";
inline constexpr std::string_view kPrefixTrigger = "Trigger ";
inline constexpr std::string_view kPrefixView = "View ";
inline constexpr std::string_view kPrefixIndex = "Index ";
inline constexpr std::string_view kPrefixCheck = "Check-constraint ";
inline constexpr std::string_view kPrefixField = "Field ";

// Warnings: what a script says that the model does not keep. Each names what
// is lost; the message's position is the line of the clause.
inline constexpr std::string_view kNotHeldStatement = "Not held in the model, statement skipped: ";
inline constexpr std::string_view kNotHeldClause = "Not held in the model: ";
inline constexpr std::string_view kOfTable = " of table ";
inline constexpr std::string_view kOfColumn = " of column ";
inline constexpr std::string_view kOfSequence = " of sequence ";
inline constexpr std::string_view kOfIndex = " of index ";
inline constexpr std::string_view kOfView = " of view ";
inline constexpr std::string_view kOfDomain = " of domain ";
inline constexpr std::string_view kOfSchema = " of schema ";
inline constexpr std::string_view kReadAsPlainTable = " (read as a plain table)";
inline constexpr std::string_view kIndexLeftOut = " (the index is left out)";
inline constexpr std::string_view kKeyKept = " (the key is kept without it)";
inline constexpr std::string_view kSequenceBounds = " (its bounds are kept)";
inline constexpr std::string_view kOldNameKept = " (the old name is kept)";

// Log lines.
inline constexpr std::string_view kLogTable = "Table: ";
inline constexpr std::string_view kLogIndex = "Index: ";
inline constexpr std::string_view kLogPrimaryKey = "Primary Key: ";
inline constexpr std::string_view kLogUnique = "Unique: ";
inline constexpr std::string_view kLogForeignKey = "Foreign key: ";
inline constexpr std::string_view kLogCheck = "Check constraint: ";

}  // namespace qln::pg_text
