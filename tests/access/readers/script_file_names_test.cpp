/*
 * Checks how a text of script file names becomes a list of files and how a list becomes such a
 * text again. Splitting takes quoted or bare names, expands masks against a real folder, and hands
 * back the names that matched nothing; the fixture's files are picked so that hidden names,
 * blanks, letter case and folders each make a difference.
 */
#include "access/readers/script_file_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "access/readers/script_folder.h"
#include "rtl/text.h"

namespace qln {
namespace {

using Lines = std::vector<std::string>;

// Blanks inside a name are why every name is quoted. An empty list gives an empty text, not a pair
// of quotes.
TEST(JoinQuotedFileNamesTest, QuotesEachNameAndSeparatesThemByOneBlank) {
  EXPECT_EQ(JoinQuotedFileNames({"a.sql", "b.sql"}), "\"a.sql\" \"b.sql\"");
  EXPECT_EQ(JoinQuotedFileNames({"my file.sql"}), "\"my file.sql\"");
  EXPECT_EQ(JoinQuotedFileNames({}), "");
}

class SplitQuotedFileNamesTest : public ::testing::Test {
 protected:
  // folder.sql is a directory whose name fits *.sql, and UPPER.SQL differs from that mask only in
  // case; neither may turn up among its matches.
  SplitQuotedFileNamesTest() {
    for (const char* name :
         {"a.sql", "b.sql", "my file.sql", ".hidden.sql", "UPPER.SQL", "notes.txt", "sub/c.sql"})
      dir.Write(name, "TABLE T;");
    std::filesystem::create_directories(dir / "folder.sql");
  }
  // The case text with "{d}" standing for the folder.
  std::string In(const std::string& text) const { return ReplaceAll(text, "{d}", dir.Path); }
  Lines Files(const Lines& names) const {
    Lines out;
    for (const std::string& n : names) out.push_back(dir / n);
    return out;
  }

  test::TScriptFolder dir;
};

TEST_F(SplitQuotedFileNamesTest, GivesTheFilesEachNameOrMaskMatches) {
  struct Case {
    std::string Text;
    Lines Found;      // files of the folder
    // Compared as written, mask included: of a.sql, missing.sql and *.csv, the first is found and
    // the other two come back here in that order.
    Lines Unmatched;  // names as written ("{d}" for the folder)
  };
  const Case cases[] = {
      {"{d}/a.sql", {"a.sql"}, {}},
      {"\"{d}/a.sql\"", {"a.sql"}, {}},
      {"  {d}/a.sql\r\n", {"a.sql"}, {}},
      {"\"{d}/a.sql\" \"{d}/b.sql\"", {"a.sql", "b.sql"}, {}},
      {"\"{d}/my file.sql\"", {"my file.sql"}, {}},
      {"\"{d}/b.sql\" junk between \"{d}/my file.sql\"", {"b.sql", "my file.sql"}, {}},
      // A mask: every file, hidden ones too, in name order; folders and other
      // cases of the name are not matches.
      {"\"{d}/*.sql\"", {".hidden.sql", "a.sql", "b.sql", "my file.sql"}, {}},
      {"{d}/?.sql", {"a.sql", "b.sql"}, {}},
      {"{d}/[b-z]*.sql", {"b.sql", "my file.sql"}, {}},
      {"{d}/sub/*", {"sub/c.sql"}, {}},
      {"{d}/A.sql", {}, {"{d}/A.sql"}},
      {"{d}/missing.sql", {}, {"{d}/missing.sql"}},
      {"\"{d}/a.sql\" \"{d}/missing.sql\" \"{d}/*.csv\"", {"a.sql"}, {"{d}/missing.sql", "{d}/*.csv"}},
      {"{d}/folder.sql", {}, {"{d}/folder.sql"}},
      {"{d}/", {}, {"{d}/"}},
      // Unquoted blanks make one name; a closing quote left out still ends a name.
      {"{d}/a.sql {d}/b.sql", {}, {"{d}/a.sql {d}/b.sql"}},
      {"\"{d}/a.sql\" \"{d}/b.sql", {"a.sql", "b.sql"}, {}},
      {"", {}, {}},
      {"\"\"", {}, {}},
      {"   ", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // The leftover entry must vanish in every case, even for an empty text: splitting replaces the
    // list, where ExpandFileMask adds to it.
    Lines list{"left over"};
    Lines unmatched;
    SplitQuotedFileNames(In(c.Text), list, &unmatched);
    EXPECT_EQ(list, Files(c.Found));
    Lines expected_unmatched;
    for (const std::string& u : c.Unmatched) expected_unmatched.push_back(In(u));
    EXPECT_EQ(unmatched, expected_unmatched);
  }
}

// The results stay relative and follow the order of the names, so sub/c.sql precedes a.sql.
TEST_F(SplitQuotedFileNamesTest, ARelativeMaskKeepsItsFolderAsWritten) {
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path);
  Lines list;
  SplitQuotedFileNames("\"sub/*.sql\" \"a.sql\"", list);
  // The working directory belongs to the whole process, so it is put back before the check and
  // before the folder is removed.
  std::filesystem::current_path(old);
  EXPECT_EQ(list, (Lines{"sub/c.sql", "a.sql"}));
}

// A mask without matches and a folder that does not exist both leave the list as it was, without
// an exception.
TEST_F(SplitQuotedFileNamesTest, ExpandFileMaskAppendsAndFindsNothingQuietly) {
  Lines list{"kept"};
  ExpandFileMask(dir / "b*.sql", list);
  ExpandFileMask(dir / "none*.sql", list);
  ExpandFileMask(dir.Path + "/no such folder/*.sql", list);
  EXPECT_EQ(list, (Lines{"kept", dir / "b.sql"}));
}

}  // namespace
}  // namespace qln
