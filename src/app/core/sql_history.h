// The SQL editor's history: the statements run, newest first, each shown by its
// first line, kept between sessions in the settings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qln {

class SettingsStore;

class TSqlHistory {
 public:
  static constexpr std::size_t kMaxEntries = 100;
  static constexpr std::string_view kSection = "SQLEditor\\History";
  static constexpr std::string_view kKeyPrefix = "History";

  struct Entry {
    std::string Caption;  // the first line of Text
    std::string Text;     // the whole statement
  };

  // Puts a statement at the top: a stored one equal to it (both trimmed) moves
  // there, else a new entry is made; the oldest beyond kMaxEntries goes. An
  // empty (trimmed) text changes nothing; false then.
  bool Add(std::string_view text);

  const std::vector<Entry>& Entries() const { return entries_; }
  std::size_t Count() const { return entries_.size(); }

  // Reads "History<n>" in the order of n (the store lists keys as text, so
  // History10 would come before History2); empty entries are dropped.
  void Load(const SettingsStore& store);
  // Replaces the section with the entries, History0 first.
  void Save(SettingsStore& store) const;

  // The first line of a text, without its line break.
  static std::string FirstLine(std::string_view text);

 private:
  std::vector<Entry> entries_;
};

}  // namespace qln
