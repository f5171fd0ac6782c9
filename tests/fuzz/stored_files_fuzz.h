// The alias and profile files are read from their place on disk: the targets
// write the bytes there first, in a folder of their own under /tmp (or
// $TMPDIR), which QLN_DATA_DIR points the program at.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <QString>

#include "app/core/app_paths.h"
#include "rtl/encoding.h"

namespace qln::fuzz {

inline const std::string& DataFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/qln-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    setenv(kProgramFolderVariable, pattern.c_str(), 1);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(DataFolder(), ignored);
    });
    return pattern;
  }();
  return folder;
}

// The path of `name` in the target's data folder, made on first use.
inline QString DataFile(const char* name) {
  const std::string& folder = DataFolder();
  return QString::fromStdString(folder + "/" + name);
}

inline void WriteDataFile(const QString& file, std::string_view bytes) {
  if (!WriteFileBytesAtomic(file.toStdString(), bytes)) std::abort();
}

}  // namespace qln::fuzz
