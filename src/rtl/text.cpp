#include "rtl/text.h"

#include <algorithm>

namespace qln {

namespace {

bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

// One step of UTF-8 decoding at `i`. Invalid input follows the Unicode practice of
// one U+FFFD per maximal ill-formed subpart: a lead byte with a short run of
// valid continuation bytes is one replacement, and the byte that broke the run
// starts the next step. Overlong forms, surrogates and values past U+10FFFF are
// rejected at the second byte, so every accepted sequence is a scalar value.
struct Utf8Step {
  char32_t Cp;
  std::size_t Len;
  bool Valid;
};

Utf8Step DecodeUtf8At(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t need = 0;
  char32_t cp = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the next byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0)
      lo = 0xA0;  // overlong
    else if (b0 == 0xED)
      hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0)
      lo = 0x90;  // overlong
    else if (b0 == 0xF4)
      hi = 0x8F;  // past U+10FFFF
  } else {
    return {kReplacementChar, 1, false};
  }
  for (std::size_t n = 1; n <= need; ++n) {
    if (i + n >= s.size()) return {kReplacementChar, n, false};
    const auto b = static_cast<unsigned char>(s[i + n]);
    if (b < lo || b > hi) return {kReplacementChar, n, false};
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, need + 1, true};
}

// Byte offset just past the first `count` code points.
std::size_t OffsetOfCodePoint(std::string_view s, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < s.size(); ++n) i += DecodeUtf8At(s, i).Len;
  return i;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  AsciiUpperInPlace(out);
  return out;
}

void AsciiUpperInPlace(std::string& s) {
  for (char& c : s) c = AsciiUpper(c);
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

std::size_t AsciiFoldedHash(std::string_view s) {
  // Short texts, nearly every name, are folded into a buffer on the stack
  // instead of a fresh string; std::hash hashes both alike.
  constexpr std::size_t kShort = 128;
  if (s.size() > kShort) return std::hash<std::string>{}(AsciiUpper(s));
  char folded[kShort];
  for (std::size_t i = 0; i < s.size(); ++i) folded[i] = AsciiUpper(s[i]);
  return std::hash<std::string_view>{}(std::string_view(folded, s.size()));
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  // Sized once: a large script's lines are not moved as the list grows.
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view sep) {
  std::string out;
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + sep.size();
  out.reserve(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += sep;
    out += lines[i];
  }
  return out;
}

std::string Trim(std::string_view s) {
  return TrimRight(TrimLeft(s));
}

std::string TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlankOrControl(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsBlankOrControl(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string SubStr(std::string_view s, std::size_t pos, std::size_t count) {
  if (pos >= s.size()) return {};
  return std::string(s.substr(pos, count));  // substr cuts count to the text
}

std::string Left(std::string_view s, std::size_t count) {
  return std::string(s.substr(0, count));
}

std::string Right(std::string_view s, std::size_t count) {
  if (count >= s.size()) return std::string(s);
  return std::string(s.substr(s.size() - count));
}

void Delete(std::string& s, std::size_t pos, std::size_t count) {
  if (pos < s.size()) s.erase(pos, count);  // erase cuts count to the text
}

void Insert(std::string& s, std::size_t pos, std::string_view what) {
  s.insert(std::min(pos, s.size()), what);
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameTextAscii(s.substr(0, prefix.size()), prefix);
}

bool EndsWithText(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && SameTextAscii(s.substr(s.size() - suffix.size()), suffix);
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);  // nothing to find; would otherwise never advance
  std::string out;
  std::size_t start = 0;
  for (std::size_t hit = s.find(from); hit != std::string_view::npos; hit = s.find(from, start)) {
    out.append(s.substr(start, hit - start));
    out.append(to);
    start = hit + from.size();
  }
  out.append(s.substr(start));
  return out;
}

std::string ShellQuoted(std::string_view s) {
  return "'" + ReplaceAll(s, "'", "'\\''") + "'";
}

std::size_t CodePointCount(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size(); i += DecodeUtf8At(utf8, i).Len) ++n;
  return n;
}

// Both cut the original bytes at a code-point boundary rather than re-encoding,
// so an ill-formed byte outside the cut passes through unchanged.
std::string LeftCodePoints(std::string_view utf8, std::size_t count) {
  return std::string(utf8.substr(0, OffsetOfCodePoint(utf8, count)));
}

std::string RightCodePoints(std::string_view utf8, std::size_t count) {
  const std::size_t total = CodePointCount(utf8);
  if (count >= total) return std::string(utf8);
  return std::string(utf8.substr(OffsetOfCodePoint(utf8, total - count)));
}

std::u32string ToCodePoints(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Step step = DecodeUtf8At(utf8, i);
    out += step.Cp;
    i += step.Len;
  }
  return out;
}

std::string FromCodePoints(std::u32string_view cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t cp : cps) AppendUtf8(out, cp);
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Step step = DecodeUtf8At(bytes, i);
    if (!step.Valid) return false;
    i += step.Len;
  }
  return true;
}

}  // namespace qln
