// The texts the InterBase/Firebird script parser writes into messages, warnings
// and log lines, word for word as users and tests know them (misspellings
// included: they are what people search their logs for).
#pragma once

#include <string_view>

namespace qln::ib_text {

// ---- Errors
inline constexpr std::string_view kUnknownStatement = "Unknown statement: ";
inline constexpr std::string_view kUnknownCreate = "Unknown CREATE statement.";
inline constexpr std::string_view kUnknownRecreate = "Unknown RECREATE statement.";
// Differs from kUnknownCreate only in the hyphen and the missing full stop. Both forms are
// searched for in logs, so they must not be merged; the three ALTER texts are kept apart in the
// same way.
inline constexpr std::string_view kUnknownCreateKeyword = "Unknown CREATE-statement";
inline constexpr std::string_view kTemporaryExpected = "TEMPORARY expected, but ";
// Starts with a space because it follows a word put after one of the "expected, but " texts.
inline constexpr std::string_view kFound = " found.";
inline constexpr std::string_view kUnknownAlter = "Unknown ALTER-statement.";
inline constexpr std::string_view kUnknownAlterKeyword = "Unknown ALTER statement.";
inline constexpr std::string_view kUnknownDDL = "Missing/unknown: DDL-statement: ";
inline constexpr std::string_view kUnknownDBToken = "Unknown token in DB-declaration.";
inline constexpr std::string_view kByDescriptorOrValue = "Must be: BY DESCRIPTOR / BY VALUE";
inline constexpr std::string_view kUnknownBlobSubType = "Unknown blob-subtype.";
// ParseAlterIndex gives this when the index name is followed by neither word; the index in the
// model then keeps its state.
inline constexpr std::string_view kActiveInactive = "Must be: ACTIVE/INACTIVE (ALTER INDEX... declaration)";
// Given once per CREATE INDEX, however many unknown words stand before INDEX: two stray words
// there still make one message.
inline constexpr std::string_view kBadIndex = "Bad INDEX definition";
// DROP in ALTER TABLE takes CONSTRAINT or a column name. After anything else the clause is skipped
// up to the next comma or terminator, and reading goes on from there.
inline constexpr std::string_view kUnknownAlterTableDrop = "Unknown ALTER TABLE <table-name> DROP statement";
inline constexpr std::string_view kUnknownSymbol = "Unknown symbol";
// Given when CONSTRAINT and its name are not followed by a key or check. CHECK and FOREIGN are
// accepted there as well, though the text names only two.
inline constexpr std::string_view kPrimaryOrUnique = "Missing: PRIMARY... or UNIQUE...";
// Covers two cases: ON COMMIT without DELETE or PRESERVE, and either of them without ROWS. In the
// second case the table's TblOnCommit is already set.
inline constexpr std::string_view kDeleteOrPreserveRows = "Must be: DELETE ROWS / PRESERVE ROWS.";
inline constexpr std::string_view kUnknownDatabaseEvent = "Unknown event for database trigger";
inline constexpr std::string_view kBeforeAfter = "Must be: BEFORE / AFTER";
inline constexpr std::string_view kGrantAdminOption = "Must be: with GRANT/ADMIN option";
inline constexpr std::string_view kDefaultValue = "DEFAUT <value> error...";
inline constexpr std::string_view kAutoDDLOnOff = "Missing: ON/OFF in \"SET AUTODDL...\"";
inline constexpr std::string_view kUnknownDescribe = "Unknown DESCRIBE statement.";
inline constexpr std::string_view kUnknownDrop = "Unknown DROP statement";
inline constexpr std::string_view kUnknownComment = "Unknown Comment-statement";
inline constexpr std::string_view kInvalidCommentText = "Invalid comment text";
// ParseReferences stops here, but the key is still filed with the rules read so far: ON DELETE
// CASCADE ON INSERT keeps the cascade.
inline constexpr std::string_view kUpdateOrDelete = "Missing: UPDATE/DELETE";
// The rule is set only once ACTION is seen, so a lone NO leaves it as it was.
inline constexpr std::string_view kMustBeAction = "Must be: ACTION";
inline constexpr std::string_view kDefaultOrNull = "Missing: DEFAULT/NULL";
// Anything but NO ACTION, CASCADE, SET DEFAULT or SET NULL ends here, RESTRICT included.
inline constexpr std::string_view kUnknownRuleAction = "Unknown action into UPDATE/DELETE rule.";
// A SET TERM that names no new terminator would leave the script without one.
inline constexpr std::string_view kNoNewTerminator = "Missing: new terminator in \"SET TERM...\"";

// ---- Errors of the body parser
inline constexpr std::string_view kBodyNotImplementedBegin = "Body parsing for DB-Obj: (";
// Closes the bracket that kBodyNotImplementedBegin opens, so change the two together.
inline constexpr std::string_view kBodyNotImplementedEnd = ") not implemented.";
inline constexpr std::string_view kNoBodyObject = "Expression / body parsing not implemented.";
inline constexpr std::string_view kNewOldOutsideTrigger = "NEW./OLD. context variable is not into trigger body.";
inline constexpr std::string_view kInvalidStatement = "Invalid statement (? assignment)";
inline constexpr std::string_view kUnknownAlterStatement = "Unknown ALTER-statement";
inline constexpr std::string_view kProcedureOrStatement = "Must be: PROCEDURE / STATEMENT.";
inline constexpr std::string_view kSelectExecuteWith = "Must be: SELECT / EXECUTE / WITH";
inline constexpr std::string_view kAutonomousExpected = "AUTONOMOUS expected, but ";
inline constexpr std::string_view kTransactionExpected = "TRANSACTION expected, but ";
inline constexpr std::string_view kUnknownSetStatement = "Unknown SET-statement";
inline constexpr std::string_view kLockOrCheckOption = "Must be: WITH LOCK / WITH CHECK OPTION";
inline constexpr std::string_view kNullsFirstLast = "Must be: NULLS FIRST / NULLS LAST (order by clause).";
inline constexpr std::string_view kInvalidPlanSymbol = "Invalid symbol in PLAN-expression: ";
inline constexpr std::string_view kNullOrDistinct = "Must be: NULL/DISTINCT FROM.";
inline constexpr std::string_view kInvalidFactorBegin = "Invalid factor in expression (";
inline constexpr std::string_view kInvalidFactorEnd = ")";
inline constexpr std::string_view kInvalidExtractPart = "Invalid <part> in EXTRACT(part FROM value) function.";
inline constexpr std::string_view kInvalidDateDiffPart = "Invalid timestamp part in DATEDIFF function.";
inline constexpr std::string_view kNestingTooDeep = "Nesting too deep.";
// What an error inside a body is prefixed with: the kind and name of the object.
inline constexpr std::string_view kPrefixProcedure = "Procedure ";
inline constexpr std::string_view kPrefixTrigger = "Trigger ";
inline constexpr std::string_view kPrefixView = "View ";
inline constexpr std::string_view kPrefixIndex = "Index ";
// A check written without CONSTRAINT and a name starts with an empty object name.
inline constexpr std::string_view kPrefixCheck = "Check-constraint ";
inline constexpr std::string_view kPrefixField = "Field ";

// ---- Warnings
inline constexpr std::string_view kDuplicateForeignKey = "Duplicate Foreign Key:";
// The quoted table name goes between this and kConvertToUnique. Then come the first key, the
// second as written, the second as a unique key, and an empty line.
inline constexpr std::string_view kDuplicatePrimaryKey = "Duplicate Primary Key, Table: ";
// The conversion is only shown: AcceptPrimaryKey returns false, and ParseConstraint then leaves
// without filing the second key.
inline constexpr std::string_view kConvertToUnique = " (convert to Unique)";
// Firebird 3 objects the model has no kind for: read, reported, left out.
inline constexpr std::string_view kNotModelled = "Not read into the model: ";

// ---- Log lines
inline constexpr std::string_view kLogDatabaseConnect = "Database connect: ";
// Written as soon as the name is read, so it comes before the lines of the table's own keys and
// checks.
inline constexpr std::string_view kLogTable = "Table: ";
inline constexpr std::string_view kLogIndex = "Index: ";
// Written only for an index the model holds, after its state has changed, so the definition shows
// the new state.
inline constexpr std::string_view kLogAlterIndex = "Alter index: ";
inline constexpr std::string_view kLogProcedure = "Procedure: ";
inline constexpr std::string_view kLogTrigger = "Trigger: ";
inline constexpr std::string_view kLogView = "View: ";
// Carries the name alone and is written before the type is read, so it appears even when the type
// then fails.
inline constexpr std::string_view kLogDomain = "Domain: ";
inline constexpr std::string_view kLogException = "Exception: ";
inline constexpr std::string_view kLogGenerator = "Generator: ";
inline constexpr std::string_view kLogExternalFunction = "External function: ";
inline constexpr std::string_view kLogGrant = "Grant: ";
inline constexpr std::string_view kLogCheck = "Check: ";
// Written with the key's caption before the search for a duplicate, and kLogForeignKey2 with its
// definition after it, so duplicate warnings fall between the two lines.
inline constexpr std::string_view kLogForeignKey1 = "Foreign key 1: ";
inline constexpr std::string_view kLogForeignKey2 = "Foreign key 2: ";
// Written before the check for an earlier primary key, so a second one is logged under this label
// too.
inline constexpr std::string_view kLogPrimaryKey = "Primary key: ";
inline constexpr std::string_view kLogUnique = "Unique: ";
inline constexpr std::string_view kLogRemoveIndex = "Remove index: ";
// Has no leading space, unlike kConvertToUnique; text placed before it on the same line must bring
// its own.
inline constexpr std::string_view kLogForConstraint = "for constraint: ";

// ---- What the warning of an object left out of the model calls it
inline constexpr std::string_view kKindFunction = "function";
inline constexpr std::string_view kKindPackage = "package";
inline constexpr std::string_view kKindPackageBody = "package body";
// Lower case and without a trailing space, so it cannot stand in for kPrefixProcedure, which is
// made to be followed by a name.
inline constexpr std::string_view kKindProcedure = "procedure";
inline constexpr std::string_view kKindTrigger = "trigger";
inline constexpr std::string_view kKindDDLPrivilege = "DDL privilege";
inline constexpr std::string_view kKindGrant = "grant";

}  // namespace qln::ib_text
