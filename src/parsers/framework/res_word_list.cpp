#include "parsers/framework/res_word_list.h"

#include <algorithm>

namespace qln {

namespace {

const std::string kUnknownSymbolName =
    "<??"
    "?>";  // split: "??>" is a trigraph

}  // namespace

int TResWordList::AddResWord(std::string_view aResWord, TSymbol sy) {
  auto it =
      std::lower_bound(entries_.begin(), entries_.end(), aResWord,
                       [](const Entry& e, std::string_view w) { return CompareResWord(e.Word, w) < 0; });
  if (it != entries_.end() && CompareResWord(it->Word, aResWord) == 0)
    return static_cast<int>(it - entries_.begin());
  it = entries_.insert(it, Entry{std::string(aResWord), sy});
  symbols_.TryAdd(words_.emplace_back(aResWord), sy);
  std::string& name = names_[sy];
  if (name.empty() || CompareResWord(name, aResWord) < 0) name = std::string(aResWord);
  return static_cast<int>(it - entries_.begin());
}

void TResWordList::AddResWords(std::span<const TResWordSymb> aWords) {
  for (const TResWordSymb& w : aWords) AddResWord(w.Ident, w.Sy);
}

TSymbol TResWordList::GetSymbolByWord(std::string_view aWord) const {
  const TSymbol* sy = symbols_.Find(aWord);
  return sy != nullptr ? *sy : 0;
}

const std::string& TResWordList::GetWordBySymbol(TSymbol aSy) const {
  const std::string& name = names_[aSy];
  return name.empty() ? kUnknownSymbolName : name;
}

void TResWordList::Clear() {
  entries_.clear();
  symbols_.Clear();
  words_.clear();
  for (std::string& n : names_) n.clear();
}

}  // namespace qln
