/*
 * Replaces a column's name inside an expression in one pass from left to right, without parsing
 * the grammar. Strings, comments and numbers are stepped over whole, so only the remaining names
 * reach the caller's aIsOld, which alone settles letter case and quoting. The position k moves
 * forward past each piece, while the text between replacements is copied over unchanged.
 */
#include "parsers/framework/column_rename_in_text.h"

#include <cstddef>

namespace qln {
namespace {

bool IsNameStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Bytes from 0x80 up count as letters, which keeps a UTF-8 name in one piece; the cast is needed
  // because a plain char may be negative there.
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
}

bool IsNamePart(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The end of the quoted run that begins at aAt (its closing quote's next
// position), a doubled quote inside it kept; npos when it is left open.
std::size_t QuotedEnd(std::string_view aText, std::size_t aAt) {
  const char quote = aText[aAt];
  for (std::size_t k = aAt + 1; k < aText.size(); ++k) {
    if (aText[k] != quote) continue;
    if (k + 1 < aText.size() && aText[k + 1] == quote) {
      ++k;
      continue;
    }
    return k + 1;
  }
  return std::string_view::npos;
}

// Passes over blanks, so the point in "t . qty" is still found; '\0' when only blanks precede aAt.
char CharBefore(std::string_view aText, std::size_t aAt) {
  while (aAt > 0 && IsBlank(aText[aAt - 1])) --aAt;
  return aAt > 0 ? aText[aAt - 1] : '\0';
}

char CharFrom(std::string_view aText, std::size_t aAt) {
  while (aAt < aText.size() && IsBlank(aText[aAt])) ++aAt;
  return aAt < aText.size() ? aText[aAt] : '\0';
}

}  // namespace

std::optional<std::string> RenameColumnInText(std::string_view aText,
                                              const std::function<bool(std::string_view, bool)>& aIsOld,
                                              std::string_view aNewText) {
  std::string out;
  std::size_t copied = 0;
  bool changed = false;
  std::size_t k = 0;
  while (k < aText.size()) {
    const char c = aText[k];
    if (c == '\'') {
      k = QuotedEnd(aText, k);
      if (k == std::string_view::npos) return std::nullopt;
    } else if (c == '-' && k + 1 < aText.size() && aText[k + 1] == '-') {
      const std::size_t end = aText.find('\n', k);
      k = end == std::string_view::npos ? aText.size() : end;
    } else if (c == '/' && k + 1 < aText.size() && aText[k + 1] == '*') {
      const std::size_t end = aText.find("*/", k + 2);
      if (end == std::string_view::npos) return std::nullopt;
      k = end + 2;
    } else if (c == '"' || IsNameStart(c)) {
      const std::size_t begin = k;
      std::string name;
      bool quoted = c == '"';
      if (quoted) {
        k = QuotedEnd(aText, k);
        if (k == std::string_view::npos) return std::nullopt;
        // Stops before the closing quote: "a""b" gives a"b.
        for (std::size_t q = begin + 1; q + 1 < k; ++q) {
          name += aText[q];
          if (aText[q] == '"') ++q;  // a doubled quote is one
        }
      } else {
        while (k < aText.size() && IsNamePart(aText[k])) ++k;
        name = aText.substr(begin, k - begin);
        // k stays on the apostrophe, so the next round skips the string.
        if (k < aText.size() && aText[k] == '\'') continue;  // a string's prefix
      }
      const char next = CharFrom(aText, k);
      if (CharBefore(aText, begin) == '.' || next == '.' || next == '(' || !aIsOld(name, quoted)) continue;
      // With qty renamed to amount in "qty > 0", this appends nothing, copied becomes 3, and " >
      // 0" follows after the loop.
      out.append(aText.substr(copied, begin - copied));
      out += aNewText;
      copied = k;
      changed = true;
    } else if (c >= '0' && c <= '9') {
      // A number with the letters that may follow it (1e5, 2d): no name.
      while (k < aText.size() && IsNamePart(aText[k])) ++k;
    } else {
      ++k;
    }
  }
  if (!changed) return std::nullopt;
  out.append(aText.substr(copied));
  return out;
}

}  // namespace qln
