#include "rtl/compact_string.h"

#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace qln {
namespace {

std::string TakesString(const std::string& s) { return s; }
std::string_view TakesView(std::string_view s) { return s; }

// The point of the type: a model object's empty texts cost four bytes each.
TEST(CompactStringTest, EmptyCostsFourBytesAndHoldsNoHeapString) {
  static_assert(sizeof(TCompactString) == 4);
  TCompactString s;
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.size(), 0u);
  EXPECT_STREQ(s.c_str(), "");
  s = "text";
  s = std::string();  // made empty again by assignment: the heap string goes
  EXPECT_TRUE(s.empty());
  s += "";  // appending nothing makes nothing
  EXPECT_TRUE(s.empty());
}

// Members change from std::string to this type without their users changing:
// the same expressions must give the same results.
TEST(CompactStringTest, ReadsAndComparesAsTheStringItHolds) {
  TCompactString s(std::string("CHECK (a > 0)"));
  const std::string plain = "CHECK (a > 0)";
  EXPECT_EQ(TakesString(s), plain);
  EXPECT_EQ(TakesView(s), plain);
  EXPECT_TRUE(s == plain && plain == s && s == "CHECK (a > 0)" && s == std::string_view(plain));
  EXPECT_TRUE(s != "CHECK" && "CHECK" != s);
  EXPECT_TRUE(s < "D" && TCompactString("A") < s);
  EXPECT_EQ(s.find('('), 6u);
  EXPECT_EQ(s.find("a >"), 7u);
  EXPECT_EQ(s.rfind(')'), plain.size() - 1);
  EXPECT_EQ(s.substr(7, 5), "a > 0");
  EXPECT_TRUE(s.starts_with("CHECK") && s.ends_with(')'));
  EXPECT_EQ(s.front(), 'C');
  EXPECT_EQ(s[6], '(');
  EXPECT_EQ(std::string(s.begin(), s.end()), plain);
  EXPECT_EQ("(" + s + ")", "(" + plain + ")");
  EXPECT_EQ(s + ';', plain + ';');
  EXPECT_EQ(plain + s, plain + plain);
  std::ostringstream out;
  out << s;
  EXPECT_EQ(out.str(), plain);
}

TEST(CompactStringTest, CopiesAreDeepAndWritesReachOnlyTheirOwnText) {
  TCompactString a("one");
  TCompactString b = a;
  b += " two";
  b.append(" three");
  EXPECT_EQ(a, "one");
  EXPECT_EQ(b, "one two three");
  b.erase(3);
  b.insert(0, ">");
  b.replace(0, 1, "<");
  EXPECT_EQ(b, "<one");
  b.Mutable().push_back('!');
  EXPECT_EQ(b, "<one!");
  TCompactString moved = std::move(b);
  EXPECT_EQ(moved, "<one!");
  a.clear();
  EXPECT_TRUE(a.empty());
  a = moved;
  moved.resize(0);
  EXPECT_EQ(a, "<one!");
  EXPECT_TRUE(moved.empty());
}

// Texts live in a table shared by the whole process, by number: a number let
// go is handed out again, and must then hold only its new text; moved and
// swapped texts keep their own.
TEST(CompactStringTest, EachTextKeepsItsOwnWhileNumbersAreReused) {
  std::vector<TCompactString> texts;
  for (int i = 0; i < 10000; ++i) texts.emplace_back("text " + std::to_string(i));
  for (int i = 0; i < 10000; i += 2) texts[i].clear();
  for (int i = 0; i < 10000; i += 2) texts[i] = "again " + std::to_string(i);
  TCompactString moved = std::move(texts[1]);
  EXPECT_TRUE(texts[1].empty());
  moved.swap(texts[3]);
  for (int i = 0; i < 10000; ++i) {
    const std::string expected = i == 1   ? ""
                                 : i == 3 ? "text 1"
                                 : i % 2  ? "text " + std::to_string(i)
                                          : "again " + std::to_string(i);
    ASSERT_EQ(texts[i], expected) << i;
  }
  EXPECT_EQ(moved, "text 3");
  moved = std::move(moved);  // moved onto itself: keeps its text
  EXPECT_EQ(moved, "text 3");
}

// The readers fill models on worker threads: texts made, read and let go on
// several threads at once each keep their own, also while new blocks of the
// table are made (more numbers than one block holds).
TEST(CompactStringTest, TextsMadeOnSeveralThreadsAtOnceKeepTheirOwn) {
  constexpr int kThreads = 4, kTexts = 40000;
  static_assert(kThreads * kTexts / 2 > (1 << compact_string_table::kBlockBits));
  std::vector<std::vector<TCompactString>> made(kThreads);
  std::vector<std::vector<char>> cleared(kThreads, std::vector<char>(kTexts, 0));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&made, &cleared, t] {
      for (int i = 0; i < kTexts; ++i) {
        made[t].emplace_back(std::to_string(t) + ":" + std::to_string(i));
        if (i % 3 == 0) {
          made[t][i / 2].clear();
          cleared[t][i / 2] = 1;
        }
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kTexts; ++i)
      ASSERT_EQ(made[t][i], cleared[t][i] ? std::string() : std::to_string(t) + ":" + std::to_string(i))
          << t << " " << i;
}

// Each thread takes numbers from the table a batch at a time and gives back
// what it still holds when it ends: texts made on threads that have ended, and
// let go on others, leave no number in use twice.
TEST(CompactStringTest, NumbersHeldByEndedThreadsAreNeverHandedOutTwice) {
  std::vector<TCompactString> kept;  // made on threads that end, let go here
  for (int round = 0; round < 20; ++round) {
    std::vector<TCompactString> made;
    std::thread([&made, round] {
      for (int i = 0; i < 300; ++i) made.emplace_back("r" + std::to_string(round) + ":" + std::to_string(i));
      for (int i = 0; i < 300; i += 3) made[i].clear();  // given back to the ending thread's batch
    }).join();
    for (TCompactString& text : made) kept.push_back(std::move(text));
  }
  for (std::size_t i = 0; i < kept.size(); i += 2) kept[i].clear();
  std::vector<TCompactString> fresh;
  for (int i = 0; i < 5000; ++i) fresh.emplace_back("fresh " + std::to_string(i));
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const int round = static_cast<int>(i / 300), at = static_cast<int>(i % 300);
    const bool cleared = i % 2 == 0 || at % 3 == 0;
    ASSERT_EQ(kept[i], cleared ? std::string() : "r" + std::to_string(round) + ":" + std::to_string(at)) << i;
  }
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(fresh[i], "fresh " + std::to_string(i)) << i;
}

}  // namespace
}  // namespace qln
