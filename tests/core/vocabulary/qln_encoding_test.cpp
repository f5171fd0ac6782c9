#include "core/vocabulary/qln_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace qln {
namespace {

using enum TqlnEncode;

TEST(TqlnEncoding, MapsEachChoiceToItsByteEncoding) {
  // "Default" is what Linux and every server client here take: UTF-8.
  EXPECT_EQ(TqlnEncoding::qlnGetEncoding(encDefault), TextEncoding::Utf8);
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

// "Default" writes UTF-8 as Linux tools expect it, without a mark; "UTF8"
// keeps its mark, which tells editors elsewhere what the file is.
TEST(TqlnEncoding, OnlyDefaultLeavesOutTheMarkOfItsEncoding) {
  EXPECT_EQ(TqlnEncoding::qlnByteOrderMark(encDefault), "");
  EXPECT_EQ(TqlnEncoding::qlnByteOrderMark(encUTF8), "\xEF\xBB\xBF");
  EXPECT_EQ(TqlnEncoding::qlnByteOrderMark(encUnicode), "\xFF\xFE");
  EXPECT_EQ(TqlnEncoding::qlnByteOrderMark(encANSI), "");
  EXPECT_EQ(TqlnEncoding::qlnByteOrderMark(encUTF7), "");
  EXPECT_EQ(TqlnEncoding::qlnCaption(encANSI), "ANSI");
  EXPECT_EQ(TqlnEncoding::qlnCaption(encDefault), "Default");
}

}  // namespace
}  // namespace qln
