// Small text helpers over UTF-8 std::string. Case folding and character classes
// are ASCII only: the process locale may be anything, and SQL keywords and the
// dialects' name rules are ASCII. Substring edits clamp to the text and never throw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qln {

// Line break used by every text the model writes.
inline constexpr std::string_view kCrLf = "\r\n";
// The character that stands for bytes that are no character (U+FFFD).
inline constexpr char32_t kReplacementChar = 0xFFFD;
// The line break as a string, for texts joined with operator+.
inline const std::string kLineBreak{kCrLf};

constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string AsciiUpper(std::string_view s);
std::string AsciiLower(std::string_view s);
// AsciiUpper without a copy: the text keeps its buffer.
void AsciiUpperInPlace(std::string& s);
bool SameTextAscii(std::string_view a, std::string_view b);  // case-insensitive, ASCII folding

// A hash of the text as AsciiUpper gives it, made without that copy: texts
// SameTextAscii finds equal hash equal.
std::size_t AsciiFoldedHash(std::string_view s);
// Hashing and equality for containers of names compared case-insensitively
// (ASCII folding); transparent, so a std::string_view finds a std::string key.
struct TAsciiFoldedHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return AsciiFoldedHash(s); }
};
struct TAsciiFoldedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return SameTextAscii(a, b); }
};

// <0, 0, >0 comparing the ASCII case-folded bytes. Folds to upper case, as the
// classic case-insensitive compare does, so "_" sorts after the letters in either
// case; bytes compare unsigned so UTF-8 sorts after ASCII. constexpr: the keyword
// tables are checked for this order at compile time.
constexpr int CompareTextAscii(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;  // equal bytes fold equal: no folding for the common prefix of two keys
    const auto x = static_cast<unsigned char>(AsciiUpper(a[i]));
    const auto y = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Splits on CR LF, LF or CR. A break at the very end adds no empty last line;
// the empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text);
// Joins with CR LF between the lines (none after the last).
std::string JoinLines(const std::vector<std::string>& lines, std::string_view sep = kCrLf);

// Removes every character up to and including blank (code <= 32) from the ends.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Clamped substring edits, 0-based byte offsets: out-of-range positions and
// counts are cut to the text instead of throwing.
std::string SubStr(std::string_view s, std::size_t pos, std::size_t count = std::string_view::npos);
std::string Left(std::string_view s, std::size_t count);
std::string Right(std::string_view s, std::size_t count);
void Delete(std::string& s, std::size_t pos, std::size_t count);
void Insert(std::string& s, std::size_t pos, std::string_view what);

bool StartsWithText(std::string_view s, std::string_view prefix);  // ASCII case-insensitive
bool EndsWithText(std::string_view s, std::string_view suffix);    // ASCII case-insensitive
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
// The text as one word of a POSIX shell command: in single quotes, each quote
// inside written as '\''.
std::string ShellQuoted(std::string_view s);

// Code-point aware helpers for the places that count characters, not bytes.
// Ill-formed UTF-8 counts and decodes as U+FFFD, one per maximal ill-formed
// subpart (a cut-short sequence is one character, a stray byte is one).
std::size_t CodePointCount(std::string_view utf8);
// The first `count` code points (whole text when shorter).
std::string LeftCodePoints(std::string_view utf8, std::size_t count);
// The last `count` code points (whole text when shorter).
std::string RightCodePoints(std::string_view utf8, std::size_t count);
// Decodes UTF-8 into code points; invalid input decodes as U+FFFD (as above).
std::u32string ToCodePoints(std::string_view utf8);
// Encodes code points as UTF-8; surrogates and values past U+10FFFF become U+FFFD.
std::string FromCodePoints(std::u32string_view cps);
bool IsValidUtf8(std::string_view bytes);

}  // namespace qln
