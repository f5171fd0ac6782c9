/*
 * Checks how a message list counts, stores, copies and summarises its entries. The fixture fills a
 * fresh manager before each of its tests with a warning, an error and a warning, and the indexes
 * and counts expected there rest on that order. The summary test builds its own list, because it
 * has to begin with no messages.
 */
#include "core/vocabulary/messages.h"

#include <gtest/gtest.h>

namespace qln {
namespace {

using enum TMsgType;

class TMsgManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgs.AddMsg("first warning", mt_Wrn, &obj);
    msgs.AddScriptMsg("Unexpected end", "a.sql", 5, 12, mt_Err);
    msgs.AddObjMsg("second warning", &obj, 3, 4, mt_Wrn);
  }
  // Declared before `msgs` so that it is destroyed after it: the stored messages keep plain
  // pointers to this object.
  TObject obj;
  TMsgManager msgs;
};

TEST_F(TMsgManagerTest, CountsByType) {
  EXPECT_EQ(msgs.MsgCount(), 3);
  EXPECT_EQ(msgs.ErrCount(), 1);
  EXPECT_EQ(msgs.WrnCount(), 2);
  EXPECT_EQ(msgs.InfCount(), 0);
  // Type masks combine with a bitwise or, so a single call counts 1 error plus 2 warnings.
  EXPECT_EQ(msgs.CountOf(TMsgManager::kErrMask | TMsgManager::kWrnMask), 3);
  EXPECT_TRUE(msgs.IsErr());
  EXPECT_TRUE(msgs.IsWrn());
  EXPECT_FALSE(msgs.IsInf());
  EXPECT_TRUE(msgs.IsMsg());
}

TEST_F(TMsgManagerTest, KeepsEachAddsFieldsInOrder) {
  ASSERT_EQ(msgs.Count(), 3u);
  const TMsgData& w = msgs.Messages(0);
  EXPECT_EQ(w.Msg, "first warning");
  EXPECT_EQ(w.Obj, &obj);
  EXPECT_EQ(w.FileName, "");
  EXPECT_EQ(w.PosX, 0);
  EXPECT_EQ(w.PosY, 0);
  const TMsgData& e = msgs.Messages(1);
  EXPECT_EQ(e.MsgType, mt_Err);
  EXPECT_EQ(e.FileName, "a.sql");
  EXPECT_EQ(e.PosX, 5);
  EXPECT_EQ(e.PosY, 12);
  EXPECT_EQ(e.Obj, nullptr);
  const TMsgData& o = msgs.Messages(2);
  EXPECT_EQ(o.Obj, &obj);
  EXPECT_EQ(o.FileName, "");
  EXPECT_EQ(o.PosX, 3);
  EXPECT_EQ(o.PosY, 4);
}

TEST_F(TMsgManagerTest, CopyFromAppendsCopiesAndIgnoresNull) {
  msgs.CopyFrom(nullptr);
  EXPECT_EQ(msgs.MsgCount(), 3);

  TMsgManager all;
  all.AddMsg("own info", mt_Inf);
  all.CopyFrom(&msgs);
  ASSERT_EQ(all.Count(), 4u);
  EXPECT_EQ(all.Messages(0).Msg, "own info");
  // Source index 1 lands at 2, behind the one message `all` already held.
  EXPECT_EQ(all.Messages(2).FileName, "a.sql");
  EXPECT_EQ(all.Messages(3).Obj, &obj);  // the object is shared, not copied

  EXPECT_EQ(all.InfCount(), 1);
  EXPECT_EQ(all.WrnCount(), 2);
  EXPECT_EQ(all.ErrCount(), 1);

  // The copies are independent of the source list.
  msgs.Clear();
  EXPECT_FALSE(msgs.IsMsg());
  EXPECT_FALSE(msgs.IsErr());
  EXPECT_EQ(msgs.WrnCount(), 0);
  EXPECT_EQ(all.Messages(1).Msg, "first warning");
  EXPECT_EQ(all.MsgCount(), 4);
}

TEST_F(TMsgManagerTest, CopyFromItselfAppendsEachMessageOnce) {
  // Source and target are one list that grows while it is copied, so the copy has to stop at the
  // original 3 messages. The copied error is then at 3 + 1 = 4.
  msgs.CopyFrom(&msgs);
  ASSERT_EQ(msgs.Count(), 6u);
  EXPECT_EQ(msgs.Messages(4).Msg, "Unexpected end");
  EXPECT_EQ(msgs.ErrCount(), 2);
}

TEST(TMsgManager, ErrSummaryJoinsErrorsWithLineBreaks) {
  TMsgManager msgs;
  EXPECT_EQ(msgs.ErrSummary(), "");
  msgs.AddMsg("info", mt_Inf);
  EXPECT_EQ(msgs.ErrSummary(), "");
  msgs.AddMsg("e1", mt_Err);
  EXPECT_EQ(msgs.ErrSummary(), "e1");
  msgs.AddMsg("w", mt_Wrn);
  msgs.AddMsg("e2", mt_Err);
  // The break stands only between errors: the warning in between leaves no blank line, and nothing
  // follows the last error.
  EXPECT_EQ(msgs.ErrSummary(), "e1\r\ne2");
}

}  // namespace
}  // namespace qln
