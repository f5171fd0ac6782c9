// MS SQL Server options: comparison switches, the database properties read from
// the catalogue, and the server options of one component.
#pragma once

#include <cstdint>
#include <string>

#include "core/vocabulary/server_versions.h"

namespace qln {

class TMSSQLCompareOptions {
 public:
  TMSSQLCompareOptions() = default;
  virtual ~TMSSQLCompareOptions() = default;
  TMSSQLCompareOptions(const TMSSQLCompareOptions&) = default;
  TMSSQLCompareOptions& operator=(const TMSSQLCompareOptions&) = default;

  virtual void Assign(const TMSSQLCompareOptions& source);  // copies all four
  void Clear();                                             // keeps UpdateColumnPosition, the user's choice

  bool operator==(const TMSSQLCompareOptions&) const = default;

  bool IgnoreFileGroup = false;           // file-group and storage clauses stay out of the model
  bool IgnoreSysName = true;              // carried and copied only
  bool CaseSensitiveIdentifiers = false;  // false: names are upper-cased into the model
  bool UpdateColumnPosition = false;      // write column-order changes
};

class TMSSQLDatabaseOptions {
 public:
  TMSSQLDatabaseOptions() = default;
  virtual ~TMSSQLDatabaseOptions() = default;
  TMSSQLDatabaseOptions(const TMSSQLDatabaseOptions&) = default;
  TMSSQLDatabaseOptions& operator=(const TMSSQLDatabaseOptions&) = default;

  virtual void Assign(const TMSSQLDatabaseOptions& source);  // copies all seven
  void Clear();                                              // keeps CompatibilityLevel

  bool operator==(const TMSSQLDatabaseOptions&) const = default;

  std::string Collation;
  bool AnsiNullDefault = false;
  bool AnsiNullsEnabled = false;
  bool QuotedIdentifiersEnabled = false;
  bool RecursiveTriggersEnabled = false;
  std::int32_t Version = 0;
  std::int32_t CompatibilityLevel = 0;
};

class TMSSQLServerOptions {
 public:
  TMSSQLServerOptions() { Clear(); }
  virtual ~TMSSQLServerOptions() = default;
  TMSSQLServerOptions(const TMSSQLServerOptions&) = default;
  TMSSQLServerOptions& operator=(const TMSSQLServerOptions&) = default;

  // Copies version, character set, collation and both nested objects.
  virtual void Assign(const TMSSQLServerOptions& source);
  void Clear();

  bool operator==(const TMSSQLServerOptions&) const = default;

  std::string DBCharSet;
  std::string Collation;  // database default collation; column collations compare against it
  TMSSQLServerVersionType SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2000;

  TMSSQLCompareOptions& MSSQLCompareOptions() { return mssql_compare_options_; }
  const TMSSQLCompareOptions& MSSQLCompareOptions() const { return mssql_compare_options_; }
  void SetMSSQLCompareOptions(const TMSSQLCompareOptions& value) { mssql_compare_options_.Assign(value); }

  TMSSQLDatabaseOptions& MSSQLDatabaseOptions() { return mssql_database_options_; }
  const TMSSQLDatabaseOptions& MSSQLDatabaseOptions() const { return mssql_database_options_; }
  void SetMSSQLDatabaseOptions(const TMSSQLDatabaseOptions& value) { mssql_database_options_.Assign(value); }

 private:
  TMSSQLCompareOptions mssql_compare_options_;    // owned for this object's life
  TMSSQLDatabaseOptions mssql_database_options_;  // owned for this object's life
};

}  // namespace qln
