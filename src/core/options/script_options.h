// Switches and value formats of a generated script (whole-database writer and
// table-data comparer).
#pragma once

#include <string>

namespace qln {

class TScriptOptions {
 public:
  TScriptOptions() = default;
  virtual ~TScriptOptions() = default;
  TScriptOptions(const TScriptOptions&) = default;
  TScriptOptions& operator=(const TScriptOptions&) = default;

  virtual void Assign(const TScriptOptions& source);  // copies all nine

  bool operator==(const TScriptOptions&) const = default;

  bool GenerateScript = true;  // the table-data comparer writes a script
  bool Connect = true;         // write the CONNECT statement, or the USE of the database
  bool SQLDialect = true;      // write SET SQL DIALECT
  bool DBCharSet = true;       // write SET NAMES and the other character-set statements
  // How the table-data comparer writes literal values; an empty format means the
  // default rendering.
  bool LocalSQL = false;
  std::string FloatFormat;
  std::string DateFormat;
  std::string TimeFormat;
  std::string DateTimeFormat;
};

}  // namespace qln
