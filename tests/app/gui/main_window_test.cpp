// The main window: its settings, its commands, and runs on the run thread.
#include <atomic>
#include <thread>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QTreeView>

#include <Qsci/qsciscintilla.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/core/app_paths.h"
#include "app/gui/alias_picker.h"
#include "app/gui/compare_result_views.h"
#include "app/gui/login_dlg.h"
#include "app/gui/message_box_prompter.h"
#include "app/gui/show_err_form.h"
#include "app/gui/window_fixture.h"
#include "test_paths.h"

namespace qln {
// Failures name the keys that differ.
void PrintTo(const TWindowSettings& w, std::ostream* os) {
  *os << "{" << w.CurrentProfile << ", " << w.LogFileNameSrv << ", " << w.DBListVisible << ", " << w.DBListWidth
      << ", " << w.MainWindowLeft << ", " << w.MainWindowTop << ", " << w.MainWindowWidth << ", " << w.MainWindowHeight
      << ", page " << w.MainWindowPage << ", mode " << w.UpdateTreeMode << ", " << w.SrvAlias << ", " << w.ScriptAlias
      << ", " << w.BackupOptions << ", " << w.RestoreOptions << ", " << w.ValidateOptions << ", "
      << w.RestorePageSize << "}";
}
}  // namespace qln

namespace qln::test {
namespace {

using ::testing::HasSubstr;

// The name is the object name of a combo box in the window; it has to exist, as the pointer is
// used straight away.
QString ComboText(const TIBDBForm& form, const char* name) {
  return form.findChild<QComboBox*>(name)->currentText();
}

// Reads the file through a QSettings of its own, apart from the window's settings. A key that is
// not there gives an invalid QVariant.
QVariant IniValue(const QString& file, const QString& key) {
  return QSettings(file, QSettings::IniFormat).value(key);
}

// ---- Settings

TEST_F(WindowTest, FirstStartShowsEveryDefault) {
  MakeWindow();
  EXPECT_EQ(ComboText(*form, "cbIBServerVersion"), "FireBird 3.0");
  EXPECT_EQ(ComboText(*form, "cbMSSQLServerVersion"), "MS SQL 2008");
  EXPECT_EQ(ComboText(*form, "cbASAServerVersion"), "ASA 9");
  EXPECT_EQ(ComboText(*form, "cbEncode"), "Default");
  EXPECT_EQ(form->EditFileNameUpd->text(), ProgramFile("Result.SQL"));
  auto* log_box = form->findChild<QLineEdit*>("FilenameEditLogCmp");
  EXPECT_EQ(log_box->text(), ProgramFile("qlnCompare.Log"));
  EXPECT_FALSE(form->findChild<QCheckBox*>("cbSaveLogCmp")->isChecked());
  EXPECT_FALSE(log_box->isEnabled());
  EXPECT_EQ(form->WindowSettings(), TWindowSettings{});
  EXPECT_EQ(form->PageControlMain->currentIndex(), 0);
  EXPECT_TRUE(form->PanelDbAliases->isVisible());

  // A line logged with the box unchecked writes no log file.
  shell->Log.WriteLogLine("a line");
  EXPECT_FALSE(QFile::exists(ProgramFile("qlnCompare.Log")));

  form->SaveSettings();
  const QString ini = PathOf("Quillon.ini");
  const std::pair<const char*, QVariant> defaults[] = {
      {"Common/IBServerVersionItem", 10}, {"Common/MSSQLServerVersionItem", 2}, {"Common/ASAServerVersionItem", 4},
      {"Common/DBListWidth", 185},        {"Common/DBListVisible", true},       {"Common/MainWindowPage", 0},
      {"Common/Encode", 0},               {"Common/LogFileNameCmp", ""},        {"Common/BreakOnError", false},
      {"Common/UpdateTreeMode", 0},       {"IBServices/BackupOptions", 10},     {"IBServices/RestoreOptions", 48},
      {"IBServices/ValidateOptions", 194}, {"IBServices/RestorePageSize", 1024}, {"Compare/RepeatCount", 3},
      {"Compare/CmpAll", true},           {"Common/CurrentProfile", ""},
  };
  // An ini file gives its values back as text, so both sides are turned into strings: the stored
  // 10 reads as "10" and true as "true".
  for (const auto& [key, value] : defaults) EXPECT_EQ(IniValue(ini, key).toString(), value.toString()) << key;
}

TEST_F(WindowTest, StoredSettingsAreReadAndSurviveASecondWindow) {
  // Neither stored number is taken as it stands: the width 10 is raised to 40, and entry 20 gives
  // way to the choice of a first start.
  settings->WriteInteger("Common", "DBListWidth", 10);
  settings->WriteInteger("Common", "IBServerVersionItem", 20);
  MakeWindow();
  EXPECT_EQ(form->WindowSettings().DBListWidth, 40);
  EXPECT_EQ(ComboText(*form, "cbIBServerVersion"), "FireBird 3.0");

  // Values such as a width of 230 against the default 185, or page 2 against 0, show up if a
  // setting is not read back.
  TWindowSettings changed;
  changed.CurrentProfile = "Nightly";
  changed.LogFileNameSrv = "/tmp/srv.log";
  changed.DBListVisible = false;
  changed.DBListWidth = 230;
  changed.MainWindowLeft = 30;
  changed.MainWindowTop = 20;
  changed.MainWindowWidth = 900;
  changed.MainWindowHeight = 640;
  changed.MainWindowPage = 2;
  changed.UpdateTreeMode = 3;
  changed.SrvAlias = "Services";
  changed.ScriptAlias = "";
  changed.BackupOptions = 1;
  changed.RestoreOptions = 2;
  changed.ValidateOptions = 3;
  changed.RestorePageSize = 8192;
  form.reset();  // it writes its own settings as it goes
  // Written only once the old window has gone; the other way round, its settings would overwrite
  // these.
  changed.SaveSettings(*settings);
  MakeWindow();
  // The window just made has read `changed`; saving it and making another sends the values through
  // window and file a second time.
  form->SaveSettings();
  MakeWindow();
  EXPECT_EQ(form->WindowSettings(), changed);
  EXPECT_FALSE(form->PanelDbAliases->isVisible());
  EXPECT_EQ(form->PageControlMain->currentIndex(), 2);
  EXPECT_EQ(form->size(), QSize(900, 640));
}

TEST_F(WindowTest, APositionOnNoScreenComesBackToThePrimaryScreen) {
  settings->WriteInteger("Common", "MainWindowLeft", 20000);
  settings->WriteInteger("Common", "MainWindowTop", -20000);
  settings->WriteInteger("Common", "MainWindowWidth", 700);
  settings->WriteInteger("Common", "MainWindowHeight", 500);
  MakeWindow();
  // Touching the screen is enough: the position may change, but the stored size must be kept.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.intersects(form->geometry())) << form->geometry().x() << "," << form->geometry().y();
  EXPECT_EQ(form->size(), QSize(700, 500));
}

// ---- Commands

TEST_F(WindowTest, WindowSizeStepsThroughThreeSizes) {
  MakeWindow();
  const std::pair<QSize, QString> steps[] = {
      {{808, 578}, "-> 640x480"}, {{1032, 746}, "-> 640x480"}, {{648, 480}, "-> 800x600"}, {{808, 578}, "-> 640x480"}};
  // The fourth step has the size and caption of the first, which shows that the command goes round
  // in a circle of three.
  for (const auto& [size, caption] : steps) {
    form->CmdWindowSize->trigger();
    EXPECT_EQ(form->size(), size);
    EXPECT_EQ(form->CmdWindowSize->text(), caption);
    EXPECT_EQ(form->CmdWindowSize->toolTip(), caption);
  }
}

TEST_F(WindowTest, HelpWithoutAHelpFileSaysSo) {
  MakeWindow();
  // The message goes to the test's prompter, which keeps it in a list, so no box opens and waits
  // for an answer.
  form->CmdHelp->trigger();
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_EQ(prompter.Shown()[0], "Help-file not found: " + form->HelpFile().toStdString());
}

TEST_F(WindowTest, HideDatabasesHidesTheAliasPanelAndClearLogEmptiesTheLogs) {
  MakeWindow();
  // The caption names what the next click does: "Show" while the panel is hidden, "Hide" while it
  // is there.
  form->CmdDbListView->trigger();
  EXPECT_FALSE(form->PanelDbAliases->isVisible());
  EXPECT_EQ(form->CmdDbListView->text(), "Show Databases");
  form->CmdDbListView->trigger();
  EXPECT_TRUE(form->PanelDbAliases->isVisible());
  EXPECT_EQ(form->CmdDbListView->text(), "Hide Databases");

  // The compare log goes with the "Profiles" page while it shows.
  const QWidget* databases_page = form->findChild<QWidget*>("TabSheetDatabases");
  // There is one log panel for both pages. Changing the page gives it a new parent, so its parent
  // tells where it stands.
  form->PageControlCompare->setCurrentIndex(1);
  EXPECT_EQ(form->findChild<QWidget*>("PanelCmpLog")->parentWidget(), form->findChild<QWidget*>("TabSheetProfiles"));
  form->PageControlCompare->setCurrentIndex(0);
  EXPECT_EQ(form->findChild<QWidget*>("PanelCmpLog")->parentWidget(), databases_page);

  form->LogMemo->AppendLines({"a"});
  form->LogMemoSum->AppendLines({"b"});
  form->CmdClearLog->trigger();
  EXPECT_EQ(form->LogMemo->LineCount(), 0);
  EXPECT_EQ(form->LogMemoSum->LineCount(), 0);
}

TEST_F(WindowTest, SaveLogToFileSwitchesTheCompareLogFile) {
  MakeWindow();
  auto* box = form->findChild<QCheckBox*>("cbSaveLogCmp");
  auto* name = form->findChild<QLineEdit*>("FilenameEditLogCmp");
  // The name is set before the box is checked, so that checking it takes this path into the state.
  name->setText(PathOf("cmp.log"));
  box->setChecked(true);
  EXPECT_TRUE(name->isEnabled());
  EXPECT_EQ(shell->State.LogFileNameCmp, PathOf("cmp.log").toStdString());
  shell->Log.WriteLogLine("kept");
  EXPECT_TRUE(QFile::exists(PathOf("cmp.log")));
  box->setChecked(false);
  // An empty name in the state stands for no log file.
  EXPECT_EQ(shell->State.LogFileNameCmp, "");
  EXPECT_FALSE(name->isEnabled());
}

TEST_F(WindowTest, AllObjectsAndGrantCheckTheirBoxes) {
  MakeWindow();
  auto* all = form->findChild<QCheckBox*>("cbCmpAll");
  // The window starts with this box checked, so the first click clears it and the boxes that go
  // with it. click() is used because it emits clicked(), as a user's click does, which
  // setChecked() would not.
  all->click();
  EXPECT_FALSE(form->findChild<QCheckBox*>("cbCmpTbl")->isChecked());
  EXPECT_FALSE(shell->State.Cmp.Check);
  // With everything cleared, one click on the grant box checks the role grant box as well and
  // turns on user grants in the state.
  form->findChild<QCheckBox*>("cbCmpGnt")->click();
  EXPECT_TRUE(form->findChild<QCheckBox*>("cbCmpRoleGnt")->isChecked());
  EXPECT_TRUE(shell->State.Cmp.UserGrant);
  all->click();
  EXPECT_TRUE(form->findChild<QCheckBox*>("cbCmpChk")->isChecked());
}

TEST_F(WindowTest, FullLogAndTheDescriptionModeReachTheEngineAtOnce) {
  MakeWindow();
  // The box starts checked, so this click turns the full log off. The engine's own value is read
  // without a run in between, which shows that the change is not held back until one starts.
  form->findChild<QCheckBox*>("cbFullLog")->click();
  EXPECT_FALSE(shell->State.FullLog);
  EXPECT_FALSE(hub->Quillon.ShowFullLog());
  form->findChild<QRadioButton*>("rbUpdateDescription2")->click();
  EXPECT_EQ(shell->State.UpdateDescriptionMode, 2);
  EXPECT_EQ(hub->Quillon.IBServerOptions().IBCompareOptions().UpdateDescriptionMode,
            static_cast<TUpdateDescriptionType>(2));
}

TEST_F(WindowTest, TheSourceBoxChoosesBetweenAliasAndFiles) {
  MakeWindow();
  auto* source = form->findChild<QComboBox*>("cbDbScM");
  // The source decides what is visible, the files or the alias, one at a time. The type box is
  // open to the user with files and locked with an alias.
  source->setCurrentIndex(kSourceScript);
  EXPECT_TRUE(shell->State.Master.IsScript());
  EXPECT_TRUE(form->Master.FileName->isVisible());
  EXPECT_FALSE(form->Master.Alias->isVisible());
  EXPECT_TRUE(form->Master.DBType->isEnabled());
  // Several files go into one text, each in quotes, and reach the state unchanged.
  form->Master.FileName->setText("\"a.sql\" \"b.sql\"");
  EXPECT_EQ(shell->State.Master.ScriptFiles, "\"a.sql\" \"b.sql\"");
  source->setCurrentIndex(kSourceDatabase);
  EXPECT_FALSE(form->Master.FileName->isVisible());
  EXPECT_TRUE(form->Master.Alias->isVisible());
  EXPECT_FALSE(form->Master.DBType->isEnabled());
}

// ---- Pickers

// Two aliases "Prod" in two folders, the second picked: the run reads the
// one picked, not the first of that name.
TEST_F(WindowTest, TheAliasPickedIsTheOneReadWhenNamesRepeat) {
  MakeWindow();
  // Folder 1 has ID 10 and its alias 11, folder 2 has 20 and its alias 21. ParentID repeats the
  // folder's ID, and the alias is added under the folder's node.
  for (int folder = 1; folder <= 2; ++folder) {
    TDBInfoData folder_data;
    folder_data.RecType = TDBInfoData::kFolder;
    folder_data.ID = folder * 10;
    folder_data.DbAlias = folder_data.Caption = "Folder " + std::to_string(folder);
    TAliasNode* node = shell->Aliases.Add(nullptr, folder_data);
    TDBInfoData alias;
    alias.ID = folder * 10 + 1;
    alias.ParentID = folder * 10;
    alias.DbAlias = alias.Caption = "Prod";
    alias.DbPath = "/db/prod" + std::to_string(folder) + ".fdb";
    alias.UserName = "SYSDBA";
    alias.Password = "masterkey";
    shell->Aliases.Add(node, alias);
  }
  form->SyncComboBoxes();
  for (TAliasComboTree* picker : {form->Master.Alias, form->Target.Alias}) {
    // In pre-order the nodes are folder 1, its "Prod", folder 2, its "Prod", so index 3 is the
    // second alias of that name.
    TAliasNode* second = picker->Tree().PreOrder()[3];
    ASSERT_EQ(second->Data.DbPath, "/db/prod2.fdb");
    picker->SetFocusedNode(second);
  }
  EXPECT_EQ(form->Master.DbLabel->text(), "/db/prod2.fdb");

  std::vector<std::string> paths;
  // OnRead is called at each database read, when the connection already holds the options of the
  // side being read. Two paths are expected, one for each side.
  hub->DBReader.OnRead = [&] { paths.push_back(hub->QLNConnection.ConnectionOptions().DatabaseName); };
  RunToEnd(form->CmdCompare);
  EXPECT_EQ(paths, (std::vector<std::string>{"/db/prod2.fdb", "/db/prod2.fdb"}));

  // A refill keeps each picker on its alias.
  form->SyncComboBoxes();
  EXPECT_EQ(form->Master.Alias->FocusedNode()->Data.DbPath, "/db/prod2.fdb");
}

TEST_F(WindowTest, FocusComboTreeAliasTakesTheFirstNodeForAnUnknownName) {
  MakeWindow();
  TDBInfoData a;
  a.ID = 1;
  a.DbAlias = a.Caption = "Alpha";
  shell->Aliases.Add(nullptr, a);
  a.ID = 2;
  a.DbAlias = a.Caption = "Beta";
  shell->Aliases.Add(nullptr, a);
  form->SyncComboBoxes();
  TAliasComboTree& picker = *form->Target.Alias;
  // "Beta" is focused first because it is not the first node: an empty name must leave it there,
  // and an unknown one must move to "Alpha".
  TIBDBForm::FocusComboTreeAlias(picker, "Beta");
  EXPECT_EQ(picker.FocusedNode()->Data.DbAlias, "Beta");
  TIBDBForm::FocusComboTreeAlias(picker, "");
  EXPECT_EQ(picker.FocusedNode()->Data.DbAlias, "Beta");
  TIBDBForm::FocusComboTreeAlias(picker, "Gamma");
  EXPECT_EQ(picker.FocusedNode()->Data.DbAlias, "Alpha");
}

// An InterBase/Firebird alias without a password: the run asks for the login,
// the dialog opens on the main thread, and what the user typed reaches the
// connection the reader uses; Cancel changes nothing.
TEST_F(WindowTest, AnAliasWithoutAPasswordAsksForTheLoginOnTheMainThread) {
  MakeWindow();
  TDBInfoData alias;
  alias.ID = 1;
  alias.DbAlias = alias.Caption = "Prod";
  alias.DbPath = "/db/prod.fdb";
  alias.UserName = "SYSDBA";
  shell->Aliases.Add(nullptr, alias);
  form->SyncComboBoxes();
  TIBDBForm::FocusComboTreeAlias(*form->Master.Alias, "Prod");
  TIBDBForm::FocusComboTreeAlias(*form->Target.Alias, "Prod");

  TMessageBoxPrompter boxes;
  // The login needs the real dialog, so the recording prompter makes way for this one. It is put
  // back below before `boxes` goes out of scope.
  InstallPrompter(&boxes);
  struct TSeen {
    bool OnMainThread = false, FocusOnPassword = false;
    QString User;
  };
  std::vector<TSeen> seen;
  bool cancel = false;
  // This timer is left running, as one login comes for each side and the compare runs twice. It
  // fires inside the dialog's own event loop on the main thread.
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<TLoginDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    seen.push_back({QThread::currentThread() == qApp->thread(), dialog->focusWidget() == dialog->Password(),
                    dialog->UserName()->text()});
    if (cancel) {
      dialog->reject();
      return;
    }
    dialog->Password()->setText("typed");
    dialog->Role()->setText("R1");
    dialog->accept();
  });
  driver.start();
  std::vector<std::pair<std::string, std::string>> read_with;
  // Notes what the connection holds when the reader starts: the place where a typed login has to
  // arrive.
  hub->DBReader.OnRead = [&] {
    const TConnectionOptions& options = hub->QLNConnection.ConnectionOptions();
    read_with.emplace_back(options.DBPassword, options.DBRoleName);
  };
  RunToEnd(form->CmdCompare);
  // The second run is cancelled. It asks again, so the login typed in the first run was not kept
  // for it.
  cancel = true;
  RunToEnd(form->CmdCompare);
  InstallPrompter(&prompter);

  ASSERT_EQ(seen.size(), 4u);  // target and master, twice
  for (const TSeen& s : seen) {
    EXPECT_TRUE(s.OnMainThread);
    EXPECT_TRUE(s.FocusOnPassword);
    EXPECT_EQ(s.User, "SYSDBA");
  }
  using TRead = std::pair<std::string, std::string>;
  // After Cancel the reads still take place, with empty password and role; nothing typed in the
  // first run is left over.
  EXPECT_EQ(read_with, (std::vector<TRead>{{"typed", "R1"}, {"typed", "R1"}, {"", ""}, {"", ""}}));
}

// ---- Runs

class ExamplesWindowTest : public WindowTest {
 protected:
  // Compares two script files through the window's own boxes and leaves the result in `ok`.
  // Without the spy the scripts are really read, so the panes and the update script get real
  // content.
  void CompareScripts(const std::string& master, const std::string& target) {
    MakeWindow(/*spy=*/false);
    form->findChild<QComboBox*>("cbDbScM")->setCurrentIndex(kSourceScript);
    form->findChild<QComboBox*>("cbDbScT")->setCurrentIndex(kSourceScript);
    form->Master.FileName->setText(QString::fromStdString(master));
    form->Target.FileName->setText(QString::fromStdString(target));
    form->EditFileNameUpd->setText(PathOf("update.sql"));
    ok = RunToEnd(form->CmdCompare);
  }
  bool ok = false;
};

TEST_F(ExamplesWindowTest, TheExamplesCompareIntoEveryPane) {
  CompareScripts(QLN_EXAMPLES_DIR "/master.sql", QLN_EXAMPLES_DIR "/target.sql");
  EXPECT_TRUE(ok);
  EXPECT_TRUE(LogShows("< Comparing finished! >"));
  EXPECT_TRUE(form->LogMemo->LineText(form->LogMemo->LineCount() - 1).endsWith("< Comparing finished! >"));
  EXPECT_EQ(form->Gauge->value(), form->Gauge->maximum());
  EXPECT_THAT(form->MemoMetaDataM->text().toStdString(), HasSubstr("CREATE TABLE"));
  EXPECT_THAT(form->MemoMetaDataT->text().toStdString(), HasSubstr("CREATE TABLE"));

  QFile saved(PathOf("update.sql"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // The file ends its lines with "\r\n" and the memo with "\n", so the two are compared as lists
  // of lines. A text that ends in a line break splits into one empty piece too many: "a\r\nb\r\n"
  // gives a, b and "". That piece is dropped on both sides.
  QStringList file_lines = QString::fromUtf8(saved.readAll()).split("\r\n");
  if (!file_lines.isEmpty() && file_lines.back().isEmpty()) file_lines.removeLast();
  QStringList memo_lines = form->UpdMemo->text().split('\n');
  if (!memo_lines.isEmpty() && memo_lines.back().isEmpty()) memo_lines.removeLast();
  EXPECT_EQ(memo_lines, file_lines);
  // Both start at -1, a place no cursor has, so 0 and 0 must come from the memo: after it has been
  // filled, the cursor stands at the top and not at the end.
  int line = -1, index = -1;
  form->UpdMemo->getCursorPosition(&line, &index);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(form->UpdMemo->isReadOnly());
  EXPECT_TRUE(form->CmdCompare->isEnabled());
  EXPECT_FALSE(form->CmdTerminate->isEnabled());

  // "Save metadata": the pane's text, under the name of the side's script.
  EXPECT_EQ(form->MetadataFileSuggestion(true), "master.SQL");
  // The flag picks the side, true for master and false for target, here and in SaveMetadata.
  EXPECT_EQ(form->MetadataFileSuggestion(false), "target.SQL");
  ASSERT_TRUE(form->SaveMetadata(false, PathOf("target-metadata.sql")));
  QFile metadata(PathOf("target-metadata.sql"));
  ASSERT_TRUE(metadata.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(metadata.readAll()), form->MemoMetaDataT->text());
  // The folder does not exist and is not made for the occasion: the save returns false and the
  // user is told of it through the prompter.
  EXPECT_FALSE(form->SaveMetadata(true, PathOf("no-such-folder/m.sql")));
  EXPECT_THAT(prompter.Shown().back(), HasSubstr("Metadata not saved to: "));
}

TEST_F(ExamplesWindowTest, AMasterWithASyntaxErrorOpensTheMessagesOnItsFirstMessage) {
  // The column list is never closed, so the parser meets ";" inside it.
  WriteText("broken.sql", "CREATE TABLE T (A INTEGER;\n");
  CompareScripts(PathOf("broken.sql").toStdString(), QLN_EXAMPLES_DIR "/target.sql");
  EXPECT_FALSE(ok);
  EXPECT_TRUE(LogShows("!!! < Comparing finished Abnormally... >"));
  EXPECT_TRUE(form->PanelCmpErr->isVisible());
  EXPECT_TRUE(form->CmdShowErr->isChecked());
  ASSERT_NE(form->FormShowErr, nullptr);
  EXPECT_EQ(form->FormShowErr->Tree()->currentIndex().row(), 0);
  EXPECT_FALSE(QFile::exists(PathOf("update.sql")));

  // "Show errors" hides and shows the panel.
  form->CmdShowErr->trigger();
  EXPECT_FALSE(form->PanelCmpErr->isVisible());
  form->CmdShowErr->trigger();
  EXPECT_TRUE(form->PanelCmpErr->isVisible());
}

// A reader that reads until it is stopped: the run goes off the main thread,
// the main thread's timer keeps firing, Terminate stops it at its next poll,
// and the window cannot close meanwhile.
TEST_F(WindowTest, CompareRefusesMissingChoicesAndGivesEveryCommandBack) {
  MakeWindow();
  // No alias exists: a database side has none chosen.
  const struct {
    int MasterSource;
    const char* MasterFile;
    int TargetSource;
    const char* TargetFile;
    const char* Refusal;
  } cases[] = {
      {kSourceScript, "", kSourceScript, "t.sql", "Master database script not defined..."},
      {kSourceScript, "m.sql", kSourceScript, "  ", "Target database script not defined..."},
      {kSourceDatabase, "", kSourceScript, "t.sql", "Master database alias not defined..."},
      {kSourceScript, "m.sql", kSourceDatabase, "", "Target database alias not defined..."},
  };
  // One window goes through all cases, so each refusal must leave it ready for the next run. A
  // file name of two spaces counts as none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Refusal);
    form->Master.Source->setCurrentIndex(c.MasterSource);
    form->Master.FileName->setText(c.MasterFile);
    form->Target.Source->setCurrentIndex(c.TargetSource);
    form->Target.FileName->setText(c.TargetFile);
    // The count is taken before the run, so that exactly one new message is asked for.
    const std::size_t shown = prompter.Shown().size();
    EXPECT_FALSE(RunToEnd(form->CmdCompare));
    ASSERT_EQ(prompter.Shown().size(), shown + 1);
    EXPECT_EQ(prompter.Shown().back(), c.Refusal);
    EXPECT_TRUE(LogShows("!!! < Comparing finished Abnormally... >"));
    for (QAction* command : {form->CmdCompare, form->CmdExecuteScript, form->CmdDBCreateScript,
                             form->CmdDropObjects, form->Results->CmdCompareUpdate})
      EXPECT_TRUE(command->isEnabled()) << command->text().toStdString();
    EXPECT_FALSE(form->CmdTerminate->isEnabled());
    EXPECT_TRUE(form->Master.Source->isEnabled());
    EXPECT_TRUE(form->Target.Source->isEnabled());
  }
}

TEST_F(WindowTest, ALongRunGoesOffTheMainThreadUntilTerminate) {
  MakeWindow();
  // The choices are put straight into the state, past the boxes. Both sides need a name, or the
  // run would be refused before it reads.
  shell->State.Master.Source = shell->State.Target.Source = kSourceScript;
  shell->State.Master.ScriptFiles = "m.sql";
  shell->State.Target.ScriptFiles = "t.sql";
  shell->State.UpdateScript = PathOf("update.sql").toStdString();
  // Atomic, because the run's thread writes them while the main thread reads them.
  std::atomic<int> polls{0};
  std::atomic<bool> on_main_thread{false};
  hub->ScriptReader.OnRead = [&] {
    on_main_thread = QThread::currentThread() == qApp->thread();
    // Ends the loop after about 10 seconds at the latest, so the run's thread comes back even if
    // the flag is never set.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!TerminateRequested && std::chrono::steady_clock::now() < guard) {
      ++polls;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  int ticks = 0;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();

  bool ended = false, result = true;
  // Connected before the command is triggered, so the end cannot slip by. `result` starts true, so
  // the false expected later has to come from the signal.
  QObject::connect(form.get(), &TIBDBForm::RunEnded, [&](bool ok) {
    ended = true;
    result = ok;
  });
  form->CmdCompare->trigger();
  // Both counters must move: polls shows that the run is reading, ticks that the main thread still
  // handles events meanwhile.
  ASSERT_TRUE(PumpUntil([&] { return polls >= 3 && ticks >= 3; }));
  EXPECT_FALSE(on_main_thread);
  EXPECT_FALSE(form->CmdCompare->isEnabled());
  EXPECT_TRUE(form->CmdTerminate->isEnabled());
  EXPECT_FALSE(form->Master.Source->isEnabled());

  // Closing now is refused, naming Terminate.
  form->close();
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_THAT(prompter.Shown()[0], HasSubstr("\"Terminate\""));

  form->CmdTerminate->trigger();
  const int polls_at_terminate = polls;
  ASSERT_TRUE(PumpUntil([&] { return ended; }));
  // The reader tests the flag, counts a poll and sleeps. If the flag is set just after a test,
  // that round still counts, so one poll more is allowed and two are not.
  EXPECT_LE(polls - polls_at_terminate, 1);
  EXPECT_FALSE(result);
  EXPECT_TRUE(LogShows("Terminate..."));
  EXPECT_TRUE(LogShows("!!! < Comparing finished Abnormally... >"));
  EXPECT_FALSE(QFile::exists(PathOf("update.sql")));
  EXPECT_TRUE(form->CmdCompare->isEnabled());
  EXPECT_FALSE(form->CmdTerminate->isEnabled());

  // After the run the window closes, and its settings are written when it goes.
  form->close();
  EXPECT_FALSE(form->isVisible());
  form.reset();
  EXPECT_TRUE(IniValue(PathOf("Quillon.ini"), "Common/MainWindowWidth").isValid());
}

}  // namespace
}  // namespace qln::test
