// MySQL options: comparison switch, server options of one component, and the
// per-table options a MySQL table carries.
#pragma once

#include <cstdint>
#include <string>

#include "core/vocabulary/server_versions.h"
#include "rtl/compact_string.h"

namespace qln {

class TMySQLCompareOptions {
 public:
  TMySQLCompareOptions() = default;
  virtual ~TMySQLCompareOptions() = default;
  TMySQLCompareOptions(const TMySQLCompareOptions&) = default;
  TMySQLCompareOptions& operator=(const TMySQLCompareOptions&) = default;

  virtual void Assign(const TMySQLCompareOptions& source);
  void Clear();

  bool operator==(const TMySQLCompareOptions&) const = default;

  bool CaseSensitiveIdentifiers = true;  // false: the parser upper-cases names
};

class TMySQLServerOptions {
 public:
  TMySQLServerOptions() { Clear(); }
  virtual ~TMySQLServerOptions() = default;
  TMySQLServerOptions(const TMySQLServerOptions&) = default;
  TMySQLServerOptions& operator=(const TMySQLServerOptions&) = default;

  virtual void Assign(const TMySQLServerOptions& source);  // copies all four
  void Clear();

  bool operator==(const TMySQLServerOptions&) const = default;

  TMySQLServerVersionType SQLServerVersion = TMySQLServerVersionType::st_MySQL_5x;
  std::string CharSet;  // a script's SET CHARACTER SET
  std::string Names;    // a script's SET NAMES; also the code page the connection asks for

  TMySQLCompareOptions& MySQLCompareOptions() { return mysql_compare_options_; }
  const TMySQLCompareOptions& MySQLCompareOptions() const { return mysql_compare_options_; }
  void SetMySQLCompareOptions(const TMySQLCompareOptions& value) { mysql_compare_options_.Assign(value); }

 private:
  TMySQLCompareOptions mysql_compare_options_;  // owned for this object's life
};

// The table options of a MySQL CREATE TABLE. AutoIncrement, RaidType and Union are
// carried but not written.
class TMySQLTableOptions {
 public:
  bool operator==(const TMySQLTableOptions&) const = default;

  // Each clause on a line of its own, each introduced by CR LF; empty when
  // nothing is set.
  std::string Def() const;

  TCompactString DefCharSet;  // the table's default character set
  TCompactString Engine;
  TCompactString DefCollate;
  TCompactString Comment;
  TCompactString Connection;
  TCompactString DataDirectory;
  TCompactString IndexDirectory;
  TCompactString InsertMethod;
  TCompactString PackKeys;
  TCompactString Password;
  TCompactString RowFormat;
  TCompactString RaidType;
  TCompactString Union;
  std::int32_t AutoIncrement = 0;
  std::int32_t AvgRowLength = 0;
  std::int32_t CheckSum = 0;
  std::int32_t DelayKeyWrite = 0;
  std::int32_t KeyBlockSize = 0;
  std::int32_t MaxRows = 0;
  std::int32_t MinRows = 0;
};

// The two tables of a pair: an engine, character set or collation one side
// leaves unstated takes the other side's. A script that names none gets the
// database's defaults, which only the catalogue knows and states.
void ShareUnstatedTableOptions(TMySQLTableOptions& aFirst, TMySQLTableOptions& aSecond);

}  // namespace qln
