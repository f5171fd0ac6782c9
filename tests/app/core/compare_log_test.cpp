/*
 * Pins down the text of compare log lines: the stamp put before them, the passwords masked in
 * them, the error flag they carry and the copy they leave in a file. The fixture's tests write
 * through one log into a view that records what it gets, under a fixed clock so that whole lines
 * can be compared; a test that needs another time replaces the clock before it writes. The state's
 * two boxes are changed between lines and the log follows them. The later tests need no fixture:
 * they check masking alone, then the console view through captured output streams.
 */
#include "app/core/compare_log.h"

#include <cstdlib>

#include <QFile>

#include <gtest/gtest.h>

#include "app/core/console_view.h"
#include "app/core/main_state.h"
#include "app/core/secret_mask.h"
#include "app/test_home.h"
#include "core/script/sql_exec.h"
#include "core/script/statement.h"
#include "core/vocabulary/messages.h"
#include "rtl/hooks.h"

namespace qln {
namespace {

class TRecordingRunView final : public TRunView {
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
    // Day, month, hour, minute and second are all single digits and the milliseconds are 32, so a
    // missing leading zero shows, as in 07:05:04.032. Day 9 and month 3 differ, so a swapped order
    // shows too.
    log.Clock = [] { return QDateTime(QDate(2024, 3, 9), QTime(7, 5, 4, 32)); };
  }
  TMainState state;
  TSecretMask secrets;
  TRecordingRunView view;
  TCompareLog log{state, secrets};
};

TEST_F(CompareLogTest, LinesGetTheDateAndTimeTheBoxesAskFor) {
  struct Case {
    bool Date, Time;
    std::string Line;
  };
  // Milliseconds appear only with the time alone: 07:05:04.032 in the second case, but 07:05:04
  // once the date stands before it.
  for (const Case& c : {Case{true, true, "09/03/2024 07:05:04 text"}, Case{false, true, "07:05:04.032 text"},
                        Case{true, false, "09/03/2024 text"}, Case{false, false, "text"}}) {
    state.LogDate = c.Date;
    state.LogTime = c.Time;
    view.Log.clear();
    log.WriteLogLine("text");
    ASSERT_EQ(view.Log.size(), 1u);
    EXPECT_EQ(view.Log[0].first, c.Line);
  }
  // The last case left both boxes off, yet the summary line carries the full date and time: its
  // stamp does not depend on them.
  log.AddToLogSum("Comparing started.");
  EXPECT_EQ(view.Summary, std::vector<std::string>{"09/03/2024 07:05:04 Comparing started."});
}

// A password is masked in a line's text, never in its stamp, whose digits a
// numeric password may spell; one at the text's start is masked too.
TEST_F(CompareLogTest, APasswordIsMaskedInTheTextNotInTheStamp) {
  secrets.Add("2024");
  state.LogDate = true;
  state.LogTime = true;
  // The secret equals the year in the stamp, so masking after stamping would spoil 09/03/2024. In
  // the text it stands at the start and in quotes, where it is masked, and inside x2024, where it
  // is not.
  log.WriteLogLine("2024 PASSWORD '2024' x2024");
  state.LogDate = false;
  state.LogTime = false;
  log.WriteLogLine("Error: 2024");
  ASSERT_EQ(view.Log.size(), 2u);
  EXPECT_EQ(view.Log[0].first, "09/03/2024 07:05:04 ***** PASSWORD '*****' x2024");
  EXPECT_FALSE(view.Log[0].second);
  EXPECT_EQ(view.Log[1].first, "Error: *****");
  EXPECT_TRUE(view.Log[1].second);
}

TEST_F(CompareLogTest, EveryDigitOfTheStampIsWrittenInItsPlace) {
  struct Case {
    QDateTime Now;
    std::string DateAndTime, TimeAlone;
  };
  // Fields are padded but not cut: year 905 becomes 0905, 12345 keeps its five digits, and 7
  // milliseconds become 007.
  const Case cases[] = {
      {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 999)), "31/12/1999 23:59:58 x", "23:59:58.999 x"},
      {QDateTime(QDate(2010, 10, 20), QTime(10, 40, 30, 100)), "20/10/2010 10:40:30 x", "10:40:30.100 x"},
      {QDateTime(QDate(905, 1, 1), QTime(0, 0, 0, 0)), "01/01/0905 00:00:00 x", "00:00:00.000 x"},
      {QDateTime(QDate(12345, 6, 7), QTime(8, 9, 1, 7)), "07/06/12345 08:09:01 x", "08:09:01.007 x"},
  };
  for (const Case& c : cases) {
    log.Clock = [&c] { return c.Now; };
    state.LogTime = true;
    view.Log.clear();
    state.LogDate = true;
    log.WriteLogLine("x");
    state.LogDate = false;
    log.WriteLogLine("x");
    ASSERT_EQ(view.Log.size(), 2u);
    EXPECT_EQ(view.Log[0].first, c.DateAndTime);
    EXPECT_EQ(view.Log[1].first, c.TimeAlone);
  }
}

// The program's own clock: a stamp of the date (and time) is the local time
// of the line's second, kept for the lines of that second, and changes with
// the boxes; the time alone still shows the milliseconds.
TEST_F(CompareLogTest, TheProgramsClockStampsEachLineWithItsSecond) {
  log.Clock = TCompareLog::LocalNow;
  auto stamp_of = [](const QDateTime& t, const char* format) {
    return t.toString(format).toStdString() + " x";
  };
  struct Case {
    bool Date, Time;
    const char* Format;
  };
  // The first case comes back after the date alone, so a stamp kept from an earlier choice of
  // boxes would be seen.
  for (const Case& c : {Case{true, true, "dd/MM/yyyy hh:mm:ss"}, Case{true, false, "dd/MM/yyyy"},
                        Case{true, true, "dd/MM/yyyy hh:mm:ss"}}) {
    state.LogDate = c.Date;
    state.LogTime = c.Time;
    for (int i = 0; i < 3; ++i) {
      view.Log.clear();
      // The second may change while the line is written, so the time is read on both sides and
      // either stamp is accepted.
      const QDateTime before = QDateTime::currentDateTime();
      log.WriteLogLine("x");
      const QDateTime after = QDateTime::currentDateTime();
      ASSERT_EQ(view.Log.size(), 1u);
      const std::string& line = view.Log[0].first;
      EXPECT_TRUE(line == stamp_of(before, c.Format) || line == stamp_of(after, c.Format)) << line;
    }
  }
  state.LogDate = false;
  state.LogTime = true;
  view.Log.clear();
  log.WriteLogLine("x");
  ASSERT_EQ(view.Log.size(), 1u);
  EXPECT_EQ(view.Log[0].first.size(), std::string("hh:mm:ss.zzz x").size()) << view.Log[0].first;
}

TEST(CompareLog, LocalNowIsTheLocalTimeWithItsOffset) {
  // Read twice within one second: the second reading reuses the first one's time zone work.
  for (int i = 0; i < 2; ++i) {
    const QDateTime now = TCompareLog::LocalNow();
    const QDateTime expected = QDateTime::currentDateTime();
    EXPECT_LE(std::abs(now.msecsTo(expected)), 1000);
    // msecsTo compares instants and would accept the right moment under a wrong offset, so the
    // offset is checked by itself.
    EXPECT_EQ(now.offsetFromUtc(), expected.offsetFromUtc());
  }
}

TEST_F(CompareLogTest, TheInstalledLogWritesEveryComponentsLinesToTheLogFileWhenOneIsSet) {
  log.Install();
  LogNextLineProc("before the box");  // "Save log to file:" unchecked: no file
  state.LogFileNameCmp = PathOf("qlnCompare.Log").toStdString();
  log.ApplySaveLogBox();
  // The file writer has a clock of its own, which must be fixed as well, or the first stamp in the
  // expected file text could not be known.
  log.LogFileCmp.Clock = log.Clock;
  LogNextLineProc("Error: TIBScriptExtract.ExtractDatabase(): broken");
  log.Uninstall();
  LogNextLineProc("after");  // no longer ours
  ASSERT_EQ(view.Log.size(), 2u);
  EXPECT_FALSE(view.Log[0].second);
  EXPECT_TRUE(view.Log[1].second);
  QFile file(PathOf("qlnCompare.Log"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The record has two stamps: the file's own, with dots and (I), then the log line's, with
  // slashes. The line written before the file was set is absent.
  EXPECT_EQ(file.readAll().toStdString(),
            "09.03.2024 07:05:04(I)  09/03/2024 07:05:04 Error: TIBScriptExtract.ExtractDatabase(): broken\r\n");
}

TEST(SecretMask, MasksStandingOccurrencesOnly) {
  TSecretMask secrets;
  secrets.Add("pw");
  secrets.Add("it's");
  // An empty secret must match nothing; the results below hold masks for the other two alone.
  secrets.Add("");
  EXPECT_EQ(secrets.Apply("PASSWORD 'pw' pw=pw;"), "PASSWORD '*****' *****=*****;");
  EXPECT_EQ(secrets.Apply("password pwd upw"), "password pwd upw");  // inside words: not a password
  // A secret with a quote in it is found both as typed and with the quote doubled, as it stands in
  // an SQL literal.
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

// An update that failed half-way: each failed statement with the server's
// text, and how much of the script is in the database now; with "Break on
// error" nothing after the first failure ran.
TEST(ConsoleView, AFailedUpdateNamesItsStatementsAndWhatWasApplied) {
  struct TCase {
    bool BreakOnError;
    std::string Expected;
  };
  // Five statements are added; the disabled second is left out of the total but keeps its number,
  // hence "3 of 5" yet "of 4 statements". With the break, 1 was applied and 4 and 5 did not run;
  // without it, 1 and 4 were applied and 3 and 5 failed.
  const TCase cases[] = {
      {true,
       "Failed statement 3 of 5: ALTER TABLE T ALTER A SET NOT NULL\n"
       "  Cannot make field A of table T NOT NULL because there are NULLs present\n"
       "Applied: 1 of 4 statements, those before statement 3; stopped there (Break on error): 2 not run.\n"},
      {false,
       "Failed statement 3 of 5: ALTER TABLE T ALTER A SET NOT NULL\n"
       "  Cannot make field A of table T NOT NULL because there are NULLs present\n"
       "Failed statement 5 of 5: CONNECT 'x.fdb' PASSWORD '*****'\n"
       "  refused for *****\n"
       "Applied: 2 of 4 statements; 2 failed.\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.BreakOnError ? "break on error" : "run to the end");
    TSecretMask secrets;
    secrets.Add("pw1");
    TConsoleView view(secrets);
    TCustomSQLExec exec;
    exec.BreakOnError = c.BreakOnError;
    exec.Add("CREATE TABLE U (A INTEGER)", TStatType::stStatement);
    exec.Add("-- a note", TStatType::stStatement)->Disabled = true;
    // No statement is run here; a filled ErrMsg is what makes the view treat one as failed.
    exec.Add("ALTER TABLE T ALTER A SET NOT NULL", TStatType::stStatement)->ErrMsg =
        "Cannot make field A of table T NOT NULL because there are NULLs present";
    exec.Add("CREATE INDEX X ON U (A)", TStatType::stStatement);
    // With Break on error the run never reached it; without, it failed too.
    if (!c.BreakOnError) exec.Add("CONNECT 'x.fdb' PASSWORD 'pw1'", TStatType::stStatement)->ErrMsg = "refused for pw1";
    else exec.Add("CONNECT 'x.fdb' PASSWORD 'pw1'", TStatType::stStatement);
    testing::internal::CaptureStderr();
    view.ShowFailedStatements(exec);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.Expected);
  }
  // A run without a failure adds nothing.
  TSecretMask secrets;
  TConsoleView view(secrets);
  TCustomSQLExec exec;
  exec.Add("CREATE TABLE U (A INTEGER)", TStatType::stStatement);
  testing::internal::CaptureStderr();
  view.ShowFailedStatements(exec);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace qln
