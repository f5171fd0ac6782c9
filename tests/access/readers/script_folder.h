// A folder of script files for one test, removed with the object.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qln::test {

class TScriptFolder {
 public:
  TScriptFolder() {
    static std::atomic<int> counter{0};
    Path = (std::filesystem::temp_directory_path() /
            ("qln-readers-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
               .string();
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
  }
  ~TScriptFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  TScriptFolder(const TScriptFolder&) = delete;
  TScriptFolder& operator=(const TScriptFolder&) = delete;

  // Writes a file (folders made as needed) and answers its full name.
  std::string Write(const std::string& aName, const std::string& aText) {
    const std::filesystem::path file = std::filesystem::path(Path) / aName;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << aText;
    return file.string();
  }
  // The full name of a file in the folder (which need not exist).
  std::string operator/(const std::string& aName) const { return Path + "/" + aName; }

  std::string Path;
};

// A file's whole text, its bytes as they are ("" when it cannot be read).
inline std::string FileText(const std::filesystem::path& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace qln::test
