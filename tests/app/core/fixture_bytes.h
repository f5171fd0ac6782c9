// Builds store files byte by byte for the tests, the way the file layouts
// describe them, without the program's own writer: a fault shared by the
// program's reader and writer cannot hide behind a round trip.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <QFile>
#include <QString>

namespace qln::test {

class FixtureBytes {
 public:
  FixtureBytes& I32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<char>((u >> shift) & 0xFF));
    return *this;
  }
  FixtureBytes& Byte(std::uint8_t v) {
    bytes_.push_back(static_cast<char>(v));
    return *this;
  }
  FixtureBytes& Bool(bool v) { return Byte(v ? 1 : 0); }
  // Int32 byte count, then the bytes as given (ANSI text: Windows-1252 bytes).
  FixtureBytes& Ansi(std::string_view raw) {
    I32(static_cast<std::int32_t>(raw.size()));
    bytes_.append(raw);
    return *this;
  }
  // Int32 count of UTF-16 code units, then the units, little-endian.
  FixtureBytes& Utf16(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    I32(static_cast<std::int32_t>(text.size()));
    for (const QChar c : text) {
      bytes_.push_back(static_cast<char>(c.unicode() & 0xFF));
      bytes_.push_back(static_cast<char>(c.unicode() >> 8));
    }
    return *this;
  }
  // A text field in the form a version uses: UTF-16 from `utf16_from` on, ANSI before.
  FixtureBytes& Str(std::string_view text, std::int32_t version, std::int32_t utf16_from) {
    return version >= utf16_from ? Utf16(text) : Ansi(text);
  }

  const std::string& Bytes() const { return bytes_; }

  bool WriteTo(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(bytes_.data(), static_cast<qint64>(bytes_.size())) == static_cast<qint64>(bytes_.size());
  }

 private:
  std::string bytes_;
};

inline std::string ReadBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

}  // namespace qln::test

namespace qln::test {

inline bool WriteRaw(const QString& path, std::string_view bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         f.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

}  // namespace qln::test

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace qln::test {

// While it lives, writing a file beyond `bytes` fails (EFBIG) as a full disk
// would; the signal that would end the process is ignored meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

}  // namespace qln::test

namespace qln::test {

// The permission bits of a file (as chmod shows them); -1 when it has none.
inline int FileMode(const QString& path) {
  struct stat st {};
  if (stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

// The file's inode number, 0 when it is missing: a file written through a
// temporary and a rename has a new one, a file left as it was keeps its own.
inline ino_t FileInode(const QString& path) {
  struct stat st {};
  return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t{0};
}

}  // namespace qln::test
