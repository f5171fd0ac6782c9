// The connection frame on screen: the dialect rules applied to the controls,
// the record in and out, and "Test connect" (without a connection, and live on
// a Firebird file through the embedded engine).
#include <filesystem>
#include <fstream>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "access/connection/connection.h"
#include "access/fib/isql_database.h"
#include "access/live_env.h"
#include "app/core/secret_mask.h"
#include "app/gui/connection_frame.h"
#include "app/gui/window_fixture.h"

namespace qln::test {
namespace {

using enum TDatabaseType;

// Looked up by object name, so renaming the label in the frame breaks the tests that use this.
QString LabelText(const TFrameDBParams& frame) {
  return frame.findChild<QLabel*>("LabelDbName")->text();
}
// Empty lines are dropped, so the last entry is the last message even when the log ends with a
// line break.
QStringList LogLines(const TFrameDBParams& frame) {
  return frame.LogMemo->toPlainText().split('\n', Qt::SkipEmptyParts);
}
// Sets the type alone; the other fields keep the defaults of TDatabaseData until a test fills
// them.
TDatabaseData Record(TDatabaseType type) {
  TDatabaseData d;
  d.SetDatabaseType(type);
  return d;
}

TEST(ConnectionFrameTest, NewFrameShowsTheDefaults) {
  TFrameDBParams frame;
  EXPECT_EQ(frame.DatabaseType(), dbInterBase);
  EXPECT_EQ(frame.EditServerVer->currentText(), "FireBird 1.5");
  EXPECT_EQ(frame.EditProtocol1->currentText(), "TCP/IP");
  EXPECT_TRUE(frame.rbLoginSql1->isChecked());
  EXPECT_EQ(frame.EditUserName1->text(), "SYSDBA");
  EXPECT_EQ(frame.EditPort1->text(), "");  // 0 is shown empty
  EXPECT_EQ(frame.EditQuote1->currentText(), "Auto");
  // The frame is not shown here, so isVisible would be false for every control; isHidden singles
  // out those hidden by themselves.
  EXPECT_TRUE(frame.cbConnectString->isHidden());
  EXPECT_TRUE(frame.ComboEditADO->isHidden());
}

TEST(ConnectionFrameTest, MSAccessAndBackToFirebird) {
  TFrameDBParams frame;
  // A new frame has a user name but no role is set here by default, so one is filled in to make
  // the emptying below visible.
  frame.EditRoleName1->setText("ADMIN");
  frame.EditDbType1->setCurrentIndex(9);  // as the user picks "MS Access"
  EXPECT_EQ(frame.DatabaseType(), dbMSAccess);
  for (QLineEdit* e : {frame.EditUserName1, frame.EditPassword1, frame.EditRoleName1}) {
    EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_FALSE(e->isEnabled());
  }
  EXPECT_FALSE(frame.EditHostName1->isEnabled());
  EXPECT_FALSE(frame.EditPort1->isEnabled());
  EXPECT_FALSE(frame.EditProtocol1->isEnabled());
  EXPECT_FALSE(frame.rbLoginWin1->isEnabled());
  EXPECT_FALSE(frame.rbLoginSql1->isEnabled());
  // The choice moves to the Windows login although both buttons are disabled.
  EXPECT_TRUE(frame.rbLoginWin1->isChecked());
  EXPECT_TRUE(frame.EditQuote1->isEnabled());
  EXPECT_TRUE(frame.cbSysTables1->isEnabled());
  EXPECT_EQ(LabelText(frame), "Connect. string");
  EXPECT_TRUE(frame.Modified);

  // Quote, system tables and protocol are set by hand first, so that the checks after the switch
  // back see a real reset. A disabled combo box still accepts an index set from code, which is how
  // the protocol can be changed here.
  frame.EditQuote1->setCurrentIndex(4);
  frame.cbSysTables1->setChecked(true);
  frame.EditProtocol1->setCurrentIndex(0);
  frame.EditDbType1->setCurrentIndex(0);
  EXPECT_EQ(frame.EditQuote1->currentText(), "Auto");
  EXPECT_FALSE(frame.cbSysTables1->isChecked());
  EXPECT_EQ(frame.EditProtocol1->currentText(), "TCP/IP");
  EXPECT_TRUE(frame.rbLoginSql1->isChecked());
  EXPECT_TRUE(frame.EditUserName1->text().isEmpty());  // emptied credentials stay empty
  EXPECT_EQ(LabelText(frame), "Database name");
}

// Each block has a frame of its own, so no control state carries over, and its SCOPED_TRACE text
// names the case in a failure.
TEST(ConnectionFrameTest, RecordsGoInAndOutByTheDialectsRules) {
  {
    SCOPED_TRACE("MS SQL with a connection string");
    TFrameDBParams frame;
    frame.EditDbType1->setCurrentIndex(4);
    // isVisibleTo tells whether the control would appear if the frame were shown, which it is not
    // here.
    EXPECT_TRUE(frame.cbConnectString->isVisibleTo(&frame));
    frame.cbConnectString->setChecked(true);
    EXPECT_FALSE(frame.EditDbName1Edit->isVisibleTo(&frame));
    EXPECT_TRUE(frame.ComboEditADO->isEnabled());
    EXPECT_TRUE(frame.EditUserName1->text().isEmpty());
    frame.ComboEditADOText->setText("Provider=SQLOLEDB.1;Data Source=srv");
    const TDatabaseData& d = frame.Data();
    EXPECT_EQ(d.DatabaseType(), dbMSSQL);
    // With the box checked the text goes to ConnectionString and DatabaseName stays empty, so the
    // record never holds both.
    EXPECT_EQ(d.DatabaseName, "");
    EXPECT_EQ(d.ConnectionString, "Provider=SQLOLEDB.1;Data Source=srv");
  }
  {
    SCOPED_TRACE("custom OLE DB with SQL authentication");
    TFrameDBParams frame;
    TDatabaseData in = Record(dbCustomOLEDB);
    // The record asks for SQL authentication (1), but this type takes the Windows login only: the
    // button changes as the record goes in, and 0 comes out.
    in.InternalAuthType = 1;
    in.DatabaseName = "Provider=X";
    frame.SetData(in);
    EXPECT_TRUE(frame.rbLoginWin1->isChecked());
    EXPECT_EQ(frame.Data().InternalAuthType, 0);
    EXPECT_EQ(frame.Data().DatabaseName, "Provider=X");
  }
  {
    SCOPED_TRACE("Pervasive has no versions");
    TFrameDBParams frame;
    TDatabaseData in = Record(dbPervasiveSQL);
    // With no item to select, the 7 is not kept: the combo box has no current item and the record
    // comes back with -1.
    in.InternalServerVersion = 7;  // an ordinal outside the (empty) list
    frame.SetData(in);
    EXPECT_EQ(frame.EditServerVer->count(), 0);
    EXPECT_EQ(frame.Data().InternalServerVersion, -1);
  }
  {
    SCOPED_TRACE("an ordinal outside the list shows no item");
    TFrameDBParams frame;
    TDatabaseData in = Record(dbMySQL);
    // An ordinal past the end selects nothing; it is not moved to the nearest item.
    in.InternalServerVersion = 200;
    frame.SetData(in);
    EXPECT_EQ(frame.EditServerVer->currentIndex(), -1);
  }
  {
    SCOPED_TRACE("PostgreSQL takes no charset");
    TFrameDBParams frame;
    TDatabaseData in = Record(dbPostgreSQL);
    // The charset is dropped on the way in and comes back empty, while host, port, user and
    // version return unchanged.
    in.DbCharSet = "UTF8";
    in.HostName = "127.0.0.1";
    in.Port = 5432;
    in.UserName = "postgres";
    in.InternalAuthType = 1;
    in.InternalServerVersion = 2;
    frame.SetData(in);
    EXPECT_TRUE(frame.EditDbCharSet->text().isEmpty());
    EXPECT_EQ(frame.EditPort1->text(), "5432");
    const TDatabaseData& out = frame.Data();
    EXPECT_EQ(out.DbCharSet, "");
    EXPECT_EQ(out.HostName, "127.0.0.1");
    EXPECT_EQ(out.Port, 5432);
    EXPECT_EQ(out.UserName, "postgres");
    EXPECT_EQ(out.InternalServerVersion, 2);
  }
}

TEST(ConnectionFrameTest, RoleIsUpperCasedAsTyped) {
  TFrameDBParams frame;
  frame.show();
  // Sent key by key, as the rule is about typing; the expected text differs from the keys in case
  // only.
  QTest::keyClicks(frame.EditRoleName1, "admin");
  EXPECT_EQ(frame.EditRoleName1->text(), "ADMIN");
}

TEST(ConnectionFrameTest, TestConnectWithoutConnectionSaysSo) {
  TFrameDBParams frame;
  // No SetConnection call comes before the click, so the test ends within it: the log is complete
  // and the button enabled without pumping events.
  frame.BtnTest1->click();
  EXPECT_EQ(LogLines(frame), QStringList{"Connection property not assigned."});
  EXPECT_TRUE(frame.BtnTest1->isEnabled());
}

// ---- Live

class ConnectionFrameLive : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    MakeWindow(/*spy=*/false);  // the program's access bridges
  }
  // Starts the test and waits for its end; the main thread's timer counts
  // while the connect goes on its own thread.
  int TestToEnd(TFrameDBParams& frame) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    frame.BtnTest1->click();
    // Two waits, because the button may be enabled a little after Testing turns false. The second
    // result is dropped, so a test that depends on the button checks it again.
    EXPECT_TRUE(PumpUntil([&] { return !frame.Testing(); }));
    PumpUntil([&] { return frame.BtnTest1->isEnabled(); });
    return ticks;
  }
  // Kept in the fixture so that it outlives the frames, which are locals of the test bodies and
  // hold a pointer to it.
  TQLNConnection connection;
};

TEST_F(ConnectionFrameLive, FirebirdFilePasses) {
  if (!IsqlInstalled()) GTEST_SKIP() << "isql-fb is not installed";
  const std::string dir = testing_live::FirebirdDir() + "/" + testing_live::CurrentTestDatabaseName();
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/frame.fdb";
  // A run stopped by a failed ASSERT never reaches the clean-up at the end, so an old database may
  // still be here.
  std::filesystem::remove(path);
  // The temporary stream is closed at the end of the statement, so the script is on disk before
  // isql reads it.
  std::ofstream(dir + "/frame.sql") << "CREATE TABLE T1 (ID INTEGER);\n";
  // The builder returns its error text; empty means the database was made.
  ASSERT_EQ(BuildDatabaseWithIsql(dir + "/frame.sql", path), "");

  TFrameDBParams frame;
  frame.SetConnection(&connection);
  TDatabaseData in = Record(dbInterBase);
  in.DatabaseName = path;
  in.UserName = "SYSDBA";
  in.Password = "masterkey";
  in.InternalAuthType = 1;
  in.InternalServerVersion = static_cast<int>(TIBSQLServerVersionType::st_Firebird_30);
  frame.SetData(in);
  TestToEnd(frame);
  const QStringList lines = LogLines(frame);
  // An ASSERT, since front and back below need a list that is not empty.
  ASSERT_GE(lines.size(), 3) << frame.LogMemo->toPlainText().toStdString();
  EXPECT_EQ(lines.front().toStdString(), "Attempting to connect to: '" + path + "'...");
  EXPECT_EQ(lines.back().toStdString(), "Connecting to database: " + path + "... Passed.");
  EXPECT_TRUE(frame.BtnTest1->isEnabled());
  // The test leaves the connection closed, even after a connect that passed.
  EXPECT_FALSE(connection.Connected());
  std::filesystem::remove_all(dir);
}

TEST_F(ConnectionFrameLive, PostgresWrongPasswordFailsAndIsMasked) {
  const std::string conninfo = testing_live::Env("QLN_TEST_PG");
  if (conninfo.empty()) {
    // A missing server skips the test, unless the environment demands live tests; then it is a
    // failure.
    if (testing_live::RequireLive()) FAIL() << "QLN_TEST_PG is not set";
    GTEST_SKIP() << "no PostgreSQL server (scripts/db-services start)";
  }
  const std::string port = testing_live::ConninfoValue(conninfo, "port");
  ASSERT_FALSE(port.empty()) << conninfo;
  TFrameDBParams frame;
  frame.SetConnection(&connection);
  // The mask has to be in place before the test starts, as the log is written while it runs.
  frame.SetSecretMask(&secrets);
  TDatabaseData in = Record(dbPostgreSQL);
  in.HostName = "127.0.0.1";
  in.Port = std::stoi(port);
  in.DatabaseName = "qln_no_such_database";
  in.UserName = "qln_no_such_user";
  // This text occurs in no other field of the record, so finding it in the log can only mean that
  // the password was shown.
  in.Password = "wrongsecret";
  in.InternalAuthType = 1;
  frame.SetData(in);
  TestToEnd(frame);
  const QString log = frame.LogMemo->toPlainText();
  EXPECT_TRUE(log.contains("Error: ")) << log.toStdString();
  EXPECT_TRUE(LogLines(frame).back().endsWith("... Failed!")) << log.toStdString();
  EXPECT_FALSE(log.contains("wrongsecret"));
}

TEST_F(ConnectionFrameLive, MSSQLClosedPortFailsOffTheMainThread) {
  TFrameDBParams frame;
  frame.SetConnection(&connection);
  TDatabaseData in = Record(dbMSSQL);
  in.HostName = "127.0.0.1";
  in.Port = 1;  // nothing listens there
  in.DatabaseName = "x";
  in.UserName = "sa";
  in.Password = "pw";
  in.InternalAuthType = 1;
  frame.SetData(in);
  // Clicked here and not through TestToEnd, which returns only after the end and would miss the
  // disabled button.
  frame.BtnTest1->click();
  EXPECT_FALSE(frame.BtnTest1->isEnabled());  // while it connects
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(1);
  ASSERT_TRUE(PumpUntil([&] { return !frame.Testing(); }));
  // The timer fires only when the main thread handles events. Had the connect blocked this thread
  // inside the click, Testing would already be false at the first look and no tick need have come.
  EXPECT_GT(ticks, 0);
  EXPECT_TRUE(frame.BtnTest1->isEnabled());
  EXPECT_TRUE(LogLines(frame).back().endsWith("... Failed!")) << frame.LogMemo->toPlainText().toStdString();
}

}  // namespace
}  // namespace qln::test
