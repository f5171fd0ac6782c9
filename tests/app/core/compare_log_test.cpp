#include "app/core/compare_log.h"

#include <QFile>

#include <gtest/gtest.h>

#include "app/core/console_view.h"
#include "app/core/main_state.h"
#include "app/core/secret_mask.h"
#include "app/test_home.h"
#include "core/vocabulary/messages.h"
#include "rtl/hooks.h"

namespace qln {
namespace {

class Lines final : public TRunView {
 public:
  void AddLogLine(const std::string& line, bool is_error) override { Log.push_back({line, is_error}); }
  void AddSummaryLine(const std::string& line) override { Summary.push_back(line); }
  std::vector<std::pair<std::string, bool>> Log;
  std::vector<std::string> Summary;
};

class CompareLogTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    log.SetView(&view);
    log.Clock = [] { return QDateTime(QDate(2024, 3, 9), QTime(7, 5, 4, 32)); };
  }
  TMainState state;
  TSecretMask secrets;
  Lines view;
  TCompareLog log{state, secrets};
};

TEST_F(CompareLogTest, LinesGetTheDateAndTimeTheBoxesAskFor) {
  struct Case {
    bool Date, Time;
    std::string Line;
  };
  for (const Case& c : {Case{true, true, "09/03/2024 07:05:04 text"}, Case{false, true, "07:05:04.032 text"},
                        Case{true, false, "09/03/2024 text"}, Case{false, false, "text"}}) {
    state.LogDate = c.Date;
    state.LogTime = c.Time;
    view.Log.clear();
    log.WriteLogLine("text");
    ASSERT_EQ(view.Log.size(), 1u);
    EXPECT_EQ(view.Log[0].first, c.Line);
  }
  log.AddToLogSum("Comparing started.");
  EXPECT_EQ(view.Summary, std::vector<std::string>{"09/03/2024 07:05:04 Comparing started."});
}

TEST_F(CompareLogTest, TheInstalledLogWritesEveryComponentsLinesToTheLogFileWhenOneIsSet) {
  log.Install();
  LogNextLineProc("before the box");  // "Save log to file:" unchecked: no file
  state.LogFileNameCmp = PathOf("qlnCompare.Log").toStdString();
  log.ApplySaveLogBox();
  log.LogFileCmp.Clock = log.Clock;
  LogNextLineProc("Error: TIBScriptExtract.ExtractDatabase(): broken");
  log.Uninstall();
  LogNextLineProc("after");  // no longer ours
  ASSERT_EQ(view.Log.size(), 2u);
  EXPECT_FALSE(view.Log[0].second);
  EXPECT_TRUE(view.Log[1].second);
  QFile file(PathOf("qlnCompare.Log"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(),
            "09.03.2024 07:05:04(I)  09/03/2024 07:05:04 Error: TIBScriptExtract.ExtractDatabase(): broken\r\n");
}

TEST(SecretMask, MasksStandingOccurrencesOnly) {
  TSecretMask secrets;
  secrets.Add("pw");
  secrets.Add("it's");
  secrets.Add("");
  EXPECT_EQ(secrets.Apply("PASSWORD 'pw' pw=pw;"), "PASSWORD '*****' *****=*****;");
  EXPECT_EQ(secrets.Apply("password pwd upw"), "password pwd upw");  // inside words: not a password
  EXPECT_EQ(secrets.Apply("PASSWORD 'it''s' or it's"), "PASSWORD '*****' or *****");
}

TEST(ConsoleView, LogLinesGoToStandardOutputAndErrorsToStandardErrorToo) {
  TSecretMask secrets;
  secrets.Add("pw1");
  TConsoleView view(secrets);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  view.AddLogLine("10:00:00 Extracting...", false);
  view.AddLogLine("10:00:01 Error: broken", true);
  TMsgManager messages;
  messages.AddScriptMsg("Unexpected symbol", "/s/m.sql", 7, 3, TMsgType::mt_Err);
  messages.AddMsg("login pw1 refused", TMsgType::mt_Wrn);
  view.ShowMessages(messages);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "10:00:00 Extracting...\n10:00:01 Error: broken\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "10:00:01 Error: broken\n"
            "Messages:\n"
            "  Error: Unexpected symbol (/s/m.sql, line 3, column 7)\n"
            "  Warning: login ***** refused\n");
}

}  // namespace
}  // namespace qln
