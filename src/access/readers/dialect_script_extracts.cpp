/*
 * Picks the script reader class for a database type at run time and hands the new reader to the
 * caller, who owns it. The constructor of the chosen class already sets the dialect, so nothing is
 * left to set here.
 */
#include "access/readers/dialect_script_extracts.h"

namespace qln {

std::unique_ptr<TCustomScriptExtract> NewScriptExtract(TDatabaseType aDatabaseType) {
  switch (aDatabaseType) {
    case TDatabaseType::dbInterBase: return std::make_unique<TIBScriptExtract>();
    case TDatabaseType::dbSybaseASA: return std::make_unique<TASAScriptExtract>();
    case TDatabaseType::dbMySQL: return std::make_unique<TMySQLScriptExtract>();
    case TDatabaseType::dbOracle: return std::make_unique<TOracleScriptExtract>();
    case TDatabaseType::dbMSSQL: return std::make_unique<TMSSQLScriptExtract>();
    case TDatabaseType::dbPostgreSQL: return std::make_unique<TPGScriptExtract>();
    case TDatabaseType::dbDB2: return std::make_unique<TDB2ScriptExtract>();
    case TDatabaseType::dbSybaseASE: return std::make_unique<TASEScriptExtract>();
    default: return nullptr;
  }
}

}  // namespace qln
