/*
 * Checks where messages and questions from lower layers end up: at the installed prompter, or on
 * standard error when there is none. The installation is shared by the whole process, so each test
 * has to leave it empty for the next.
 */
#include "app/core/prompter.h"

#include <gtest/gtest.h>

#include "app/core/scripted_prompter.h"
#include "app/core/secret_mask.h"
#include "rtl/hooks.h"

namespace qln {
namespace {

TEST(PrompterTest, TheInstalledPrompterReceivesLowerLayerMessages) {
  {
    test::ScriptedPrompter prompter;
    DefaultShowMessage("TIBDBExtract.ExtractDatabase(): Connection property not assigned.");
    EXPECT_EQ(prompter.Shown(),
              std::vector<std::string>{"TIBDBExtract.ExtractDatabase(): Connection property not assigned."});
    EXPECT_EQ(InstalledPrompter(), &prompter);
  }
  // Leaving the inner scope destroyed the scripted prompter and ended its installation, so no
  // pointer to a dead object remains.
  EXPECT_EQ(InstalledPrompter(), nullptr);
  testing::internal::CaptureStderr();
  DefaultShowMessage("after");  // uninstalled: back to standard error
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "after\n");
}

TEST(PrompterTest, TheCommandLinePrompterWritesLinesAndNeverAgreesOrLogsIn) {
  TSecretMask secrets;
  secrets.Add("pw");
  TStderrPrompter prompter(&secrets);
  InstallPrompter(&prompter);
  testing::internal::CaptureStderr();
  DefaultShowMessage("first");
  prompter.ShowMessage("second: pw");
  EXPECT_FALSE(prompter.Confirm("Delete alias: Prod?"));
  std::string user = "SYSDBA", password, role;
  // A refused login writes no line of its own and leaves the user and password as they were.
  EXPECT_FALSE(DatabaseLoginDialog("/db/x.fdb", user, password, role));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "first\nsecond: *****\nDelete alias: Prod?\n");
  EXPECT_EQ(user, "SYSDBA");
  EXPECT_EQ(password, "");
  InstallPrompter(nullptr);
  EXPECT_FALSE(DatabaseLoginDialog("/db/x.fdb", user, password, role));  // nobody to ask
}

}  // namespace
}  // namespace qln
