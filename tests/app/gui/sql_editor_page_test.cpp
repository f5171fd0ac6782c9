// The SQL editor page in the main window: its states, its settings, F9, and a
// Firebird file of 20,000 rows through the embedded engine, run on the
// window's run thread while the main thread goes on.
#include <filesystem>

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

#include <gtest/gtest.h>

#include "access/live_env.h"
#include "app/core/sql_editor_database.h"
#include "app/gui/alias_picker.h"
#include "app/gui/sql_editor_page.h"
#include "app/gui/sql_lexer.h"
#include "app/gui/window_fixture.h"

namespace qln::test {
namespace {

namespace fs = std::filesystem;

class SqlEditorPageTest : public WindowTest {
 protected:
  void TearDown() override {
    page = nullptr;
    WindowTest::TearDown();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void MakePage() {
    MakeWindow();
    page = form->findChild<TFormSQLEditor*>("FormSQLEditor");
    ASSERT_NE(page, nullptr);
  }
  // An alias at the root, then the pickers refilled as the alias commands do.
  TDBInfoData& AddAlias(const std::string& name, TDatabaseType db) {
    TDBInfoData data;
    data.DbAlias = data.Caption = name;
    data.ID = static_cast<std::int32_t>(shell->Aliases.Count()) + 1;
    data.SetDatabaseType(db);
    data.UserName = "SYSDBA";
    data.Password = "masterkey";
    TDBInfoData& added = shell->Aliases.Add(nullptr, data)->Data;
    form->SyncComboBoxes();
    return added;
  }
  void FirebirdFile() {
    dir_ = testing_live::FirebirdDir() + "/" + testing_live::CurrentTestDatabaseName();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ + "/page.fdb";
    BuildSqlEditorDatabase(file_);
  }
  // Starts something that runs on the run thread and waits for its end.
  void RunAndWait(const std::function<void()>& start) {
    bool ended = false;
    const auto c = QObject::connect(form.get(), &TIBDBForm::RunEnded, [&] { ended = true; });
    start();
    EXPECT_TRUE(PumpUntil([&] { return ended; })) << "the run did not end";
    QObject::disconnect(c);
  }
  void Pick(const std::string& alias) {
    ASSERT_TRUE(SelectComboTreeAlias(*page->ComboTree, alias));
  }
  void Connect() {
    RunAndWait([&] { page->BtnConnect->click(); });
  }
  void Run(const QString& sql) {
    page->MemoSql->setText(sql);
    RunAndWait([&] { page->CmdExecSQL->trigger(); });
  }
  QStringList Log() const { return page->MemoLog->toPlainText().split('\n', Qt::SkipEmptyParts); }
  bool Logged(const QString& text) const {
    for (const QString& line : Log())
      if (line.contains(text)) return true;
    return false;
  }
  // The background the editor draws its text on (with a lexer, paper() tells
  // only the lexer-less default).
  long Paper() const { return page->MemoSql->SendScintilla(QsciScintilla::SCI_STYLEGETBACK, 0L); }

  TFormSQLEditor* page = nullptr;
  std::string dir_, file_;
};

TEST_F(SqlEditorPageTest, IsAToolsCommandAndATabWithItsParts) {
  MakePage();
  QAction* command = form->findChild<QAction*>("CmdSqlEditor");
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->text(), "SQL editor...");
  EXPECT_TRUE(form->ToolsMenu->actions().contains(command));
  const int tab = form->PageControlMain->indexOf(page);
  ASSERT_GE(tab, 0);
  EXPECT_EQ(form->PageControlMain->tabText(tab), "SQL editor");
  command->trigger();
  EXPECT_EQ(form->PageControlMain->currentWidget(), page);
  command->trigger();  // later calls only bring it forward
  EXPECT_EQ(form->findChildren<TFormSQLEditor*>().size(), 1);

  EXPECT_FALSE(page->CmdExecSQL->isEnabled());
  EXPECT_TRUE(page->CmdExecSQL->shortcut().isEmpty()) << "the window's one F9 reaches it";
  EXPECT_TRUE(page->CmdExecSQL->toolTip().contains("F9"));
  EXPECT_FALSE(page->CmdExecFetch->isEnabled());
  EXPECT_EQ(page->CmdExecFetch->shortcut(), QKeySequence("Shift+F9"));
  EXPECT_EQ(page->EditHistory->maxVisibleItems(), 20);
  EXPECT_EQ(page->PageControl->tabText(0), "Edit");
  EXPECT_EQ(page->PageControl->tabText(1), "Results");
  EXPECT_EQ(page->BtnConnect->toolTip(), "Connect / Disconnect");

  // A string literal copied from program source replaces the editor's text.
  page->MemoSql->setText("old");
  QApplication::clipboard()->setText("'select 1'#$D#$A'from t'");
  page->CmdPasteFromSourceString->trigger();
  EXPECT_EQ(page->MemoSql->text(), "select 1\r\nfrom t");
}

TEST_F(SqlEditorPageTest, AParadoxAliasLogsUnknownConnectionAndReleasesTheButton) {
  MakePage();
  AddAlias("dbf", TDatabaseType::dbParadox);
  Pick("dbf");
  Connect();
  EXPECT_TRUE(Logged("Unknown Connection select!"));
  EXPECT_FALSE(page->BtnConnect->isChecked());
  EXPECT_FALSE(page->CmdExecSQL->isEnabled());
  // Every line after the date and time.
  const QRegularExpression stamp("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d \\S");
  for (const QString& line : Log()) EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
}

TEST_F(SqlEditorPageTest, AnAliasConnectionStringNeverShowsItsPassword) {
  MakePage();
  TDBInfoData& alias = AddAlias("tds", TDatabaseType::dbMSSQL);
  alias.ConnectionString = "Driver={FreeTDS};Server=127.0.0.1;Port=9;UID=sa;PWD=secret;";
  form->SyncComboBoxes();
  Pick("tds");
  auto* lexer = qobject_cast<TSqlLexer*>(page->MemoSql->lexer());
  ASSERT_NE(lexer, nullptr);
  EXPECT_EQ(lexer->Dialect(), TDatabaseType::dbMSSQL) << "the editor speaks the alias's dialect";
  QElapsedTimer waited;
  waited.start();
  Connect();
  EXPECT_LT(waited.elapsed(), 30000);
  EXPECT_TRUE(Logged("Connecting (ADO)... failed!"));
  EXPECT_FALSE(page->MemoLog->toPlainText().contains("secret"));
  EXPECT_FALSE(page->BtnConnect->isChecked());
}

// The whole life of the page on a Firebird file: connect, run, fail, the
// window's F9, another alias, and the settings after a restart.
TEST_F(SqlEditorPageTest, FirebirdRowsOffTheMainThreadErrorsF9AndRestart) {
  FirebirdFile();
  MakePage();
  AddAlias("fb", TDatabaseType::dbInterBase).DbPath = file_;
  AddAlias("other", TDatabaseType::dbInterBase).DbPath = file_;
  form->SyncComboBoxes();
  form->findChild<QAction*>("CmdSqlEditor")->trigger();
  Pick("fb");
  const long disconnected = Paper();
  const auto bgr = [](const QColor& c) { return long(c.red() | c.green() << 8 | c.blue() << 16); };
  EXPECT_EQ(disconnected, bgr(page->palette().color(QPalette::Button)));

  Connect();
  ASSERT_TRUE(page->BtnConnect->isChecked()) << page->MemoLog->toPlainText().toStdString();
  EXPECT_TRUE(Log().front().endsWith("FIB Connecting: " + QString::fromStdString(file_)));
  EXPECT_TRUE(Log().back().endsWith("Connecting (FIB): Ok."));
  EXPECT_TRUE(page->CmdExecSQL->isEnabled());
  EXPECT_EQ(Paper(), bgr(page->palette().color(QPalette::Base)));
  EXPECT_NE(Paper(), disconnected);

  // The SELECT goes through the window's F9 while the main thread's 10 ms
  // timer keeps firing.
  page->MemoSql->setText("select ID, S from T order by ID");
  int ticks = 0, ticks_while_running = 0;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    if (form->Running()) ++ticks_while_running;
  });
  timer.start();
  bool ended = false;
  const auto c = QObject::connect(form.get(), &TIBDBForm::RunEnded, [&] { ended = true; });
  form->CmdExecuteScript->trigger();  // F9
  EXPECT_TRUE(form->Running()) << "the query runs on the run thread";
  EXPECT_FALSE(page->CmdExecSQL->isEnabled());
  EXPECT_FALSE(page->BtnConnect->isEnabled());
  EXPECT_FALSE(page->ComboTree->isEnabled());
  QDeadlineTimer guard(10000);
  while (!ended && !guard.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QObject::disconnect(c);
  timer.stop();
  ASSERT_TRUE(ended) << "hang guard: the query did not end in 10 s";
  EXPECT_GT(ticks_while_running, 0);
  EXPECT_EQ(hub->SpyExec.Runs, 0) << "F9 ran the update script";
  EXPECT_TRUE(page->LabelRecCnt->text().startsWith("20000"));
  EXPECT_EQ(page->PageControl->currentIndex(), 1);
  EXPECT_EQ(page->DBGrid->model()->rowCount(), kSqlEditorRows);
  EXPECT_EQ(page->DBGrid->model()->data(page->DBGrid->model()->index(kSqlEditorRows - 1, 1)).toString(),
            "row 20000");

  // Scrolling to the end makes no widget per cell.
  const auto widgets = page->DBGrid->findChildren<QWidget*>().size();
  page->DBGrid->scrollToBottom();
  QCoreApplication::processEvents();
  EXPECT_EQ(page->DBGrid->findChildren<QWidget*>().size(), widgets);

  Run("update T set S = 'changed' where ID <= 5");
  EXPECT_TRUE(page->LabelRecCnt->text().startsWith("0"));
  EXPECT_EQ(Log().size(), 1);
  EXPECT_TRUE(Log().front().contains("Query executing"));

  Run("select ID from T\nwhere ID = = 1");
  EXPECT_TRUE(Logged("line 2")) << page->MemoLog->toPlainText().toStdString();
  EXPECT_TRUE(page->CmdExecSQL->isEnabled()) << "the page stays usable";
  Run("select count(*) from T where S = 'changed'");
  EXPECT_EQ(page->DBGrid->model()->data(page->DBGrid->model()->index(0, 0)).toString(), "5");

  // F9 belongs to the page only while it shows.
  form->PageControlMain->setCurrentIndex(0);
  page->MemoLog->clear();
  RunAndWait([&] { form->CmdExecuteScript->trigger(); });
  EXPECT_FALSE(Logged("Query executing"));
  form->PageControlMain->setCurrentWidget(page);

  // Another alias disconnects.
  RunAndWait([&] { Pick("other"); });
  EXPECT_TRUE(Logged("Disconnected..."));
  EXPECT_FALSE(page->BtnConnect->isChecked());
  EXPECT_FALSE(page->CmdExecSQL->isEnabled());
  EXPECT_EQ(Paper(), disconnected);

  // The history, newest first; an entry puts its whole text back.
  ASSERT_EQ(page->EditHistory->count(), 4);
  EXPECT_EQ(page->EditHistory->itemText(1), "select ID from T");
  page->EditHistory->setCurrentIndex(1);
  emit page->EditHistory->activated(1);
  EXPECT_EQ(page->MemoSql->text(), "select ID from T\nwhere ID = = 1");

  // A restart of the window (and its page) keeps the alias, the text and the history.
  page->MemoSql->setText("select 42 from rdb$database");
  const std::vector<TSqlHistory::Entry> history = page->History().Entries();
  page = nullptr;
  MakePage();
  EXPECT_EQ(page->ComboTree->Text(), "other");
  EXPECT_EQ(page->MemoSql->text(), "select 42 from rdb$database");
  ASSERT_EQ(page->History().Count(), history.size());
  for (std::size_t i = 0; i < history.size(); ++i) EXPECT_EQ(page->History().Entries()[i].Text, history[i].Text);
  EXPECT_EQ(page->EditHistory->count(), 4);
}

}  // namespace
}  // namespace qln::test
