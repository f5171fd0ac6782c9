/*
 * Holds the name tables behind the ToString overloads of the header and picks the newest version
 * for each dialect. An overload uses the enum ordinal as the index into its table, so names must
 * stand in the order of their enumerators. A change to an enum therefore has to be made in its
 * count and its table as well.
 */
#include "core/vocabulary/server_versions.h"

namespace qln {

// The count fixes the length: a surplus name does not compile, but a forgotten one leaves an empty
// text at the end and shifts the names after the gap.
const std::array<std::string_view, kIBSQLServerVersionTypeCount> kIBSQLServerVersionTypeNames = {
    "st_InterBase_4x", "st_InterBase_5x", "st_InterBase_6x", "st_FireBird_1x",
    "st_Yaffil_1x",    "st_FireBird_15",  "st_InterBase_7x", "st_Firebird_20",
    "st_Firebird_21",  "st_Firebird_25",  "st_Firebird_30",  "st_InterBase_75",
};

const std::array<std::string_view, kMSSQLServerVersionTypeCount> kMSSQLServerVersionTypeNames = {
    "st_MSSQL2000",
    "st_MSSQL2005",
    "st_MSSQL2008",
};

const std::array<std::string_view, kMySQLServerVersionTypeCount> kMySQLServerVersionTypeNames = {
    "st_MySQL_3x",
    "st_MySQL_4x",
    "st_MySQL_5x",
};

const std::array<std::string_view, kASAServerVersionTypeCount> kASAServerVersionTypeNames = {
    "st_ASA5", "st_ASA6", "st_ASA7", "st_ASA8", "st_ASA9",
};

const std::array<std::string_view, kASEServerVersionTypeCount> kASEServerVersionTypeNames = {
    "st_ASE12",
};

const std::array<std::string_view, kOracleServerVersionTypeCount> kOracleServerVersionTypeNames = {
    "st_Oracle_7x", "st_Oracle_8x", "st_Oracle_9x", "st_Oracle_10x", "st_Oracle_11x",
};

const std::array<std::string_view, kPGSQLServerVersionTypeCount> kPGSQLServerVersionTypeNames = {
    "st_PostgreSQL_7x",
    "st_PostgreSQL_8x",
    "st_PostgreSQL_9x",
};

const std::array<std::string_view, kDB2ServerVersionTypeCount> kDB2ServerVersionTypeNames = {
    "st_DB2_8x",
};

// Database options, not versions, so NewestServerVersionItem does not draw on this table. The same
// count also sizes the TASEDBOptions set.
const std::array<std::string_view, kASEDBOptionCount> kASEDBOptionNames = {
    "asedboAbortTranOnLogFull",
    "asedboAllowNullsByDefault",
    "asedboAsyncLogService",
    "asedboAutoIdentity",
    "asedboDboUseOnly",
    "asedboDdlInTran",
    "asedboDisableAliasAccess",
    "asedboIdentityInNonUniqueIndex",
    "asedboNoChkptOnRecovery",
    "asedboNoFreeSpaceAcctg",
    "asedboReadOnly",
    "asedboSelectIntoBulkCopyPllSort",
    "asedboSingleUser",
    "asedboTruncLogOnChkpt",
    "asedboUniqueAutoIdentityIndex",
};
// Where a list runs from oldest to newest, the answer is its count less one: three MS SQL versions
// give 2, st_MSSQL2008. A version appended to such a list becomes the newest without a change
// here.
int NewestServerVersionItem(TDatabaseType aDialect) {
  switch (aDialect) {
    // Named outright, since count less one would give 11, st_InterBase_75. A newer Firebird entry
    // has to be entered here by hand.
    case TDatabaseType::dbInterBase: return static_cast<int>(TIBSQLServerVersionType::st_Firebird_30);
    case TDatabaseType::dbMSSQL: return kMSSQLServerVersionTypeCount - 1;
    case TDatabaseType::dbMySQL: return kMySQLServerVersionTypeCount - 1;
    case TDatabaseType::dbSybaseASA: return kASAServerVersionTypeCount - 1;
    case TDatabaseType::dbSybaseASE: return kASEServerVersionTypeCount - 1;
    case TDatabaseType::dbOracle: return kOracleServerVersionTypeCount - 1;
    case TDatabaseType::dbPostgreSQL: return kPGSQLServerVersionTypeCount - 1;
    case TDatabaseType::dbDB2: return kDB2ServerVersionTypeCount - 1;
    // Not a valid index, so the caller has to test for it before looking up a version.
    default: return -1;
  }
}

}  // namespace qln
