// The script reader of each dialect. They differ only in their dialect, and so
// in the parser the dialect's registration makes (TIBScriptExtract: the
// InterBase/Firebird parser, to which BeforeParse hands the model's server
// version and SQL dialect). A dialect whose parser is not built in yet reports
// so and reads nothing.
#pragma once

#include <memory>
#include <string_view>

#include "access/readers/custom_script_extract.h"

namespace qln {

class TIBScriptExtract : public TCustomScriptExtract {
 public:
  TIBScriptExtract() { SetDatabaseType(TDatabaseType::dbInterBase); }
  std::string_view ClassName() const override { return "TIBScriptExtract"; }
};

class TMySQLScriptExtract : public TCustomScriptExtract {
 public:
  TMySQLScriptExtract() { SetDatabaseType(TDatabaseType::dbMySQL); }
  std::string_view ClassName() const override { return "TMySQLScriptExtract"; }
};

class TMSSQLScriptExtract : public TCustomScriptExtract {
 public:
  TMSSQLScriptExtract() { SetDatabaseType(TDatabaseType::dbMSSQL); }
  std::string_view ClassName() const override { return "TMSSQLScriptExtract"; }
};

class TOracleScriptExtract : public TCustomScriptExtract {
 public:
  TOracleScriptExtract() { SetDatabaseType(TDatabaseType::dbOracle); }
  std::string_view ClassName() const override { return "TOracleScriptExtract"; }
};

class TPGScriptExtract : public TCustomScriptExtract {
 public:
  TPGScriptExtract() { SetDatabaseType(TDatabaseType::dbPostgreSQL); }
  std::string_view ClassName() const override { return "TPGScriptExtract"; }
};

class TASAScriptExtract : public TCustomScriptExtract {
 public:
  TASAScriptExtract() { SetDatabaseType(TDatabaseType::dbSybaseASA); }
  std::string_view ClassName() const override { return "TASAScriptExtract"; }
};

class TASEScriptExtract : public TCustomScriptExtract {
 public:
  TASEScriptExtract() { SetDatabaseType(TDatabaseType::dbSybaseASE); }
  std::string_view ClassName() const override { return "TASEScriptExtract"; }
};

class TDB2ScriptExtract : public TCustomScriptExtract {
 public:
  TDB2ScriptExtract() { SetDatabaseType(TDatabaseType::dbDB2); }
  std::string_view ClassName() const override { return "TDB2ScriptExtract"; }
};

// A new script reader of the dialect; null for one without.
std::unique_ptr<TCustomScriptExtract> NewScriptExtract(TDatabaseType aDatabaseType);

}  // namespace qln
