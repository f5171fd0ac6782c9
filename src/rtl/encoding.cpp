#include "rtl/encoding.h"

#include <atomic>
#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rtl/text.h"

namespace qln {

namespace {

// ---- Windows-1252 -------------------------------------------------------------

// Bytes 0x80-0x9F; every other byte is the code point of the same number. The five
// bytes the code page leaves undefined map to the same-numbered C1 controls, as
// the Windows conversion does, so every byte survives a round trip.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t Cp1252ToCodePoint(unsigned char b) {
  return (b >= 0x80 && b <= 0x9F) ? kCp1252High[b - 0x80] : b;
}

// The byte for a code point, or '?' when the code page has none.
char CodePointToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (unsigned i = 0; i < 32; ++i)
    if (kCp1252High[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

// ---- UTF-16 -------------------------------------------------------------------

std::u16string ToUtf16Units(std::u32string_view cps) {
  std::u16string units;
  units.reserve(cps.size());
  for (char32_t cp : cps) AppendUtf16Units(units, cp);
  return units;
}

// Pairs surrogates; an unpaired one decodes as U+FFFD.
void AppendFromUtf16Units(std::u32string& out, std::u16string_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      out += 0x10000 + ((static_cast<char32_t>(u - 0xD800) << 10) | (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out += kReplacementChar;
    } else {
      out += u;
    }
  }
}

std::string EncodeUtf16(std::u32string_view cps, bool big_endian) {
  const std::u16string units = ToUtf16Units(cps);
  std::string out;
  out.reserve(units.size() * 2);
  for (char16_t u : units) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += big_endian ? hi : lo;
    out += big_endian ? lo : hi;
  }
  return out;
}

std::u32string DecodeUtf16(std::string_view bytes, bool big_endian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {  // an odd last byte is dropped
    const auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(big_endian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  }
  std::u32string out;
  AppendFromUtf16Units(out, units);
  return out;
}

// ---- UTF-7 (RFC 2152) ---------------------------------------------------------

constexpr char kBase64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Set D and the four white-space characters go as themselves. The optional
// set O ("!", "#", "@", ...) is encoded, since mail gateways may change it.
bool IsUtf7Direct(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '\'':
    case '(':
    case ')':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case '?':
    case ' ':
    case '\t':
    case '\r':
    case '\n': return true;
    default: return false;
  }
}

std::string EncodeUtf7(std::u32string_view cps) {
  std::string out;
  bool shifted = false;  // inside a "+..." base64 run
  std::uint32_t bits = 0;
  int nbits = 0;
  auto flush_bits = [&] {  // the last sextet, padded with zero bits
    if (nbits > 0) out += kBase64Chars[(bits << (6 - nbits)) & 0x3F];
    bits = 0;
    nbits = 0;
  };
  for (char32_t cp : cps) {
    if (IsUtf7Direct(cp) || cp == '+') {
      if (shifted) {
        flush_bits();
        // The run ends at the first non-base64 character; "-" ends it explicitly
        // where the next character would otherwise be read as part of it.
        if (Base64Value(static_cast<unsigned char>(cp)) >= 0 || cp == '-') out += '-';
        shifted = false;
      }
      if (cp == '+')
        out += "+-";
      else
        out += static_cast<char>(cp);
      continue;
    }
    if (!shifted) {
      out += '+';
      shifted = true;
    }
    std::u16string units;
    AppendUtf16Units(units, cp);
    for (char16_t u : units) {
      bits = (bits << 16) | u;
      nbits += 16;
      while (nbits >= 6) {
        nbits -= 6;
        out += kBase64Chars[(bits >> nbits) & 0x3F];
      }
      bits &= (1u << nbits) - 1;
    }
  }
  if (shifted) {
    flush_bits();
    // Closed at the end too, so texts encoded one by one and appended to the same
    // file (statement after statement) still decode correctly.
    out += '-';
  }
  return out;
}

std::u32string DecodeUtf7(std::string_view bytes) {
  std::u32string out;
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(bytes[i++]);
    if (c != '+') {
      out += c < 0x80 ? static_cast<char32_t>(c) : kReplacementChar;  // UTF-7 is 7-bit
      continue;
    }
    if (i < n && bytes[i] == '-') {  // "+-" is a plain "+"
      out += '+';
      ++i;
      continue;
    }
    std::u16string units;
    std::uint32_t bits = 0;
    int nbits = 0;
    const std::size_t run_start = i;
    for (int v; i < n && (v = Base64Value(static_cast<unsigned char>(bytes[i]))) >= 0; ++i) {
      bits = (bits << 6) | static_cast<std::uint32_t>(v);
      nbits += 6;
      if (nbits >= 16) {
        nbits -= 16;
        units += static_cast<char16_t>((bits >> nbits) & 0xFFFF);
        bits &= (1u << nbits) - 1;
      }
    }
    AppendFromUtf16Units(out, units);
    // A "+" with no base64 after it, or left-over bits that are not zero padding,
    // is ill-formed.
    if (i == run_start || nbits >= 6 || bits != 0) out += kReplacementChar;
    if (i < n && bytes[i] == '-') ++i;  // the explicit end of the run is absorbed
  }
  return out;
}

// ---- files --------------------------------------------------------------------

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself durable; best effort, as not every file system allows it.
void SyncFolder(const std::filesystem::path& folder) {
  const std::string name = folder.empty() ? std::string(".") : folder.string();
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void AppendUtf16Units(std::u16string& units, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
  if (cp < 0x10000) {
    units += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    units += static_cast<char16_t>(0xD800 + (cp >> 10));
    units += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

std::string EncodeText(std::string_view utf8, TextEncoding enc) {
  using enum TextEncoding;
  if (enc == Utf8 && IsValidUtf8(utf8)) return std::string(utf8);
  const std::u32string cps = ToCodePoints(utf8);
  switch (enc) {
    case Windows1252: {
      std::string out;
      out.reserve(cps.size());
      for (char32_t cp : cps) out += CodePointToCp1252(cp);
      return out;
    }
    case Utf8: return FromCodePoints(cps);  // ill-formed input written as U+FFFD
    case Utf16LE: return EncodeUtf16(cps, false);
    case Utf16BE: return EncodeUtf16(cps, true);
    case Utf7: return EncodeUtf7(cps);
  }
  return FromCodePoints(cps);
}

std::optional<char32_t> FirstCharacterNotHeld(std::string_view utf8, TextEncoding enc) {
  if (enc != TextEncoding::Windows1252) return std::nullopt;
  for (char32_t cp : ToCodePoints(utf8))
    if (cp != '?' && CodePointToCp1252(cp) == '?') return cp;
  return std::nullopt;
}

std::string DecodeText(std::string_view bytes, TextEncoding enc) {
  using enum TextEncoding;
  switch (enc) {
    case Windows1252: {
      std::u32string cps;
      cps.reserve(bytes.size());
      for (char b : bytes) cps += Cp1252ToCodePoint(static_cast<unsigned char>(b));
      return FromCodePoints(cps);
    }
    case Utf8: return IsValidUtf8(bytes) ? std::string(bytes) : FromCodePoints(ToCodePoints(bytes));
    case Utf16LE: return FromCodePoints(DecodeUtf16(bytes, false));
    case Utf16BE: return FromCodePoints(DecodeUtf16(bytes, true));
    case Utf7: return FromCodePoints(DecodeUtf7(bytes));
  }
  return FromCodePoints(ToCodePoints(bytes));
}

std::string_view ByteOrderMark(TextEncoding enc) {
  using enum TextEncoding;
  switch (enc) {
    case Utf8: return "\xEF\xBB\xBF";
    case Utf16LE: return "\xFF\xFE";
    case Utf16BE: return "\xFE\xFF";
    case Windows1252:
    case Utf7: return "";
  }
  return "";
}

DetectedText DetectByteOrderMark(std::string_view bytes, TextEncoding fallback) {
  using enum TextEncoding;
  for (TextEncoding enc : {Utf8, Utf16LE, Utf16BE}) {
    const std::string_view bom = ByteOrderMark(enc);
    if (bytes.starts_with(bom)) return {enc, bom.size()};
  }
  return {fallback, 0};
}

std::string DecodeFileBytes(std::string_view bytes, TextEncoding fallback) {
  const DetectedText found = DetectByteOrderMark(bytes, fallback);
  return DecodeText(bytes.substr(found.BomLength), found.Encoding);
}

namespace {
// Script bytes that are already their text: no mark, well-formed UTF-8.
bool IsUnmarkedUtf8(std::string_view bytes) {
  return DetectByteOrderMark(bytes, TextEncoding::Windows1252).BomLength == 0 && IsValidUtf8(bytes);
}
}  // namespace

std::string DecodeScriptFileBytes(std::string_view bytes) {
  return IsUnmarkedUtf8(bytes) ? std::string(bytes) : DecodeFileBytes(bytes, TextEncoding::Windows1252);
}

std::string DecodeOwnedScriptFileBytes(std::string bytes) {
  return IsUnmarkedUtf8(bytes) ? std::move(bytes) : DecodeFileBytes(bytes, TextEncoding::Windows1252);
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Read straight into a buffer of the file's size: a large script is neither
  // copied through a small buffer nor moved by the string's growth. The size
  // is only a hint (a pipe has none, a file may change while it is read).
  struct stat info {};
  std::size_t capacity = 64 * 1024;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    capacity = static_cast<std::size_t>(info.st_size) + 1;  // + 1: the end is seen without growing
  std::string out(capacity, '\0');
  std::size_t size = 0;
  for (;;) {
    if (size == out.size()) out.resize(out.size() * 2);
    const ssize_t n = ::read(fd, out.data() + size, out.size() - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);  // a folder opens but cannot be read
      return std::nullopt;
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(size);
  return out;
}

bool WriteFileBytesAtomic(const std::string& path, std::string_view bytes) {
  namespace fs = std::filesystem;
  if (path.empty()) return false;
  std::error_code ec;
  fs::path target(path);
  // Saving through a link replaces the file it points at and keeps the link.
  if (fs::is_symlink(target, ec)) {
    fs::path resolved = fs::canonical(target, ec);
    if (!ec) target = std::move(resolved);
  }

  // The temporary sits beside the target so that the rename stays on one file
  // system and is atomic. O_EXCL with a process-unique name never reuses a file.
  static std::atomic<unsigned> counter{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = target.string() + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);  // umask applies
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  // Overwriting keeps the permissions the file had.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);

  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  SyncFolder(target.parent_path());
  return true;
}

}  // namespace qln
