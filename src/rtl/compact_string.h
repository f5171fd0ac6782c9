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
// It reads like the std::string it stands for (TStringReading), so a member
// can change type without its users changing. Writing goes through
// assignment, `+=`, `append`, `clear` or `Mutable()`. A text made empty again
// may keep its heap string; `empty()` still answers true.
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "rtl/string_reading.h"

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

class TCompactString : public TStringReading<TCompactString> {
 public:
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

  // ---- Reading (the rest: TStringReading)
  const std::string& str() const noexcept { return id_ ? compact_string_table::Text(id_) : EmptyText(); }
  bool empty() const noexcept { return !id_ || compact_string_table::Text(id_).empty(); }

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

 private:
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

inline void swap(TCompactString& a, TCompactString& b) noexcept {
  a.swap(b);
}

}  // namespace qln
