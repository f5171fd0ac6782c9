// The SQL editor's history: order, limit, and what survives a restart.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/settings_store.h"
#include "app/core/sql_history.h"
#include "app/test_home.h"

namespace qln::test {
namespace {

std::vector<std::string> Texts(const TSqlHistory& h) {
  std::vector<std::string> texts;
  for (const TSqlHistory::Entry& e : h.Entries()) texts.push_back(e.Text);
  return texts;
}

TEST(SqlHistoryTest, AddKeepsNewestFirstWithoutRepeats) {
  struct Case {
    const char* Name;
    std::vector<std::string> Added;
    std::vector<std::string> Want;
  };
  // The third statement in the second case differs only in the blanks around it. It moves the
  // entry to the top, and the stored text is the trimmed one. A text of nothing but blanks and
  // line breaks counts as empty.
  const Case cases[] = {
      {"a statement run twice leaves one entry, at the top", {"select 1", "select 2", "select 1"},
       {"select 1", "select 2"}},
      {"the same text with other blanks around it is the same statement", {"select 1", "select 2", "  select 1\n"},
       {"select 1", "select 2"}},
      {"an empty text changes nothing", {"select 1", "", "  \r\n "}, {"select 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSqlHistory h;
    for (const std::string& text : c.Added) h.Add(text);
    EXPECT_EQ(Texts(h), c.Want);
  }
}

TEST(SqlHistoryTest, TheHundredAndFirstDropsTheOldest) {
  TSqlHistory h;
  // The loop runs from 0 to 100 inclusive, which makes 101 additions, one over the limit.
  for (int i = 0; i <= 100; ++i) h.Add("select " + std::to_string(i) + " from rdb$database");
  ASSERT_EQ(h.Count(), TSqlHistory::kMaxEntries);
  EXPECT_EQ(h.Entries().front().Text, "select 100 from rdb$database");
  EXPECT_EQ(h.Entries().back().Text, "select 1 from rdb$database");  // "select 0" went
}

TEST(SqlHistoryTest, CaptionIsTheFirstLine) {
  TSqlHistory h;
  h.Add("select *\r\nfrom t\r\nwhere a = 1");
  // The caption stops before the CR, not just before the LF.
  EXPECT_EQ(h.Entries()[0].Caption, "select *");
  EXPECT_EQ(h.Entries()[0].Text, "select *\r\nfrom t\r\nwhere a = 1");
}

class SqlHistoryStoreTest : public ProgramFolderTest {};

TEST_F(SqlHistoryStoreTest, TwelveEntriesComeBackInTheirOrder) {
  // Keys list as text (History10 before History2); the order is by number.
  const QString ini = PathOf("Quillon.ini");
  std::vector<std::string> want;
  {
    SettingsStore store(ini);
    TSqlHistory h;
    // Adding from 11 down to 0 makes "select 0" the newest, so the entry at index i holds "select
    // i".
    for (int i = 11; i >= 0; --i) h.Add("select " + std::to_string(i) + "\nfrom t");
    want = Texts(h);
    h.Save(store);
  }
  SettingsStore store(ini);
  TSqlHistory loaded;
  loaded.Load(store);
  EXPECT_EQ(Texts(loaded), want);
  // In text order the keys run 0, 1, 10, 11, 2 and so on, which would put entry 8 at this index.
  EXPECT_EQ(loaded.Entries()[10].Caption, "select 10");
}

TEST_F(SqlHistoryStoreTest, LoadDropsEmptyAndForeignKeysAndSaveReplacesTheSection) {
  SettingsStore store(PathOf("Quillon.ini"));
  store.WriteString("SQLEditor\\History", "History0", "select 0");
  store.WriteString("SQLEditor\\History", "History1", "");
  store.WriteString("SQLEditor\\History", "History2", "select 2");
  store.WriteString("SQLEditor\\History", "Other", "select x");
  // Starts like a history key, but the letter after the number makes it foreign.
  store.WriteString("SQLEditor\\History", "History3x", "select y");
  store.WriteString("SQLEditor", "SQLText", "kept");
  TSqlHistory h;
  h.Load(store);
  EXPECT_EQ(Texts(h), (std::vector<std::string>{"select 0", "select 2"}));
  h.Save(store);
  // Save numbers the entries anew from 0, so "select 2" moves from History2 to History1, and the
  // old and foreign keys are gone from the section.
  EXPECT_EQ(store.SectionKeys("SQLEditor\\History"), (std::vector<std::string>{"History0", "History1"}));
  EXPECT_EQ(store.ReadString("SQLEditor\\History", "History1", ""), "select 2");
  EXPECT_EQ(store.ReadString("SQLEditor", "SQLText", ""), "kept");  // the section above stays
}

}  // namespace
}  // namespace qln::test
