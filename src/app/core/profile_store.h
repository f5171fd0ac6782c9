// The profile file "profile.cfg": every comparison profile between runs. Every
// older version of the file is read, filling what a version lacks with fixed
// defaults; the newest version (25) is written.
//
// A file that cannot be read whole (newer version, truncated, damaged) is
// reported through OnErrorMessage and is never written over afterwards, for the
// rest of the run (see store_file.h): a manager lives for one load or save only.
#pragma once

#include <cstdint>

#include <QString>

#include "app/core/profile_data.h"
#include "core/vocabulary/events.h"
#include "rtl/object.h"

namespace qln {

class TProfileManager : public TObject {
 public:
  static constexpr std::int32_t kVersion = 25;  // the version written and the newest read

  TProfileManager();
  std::string_view ClassName() const override { return "TProfileManager"; }

  QString FileName;  // ProgramFile("profile.cfg")
  TErrorMessageEvent OnErrorMessage;  // without a handler: DefaultShowMessage (the prompter)
  TLogNextLineEvent OnDebugMessage;   // kept for the profile picker; nothing fires it
  std::int32_t ReadVer = 0;           // the version of the file read last

  // Replaces the list's profiles by the file's. A missing file gives an empty
  // list. False when the file could not be read whole: the list then holds the
  // profiles read whole before the damage (none for a newer version).
  bool LoadData(TProfileList& list);
  // Writes every profile in list order. False (reported) when the file failed to
  // load earlier in this run or cannot be written; the old file is then kept.
  bool SaveData(const TProfileList& list);

 private:
  void DoErrorMessage(const std::string& text);
};

}  // namespace qln
