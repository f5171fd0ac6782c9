// Sybase ASE options: comparison switches, database properties (with the set of
// database options the server reports) and the server options of one component.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/vocabulary/server_versions.h"

namespace qln {

class TASECompareOptions {
 public:
  TASECompareOptions() = default;
  virtual ~TASECompareOptions() = default;
  TASECompareOptions(const TASECompareOptions&) = default;
  TASECompareOptions& operator=(const TASECompareOptions&) = default;

  virtual void Assign(const TASECompareOptions& source);  // copies all four
  void Clear();

  bool operator==(const TASECompareOptions&) const = default;

  bool IgnoreFileGroup = false;           // file-group and storage clauses stay out of the model
  bool IgnoreSysName = true;              // carried only
  bool CaseSensitiveIdentifiers = false;  // false: names are upper-cased into the model
  bool CompareDBOptions = true;           // the script header compares the database option sets
};

class TASEDatabaseOptions {
 public:
  TASEDatabaseOptions() = default;
  virtual ~TASEDatabaseOptions() = default;
  TASEDatabaseOptions(const TASEDatabaseOptions&) = default;
  TASEDatabaseOptions& operator=(const TASEDatabaseOptions&) = default;

  virtual void Assign(const TASEDatabaseOptions& source);  // every value, ASEDBOptions included
  void Clear();                                            // keeps ASEDBOptions

  // The option's name as the server's option procedure (sp_dboption) knows it.
  static std::string_view DBOptionStr(TASEDBOption aOption);

  bool operator==(const TASEDatabaseOptions&) const = default;

  std::string ServerVersion;
  std::int32_t DbSize = 0;
  std::int32_t LogSize = 0;
  std::string DbOptions;
  std::string Db_Size;
  std::string DbOwner;
  std::string DbCreated;
  std::string Collation;
  bool AnsiNullDefault = false;
  bool AnsiNullsEnabled = false;
  bool QuotedIdentifiersEnabled = false;
  bool RecursiveTriggersEnabled = false;
  std::int32_t Version = 0;
  TASEDBOptions ASEDBOptions;
};

class TASEServerOptions {
 public:
  TASEServerOptions() { Clear(); }
  virtual ~TASEServerOptions() = default;
  TASEServerOptions(const TASEServerOptions&) = default;
  TASEServerOptions& operator=(const TASEServerOptions&) = default;

  virtual void Assign(const TASEServerOptions& source);  // version and both nested objects
  void Clear();

  bool operator==(const TASEServerOptions&) const = default;

  TASEServerVersionType SQLServerVersion = TASEServerVersionType::st_ASE12;

  TASECompareOptions& ASECompareOptions() { return ase_compare_options_; }
  const TASECompareOptions& ASECompareOptions() const { return ase_compare_options_; }
  void SetASECompareOptions(const TASECompareOptions& value) { ase_compare_options_.Assign(value); }

  TASEDatabaseOptions& ASEDatabaseOptions() { return ase_database_options_; }
  const TASEDatabaseOptions& ASEDatabaseOptions() const { return ase_database_options_; }
  void SetASEDatabaseOptions(const TASEDatabaseOptions& value) { ase_database_options_.Assign(value); }

 private:
  TASECompareOptions ase_compare_options_;    // owned for this object's life
  TASEDatabaseOptions ase_database_options_;  // owned for this object's life
};

}  // namespace qln
