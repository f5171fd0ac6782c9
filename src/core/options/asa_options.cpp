/*
 * Copies and resets the SQL Anywhere option objects; the server options pass both operations on to
 * their two nested objects.
 */
#include "core/options/asa_options.h"

namespace qln {

void TASACompareOptions::Assign(const TASACompareOptions& source) {
  if (&source == this) return;
  TASACompareOptions::operator=(source);
}

void TASACompareOptions::Clear() {
  CaseSensitiveIdentifiers = false;
}

void TASADatabaseOptions::Assign(const TASADatabaseOptions& source) {
  if (&source == this) return;
  TASADatabaseOptions::operator=(source);
}

// The constructor also calls this, so these values are the starting defaults.
void TASADatabaseOptions::Clear() {
  QuotedIdentifier = true;
  AnsiNull = true;
  DefaultCollation.clear();
  Statistics = 0;
  Date_Order.clear();
}

void TASAServerOptions::Assign(const TASAServerOptions& source) {
  if (&source == this) return;
  // Copied piece by piece so that each nested object goes through its own virtual Assign.
  SQLServerVersion = source.SQLServerVersion;
  asa_compare_options_.Assign(source.asa_compare_options_);
  asa_database_options_.Assign(source.asa_database_options_);
}

void TASAServerOptions::Clear() {
  SQLServerVersion = TASAServerVersionType::st_ASA9;
  asa_compare_options_.Clear();
  asa_database_options_.Clear();
}

}  // namespace qln
