#include "rtl/compact_string.h"

#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

namespace qln {
namespace {

std::string TakesString(const std::string& s) { return s; }
std::string_view TakesView(std::string_view s) { return s; }

// The point of the type: a model object's empty texts cost one pointer each.
TEST(CompactStringTest, EmptyCostsAPointerAndHoldsNoHeapString) {
  static_assert(sizeof(TCompactString) == sizeof(void*));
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

}  // namespace
}  // namespace qln
