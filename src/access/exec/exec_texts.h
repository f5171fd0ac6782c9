// The texts the script executors write into logs and error messages, word for
// word as users, log readers and tests know them.
#pragma once

#include <string_view>

namespace qln::exec_text {

// ---- Run
inline constexpr std::string_view kScriptEmpty = "Update script is empty.";
inline constexpr std::string_view kConnectionNotAssigned = "): Connection property not assigned.";
inline constexpr std::string_view kUpdating = "Updating target database...";
inline constexpr std::string_view kBreakOnError = "< Break on Error! >";
inline constexpr std::string_view kTerminated = "< Script execution terminated! >";
inline constexpr std::string_view kExecutedErrorsBegin = "< Script executed: ";
inline constexpr std::string_view kExecutedErrorsEnd = " errors... >";
inline constexpr std::string_view kExecutedOk = "< Script executed succesfully! >";
inline constexpr std::string_view kSkipping = "< Skipping statement >";
inline constexpr std::string_view kSkippingComment = "< Skipping comment >";
inline constexpr std::string_view kSkippedLinePrefix = "// ";

// ---- Statements
inline constexpr std::string_view kExecSQL = "< Exec SQL >";
inline constexpr std::string_view kUpdateDescription = "< Update Description >";
inline constexpr std::string_view kUpdateDescriptionShort = "<Update Description>";
inline constexpr std::string_view kDisconnected = "Disconnected from database...";
inline constexpr std::string_view kConnect = "Connect: ";
inline constexpr std::string_view kDisconnect = "Disconnect: ";
inline constexpr std::string_view kDialect = "Dialect: ";
inline constexpr std::string_view kDBCharSet = " DBCharSet: ";
inline constexpr std::string_view kReConnect = "ReConnect...";
inline constexpr std::string_view kCannotConnect = "Cannot connect to database ";
inline constexpr std::string_view kCannotCreateDatabase = "Cann't create database.";
// After the server's text when a data statement failed where no savepoint could
// keep the transaction: "<n> earlier data statement(s) since the last commit were undone."
inline constexpr std::string_view kUndoneBegin = "The transaction was rolled back: ";
inline constexpr std::string_view kUndoneEnd =
    " earlier data statement(s) since the last commit were undone.";
inline constexpr std::string_view kNoDescriptionUpdate = "No system-table update for the description of ";

// ---- Blob side file of data scripts
inline constexpr std::string_view kNoScriptFileName = "ScriptFileName not specified (for BlobFile).";
inline constexpr std::string_view kBlobFileNotFound = "BlobFile not found: ";
inline constexpr std::string_view kBlobFileNotOpened = "BlobFile cannot be opened: ";
inline constexpr std::string_view kBlobReadFailed = "BlobFile read failed for parameter ";

// ---- Loading a script
inline constexpr std::string_view kLoading = "Loading script...";
inline constexpr std::string_view kLoaded = "Script loaded.";
inline constexpr std::string_view kLoadedCount = "Script loaded: ";
inline constexpr std::string_view kLoadedCountEnd = " statements";
inline constexpr std::string_view kNoParserBegin = "): Scripts of ";
inline constexpr std::string_view kNoParserEnd =
    " cannot be loaded: no script parser for this dialect is built in.";

}  // namespace qln::exec_text
