// A string member that costs four bytes while it is empty.
//
// A schema model holds hundreds of thousands of objects (columns, link ends,
// keys), each with a dozen text properties of which most objects fill one or
// two: a comment, a check's text, a collation. As std::string each empty one
// still takes 32 bytes of the object; as TCompactString it takes 4, and a
// filled one keeps its text in a std::string of its own on the heap, found
// through a process-wide table by a 32-bit number (0: none). The table's
// blocks never move, so reading a text takes no lock; numbers for new texts
// are taken from the table, and given back to it, a batch per thread at a time
// under the table's lock.
//
// It reads like the std::string it stands for (implicit conversion to
// `const std::string&` and `std::string_view`, the usual read-only members,
// comparisons and `+`), so a member can change type without its users
// changing. Writing goes through assignment, `+=`, `append`, `clear` or
// `Mutable()`. A text made empty again may keep its heap string; `empty()`
// still answers true.
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace qln {

namespace compact_string_table {
// Block b holds the texts numbered b << kBlockBits and on; a block is made
// before any of its numbers is handed out and never moves or goes. The
// split keeps the table of blocks at 512 KB: it is a static array, which a
// leak checker reads through at every process's end, and a block's unused
// slots are never touched.
inline constexpr unsigned kBlockBits = 16;
inline constexpr std::uint32_t kBlockMask = (std::uint32_t{1} << kBlockBits) - 1;
extern std::atomic<std::string**> blocks[std::size_t{1} << (32 - kBlockBits)];
// A new number holding `text`; a number and its text let go.
std::uint32_t Make(std::string text);
void Release(std::uint32_t id) noexcept;
inline std::string& Text(std::uint32_t id) noexcept {
  return *blocks[id >> kBlockBits].load(std::memory_order_acquire)[id & kBlockMask];
}
}  // namespace compact_string_table

class TCompactString {
 public:
  using value_type = char;
  using size_type = std::string::size_type;
  using const_iterator = std::string::const_iterator;
  using iterator = const_iterator;
  static constexpr size_type npos = std::string::npos;

  TCompactString() noexcept = default;
  TCompactString(const TCompactString& other) { *this = other; }
  TCompactString(TCompactString&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  explicit TCompactString(std::string text) { Assign(std::move(text)); }
  explicit TCompactString(std::string_view text) { Assign(std::string(text)); }
  explicit TCompactString(const char* text) { Assign(std::string(text)); }
  ~TCompactString() { clear(); }

  TCompactString& operator=(const TCompactString& other) {
    if (this != &other) Assign(std::string(other.str()));
    return *this;
  }
  TCompactString& operator=(TCompactString&& other) noexcept {
    if (this != &other) {
      clear();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  TCompactString& operator=(std::string text) {
    Assign(std::move(text));
    return *this;
  }
  TCompactString& operator=(std::string_view text) {
    Assign(std::string(text));
    return *this;
  }
  TCompactString& operator=(const char* text) {
    Assign(std::string(text));
    return *this;
  }
  TCompactString& operator=(char c) {
    Assign(std::string(1, c));
    return *this;
  }

  // ---- Reading
  const std::string& str() const noexcept { return id_ ? compact_string_table::Text(id_) : Empty(); }
  operator const std::string&() const noexcept { return str(); }
  operator std::string_view() const noexcept { return str(); }

  bool empty() const noexcept { return !id_ || compact_string_table::Text(id_).empty(); }
  size_type size() const noexcept { return str().size(); }
  size_type length() const noexcept { return str().size(); }
  const char* c_str() const noexcept { return str().c_str(); }
  const char* data() const noexcept { return str().data(); }
  char operator[](size_type i) const { return str()[i]; }
  char at(size_type i) const { return str().at(i); }
  char front() const { return str().front(); }
  char back() const { return str().back(); }
  const_iterator begin() const noexcept { return str().begin(); }
  const_iterator end() const noexcept { return str().end(); }
  const_iterator cbegin() const noexcept { return str().cbegin(); }
  const_iterator cend() const noexcept { return str().cend(); }
  auto rbegin() const noexcept { return str().rbegin(); }
  auto rend() const noexcept { return str().rend(); }

  template <class... Args>
  size_type find(Args&&... args) const {
    return str().find(std::forward<Args>(args)...);
  }
  template <class... Args>
  size_type rfind(Args&&... args) const {
    return str().rfind(std::forward<Args>(args)...);
  }
  template <class... Args>
  size_type find_first_of(Args&&... args) const {
    return str().find_first_of(std::forward<Args>(args)...);
  }
  template <class... Args>
  size_type find_last_of(Args&&... args) const {
    return str().find_last_of(std::forward<Args>(args)...);
  }
  template <class... Args>
  size_type find_first_not_of(Args&&... args) const {
    return str().find_first_not_of(std::forward<Args>(args)...);
  }
  template <class... Args>
  size_type find_last_not_of(Args&&... args) const {
    return str().find_last_not_of(std::forward<Args>(args)...);
  }
  std::string substr(size_type pos = 0, size_type count = npos) const { return str().substr(pos, count); }
  template <class... Args>
  int compare(Args&&... args) const {
    return str().compare(std::forward<Args>(args)...);
  }
  bool starts_with(std::string_view prefix) const noexcept { return str().starts_with(prefix); }
  bool starts_with(char c) const noexcept { return str().starts_with(c); }
  bool ends_with(std::string_view suffix) const noexcept { return str().ends_with(suffix); }
  bool ends_with(char c) const noexcept { return str().ends_with(c); }

  // ---- Writing
  // The text itself, made on the heap if there was none.
  std::string& Mutable() {
    if (!id_) id_ = compact_string_table::Make(std::string());
    return compact_string_table::Text(id_);
  }
  void clear() noexcept {
    if (id_) compact_string_table::Release(std::exchange(id_, 0));
  }
  TCompactString& operator+=(std::string_view text) {
    if (!text.empty()) Mutable() += text;
    return *this;
  }
  TCompactString& operator+=(const std::string& text) { return *this += std::string_view(text); }
  TCompactString& operator+=(const char* text) { return *this += std::string_view(text); }
  TCompactString& operator+=(char c) {
    Mutable() += c;
    return *this;
  }
  template <class... Args>
  TCompactString& append(Args&&... args) {
    Mutable().append(std::forward<Args>(args)...);
    return *this;
  }
  void push_back(char c) { Mutable().push_back(c); }
  void pop_back() { Mutable().pop_back(); }
  template <class... Args>
  TCompactString& erase(Args&&... args) {
    if (id_) compact_string_table::Text(id_).erase(std::forward<Args>(args)...);
    return *this;
  }
  template <class... Args>
  TCompactString& insert(Args&&... args) {
    Mutable().insert(std::forward<Args>(args)...);
    return *this;
  }
  template <class... Args>
  TCompactString& replace(Args&&... args) {
    Mutable().replace(std::forward<Args>(args)...);
    return *this;
  }
  void resize(size_type count, char c = '\0') {
    if (count == 0) {
      clear();
      return;
    }
    Mutable().resize(count, c);
  }
  void swap(TCompactString& other) noexcept { std::swap(id_, other.id_); }

  // ---- Comparing: as the text, with any string-like value
  friend bool operator==(const TCompactString& a, const TCompactString& b) noexcept { return a.str() == b.str(); }
  friend bool operator==(const TCompactString& a, std::string_view b) noexcept { return std::string_view(a.str()) == b; }
  friend bool operator==(const TCompactString& a, const std::string& b) noexcept { return a.str() == b; }
  friend bool operator==(const TCompactString& a, const char* b) noexcept { return std::string_view(a.str()) == b; }
  friend std::strong_ordering operator<=>(const TCompactString& a, const TCompactString& b) noexcept {
    return a.str() <=> b.str();
  }
  friend std::strong_ordering operator<=>(const TCompactString& a, std::string_view b) noexcept {
    return std::string_view(a.str()) <=> b;
  }
  friend std::strong_ordering operator<=>(const TCompactString& a, const std::string& b) noexcept {
    return a.str() <=> b;
  }
  friend std::strong_ordering operator<=>(const TCompactString& a, const char* b) noexcept {
    return std::string_view(a.str()) <=> std::string_view(b);
  }

  // ---- Joining: the result is an ordinary std::string
  friend std::string operator+(const TCompactString& a, const TCompactString& b) { return a.str() + b.str(); }
  friend std::string operator+(const TCompactString& a, std::string_view b) { return Join(a.str(), b); }
  friend std::string operator+(const TCompactString& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const TCompactString& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const TCompactString& a, char b) { return a.str() + b; }
  friend std::string operator+(std::string_view a, const TCompactString& b) { return Join(a, b.str()); }
  friend std::string operator+(const std::string& a, const TCompactString& b) { return a + b.str(); }
  friend std::string operator+(std::string&& a, const TCompactString& b) { return std::move(a) + b.str(); }
  friend std::string operator+(const char* a, const TCompactString& b) { return a + b.str(); }
  friend std::string operator+(char a, const TCompactString& b) { return a + b.str(); }

  friend std::ostream& operator<<(std::ostream& out, const TCompactString& text) { return out << text.str(); }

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
  // An empty text keeps no heap string, so most members cost the pointer alone.
  void Assign(std::string text) {
    if (text.empty()) {
      clear();
    } else if (id_) {
      compact_string_table::Text(id_) = std::move(text);
    } else {
      id_ = compact_string_table::Make(std::move(text));
    }
  }

  std::uint32_t id_ = 0;  // 0: no text
};

inline void swap(TCompactString& a, TCompactString& b) noexcept { a.swap(b); }

}  // namespace qln
