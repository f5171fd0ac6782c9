// InterBase/Firebird options: comparison switches, the database properties the
// server reports, and the server options of one component, which also render the
// fragments that open an InterBase/Firebird script (SET NAMES, SET SQL DIALECT,
// CONNECT, CREATE DATABASE and the database-information comment).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/options/connection_options.h"
#include "core/vocabulary/dialect_text.h"
#include "core/vocabulary/server_versions.h"
#include "core/vocabulary/types.h"

namespace qln {

class TIBCompareOptions {
 public:
  TIBCompareOptions() = default;
  virtual ~TIBCompareOptions() = default;
  TIBCompareOptions(const TIBCompareOptions&) = default;
  TIBCompareOptions& operator=(const TIBCompareOptions&) = default;

  virtual void Assign(const TIBCompareOptions& source);  // copies all ten
  // Resets the switches but keeps ModifySystemTables, GenerateCOMMIT and
  // AllowDataTypeConversion: those are the user's choices about how far a script
  // may go, not per-comparison state.
  void Clear();

  bool operator==(const TIBCompareOptions&) const = default;

  bool DbCharsetCompare = false;   // compare the databases' default character sets
  bool FldCharsetCompare = false;  // a column's or domain's character set counts as a difference
  TUpdateDescriptionType UpdateDescriptionMode = TUpdateDescriptionType::udSysTables;
  bool ModifySystemTables = false;       // carried and copied only
  bool GenerateCOMMIT = false;           // "COMMIT WORK" after DDL; else "SET AUTODDL ON" in the header
  bool UseRECONNECT = true;              // a reconnect point is "RECONNECT", else the CONNECT text
  bool AllowDataTypeConversion = false;  // type changes ALTER cannot make go through the system tables
  bool UpdateFieldPosition = true;
  bool ExtractOnlyComparedObjects = true;
  bool IgnoreIBEObjects = true;  // leave out objects whose name begins "IBE$"
};

// Database properties as the server reports them.
class TIBDatabaseOptions {
 public:
  TIBDatabaseOptions() = default;
  virtual ~TIBDatabaseOptions() = default;
  TIBDatabaseOptions(const TIBDatabaseOptions&) = default;
  TIBDatabaseOptions& operator=(const TIBDatabaseOptions&) = default;

  virtual void Assign(const TIBDatabaseOptions& source);  // copies all twelve
  void Clear();

  // The database-information comment of a script header; empty when neither a
  // version text nor an ODS version is known.
  std::string Def() const;

  bool operator==(const TIBDatabaseOptions&) const = default;

  std::string ServerVersion;
  std::string ServerImplementation;
  std::int32_t ODSMajorVersion = 0;
  std::int32_t ODSMinorVersion = 0;
  std::int32_t PageSize = 0;
  std::int32_t ForcedWrites = 0;  // non-zero: on
  std::int32_t SweepInterval = 0;
  std::int32_t ReadOnly = 0;    // non-zero: read-only
  std::int32_t NumBuffers = 0;  // cache pages
  std::int32_t DBImplementationNo = 0;
  std::int32_t DBImplementationClass = 0;
  std::int32_t DBSQLDialect = 0;
};

// The InterBase/Firebird options of one component. The nested compare and
// database options live as long as this object; setting them copies the values in.
class TIBServerOptions {
 public:
  TIBServerOptions() = default;
  virtual ~TIBServerOptions() = default;
  TIBServerOptions(const TIBServerOptions&) = default;
  TIBServerOptions& operator=(const TIBServerOptions&) = default;

  // Copies version, dialect, character set and both nested objects. Accepts every
  // descendant (comparer, executor, table-data comparer, engine options).
  virtual void Assign(const TIBServerOptions& source);
  // Keeps SQLServerVersion: the version is a property of the server in use, not
  // of what was read last. Sets dialect 3, empties the character set and clears
  // the nested objects.
  void Clear();

  bool operator==(const TIBServerOptions&) const = default;

  TIBSQLServerVersionType SQLServerVersion = TIBSQLServerVersionType::st_FireBird_15;
  TIBSQLDialectType SQLDialect = 3;

  const std::string& DBCharSet() const { return db_char_set_; }
  // Stored upper-cased (character-set names are ASCII).
  void SetDBCharSet(std::string_view value);
  // The default character set as the server names it: a script that sets
  // none makes a database whose catalogue says NONE, so both are "NONE".
  std::string DBCharSetName() const { return db_char_set_.empty() ? std::string("NONE") : db_char_set_; }

  TIBCompareOptions& IBCompareOptions() { return ib_compare_options_; }
  const TIBCompareOptions& IBCompareOptions() const { return ib_compare_options_; }
  void SetIBCompareOptions(const TIBCompareOptions& value) { ib_compare_options_.Assign(value); }

  TIBDatabaseOptions& IBDatabaseOptions() { return ib_database_options_; }
  const TIBDatabaseOptions& IBDatabaseOptions() const { return ib_database_options_; }
  void SetIBDatabaseOptions(const TIBDatabaseOptions& value) { ib_database_options_.Assign(value); }

  // True when the database uses the system-table layout of ODS 10 and later:
  // ODS major version 10 or more, or a server of InterBase 6 or later.
  bool ODS_GE10() const;

  // Script fragments, without terminators. None holds a password: script text
  // is saved and shown, and whoever runs it connects with its own.
  std::string DBCharSetDef() const;   // "SET NAMES x" unless empty or NONE
  std::string SQLDialectDef() const;  // "SET SQL DIALECT 3" for dialect 3 only
  std::string ConnectDatabaseDef(const TConnectionOptions& aConnectionOptions) const;
  std::string CreateDatabaseDef(const TConnectionOptions& aConnectionOptions) const;
  std::string DBInfoDef() const;
  // The information comment, then each non-empty fragment of SET NAMES, SET SQL
  // DIALECT and CONNECT on a line of its own, ended by ";".
  std::string ConnectHeaderDef(const TConnectionOptions& aConnectionOptions) const;

  // Reads a connection-parameter list ("name=value" lines). Clears the connection
  // options first; USER_NAME, PASSWORD, SQL_ROLE_NAME and LC_CTYPE (any case) fill
  // user, password, role and this object's character set. Other lines are ignored
  // and a later line overwrites an earlier one.
  void ExtractDatabaseParams(const std::vector<std::string>& aParams, TConnectionOptions& aConnectionOptions);

 private:
  std::string db_char_set_;
  TIBCompareOptions ib_compare_options_;    // owned for this object's life
  TIBDatabaseOptions ib_database_options_;  // owned for this object's life
};

// The same options as each owner exposes them; they add no behaviour and accept
// each other in Assign through the common base.
class TIBComparerOptions : public TIBServerOptions {};           // comparison engine
class TIBSQLExecOptions : public TIBServerOptions {};            // script executor
class TIBTableDataComparerOptions : public TIBServerOptions {};  // table-data comparer
class TIBEngineOptions : public TIBServerOptions {};             // connection component

// A text as an InterBase/Firebird string literal: in single quotes, each embedded
// single quote doubled, so a name that contains one cannot end the literal early.
inline std::string IBQuotedString(std::string_view text) {
  return DBQuotedStr(text, TDatabaseType::dbInterBase);
}

}  // namespace qln
