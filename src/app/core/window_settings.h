// The main window's own settings, beside the choices TMainState holds: the
// profile shown, the alias panel, the window's placement and page, the
// update-script tree's mode, the services page's alias and log file, the
// update page's alias and the service option sets. Keys and defaults are those
// users' settings files already hold; keys of pages not built yet are left in
// the file as they are.
#pragma once

#include <cstdint>
#include <string>

namespace qln {

class SettingsStore;

struct TWindowSettings {
  // The alias panel's designed width, and the least it is shown with.
  static constexpr int kDesignedAliasPanelWidth = 185;
  static constexpr int kLeastAliasPanelWidth = 40;
  // The designed placement of the window.
  static constexpr int kDesignedLeft = 40, kDesignedTop = 40, kDesignedWidth = 1032, kDesignedHeight = 746;

  std::string CurrentProfile;
  std::string LogFileNameSrv;  // the services log file; empty: none
  bool DBListVisible = true;
  int DBListWidth = kDesignedAliasPanelWidth;
  int MainWindowLeft = kDesignedLeft, MainWindowTop = kDesignedTop;
  int MainWindowWidth = kDesignedWidth, MainWindowHeight = kDesignedHeight;
  int MainWindowPage = 0;
  int UpdateTreeMode = 0;  // 0-4
  std::string SrvAlias, ScriptAlias;
  std::int32_t BackupOptions = 10;     // IgnoreLimbo, NoGarbageCollection
  std::int32_t RestoreOptions = 48;    // Replace, CreateNewDB
  std::int32_t ValidateOptions = 194;  // CheckDB, ValidateDB, ValidateFull
  int RestorePageSize = 1024;

  // Reads every key the store holds; the alias panel is at least 40 wide and
  // an update-tree mode outside 0-4 keeps the current one.
  void LoadSettings(const SettingsStore& store);
  void SaveSettings(SettingsStore& store) const;

  bool operator==(const TWindowSettings&) const = default;
};

}  // namespace qln
