// A string member that shares its text with every other member holding the
// same text: eight bytes in the object, the text kept once in the process.
//
// Made for texts that many objects repeat and none edits in place, such as
// the name of the table a column belongs to: a model of 20,000 tables holds
// hundreds of thousands of columns, each naming its table. The texts are kept
// for the process's life, once each however many members name them (a name
// seen in one compare is likely seen in the next), so the memory they take
// follows the distinct texts ever held, not the members holding them.
//
// It reads like the std::string it stands for (TStringReading). Writing is
// assignment and `clear`; there is no text to change in place, since others
// share it.
#pragma once

#include <string>
#include <string_view>

#include "rtl/string_reading.h"

namespace qln {

namespace interned_string_table {
// The process's one copy of `text`, made on its first call; never moves or goes.
const std::string* Intern(std::string_view text);
}  // namespace interned_string_table

class TInternedString : public TStringReading<TInternedString> {
 public:
  TInternedString() noexcept = default;
  explicit TInternedString(std::string_view text) { *this = text; }
  explicit TInternedString(const char* text) { *this = std::string_view(text); }

  TInternedString& operator=(std::string_view text) {
    text_ = text.empty() ? nullptr : interned_string_table::Intern(text);
    return *this;
  }
  TInternedString& operator=(const std::string& text) { return *this = std::string_view(text); }
  TInternedString& operator=(const char* text) { return *this = std::string_view(text); }
  void clear() noexcept { text_ = nullptr; }

  // ---- Reading (the rest: TStringReading)
  const std::string& str() const noexcept { return text_ != nullptr ? *text_ : EmptyText(); }
  bool empty() const noexcept { return text_ == nullptr; }

 private:
  const std::string* text_ = nullptr;  // not owned; nil: empty
};

}  // namespace qln
