#include "parsers/framework/script_text.h"

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rtl/encoding.h"
#include "rtl/text.h"

namespace qln {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

void AppendCodePoint(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::u16string FromUtf16Bytes(std::string_view bytes, bool big_endian) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {  // an odd last byte is dropped
    auto b0 = static_cast<unsigned char>(bytes[i]);
    auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    out.push_back(static_cast<char16_t>(big_endian ? (b0 << 8) | b1 : (b1 << 8) | b0));
  }
  return out;
}

// Decodes well-formed UTF-8 into `d`, which has room for utf8.size() code units (never more code
// units than bytes); the end of what was written, or nullptr at the first
// ill-formed sequence.
char16_t* DecodeWellFormedUtf8(std::string_view utf8, char16_t* d) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    // Scripts are mostly ASCII: eight bytes at a time while none has its high bit.
    while (i + 8 <= n) {
      std::uint64_t eight;
      std::memcpy(&eight, s + i, 8);
      if ((eight & 0x8080808080808080ull) != 0) break;
      for (int k = 0; k < 8; ++k) d[k] = s[i + static_cast<std::size_t>(k)];
      d += 8;
      i += 8;
    }
    if (i >= n) break;
    const unsigned char b = s[i];
    if (b < 0x80) {
      *d++ = b;
      ++i;
      continue;
    }
    auto cont = [&](std::size_t k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
    if (b >= 0xC2 && b <= 0xDF && cont(1)) {
      *d++ = static_cast<char16_t>((b & 0x1F) << 6 | (s[i + 1] & 0x3F));
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF && cont(1) && cont(2)) {
      const char32_t cp = (char32_t{b} & 0x0F) << 12 | char32_t{s[i + 1] & 0x3Fu} << 6 | (s[i + 2] & 0x3Fu);
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return nullptr;  // overlong or surrogate
      *d++ = static_cast<char16_t>(cp);
      i += 3;
    } else if (b >= 0xF0 && b <= 0xF4 && cont(1) && cont(2) && cont(3)) {
      char32_t cp = (char32_t{b} & 0x07) << 18 | char32_t{s[i + 1] & 0x3Fu} << 12 |
                    char32_t{s[i + 2] & 0x3Fu} << 6 | (s[i + 3] & 0x3Fu);
      if (cp < 0x10000 || cp > 0x10FFFF) return nullptr;
      cp -= 0x10000;
      *d++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *d++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
      i += 4;
    } else {
      return nullptr;
    }
  }
  return d;
}

// Decodes well-formed UTF-8 straight into `out`; false at the first ill-formed
// sequence (the caller then takes the general path, which replaces it as rtl does).
bool DecodeWellFormedUtf8(std::string_view utf8, std::u16string& out) {
  out.resize(utf8.size());
  char16_t* end = DecodeWellFormedUtf8(utf8, out.data());
  if (end == nullptr) return false;
  out.resize(static_cast<std::size_t>(end - out.data()));
  return true;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  if (DecodeWellFormedUtf8(utf8, out)) return out;
  out.clear();
  for (char32_t cp : ToCodePoints(utf8)) {
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
  }
  return out;
}

std::u16string LinesToUtf16(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::u16string out(size, u'\0');
  char16_t* d = out.data();
  bool breaks_inside = false;
  for (const std::string& line : lines) {
    d = DecodeWellFormedUtf8(line, d);
    if (d == nullptr) break;
    *d++ = u'\r';
    *d++ = u'\n';
    breaks_inside =
        breaks_inside || line.find('\n') != std::string::npos || line.find('\r') != std::string::npos;
  }
  if (d == nullptr) {
    // Ill-formed somewhere: the general decoder's replacements, over the text as one.
    std::string joined;
    joined.reserve(size);
    for (const std::string& line : lines) {
      joined += line;
      joined += "\r\n";
    }
    out.clear();
    out.shrink_to_fit();
    return NormalizeLineBreaks(Utf8ToUtf16(joined));
  }
  out.resize(static_cast<std::size_t>(d - out.data()));
  return breaks_inside ? NormalizeLineBreaks(std::move(out)) : out;
}

void AppendUtf16(std::string& out, std::u16string_view utf16) {
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char16_t c = utf16[i];
    if (c < 0x80) {
      // A run of ASCII, most of any script, is narrowed in one pass (plain
      // pointers: unoptimised, every indexing of a view is a call).
      const char16_t* const first = utf16.data() + i;
      const char16_t* const last = utf16.data() + utf16.size();
      const char16_t* end = first + 1;
      while (end < last && *end < 0x80) ++end;
      const std::size_t at = out.size();
      out.resize(at + static_cast<std::size_t>(end - first));
      char* narrow = out.data() + at;
      for (const char16_t* p = first; p < end; ++p) *narrow++ = static_cast<char>(*p);
      i += static_cast<std::size_t>(end - first) - 1;
    } else if (IsHighSurrogate(c) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
      AppendCodePoint(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{utf16[i + 1]} - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      AppendCodePoint(out, kReplacement);
    } else {
      AppendCodePoint(out, c);
    }
  }
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  AppendUtf16(out, utf16);
  return out;
}

namespace {

bool IsLineBreak(char16_t c) {
  return c == u'\n' || c == u'\r';
}

// Line breaks are found a block of code units at a time: a script's lines are
// tens of characters long, and the breaks are all that NormalizeLineBreaks
// changes. BlockHoldsLineBreak(p): whether one of the kBlock units from p is
// CR or LF.
#if defined(__SSE2__)
constexpr std::ptrdiff_t kBlock = 8;

bool BlockHoldsLineBreak(const char16_t* p) {
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16(u'\n')),
                                      _mm_cmpeq_epi16(units, _mm_set1_epi16(u'\r')));
  return _mm_movemask_epi8(breaks) != 0;
}
#else
constexpr std::ptrdiff_t kBlock = 1;

bool BlockHoldsLineBreak(const char16_t* p) {
  return IsLineBreak(*p);
}
#endif

// The first CR or LF in [p, end), or end.
const char16_t* NextLineBreak(const char16_t* p, const char16_t* end) {
  while (end - p >= kBlock && !BlockHoldsLineBreak(p)) p += kBlock;
  while (p < end && !IsLineBreak(*p)) ++p;
  return p;
}

// The last CR or LF in [begin, p), or nullptr.
const char16_t* PreviousLineBreak(const char16_t* begin, const char16_t* p) {
  while (p - begin >= kBlock && !BlockHoldsLineBreak(p - kBlock)) p -= kBlock;
  while (p > begin)
    if (IsLineBreak(*--p)) return p;
  return nullptr;
}

// The code units NormalizeLineBreaks adds: one for every lone CR or LF.
std::size_t LoneLineBreaks(std::u16string_view text) {
  std::size_t extra = 0;
  const char16_t* const end = text.data() + text.size();
  for (const char16_t* p = NextLineBreak(text.data(), end); p < end; p = NextLineBreak(p, end)) {
    if (*p == u'\r' && p + 1 < end && p[1] == u'\n') {
      p += 2;
    } else {
      ++extra;
      ++p;
    }
  }
  return extra;
}

// The same count for UTF-8 bytes as for their text, since CR and LF are never
// part of a longer sequence: the LFs after no CR and the CRs before no LF.
std::size_t LoneLineBreaks(std::string_view bytes) {
  if (bytes.empty()) return 0;  // an empty view may hold no pointer for memchr
  std::size_t extra = 0;
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  for (const char* p = begin;
       (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr;
       ++p)
    extra += p == begin || p[-1] != '\r';
  for (const char* p = begin;
       (p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)))) != nullptr;
       ++p)
    extra += p + 1 == end || p[1] != '\n';
  return extra;
}

}  // namespace

std::u16string NormalizeLineBreaks(std::u16string text) {
  // Most files already break lines with CR LF: then the text is kept as it is.
  const std::size_t n = text.size();
  const std::size_t extra = LoneLineBreaks(std::u16string_view(text));
  if (extra == 0) return text;
  // Widened in place from the end, so a text decoded with room for the breaks
  // is never copied: the write position stays after the read position.
  text.resize(n + extra);
  char16_t* const t = text.data();
  std::size_t i = n, d = n + extra;  // d - i: the CRs still to add before i
  while (d != i) {
    // The line before i, moved as one piece; a break stands before it (d != i
    // leaves one to widen): CR LF or a lone CR or LF, which becomes CR LF.
    const std::size_t from = static_cast<std::size_t>(PreviousLineBreak(t, t + i) - t) + 1;
    d -= i - from;
    std::memmove(t + d, t + from, (i - from) * sizeof(char16_t));
    i = from - 1;
    if (t[i] == u'\n' && i > 0 && t[i - 1] == u'\r') --i;
    t[--d] = u'\n';
    t[--d] = u'\r';
  }
  return text;
}

std::u16string DecodeScriptBytes(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return FromUtf16Bytes(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return FromUtf16Bytes(bytes.substr(2), true);
  if (bytes.starts_with("\xEF\xBB\xBF")) return Utf8ToUtf16(bytes.substr(3));
  std::u16string text;
  // Room for the CRs NormalizeLineBreaks adds to a file broken by lone LFs.
  text.reserve(bytes.size() + LoneLineBreaks(bytes));
  if (DecodeWellFormedUtf8(bytes, text)) return text;
  return Utf8ToUtf16(DecodeText(bytes, TextEncoding::Windows1252));
}

char16_t UpperChar(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);  // à..þ, not ÷
  if (c == 0xFF) return 0x178;                                                    // ÿ -> Ÿ
  return c;
}

std::string UpperText(std::string_view utf8) {
  bool ascii = true;
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return AsciiUpper(utf8);
  std::u16string wide = Utf8ToUtf16(utf8);
  for (char16_t& c : wide) c = UpperChar(c);
  return Utf16ToUtf8(wide);
}

bool IsAsciiText(std::string_view bytes) noexcept {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, s + i, 8);
    high |= eight;
  }
  for (; i < n; ++i) high |= s[i];
  return (high & 0x8080808080808080ull) == 0;
}

std::size_t TScriptTextView::find(char16_t c, std::size_t from) const noexcept {
  if (from >= size_) return npos;
  if (ascii_ != nullptr) {
    if (c >= 0x80) return npos;
    const void* at = std::memchr(ascii_ + from, static_cast<int>(c), size_ - from);
    return at == nullptr ? npos : static_cast<std::size_t>(static_cast<const char*>(at) - ascii_);
  }
  return std::u16string_view(wide_, size_).find(c, from);
}

std::size_t TScriptTextView::find(TScriptTextView text, std::size_t from) const noexcept {
  if (text.size_ > size_ || from > size_ - text.size_) return npos;
  if (text.empty()) return from;
  if (ascii_ != nullptr && text.ascii_ != nullptr)
    return std::string_view(ascii_, size_).find(std::string_view(text.ascii_, text.size_), from);
  if (ascii_ == nullptr && text.ascii_ == nullptr)
    return std::u16string_view(wide_, size_).find(std::u16string_view(text.wide_, text.size_), from);
  for (std::size_t at = find(text[0], from); at != npos && at <= size_ - text.size_;
       at = find(text[0], at + 1))
    if (substr(at, text.size_) == text) return at;
  return npos;
}

std::string TScriptTextView::ToUtf8() const {
  std::string out;
  AppendUtf8(out);
  return out;
}

std::u16string TScriptTextView::ToUtf16() const {
  if (ascii_ == nullptr) return std::u16string(wide_, size_);
  return std::u16string(ascii_, ascii_ + size_);  // each ASCII byte is its code unit
}

void TScriptTextView::AppendUtf8(std::string& out) const {
  if (ascii_ != nullptr)
    out.append(ascii_, size_);
  else
    AppendUtf16(out, std::u16string_view(wide_, size_));
}

bool operator==(TScriptTextView a, TScriptTextView b) noexcept {
  if (a.size_ != b.size_) return false;
  if (a.ascii_ != nullptr && b.ascii_ != nullptr)
    return std::string_view(a.ascii_, a.size_) == std::string_view(b.ascii_, b.size_);
  if (a.ascii_ == nullptr && b.ascii_ == nullptr)
    return std::u16string_view(a.wide_, a.size_) == std::u16string_view(b.wide_, b.size_);
  for (std::size_t i = 0; i < a.size_; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

TScriptText::TScriptText(std::u16string wide) {
  bool ascii = true;
  for (char16_t c : wide) ascii = ascii && c < 0x80;
  if (ascii) {
    ascii_.assign(wide.begin(), wide.end());
  } else {
    wide_ = std::move(wide);
    is_ascii_ = false;
  }
}

namespace {

// NormalizeLineBreaks of bytes whose LoneLineBreaks the caller has counted:
// the output's size is known before a byte is copied.
std::string NormalizeCountedLineBreaks(std::string_view bytes, std::size_t lone_breaks) {
  std::string out;
  out.reserve(bytes.size() + lone_breaks);
  if (bytes.empty()) return out;  // an empty view may hold no pointer for memchr
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  // A file of lone LFs, the usual kind here, has its breaks found by memchr.
  const bool any_cr = std::memchr(p, '\r', bytes.size()) != nullptr;
  while (p < end) {
    const char* br = p;
    if (any_cr) {
      while (br < end && *br != '\r' && *br != '\n') ++br;
    } else {
      br = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (br == nullptr) br = end;
    }
    out.append(p, br);
    if (br == end) break;
    out += "\r\n";
    p = br + (*br == '\r' && br + 1 < end && br[1] == '\n' ? 2 : 1);
  }
  return out;
}

}  // namespace

std::string NormalizeLineBreaks(std::string_view bytes) {
  return NormalizeCountedLineBreaks(bytes, LoneLineBreaks(bytes));
}

TScriptText LinesToScriptText(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  bool ascii = true, breaks_inside = false;
  for (const std::string& line : lines) {
    size += line.size() + 2;
    ascii = ascii && IsAsciiText(line);
    breaks_inside = breaks_inside || line.find_first_of("\r\n") != std::string::npos;
  }
  if (!ascii) return TScriptText(LinesToUtf16(lines));
  std::string joined;
  joined.reserve(size);
  for (const std::string& line : lines) {
    joined += line;
    joined += "\r\n";
  }
  return TScriptText::Ascii(breaks_inside ? NormalizeLineBreaks(std::string_view(joined))
                                          : std::move(joined));
}

TScriptText Utf8ToScriptText(std::string_view utf8) {
  if (IsAsciiText(utf8)) return TScriptText::Ascii(NormalizeLineBreaks(utf8));
  return TScriptText(NormalizeLineBreaks(Utf8ToUtf16(utf8)));
}

TScriptText ScriptBytesToScriptText(std::string bytes) {
  // ASCII bytes hold no byte-order mark and are valid UTF-8: their text is themselves.
  if (IsAsciiText(bytes)) {
    const std::size_t lone_breaks = LoneLineBreaks(std::string_view(bytes));
    if (lone_breaks == 0) return TScriptText::Ascii(std::move(bytes));
    return TScriptText::Ascii(NormalizeCountedLineBreaks(std::string_view(bytes), lone_breaks));
  }
  return TScriptText(NormalizeLineBreaks(DecodeScriptBytes(bytes)));
}

}  // namespace qln
