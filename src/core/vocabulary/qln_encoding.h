// The file encodings a user may choose for saved scripts, mapped onto the
// program's byte encodings.
#pragma once

#include <string>
#include <string_view>

#include "core/vocabulary/types.h"
#include "rtl/encoding.h"

namespace qln {

class TqlnEncoding {
 public:
  // encDefault: UTF-8, the text encoding of Linux and of every server client
  // here; encANSI: Windows-1252; encUnicode: UTF-16 little-endian; encUTF8:
  // UTF-8; encUTF7: UTF-7; anything else: Windows-1252.
  static TextEncoding qlnGetEncoding(TqlnEncode aEncode);
  // The bytes of a UTF-8 text in that encoding, without a byte-order mark.
  static std::string qlnGetBytes(std::string_view text, TqlnEncode aEncode);
  // The byte-order mark a saved file begins with: that of the encoding, but
  // none for encDefault (a UTF-8 file as Linux tools write and expect it).
  static std::string_view qlnByteOrderMark(TqlnEncode aEncode);
  // The item of the "Text encoding" list: "Default", "ANSI", "Unicode",
  // "UTF8", "UTF7".
  static std::string_view qlnCaption(TqlnEncode aEncode);
};

}  // namespace qln
