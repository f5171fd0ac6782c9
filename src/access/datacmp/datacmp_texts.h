// The texts the table-data comparer writes into logs, messages and scripts,
// word for word as users, log readers and tests know them.
#pragma once

#include <string_view>

namespace qln::datacmp_text {

// ---- Preconditions
inline constexpr std::string_view kMasterNotAssigned =
    "TTableDataComparer: Master connection not assigned...";
inline constexpr std::string_view kTargetNotAssigned =
    "TTableDataComparer: Target connection not assigned...";
// The compiler joins the two adjacent literals with nothing between them, so the space after "the"
// at the end of the first piece is what separates the two words.
inline constexpr std::string_view kImmediateWithoutTarget =
    "TTableDataComparer: UpdateImmediately needs a target connection: there is no database to run the "
    "statements on.";
// The texts for data, key and exclude fields come in pairs: the Count text states which lists
// differ in length, the Fix text names the two properties that hold them. Keep both in step when a
// property is renamed.
inline constexpr std::string_view kDataFieldsCount =
    "The number of data fields in Master and Target do not match.";
inline constexpr std::string_view kDataFieldsFix =
    "Please correct: TableOptionsMaster.DataFields, TableOptionsTarget.DataFields properties.";
inline constexpr std::string_view kKeyFieldsCount =
    "The number of key fields in Master and Target do not match.";
inline constexpr std::string_view kKeyFieldsFix =
    "Please correct: TableOptionsMaster.KeyFields, TableOptionsTarget.KeyFields properties.";
inline constexpr std::string_view kExcludeFieldsCount =
    "The number of exclude fields in Master and Target do not match.";
inline constexpr std::string_view kExcludeFieldsFix =
    "Please correct: TableOptionsMaster.ExcludeFields, TableOptionsTarget.ExcludeFields properties.";

// ---- Connections
inline constexpr std::string_view kConnectingTarget = "Connecting to target-database...: ";
// Ends in a colon and a space, so that a name can follow directly; kConnected below is a whole
// sentence and takes nothing after it.
inline constexpr std::string_view kConnectingMaster = "Connecting to master-database...: ";
inline constexpr std::string_view kConnected = "Connecting: Successfull...";
inline constexpr std::string_view kDisconnectedTarget = "Disconnecting from target database: Ok.";
inline constexpr std::string_view kDisconnectedMaster = "Disconnecting from master database: Ok.";
inline constexpr std::string_view kErrors = "Errors: ";

// ---- Field lists
inline constexpr std::string_view kNoDataFields = "There are no data-fields for comparison. Table: ";
inline constexpr std::string_view kNoKeyFields = "There are no key-fields for comparison. Table: ";
// The leading space parts this from a table name written before it, as in "Table: ORDERS Database:
// SALES"; kDatabaseLine has no such space and can therefore open a line.
inline constexpr std::string_view kDatabase = " Database: ";
inline constexpr std::string_view kTable = "Table: ";
// Begins with a space because it closes a sentence after a name: kTable, "ORDERS" and this piece
// read "Table: ORDERS not exists."
inline constexpr std::string_view kNotExists = " not exists.";
inline constexpr std::string_view kDatabaseLine = "Database: ";
// The dialect's name fits between this piece and kNoDiscoveryEnd, which is why one ends and the
// other begins with a space.
inline constexpr std::string_view kNoDiscovery = "Columns of a table cannot be discovered for the dialect ";
inline constexpr std::string_view kNoDiscoveryEnd =
    " outside the ADO layer: give the data fields and key fields.";
// Three pieces around two numbers. With 5 and 4 they read "The master select gives 5 fields, the
// target select 4: both must give the same fields in the same order."
inline constexpr std::string_view kFieldCountBegin = "The master select gives ";
inline constexpr std::string_view kFieldCountMiddle = " fields, the target select ";
inline constexpr std::string_view kFieldCountEnd = ": both must give the same fields in the same order.";
// Takes two type names, for example "master integer, target text" with the words that FamilyName
// gives.
inline constexpr std::string_view kFamiliesBegin = "Fields of different types cannot be compared: master ";
inline constexpr std::string_view kFamiliesMiddle = ", target ";

// ---- The merge
inline constexpr std::string_view kSelectMaster = "Select-SQL for master table:";
inline constexpr std::string_view kSelectTarget = "Select-SQL for target table:";
// The side's word for the gap between kOrderBegin and kOrderTable: "The rows of the " + "master" +
// " table " and then the table's name.
inline constexpr std::string_view kOrderMaster = "master";
inline constexpr std::string_view kOrderTarget = "target";
inline constexpr std::string_view kOrderBegin = "The rows of the ";
inline constexpr std::string_view kOrderTable = " table ";
// One of two endings for the same beginning. This one suits a key met twice, such as "repeat the
// key 7"; kOrderBack with kOrderAfter suits a key that goes backwards, such as "come out of key
// order: 3 after 7".
inline constexpr std::string_view kOrderRepeated = " repeat the key ";
inline constexpr std::string_view kOrderBack = " come out of key order: ";
inline constexpr std::string_view kOrderAfter = " after ";
// Starts with the full stop that ends the sentence before it, so the key must be written directly
// in front, without punctuation of its own.
inline constexpr std::string_view kOrderEnd =
    ". The comparison stopped and its statements were withdrawn: its select must give each key once, in "
    "ascending "
    "order.";
inline constexpr std::string_view kEqual = "Equal: ";
inline constexpr std::string_view kInserted = "Inserted: ";
inline constexpr std::string_view kUpdated = "Updated: ";
inline constexpr std::string_view kDeleted = "Deleted: ";
inline constexpr std::string_view kAll = "All: ";

// ---- Values and statements
inline constexpr std::string_view kNoLiteralBegin = "No SQL literal for the value of field ";
// Opens a bracket that only kKeyOf closes, so the two must be used together: "field PRICE (type
// ftFloat), table ORDERS, key 7: the statement is left out."
inline constexpr std::string_view kNoLiteralType = " (type ";
inline constexpr std::string_view kKeyOf = "), table ";
inline constexpr std::string_view kKey = ", key ";
inline constexpr std::string_view kStatementLeftOut = ": the statement is left out.";
inline constexpr std::string_view kEncodingBegin = "The script's encoding cannot hold a character of table ";
inline constexpr std::string_view kRowsChangedBegin = "The statement on table ";
// The statement's row count goes between this piece and kRowsChangedEnd, as in "changed 3 rows
// instead of one".
inline constexpr std::string_view kRowsChangedMiddle = " changed ";
inline constexpr std::string_view kRowsChangedEnd = " rows instead of one; it was undone.";
inline constexpr std::string_view kParamsMismatch = "The statement's parameters do not match its values: ";

// ---- BLOB side file
inline constexpr std::string_view kNoBlobFileName = "BlobFileName is not specified. Cann't save BLOBs.";
inline constexpr std::string_view kBlobFileTooLarge =
    "The BLOB file passes 4 GiB, more than a data script's BLOB references can address: ";
inline constexpr std::string_view kRowsLeftOutBegin =
    "Rows left out because their BLOB values could not be saved: ";

}  // namespace qln::datacmp_text
