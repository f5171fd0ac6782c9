/*
 * Copies the main window's settings between a TWindowSettings and the SettingsStore, each value
 * under a section and a key name. Loading hands the store each field's present value as the
 * fallback, so a fresh object falls back on its declared defaults. Saving writes the same sections
 * and keys that loading reads, so a new field needs a line in both methods, with the same names
 * and the same value type.
 */
#include "app/core/window_settings.h"

#include <algorithm>

#include "app/core/settings_store.h"

namespace qln {

void TWindowSettings::LoadSettings(const SettingsStore& store) {
  CurrentProfile = store.ReadString("Common", "CurrentProfile", CurrentProfile);
  LogFileNameSrv = store.ReadString("Common", "LogFileNameSrv", LogFileNameSrv);
  DBListVisible = store.ReadBool("Common", "DBListVisible", DBListVisible);
  // The floor applies to whatever the read gives: a stored 12 loads as 40, while a stored 185
  // stays 185.
  DBListWidth = std::max(kLeastAliasPanelWidth, store.ReadInteger("Common", "DBListWidth", DBListWidth));
  MainWindowLeft = store.ReadInteger("Common", "MainWindowLeft", MainWindowLeft);
  MainWindowTop = store.ReadInteger("Common", "MainWindowTop", MainWindowTop);
  MainWindowWidth = store.ReadInteger("Common", "MainWindowWidth", MainWindowWidth);
  MainWindowHeight = store.ReadInteger("Common", "MainWindowHeight", MainWindowHeight);
  MainWindowPage = store.ReadInteger("Common", "MainWindowPage", MainWindowPage);
  // Tested before it is assigned, so a stored 7 is dropped and the present mode stays; it is not
  // clamped to 4.
  if (const int mode = store.ReadInteger("Common", "UpdateTreeMode", UpdateTreeMode); mode >= 0 && mode <= 4)
    UpdateTreeMode = mode;
  SrvAlias = store.ReadString("DataBase", "SrvAlias", SrvAlias);
  ScriptAlias = store.ReadString("DataBase", "ScriptAlias", ScriptAlias);
  BackupOptions = store.ReadInteger("IBServices", "BackupOptions", BackupOptions);
  RestoreOptions = store.ReadInteger("IBServices", "RestoreOptions", RestoreOptions);
  ValidateOptions = store.ReadInteger("IBServices", "ValidateOptions", ValidateOptions);
  RestorePageSize = store.ReadInteger("IBServices", "RestorePageSize", RestorePageSize);
}

// Fields go out as they stand, with no range check; the width floor and the mode test act on the
// next load.
void TWindowSettings::SaveSettings(SettingsStore& store) const {
  store.WriteString("Common", "CurrentProfile", CurrentProfile);
  store.WriteString("Common", "LogFileNameSrv", LogFileNameSrv);
  store.WriteBool("Common", "DBListVisible", DBListVisible);
  store.WriteInteger("Common", "DBListWidth", DBListWidth);
  store.WriteInteger("Common", "MainWindowLeft", MainWindowLeft);
  store.WriteInteger("Common", "MainWindowTop", MainWindowTop);
  store.WriteInteger("Common", "MainWindowWidth", MainWindowWidth);
  store.WriteInteger("Common", "MainWindowHeight", MainWindowHeight);
  store.WriteInteger("Common", "MainWindowPage", MainWindowPage);
  store.WriteInteger("Common", "UpdateTreeMode", UpdateTreeMode);
  store.WriteString("DataBase", "SrvAlias", SrvAlias);
  store.WriteString("DataBase", "ScriptAlias", ScriptAlias);
  store.WriteInteger("IBServices", "BackupOptions", BackupOptions);
  store.WriteInteger("IBServices", "RestoreOptions", RestoreOptions);
  store.WriteInteger("IBServices", "ValidateOptions", ValidateOptions);
  store.WriteInteger("IBServices", "RestorePageSize", RestorePageSize);
}

}  // namespace qln
