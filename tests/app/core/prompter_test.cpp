#include "app/core/prompter.h"

#include <gtest/gtest.h>

#include "app/core/scripted_prompter.h"
#include "rtl/hooks.h"

namespace qln {
namespace {

TEST(PrompterTest, TheInstalledPrompterReceivesLowerLayerMessages) {
  {
    test::ScriptedPrompter prompter;
    DefaultShowMessage("TIBDBExtract.ExtractDatabase(): Connection property not assigned.");
    EXPECT_EQ(prompter.Shown(),
              std::vector<std::string>{"TIBDBExtract.ExtractDatabase(): Connection property not assigned."});
  }
  testing::internal::CaptureStderr();
  DefaultShowMessage("after");  // uninstalled: back to standard error
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "after\n");
}

TEST(PrompterTest, TheCommandLinePrompterWritesLines) {
  TStderrPrompter prompter;
  InstallPrompter(&prompter);
  testing::internal::CaptureStderr();
  DefaultShowMessage("first");
  prompter.ShowMessage("second");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "first\nsecond\n");
  InstallPrompter(nullptr);
}

}  // namespace
}  // namespace qln
