// The texts the SQL Anywhere parser writes into messages, word for word as
// users and tests know them (spellings included).
#pragma once

#include <string_view>

namespace qln::asa_text {

inline constexpr std::string_view kUnknownDdl = "Missing/Unknown: DDL-statement ";
inline constexpr std::string_view kMustBeDeletePreserve = "Must be: DELETE / PRESERVE";
inline constexpr std::string_view kUnknownDatatype = "Unknown datatype: ";
inline constexpr std::string_view kDefaultError = "DEFAUT ";
inline constexpr std::string_view kDefaultErrorEnd = " error";
inline constexpr std::string_view kMustBeIdent = "Must be: <IDENT>";
inline constexpr std::string_view kMustBeSetNullDefault = "Mest be: SET NULL / SET DEFAULT";
inline constexpr std::string_view kUnknownFkAction = "Unknown/Invalid FK-action";
inline constexpr std::string_view kMustBeOnUpdateDelete = "Must be: ON UPDATE/ON DELETE";
inline constexpr std::string_view kMustBeOnOff = "Must be: ON / OFF";
inline constexpr std::string_view kMustBeTiming = "Must be: BEFORE / AFTER / RESOLVE";
inline constexpr std::string_view kMustBeEvent = "Must be: INSERT / UPDATE / DELETE";
inline constexpr std::string_view kMustBeForEach = "Must be: FOR EACH ROW / FOR EACH STATEMENT";
inline constexpr std::string_view kMustBeProcFunc = "Must be: PROCEDURE / FUNCTION";
inline constexpr std::string_view kUnknownGrant = "Unknown GRANT-statement";
inline constexpr std::string_view kUnknownComment = "Invalid/Unknown COMMENT-statement";
inline constexpr std::string_view kUnknownCreate = "Unknown CREATE-statement";
inline constexpr std::string_view kUnknownAlterTable = "Unknown ALTER TABLE statement";
inline constexpr std::string_view kUnknownAlter = "Unknown ALTER-statement";
inline constexpr std::string_view kUnknownDrop = "Unknown DROP statement: ";
inline constexpr std::string_view kMustBeDomain = "Must be: DOMAIN / DATATYPE";
inline constexpr std::string_view kMustBeStart = "Must be: START TIME / BETWEEN";
inline constexpr std::string_view kMustBeUnits = "Must be: HOURS / MINUTES / SECONDS";
inline constexpr std::string_view kMustBeLocation = "Must be: CONSOLIDATED / REMOTE / ALL";
inline constexpr std::string_view kMustBeTypeHandler = "Must be: TYPE / HANDLER";

// Prefixes of errors met while a catalogue text is read.
inline constexpr std::string_view kPrefixProcedure = "Procedure ";
inline constexpr std::string_view kPrefixTrigger = "Trigger ";
inline constexpr std::string_view kPrefixView = "View ";
inline constexpr std::string_view kPrefixIndex = "Index ";
inline constexpr std::string_view kPrefixCheck = "Check-constraint ";
inline constexpr std::string_view kPrefixField = "Field ";

// Warnings: a statement on a kind the model does not hold, read to its end.
inline constexpr std::string_view kNotHeld = "Not held in the model, read to its end: ";
inline constexpr std::string_view kAtLine = " (line ";
inline constexpr std::string_view kAtLineEnd = ")";

// Log line of a comment read with the comment log on.
inline constexpr std::string_view kLogComment = "Comment: ";

}  // namespace qln::asa_text
