// The scanner's character classes. The base scanner switches on the class of the
// current character rather than on the character itself: a switch over a few
// dense small numbers compiles to a jump table, and a dialect changes what a
// character means by editing a copy of the table instead of adding branches.
#pragma once

#include <array>
#include <cstdint>

namespace qln {

enum class TCharClass : std::uint8_t {
  Invalid = 0,  // no symbol starts here: "Invalid char in source text"
  Space = 1,    // blank, tab, CR, LF
  Letter = 2,   // starts an identifier or keyword
  Digit = 3,    // starts a number
  Dot = 4,      // "." or a number such as .5
  Quote = 5,    // ' " ` open a string
  LParen = 6,
  RParen = 7,
  Comma = 8,
  Minus = 9,
  Plus = 10,
  Star = 11,
  Slash = 12,
  Semicolon = 13,
  Colon = 14,
  At = 15,
  LBracket = 16,
  RBracket = 17,
  Backslash = 18,
  Percent = 19,
  Ampersand = 20,
  Less = 21,     // < <= <>
  Greater = 22,  // > >=
  Equal = 23,    // = ==
  Bang = 24,     // !=
};

// One class per 8-bit character; the last entry is the class of every character
// above 255 (UTF-16 code units of the loaded text).
inline constexpr std::size_t kCharClassesAbove255 = 256;
using TCharClasses = std::array<TCharClass, 257>;

consteval TCharClasses BaseCharClasses() {
  using enum TCharClass;
  TCharClasses t{};  // all Invalid: _ # $ ? | { } ~ ^, every character above 127, #0
  for (unsigned char c : {' ', '\t', '\r', '\n'}) t[c] = Space;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = Letter;
  for (int c = '0'; c <= '9'; ++c) t[c] = Digit;
  t['.'] = Dot;
  t['\''] = t['"'] = t['`'] = Quote;
  t['('] = LParen;
  t[')'] = RParen;
  t[','] = Comma;
  t['-'] = Minus;
  t['+'] = Plus;
  t['*'] = Star;
  t['/'] = Slash;
  t[';'] = Semicolon;
  t[':'] = Colon;
  t['@'] = At;
  t['['] = LBracket;
  t[']'] = RBracket;
  t['\\'] = Backslash;
  t['%'] = Percent;
  t['&'] = Ampersand;
  t['<'] = Less;
  t['>'] = Greater;
  t['='] = Equal;
  t['!'] = Bang;
  return t;
}

inline constexpr TCharClasses kBaseCharClasses = BaseCharClasses();

inline TCharClass ClassOf(const TCharClasses& t, char16_t c) {
  return t[c < 256 ? c : kCharClassesAbove255];
}

// Characters that may follow the first character of an identifier (8-bit only:
// characters above 255 never belong).
using TIdentCharSet = std::array<bool, 256>;

consteval TIdentCharSet BaseIdentCharSet() {
  TIdentCharSet s{};
  s['$'] = s['_'] = true;
  for (int c = '0'; c <= '9'; ++c) s[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) s[c] = s[c + 32] = true;
  return s;
}

inline constexpr TIdentCharSet kBaseIdentCharSet = BaseIdentCharSet();

}  // namespace qln
