// The run thread: one run at a time, its answer on the main thread, and an
// exception that leaves a run shown and failing it.
#include <atomic>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/core/scripted_prompter.h"
#include "app/gui/run_thread.h"
#include "app/pump_events.h"

namespace qln::test {
namespace {

TEST(RunThreadTest, OneRunAtATimeAnsweredOnTheMainThread) {
  TRunThread thread;
  std::optional<bool> result;
  bool answered_on_main = false;
  QObject::connect(&thread, &TRunThread::RunFinished, [&](bool ok) {
    result = ok;
    answered_on_main = QThread::currentThread() == qApp->thread();
  });
  std::atomic<bool> release{false}, ran_off_main{false};
  ASSERT_TRUE(thread.Start([&] {
    ran_off_main = QThread::currentThread() != qApp->thread();
    while (!release) QThread::msleep(1);
    return true;
  }));
  EXPECT_TRUE(thread.Running());
  EXPECT_FALSE(thread.Start([] { return false; }));  // refused while the first goes
  release = true;
  ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(*result);
  EXPECT_TRUE(ran_off_main);
  EXPECT_TRUE(answered_on_main);
}

// The thread ends before its end reaches the main thread: until then the run
// still counts, or a run started meanwhile would take the first one's end.
TEST(RunThreadTest, ARunCountsUntilItsEndIsHandledOnTheMainThread) {
  TRunThread thread;
  std::optional<bool> result;
  bool running_at_end = true;
  QObject::connect(&thread, &TRunThread::RunFinished, [&](bool ok) {
    result = ok;
    running_at_end = thread.Running();
  });
  ASSERT_TRUE(thread.Start([] { return true; }));
  ASSERT_TRUE(thread.wait(30000));  // the job has returned; no event handled yet
  EXPECT_TRUE(thread.Running());
  EXPECT_FALSE(thread.Start([] { return false; }));
  ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(*result);
  EXPECT_FALSE(running_at_end);  // the end handler may start the next run
  EXPECT_FALSE(thread.Running());
}

TEST(RunThreadTest, AnExceptionLeavingARunIsShownAndFailsIt) {
  ScriptedPrompter prompter;
  TRunThread thread;
  std::optional<bool> result;
  QObject::connect(&thread, &TRunThread::RunFinished, [&](bool ok) { result = ok; });
  ASSERT_TRUE(thread.Start([]() -> bool { throw std::runtime_error("no such object"); }));
  ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(*result);
  EXPECT_EQ(prompter.Shown(), std::vector<std::string>{"Internal error: no such object"});
  // The thread takes the next run.
  result.reset();
  ASSERT_TRUE(thread.Start([] { return true; }));
  ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(*result);
}

}  // namespace
}  // namespace qln::test
