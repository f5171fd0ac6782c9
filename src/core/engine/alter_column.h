// The in-place alteration of columns of tables both sides have. The pass
// (AlterTableFields, compare_passes.h) walks the column pairs and hands every
// pair whose definitions differ to the alterer of the engine's dialect.
//
// m is the master column (the definition wanted), t the target column (the
// definition present). The InterBase/Firebird alterer changes a column with
// ALTER COLUMN ... TYPE where the server can, and through the system tables
// RDB$FIELDS and RDB$RELATION_FIELDS where it cannot (InterBase 4 and 5,
// narrowing conversions, defaults, character sets, collations, blob
// attributes). Firebird 3 refuses every write to a system table, so for it the
// alterer writes the DDL Firebird 3 has for the change, or a comment saying the
// change was not made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/vocabulary/dialect_text.h"

namespace qln {

class TQuillon;
class TTblData;
class TFldData;

// Whether a column of oldFld's type can take newFld's type: 1 without loss, 0
// when the types are the same, -1 otherwise. A column based on a domain counts
// as its domain's data type (1 when the domain is not found); NUMERIC and
// DECIMAL count as their storage type; differing array dimensions give -1.
int CompareFieldTypes(const TFldData& newFld, const TFldData& oldFld);

// The comment written in place of a change Firebird 3 has neither DDL for nor
// lets the system tables take: "Not changed: Firebird 3 refuses updates of
// system tables (what)", then a line with what was wanted when given. Columns
// and domains say it alike.
std::string NotOnFirebird3Text(std::string_view what, std::string_view wanted);

// ---- InterBase/Firebird (ib_alter_column.cpp)
// The literals of the alterers' statements, the system-table updates among them.
namespace ib_alter {
inline std::string Lit(std::string_view text) {
  return DBQuotedStr(text, TDatabaseType::dbInterBase);
}
inline std::string Num(std::int64_t n) {
  return std::to_string(n);
}
}  // namespace ib_alter

// Writes the statements that turn TFld into MFld. Changed is raised when a
// change headed by its own comment was written (the pass closes the group).
void IBAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, bool& Changed, TFldData& TFld);
// ALTER TABLE ... ALTER COLUMN ... TYPE, with what depends on the column taken
// apart first; a conversion the server cannot make becomes a comment.
void IBAlterColumnType(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld);
// The type change written into RDB$FIELDS and RDB$RELATION_FIELDS; on Firebird 3
// a comment instead.
void IBSysTablesAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld);

// ---- The other dialects, one file each. A change a server cannot make in
// place is written as a comment, never forced.

// MS SQL (mssql_alter_column.cpp): ALTER COLUMN for type, collation and
// nullability, ADD DEFAULT ... FOR, ADD/DROP ROWGUIDCOL; a computed column is
// dropped and added again.
void MSSQLAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld);
// Whether MS SQL converts a column of TFld's type to MFld's in place (the
// server's table of implicit and explicit conversions ALTER COLUMN takes).
bool MSSQLCanConvert(const TFldData& MFld, const TFldData& TFld);

// MySQL (mysql_alter_column.cpp): MODIFY COLUMN with the whole new definition
// and the column's comment.
void MySQLAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld);
// The target's columns moved into the master's order with MODIFY COLUMN ...
// FIRST / AFTER, before the pairs are compared (tables with the same number
// of columns).
void MySQLFixColumnOrder(TQuillon& Quillon, TTblData& MTable, TTblData& TTable);

// PostgreSQL (pg_alter_column.cpp): ALTER COLUMN ... TYPE, SET/DROP DEFAULT,
// SET/DROP NOT NULL, in that order.
void PGSQLAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld);
// Oracle (oracle_alter_column.cpp): MODIFY for type and default. Nullability
// is the NOT NULL constraints' business; a difference is only listed.
void OracleAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld);
// SQL Anywhere (asa_alter_column.cpp): MODIFY for type, nullability and a
// changed default, ALTER ... SET/DROP DEFAULT for one added or removed.
void ASAAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld);
// Sybase ASE (ase_alter_column.cpp): only the default, with REPLACE.
void ASEAlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld);
// DB2 (db2_alter_column.cpp): no statement; the difference is listed in the
// warnings.
void DB2AlterColumn(TQuillon& Quillon, TTblData& Table, TFldData& MFld, TFldData& TFld);

}  // namespace qln
