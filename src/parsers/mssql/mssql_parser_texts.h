// The texts the T-SQL parser writes into messages and logs, word for word as
// users and tests know them.
#pragma once

#include <string_view>

namespace qln::tsql_text {

// Errors of the scanner, the batch loop and the one-line statements.
inline constexpr std::string_view kUnterminatedBracket = "Unterminated bracket Identifier";
// A text that ends in a colon and a blank is a prefix: the detail goes right after it, with no
// blank added. Append views to a std::string with +=, as ScanBang does for its message; the
// standard library has no operator+ for a string and a view before C++26.
inline constexpr std::string_view kUnknownStatement = "Unknown statement: ";
inline constexpr std::string_view kUnknownDDL = "Missing / unknown: DDL-statement: ";
// The words in angle brackets are literal text here, not places to fill in. They match the
// scanner's Ident and StrVal: a double-quoted text counts as an identifier when quoted_ident_ is
// on, and a hex literal arrives as a string value.
inline constexpr std::string_view kMustBeIdentOrString = "Must be: <Ident> / <StrVal>";
inline constexpr std::string_view kMustBeTrueFalseString = "Must be: TRUE / FALSE / <StrVal>";
// Differs from the next text by the full stop alone. Folding the two into one constant would
// change the wording of one of the messages.
inline constexpr std::string_view kMustBeOnOffDot = "Must be: ON / OFF.";
inline constexpr std::string_view kMustBeOnOff = "Must be: ON / OFF";
inline constexpr std::string_view kUnknownIsolationLevel = "Unknown transaction isolation level";
inline constexpr std::string_view kUnknownSet = "Unknown SET-statement.";

// Errors of bodies: expressions, queries and statements.
inline constexpr std::string_view kNestingTooDeep = "Nesting too deep.";
// The parenthesis stays open, so the code that builds the message has to add the detail and then
// the closing one.
inline constexpr std::string_view kUnknownFactor = "Unknown/Invalid factor in expression (";
inline constexpr std::string_view kMustBeNullDistinct = "Must be: NULL/DISTINCT FROM.";
inline constexpr std::string_view kMustBePredicate =
    "Must be: IS/IN/EXISTS/SINGULAR/LIKE/BETWEEN/STARTING/CONTAINING.";
inline constexpr std::string_view kMustBeCubeRollup = "Must be: CUBE / ROLLUP";
inline constexpr std::string_view kUnknownComputeAggregate = "Unknown aggregate function in COMPUTE-clause";
inline constexpr std::string_view kUnknownQueryHint = "Unknown <query_hint>";
inline constexpr std::string_view kMustBeXmlDirective = "Must be: BINARY BASE54 / TYPE / ROOT [ ('RootName') ]";
inline constexpr std::string_view kMustBeXmlMode = "Must be: RAW / AUTO / EXPLICIT / PATH";
inline constexpr std::string_view kMustBeBrowseXml = "Must be: BROWSE / XML";
inline constexpr std::string_view kUnknownTableSource = "Unknown <table-source> in FROM-clause";
inline constexpr std::string_view kUnknownInsert = "Unknown INSERT-statement";
// The same words as kUnknownStatement, but with a capital S in "Statement": only a comparison that
// minds case tells the two messages apart.
inline constexpr std::string_view kUnknownBlockStatement = "Unknown Statement: ";
inline constexpr std::string_view kMustBeEnd = "Must be: END";
inline constexpr std::string_view kRaisErrorLoop = "RaisError loop";
inline constexpr std::string_view kMustBeLoginUserCaller = "Must be: LOGIN / USER / CALLER";
inline constexpr std::string_view kMustBeDelayTime = "Must be: DELAY/TIME / (...)";

// Errors of the schema statements.
inline constexpr std::string_view kUnknownCreate = "Unknown CREATE-statement: ";
inline constexpr std::string_view kUnknownAlter = "Unknown/Invalid ALTER-statement";
inline constexpr std::string_view kUnknownDrop = "Unknown DROP-statement";
// Ends in an open parenthesis as kUnknownFactor does, so the closing one again falls to the code
// that completes the message.
inline constexpr std::string_view kUnknownGrant = "Unknown GRANT statement (";
inline constexpr std::string_view kMustBeWithFrom = "Must be: WITH / FROM";
inline constexpr std::string_view kMustBeLoginCertificateKey = "Must be: LOGIN / CERTIFICATE / ASYMMETRIC KEY";
inline constexpr std::string_view kMustBeSchemaCollectionIndex = "Must be: SCHEMA COLLECTION / INDEX";
inline constexpr std::string_view kUnknownViewOption = "Unknown view option: ";
inline constexpr std::string_view kMustBeForAfterInstead = "Must be: FOR / AFTER / INSTEAD OF";
inline constexpr std::string_view kUnknownDataType = "Unknown DataType: ";
// A whole text, unlike kUnknownDataType before it: with no colon or blank at the end, a length
// appended here would stick to the last word.
inline constexpr std::string_view kUnknownDataLength = "Unknown data-length";
inline constexpr std::string_view kMustBeLockScheme = "Must be: DATAROWS / DATAPAGES / ALLPAGES";
inline constexpr std::string_view kUnknownConstraintDecl =
    "Unknown constraint declaration (PRIMARY/FOREIGN/UNIQUE).";
inline constexpr std::string_view kUnknownFkAction = "Unknown action for FK";
inline constexpr std::string_view kMustBeUpdateDelete = "Must be: UPDATE / DELETE";
inline constexpr std::string_view kUnknownIndexOption = "Unknown WITH-option for index-keys";
inline constexpr std::string_view kMustBeFileGroup = "Must be: FileGroup/DEFAULT.";
inline constexpr std::string_view kUnknownAlterDrop = "Unknown ALTER TABLE ... DROP statement";
inline constexpr std::string_view kMustBeCheckNoCheck = "Must be: CHECK / NOCHECK.";
inline constexpr std::string_view kUnknownConstraint = "Unknown constraint.";
inline constexpr std::string_view kMustBeAllIdent = "Must be: ALL / <Ident>";
inline constexpr std::string_view kUnknownAlterTable = "Unknown ALTER TABLE statement.";
inline constexpr std::string_view kRuleNotFound = "Rule not found: ";
// A middle piece: its first blank parts it from the name in front, its last one from the rule
// behind. With T1 and R1 it reads "T1 not found for rule: R1".
inline constexpr std::string_view kNotFoundForRule = " not found for rule: ";
inline constexpr std::string_view kTableField = "Table field: ";
inline constexpr std::string_view kUserDataType = "User data type: ";

// Prefixes of errors met while a stored object text is read again.
inline constexpr std::string_view kPrefixProcedure = "Procedure ";
// Like the other prefixes of this group it ends in a blank and has no colon, so a name can follow
// at once, as in "Procedure P1". Any mark between that name and the error text has to be added
// separately.
inline constexpr std::string_view kPrefixTrigger = "Trigger ";
inline constexpr std::string_view kPrefixView = "View ";
inline constexpr std::string_view kPrefixIndex = "Index ";
inline constexpr std::string_view kPrefixCheck = "Check-constraint ";
inline constexpr std::string_view kPrefixField = "Field ";

// Warnings: what a script says that the model does not hold. Each names what
// is lost; the message's position is the line of the statement or clause.
inline constexpr std::string_view kNotHeld = "Not held in the model: ";
inline constexpr std::string_view kFilteredIndex = "filtered index ";
inline constexpr std::string_view kColumnstoreIndex = "columnstore index ";
inline constexpr std::string_view kIndexLeftOut = " (the index is left out)";
inline constexpr std::string_view kTableType = "table type ";
inline constexpr std::string_view kAssemblyType = "CLR type ";
inline constexpr std::string_view kTypeLeftOut = " (the type is left out)";
// Has no ending of the "left out" kind, unlike the index and type pieces: the text speaks of the
// options, not of losing the table.
inline constexpr std::string_view kTableOptions = "table options of ";
// Types of SQL Server 2008 the model has no type for: a column of one is
// typed by the name (the parser's and the catalogue reader's alike).
inline constexpr std::string_view kTypesByName[] = {"TIME",        "DATETIME2", "DATETIMEOFFSET",
                                                    "HIERARCHYID", "GEOGRAPHY", "GEOMETRY"};
// The first of three pieces with two names between them. For TIME and a column C1 they give "Type
// TIME of column C1 read by its name: its precision is not compared".
inline constexpr std::string_view kTypeByName = "Type ";
inline constexpr std::string_view kOfColumn = " of column ";
inline constexpr std::string_view kTypeByNameEnd = " read by its name: its precision is not compared";
// A statement this parser does not read into the model yet; its batch ends it.
inline constexpr std::string_view kNotReadStatement = "Statement not read into the model: ";
inline constexpr std::string_view kSkippedStatement =
    "Statement not read into the model, skipped to the end of its batch: ";

// Log lines.
inline constexpr std::string_view kLogTable = "Table: ";
inline constexpr std::string_view kLogView = "View: ";
inline constexpr std::string_view kLogProcedure = "Procedure: ";
inline constexpr std::string_view kLogFunction = "Function: ";
inline constexpr std::string_view kLogTrigger = "Trigger: ";
inline constexpr std::string_view kLogConstraint = "Constraint: ";
inline constexpr std::string_view kLogIndex = "Index: ";
// The lower-case "index" keeps these lines out of a case-sensitive search for kLogIndex.
inline constexpr std::string_view kLogXmlIndex = "Xml index: ";
inline constexpr std::string_view kLogCreateType = "Create type: ";
inline constexpr std::string_view kLogAddType = "sp_addtype: ";
inline constexpr std::string_view kLogRule = "Rule: ";
inline constexpr std::string_view kLogDefault = "Default: ";
inline constexpr std::string_view kLogBindRule = "sp_bindrule: ";
// Stands between the two names of a binding and brings both blanks, as in "sp_bindrule: R1 to T1".
inline constexpr std::string_view kLogBindTo = " to ";

}  // namespace qln::tsql_text
