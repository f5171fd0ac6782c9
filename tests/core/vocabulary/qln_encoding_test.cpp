#include "core/vocabulary/qln_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace qln {
namespace {

using enum TqlnEncode;

TEST(TqlnEncoding, MapsEachChoiceToItsByteEncoding) {
  EXPECT_EQ(TqlnEncoding::qlnGetEncoding(encDefault), TextEncoding::Windows1252);
  EXPECT_EQ(TqlnEncoding::qlnGetEncoding(encANSI), TextEncoding::Windows1252);
  EXPECT_EQ(TqlnEncoding::qlnGetEncoding(encUnicode), TextEncoding::Utf16LE);
  EXPECT_EQ(TqlnEncoding::qlnGetEncoding(encUTF8), TextEncoding::Utf8);
  EXPECT_EQ(TqlnEncoding::qlnGetEncoding(encUTF7), TextEncoding::Utf7);
  EXPECT_EQ(TqlnEncoding::qlnGetEncoding(static_cast<TqlnEncode>(200)), TextEncoding::Windows1252);
}

TEST(TqlnEncoding, GetBytesWritesNoByteOrderMark) {
  const std::string text = "A\xC3\xA4";  // "Aä"
  EXPECT_EQ(TqlnEncoding::qlnGetBytes(text, encUTF8), text);
  EXPECT_EQ(TqlnEncoding::qlnGetBytes(text, encUnicode), std::string("A\0\xE4\0", 4));
  EXPECT_EQ(TqlnEncoding::qlnGetBytes(text, encANSI), "A\xE4");
  EXPECT_EQ(TqlnEncoding::qlnGetBytes("", encUnicode), "");
}

}  // namespace
}  // namespace qln
