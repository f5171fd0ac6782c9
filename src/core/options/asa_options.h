// SQL Anywhere options: comparison switch, database properties and the server
// options of one component.
#pragma once

#include <cstdint>
#include <string>

#include "core/vocabulary/server_versions.h"

namespace qln {

// Clear and the member initializer state the same default; change both together. The class is
// meant for deriving, hence the virtual destructor and Assign.
class TASACompareOptions {
 public:
  TASACompareOptions() = default;
  virtual ~TASACompareOptions() = default;
  TASACompareOptions(const TASACompareOptions&) = default;
  TASACompareOptions& operator=(const TASACompareOptions&) = default;

  virtual void Assign(const TASACompareOptions& source);
  void Clear();

  // Memberwise, so a field added here takes part in the comparison without further code.
  bool operator==(const TASACompareOptions&) const = default;

  bool CaseSensitiveIdentifiers = false;  // carried, copied and stored only
};

// Value type for the database properties; copying gives independent strings.
class TASADatabaseOptions {
 public:
  // Clear runs after the member initializers and overrides them, so a default changed only at the
  // field has no effect.
  TASADatabaseOptions() { Clear(); }
  virtual ~TASADatabaseOptions() = default;
  TASADatabaseOptions(const TASADatabaseOptions&) = default;
  TASADatabaseOptions& operator=(const TASADatabaseOptions&) = default;

  // Rests on the defaulted assignment, so a new field is copied automatically, whereas Clear lists
  // its fields by hand and must be extended.
  virtual void Assign(const TASADatabaseOptions& source);  // copies all five
  void Clear();

  bool operator==(const TASADatabaseOptions&) const = default;

  bool QuotedIdentifier = true;
  bool AnsiNull = true;
  std::string DefaultCollation;
  std::int32_t Statistics = 0;
  std::string Date_Order;
};

// Holds the version and both option objects by value, so a copy shares nothing with its source.
class TASAServerOptions {
 public:
  TASAServerOptions() { Clear(); }
  virtual ~TASAServerOptions() = default;
  TASAServerOptions(const TASAServerOptions&) = default;
  TASAServerOptions& operator=(const TASAServerOptions&) = default;

  virtual void Assign(const TASAServerOptions& source);  // version and both nested objects
  void Clear();

  // Equal only when the version and both nested objects are equal.
  bool operator==(const TASAServerOptions&) const = default;

  TASAServerVersionType SQLServerVersion = TASAServerVersionType::st_ASA9;

  // Gives access to the nested object itself: changes made through the reference take effect here
  // at once.
  TASACompareOptions& ASACompareOptions() { return asa_compare_options_; }
  const TASACompareOptions& ASACompareOptions() const { return asa_compare_options_; }
  // Copies the values in; references handed out earlier stay valid and see the new values.
  void SetASACompareOptions(const TASACompareOptions& value) { asa_compare_options_.Assign(value); }

  TASADatabaseOptions& ASADatabaseOptions() { return asa_database_options_; }
  const TASADatabaseOptions& ASADatabaseOptions() const { return asa_database_options_; }
  void SetASADatabaseOptions(const TASADatabaseOptions& value) { asa_database_options_.Assign(value); }

 private:
  TASACompareOptions asa_compare_options_;    // owned for this object's life
  TASADatabaseOptions asa_database_options_;  // owned for this object's life
};

}  // namespace qln
