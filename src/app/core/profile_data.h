// A comparison profile: a named, reusable set-up of one comparison (both sides'
// connection parameters, the kinds to compare, the dialect options, the links
// and exclusions the user made in the object tree, variables and data-transfer
// rules), and the name-sorted list of profiles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/named_list.h"
#include "core/options/asa_options.h"
#include "core/options/ib_options.h"
#include "core/options/mssql_options.h"
#include "core/options/mysql_options.h"
#include "core/vocabulary/server_versions.h"
#include "core/vocabulary/types.h"

namespace qln {

class TQLNCustomConnection;

// One side of a profile. A new one reads as InterBase/Firebird, local protocol,
// Windows authentication, automatic quoting.
class TDatabaseData {
 public:
  std::string DatabaseAlias;  // alias the side was taken from; not stored in the file
  std::string DatabaseName;
  std::string ConnectionString;
  std::int32_t InternalDatabaseType = 0;   // dialect ordinal minus one
  std::int32_t InternalServerVersion = 0;  // ordinal of the dialect's server-version enumeration
  std::int32_t InternalProtocol = 0;       // protocol code (see stored_codes.h)
  std::string HostName;
  std::int32_t Port = 0;
  std::string ClientLibrary;
  std::string UserName;
  std::string Password;  // plain text, as stored
  std::string RoleName;
  std::int32_t InternalAuthType = 0;  // 0 Windows authentication, 1 user name and password
  TIdentQuoteType IdentQuote = TIdentQuoteType::iqAutoQuote;
  bool AllowSystemTables = false;
  std::string InclObjsNames;
  std::string ExclObjsNames;
  std::string DbCharSet;
  std::string db_prefix;

  bool operator==(const TDatabaseData&) const = default;

  TDatabaseType DatabaseType() const;
  void SetDatabaseType(TDatabaseType value);
  TQLNProtocol Protocol() const;
  void SetProtocol(TQLNProtocol value);
  TIBSQLServerVersionType IBVersion() const;
  TMySQLServerVersionType MySQLVersion() const;
  TMSSQLServerVersionType MSSQLVersion() const;

  // Copies every field, DatabaseAlias included.
  void Assign(const TDatabaseData& aSource) { *this = aSource; }
  // Makes the connection ready to reach this side's database.
  void AssignToConnection(TQLNCustomConnection& aConnection) const;
};

enum class TPumpCfgType : std::uint8_t {
  cfpCustomSQL = 0,
  cfpLinkTable = 1,
  cfpLinkField = 2,
  cfpUnlinkTable = 3,
  cfpUnlinkField = 4,
};
inline constexpr unsigned kPumpCfgTypeCount = 5;

// A data-transfer rule (stored and edited; nothing runs it).
class TPumpCfgItem {
 public:
  TPumpCfgType ItemType = TPumpCfgType::cfpCustomSQL;
  std::string Tbl1, Tbl2, Fld1, Fld2, SelectSql, InsertSql;

  bool operator==(const TPumpCfgItem&) const = default;
};

enum class TCompCfgType : std::uint8_t {
  cfcLinkTable = 0,
  cfcLinkField = 1,
  cfcUnlinkTable = 2,
  cfcUnlinkField = 3,
  cfcExcludeObject = 4,
};
inline constexpr unsigned kCompCfgTypeCount = 5;

// A comparison rule made in the object tree: a manual link or an exclusion.
class TCompCfgItem {
 public:
  TCompCfgType ItemType = TCompCfgType::cfcLinkTable;
  TDbObject ObjType = TDbObject::dboUnknown;
  std::string Obj1, Obj2, Fld1, Fld2;
  bool Invalid = false;  // set by the object tree when the rule no longer matches; not stored

  bool operator==(const TCompCfgItem&) const = default;
};

// A profile variable.
class TVarData {
 public:
  std::string VarName;
  std::int32_t VarType = 0;  // the variable dialog's kinds
  std::string VarValue;

  bool operator==(const TVarData&) const = default;
};

class TProfileData {
 public:
  TProfileData() = default;
  TProfileData(const TProfileData&) = delete;
  TProfileData& operator=(const TProfileData&) = delete;

  TIBCompareOptions IBCompareOptions;
  TASACompareOptions ASACompareOptions;
  TMSSQLCompareOptions MSSQLCompareOptions;
  TMySQLCompareOptions MySQLCompareOptions;

  // Disabling indexes disables the foreign keys that rest on them too.
  bool optDisableIndexes() const { return opt_disable_indexes_; }
  void SetOptDisableIndexes(bool value);
  bool optDisableFk = false;

  std::string ProfileName;
  bool CompareMode = false;  // the profile editor's mode flag
  TDatabaseData MasterDB;
  TDatabaseData TargetDB;
  bool optDisableTriggers = false;
  bool optEmptyTables = true;
  bool optRecomputeIndexes = false;
  bool optUpdateGeneratorValues = false;
  bool optCaseInsensitiveTblFldRef = false;
  std::string fnMasterScriptBefore;
  std::string fnMasterScriptAfter;
  std::string fnTargetScriptBefore;
  std::string fnTargetScriptAfter;
  std::int32_t CommitAfterEach = 1000;
  bool AllowInsertIntoSelectFrom = true;
  TCmpObjSetType CompareObjects = TCmpObjSetType::All();
  bool ExtractOnlyComparedObjects = false;
  TSortedNamedList<TVarData> VarList;                  // by name, case-insensitive
  std::vector<std::unique_ptr<TPumpCfgItem>> PumpCfg;  // in the order added
  std::vector<std::unique_ptr<TCompCfgItem>> CompCfg;  // in the order added

  // Copies every setting and replaces the items and variables by copies.
  void Assign(const TProfileData& aSource);

  void PumpCfgClear() { PumpCfg.clear(); }
  void CompCfgClear() { CompCfg.clear(); }
  void VarListClear() { VarList.Clear(); }

  // Appends the item and returns its index; a duplicate (same type, tables and
  // fields, compared exactly) is freed and -1 returned.
  int AddPumpCfgItem(std::unique_ptr<TPumpCfgItem> item);
  // Appends the item and returns its index; a duplicate is freed and -1
  // returned. Duplicates: the same type, objects, kind and fields; or two table
  // links between the same tables, whatever else they hold.
  int AddCompCfgItem(std::unique_ptr<TCompCfgItem> item);

 private:
  bool opt_disable_indexes_ = false;
};

// The profiles by name, names compared without regard to case; owns them.
using TProfileList = TSortedNamedList<TProfileData>;

// The message refusing `name` for a profile while one of the other profiles
// (`others`: their names) has it in any letter case: the file keeps one
// profile of a name, and the other would be lost at the next save. "" when the
// name is free.
std::string ProfileNameClash(const std::vector<std::string>& others, std::string_view name);

}  // namespace qln
