// Server versions of every dialect and the Sybase ASE database options. The order
// of TIBSQLServerVersionType carries meaning: the DDL builders compare versions by
// ordinal ("InterBase 6 or later" is ordinal 2 or above).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/vocabulary/types.h"
#include "rtl/enum_set.h"

namespace qln {

enum class TIBSQLServerVersionType : std::uint8_t {
  st_InterBase_4x = 0,
  st_InterBase_5x = 1,
  st_InterBase_6x = 2,
  st_FireBird_1x = 3,
  st_Yaffil_1x = 4,
  st_FireBird_15 = 5,
  st_InterBase_7x = 6,
  st_Firebird_20 = 7,
  st_Firebird_21 = 8,
  st_Firebird_25 = 9,
  st_Firebird_30 = 10,
  st_InterBase_75 = 11,
};
inline constexpr unsigned kIBSQLServerVersionTypeCount = 12;
extern const std::array<std::string_view, kIBSQLServerVersionTypeCount> kIBSQLServerVersionTypeNames;
inline std::string_view ToString(TIBSQLServerVersionType v) {
  auto i = static_cast<unsigned>(v);
  return i < kIBSQLServerVersionTypeCount ? kIBSQLServerVersionTypeNames[i] : std::string_view{};
}

enum class TMSSQLServerVersionType : std::uint8_t {
  st_MSSQL2000 = 0,
  st_MSSQL2005 = 1,
  st_MSSQL2008 = 2,
};
inline constexpr unsigned kMSSQLServerVersionTypeCount = 3;
extern const std::array<std::string_view, kMSSQLServerVersionTypeCount> kMSSQLServerVersionTypeNames;
inline std::string_view ToString(TMSSQLServerVersionType v) {
  auto i = static_cast<unsigned>(v);
  return i < kMSSQLServerVersionTypeCount ? kMSSQLServerVersionTypeNames[i] : std::string_view{};
}

enum class TMySQLServerVersionType : std::uint8_t {
  st_MySQL_3x = 0,
  st_MySQL_4x = 1,
  st_MySQL_5x = 2,
};
inline constexpr unsigned kMySQLServerVersionTypeCount = 3;
extern const std::array<std::string_view, kMySQLServerVersionTypeCount> kMySQLServerVersionTypeNames;
inline std::string_view ToString(TMySQLServerVersionType v) {
  auto i = static_cast<unsigned>(v);
  return i < kMySQLServerVersionTypeCount ? kMySQLServerVersionTypeNames[i] : std::string_view{};
}

enum class TASAServerVersionType : std::uint8_t {
  st_ASA5 = 0,
  st_ASA6 = 1,
  st_ASA7 = 2,
  st_ASA8 = 3,
  st_ASA9 = 4,
};
inline constexpr unsigned kASAServerVersionTypeCount = 5;
extern const std::array<std::string_view, kASAServerVersionTypeCount> kASAServerVersionTypeNames;
inline std::string_view ToString(TASAServerVersionType v) {
  auto i = static_cast<unsigned>(v);
  return i < kASAServerVersionTypeCount ? kASAServerVersionTypeNames[i] : std::string_view{};
}

enum class TASEServerVersionType : std::uint8_t {
  st_ASE12 = 0,
};
inline constexpr unsigned kASEServerVersionTypeCount = 1;
extern const std::array<std::string_view, kASEServerVersionTypeCount> kASEServerVersionTypeNames;
inline std::string_view ToString(TASEServerVersionType v) {
  auto i = static_cast<unsigned>(v);
  return i < kASEServerVersionTypeCount ? kASEServerVersionTypeNames[i] : std::string_view{};
}

enum class TOracleServerVersionType : std::uint8_t {
  st_Oracle_7x = 0,
  st_Oracle_8x = 1,
  st_Oracle_9x = 2,
  st_Oracle_10x = 3,
  st_Oracle_11x = 4,
};
inline constexpr unsigned kOracleServerVersionTypeCount = 5;
extern const std::array<std::string_view, kOracleServerVersionTypeCount> kOracleServerVersionTypeNames;
inline std::string_view ToString(TOracleServerVersionType v) {
  auto i = static_cast<unsigned>(v);
  return i < kOracleServerVersionTypeCount ? kOracleServerVersionTypeNames[i] : std::string_view{};
}

enum class TPGSQLServerVersionType : std::uint8_t {
  st_PostgreSQL_7x = 0,
  st_PostgreSQL_8x = 1,
  st_PostgreSQL_9x = 2,
};
inline constexpr unsigned kPGSQLServerVersionTypeCount = 3;
extern const std::array<std::string_view, kPGSQLServerVersionTypeCount> kPGSQLServerVersionTypeNames;
inline std::string_view ToString(TPGSQLServerVersionType v) {
  auto i = static_cast<unsigned>(v);
  return i < kPGSQLServerVersionTypeCount ? kPGSQLServerVersionTypeNames[i] : std::string_view{};
}

enum class TDB2ServerVersionType : std::uint8_t {
  st_DB2_8x = 0,
};
inline constexpr unsigned kDB2ServerVersionTypeCount = 1;
extern const std::array<std::string_view, kDB2ServerVersionTypeCount> kDB2ServerVersionTypeNames;
inline std::string_view ToString(TDB2ServerVersionType v) {
  auto i = static_cast<unsigned>(v);
  return i < kDB2ServerVersionTypeCount ? kDB2ServerVersionTypeNames[i] : std::string_view{};
}

// The item, in its dialect's version list, of the newest server that list
// knows: what a fresh setting and a script side without a stated version
// take. For InterBase/Firebird that is Firebird 3.0: InterBase 7.5 stands
// after it in the list only because stored settings keep the list's order.
// -1 for a dialect without a version list.
int NewestServerVersionItem(TDatabaseType aDialect);

enum class TASEDBOption : std::uint8_t {
  asedboAbortTranOnLogFull = 0,
  asedboAllowNullsByDefault = 1,
  asedboAsyncLogService = 2,
  asedboAutoIdentity = 3,
  asedboDboUseOnly = 4,
  asedboDdlInTran = 5,
  asedboDisableAliasAccess = 6,
  asedboIdentityInNonUniqueIndex = 7,
  asedboNoChkptOnRecovery = 8,
  asedboNoFreeSpaceAcctg = 9,
  asedboReadOnly = 10,
  asedboSelectIntoBulkCopyPllSort = 11,
  asedboSingleUser = 12,
  asedboTruncLogOnChkpt = 13,
  asedboUniqueAutoIdentityIndex = 14,
};
inline constexpr unsigned kASEDBOptionCount = 15;
extern const std::array<std::string_view, kASEDBOptionCount> kASEDBOptionNames;
inline std::string_view ToString(TASEDBOption v) {
  auto i = static_cast<unsigned>(v);
  return i < kASEDBOptionCount ? kASEDBOptionNames[i] : std::string_view{};
}

// Two bytes wide where it is stored.
using TASEDBOptions = EnumSet<TASEDBOption, kASEDBOptionCount>;

// The SQL dialect of an InterBase/Firebird database: 1, 2 or 3.
using TIBSQLDialectType = std::uint8_t;

}  // namespace qln
