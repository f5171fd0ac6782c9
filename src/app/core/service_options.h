// The option sets of the InterBase/Firebird service tasks (backup, restore,
// validation): each bit's dialog caption, the text its task's option line
// shows and the service flag it sends, the defaults the settings keep in
// section "IBServices", and the option line itself.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qln {

class SettingsStore;

// One member of an option set, in the set's bit order.
struct TServiceOption {
  int Bit;
  std::string_view Name;     // the member's name
  std::string_view Caption;  // its dialog box
  std::string_view LineText; // its text in the option line
  std::uint32_t Flag;        // the service's isc_spb_* option flag
};

enum class TServiceKind : std::uint8_t { skBackup = 0, skRestore = 1, skValidate = 2 };

std::span<const TServiceOption> ServiceOptionTable(TServiceKind kind);

// "   [" + the line texts of the set bits in bit order, joined by ", ", + "]".
std::string ServiceOptionLine(TServiceKind kind, std::uint32_t options);
// The service flags of the set bits.
std::uint32_t ServiceOptionFlags(TServiceKind kind, std::uint32_t options);

// The option sets the services page keeps: the defaults (stored) and the ones
// confirmed in the last dialog (used by the tasks it starts; not stored).
struct TServiceSettings {
  static constexpr std::uint32_t kDefaultBackupOptions = 10;    // IgnoreLimbo, NoGarbageCollection
  static constexpr std::uint32_t kDefaultRestoreOptions = 48;   // Replace, CreateNewDB
  static constexpr std::uint32_t kDefaultValidateOptions = 194; // CheckDB, ValidateDB, ValidateFull
  static constexpr int kDefaultRestorePageSize = 1024;

  std::uint32_t BackupOptions = kDefaultBackupOptions;
  std::uint32_t RestoreOptions = kDefaultRestoreOptions;
  std::uint32_t ValidateOptions = kDefaultValidateOptions;
  int RestorePageSize = kDefaultRestorePageSize;
  std::uint32_t CurBackupOptions = kDefaultBackupOptions;
  std::uint32_t CurRestoreOptions = kDefaultRestoreOptions;
  std::uint32_t CurValidateOptions = kDefaultValidateOptions;
  bool Verbose = true;         // "Verbose output": checked when the window opens; not stored
  std::string LogFileNameSrv;  // the services log file; empty: "Save log to file:" unchecked

  // Reads "IBServices" (restore options: only the low eight bits, the only
  // members a dialog offers) and the services log file name of "Common"; the
  // current options start as the defaults.
  void LoadSettings(const SettingsStore& store);
  void SaveSettings(SettingsStore& store) const;
};

}  // namespace qln
