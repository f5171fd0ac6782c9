// The texts the Oracle parser writes into messages and logs, word for word as
// users and tests know them.
#pragma once

#include <string_view>

namespace qln::ora_text {

// Errors.
inline constexpr std::string_view kUnknownStatement = "Unknown statement: ";
// The colon and space at the end leave the message open for the text that completes it. The
// messages that close with a full stop stand alone.
inline constexpr std::string_view kUnknownDdl = "Missing / unknown: DDL-statement: ";
inline constexpr std::string_view kMustBeDoubleQuote = "Must be: double quote in obj/field name";
// Differs from the next text only by its hyphen. They are two strings on purpose of comparison:
// folding them into one would change a message that is known word for word.
inline constexpr std::string_view kUnknownCreate = "Unknown CREATE-statement.";
inline constexpr std::string_view kUnknownCreateWord = "Unknown CREATE statement.";
inline constexpr std::string_view kUnknownCreatePublic = "Unknown CREATE PUBLIC... statement.";
// The same hyphen pair as for CREATE. Keep both spellings when editing either.
inline constexpr std::string_view kUnknownAlter = "Unknown ALTER-statement.";
inline constexpr std::string_view kUnknownAlterWord = "Unknown ALTER statement.";
inline constexpr std::string_view kUnknownDrop = "Unknown DROP-statement.";
// Differs from the text above in the small letters of "drop" as well as in the hyphen, so a
// case-sensitive comparison tells them apart.
inline constexpr std::string_view kUnknownDropWord = "Unknown drop statement.";
inline constexpr std::string_view kUnknownDropPublic = "Unknown DROP PUBLIC...";
inline constexpr std::string_view kUnknownComment = "Unknown COMMENT-statement.";
inline constexpr std::string_view kMustBeTiming = "Must be: BEFORE / AFTER / INSTEAD OF";
inline constexpr std::string_view kUnknownSequence = "Unknown SEQUENCE declaration.";
inline constexpr std::string_view kMustBeAsIsUnder = "Must be: AS / IS / UNDER.";
inline constexpr std::string_view kMustBeIdentPoint = "Must be: <Ident>.";
inline constexpr std::string_view kUnknownType = "Unknown TYPE-statement.";
inline constexpr std::string_view kUnknownMember = "Unknown MEMBER declaration.";
inline constexpr std::string_view kMustBeProcFunc = "Must be: PROCEDURE / FUNCTION.";
// First half of a sentence whose second half is the next constant. The name goes between them
// without added blanks, since this half ends in a space and the other begins with one.
inline constexpr std::string_view kAlteredTypeBegin = "Altered Type: ";
inline constexpr std::string_view kAlteredTypeEnd = " not exists.";
inline constexpr std::string_view kTypeDeclaredBegin = "Data type: ";
inline constexpr std::string_view kTypeDeclaredEnd = " already declared.";
inline constexpr std::string_view kUnknownTableSpaceObject = "Unknown db-object for TABLESPACE.";
// Reported when ORGANIZATION is followed by none of the three. EXTERNAL is accepted by the table
// grammar but earns a warning.
inline constexpr std::string_view kMustBeOrganization = "Must be: HEAP / INDEX / EXTERNAL";
inline constexpr std::string_view kUnknownOnCommit = "Unknown ON COMMIT declaration.";
// Reported when the word after DEFAULT, or after an operator within the default, cannot start a
// value, as in DEFAULT NOT NULL.
inline constexpr std::string_view kUnknownDefault = "Unknown default-value.";
// Reported when a column carries a CONSTRAINT clause but no table name is known to file the
// constraint under.
inline constexpr std::string_view kNoColumn = "fld = nil";
// Used when the unexpected symbol is a plain identifier. A keyword or a sign in the same place
// gives the longer text below.
inline constexpr std::string_view kUnknownConstraint = "Unknown constraint.";
inline constexpr std::string_view kUnknownConstraintDecl =
    "Unknown constraint declaration (PRIMARY / FOREIGN / UNIQUE / CHECK / NOT NULL).";
// The three rule messages follow the stages of reading ON DELETE SET NULL: this one for the event
// after ON, the next for what follows SET, the third for an unknown action.
inline constexpr std::string_view kMissingRuleEvent = "Missing: UPDATE/DELETE in constraint rule.";
inline constexpr std::string_view kMissingRuleAction = "Missing: DEFAULT/NULL in constraint rule.";
inline constexpr std::string_view kUnknownRule = "Unknown Constraint declaration (ON rule).";
inline constexpr std::string_view kMustBeDeferred = "Must be: IMMEDIATE / DEFERRED";
inline constexpr std::string_view kUnknownAlterTableAdd = "Unknown ALTER TABLE ADD... statement.";
inline constexpr std::string_view kUnknownAlterTableDrop = "Unknown ALTER TABLE DROP... statement.";
inline constexpr std::string_view kUnknownAlterTableModify = "Unknown ALTER TABLE MODIFY... statement.";
inline constexpr std::string_view kUnknownAlterTable = "Unknown ALTER TABLE statement.";
// A catalogue text the server gave empty: the object would be read without
// what the text holds (a table without columns, which a comparison would take
// for a table whose columns are all to be dropped).
inline constexpr std::string_view kEmptyText = "The server gave no definition text for it.";

// Prefixes of errors met while a catalogue text is read.
inline constexpr std::string_view kPrefixProcedure = "Procedure ";
// Like the other prefixes it ends in a space, so that what follows can be joined on directly.
inline constexpr std::string_view kPrefixTrigger = "Trigger ";
inline constexpr std::string_view kPrefixView = "View ";
inline constexpr std::string_view kPrefixIndex = "Index ";
inline constexpr std::string_view kPrefixCheck = "Check-constraint ";
inline constexpr std::string_view kPrefixField = "Field ";
inline constexpr std::string_view kPrefixTable = "Table ";
inline constexpr std::string_view kPrefixType = "Type ";
inline constexpr std::string_view kPrefixPackage = "Package ";

// Warnings: what a script says that the model does not hold. Each names the
// kind (or clause) and its line.
inline constexpr std::string_view kNotHeld = "Not held in the model, read to its end: ";
inline constexpr std::string_view kNotHeldClause = "Not held in the model: ";
inline constexpr std::string_view kOfTable = " of table ";
// Opens the parenthesis that kAtLineEnd closes. The two must be used together, with the line
// number between them.
inline constexpr std::string_view kAtLine = " (line ";
inline constexpr std::string_view kAtLineEnd = ")";
inline constexpr std::string_view kNameTaken = ": another object has that name; the old name is kept";
// The index name follows. It describes a whole statement that is skipped, because the index is not
// filed.
inline constexpr std::string_view kExpressionIndex = "index on expressions ";
inline constexpr std::string_view kSchemaTrigger = "trigger on SCHEMA or DATABASE ";

// Log lines.
inline constexpr std::string_view kLogView = "View: ";
inline constexpr std::string_view kLogTrigger = "Trigger: ";
inline constexpr std::string_view kLogProcedure = "Procedure: ";
inline constexpr std::string_view kLogFunction = "Function: ";
inline constexpr std::string_view kLogPackage = "Package: ";
inline constexpr std::string_view kLogType = "Type: ";
inline constexpr std::string_view kLogSequence = "Sequence: ";
inline constexpr std::string_view kLogRole = "Role: ";
inline constexpr std::string_view kLogGrant = "Grant: ";
inline constexpr std::string_view kLogTable = "Table: ";
// Followed by the definition of the constraint rather than its name, since a constraint may have
// no name of its own. The index line below does the same.
inline constexpr std::string_view kLogConstraint = "Constraint: ";
inline constexpr std::string_view kLogIndex = "Index: ";

}  // namespace qln::ora_text
