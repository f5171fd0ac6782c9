/*
 * Keeps the run statements in order in memory and carries them to and from a settings section,
 * where the number in the key is the only record of the order: Save numbers from 0 and Load sorts
 * by it.
 */
#include "app/core/sql_history.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "app/core/settings_store.h"
#include "rtl/text.h"

namespace qln {

std::string TSqlHistory::FirstLine(std::string_view text) {
  return std::string(text.substr(0, text.find_first_of("\r\n")));
}

bool TSqlHistory::Add(std::string_view text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  // Loaded texts keep their outer blanks, so both sides are trimmed to compare.
  const auto same = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return Trim(e.Text) == trimmed; });
  if (same != entries_.end()) {
    // With C found in [A, B, C] this gives [C, A, B]; the others keep their order.
    std::rotate(entries_.begin(), same, same + 1);
    return true;
  }
  entries_.insert(entries_.begin(), Entry{FirstLine(trimmed), trimmed});
  if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
  return true;
}

void TSqlHistory::Load(const SettingsStore& store) {
  std::vector<std::pair<long long, std::string>> numbered;
  for (const std::string& key : store.SectionKeys(kSection)) {
    if (key.size() <= kKeyPrefix.size() || !StartsWithText(key, kKeyPrefix)) continue;
    long long n = 0;
    const char* first = key.data() + kKeyPrefix.size();
    const char* last = key.data() + key.size();
    // The rest of the key must be a number to its end: History10 gives 10, while History1a or a
    // number too large for long long is passed over.
    if (auto [end, ec] = std::from_chars(first, last, n); ec != std::errc() || end != last) continue;
    numbered.emplace_back(n, key);
  }
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  entries_.clear();
  for (const auto& [n, key] : numbered) {
    std::string text = store.ReadString(kSection, key, "");
    if (Trim(text).empty()) continue;
    if (entries_.size() == kMaxEntries) break;
    std::string caption = FirstLine(text);
    entries_.push_back(Entry{std::move(caption), std::move(text)});
  }
}

void TSqlHistory::Save(SettingsStore& store) const {
  // Otherwise a shorter list would leave old higher numbers behind, and Load would bring them
  // back.
  store.EraseSection(kSection);
  for (std::size_t i = 0; i < entries_.size(); ++i)
    store.WriteString(kSection, std::string(kKeyPrefix) + std::to_string(i), entries_[i].Text);
}

}  // namespace qln
