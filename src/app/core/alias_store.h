// The alias file "Qlnsetup.cfg": the whole alias tree between runs. Every older
// version of the file is read, filling what a version lacks with fixed defaults;
// the newest version (14) is written.
//
// A file that cannot be read whole (newer version, truncated, damaged) is
// reported by name and is never written over afterwards (see store_file.h).
#pragma once

#include <cstdint>

#include <QString>

#include "core/vocabulary/events.h"
#include "rtl/object.h"

namespace qln {

class TAliasTree;

class TDbManager : public TObject {
 public:
  static constexpr std::int32_t kVersion = 14;  // the version written and the newest read

  TDbManager();
  std::string_view ClassName() const override { return "TDbManager"; }

  // ProgramFile("Qlnsetup.cfg").
  QString CfgFileName() const;

  // Replaces the tree's content with the file's, links every node under its
  // folder and sorts the tree. A missing file gives an empty tree. False when the
  // file could not be read: the tree then holds the records read whole before
  // the damage (none for a newer version), and the failure has been reported.
  bool LoadAliases(TAliasTree& Tree);
  // Writes every node of the tree, in pre-order. False (reported) when the file
  // failed to load earlier in this run, or cannot be written; the old file is
  // then left as it was.
  bool SaveAliases(const TAliasTree& Tree);

  // The header of the file read last.
  std::int32_t Count = 0;    // records it announced
  std::int32_t Version = 0;  // its version

  // Receives every failure text; without a handler the text goes to
  // DefaultShowMessage (the prompter).
  TErrorMessageEvent OnErrorMessage;

 private:
  void DoErrorMessage(const std::string& text);
};

}  // namespace qln
