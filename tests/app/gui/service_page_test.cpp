// The "IB services" page: its option dialogs and settings, backup, restore and
// validation of real Firebird files (embedded engine) started from the page,
// bad input that ends a task abnormally and leaves the files as they were, and
// a task that runs off the main thread while the window waits for it to close.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "access/fib/isql_database.h"
#include "access/live_env.h"
#include "app/core/scripted_service.h"
#include "app/gui/alias_picker.h"
#include "app/gui/page_driver.h"
#include "app/gui/service_options_dlg.h"
#include "app/gui/service_page.h"
#include "app/gui/window_fixture.h"

namespace qln {
namespace {

namespace fs = std::filesystem;

class ServicePageTest : public test::WindowTest {
 protected:
  void MakePage() {
    MakeWindow();
    page = form->findChild<TFormIBServices*>("TabSheetIBServices");
    ASSERT_NE(page, nullptr);
  }

  TDBInfoData& AddAlias(const std::string& name, TDatabaseType db = TDatabaseType::dbInterBase) {
    TDBInfoData data;
    data.DbAlias = data.Caption = name;
    data.ID = static_cast<std::int32_t>(shell->Aliases.Count()) + 1;
    data.SetDatabaseType(db);
    data.DbPath = PathOf(QString::fromStdString(name + ".fdb")).toStdString();
    data.BkpFile = data.RstFile = PathOf(QString::fromStdString(name + ".fbk")).toStdString();
    data.UserName = "SYSDBA";
    data.Password = "masterkey";
    return shell->Aliases.Add(nullptr, data)->Data;
  }
  // Shows the alias in "Database:".
  void Pick(const TDBInfoData& alias) {
    form->SyncComboBoxes();
    ASSERT_TRUE(SelectComboTreeAlias(*page->ComboTreeS, alias.DbAlias));
  }

  // Runs a command of the page, accepting its dialog as `play` leaves it.
  template <typename Dialog>
  void Accept(QAction* command, const std::function<void(Dialog&)>& play = {}) {
    ASSERT_TRUE(test::PlayDialog<Dialog>(command, [&](Dialog& dialog) {
      if (play) play(dialog);
      dialog.OkBtn->click();
    }));
  }
  // Waits until every task ended and the services log shows the text.
  bool LogShows(const std::string& text) {
    const QString wanted = QString::fromStdString(text);
    return test::PumpUntil([&] {
      if (page->Commands().RunningTasks() != 0) return false;
      for (int i = 0; i < page->LogMemoGbk->LineCount(); ++i)
        if (page->LogMemoGbk->LineText(i).contains(wanted)) return true;
      return false;
    });
  }
  QString Log() const {
    QString text;
    for (int i = 0; i < page->LogMemoGbk->LineCount(); ++i) text += page->LogMemoGbk->LineText(i) + "\n";
    return text;
  }
  QString Status() const { return form->findChild<QLabel*>("StatusPanel1")->text(); }

  TFormIBServices* page = nullptr;
};

std::string Contents(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---- The page, its dialogs and its settings

TEST_F(ServicePageTest, TheDialogsOfferEachOptionAndKeepTheDefaultsInIBServices) {
  settings->WriteInteger("IBServices", "RestoreOptions", 304);  // a member no dialog offers, and Replace
  MakePage();
  EXPECT_EQ(form->PageControlMain->tabText(form->PageControlMain->indexOf(page)), "IB services");
  EXPECT_EQ(form->PageControlMain->tabText(form->PageControlMain->indexOf(page) + 1), "Log");
  EXPECT_EQ(page->ServiceSettings().RestoreOptions, 48u);
  EXPECT_TRUE(page->CmdOptionsVerbose->isChecked());
  TDBInfoData& pg = AddAlias("pg", TDatabaseType::dbPostgreSQL);
  Pick(pg);

  // The boxes follow the option table, box n for bit n - 1, set from the defaults.
  struct TDialogCase {
    QAction* Command;
    const char* Prefix;
    TServiceKind Kind;
    std::uint32_t Defaults;
    const char* Ok;
  };
  for (const TDialogCase& c : {TDialogCase{page->CmdDatabaseBackup, "cbb", TServiceKind::skBackup, 10, "Backup"},
                               TDialogCase{page->CmdDatabaseRestore, "cbr", TServiceKind::skRestore, 48, "Restore"},
                               TDialogCase{page->CmdDatabaseValidate, "cbv", TServiceKind::skValidate, 194,
                                           "Validate"}}) {
    SCOPED_TRACE(c.Prefix);
    ASSERT_TRUE(test::PlayDialog<TServiceOptionsDlg>(c.Command, [&](TServiceOptionsDlg& dialog) {
      const auto table = ServiceOptionTable(c.Kind);
      ASSERT_EQ(dialog.Boxes.size(), table.size());
      for (const TServiceOption& option : table) {
        auto* box = dialog.findChild<QCheckBox*>(QString("%1%2").arg(c.Prefix).arg(option.Bit + 1));
        ASSERT_NE(box, nullptr) << option.Bit;
        EXPECT_EQ(box->text().toStdString(), option.Caption);
        EXPECT_EQ(box->isChecked(), ((c.Defaults >> option.Bit) & 1u) != 0) << option.Caption;
      }
      EXPECT_EQ(dialog.OkBtn->text(), c.Ok);
      ASSERT_EQ(dialog.EditDatabases->count(), 1);
      EXPECT_EQ(dialog.EditDatabases->item(0)->text().toStdString(), pg.DatabaseName());
      dialog.Boxes[0]->setChecked(true);
      dialog.cbDefault->setChecked(true);
      dialog.reject();  // Cancel: nothing starts, nothing is kept
    }));
  }
  EXPECT_EQ(page->ServiceSettings().BackupOptions, 10u);
  EXPECT_EQ(page->LogMemoGbk->LineCount(), 0);

  // "Set as Default options" keeps the set; the page size is kept either way.
  Accept<TOptionsValidateDlg>(page->CmdDatabaseValidate, [](TOptionsValidateDlg& dialog) {
    dialog.SetOptions(2);  // Check DB
    dialog.cbDefault->setChecked(true);
  });
  Accept<TOptionsRestoreDlg>(page->CmdDatabaseRestore, [](TOptionsRestoreDlg& dialog) {
    QStringList sizes;
    for (int i = 0; i < dialog.cbPageSize->count(); ++i) sizes << dialog.cbPageSize->itemText(i);
    EXPECT_EQ(sizes, QStringList({"1024", "2048", "4096", "8192", "16384"}));
    EXPECT_EQ(dialog.PageSize(), 1024);
    dialog.SetPageSize(8192);
    dialog.SetOptions(16);  // Replace, not as default
  });
  EXPECT_EQ(page->ServiceSettings().ValidateOptions, 2u);
  EXPECT_EQ(page->ServiceSettings().CurRestoreOptions, 16u);
  EXPECT_EQ(page->ServiceSettings().RestoreOptions, 48u);
  EXPECT_EQ(page->ServiceSettings().RestorePageSize, 8192);
  // Another dialect starts no task, and the page's alias can be changed again.
  EXPECT_TRUE(LogShows("Validate implemented only for Interbase/Firebird databases.")) << Log().toStdString();
  EXPECT_TRUE(LogShows("Restore implemented only for Interbase/Firebird databases."));
  EXPECT_TRUE(page->ComboTreeS->isEnabled());

  form->SaveSettings();
  EXPECT_EQ(settings->ReadInteger("IBServices", "ValidateOptions", 0), 2);
  EXPECT_EQ(settings->ReadInteger("IBServices", "RestoreOptions", 0), 48);
  EXPECT_EQ(settings->ReadInteger("IBServices", "RestorePageSize", 0), 8192);
  EXPECT_EQ(settings->ReadInteger("IBServices", "BackupOptions", 0), 10);
}

// A task held in its service run: the window stays live, its service commands
// are off, and it refuses to close until the task ends.
TEST_F(ServicePageTest, ATaskRunsOffTheMainThreadAndTheWindowWaitsForIt) {
  MakePage();
  test::TServiceScript script;
  script.HoldRuns = true;
  page->UseServiceFactory(script.Factory());
  TDBInfoData& a = AddAlias("a");
  Pick(a);
  page->cbSaveLogSrv->setChecked(true);
  page->FilenameEditLogSrv->setText(PathOf("services.log"));
  page->FilenameEditLogSrv->editingFinished();

  Accept<TOptionsBackupDlg>(page->CmdDatabaseBackup);
  ASSERT_EQ(page->Commands().RunningTasks(), 1u);
  EXPECT_FALSE(page->CmdDatabaseBackup->isEnabled());
  EXPECT_FALSE(page->ComboTreeS->isEnabled());
  EXPECT_EQ(Status().toStdString(), "Backup to file: " + a.BkpFile + " (DB: " + a.DbPath + ") started...");
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  ASSERT_FALSE(prompter.Shown().empty());
  EXPECT_EQ(prompter.Shown().back(), "Service thread(s) active! Wait for finish...");

  script.Release.Set();
  ASSERT_TRUE(LogShows("Backup database: \"" + a.DbPath + "\" finished Successfully.")) << Log().toStdString();
  EXPECT_TRUE(page->CmdDatabaseBackup->isEnabled());
  EXPECT_TRUE(page->ComboTreeS->isEnabled());
  EXPECT_EQ(Status().toStdString(), "Backup to file: " + a.BkpFile + " (DB: " + a.DbPath + ") finished.");
  EXPECT_NE(Contents(PathOf("services.log").toStdString()).find("gbak:line two"), std::string::npos);
  EXPECT_TRUE(form->close());
}

// ---- Real files through the embedded engine

class ServicePageLive : public ServicePageTest {
 protected:
  void SetUp() override {
    ServicePageTest::SetUp();
    if (!test::IsqlInstalled()) GTEST_SKIP() << "isql-fb is not installed";
    dir_ = testing_live::FirebirdDir() + "/" + testing_live::CurrentTestDatabaseName();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    MakePage();
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
    ServicePageTest::TearDown();
  }

  TDBInfoData& FileAlias(const std::string& name) {
    TDBInfoData& data = AddAlias(name);
    data.DbPath = dir_ + "/" + name + ".fdb";
    data.BkpFile = data.RstFile = dir_ + "/" + name + ".fbk";
    return data;
  }
  // A database of table T with `rows` rows.
  void BuildTable(const std::string& db, int rows) {
    const std::string script = db + ".sql";
    std::ofstream(script) << "create table T (ID integer not null primary key, S varchar(40));\n"
                             "set term ^;\nexecute block as declare i int = 0; begin while (i < "
                          << rows << ") do begin insert into T values (:i, 'row ' || :i); i = i + 1; end end^\n"
                                     "set term ;^\ncommit;\n";
    ASSERT_EQ(test::BuildDatabaseWithIsql(script, db), "");
    fs::remove(script);
  }
  std::string Query(const std::string& db, const std::string& sql) {
    std::string output;
    test::IsqlRunScript(db, db + ".query.sql", sql, output);
    fs::remove(db + ".query.sql");
    return output;
  }
  // The files of the test's folder.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir_;
};

TEST_F(ServicePageLive, BackupRestoreAndValidateFromThePage) {
  TDBInfoData& source = FileAlias("source");
  TDBInfoData& copy = FileAlias("copy");
  BuildTable(source.DbPath, 700);
  copy.RstFile = source.BkpFile;

  Pick(source);
  Accept<TOptionsBackupDlg>(page->CmdDatabaseBackup);
  ASSERT_TRUE(LogShows("Backup database: \"" + source.DbPath + "\" finished Successfully.")) << Log().toStdString();
  EXPECT_TRUE(Log().contains("   [Ignore limbo, No garbage collection]"));
  EXPECT_TRUE(Log().contains("gbak:")) << "the verbose lines";
  EXPECT_TRUE(fs::exists(source.BkpFile));

  Pick(copy);
  Accept<TOptionsRestoreDlg>(page->CmdDatabaseRestore, [](TOptionsRestoreDlg& dialog) { dialog.SetPageSize(8192); });
  ASSERT_TRUE(LogShows("Restore database: \"" + copy.DbPath + "\" finished Successfully.")) << Log().toStdString();
  EXPECT_TRUE(Log().contains("   [Replace old database, Create new database]"));
  EXPECT_EQ(Query(copy.DbPath, "select count(*), sum(ID) from T;\n"),
            Query(source.DbPath, "select count(*), sum(ID) from T;\n"));
  EXPECT_NE(Query(copy.DbPath, "select mon$page_size from mon$database;\n").find("8192"), std::string::npos);

  Pick(source);
  Accept<TOptionsValidateDlg>(page->CmdDatabaseValidate);
  ASSERT_TRUE(LogShows("Validate database: \"" + source.DbPath + "\" finished Successfully.")) << Log().toStdString();
  EXPECT_TRUE(Log().contains("   [Check DB, Validate DB, Validate Full]"));
  // The summary log has every start and end.
  const QString summary = QString::fromStdString("Validate database: \"" + source.DbPath + "\" finished Successfully.");
  EXPECT_TRUE(test::PumpUntil([&] {
    for (int i = 0; i < form->LogMemoSum->LineCount(); ++i)
      if (form->LogMemoSum->LineText(i).contains(summary)) return true;
    return false;
  }));
}

TEST_F(ServicePageLive, BadInputEndsAbnormallyAndLeavesTheFilesAsTheyWere) {
  // A database that does not exist: the last good backup stays, nothing else is left.
  TDBInfoData& missing = FileAlias("missing");
  std::ofstream(missing.BkpFile, std::ios::binary) << "last good backup";
  Pick(missing);
  Accept<TOptionsBackupDlg>(page->CmdDatabaseBackup);
  ASSERT_TRUE(LogShows("-- Backup database: \"" + missing.DbPath + "\" finished Abnormally!!!"))
      << Log().toStdString();
  EXPECT_EQ(Contents(missing.BkpFile), "last good backup");
  EXPECT_EQ(Files(), std::vector<std::string>{"missing.fbk"});

  // A backup file that does not exist: the database it would replace keeps its rows.
  TDBInfoData& target = FileAlias("target");
  BuildTable(target.DbPath, 30);
  target.RstFile = dir_ + "/none.fbk";
  Pick(target);
  Accept<TOptionsRestoreDlg>(page->CmdDatabaseRestore);
  ASSERT_TRUE(LogShows("-- Restore database: \"" + target.DbPath + "\" finished Abnormally!!!"))
      << Log().toStdString();
  EXPECT_NE(Query(target.DbPath, "select count(*) from T;\n").find("30"), std::string::npos);

  // A wrong password, refused by the Firebird server: no option line, the backup untouched.
  const std::string server = testing_live::Env("QLN_TEST_FB_SERVER");
  if (server.empty()) GTEST_SKIP() << "QLN_TEST_FB_SERVER is not set: start scripts/db-services";
  TDBInfoData& served = FileAlias("served");
  served.DbPath = server + ":" + target.DbPath;
  served.Password = "wrong";
  std::ofstream(served.BkpFile, std::ios::binary) << "kept";
  Pick(served);
  const int before = page->LogMemoGbk->LineCount();
  Accept<TOptionsBackupDlg>(page->CmdDatabaseBackup);
  ASSERT_TRUE(LogShows("-- Backup database: \"" + served.DbPath + "\" finished Abnormally!!!"))
      << Log().toStdString();
  for (int i = before; i < page->LogMemoGbk->LineCount(); ++i)
    EXPECT_FALSE(page->LogMemoGbk->LineText(i).startsWith("   [")) << page->LogMemoGbk->LineText(i).toStdString();
  EXPECT_EQ(Contents(served.BkpFile), "kept");
}

}  // namespace
}  // namespace qln
