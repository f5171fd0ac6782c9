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
// It reads like the std::string it stands for (implicit conversion to
// `const std::string&` and `std::string_view`, the usual read-only members,
// comparisons and `+`). Writing is assignment and `clear`; there is no text to
// change in place, since others share it.
#pragma once

#include <compare>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace qln {

namespace interned_string_table {
// The process's one copy of `text`, made on its first call; never moves or goes.
const std::string* Intern(std::string_view text);
}  // namespace interned_string_table

class TInternedString {
 public:
  using value_type = char;
  using size_type = std::string::size_type;
  using const_iterator = std::string::const_iterator;
  using iterator = const_iterator;
  static constexpr size_type npos = std::string::npos;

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

  // ---- Reading
  const std::string& str() const noexcept { return text_ != nullptr ? *text_ : Empty(); }
  operator const std::string&() const noexcept { return str(); }
  operator std::string_view() const noexcept { return str(); }

  bool empty() const noexcept { return text_ == nullptr; }
  size_type size() const noexcept { return str().size(); }
  size_type length() const noexcept { return str().size(); }
  const char* c_str() const noexcept { return str().c_str(); }
  const char* data() const noexcept { return str().data(); }
  char operator[](size_type i) const { return str()[i]; }
  const_iterator begin() const noexcept { return str().begin(); }
  const_iterator end() const noexcept { return str().end(); }
  template <class... Args>
  size_type find(Args&&... args) const {
    return str().find(std::forward<Args>(args)...);
  }
  std::string substr(size_type pos = 0, size_type count = npos) const { return str().substr(pos, count); }
  bool starts_with(std::string_view prefix) const noexcept { return str().starts_with(prefix); }
  bool ends_with(std::string_view suffix) const noexcept { return str().ends_with(suffix); }

  // ---- Comparing: as the text, with any string-like value
  friend bool operator==(const TInternedString& a, const TInternedString& b) noexcept {
    return a.text_ == b.text_;  // one copy of each text: the same text is the same copy
  }
  friend bool operator==(const TInternedString& a, std::string_view b) noexcept {
    return std::string_view(a.str()) == b;
  }
  friend bool operator==(const TInternedString& a, const std::string& b) noexcept { return a.str() == b; }
  friend bool operator==(const TInternedString& a, const char* b) noexcept {
    return std::string_view(a.str()) == b;
  }
  friend std::strong_ordering operator<=>(const TInternedString& a, const TInternedString& b) noexcept {
    return a.str() <=> b.str();
  }
  friend std::strong_ordering operator<=>(const TInternedString& a, std::string_view b) noexcept {
    return std::string_view(a.str()) <=> b;
  }
  friend std::strong_ordering operator<=>(const TInternedString& a, const std::string& b) noexcept {
    return a.str() <=> b;
  }
  friend std::strong_ordering operator<=>(const TInternedString& a, const char* b) noexcept {
    return std::string_view(a.str()) <=> std::string_view(b);
  }

  // ---- Joining: the result is an ordinary std::string
  friend std::string operator+(const TInternedString& a, std::string_view b) { return Join(a.str(), b); }
  friend std::string operator+(const TInternedString& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const TInternedString& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const TInternedString& a, char b) { return a.str() + b; }
  friend std::string operator+(std::string_view a, const TInternedString& b) { return Join(a, b.str()); }
  friend std::string operator+(const std::string& a, const TInternedString& b) { return a + b.str(); }
  friend std::string operator+(std::string&& a, const TInternedString& b) { return std::move(a) + b.str(); }
  friend std::string operator+(const char* a, const TInternedString& b) { return a + b.str(); }
  friend std::string operator+(char a, const TInternedString& b) { return a + b.str(); }

  friend std::ostream& operator<<(std::ostream& out, const TInternedString& text) {
    return out << text.str();
  }

 private:
  static const std::string& Empty() noexcept {
    static const std::string empty;
    return empty;
  }
  static std::string Join(std::string_view a, std::string_view b) {
    std::string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    return joined;
  }

  const std::string* text_ = nullptr;  // not owned; nil: empty
};

}  // namespace qln
