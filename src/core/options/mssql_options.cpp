/*
 * Copies and resets the SQL Server settings. The server options pass both operations on to their
 * nested comparison and database objects, each of which keeps one value of its own through a
 * clear.
 */
#include "core/options/mssql_options.h"

namespace qln {

void TMSSQLCompareOptions::Assign(const TMSSQLCompareOptions& source) {
  if (&source == this) return;
  TMSSQLCompareOptions::operator=(source);
}

void TMSSQLCompareOptions::Clear() {
  IgnoreFileGroup = false;
  IgnoreSysName = true;
  CaseSensitiveIdentifiers = false;
}

void TMSSQLDatabaseOptions::Assign(const TMSSQLDatabaseOptions& source) {
  if (&source == this) return;
  TMSSQLDatabaseOptions::operator=(source);
}

void TMSSQLDatabaseOptions::Clear() {
  Collation.clear();
  AnsiNullDefault = false;
  AnsiNullsEnabled = false;
  QuotedIdentifiersEnabled = false;
  RecursiveTriggersEnabled = false;
  Version = 0;
}

void TMSSQLServerOptions::Assign(const TMSSQLServerOptions& source) {
  if (&source == this) return;
  SQLServerVersion = source.SQLServerVersion;
  DBCharSet = source.DBCharSet;
  Collation = source.Collation;
  mssql_compare_options_.Assign(source.mssql_compare_options_);
  mssql_database_options_.Assign(source.mssql_database_options_);
}

// The constructor calls this as well. The two values the nested clears skip, UpdateColumnPosition
// and CompatibilityLevel, therefore get their starting values from their member initializers.
void TMSSQLServerOptions::Clear() {
  SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2000;
  DBCharSet.clear();
  Collation.clear();
  mssql_database_options_.Clear();
  mssql_compare_options_.Clear();
}

}  // namespace qln
