#include "access/readers/script_file_names.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "rtl/text.h"

namespace qln {

namespace {

namespace fs = std::filesystem;

bool HasGlobCharacters(std::string_view name) {
  return name.find_first_of("*?[\\") != std::string_view::npos;
}

void ExpandOneName(std::string_view aName, std::vector<std::string>& aList,
                   std::vector<std::string>* aUnmatched) {
  if (aName.empty()) return;
  const std::size_t before = aList.size();
  ExpandFileMask(aName, aList);
  if (aList.size() == before && aUnmatched != nullptr) aUnmatched->emplace_back(aName);
}

}  // namespace

bool IsScriptFile(const std::string& aFileName) {
  // Errors (no such entry, no permission to look) count as no file.
  std::error_code ec;
  const fs::file_status status = fs::status(fs::path(aFileName), ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

std::string JoinQuotedFileNames(const std::vector<std::string>& aList) {
  std::string text;
  for (const std::string& name : aList) {
    if (!text.empty()) text += ' ';
    text += '"';
    text += name;
    text += '"';
  }
  return text;
}

void ExpandFileMask(std::string_view aMask, std::vector<std::string>& aList) {
  if (aMask.empty()) return;
  const std::size_t slash = aMask.rfind('/');
  const std::string folder(slash == std::string_view::npos ? std::string_view{} : aMask.substr(0, slash + 1));
  const std::string pattern(slash == std::string_view::npos ? aMask : aMask.substr(slash + 1));
  if (pattern.empty()) return;  // a folder names no script
  if (!HasGlobCharacters(pattern)) {
    if (IsScriptFile(std::string(aMask))) aList.emplace_back(aMask);
    return;
  }
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // No FNM_PERIOD: a hidden file is a file like any other here.
    if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0 && IsScriptFile(it->path().string()))
      names.push_back(name);
  }
  // Directory order differs between file systems; the scripts are read in name order.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) aList.push_back(folder + name);
}

void SplitQuotedFileNames(std::string_view aText, std::vector<std::string>& aList,
                          std::vector<std::string>* aUnmatched) {
  aList.clear();
  const std::string text = Trim(aText);
  if (text.empty()) return;
  if (text.front() == '"' && text.find(' ') != std::string::npos) {
    std::string name;
    bool in_name = false;
    for (char c : text) {
      if (c != '"') {
        if (in_name) name += c;
      } else if (!in_name) {
        in_name = true;
      } else {
        ExpandOneName(name, aList, aUnmatched);
        name.clear();
        in_name = false;
      }
    }
    // A name whose closing quote was left out is still a name the user gave.
    if (in_name) ExpandOneName(name, aList, aUnmatched);
    return;
  }
  std::string_view name = text;
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  ExpandOneName(name, aList, aUnmatched);
}

}  // namespace qln
