/*
 * Checks how three option records turn their fields into SQL clause text, and how two of them are
 * cleared or merged. A field left at its default adds nothing, so an untouched record gives an
 * empty string. Whole strings are compared because order, separators and trailing blanks are part
 * of the result.
 */
#include "core/vocabulary/option_records.h"

#include <gtest/gtest.h>

namespace qln {
namespace {

TEST(TIndexOptions, DefListsSetOptionsInParentheses) {
  TIndexOptions o;
  EXPECT_EQ(o.Def(), "");
  o.PadIndex = true;
  EXPECT_EQ(o.Def(), "(PAD_INDEX = ON)");

  TIndexOptions f;
  f.FillFactor = 80;
  f.Online = true;
  EXPECT_EQ(f.Def(), "(FILLFACTOR = 80, ONLINE = ON)");

  TIndexOptions all;
  all.PadIndex = all.IgnoreDupKey = all.StatisticsNorecompute = true;
  all.AllowRowLocks = all.AllowPageLocks = all.SortInTempDb = all.Online = true;
  all.FillFactor = 90;
  all.MaxDop = 4;
  // This and `Using` are set on purpose although the expected text has neither: `Def` leaves both
  // out.
  all.DropExisting = true;
  all.Using = "ignored";
  EXPECT_EQ(all.Def(),
            "(PAD_INDEX = ON, FILLFACTOR = 90, IGNORE_DUP_KEY = ON, STATISTICS_NORECOMPUTE = ON, "
            "ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON, SORT_IN_TEMPDB = ON, ONLINE = ON, MAXDOP = 4)");
}

TEST(TIndexOptions, ClearKeepsDropExistingAndUsing) {
  TIndexOptions o;
  o.PadIndex = o.IgnoreDupKey = o.Online = o.DropExisting = true;
  o.FillFactor = 70;
  o.MaxDop = 2;
  o.Using = "ix_src";
  // Resets the fields that feed `Def`, hence the empty text, while the two that `Def` does not
  // write survive.
  o.Clear();
  EXPECT_EQ(o.Def(), "");
  EXPECT_TRUE(o.DropExisting);
  EXPECT_EQ(o.Using, "ix_src");
}

TEST(TTableSpace, DefWritesOneLinePerGivenAttribute) {
  TTableSpace t;
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_EQ(t.Def(), "");

  t.Storage = "(initial 64K next 1M)";
  EXPECT_FALSE(t.IsEmpty());
  EXPECT_EQ(t.Def(), "storage\r\n(initial 64K next 1M)");

  t.PctFree = 10;
  t.MaxTrans = 255;
  // The order comes from `Def`, not from the assignments: the storage clause was set first but is
  // written last. Lines after the first attribute are indented by three blanks, except the storage
  // value itself.
  EXPECT_EQ(t.Def(), "pctfree 10\r\n   maxtrans 255\r\n   storage\r\n(initial 64K next 1M)");

  t.Storage.clear();
  EXPECT_EQ(t.Def(), "pctfree 10\r\n   maxtrans 255");  // no line break at the end

  t.Clear();
  EXPECT_TRUE(t.IsEmpty());
}

TEST(TTableSpace, AssignDiffsFillsGapsBothWaysAndKeepsDifferences) {
  TTableSpace a;
  a.PctFree = 10;
  a.IniTrans = 2;
  TTableSpace b;
  b.PctFree = 20;
  b.PctUsed = 40;
  b.Storage = "(initial 1M)";
  // Changes both records. Zero or empty means not given, so `a.PctUsed` goes from 0 to 40 and
  // `b.IniTrans` from 0 to 2.
  a.AssignDiffs(b);
  EXPECT_EQ(a.PctFree, 10);  // set on both sides: stays a difference
  EXPECT_EQ(b.PctFree, 20);
  EXPECT_EQ(a.PctUsed, 40);
  EXPECT_EQ(a.Storage, "(initial 1M)");
  EXPECT_EQ(b.IniTrans, 2);
  EXPECT_EQ(a.MaxTrans, 0);  // given on neither side
  EXPECT_EQ(b.MaxTrans, 0);
}

TEST(TTypeDirective, DefConcatenatesInFixedOrder) {
  struct Case {
    bool Overriding, NotInstantiable, NotFinal, Instantiable, Final;
    const char* Out;
  };
  // Each directive brings its own trailing blank except NOT FINAL, which is followed by one only
  // when another directive comes after it.
  const Case cases[] = {
      {false, false, false, false, false, ""},
      {true, false, false, false, false, "OVERRIDING "},
      {false, true, true, false, false, "NOT INSTANTIABLE NOT FINAL"},
      {true, true, false, false, false, "OVERRIDING NOT INSTANTIABLE "},
      {false, false, false, true, true, "INSTANTIABLE FINAL "},
      // A directive after NOT FINAL is kept apart from it.
      {false, false, true, true, false, "NOT FINAL INSTANTIABLE "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Out);
    TTypeDirective d;
    d.Overriding = c.Overriding;
    d.NotInstantiable = c.NotInstantiable;
    d.NotFinal = c.NotFinal;
    d.Instantiable = c.Instantiable;
    d.Final = c.Final;
    EXPECT_EQ(d.Def(), c.Out);
  }
}

}  // namespace
}  // namespace qln
