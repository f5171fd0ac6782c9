// PostgreSQL's own extension scripts: real, varied SQL (functions, types,
// operators, DO blocks, psql commands) that the parser must read to the end
// without crash or hang, every message naming a line of its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "parsers/pg/pg_parse.h"

namespace qln {
namespace {

// Runs the parser over the .sql files found in one directory, one parameterized test case per
// file. The list is built once while the tests are being registered, and again by a separate plain
// test, which still runs when the list is empty and decides whether that is a failure or a skip.
constexpr const char* kExtensionDir = "/usr/share/postgresql/15/extension";

// With the error code passed, a missing directory gives an empty list instead of an exception.
// Directory order is unspecified, so sorting keeps the index in each test's name stable between
// runs.
std::vector<std::string> ExtensionScripts() {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(kExtensionDir, ec))
    if (entry.path().extension() == ".sql") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// The extra one admits a message placed after the last newline: "a\nb\n" gives 3.
int LineCount(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

class PGExtensionScriptTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PGExtensionScriptTest, ReadsToTheEndAndEveryMessageNamesALine) {
  const std::string& path = GetParam();
  test::TPGParse p;
  p.Parser.SetScriptFileName(path);
  ASSERT_TRUE(p.Parser.ParseFile(path, &p.Model));
  // Linking comes before the messages are read, so anything it reports is checked too.
  p.Parser.Link_Depend();
  const int lines = LineCount(path);
  for (const TMsgData& m : p.Parser.MsgManager().Messages()) {
    SCOPED_TRACE(m.Msg);
    EXPECT_EQ(m.FileName, path);
    EXPECT_GE(m.PosY, 1);
    EXPECT_LE(m.PosY, lines);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PGExtensionScriptTest, ::testing::ValuesIn(ExtensionScripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = std::filesystem::path(info.param).stem().string();
                           // Test names may not hold dots or dashes, so "x--1.0" becomes "xXX1X0";
                           // the index keeps apart names that turn out equal, such as "a-b" and
                           // "a.b".
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = 'X';
                           return name + "N" + std::to_string(info.index);
                         });
// Without this, GoogleTest fails the run when the list is empty.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PGExtensionScriptTest);

TEST(PGExtensionScriptsTest, TheScriptsAreThere) {
  if (!ExtensionScripts().empty()) return;
  const char* require = std::getenv("QLN_REQUIRE_LIVE");
  // Only the exact value "1" makes absence a failure; unset or anything else skips.
  if (require != nullptr && std::string(require) == "1")
    FAIL() << kExtensionDir << " holds no scripts: scripts/setup installs PostgreSQL 15";
  GTEST_SKIP() << kExtensionDir << " holds no scripts: scripts/setup installs PostgreSQL 15";
}

}  // namespace
}  // namespace qln
