// The little-endian reader and writer of the alias file and the profile file.
//
// The reader works on the bytes of a whole file and checks every step: a read
// past the end, a length that cannot be, or a stored value outside its range
// marks the reader failed with a description of what and where; from then on
// every read gives an empty value. A caller reads a record, then asks Failed()
// before it keeps the record, so a damaged file never yields a half-read record.
//
// Text in memory is UTF-8. A file holds text either as UTF-16LE code units or as
// "ANSI" bytes, which are Windows-1252 here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qln {

class TBinaryReader {
 public:
  explicit TBinaryReader(std::string_view bytes) : bytes_(bytes) {}

  std::int32_t Int32(std::string_view what);
  // One byte; any non-zero value is true.
  bool Bool(std::string_view what);
  // An Int32 whose value must lie in [lo, hi].
  std::int32_t Int32In(std::string_view what, std::int32_t lo, std::int32_t hi);
  // An Int32 of which only the low byte is kept; that byte must lie in [0, hi].
  std::uint8_t LowByteIn(std::string_view what, std::uint8_t hi);
  // Int32 count N, then N bytes of Windows-1252 text.
  std::string AnsiStr(std::string_view what);
  // Int32 count N, then N UTF-16LE code units, all kept (embedded NULs too).
  std::string Utf16Str(std::string_view what);
  // As Utf16Str, keeping the text before the first NUL code unit.
  std::string Utf16StrToNul(std::string_view what);
  // A count of items that follow, each at least `min_item_bytes` long: the count
  // must be non-negative and fit in the bytes that are left.
  std::int32_t Count(std::string_view what, std::size_t min_item_bytes);

  // Marks the reader failed (the first failure is kept).
  void Fail(std::string detail);
  bool Failed() const { return failed_; }
  // What went wrong and at which byte; empty while not failed.
  const std::string& Error() const { return error_; }
  std::size_t Offset() const { return pos_; }
  bool AtEnd() const { return pos_ >= bytes_.size(); }

 private:
  // The next n bytes, or an empty view (and failure) when fewer are left.
  std::string_view Take(std::size_t n, std::string_view what);
  // A text length: non-negative, and its bytes (n * unit) must still be there.
  std::size_t Length(std::string_view what, std::size_t unit);

  std::string_view bytes_;  // not owned: the caller keeps the file's bytes
  std::size_t pos_ = 0;
  bool failed_ = false;
  std::string error_;
};

class TBinaryWriter {
 public:
  void Int32(std::int32_t value);
  void Bool(bool value);  // one byte, 1 or 0
  // Int32 count of UTF-16 code units, then the text as UTF-16LE.
  void Utf16Str(std::string_view utf8);

  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace qln
