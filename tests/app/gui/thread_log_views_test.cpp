#include "app/gui/thread_log_views.h"

#include <string>
#include <thread>
#include <vector>

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/pump_events.h"

namespace qln {
namespace {

using test::PumpUntil;

std::vector<std::string> Lines(const TThreadSynMemo& view) {
  std::vector<std::string> out;
  for (int i = 0; i < view.LineCount(); ++i) out.push_back(view.LineText(i).toStdString());
  return out;
}

class ThreadSynMemoTest : public ::testing::Test {
 protected:
  void SetUp() override { view.SetSleepPause(5); }
  TThreadSynMemo view;
};

TEST_F(ThreadSynMemoTest, TextsAreSplitAtLineBreaks) {
  view.AddToBuffer("a\r\nb");
  ASSERT_TRUE(PumpUntil([&] { return view.LineCount() == 2; }));
  EXPECT_EQ(Lines(view), (std::vector<std::string>{"a", "b"}));
  view.AddToBuffer("c\r\n");
  ASSERT_TRUE(PumpUntil([&] { return view.LineCount() == 4; }));
  EXPECT_EQ(Lines(view), (std::vector<std::string>{"a", "b", "c", ""}));
}

TEST_F(ThreadSynMemoTest, AnEmptyViewTakesAnEmptyLine) {
  EXPECT_EQ(view.LineCount(), 0);
  view.AddToBuffer("");
  ASSERT_TRUE(PumpUntil([&] { return view.LineCount() == 1; }));
  EXPECT_EQ(Lines(view), std::vector<std::string>{""});
}

TEST_F(ThreadSynMemoTest, AutoClearKeepsTheLast999LinesBeforeTheBatch) {
  std::vector<std::string> old;
  for (int i = 0; i < 1001; ++i) old.push_back("line " + std::to_string(i));
  view.AppendLines(old);
  ASSERT_EQ(view.LineCount(), 1001);
  std::vector<QString> batches;
  QObject::connect(&view, &TThreadSynMemo::AddString, [&](const QString& s) { batches.push_back(s); });
  view.AddToBuffer("new");
  ASSERT_TRUE(PumpUntil([&] { return !batches.empty(); }));
  EXPECT_EQ(view.LineCount(), 1000);
  EXPECT_EQ(view.LineText(0), "line 2");
  EXPECT_EQ(view.LineText(998), "line 1000");
  EXPECT_EQ(view.LineText(999), "new");
  EXPECT_TRUE(batches[0].endsWith("   new\r\n")) << batches[0].toStdString();
  EXPECT_EQ(batches[0].size(), QString("hh:mm:ss.zzz   new\r\n").size());
  EXPECT_FALSE(view.Busy());
  EXPECT_TRUE(view.FinishEvent().IsSet());
}

TEST_F(ThreadSynMemoTest, ALargeBatchIsAppendedInSlicesWithEventsBetween) {
  // 1,001 lines already, so the batch is cut first; the batch is then larger
  // than the view keeps, which must not cut again between its slices.
  std::vector<std::string> old;
  for (int i = 0; i < 1001; ++i) old.push_back("old " + std::to_string(i));
  view.AppendLines(old);
  constexpr int kBatch = 2 * TThreadSynMemo::kSliceLines + 7;
  std::vector<QString> slices;
  // An event posted while the first slice is appended runs before the next
  // slice: the main thread is not held for the whole batch.
  int slices_when_event_ran = -1;
  QObject::connect(&view, &TThreadSynMemo::AddString, [&](const QString& s) {
    slices.push_back(s);
    if (slices.size() == 1)
      QTimer::singleShot(0, &view, [&] { slices_when_event_ran = static_cast<int>(slices.size()); });
  });
  for (int i = 0; i < kBatch; ++i) view.AddToBuffer("new " + std::to_string(i));
  QThread::msleep(200);  // the log thread hands every line over meanwhile: one batch
  ASSERT_TRUE(PumpUntil([&] { return view.FinishEvent().IsSet() && view.LineCount() == 999 + kBatch; }))
      << view.LineCount();
  ASSERT_EQ(slices.size(), 3u);
  EXPECT_EQ(slices_when_event_ran, 1);
  EXPECT_FALSE(view.Busy());
  EXPECT_EQ(view.LineText(0), "old 2");
  for (int i = 0; i < kBatch; ++i) ASSERT_EQ(view.LineText(999 + i), QString("new %1").arg(i));
  EXPECT_TRUE(slices[0].contains("   new 0\r\n")) << slices[0].left(40).toStdString();
  EXPECT_EQ(slices[0].count("\r\n"), TThreadSynMemo::kSliceLines);
  EXPECT_TRUE(slices[2].endsWith(QString("new %1\r\n").arg(kBatch - 1)));
}

TEST_F(ThreadSynMemoTest, ClearingDropsTheSlicesNotYetAppended) {
  for (int i = 0; i < 3 * TThreadSynMemo::kSliceLines; ++i) view.AddToBuffer("x");
  QThread::msleep(200);  // the log thread hands every line over meanwhile
  QCoreApplication::processEvents();  // the first slice; the next waits for the next pass
  ASSERT_EQ(view.LineCount(), TThreadSynMemo::kSliceLines);
  EXPECT_TRUE(view.Busy());
  view.ClearLines();
  EXPECT_FALSE(view.Busy());
  EXPECT_TRUE(view.FinishEvent().IsSet());
  view.AddToBuffer("after");
  ASSERT_TRUE(PumpUntil([&] { return view.LineCount() > 0; }));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(Lines(view), std::vector<std::string>{"after"});
}

TEST_F(ThreadSynMemoTest, WithoutAutoClearNothingIsCut) {
  view.SetAutoClear(false);
  view.AppendLines(std::vector<std::string>(1001, "x"));
  view.AddToBuffer("y");
  ASSERT_TRUE(PumpUntil([&] { return view.LineCount() == 1002; }));
}

TEST(ThreadLogViewsTest, RichEditShowsEachTextAsOneLine) {
  TThreadRichEdit view;
  view.SetSleepPause(5);
  view.AddToBuffer("a\r\nb");
  view.AddToBuffer("c");
  ASSERT_TRUE(PumpUntil([&] { return view.LineCount() == 2; }));
  EXPECT_EQ(view.LineText(0), QString("a") + QChar(QChar::LineSeparator) + "b");
  EXPECT_EQ(view.LineText(1), "c");
}

TEST(ThreadLogViewsTest, DestroyingViewsWithLinesPendingReturns) {
  // Lines are handed over while the main thread is busy here and never runs the
  // flush: the destructors, which wait for the log threads, must still return.
  auto memo = std::make_unique<TThreadSynMemo>();
  auto rich = std::make_unique<TThreadRichEdit>();
  memo->SetSleepPause(1);
  rich->SetSleepPause(1);
  for (int i = 0; i < 2000; ++i) {
    memo->AddToBuffer("memo " + std::to_string(i));
    rich->AddToBuffer("rich " + std::to_string(i));
  }
  QThread::msleep(20);
  memo.reset();
  rich.reset();
  QCoreApplication::processEvents();  // their queued flushes went with them
  SUCCEED();
}

TEST(ThreadLogViewsTest, AnyThreadMayAddLines) {
  TThreadSynMemo view;
  view.SetSleepPause(5);
  std::vector<std::thread> writers;
  for (int t = 0; t < 3; ++t)
    writers.emplace_back([&view, t] {
      for (int i = 0; i < 300; ++i) view.AddToBuffer(std::to_string(t));
    });
  for (std::thread& w : writers) w.join();
  ASSERT_TRUE(PumpUntil([&] { return view.LineCount() == 900; }));
}

}  // namespace
}  // namespace qln
