/*
 * Decodes the integer codes kept for one side of a profile, passes that side to a connection, and
 * copies and extends whole profiles. The accessors convert at each call, so the integers remain
 * the only state and AssignToConnection works from them. Copying a profile rebuilds its owned
 * lists from fresh objects, while the two methods that append rules first search the list and
 * refuse a rule already there.
 */
#include "app/core/profile_data.h"

#include "access/connection/connection.h"
#include "app/core/stored_codes.h"

namespace qln {

TDatabaseType TDatabaseData::DatabaseType() const {
  return DatabaseTypeFromStored(InternalDatabaseType);
}

void TDatabaseData::SetDatabaseType(TDatabaseType value) {
  InternalDatabaseType = DatabaseTypeToStored(value);
}

TQLNProtocol TDatabaseData::Protocol() const {
  return ProtocolFromStored(InternalProtocol);
}

void TDatabaseData::SetProtocol(TQLNProtocol value) {
  InternalProtocol = ProtocolToStored(value);
}

// One integer holds the version for whichever dialect the side has, so this reading makes sense
// only when DatabaseType() is InterBase; the same holds for the next two with their dialects.
TIBSQLServerVersionType TDatabaseData::IBVersion() const {
  return LowByteAs<TIBSQLServerVersionType>(InternalServerVersion);
}

TMySQLServerVersionType TDatabaseData::MySQLVersion() const {
  return LowByteAs<TMySQLServerVersionType>(InternalServerVersion);
}

TMSSQLServerVersionType TDatabaseData::MSSQLVersion() const {
  return LowByteAs<TMSSQLServerVersionType>(InternalServerVersion);
}

void TDatabaseData::AssignToConnection(TQLNCustomConnection& aConnection) const {
  // Set first, because the switch below asks the connection for its type to choose which server
  // options receive the version.
  aConnection.SetDatabaseType(DatabaseType());
  TConnectionOptions& co = aConnection.ConnectionOptions();
  co.DatabaseName = DatabaseName;
  co.HostName = HostName;
  co.Protocol = Protocol();
  co.Port = Port;
  co.UserName = UserName;
  co.Password = Password;
  co.RoleName = RoleName;
  co.UseWindowsAuthentication = InternalAuthType == 0;
  co.ClientLibrary = ClientLibrary;
  co.ConnectionString = ConnectionString;
  using enum TDatabaseType;
  switch (aConnection.DatabaseType()) {
    case dbInterBase:
      aConnection.IBServerOptions().SetDBCharSet(DbCharSet);
      aConnection.IBServerOptions().SQLServerVersion = IBVersion();
      break;
    case dbSybaseASA:
      aConnection.ASAServerOptions().SQLServerVersion = LowByteAs<TASAServerVersionType>(InternalServerVersion);
      break;
    case dbMySQL:
      aConnection.MySQLServerOptions().CharSet = DbCharSet;
      aConnection.MySQLServerOptions().SQLServerVersion = MySQLVersion();
      break;
    case dbMSSQL: aConnection.MSSQLServerOptions().SQLServerVersion = MSSQLVersion(); break;
    case dbDB2:
      aConnection.DB2ServerOptions().SQLServerVersion = LowByteAs<TDB2ServerVersionType>(InternalServerVersion);
      break;
    case dbSybaseASE:
      aConnection.ASEServerOptions().SQLServerVersion = LowByteAs<TASEServerVersionType>(InternalServerVersion);
      break;
    default: break;  // Oracle and PostgreSQL get their versions where their connections are prepared
  }
}

// The link works one way: after true and then false, the indexes are enabled again but
// optDisableFk is still true.
void TProfileData::SetOptDisableIndexes(bool value) {
  opt_disable_indexes_ = value;
  if (value) optDisableFk = true;
}

void TProfileData::Assign(const TProfileData& aSource) {
  // Without this, clearing the lists below would empty the source before it is copied.
  if (&aSource == this) return;
  IBCompareOptions.Assign(aSource.IBCompareOptions);
  ASACompareOptions.Assign(aSource.ASACompareOptions);
  MSSQLCompareOptions.Assign(aSource.MSSQLCompareOptions);
  MySQLCompareOptions.Assign(aSource.MySQLCompareOptions);
  opt_disable_indexes_ = aSource.opt_disable_indexes_;
  optDisableFk = aSource.optDisableFk;
  ProfileName = aSource.ProfileName;
  CompareMode = aSource.CompareMode;
  MasterDB.Assign(aSource.MasterDB);
  TargetDB.Assign(aSource.TargetDB);
  optDisableTriggers = aSource.optDisableTriggers;
  optEmptyTables = aSource.optEmptyTables;
  optRecomputeIndexes = aSource.optRecomputeIndexes;
  optUpdateGeneratorValues = aSource.optUpdateGeneratorValues;
  optCaseInsensitiveTblFldRef = aSource.optCaseInsensitiveTblFldRef;
  fnMasterScriptBefore = aSource.fnMasterScriptBefore;
  fnMasterScriptAfter = aSource.fnMasterScriptAfter;
  fnTargetScriptBefore = aSource.fnTargetScriptBefore;
  fnTargetScriptAfter = aSource.fnTargetScriptAfter;
  CommitAfterEach = aSource.CommitAfterEach;
  AllowInsertIntoSelectFrom = aSource.AllowInsertIntoSelectFrom;
  CompareObjects = aSource.CompareObjects;
  ExtractOnlyComparedObjects = aSource.ExtractOnlyComparedObjects;
  // The items are uniquely owned, so each is cloned; pointers to this profile's former items and
  // variables are invalid once the lists are cleared.
  PumpCfgClear();
  for (const auto& item : aSource.PumpCfg) PumpCfg.push_back(std::make_unique<TPumpCfgItem>(*item));
  CompCfgClear();
  for (const auto& item : aSource.CompCfg) CompCfg.push_back(std::make_unique<TCompCfgItem>(*item));
  VarListClear();
  for (const auto& entry : aSource.VarList) VarList.Add(entry.Name, std::make_unique<TVarData>(*entry.Object));
}

// The SQL texts take no part in the test, so a second rule for the same type, tables and fields is
// refused even if its SelectSql differs.
int TProfileData::AddPumpCfgItem(std::unique_ptr<TPumpCfgItem> item) {
  for (const auto& old : PumpCfg)
    if (old->ItemType == item->ItemType && old->Tbl1 == item->Tbl1 && old->Tbl2 == item->Tbl2 &&
        old->Fld1 == item->Fld1 && old->Fld2 == item->Fld2)
      return -1;
  PumpCfg.push_back(std::move(item));
  return static_cast<int>(PumpCfg.size()) - 1;
}

int TProfileData::AddCompCfgItem(std::unique_ptr<TCompCfgItem> item) {
  // Covers table links that differ in ObjType or fields: an existing link A to B of kind dboTable
  // also blocks a new A to B of kind dboUnknown, which the full comparison would let through.
  const auto same_tables = [&](const TCompCfgItem& old) {
    return old.ItemType == TCompCfgType::cfcLinkTable && item->ItemType == TCompCfgType::cfcLinkTable &&
           old.Obj1 == item->Obj1 && old.Obj2 == item->Obj2;
  };
  for (const auto& old : CompCfg)
    if ((old->ItemType == item->ItemType && old->Obj1 == item->Obj1 && old->ObjType == item->ObjType &&
         old->Obj2 == item->Obj2 && old->Fld1 == item->Fld1 && old->Fld2 == item->Fld2) ||
        same_tables(*old))
      return -1;
  CompCfg.push_back(std::move(item));
  return static_cast<int>(CompCfg.size()) - 1;
}

// Uses the same comparison as TSortedNamedList::Add, so a name found free among all the others is
// not dropped there as a duplicate. The caller must leave the edited profile's own name out of the
// list, or keeping it would count as a clash.
std::string ProfileNameClash(const std::vector<std::string>& others, std::string_view name) {
  for (const std::string& other : others)
    if (CompareNames(other, name) == 0)
      return "The profile name \"" + std::string(name) + "\" is taken: the profile \"" + other +
             "\" has it (names differing only in letter case are one name). Choose another name.";
  return {};
}

}  // namespace qln
