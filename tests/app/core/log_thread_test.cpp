#include "app/core/log_thread.h"

#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/pump_events.h"

namespace qln {
namespace {

// A log buffer whose "view" is a list, to see what reaches the main thread.
class RecordingLogThread final : public TLogThread {
 public:
  std::vector<std::string> Shown;
  int Flushes = 0;
  bool FlushedOffMainThread = false;

 protected:
  void FlushToView() override {
    ++Flushes;
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) FlushedOffMainThread = true;
    for (std::string& line : TakeHandOver()) Shown.push_back(std::move(line));
  }
};

using test::PumpUntil;

TEST(TLogThreadTest, LinesOfManyThreadsReachTheMainThreadInTheirOrder) {
  RecordingLogThread log;
  log.SetSleepPause(5);
  log.start();
  constexpr int kThreads = 4, kLines = 2000;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([&log, t] {
      for (int i = 0; i < kLines; ++i) log.AddToBuffer(std::to_string(t) + ":" + std::to_string(i));
    });
  for (std::thread& w : writers) w.join();
  ASSERT_TRUE(PumpUntil([&] { return log.Shown.size() == kThreads * kLines; })) << log.Shown.size();
  EXPECT_FALSE(log.FlushedOffMainThread);
  EXPECT_LT(log.Flushes, kThreads * kLines);  // in batches
  int next[kThreads] = {};
  for (const std::string& line : log.Shown) {
    const int t = line[0] - '0';
    EXPECT_EQ(line, std::to_string(t) + ":" + std::to_string(next[t]));
    ++next[t];
  }
}

TEST(TLogThreadTest, LinesAfterTerminationAreDropped) {
  RecordingLogThread log;
  log.SetSleepPause(5);
  log.start();
  log.AddToBuffer("before");
  ASSERT_TRUE(PumpUntil([&] { return log.Shown.size() == 1; }));
  log.TerminateAndWait();
  EXPECT_TRUE(log.isFinished());
  log.AddToBuffer("after");
  QCoreApplication::processEvents();
  EXPECT_EQ(log.Shown, std::vector<std::string>{"before"});
}

TEST(TLogThreadTest, EndsPromptlyWithLinesNotYetShown) {
  // The main thread never runs the flush here: the buffer's thread must not wait
  // for it, or ending it (as a view's destructor does) would never return.
  auto log = std::make_unique<RecordingLogThread>();
  log->SetSleepPause(1);
  log->start();
  for (int i = 0; i < 1000; ++i) log->AddToBuffer("pending " + std::to_string(i));
  QThread::msleep(20);  // let the thread move lines and ask for a flush
  log.reset();          // terminates and waits
  QCoreApplication::processEvents();  // the queued flush went with the object
  SUCCEED();
}

TEST(TManualResetEventTest, StaysSignalledUntilReset) {
  TManualResetEvent e;
  EXPECT_FALSE(e.WaitFor(1));
  e.Set();
  EXPECT_TRUE(e.WaitFor(0));
  EXPECT_TRUE(e.WaitFor(0));
  e.Reset();
  EXPECT_FALSE(e.IsSet());
  std::thread setter([&e] { e.Set(); });
  EXPECT_TRUE(e.WaitFor(30000));
  setter.join();
}

}  // namespace
}  // namespace qln
