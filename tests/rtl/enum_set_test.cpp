#include "rtl/enum_set.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace qln {
namespace {

enum class Kind : std::uint8_t { kA = 0, kB = 1, kC = 2, kD = 3, kE = 4 };
using KindSet = EnumSet<Kind, 5>;
using enum Kind;

// Sets are stored in settings and profiles as their number, so the mask must come
// back exactly as it went in.
TEST(EnumSetTest, RawMaskGoesInAndOutUnchanged) {
  for (KindSet::Mask mask : {0x00u, 0x01u, 0x05u, 0x12u, 0x1Fu}) {
    SCOPED_TRACE(mask);
    EXPECT_EQ(KindSet::FromMask(mask).ToMask(), mask);
  }
  EXPECT_EQ((KindSet{kA, kC}).ToMask(), 0x05u);  // bit n is ordinal n
  EXPECT_EQ(KindSet::All().ToMask(), 0x1Fu);
  // Bits beyond the enumeration (a newer or corrupted profile) are not members.
  EXPECT_EQ(KindSet::FromMask(0xFFu).ToMask(), 0x1Fu);
  EXPECT_EQ((EnumSet<Kind, 64>::All().ToMask()), ~std::uint64_t{0});
  EXPECT_EQ((EnumSet<Kind, 23>::kAllBits), 0x7FFFFFu);
}

TEST(EnumSetTest, MembershipAndAlgebra) {
  KindSet s{kB, kD};
  EXPECT_TRUE(s.Contains(kB));
  EXPECT_FALSE(s.Contains(kA));
  EXPECT_EQ(s.Size(), 2u);
  s.Include(kA).Exclude(kD);
  EXPECT_EQ(s, (KindSet{kA, kB}));

  const KindSet x{kA, kB, kC}, y{kB, kE};
  EXPECT_EQ(x + y, (KindSet{kA, kB, kC, kE}));
  EXPECT_EQ(x - y, (KindSet{kA, kC}));
  EXPECT_EQ(x * y, KindSet{kB});
  EXPECT_TRUE(x.Intersects(y));
  EXPECT_FALSE((KindSet{kA}).Intersects(KindSet{kE}));
  EXPECT_TRUE((KindSet{kA, kC}).IsSubsetOf(x));
  EXPECT_FALSE(y.IsSubsetOf(x));
  EXPECT_TRUE(KindSet{}.Empty());
  EXPECT_TRUE(KindSet{}.IsSubsetOf(y));

  std::vector<Kind> seen;
  KindSet{kE, kA, kC}.ForEach([&](Kind k) { seen.push_back(k); });
  EXPECT_EQ(seen, (std::vector<Kind>{kA, kC, kE}));  // ordinal order

  // A value outside the enumeration is never a member and changes nothing.
  KindSet t;
  t.Include(static_cast<Kind>(9));
  EXPECT_TRUE(t.Empty());
  EXPECT_FALSE(KindSet::All().Contains(static_cast<Kind>(9)));
}

}  // namespace
}  // namespace qln
