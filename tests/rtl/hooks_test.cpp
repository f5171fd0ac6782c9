/*
 * Exercises the replaceable process-wide hooks for logging, message pumping, showing messages and
 * returning freed memory, together with the shared terminate flag. The tests install lambdas or a
 * plain function through the setters, call the hooks, and check what was recorded or what reached
 * the captured output streams. Because this state outlives a test, the fixture resets it after
 * each one.
 */
#include "rtl/hooks.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace qln {
namespace {

// Every test leaves the process-wide hooks as it found them: the defaults.
class HooksTest : public testing::Test {
 protected:
  // Runs after the test body has returned, when its locals are gone. Lambdas that capture locals
  // by reference are therefore removed within the tests themselves.
  void TearDown() override {
    SetLogNextLineProc({});
    SetProcessMessagesProc({});
    SetShowMessageProc({});
    SetReturnFreedMemoryProc(nullptr);
    TerminateRequested = false;
  }
};

TEST_F(HooksTest, DefaultsDoNothing) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  LogNextLineProc("a log line");
  DoProcessMessages();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_FALSE(TerminateRequested);
}

TEST_F(HooksTest, DefaultShowMessageWritesToStandardError) {
  testing::internal::CaptureStderr();
  DefaultShowMessage("TIBDBExtract.ExtractDatabase(): Connection property not assigned.");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "TIBDBExtract.ExtractDatabase(): Connection property not assigned.\n");
}

TEST_F(HooksTest, ReplacedHooksReceiveTheCallsAndEmptyRestoresTheDefault) {
  std::vector<std::string> lines;
  int pumped = 0;
  std::vector<std::string> shown;
  SetLogNextLineProc([&](std::string_view line) { lines.emplace_back(line); });
  SetProcessMessagesProc([&] { ++pumped; });
  SetShowMessageProc([&](std::string_view text) { shown.emplace_back(text); });

  testing::internal::CaptureStderr();
  LogNextLineProc("first");
  LogNextLineProc("");
  DoProcessMessages();
  DoProcessMessages();
  DefaultShowMessage("boxed");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the replacement, not stderr
  EXPECT_EQ(lines, (std::vector<std::string>{"first", ""}));
  EXPECT_EQ(pumped, 2);
  EXPECT_EQ(shown, std::vector<std::string>{"boxed"});

  SetLogNextLineProc({});
  SetProcessMessagesProc(nullptr);
  SetShowMessageProc({});
  // Reading the captured text above ended that capture, so the restored default needs a new one.
  testing::internal::CaptureStderr();
  LogNextLineProc("dropped");
  DoProcessMessages();
  DefaultShowMessage("to stderr");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(pumped, 2);
}

int returns_asked = 0;
void CountReturn() {
  ++returns_asked;
}

TEST_F(HooksTest, ReturningFreedMemoryDoesNothingUntilTheAllocatorAsks) {
  // The counter is global and keeps its value when the test is repeated in one process.
  returns_asked = 0;
  ReturnFreedMemory();
  SetReturnFreedMemoryProc(CountReturn);
  ReturnFreedMemory();
  ReturnFreedMemory();
  EXPECT_EQ(returns_asked, 2);
  SetReturnFreedMemoryProc(nullptr);
  ReturnFreedMemory();
  EXPECT_EQ(returns_asked, 2);
}

// A log sink that logs again, or swaps itself, must not deadlock.
TEST_F(HooksTest, AHookMayCallOrReplaceHooksFromInside) {
  std::vector<std::string> lines;
  // "outer" is stored before the nested call adds "inner". "swap" is stored before the sink
  // removes itself, so "after swap" reaches the default and is not recorded.
  SetLogNextLineProc([&](std::string_view line) {
    lines.emplace_back(line);
    if (line == "outer") LogNextLineProc("inner");
    if (line == "swap") SetLogNextLineProc({});
  });
  LogNextLineProc("outer");
  LogNextLineProc("swap");
  LogNextLineProc("after swap");
  EXPECT_EQ(lines, (std::vector<std::string>{"outer", "inner", "swap"}));
}

// Worker threads log while the application installs its sink.
TEST_F(HooksTest, LoggingWhileTheSinkIsReplacedIsSafe) {
  std::atomic<int> count{0};
  std::thread worker([] {
    for (int i = 0; i < 2000; ++i) LogNextLineProc("line");
  });
  for (int i = 0; i < 200; ++i) {
    SetLogNextLineProc([&](std::string_view) { ++count; });
    SetLogNextLineProc({});
  }
  worker.join();
  // Only an upper bound holds: lines logged while the default is installed are not counted, so the
  // total depends on thread timing and may even be 0.
  EXPECT_LE(count.load(), 2000);
}

TEST_F(HooksTest, TerminateFlagIsSharedAcrossThreads) {
  std::thread setter([] { TerminateRequested = true; });
  // Joining orders the setter's write before the read below.
  setter.join();
  EXPECT_TRUE(TerminateRequested);
}

}  // namespace
}  // namespace qln
