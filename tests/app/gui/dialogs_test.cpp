// The About box, the login dialog behind the window's prompter, and the SQL
// colouring's keywords.
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/core/program_info.h"
#include "app/gui/about_dlg.h"
#include "app/gui/login_dlg.h"
#include "app/gui/message_box_prompter.h"
#include "app/gui/sql_lexer.h"
#include "app/pump_events.h"

namespace qln::test {
namespace {

// The test calls Timer1Timer itself instead of waiting for the clock. The caption starts at 5 and
// the button stays locked through "0": the sixth call, not the fifth, turns it into "Ok", unlocks
// it and stops the timer.
TEST(AboutBoxTest, TheButtonCountsDownAndThenReadsOk) {
  TAboutDlg box;
  box.RunTimer();
  EXPECT_EQ(box.OkBtn()->text(), "5");
  EXPECT_FALSE(box.OkBtn()->isEnabled());
  for (const char* caption : {"4", "3", "2", "1", "0"}) {
    box.Timer1Timer();
    EXPECT_EQ(box.OkBtn()->text(), caption);
    EXPECT_FALSE(box.OkBtn()->isEnabled());
  }
  box.Timer1Timer();
  EXPECT_EQ(box.OkBtn()->text(), "Ok");
  EXPECT_TRUE(box.OkBtn()->isEnabled());
  EXPECT_FALSE(box.Timer1()->isActive());
  EXPECT_EQ(box.result(), QDialog::Rejected);  // not closed without AutoHide
}

TEST(AboutBoxTest, AutoHideClosesWithOkWhenTheCountEnds) {
  TAboutDlg box;
  box.AutoHide = true;
  box.show();
  box.RunTimer();
  // Five ticks bring the caption from "5" to "0" and the sixth ends the count, which closes the
  // box because AutoHide was set.
  for (int tick = 0; tick < 6; ++tick) box.Timer1Timer();
  EXPECT_EQ(box.result(), QDialog::Accepted);
  EXPECT_FALSE(box.isVisible());
}

TEST(AboutBoxTest, TheAboutCommandShowsOkAtOnceAndTheVersionLabel) {
  QString caption;
  // Both flags start with the opposite of what is expected, so a callback that never ran fails the
  // test.
  bool enabled = false, active = true;
  QString version;
  // The values are copied out while the box is open and checked after the click has closed it.
  ShowAboutBox(false, false, nullptr, [&](TAboutDlg& box) {
    caption = box.OkBtn()->text();
    enabled = box.OkBtn()->isEnabled();
    active = box.Timer1()->isActive();
    version = box.LabelVer()->text();
    box.OkBtn()->click();
  });
  EXPECT_EQ(caption, "Ok");
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(active);
  // The version is escaped because its dots would otherwise match any character.
  const QRegularExpression shape(QRegularExpression::escape(QString::fromStdString("v. " + GetFileVersionString())) +
                                 "   \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d");
  EXPECT_TRUE(shape.match(version).hasMatch()) << version.toStdString();
}

// A login asked from a run's thread: the dialog opens on the main thread, the
// user name filled in and the focus on the password.
class LoginTest : public ::testing::Test {
 protected:
  // Asks from another thread; `answer` plays the user once the dialog shows.
  bool AskFromThread(std::string& user, std::string& password, std::string& role,
                     const std::function<void(TLoginDlg&)>& answer) {
    bool answered = false, ok = false;
    QTimer driver;
    // The dialog runs its own event loop on the main thread, and timers keep firing in it. So
    // every 5 ms this handler looks for a visible login dialog and, once it has one, stops the
    // timer and plays the user once.
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<TLoginDlg*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      driver.stop();
      dialog_thread_is_main = QThread::currentThread() == qApp->thread();
      shown_database = dialog->DatabaseName()->text();
      shown_user = dialog->UserName()->text();
      focus_on_password = dialog->focusWidget() == dialog->Password();
      answer(*dialog);
    });
    driver.start();
    // Plays the run's thread: DatabaseLogin waits here for the answer while the main thread pumps
    // events below and shows the dialog. The thread uses locals by reference, so it is joined
    // before the function returns.
    std::thread run([&] {
      TMessageBoxPrompter prompter;
      ok = prompter.DatabaseLogin("/db/employee.fdb", user, password, role);
      answered = true;
    });
    const bool done = PumpUntil([&] { return answered; });
    run.join();
    EXPECT_TRUE(done);
    return ok;
  }

  // What the driver saw when the dialog opened, kept here for the test to check after
  // AskFromThread has returned.
  bool dialog_thread_is_main = false, focus_on_password = false;
  QString shown_database, shown_user;
};

TEST_F(LoginTest, OkHandsBackTheThreeValues) {
  // The role begins as "ADMIN", so "READER" coming back shows that the typed value replaces the
  // one passed in.
  std::string user = "SYSDBA", password, role = "ADMIN";
  const bool ok = AskFromThread(user, password, role, [](TLoginDlg& dialog) {
    QTest::keyClicks(dialog.Password(), QString(32, 'x'));
    EXPECT_EQ(dialog.Password()->text().size(), 31);  // the 32nd character is refused
    dialog.Role()->setText("READER");
    dialog.accept();
  });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(dialog_thread_is_main);
  EXPECT_EQ(shown_database, "/db/employee.fdb");
  EXPECT_EQ(shown_user, "SYSDBA");
  EXPECT_TRUE(focus_on_password);
  EXPECT_EQ(user, "SYSDBA");
  EXPECT_EQ(password, std::string(31, 'x'));
  EXPECT_EQ(role, "READER");
}

TEST_F(LoginTest, CancelChangesNothing) {
  // "old" differs from what is typed, so the test can tell that Cancel leaves the caller's
  // password alone.
  std::string user = "SYSDBA", password = "old", role;
  const bool ok = AskFromThread(user, password, role, [](TLoginDlg& dialog) {
    dialog.Password()->setText("typed");
    dialog.reject();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(password, "old");
  EXPECT_EQ(user, "SYSDBA");
}

TEST_F(LoginTest, AnEmptyUserNameTakesTheFocus) {
  std::string user, password, role;
  bool focus_on_user = false;
  AskFromThread(user, password, role, [&](TLoginDlg& dialog) {
    focus_on_user = dialog.focusWidget() == dialog.UserName();
    dialog.reject();
  });
  EXPECT_TRUE(focus_on_user);
}

TEST(SqlLexerTest, EachDialectHasItsOwnKeywords) {
  TSqlLexer lexer;
  const struct {
    TDatabaseType Dialect;
    const char* Word;
    bool Keyword;
  } cases[] = {
      {TDatabaseType::dbInterBase, "RECREATE", true},  {TDatabaseType::dbMSSQL, "RECREATE", false},
      {TDatabaseType::dbMSSQL, "IDENTITY", true},      {TDatabaseType::dbInterBase, "IDENTITY", false},
      {TDatabaseType::dbSybaseASE, "IDENTITY", true},  {TDatabaseType::dbInterBase, "SELECT", true},
      {TDatabaseType::dbPostgreSQL, "SELECT", true},   {TDatabaseType::dbPostgreSQL, "RECREATE", false},
  };
  // One lexer goes through all cases, so a switch of dialect has to drop the words of the one
  // before: RECREATE is a keyword in the first case and none in the second.
  for (const auto& c : cases) {
    lexer.SetDialect(c.Dialect);
    EXPECT_EQ(lexer.IsKeyword(c.Word), c.Keyword) << c.Word << " in dialect " << static_cast<int>(c.Dialect);
    // The spaces around list and word make this a whole-word search; without them "create" would
    // be found inside "recreate". The list is searched in small letters, hence toLower.
    const std::string words = std::string(" ") + lexer.keywords(1) + " ";
    const std::string lower = QString(c.Word).toLower().toStdString();
    EXPECT_EQ(words.find(" " + lower + " ") != std::string::npos, c.Keyword) << c.Word;
  }
}

}  // namespace
}  // namespace qln::test
