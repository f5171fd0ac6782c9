/*
 * Checks the line diff on small integer sequences, and the hashing that turns text lines into such
 * integers. Items builds a sequence from digits, TDiff's Execute fills its records, and Kinds
 * spells those records as letters to compare. A plain longest-common-subsequence table is the
 * independent measure of how short an edit script can be. Further tests cover the item predicate,
 * cancelling, and a fresh run on the same object.
 */
#include "app/core/text_diff.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qln {
namespace {

using enum TChangeKind;

std::vector<std::int32_t> Items(const std::string& digits) {
  std::vector<std::int32_t> items;
  for (char c : digits) items.push_back(c - '0');
  return items;
}

// t[i][j] is the length for the first i items of a and the first j of b; row and column 0 stay 0,
// which covers empty input.
int LcsLength(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b) {
  std::vector<std::vector<int>> t(a.size() + 1, std::vector<int>(b.size() + 1, 0));
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j)
      t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
  return t[a.size()][b.size()];
}

std::string Kinds(const TDiff& diff) {
  std::string kinds;
  // The kind's number picks the letter, so the enum must keep the order none, add, delete, modify.
  for (const TCompareRec& rec : diff.Records()) kinds += "NADM"[static_cast<int>(rec.Kind)];
  return kinds;
}

TEST(TextDiff, RandomSequencesGiveAShortestEditScriptInOrder) {
  // A fixed seed repeats the same runs. Lengths of 0 to 12 with just three values give empty
  // inputs and many equal items.
  std::mt19937 random(45);
  for (int run = 0; run < 3000; ++run) {
    std::vector<std::int32_t> a(random() % 13), b(random() % 13);
    for (auto& item : a) item = static_cast<std::int32_t>(random() % 3);
    for (auto& item : b) item = static_cast<std::int32_t>(random() % 3);
    TDiff diff;
    ASSERT_TRUE(diff.Execute(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size())));
    int next1 = 0, next2 = 0, edits = 0;
    for (const TCompareRec& rec : diff.Records()) {
      // Records other than additions must walk the left side without a gap or repeat; the same
      // holds below for the right side and records other than deletions.
      if (rec.Kind != ckAdd) {
        ASSERT_EQ(rec.oldIndex1, next1++) << run;
      }
      if (rec.Kind != ckDelete) {
        ASSERT_EQ(rec.oldIndex2, next2++) << run;
      }
      ASSERT_LE(rec.oldIndex1, next1) << run;
      ASSERT_LE(rec.oldIndex2, next2) << run;
      if (rec.Kind == ckNone) {
        ASSERT_EQ(a[rec.oldIndex1], b[rec.oldIndex2]) << run;
      }
      edits += rec.Kind == ckModify ? 2 : rec.Kind == ckNone ? 0 : 1;
    }
    EXPECT_EQ(next1, static_cast<int>(a.size())) << run;
    EXPECT_EQ(next2, static_cast<int>(b.size())) << run;
    // The fewest edits are both lengths less twice the common part: 01112 and 0342 share 0 and 2,
    // so 5 + 4 - 4 = 5, which NMMDN meets as 2 + 2 + 1, a modification counting as a deletion and
    // an addition.
    EXPECT_EQ(edits, static_cast<int>(a.size() + b.size()) - 2 * LcsLength(a, b)) << run;
  }
}

TEST(TextDiff, DeletionsAndAdditionsThatMeetFoldIntoModifications) {
  const struct {
    const char* A;
    const char* B;
    const char* Kinds;
  } cases[] = {
      {"01112", "0342", "NMMDN"},  // 3 deletions, then 2 additions
      {"02", "0342", "NAAN"},      // 2 additions alone
      {"0342", "02", "NDDN"},
      {"", "12", "AA"},
      {"", "", ""},
      {"123", "123", "NNN"},
  };
  for (const auto& c : cases) {
    const auto a = Items(c.A), b = Items(c.B);
    TDiff diff;
    diff.Execute(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size()));
    EXPECT_EQ(Kinds(diff), c.Kinds) << c.A << " / " << c.B;
  }
  // The modifications pair each left line with its replacement, in order.
  const auto a = Items("01112"), b = Items("0342");
  TDiff diff;
  diff.Execute(a.data(), b.data(), 5, 4);
  EXPECT_EQ(diff.Compare(1).oldIndex1, 1);
  EXPECT_EQ(diff.Compare(1).oldIndex2, 1);
  EXPECT_EQ(diff.Compare(2).oldIndex1, 2);
  EXPECT_EQ(diff.Compare(2).oldIndex2, 2);
  // The third deletion has no addition left to pair with and stays a deletion of left item 3.
  EXPECT_EQ(diff.Compare(3).oldIndex1, 3);
}

TEST(TextDiff, AnItemPredicateSplitsEqualValues) {
  // Equal values whose texts differ (a shared CRC) are no match.
  const auto a = Items("11"), b = Items("11");
  TDiff diff;
  // The predicate gets positions, not values: it rejects the pair 1, 1, whose deletion and
  // addition then fold into a modification.
  diff.Execute(a.data(), b.data(), 2, 2, [](int i, int j) { return !(i == 1 && j == 1); });
  EXPECT_EQ(Kinds(diff), "NM");
}

TEST(TextDiff, HashLineFollowsItsSwitches) {
  const QString digits = "123456789";
  EXPECT_EQ(CalcCRC32(digits.constData(), digits.size()), 0xCBF43926U);
  EXPECT_EQ(HashLine("", false, false), 0U);
  EXPECT_EQ(HashLine("a = b", false, true), HashLine("a=b", false, true));
  EXPECT_NE(HashLine("a = b", false, false), HashLine("a=b", false, false));
  EXPECT_EQ(HashLine(" \t \t", false, true), 0U);
  EXPECT_EQ(HashLine("Select", true, false), HashLine("sELECT", true, false));
  EXPECT_NE(HashLine("Select", false, false), HashLine("sELECT", false, false));
  // Only the low byte of a character counts: U+0410 and U+0510 share a hash,
  // but their normalised texts tell them apart.
  EXPECT_EQ(HashLine(QString(QChar(0x0410)), false, false), HashLine(QString(QChar(0x0510)), false, false));
  EXPECT_NE(NormalisedLine(QString(QChar(0x0410)), false, false), NormalisedLine(QString(QChar(0x0510)), false, false));
}

TEST(TextDiff, ACancelledRunLeavesNoRecords) {
  const auto a = Items("0123401234"), b = Items("4321043210");
  TDiff diff;
  // The predicate serves as a hook to cancel from inside the run.
  diff.Execute(a.data(), b.data(), 10, 10, [&diff](int, int) {
    diff.Cancel();
    return true;
  });
  EXPECT_TRUE(diff.Cancelled());
  EXPECT_EQ(diff.Count(), 0);
  EXPECT_TRUE(diff.Execute(a.data(), b.data(), 10, 10));  // the next run starts afresh
  EXPECT_FALSE(diff.Cancelled());
}

}  // namespace
}  // namespace qln
