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

// A folder of the target's own, removed with whatever is in it at exit.
class TDataFolder {
 public:
  TDataFolder() {
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/qln-fuzz-XXXXXX";
    if (mkdtemp(path_.data()) == nullptr) std::abort();
    setenv(kProgramFolderVariable, path_.c_str(), 1);
  }
  ~TDataFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The path of `name` in the target's data folder, made on first use.
inline QString DataFile(const char* name) {
  static const TDataFolder folder;
  return QString::fromStdString(folder.Path() + "/" + name);
}

inline void WriteDataFile(const QString& file, std::string_view bytes) {
  if (!WriteFileBytesAtomic(file.toStdString(), bytes)) std::abort();
}

}  // namespace qln::fuzz
