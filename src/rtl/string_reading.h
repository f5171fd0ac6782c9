// What a string member type that stands for a std::string reads like: the
// implicit conversions to `const std::string&` and `std::string_view`, the
// usual read-only members, comparisons with any string-like value, and `+`
// giving an ordinary std::string. A member can then change from std::string
// to such a type without its users changing.
//
// The type derives from TStringReading<itself> and gives `str()`, the text it
// holds (an empty string when none), and may give a cheaper `empty()`.
#pragma once

#include <compare>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace qln {

// TString must be the deriving class itself, since Text() casts down to it without a check.
// Nothing here is virtual and no data is stored, so the text stays wherever the derived type keeps
// it.
template <class TString>
class TStringReading {
 public:
  using value_type = char;
  using size_type = std::string::size_type;
  using const_iterator = std::string::const_iterator;
  using iterator = const_iterator;
  static constexpr size_type npos = std::string::npos;

  operator const std::string&() const noexcept { return Text(); }
  operator std::string_view() const noexcept { return Text(); }

  // A cheaper empty() in the derived type hides this one by name; a call through a reference to
  // this base still comes here and asks the text.
  bool empty() const noexcept { return Text().empty(); }
  size_type size() const noexcept { return Text().size(); }
  size_type length() const noexcept { return Text().size(); }
  const char* c_str() const noexcept { return Text().c_str(); }
  const char* data() const noexcept { return Text().data(); }
  // i may equal size(), which reads the closing null character. Beyond that the behaviour is
  // undefined, where at() throws std::out_of_range.
  char operator[](size_type i) const { return Text()[i]; }
  char at(size_type i) const { return Text().at(i); }
  char front() const { return Text().front(); }
  char back() const { return Text().back(); }
  // begin() and end() each ask str() anew, so a loop over the text needs str() to give the same
  // string both times.
  const_iterator begin() const noexcept { return Text().begin(); }
  const_iterator end() const noexcept { return Text().end(); }
  const_iterator cbegin() const noexcept { return Text().cbegin(); }
  const_iterator cend() const noexcept { return Text().cend(); }
  auto rbegin() const noexcept { return Text().rbegin(); }
  auto rend() const noexcept { return Text().rend(); }

  // Forwarding keeps std::string's own overloads and defaults: with no position given, find starts
  // at the front and rfind at the back.
  template <class... Args>
  size_type find(Args&&... args) const {
    return Text().find(std::forward<Args>(args)...);
  }
  template <class... Args>
  size_type rfind(Args&&... args) const {
    return Text().rfind(std::forward<Args>(args)...);
  }
  template <class... Args>
  size_type find_first_of(Args&&... args) const {
    return Text().find_first_of(std::forward<Args>(args)...);
  }
  template <class... Args>
  size_type find_last_of(Args&&... args) const {
    return Text().find_last_of(std::forward<Args>(args)...);
  }
  template <class... Args>
  size_type find_first_not_of(Args&&... args) const {
    return Text().find_first_not_of(std::forward<Args>(args)...);
  }
  template <class... Args>
  size_type find_last_not_of(Args&&... args) const {
    return Text().find_last_not_of(std::forward<Args>(args)...);
  }
  // A pos equal to size() gives an empty string and a larger one throws std::out_of_range, while
  // count is cut to the text.
  std::string substr(size_type pos = 0, size_type count = npos) const { return Text().substr(pos, count); }
  template <class... Args>
  int compare(Args&&... args) const {
    return Text().compare(std::forward<Args>(args)...);
  }
  bool starts_with(std::string_view prefix) const noexcept { return Text().starts_with(prefix); }
  bool starts_with(char c) const noexcept { return Text().starts_with(c); }
  bool ends_with(std::string_view suffix) const noexcept { return Text().ends_with(suffix); }
  bool ends_with(char c) const noexcept { return Text().ends_with(c); }

  // ---- Comparing: as the text, with any string-like value
  friend bool operator==(const TString& a, const TString& b) noexcept { return a.str() == b.str(); }
  // C++20 also tries the operands swapped and derives != from ==, so a view on the left needs no
  // overload of its own.
  friend bool operator==(const TString& a, std::string_view b) noexcept {
    return std::string_view(a.str()) == b;
  }
  friend bool operator==(const TString& a, const std::string& b) noexcept { return a.str() == b; }
  // A literal converts to std::string_view and to std::string equally well, so without this
  // overload a == "id" would be ambiguous. b must not be null.
  friend bool operator==(const TString& a, const char* b) noexcept { return std::string_view(a.str()) == b; }
  // The four relational operators come from this one, in either operand order. Bytes compare as
  // unsigned, so "Z" (90) sorts before "a" (97), and UTF-8 letters outside ASCII sort after both.
  friend std::strong_ordering operator<=>(const TString& a, const TString& b) noexcept {
    return a.str() <=> b.str();
  }
  friend std::strong_ordering operator<=>(const TString& a, std::string_view b) noexcept {
    return std::string_view(a.str()) <=> b;
  }
  friend std::strong_ordering operator<=>(const TString& a, const std::string& b) noexcept {
    return a.str() <=> b;
  }
  friend std::strong_ordering operator<=>(const TString& a, const char* b) noexcept {
    return std::string_view(a.str()) <=> std::string_view(b);
  }

  // ---- Joining: the result is an ordinary std::string
  friend std::string operator+(const TString& a, const TString& b) { return a.str() + b.str(); }
  // std::string has no + for a std::string_view in C++20, hence Join.
  friend std::string operator+(const TString& a, std::string_view b) { return Join(a.str(), b); }
  friend std::string operator+(const TString& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const TString& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const TString& a, char b) { return a.str() + b; }
  friend std::string operator+(std::string_view a, const TString& b) { return Join(a, b.str()); }
  friend std::string operator+(const std::string& a, const TString& b) { return a + b.str(); }
  // Reuses the buffer of a temporary: in "a" + x + y, the string made by the first + is extended
  // with y instead of being copied.
  friend std::string operator+(std::string&& a, const TString& b) { return std::move(a) + b.str(); }
  friend std::string operator+(const char* a, const TString& b) { return a + b.str(); }
  friend std::string operator+(char a, const TString& b) { return a + b.str(); }

  friend std::ostream& operator<<(std::ostream& out, const TString& text) { return out << text.str(); }

 protected:
  // What `str()` answers for no text.
  static const std::string& EmptyText() noexcept {
    // One object per TString, made on first use even when threads race to it. Being static, it
    // lets str() answer with a reference that stays valid after the call.
    static const std::string empty;
    return empty;
  }

 private:
  // str() has to return a reference to a string that outlives the call; one returned by value
  // would die here and leave the callers a dangling reference.
  const std::string& Text() const noexcept { return static_cast<const TString&>(*this).str(); }
  static std::string Join(std::string_view a, std::string_view b) {
    std::string joined;
    // With room for both parts made at once, neither append has to reallocate.
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    return joined;
  }
};

}  // namespace qln
