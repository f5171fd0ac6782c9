#include "core/vocabulary/qln_encoding.h"

namespace qln {

TextEncoding TqlnEncoding::qlnGetEncoding(TqlnEncode aEncode) {
  using enum TqlnEncode;
  switch (aEncode) {
    case encUnicode: return TextEncoding::Utf16LE;
    case encUTF8: return TextEncoding::Utf8;
    case encUTF7: return TextEncoding::Utf7;
    case encDefault:
    case encANSI:
    default: return TextEncoding::Windows1252;
  }
}

std::string TqlnEncoding::qlnGetBytes(std::string_view text, TqlnEncode aEncode) {
  return EncodeText(text, qlnGetEncoding(aEncode));
}

}  // namespace qln
