/*
 * Checks the binary reader and writer against byte strings built by hand, so a change of layout
 * shows on either side. Reads must follow the order in which the fields were appended, and each
 * passes a label that the error text quotes.
 */
#include "app/core/binary_stream.h"

#include <gtest/gtest.h>

#include "app/core/fixture_bytes.h"

namespace qln {
namespace {

TEST(TBinaryReaderTest, ReadsLittleEndianFieldsAndTexts) {
  const std::string bytes = test::FixtureBytes()
                                .I32(-2)
                                .Bool(true)
                                .Byte(7)
                                .Ansi("caf\xE9")
                                .Utf16("a\xE2\x82\xAC")
                                .I32(3)
                                .Byte('x').Byte(0).Byte(0).Byte(0).Byte('y').Byte(0)  // "x", NUL, "y"
                                .I32(3)
                                .Byte('x').Byte(0).Byte(0).Byte(0).Byte('y').Byte(0)
                                .Bytes();
  TBinaryReader in(bytes);
  EXPECT_EQ(in.Int32("a"), -2);
  EXPECT_TRUE(in.Bool("b"));
  EXPECT_TRUE(in.Bool("c"));  // any non-zero byte
  // The single byte E9 comes back as the UTF-8 pair C3 A9.
  EXPECT_EQ(in.AnsiStr("d"), "caf\xC3\xA9");
  EXPECT_EQ(in.Utf16Str("e"), "a\xE2\x82\xAC");
  EXPECT_EQ(in.Utf16Str("f"), std::string("x\0y", 3));
  // Stops the result at the NUL but still consumes all three units, or AtEnd below would be false.
  EXPECT_EQ(in.Utf16StrToNul("g"), "x");
  EXPECT_FALSE(in.Failed());
  EXPECT_TRUE(in.AtEnd());
}

TEST(TBinaryReaderTest, TheFirstFailureIsKeptAndLaterReadsGiveNothing) {
  // The text after the bad integer is broken too, length 2 with one byte left, so AnsiStr would
  // report its own error if the first were not kept.
  const std::string bytes = test::FixtureBytes().I32(5).I32(2).Byte('a').Bytes();
  TBinaryReader in(bytes);
  EXPECT_EQ(in.Int32In("Kind", 0, 3), 0);
  EXPECT_TRUE(in.Failed());
  EXPECT_EQ(in.Error(), "Kind holds 5, outside 0..3, at byte 0");
  EXPECT_EQ(in.AnsiStr("Name"), "");
  EXPECT_EQ(in.Error(), "Kind holds 5, outside 0..3, at byte 0");
}

TEST(TBinaryReaderTest, LengthsAndCountsMustFitTheFile) {
  struct Case {
    std::string Bytes;
    int Read;  // 0 ANSI text, 1 UTF-16 text, 2 a count of 4-byte items
    const char* Error;
  };
  // Text lengths count characters, not bytes: two UTF-16 units need 4 bytes and only 3 follow.
  // Likewise, a count of 3 items needs 12 bytes and 8 follow.
  const Case cases[] = {
      {test::FixtureBytes().I32(-1).Bytes(), 0, "the length -1 of T does not fit the file, at byte 0"},
      {test::FixtureBytes().I32(3).Byte('a').Byte('b').Bytes(), 0, "the length 3 of T does not fit the file, at byte 0"},
      {test::FixtureBytes().I32(2).Byte('a').Byte(0).Byte('b').Bytes(), 1,
       "the length 2 of T does not fit the file, at byte 0"},
      {test::FixtureBytes().I32(3).I32(0).I32(0).Bytes(), 2, "T 3 does not fit the file, at byte 0"},
      {test::FixtureBytes().I32(-3).Bytes(), 2, "T -3 does not fit the file, at byte 0"},
      {std::string("\1\0", 2), 2, "the file ends inside T at byte 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Error);
    TBinaryReader in(c.Bytes);
    if (c.Read == 0) in.AnsiStr("T");
    if (c.Read == 1) in.Utf16Str("T");
    if (c.Read == 2) in.Count("T", 4);
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(in.Error(), c.Error);
  }
}

TEST(TBinaryWriterTest, WritesWhatTheReaderReads) {
  TBinaryWriter out;
  out.Int32(0x01020304);
  out.Bool(true);
  out.Utf16Str("\xE2\x82\xAC");
  // Integer 4 bytes, flag 1, length 4 and one UTF-16 unit 2 make 11.
  EXPECT_EQ(out.Bytes(), std::string("\x04\x03\x02\x01\x01\x01\0\0\0\xAC\x20", 11));
}

}  // namespace
}  // namespace qln
