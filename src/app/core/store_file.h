// Loading and saving the program's own versioned data files (the alias file and
// the profile file), and the rule that protects them: a file that could not be
// read is never written over. Without it a damaged or newer file would be
// replaced at the next save by whatever little was read from it, and the user's
// aliases, profiles and passwords would be gone. The refusal lasts for the whole
// process, because the managers that load and save are short-lived.
//
// Every failure is handed to `report` as a text that names the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <QString>

namespace qln {

class TBinaryReader;

using TStoreReport = std::function<void(const std::string& text)>;

struct TStoreHeader {
  std::int32_t Version = 0;  // as the file gives it
  std::int32_t Count = 0;    // records the file announces
};

// Reads a file that begins with a 32-bit version (1 to newest_version) and a
// 32-bit record count, then calls read_record for each record (position counted
// from 1); read_record keeps the record only when the reader has not failed. A
// missing file is read whole and holds nothing. Returns false when the file is
// not read whole (it cannot be opened, is newer, or is damaged: the records read
// before the damage stay kept); the file is then reported and not saved over
// for the rest of the run. A later load that reads it whole lifts that.
bool LoadStoreFile(const QString& file, std::int32_t newest_version, std::string_view record_noun,
                   const TStoreReport& report, TStoreHeader& header,
                   const std::function<void(TBinaryReader& in, std::int32_t version, std::int32_t position)>&
                       read_record);

// Replaces the file with the bytes, all or nothing: they go to a temporary file
// in the same folder that replaces the old one only once complete, so a failed
// write (a full disk, no permission) leaves the old file as it was. The file is
// readable and writable by its owner only (it holds passwords in plain text),
// and its folder is created when missing. A private file that holds the bytes
// already is left as it is. False, reported, on failure and for a file that
// failed to load.
bool SaveStoreFile(const QString& file, std::string_view bytes, const TStoreReport& report);

}  // namespace qln
