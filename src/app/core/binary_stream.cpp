/*
 * Turns the bytes of a whole file into integers, flags and UTF-8 text, and builds such bytes for
 * saving. Reads go through Take, which alone moves the position and refuses a piece longer than
 * what is left. The checked reads build on Int32 and add a range or size test; the first failure
 * is kept and turns later reads into empty values. The writer appends to its own string.
 */
#include "app/core/binary_stream.h"

#include "rtl/encoding.h"

namespace qln {

namespace {

std::string At(std::size_t offset) {
  return " at byte " + std::to_string(offset);
}

}  // namespace

void TBinaryReader::Fail(std::string detail) {
  if (failed_) return;
  failed_ = true;
  error_ = std::move(detail);
}

std::string_view TBinaryReader::Take(std::size_t n, std::string_view what) {
  if (failed_) return {};
  // Subtracting keeps the test free of overflow: pos_ never passes the size, while pos_ + n could
  // wrap for a huge n.
  if (n > bytes_.size() - pos_) {
    Fail("the file ends inside " + std::string(what) + At(pos_));
    return {};
  }
  const std::string_view piece = bytes_.substr(pos_, n);
  pos_ += n;
  return piece;
}

std::int32_t TBinaryReader::Int32(std::string_view what) {
  const std::string_view b = Take(4, what);
  if (b.size() != 4) return 0;
  // The cast to unsigned char stops a byte such as 0xFE from being sign-extended over the higher
  // ones; FE FF FF FF gives -2.
  const std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(b[0])) |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(b[1])) << 8 |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(b[2])) << 16 |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(b[3])) << 24;
  return static_cast<std::int32_t>(v);
}

bool TBinaryReader::Bool(std::string_view what) {
  const std::string_view b = Take(1, what);
  return b.size() == 1 && b[0] != 0;
}

std::int32_t TBinaryReader::Int32In(std::string_view what, std::int32_t lo, std::int32_t hi) {
  const std::size_t at = pos_;
  const std::int32_t v = Int32(what);
  if (failed_) return lo;
  if (v < lo || v > hi) {
    Fail(std::string(what) + " holds " + std::to_string(v) + ", outside " + std::to_string(lo) + ".." +
         std::to_string(hi) + "," + At(at));
    return lo;
  }
  return v;
}

std::uint8_t TBinaryReader::LowByteIn(std::string_view what, std::uint8_t hi) {
  const std::size_t at = pos_;
  const auto low = static_cast<std::uint8_t>(Int32(what) & 0xFF);
  if (failed_) return 0;
  if (low > hi) {
    Fail(std::string(what) + " holds " + std::to_string(low) + ", outside 0.." + std::to_string(hi) + "," +
         At(at));
    return 0;
  }
  return low;
}

std::size_t TBinaryReader::Length(std::string_view what, std::size_t unit) {
  const std::size_t at = pos_;
  const std::int32_t n = Int32(what);
  if (failed_) return 0;
  const std::size_t left = bytes_.size() - pos_;
  // Dividing what is left, instead of multiplying n, cannot overflow: with 7 bytes left and a unit
  // of 2, a length of 3 passes and 4 fails.
  if (n < 0 || static_cast<std::size_t>(n) > left / unit) {
    Fail("the length " + std::to_string(n) + " of " + std::string(what) + " does not fit the file," + At(at));
    return 0;
  }
  return static_cast<std::size_t>(n);
}

std::string TBinaryReader::AnsiStr(std::string_view what) {
  const std::size_t n = Length(what, 1);
  return DecodeText(Take(n, what), TextEncoding::Windows1252);
}

std::string TBinaryReader::Utf16Str(std::string_view what) {
  const std::size_t n = Length(what, 2);
  return DecodeText(Take(2 * n, what), TextEncoding::Utf16LE);
}

std::string TBinaryReader::Utf16StrToNul(std::string_view what) {
  const std::size_t n = Length(what, 2);
  std::string_view units = Take(2 * n, what);
  // Stepping by whole units matters: in 41 00 00 01 the two middle zeros belong to different
  // characters and end nothing. Take has already passed the full field, so the cut does not shift
  // the next read.
  for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
    if (units[i] == 0 && units[i + 1] == 0) {
      units = units.substr(0, i);
      break;
    }
  }
  return DecodeText(units, TextEncoding::Utf16LE);
}

std::int32_t TBinaryReader::Count(std::string_view what, std::size_t min_item_bytes) {
  const std::size_t at = pos_;
  const std::int32_t n = Int32(what);
  if (failed_) return 0;
  const std::size_t left = bytes_.size() - pos_;
  // An item size of 0 skips the fit test, which would otherwise divide by zero.
  if (n < 0 || (min_item_bytes > 0 && static_cast<std::size_t>(n) > left / min_item_bytes)) {
    Fail(std::string(what) + " " + std::to_string(n) + " does not fit the file," + At(at));
    return 0;
  }
  return n;
}

void TBinaryWriter::Int32(std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void TBinaryWriter::Bool(bool value) {
  bytes_.push_back(value ? '\1' : '\0');
}

void TBinaryWriter::Utf16Str(std::string_view utf8) {
  const std::string units = EncodeText(utf8, TextEncoding::Utf16LE);
  // Counts code units, so a character outside the basic plane adds 2.
  Int32(static_cast<std::int32_t>(units.size() / 2));
  bytes_ += units;
}

}  // namespace qln
