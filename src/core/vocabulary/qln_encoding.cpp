/*
 * Maps the chosen file encoding to a byte encoding in one switch, which both the conversion and
 * the byte-order mark use, so the two agree.
 */
#include "core/vocabulary/qln_encoding.h"

namespace qln {

TextEncoding TqlnEncoding::qlnGetEncoding(TqlnEncode aEncode) {
  using enum TqlnEncode;
  switch (aEncode) {
    case encDefault:
    case encUTF8: return TextEncoding::Utf8;
    case encUnicode: return TextEncoding::Utf16LE;
    case encUTF7: return TextEncoding::Utf7;
    case encANSI:
    default: return TextEncoding::Windows1252;
  }
}

std::string TqlnEncoding::qlnGetBytes(std::string_view text, TqlnEncode aEncode) {
  return EncodeText(text, qlnGetEncoding(aEncode));
}

std::string_view TqlnEncoding::qlnByteOrderMark(TqlnEncode aEncode) {
  // Tested before the mapping, because encDefault and encUTF8 both become Utf8 and could not be
  // told apart afterwards.
  if (aEncode == TqlnEncode::encDefault) return {};
  return ByteOrderMark(qlnGetEncoding(aEncode));
}

std::string_view TqlnEncoding::qlnCaption(TqlnEncode aEncode) {
  using enum TqlnEncode;
  switch (aEncode) {
    case encDefault: return "Default";
    case encANSI: return "ANSI";
    case encUnicode: return "Unicode";
    case encUTF8: return "UTF8";
    case encUTF7: return "UTF7";
  }
  // Reached only by a value outside the enumeration.
  return {};
}

}  // namespace qln
