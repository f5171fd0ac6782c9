// The messages only the Sybase ASE parser gives; the T-SQL family's are in
// parsers/mssql/mssql_parser_texts.h.
#pragma once

#include <string_view>

namespace qln::ase_text {

inline constexpr std::string_view kUnknownDisk = "Unknown DISK statement";
inline constexpr std::string_view kMustBeHeaderProperty = "Must be: HEADER / PROPERTY";
inline constexpr std::string_view kMissingDatabaseName = "Missing database-name";

}  // namespace qln::ase_text
