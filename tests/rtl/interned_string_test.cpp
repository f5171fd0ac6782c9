#include "rtl/interned_string.h"

#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace qln {
namespace {

std::string ReadAsString(const std::string& s) {
  return s;
}
std::string_view ReadAsView(std::string_view s) {
  return s;
}

// A member changes from std::string to this type without its users changing:
// the same expressions must give the same results.
TEST(InternedStringTest, ReadsComparesAndJoinsAsTheStringItHolds) {
  static_assert(sizeof(TInternedString) == sizeof(void*));
  TInternedString s("orders");
  const std::string plain = "orders";
  EXPECT_EQ(ReadAsString(s), plain);
  EXPECT_EQ(ReadAsView(s), plain);
  EXPECT_TRUE(s == plain && plain == s && s == "orders" && s == std::string_view(plain));
  EXPECT_TRUE(s != "order" && "orders_x" != s);
  EXPECT_TRUE(s < "p" && TInternedString("a") < s && s > std::string("b"));
  EXPECT_EQ(s.size(), 6u);
  EXPECT_EQ(s.find('d'), 2u);
  EXPECT_EQ(s.substr(1, 3), "rde");
  EXPECT_TRUE(s.starts_with("ord") && s.ends_with("ers"));
  EXPECT_EQ(std::string(s.begin(), s.end()), plain);
  EXPECT_EQ(s + "." + "id", "orders.id");
  EXPECT_EQ("public." + s, "public.orders");
  EXPECT_EQ(s + '(', "orders(");
  EXPECT_EQ(std::string("x") + s, "xorders");
  std::ostringstream out;
  out << s;
  EXPECT_EQ(out.str(), plain);

  TInternedString empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_STREQ(empty.c_str(), "");
  EXPECT_EQ(empty, "");
  s = "";
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s, empty);
}

// Every member holding a text holds the one copy of it, and a member assigned
// again holds its new text however its previous text compared with it (the
// last text interned on a thread is answered without a lookup).
TEST(InternedStringTest, EqualTextsShareOneCopyAndEachMemberHoldsItsLastText) {
  const std::vector<std::string> texts = {"t1", "t1", "t10", "t1", "T1", "t1 ", "t", "", "t1", "t2"};
  std::vector<TInternedString> members(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) members[i] = texts[i];
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(members[i].str(), texts[i]) << i;
    for (std::size_t j = 0; j < texts.size(); ++j) {
      EXPECT_EQ(members[i] == members[j], texts[i] == texts[j]) << i << " " << j;
      if (texts[i] == texts[j] && !texts[i].empty()) {
        EXPECT_EQ(members[i].c_str(), members[j].c_str());
      }
    }
  }
  TInternedString copy = members[2];
  copy = std::string("t1");
  EXPECT_EQ(copy, "t1");
  EXPECT_EQ(members[2], "t10");  // a copy's new text leaves the text it shared alone
  copy.clear();
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(members[0], "t1");
}

// The readers of both models run at once: names interned on several threads,
// many of them the same, each end up the one copy of their text.
TEST(InternedStringTest, NamesInternedOnSeveralThreadsAtOnceShareOneCopy) {
  constexpr int kThreads = 4, kNames = 20000;
  std::vector<std::vector<TInternedString>> made(kThreads, std::vector<TInternedString>(kNames));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&made, t] {
      // Each thread its own order, runs of a name as a table's columns give.
      for (int i = 0; i < kNames; ++i)
        made[t][i] = "table_" + std::to_string((i / 4 * (t + 1)) % (kNames / 4));
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kNames; ++i)
      ASSERT_EQ(made[t][i].str(), "table_" + std::to_string((i / 4 * (t + 1)) % (kNames / 4)))
          << t << " " << i;
  // The same name from different threads is one copy.
  TInternedString here("table_7");
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kNames; ++i)
      if (made[t][i] == std::string_view("table_7")) {
        ASSERT_EQ(made[t][i].c_str(), here.c_str()) << t << " " << i;
      }
}

}  // namespace
}  // namespace qln
