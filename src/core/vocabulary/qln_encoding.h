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
  // encDefault and encANSI: Windows-1252; encUnicode: UTF-16 little-endian;
  // encUTF8: UTF-8; encUTF7: UTF-7; anything else: Windows-1252.
  static TextEncoding qlnGetEncoding(TqlnEncode aEncode);
  // The bytes of a UTF-8 text in that encoding, without a byte-order mark.
  static std::string qlnGetBytes(std::string_view text, TqlnEncode aEncode);
};

}  // namespace qln
