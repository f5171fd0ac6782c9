// The choices of the main window that the comparison reads: each side's source,
// script files, dialect and alias, the option boxes of the "Databases" page, the
// log switches, the update-script file and the two whole-database modes. The
// command line fills them; the window shows and edits them. They persist in the
// settings under the keys and with the defaults users' settings files already
// hold.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/vocabulary/server_versions.h"
#include "core/vocabulary/types.h"

namespace qln {

class SettingsStore;

// A choice the user may change while a run reads it ("Date", "Time"): read and
// written whole, without a lock.
inline bool LoadShared(const bool& value) {
  return std::atomic_ref<bool>(const_cast<bool&>(value)).load(std::memory_order_relaxed);
}
inline void StoreShared(bool& value, bool next) {
  std::atomic_ref<bool>(value).store(next, std::memory_order_relaxed);
}

// Items of the source boxes ("Database", "Script").
inline constexpr int kSourceDatabase = 0;
inline constexpr int kSourceScript = 1;

// Items of the database-type lists: "InterBase / FB", "Sybase ASA", "My SQL",
// "Oracle", "MS SQL", "PostgreSQL", "IBM DB2", "Sybase ASE", "Pervasive SQL",
// "MS Access", "Custom OLE DB...".
inline constexpr int kDBTypeItemCount = 11;
inline constexpr int kPervasiveSQLItem = 8;
// 9 is dbMSAccess, 10 dbCustomOLEDB, any other item the dialect of ordinal item + 1.
TDatabaseType ComboIndexToDatabaseType(int index);
int DatabaseTypeToComboIndex(TDatabaseType type);

// One side of the comparison.
struct TSideChoice {
  int Source = kSourceDatabase;  // source box (cbDbScM, cbDbScT)
  std::string ScriptFiles;       // file-name box (FilenameEditM, FilenameEditT): one name, or several quoted
  int DBTypeItem = 0;            // type list (cbDBTypeM, cbDBTypeT) of a script side
  std::string Alias;             // DbAlias of the alias chosen in the alias picker (ComboTreeM, ComboTreeT)
  std::int32_t AliasID = 0;      // its ID in the alias tree, when a picker chose it (not stored): names may repeat

  bool IsScript() const { return Source == kSourceScript; }
};

// The "DB-objects" boxes of the "Compare..." group.
struct TCompareBoxes {
  bool All = true, Domain = true, Function = true, Generator = true, Exception = true, Table = true,
       View = true, Procedure = true, Trigger = true, Index = true, Role = true, Grant = true,
       RoleGrant = true, UserGrant = true, Description = true, PrimaryKey = true, ForeignKey = true,
       Unique = true, Check = true;
};

// The kinds a set of boxes chooses: one per checked box, "Grant" also the
// object grants; rules, defaults, column defaults and packages always, as no
// box stands for them. "ALL objects" adds nothing of its own.
TCmpObjSetType CompareBoxesToSet(const TCompareBoxes& boxes);
// The boxes that show a set: each kind box from its kind ("Grant" from the
// grants, the object grants having no box), "ALL objects" only for the set of
// every kind.
TCompareBoxes CompareBoxesFromSet(TCmpObjSetType kinds);

class TMainState {
 public:
  // Every value at its first-start default; the update script is "Result.SQL"
  // in the program folder.
  TMainState();

  TSideChoice Master;
  TSideChoice Target;

  // ---- "DB-objects"
  TCompareBoxes Cmp;
  // "ALL objects" clicked: every box takes its state.
  void CheckAllObjects(bool checked);
  // "Grant" clicked: "Role grant" and "User grant" follow.
  void CheckGrant(bool checked);
  // The kinds to compare: one per checked box, "Grant" also the object
  // grants; rules, defaults, column defaults and packages always.
  TCmpObjSetType CompareObjects() const;

  // ---- "IB/FB"
  // A fresh settings file takes each list's newest server: "FireBird 3.0".
  int IBServerVersionItem = NewestServerVersionItem(TDatabaseType::dbInterBase);
  bool DbCharSet = true;
  bool FldCharSet = true;
  bool DatatypeConversion = false;
  bool UpdateFieldPosition = true;
  bool GenerateCommit = false;
  bool ExtractOnlyComparedObjects = true;
  bool IgnoreIBEObjects = true;
  int UpdateDescriptionMode = 0;  // 0 system tables, 1 DESCRIBE, 2 COMMENT
  // ---- "Sybase"
  int ASAServerVersionItem = NewestServerVersionItem(TDatabaseType::dbSybaseASA);  // "ASA 9"
  bool ASA_CaseSensitiveIdents = false;
  // ---- "MS SQL"
  int MSSQLServerVersionItem = NewestServerVersionItem(TDatabaseType::dbMSSQL);  // "MS SQL 2008"
  bool MS_CaseSensitiveIdents = false;
  bool MS_IgnoreFileGroup = false;
  bool MS_UpdColPos = false;
  // ---- "MySQL"
  bool My_CaseSensitiveIdents = true;
  // ---- "Options"
  bool ShowMetadata = true;
  bool ShowDbTree = true;  // stored only
  bool RepeatCompareUpdate = true;
  int RepeatCount = 3;  // passes of a batch; no bounds
  int Encode = 0;       // "Text encoding": the TqlnEncode of its ordinal
  TqlnEncode EncodeValue() const;

  // ---- The compare log
  bool LogDate = true;
  bool LogTime = true;
  bool FullLog = true;
  std::string LogFileNameCmp;  // the compare log file; empty: "Save log to file:" unchecked
  bool BreakOnError = false;

  // ---- The update-script file (EditFileNameUpd)
  std::string UpdateScript;

  // ---- The whole-database modes, set for the length of one command
  bool DBCreateScript = false;  // "Database create script...": the target is not read
  bool DropDbObjects = false;   // "Drop DB-objects...": the master is not read

  // Reads every value the settings hold; a missing or out-of-range value keeps
  // the current one.
  void LoadSettings(const SettingsStore& store);
  // Writes every value (the modes are not stored).
  void SaveSettings(SettingsStore& store) const;
};

}  // namespace qln
