// The texts the readers write into logs and messages, word for word as users,
// log readers and tests know them.
#pragma once

#include <string_view>

namespace qln::reader_text {

// ---- Catalogue readers: class name + kExtract + the complaint
inline constexpr std::string_view kExtract = ".ExtractDatabase(): ";
inline constexpr std::string_view kConnectionNotAssigned = "Connection property not assigned.";
inline constexpr std::string_view kConnectionTypeNotSpecified = "ConnectionType in Connection not specified.";
inline constexpr std::string_view kDBStructureNotAssigned = "DBStructure not assigned.";
inline constexpr std::string_view kCannotConnect = "Cannot connect to database ";
inline constexpr std::string_view kNoQuery = "The connection makes no query.";
inline constexpr std::string_view kNoBodyParserBegin = "Stored texts of ";
inline constexpr std::string_view kNoBodyParserEnd =
    " cannot be parsed: no script parser for this dialect is built in.";
// Both families: a run stopped by the Terminate command.
inline constexpr std::string_view kTerminated =
    "Terminated by the user: the model holds only what was read before the stop.";

// ---- Catalogue readers: log lines and step captions
inline constexpr std::string_view kExtracting = "Extracting ";
inline constexpr std::string_view kExtractingEnd = "...";
inline constexpr std::string_view kFullLogPrefix = "---";
inline constexpr std::string_view kParsingBodies = "Parsing bodies...";
inline constexpr std::string_view kLinking = "Linking dependencies...";
inline constexpr std::string_view kStarting = "Starting";
inline constexpr std::string_view kFinished = "Finished";

// ---- Script readers
inline constexpr std::string_view kScriptDBStructureNotAssigned = "DBStructure not assigned. (";
inline constexpr std::string_view kScriptFileNamesEmpty = "ScriptFileName(s) is empty. (";
inline constexpr std::string_view kClassNameEnd = ") ";
inline constexpr std::string_view kFileNotFound = "File not found: ";
inline constexpr std::string_view kScriptNotLoaded = "Script not load: ";
inline constexpr std::string_view kNoScriptParserBegin = "Scripts of ";
inline constexpr std::string_view kNoScriptParserEnd =
    " cannot be read: no script parser for this dialect is built in.";

}  // namespace qln::reader_text
