// The texts the DB2 parser writes into messages, word for word as users and
// tests know them.
#pragma once

#include <string_view>

namespace qln::db2_text {

inline constexpr std::string_view kUnknownStatement = "Unknown statement: ";
inline constexpr std::string_view kUnknownCreate = "Unknown CREATE-statement";
inline constexpr std::string_view kUnknownAlter = "Unknown ALTER-statement";
inline constexpr std::string_view kUnknownAlterTable = "Unknown ALTER TABLE statement";
inline constexpr std::string_view kUnknownGrant = "Unknown GRANT-statement";
inline constexpr std::string_view kMustBeGrantee = "Must be: USER / GROUP / PUBLIC";
inline constexpr std::string_view kUnknownConnect = "Unknown CONNECT statement";
inline constexpr std::string_view kUnknownSet = "Unknown SET-statement";
inline constexpr std::string_view kUnknownDataType = "Unknown DataType: ";
inline constexpr std::string_view kUnknownSymbol = "Unknown symbol: ";
inline constexpr std::string_view kUnknownConstraint = "Unknown CONSTRAINT ";
inline constexpr std::string_view kMustBeUpdateDelete = "Must be: UPDATE / DELETE";
inline constexpr std::string_view kUnknownAction = "Unknown action for FK";
inline constexpr std::string_view kMustBeTiming = "Must be: NO CASCADE DBEFORE / AFTER";
inline constexpr std::string_view kMustBeEvent = "Must be: INSERT/ UPDATE / DELETE";
// "CREATE SEQUENCE at line 12 read to its terminator: nothing of it is held in the model"
inline constexpr std::string_view kNotModelledAt = " at line ";
inline constexpr std::string_view kNotModelledEnd = " read to its terminator: nothing of it is held in the model";
// ALTER TABLE ADD COLUMN on a table the script did not create.
inline constexpr std::string_view kColumnOfUnknownTable = "Column of a table not in the model left out: ";

// ErrMsg's prefix while a stored text is read.
inline constexpr std::string_view kPrefixProcedure = "Procedure ";
inline constexpr std::string_view kPrefixTrigger = "Trigger ";
inline constexpr std::string_view kPrefixView = "View ";
inline constexpr std::string_view kPrefixIndex = "Index ";
inline constexpr std::string_view kPrefixCheck = "Check-constraint ";
inline constexpr std::string_view kPrefixField = "Field ";

}  // namespace qln::db2_text
