/*
 * Maps the option bits of a backup, restore or validation to the text a log shows and to the flags
 * the service receives, and moves the option sets to and from the settings store. One table per
 * task kind drives both results, so the line and the flags cannot disagree about which bits are
 * set. Loading also starts the current options from the stored ones; saving leaves the current
 * ones out.
 */
#include "app/core/service_options.h"

#include "access/drivers/fb_service.h"
#include "app/core/settings_store.h"

namespace qln {

namespace {

// The Bit numbers are part of the stored format, since the whole set is saved as one integer:
// renumbering a row would change what existing settings mean. Row order sets the order of the
// texts in the option line.
constexpr TServiceOption kBackupOptions[] = {
    {0, "IgnoreChecksums", "Ignore Checksums", "Ignore checksums", fb_spb::bkp_ignore_checksums},
    {1, "IgnoreLimbo", "Ignore Limbo", "Ignore limbo", fb_spb::bkp_ignore_limbo},
    {2, "MetadataOnly", "Metadata Only", "Metadata only", fb_spb::bkp_metadata_only},
    {3, "NoGarbageCollection", "No Garbage Collection", "No garbage collection", fb_spb::bkp_no_garbage_collect},
    {4, "OldMetadataDesc", "Old Metadata Desc", "Old metadata description", fb_spb::bkp_old_descriptions},
    {5, "NonTransportable", "Non Transportable", "Non transportable", fb_spb::bkp_non_transportable},
    {6, "ConvertExtTables", "Convert Ext Tables", "Convert external tables", fb_spb::bkp_convert},
};

constexpr TServiceOption kRestoreOptions[] = {
    {0, "DeactivateIndexes", "Deactivate Indexes", "Deactivate indexes", fb_spb::res_deactivate_idx},
    {1, "NoShadow", "No Shadow", "No shadow", fb_spb::res_no_shadow},
    {2, "NoValidityCheck", "No Validity Check", "No validity check", fb_spb::res_no_validity},
    {3, "OneRelationAtATime", "One Relation At a Time", "One relation at a time", fb_spb::res_one_at_a_time},
    {4, "Replace", "Replace Old Database", "Replace old database", fb_spb::res_replace},
    {5, "CreateNewDB", "Create New Database", "Create new database", fb_spb::res_create},
    {6, "UseAllSpace", "Use All Space", "Use all space", fb_spb::res_use_all_space},
};

constexpr TServiceOption kValidateOptions[] = {
    {0, "LimboTransactions", "Limbo Transactions", "Limbo Transactions", fb_spb::rpr_list_limbo_trans},
    {1, "CheckDB", "Check DB", "Check DB", fb_spb::rpr_check_db},
    {2, "IgnoreChecksum", "IgnoreChecksum", "Ignore Checksum", fb_spb::rpr_ignore_checksum},
    {3, "KillShadows", "Kill Shadows", "Kill Shadows", fb_spb::rpr_kill_shadows},
    {4, "MendDB", "Mend DB", "Mend DB", fb_spb::rpr_mend_db},
    {5, "SweepDB", "Sweep DB", "Sweep DB", fb_spb::rpr_sweep_db},
    {6, "ValidateDB", "Validate DB", "Validate DB", fb_spb::rpr_validate_db},
    {7, "ValidateFull", "Validate Full", "Validate Full", fb_spb::rpr_full},
};

// The bit must lie in 0 to 31, or the shift is undefined.
bool IsSet(std::uint32_t options, int bit) {
  return (options >> bit) & 1u;
}

}  // namespace

// The span points at a table with static lifetime, so callers may keep it.
std::span<const TServiceOption> ServiceOptionTable(TServiceKind kind) {
  switch (kind) {
    case TServiceKind::skBackup: return kBackupOptions;
    case TServiceKind::skRestore: return kRestoreOptions;
    case TServiceKind::skValidate: return kValidateOptions;
  }
  // A value outside the enum gets an empty table, which yields the line "   []" and no flags.
  return {};
}

// Backup options 10 (binary 1010) set bits 1 and 3 and give "   [Ignore limbo, No garbage
// collection]".
std::string ServiceOptionLine(TServiceKind kind, std::uint32_t options) {
  std::string texts;
  for (const TServiceOption& o : ServiceOptionTable(kind)) {
    if (!IsSet(options, o.Bit)) continue;
    if (!texts.empty()) texts += ", ";
    texts += o.LineText;
  }
  return "   [" + texts + "]";
}

// Bits are positions in our own set, not service flags, so each is translated through its row; a
// bit without a row adds nothing.
std::uint32_t ServiceOptionFlags(TServiceKind kind, std::uint32_t options) {
  std::uint32_t flags = 0;
  for (const TServiceOption& o : ServiceOptionTable(kind))
    if (IsSet(options, o.Bit)) flags |= o.Flag;
  return flags;
}

void TServiceSettings::LoadSettings(const SettingsStore& store) {
  // The member's present value is the fallback, so a missing or unreadable key leaves it
  // unchanged.
  auto read = [&](std::string_view key, std::uint32_t def) {
    return static_cast<std::uint32_t>(store.ReadInteger("IBServices", key, static_cast<int>(def)));
  };
  BackupOptions = read("BackupOptions", BackupOptions);
  // The mask drops higher stored bits: 304 (256 + 48) loads as 48.
  RestoreOptions = read("RestoreOptions", RestoreOptions) & 0xFFu;
  ValidateOptions = read("ValidateOptions", ValidateOptions);
  RestorePageSize = store.ReadInteger("IBServices", "RestorePageSize", RestorePageSize);
  LogFileNameSrv = store.ReadString("Common", "LogFileNameSrv", LogFileNameSrv);
  // These copies must follow the reads, or the first task would start with the values held before
  // loading.
  CurBackupOptions = BackupOptions;
  CurRestoreOptions = RestoreOptions;
  CurValidateOptions = ValidateOptions;
}

void TServiceSettings::SaveSettings(SettingsStore& store) const {
  store.WriteInteger("IBServices", "BackupOptions", static_cast<int>(BackupOptions));
  store.WriteInteger("IBServices", "RestoreOptions", static_cast<int>(RestoreOptions & 0xFFu));
  store.WriteInteger("IBServices", "ValidateOptions", static_cast<int>(ValidateOptions));
  store.WriteInteger("IBServices", "RestorePageSize", RestorePageSize);
  store.WriteString("Common", "LogFileNameSrv", LogFileNameSrv);
}

}  // namespace qln
