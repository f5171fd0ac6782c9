#include "rtl/encoding.h"

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "rtl/text.h"

namespace qln {
namespace {

using enum TextEncoding;
namespace fs = std::filesystem;

const TextEncoding kAllEncodings[] = {Windows1252, Utf8, Utf16LE, Utf16BE, Utf7};

std::string Bytes(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) out += static_cast<char>(v);
  return out;
}

TEST(EncodeTextTest, KnownOutputs) {
  struct Case {
    std::string_view Utf8;
    TextEncoding Enc;
    std::string Out;
  };
  const Case cases[] = {
      {"A\xE2\x89\xA2\xCE\x91.", Utf7, "A+ImIDkQ."},  // "A≢Α.": no "-" needed before "."
      {"\xC2\xA3"
       "1",
       Utf7, "+AKM-1"},  // "£1": "-" keeps the digit out of the base64 run
      {"a+b", Utf7, "a+-b"},
      {"Hi Mom -\xE2\x98\xBA-!", Utf7, "Hi Mom -+Jjo--+ACE-"},  // set O ("!") is encoded
      {"\xE2\x82\xAC", Utf7, "+IKw-"},                          // a run at the end of the text is closed
      {"\xF0\x9F\x98\x80", Utf7, "+2D3eAA-"},                   // surrogate pair in one run
      {"a\r\n\tb c", Utf7, "a\r\n\tb c"},
      {"\xE2\x82\xAC", Utf16LE, Bytes({0xAC, 0x20})},
      {"\xE2\x82\xAC", Utf16BE, Bytes({0x20, 0xAC})},
      {"\xF0\x9F\x98\x80", Utf16LE, Bytes({0x3D, 0xD8, 0x00, 0xDE})},
      {"\xF0\x9F\x98\x80", Utf16BE, Bytes({0xD8, 0x3D, 0xDE, 0x00})},
      {"A\xC3\xA9", Utf16LE, Bytes({'A', 0, 0xE9, 0})},
      {"\xE2\x82\xAC\xC5\x93\xC3\xBF", Windows1252, Bytes({0x80, 0x9C, 0xFF})},  // €œÿ
      {"\xE2\x80\x9Cq\xE2\x80\x9D", Windows1252, Bytes({0x93, 'q', 0x94})},      // “q”
      {"\xCE\x91\xF0\x9F\x98\x80x", Windows1252, "??x"},                         // no Greek, no emoji
      {"\xC2\x80", Windows1252, "?"},                          // U+0080 is not a byte of the code page
      {"\xC2\x81\xC2\x8D", Windows1252, Bytes({0x81, 0x8D})},  // the undefined bytes
      {"\xC3\xA9", Utf8, "\xC3\xA9"},
      {"a\xFF", Utf8, "a\xEF\xBF\xBD"},  // ill-formed input is not written as is
      {"", Utf16LE, ""},
      {"", Utf7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.Utf8)) + " enc " +
                 std::to_string(static_cast<int>(c.Enc)));
    EXPECT_EQ(EncodeText(c.Utf8, c.Enc), c.Out);
  }
}

TEST(EncodeTextTest, EveryEncodingRoundTrips) {
  const std::string_view texts[] = {
      "",
      "select * from \"T\xC3\xA9l\xC3\xA9phone\";\r\n",
      "\xE2\x82\xAC \xF0\x9F\x98\x80 \xE4\xB8\xAD\xE6\x96\x87 + - ~ \\ ! @",
      "a+b+-c--d+",
      "\t\r\n",
      std::string_view("nul\0inside", 10),
  };
  for (TextEncoding enc : kAllEncodings) {
    for (std::string_view text : texts) {
      SCOPED_TRACE(testing::PrintToString(std::string(text)) + " enc " +
                   std::to_string(static_cast<int>(enc)));
      if (enc == Windows1252 && !IsValidUtf8(text)) continue;
      const std::string encoded = EncodeText(text, enc);
      if (enc == Windows1252 && encoded.find('?') != std::string::npos && text.find('?') == std::string::npos)
        continue;  // the code page cannot hold every character
      EXPECT_EQ(DecodeText(encoded, enc), text);
    }
  }
}

TEST(EncodeTextTest, Utf7PiecesAppendedOneAfterAnotherDecodeAsTheWhole) {
  // Statements are encoded one by one and appended to one file.
  const std::string first = EncodeText("\xC3\xA9", Utf7), second = EncodeText("abc", Utf7);
  EXPECT_EQ(DecodeText(first + second, Utf7),
            "\xC3\xA9"
            "abc");
}

TEST(Windows1252Test, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = DecodeText(all, Windows1252);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(CodePointCount(utf8), 256u);
  EXPECT_EQ(EncodeText(utf8, Windows1252), all);

  const std::u32string cps = ToCodePoints(utf8);
  EXPECT_EQ(cps[0x80], 0x20ACu);
  EXPECT_EQ(cps[0x9C], 0x0153u);
  EXPECT_EQ(cps[0x9F], 0x0178u);
  for (unsigned b : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du}) EXPECT_EQ(cps[b], b);
  EXPECT_EQ(cps[0xA0], 0xA0u);
  EXPECT_EQ(cps[0xFF], 0xFFu);
}

TEST(DecodeTextTest, InvalidInputDecodesAsReplacementCharacter) {
  struct Case {
    std::string In;
    TextEncoding Enc;
    std::string_view Out;
  };
  const Case cases[] = {
      {"a\xC3(", Utf8, "a\xEF\xBF\xBD("},
      {"\xED\xA0\x80", Utf8, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {Bytes({'A', 0, 'B'}), Utf16LE, "A"},  // odd trailing byte dropped
      {Bytes({0, 'A', 0}), Utf16BE, "A"},
      {Bytes({'A'}), Utf16LE, ""},
      {Bytes({0x3D, 0xD8, 'A', 0}), Utf16LE,
       "\xEF\xBF\xBD"
       "A"},                                                                   // lone high surrogate
      {Bytes({0x00, 0xDE, 0x3D, 0xD8}), Utf16LE, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // pair reversed
      {Bytes({0x3D, 0xD8}), Utf16LE, "\xEF\xBF\xBD"},                          // high surrogate at the end
      {Bytes({0x00, 0xDE}), Utf16LE, "\xEF\xBF\xBD"},                          // lone low surrogate
      {"a\xE2\x82", Utf8, "a\xEF\xBF\xBD"},  // cut in the middle of a character at the end
      {"\xF0\x9F\x98", Utf8, "\xEF\xBF\xBD"},
      {"a+!", Utf7, "a\xEF\xBF\xBD!"},                                         // "+" with no base64 after it
      {"a+", Utf7, "a\xEF\xBF\xBD"},
      {"+AKN-", Utf7, "\xC2\xA3\xEF\xBF\xBD"},         // left-over bits that are not zero
      {"\xC3\xA9", Utf7, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // UTF-7 is seven-bit
      {"+2D0-", Utf7, "\xEF\xBF\xBD"},                 // half a surrogate pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.In) + " enc " + std::to_string(static_cast<int>(c.Enc)));
    EXPECT_EQ(DecodeText(c.In, c.Enc), c.Out);
  }
}

TEST(DecodeTextTest, Utf7AcceptsRunsClosedOrNot) {
  EXPECT_EQ(DecodeText("A+ImIDkQ.", Utf7), "A\xE2\x89\xA2\xCE\x91.");
  EXPECT_EQ(DecodeText("A+ImIDkQ-.", Utf7), "A\xE2\x89\xA2\xCE\x91.");
  EXPECT_EQ(DecodeText("+AKM-1", Utf7),
            "\xC2\xA3"
            "1");
  EXPECT_EQ(DecodeText("Hi Mom -+Jjo--!", Utf7), "Hi Mom -\xE2\x98\xBA-!");
  EXPECT_EQ(DecodeText("+-+-", Utf7), "++");
  EXPECT_EQ(DecodeText("+ZeVnLIqe-", Utf7), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");  // RFC's 日本語
}

TEST(ByteOrderMarkTest, DetectsTheMarkAndDecodesAfterIt) {
  struct Case {
    std::string Bytes;
    TextEncoding Expected;
    std::size_t BomLength;
    std::string_view Text;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF\xC3\xA9", Utf8, 3, "\xC3\xA9"},
      {Bytes({0xFF, 0xFE, 0xE9, 0x00}), Utf16LE, 2, "\xC3\xA9"},
      {Bytes({0xFE, 0xFF, 0x00, 0xE9}), Utf16BE, 2, "\xC3\xA9"},
      {Bytes({0xE9}), Windows1252, 0, "\xC3\xA9"},       // no mark: the fallback
      {"\xEF\xBB", Windows1252, 0, "\xC3\xAF\xC2\xBB"},  // half a mark is no mark
      {"", Windows1252, 0, ""},
      {Bytes({0xFF, 0xFE}), Utf16LE, 2, ""},
      {"\xEF\xBB\xBF", Utf8, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Bytes));
    const DetectedText found = DetectByteOrderMark(c.Bytes, Windows1252);
    EXPECT_EQ(found.Encoding, c.Expected);
    EXPECT_EQ(found.BomLength, c.BomLength);
    EXPECT_EQ(DecodeFileBytes(c.Bytes, Windows1252), c.Text);
  }
  EXPECT_EQ(DetectByteOrderMark("abc", Utf8).Encoding, Utf8);
  // A decoded text never keeps its mark, and DecodeText alone does not strip it.
  EXPECT_EQ(DecodeText("\xEF\xBB\xBF"
                       "a",
                       Utf8),
            "\xEF\xBB\xBF"
            "a");
}

TEST(ByteOrderMarkTest, MarksOfEachEncoding) {
  EXPECT_EQ(ByteOrderMark(Utf8), "\xEF\xBB\xBF");
  EXPECT_EQ(ByteOrderMark(Utf16LE), "\xFF\xFE");
  EXPECT_EQ(ByteOrderMark(Utf16BE), "\xFE\xFF");
  EXPECT_EQ(ByteOrderMark(Windows1252), "");
  EXPECT_EQ(ByteOrderMark(Utf7), "");
  // What a save writes (mark + bytes), a load reads back.
  const std::string_view text = "\xE2\x82\xAC\r\nx";
  for (TextEncoding enc : {Utf8, Utf16LE, Utf16BE}) {
    const std::string file = std::string(ByteOrderMark(enc)) + EncodeText(text, enc);
    EXPECT_EQ(DecodeFileBytes(file, Windows1252), text);
  }
}

// A saved script must never hold a '?' in place of a character: the save asks
// first which character the encoding lacks.
TEST(FirstCharacterNotHeldTest, OnlyWindows1252LacksCharacters) {
  const std::string_view japanese = "T\xE3\x83\x86";  // "Tテ"
  EXPECT_EQ(FirstCharacterNotHeld(japanese, Windows1252), U'\u30C6');
  EXPECT_EQ(FirstCharacterNotHeld("\xF0\x9F\x98\x80", Windows1252), U'\U0001F600');  // an emoji
  EXPECT_EQ(FirstCharacterNotHeld("\xD0\x98", Windows1252), U'\u0418');              // Cyrillic
  // Windows-1252's own letters, the euro sign among them, and a real '?' are held.
  EXPECT_EQ(FirstCharacterNotHeld("a?\xC3\xA4\xE2\x82\xAC", Windows1252), std::nullopt);
  for (TextEncoding enc : {Utf8, Utf16LE, Utf16BE, Utf7})
    EXPECT_EQ(FirstCharacterNotHeld(japanese, enc), std::nullopt);
}

// A script without a mark is UTF-8 when it reads as UTF-8 (what Linux editors
// and the "Default" encoding write), else Windows-1252.
// The form that takes the bytes' buffer decodes alike.
TEST(DecodeScriptFileBytesTest, UnmarkedUtf8IsUtf8AndAnythingElseWindows1252) {
  const struct {
    std::string Bytes, Text;
  } cases[] = {
      {"\xE3\x83\x86\xD0\x98", "\xE3\x83\x86\xD0\x98"},
      {Bytes({'a', 0xE4}), "a\xC3\xA4"},
      {"\xEF\xBB\xBF\xC3\xA4", "\xC3\xA4"},
      {Bytes({0xFF, 0xFE, 0xE4, 0x00}), "\xC3\xA4"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeScriptFileBytes(c.Bytes), c.Text);
    EXPECT_EQ(DecodeOwnedScriptFileBytes(c.Bytes), c.Text);
  }
}

class FileBytesTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qln_rtl_enc_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::size_t EntriesInDir() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

TEST_F(FileBytesTest, WritesAndReadsBackExactBytes) {
  const std::string path = (dir_ / "Result.SQL").string();
  const std::string bytes = Bytes({0xFF, 0xFE, 0, 0, 'a', '\r', '\n', 0x80});
  ASSERT_TRUE(WriteFileBytesAtomic(path, bytes));
  EXPECT_EQ(ReadFileBytes(path), bytes);
  ASSERT_TRUE(WriteFileBytesAtomic(path, "shorter"));  // replaces, never appends
  EXPECT_EQ(ReadFileBytes(path), "shorter");
  ASSERT_TRUE(WriteFileBytesAtomic(path, ""));
  EXPECT_EQ(ReadFileBytes(path), "");
  EXPECT_EQ(EntriesInDir(), 1u);  // no temporary left behind
}

// A pipe tells no size: read to its end all the same, past any first guess.
TEST_F(FileBytesTest, ReadsAPipeWhoseSizeIsUnknown) {
  const std::string path = (dir_ / "fifo.sql").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const std::string bytes(200 * 1024, 'x');
  std::thread writer([&] { std::ofstream(path, std::ios::binary) << bytes; });
  EXPECT_EQ(ReadFileBytes(path), bytes);
  writer.join();
}

TEST_F(FileBytesTest, ReadFailsOnMissingFileAndFolder) {
  EXPECT_EQ(ReadFileBytes((dir_ / "missing.sql").string()), std::nullopt);
  EXPECT_EQ(ReadFileBytes(dir_.string()), std::nullopt);
  EXPECT_EQ(ReadFileBytes(""), std::nullopt);
}

TEST_F(FileBytesTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  // The target is a folder: the rename fails after the temporary was written.
  const fs::path folder = dir_ / "out.sql";
  fs::create_directory(folder);
  EXPECT_FALSE(WriteFileBytesAtomic(folder.string(), "data"));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(EntriesInDir(), 1u);

  EXPECT_FALSE(WriteFileBytesAtomic((dir_ / "no" / "such" / "x.sql").string(), "data"));
  EXPECT_FALSE(WriteFileBytesAtomic("", "data"));
  EXPECT_EQ(EntriesInDir(), 1u);
}

TEST_F(FileBytesTest, OverwriteKeepsPermissionsAndLinks) {
  const fs::path real = dir_ / "real.sql";
  ASSERT_TRUE(WriteFileBytesAtomic(real.string(), "old"));
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const fs::path link = dir_ / "link.sql";
  fs::create_symlink(real, link);

  ASSERT_TRUE(WriteFileBytesAtomic(link.string(), "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(real.string()), "new");
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(EntriesInDir(), 2u);
}

}  // namespace
}  // namespace qln
