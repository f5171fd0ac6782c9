// The table-data comparer page in the window on real Firebird files through
// the embedded engine: two databases with a CUSTOMER table, aliases for them,
// and the user's clicks; what the window and the databases end with is read
// back from them.
#include "app/gui/table_data_comparer_page.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include <Qsci/qsciscintilla.h>

#include "access/bridges.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "app/core/alias_store.h"
#include "app/core/qt_text.h"
#include "app/gui/alias_picker.h"
#include "app/gui/compare_result_views.h"
#include "app/gui/update_script_panel.h"
#include "app/gui/window_fixture.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

// Builds two databases whose CUSTOMER rows differ in each possible way: ID 1 is equal, ID 2 has
// another NAME, ID 3 is in the master alone and ID 4 in the target alone. Making the target equal
// therefore takes one update, one insert and one delete, the three statements the tests count on.
// The page reaches the files through saved aliases, and its runs end with the RunDone signal.
class TableDataPageTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardBridges();  // the databases are made before the shell registers them
    // Named after the running test, so that tests do not share database files and TearDown can
    // remove the whole folder.
    const std::string dir = testing_live::FirebirdDir() + "/" + testing_live::CurrentTestDatabaseName();
    std::filesystem::create_directories(dir);
    master_ = std::make_unique<TLiveDatabase>(dir + "/master.fdb");
    target_ = std::make_unique<TLiveDatabase>(dir + "/target.fdb");
    for (TLiveDatabase* db : {master_.get(), target_.get()}) {
      ASSERT_TRUE(db->Create()) << db->LastError();
      Exec(*db, "create table CUSTOMER (ID integer not null primary key, NAME varchar(30))");
      // Exists on both sides, which gives the table lists a second common name to follow from one
      // side to the other.
      Exec(*db, "create table NOKEY (NAME varchar(30))");
      Exec(*db, "insert into CUSTOMER values (1, 'same')");
    }
    // Has the same columns as CUSTOMER and stays empty in both databases, for comparing tables of
    // different names.
    Exec(*master_, "create table CUSTOMER2 (ID integer not null primary key, NAME varchar(30))");
    Exec(*master_, "insert into CUSTOMER values (2, 'changed')");
    Exec(*master_, "insert into CUSTOMER values (3, 'master only')");
    Exec(*target_, "create table CUSTOMER2 (ID integer not null primary key, NAME varchar(30))");
    Exec(*target_, "insert into CUSTOMER values (2, 'before')");
    Exec(*target_, "insert into CUSTOMER values (4, 'target only')");
    // The fixture lets go of both files before the page opens connections of its own; Rows
    // reconnects just for its query.
    master_->Conn.SetConnected(false);
    target_->Conn.SetConnected(false);
    // Has to come before MakeWindow, because the window's pickers are filled from the saved
    // aliases.
    WriteAliases();
    MakeWindow(false);
    page = form->findChild<TFormTableDataComparer*>("FormTableDataComparer");
    ASSERT_NE(page, nullptr);
    // Puts the script into the test's folder, where the tests look for data.sql after a compare.
    page->ScriptFileName->setText(PathOf("data.sql"));
  }

  void TearDown() override {
    // The page belongs to the window, so the pointer is dropped before the window goes; the
    // databases and their folder follow after that.
    page = nullptr;
    WindowTest::TearDown();
    // SetUp may have ended before the databases were made, and then there is no path to take the
    // folder from.
    if (master_ == nullptr) return;
    const std::filesystem::path dir = std::filesystem::path(master_->Path).parent_path();
    master_.reset();
    target_.reset();
    std::filesystem::remove_all(dir);
  }

  // Commits after each statement, because Firebird lets a new table be used by later statements
  // once its creation is committed: the inserts in SetUp depend on it.
  static void Exec(TLiveDatabase& db, const std::string& sql) {
    auto q = db.Conn.CreateQuery();
    q->SetParamCheck(false);
    q->SetSQLText(sql);
    q->ExecSQL();
    if (db.Conn.InTransaction()) db.Conn.Commit();
  }

  // "M" and "T" with their login, "MNoPwd" on the master's file without a password.
  void WriteAliases() {
    TAliasTree tree;
    int id = 0;
    // MNoPwd differs from M in its empty password, which is what makes the page ask for a login on
    // the same file.
    for (auto [name, path, password] : {std::tuple{"M", master_->Path, "masterkey"},
                                        std::tuple{"T", target_->Path, "masterkey"},
                                        std::tuple{"MNoPwd", master_->Path, ""}}) {
      TDBInfoData alias;
      alias.ID = ++id;
      alias.DbAlias = alias.Caption = name;
      alias.DbPath = path;
      alias.SetDatabaseType(TDatabaseType::dbInterBase);
      alias.ServerVersion = static_cast<std::int32_t>(TIBSQLServerVersionType::st_Firebird_30);
      alias.UserName = "SYSDBA";
      alias.Password = password;
      tree.Add(nullptr, alias);
    }
    // Stored by a manager of its own, so the window reads the aliases from the store as it would
    // after a normal start.
    ASSERT_TRUE(TDbManager().SaveAliases(tree));
  }

  // Presses something that starts a run of the page and waits for its end.
  void RunPage(const std::function<void()>& press) {
    bool done = false;
    // Connected before the press, so that a run which ends quickly cannot emit its signal unheard.
    const auto c = QObject::connect(page, &TFormTableDataComparer::RunDone, [&] { done = true; });
    press();
    EXPECT_TRUE(PumpUntil([&] { return done; })) << "the page's run did not end";
    // The lambda refers to the local flag, so it must not outlive this call: a later RunDone would
    // write to a variable that is gone.
    QObject::disconnect(c);
    QCoreApplication::processEvents();  // the queued log lines
  }

  // The flag chooses the side: true for the master's picker, false for the target's.
  void Pick(bool master, const char* alias) {
    ASSERT_TRUE(SelectComboTreeAlias(*(master ? page->EditDBM : page->EditDBT), alias));
  }

  // Both sides picked, their tables read, CUSTOMER on both, key ID.
  void Ready() {
    // The aliases come first, since the table buttons read from the picked database. Picking
    // another alias later empties that side's table list, so a test that changes alias must read
    // the tables again.
    Pick(true, "M");
    Pick(false, "T");
    RunPage([this] { page->BtnMClick(); });
    RunPage([this] { page->BtnTClick(); });
    page->EditKeyFields->setText("ID");
    page->EditDataFields->setText("ID, NAME");
  }

  void Compare() {
    RunPage([this] { page->BtnCompareClick(); });
  }

  bool PageLogHas(const QString& text) const { return page->MemoLog->toPlainText().contains(text); }

  // Counts lines by their first word, so a statement broken over several lines counts once as long
  // as its further lines do not begin with one of the three verbs.
  int Statements(const QString& script) const {
    int n = 0;
    for (const QString& line : script.split('\n')) {
      const QString l = line.trimmed().toUpper();
      if (l.startsWith("INSERT") || l.startsWith("UPDATE") || l.startsWith("DELETE")) ++n;
    }
    return n;
  }

  // The rows of the update-script page's statement tree that change CUSTOMER.
  QStringList TreeRows() const {
    // Looks at the top-level rows alone and keeps those with the CUSTOMER prefix, such as
    // "CUSTOMER: update", so other entries in the tree do not disturb the comparison.
    const QAbstractItemModel& tree = *form->Results->UpdatePanel->TreeView()->model();
    QStringList rows;
    for (int r = 0; r < tree.rowCount(); ++r)
      if (const QString row = tree.index(r, 0).data().toString(); row.startsWith("CUSTOMER: ")) rows << row;
    return rows;
  }

  // Gives the table as one string in ID order, so two databases compare with a plain ==. The
  // master starts as "1=same;2=changed;3=master only;". The connection is opened for the read and
  // closed again, leaving the file free for the page's next run.
  std::string Rows(TLiveDatabase& db) {
    db.Conn.SetConnected(true);
    auto q = db.Conn.CreateQuery();
    q->SetSQLText("select ID, NAME from CUSTOMER order by ID");
    q->Open();
    std::string rows;
    for (; !q->Eof(); q->Next()) rows += q->Fields()[0].AsString() + "=" + q->Fields()[1].AsString() + ";";
    q->Close();
    db.Conn.SetConnected(false);
    return rows;
  }

  std::unique_ptr<TLiveDatabase> master_, target_;
  // Owned by the window. A test that calls MakeWindow again must look the page up anew, as the old
  // one is gone with its window.
  TFormTableDataComparer* page = nullptr;
};

TEST_F(TableDataPageTest, MissingChoicesAreAskedForOneByOne) {
  QStringList tabs;
  for (int i = 0; i < form->PageControlMain->count(); ++i) tabs << form->PageControlMain->tabText(i);
  EXPECT_TRUE(tabs.contains("Table data comparer")) << tabs.join(", ").toStdString();
  // Presses Compare without RunPage, as a missing choice stops the click before a run starts and
  // RunDone would not come. The prompter collects its messages, so the last one belongs to this
  // press.
  const auto pressed = [this] {
    page->BtnCompareClick();
    EXPECT_TRUE(page->BtnCompare->isEnabled());
    const auto shown = prompter.Shown();
    return shown.empty() ? std::string() : shown.back();
  };
  EXPECT_EQ(pressed(), "Please select the master-database...");
  Pick(true, "M");
  EXPECT_EQ(pressed(), "Please select the target-database...");
  Pick(false, "T");
  EXPECT_EQ(pressed(), "Please select the master-table...");
  // Fills the master's side alone, which selects a table there and leaves the target's table as
  // the next missing choice.
  RunPage([this] { page->BtnMClick(); });
  EXPECT_EQ(pressed(), "Please select the target-table...");
}

TEST_F(TableDataPageTest, GetTablesListsAndSelects) {
  Pick(true, "M");
  EXPECT_FALSE(page->EditTableM->isEnabled());
  EXPECT_FALSE(page->LabelTableM->isEnabled());
  RunPage([this] { page->BtnMClick(); });
  ASSERT_TRUE(page->EditTableM->isEnabled());
  EXPECT_TRUE(page->LabelTableM->isEnabled());
  EXPECT_GE(page->EditTableM->findText("CUSTOMER"), 0);
  EXPECT_GE(page->EditTableM->findText("NOKEY"), 0);
  EXPECT_EQ(page->EditTableM->currentText(), "CUSTOMER");  // nothing remembered: the first
  EXPECT_FALSE(page->BtnM->property("connected").toBool());  // disconnected again
  EXPECT_FALSE(page->ConnectionMaster.Connected());
  EXPECT_TRUE(page->BtnM->isEnabled());

  // The other side follows this side's table name.
  page->EditTableM->setCurrentText("NOKEY");
  // CUSTOMER2 is in the target's list too, so the NOKEY expected below shows that the other side's
  // table name goes before the remembered one.
  page->TableTarget = "CUSTOMER2";
  Pick(false, "T");
  RunPage([this] { page->BtnTClick(); });
  EXPECT_EQ(page->EditTableT->currentText(), "NOKEY");

  // A remembered table the list lacks, with no match on the other side: none.
  Pick(true, "MNoPwd");  // another alias: the list is emptied and disabled
  EXPECT_EQ(page->EditTableM->count(), 0);
  EXPECT_FALSE(page->EditTableM->isEnabled());
  EXPECT_EQ(page->EditTableM->placeholderText(), " < Table-name >");
  // Takes away the name the master's list could follow, leaving the remembered "GONE" as the one
  // candidate.
  page->EditTableT->clear();
  page->TableMaster = "GONE";
  prompter.LoginAnswerGiven = ScriptedPrompter::LoginAnswer{"SYSDBA", "masterkey", ""};
  RunPage([this] { page->BtnMClick(); });
  EXPECT_GT(page->EditTableM->count(), 0);
  // The list was read, but nothing is selected: with a remembered name that is not found, the page
  // does not fall back to the first table as it did above.
  EXPECT_EQ(page->EditTableM->currentIndex(), -1);
}

TEST_F(TableDataPageTest, TheLoginTypedOnceServesCompare) {
  Pick(true, "MNoPwd");
  Pick(false, "T");
  // The password differs from the alias's empty one and from the "masterkey" of the other aliases,
  // so the last check can hold only if the prompt's answer was kept.
  prompter.LoginAnswerGiven = ScriptedPrompter::LoginAnswer{"SYSDBA", "typed", ""};
  RunPage([this] { page->BtnMClick(); });
  ASSERT_EQ(prompter.Logins().size(), 1u);
  EXPECT_EQ(prompter.Logins()[0].DatabaseName, master_->Path);
  RunPage([this] { page->BtnTClick(); });
  page->EditKeyFields->setText("ID");
  // With no answer left, Compare has to manage on the login typed for the table list; a second
  // prompt would raise the count to 2.
  prompter.LoginAnswerGiven.reset();
  Compare();
  EXPECT_EQ(prompter.Logins().size(), 1u) << "asked again at Compare";
  EXPECT_EQ(page->ConnectionMaster.ConnectionOptions().Password, "typed");
}

TEST_F(TableDataPageTest, ComparePutsTheStatementsIntoTheUpdateScriptAndExecuteMakesTablesEqual) {
  Ready();
  Compare();
  // IDs 2, 3 and 4 give one statement each, while the equal row with ID 1 gives none.
  EXPECT_EQ(Statements(form->UpdMemo->text()), 3) << form->UpdMemo->text().toStdString();
  EXPECT_EQ(Statements(page->MemoScript->text()), 3);
  // The update-script page's statement tree lists the same three.
  ASSERT_NE(form->Results->UpdatePanel->Exec(), nullptr);
  // The statements follow the key order: the update for ID 2, the insert for ID 3, the delete for
  // ID 4.
  EXPECT_EQ(TreeRows(), QStringList({"CUSTOMER: update", "CUSTOMER: insert", "CUSTOMER: delete"}));
  const QString need = ToQString("TableDataComparer: Need Update Target-DB (" + target_->Path + ")");
  EXPECT_TRUE(LogShows(need));
  EXPECT_TRUE(PageLogHas(need));
  ASSERT_NE(form->ComboTreeSc->FocusedNode(), nullptr);
  // Compare also focuses the target's alias in the update-script page, so the execute command
  // below runs the script against the target.
  EXPECT_EQ(form->ComboTreeSc->FocusedNode()->Data.DbAlias, "T");
  EXPECT_TRUE(form->CmdExecuteScript->isEnabled());
  EXPECT_TRUE(page->BtnCompare->isEnabled());
  EXPECT_EQ(page->ProgressBarM->value(), page->ProgressBarM->maximum());
  EXPECT_TRUE(QFile::exists(PathOf("data.sql")));
  EXPECT_TRUE(page->MemoErr->toPlainText().isEmpty()) << page->MemoErr->toPlainText().toStdString();

  RunToEnd(form->CmdExecuteScript);
  EXPECT_EQ(Rows(*target_), Rows(*master_));
  Compare();
  EXPECT_TRUE(PageLogHas("TableDataComparer: No differences encountered..."));
  // The second compare must also clear the first one's statements, or the script already executed
  // would still be listed.
  EXPECT_EQ(TreeRows(), QStringList());
}

TEST_F(TableDataPageTest, TablesOfDifferentNamesWarnAndCompare) {
  Ready();
  // The fields typed in Ready still fit, because CUSTOMER2 has the same ID and NAME columns.
  page->EditTableT->setCurrentText("CUSTOMER2");
  Compare();
  EXPECT_TRUE(PageLogHas("Warning: Table names is difference..."));
  EXPECT_TRUE(PageLogHas("TableDataComparer: Need Update Target-DB"));  // CUSTOMER2 is empty
}

TEST_F(TableDataPageTest, OnlyTheMasterSelectReportsTheTargetsError) {
  Ready();
  // The target's select box stays empty. The page does not make up a select for it, and the run
  // ends as a failure with the error text in MemoErr.
  page->EditSQLM->setPlainText("select ID, NAME from CUSTOMER order by ID");
  Compare();
  EXPECT_TRUE(page->MemoErr->toPlainText().contains("Error: ")) << page->MemoErr->toPlainText().toStdString();
  EXPECT_TRUE(PageLogHas("TableDataComparer: Comparison failed"));
}

TEST_F(TableDataPageTest, FailuresAreNotReportedAsNoDifferences) {
  Ready();
  // Added to the list first, because setCurrentText on a combo box that is not editable can pick
  // existing items only.
  page->EditTableM->addItem("MISSING");
  page->EditTableM->setCurrentText("MISSING");
  page->EditTableT->addItem("MISSING");
  page->EditTableT->setCurrentText("MISSING");
  Compare();
  EXPECT_TRUE(PageLogHas("TableDataComparer: Comparison failed")) << page->MemoLog->toPlainText().toStdString();
  // A table that cannot be read yields no differing rows either, so the failure must be told apart
  // from an equal result.
  EXPECT_FALSE(PageLogHas("No differences"));
  EXPECT_TRUE(page->BtnCompare->isEnabled());
  EXPECT_FALSE(page->ConnectionMaster.Connected());
  EXPECT_FALSE(page->ConnectionTarget.Connected());
}

TEST_F(TableDataPageTest, AnExceptionMidRunLeavesThePageUsable) {
  Ready();
  // Thrown while the first statement is written, as a bridge that loses its server does.
  page->TableDataComparer.OnGetDataValue = [](TObject*, const TField&, std::string&) {
    throw std::runtime_error("connection lost");
  };
  // RunPage waits for RunDone, so this also checks that a run broken off by an exception still
  // reports its end.
  Compare();
  EXPECT_TRUE(PageLogHas("TableDataComparer: Comparison failed")) << page->MemoLog->toPlainText().toStdString();
  EXPECT_TRUE(page->MemoErr->toPlainText().contains("connection lost"));
  EXPECT_TRUE(page->BtnCompare->isEnabled());
  // Both connections are closed although the exception cut the run short, so the next run starts
  // from a disconnected state.
  EXPECT_FALSE(page->ConnectionMaster.Connected());
  EXPECT_FALSE(page->ConnectionTarget.Connected());
}

TEST_F(TableDataPageTest, ImmediateModeUpdatesTheTargetAndLogsTheCounts) {
  Ready();
  page->cbUpdImm->setChecked(true);
  Compare();
  // The changes go straight to the target in this mode, so neither the update script nor the
  // script file gets any statements.
  EXPECT_TRUE(form->UpdMemo->text().trimmed().isEmpty());
  EXPECT_FALSE(QFile::exists(PathOf("data.sql")));
  EXPECT_TRUE(PageLogHas("1 inserted, 1 updated, 1 deleted")) << page->MemoLog->toPlainText().toStdString();
  EXPECT_EQ(Rows(*target_), Rows(*master_));
}

TEST_F(TableDataPageTest, ChoicesComeBackInANewPageButNotImmediateMode) {
  Ready();
  page->EditExcludeFields->setText("x, y");
  page->EditDelete->setChecked(false);
  page->cbLocalSQL->setChecked(true);
  page->cbUpdImm->setChecked(true);
  page->EditSQLT->setPlainText("select 1");
  page->ScriptFileName->setText(PathOf("other.sql"));
  // The blob file follows the script file: same folder and base name, with the extension LOB.
  EXPECT_EQ(page->BlobFileName->text(), PathOf("other.LOB"));
  // Replaces the window, so what the new page shows has come through the saved settings. The old
  // page pointer is invalid from here until the lookup below.
  MakeWindow(false);
  page = form->findChild<TFormTableDataComparer*>("FormTableDataComparer");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->EditDBM->Text(), "M");
  EXPECT_EQ(page->EditDBT->Text(), "T");
  // The table name is remembered although the combo box stays empty and disabled until the tables
  // are read again.
  EXPECT_EQ(page->TableMaster, "CUSTOMER");
  EXPECT_EQ(page->EditKeyFields->text(), "ID");
  EXPECT_EQ(page->EditExcludeFields->text(), "x, y");
  EXPECT_FALSE(page->EditDelete->isChecked());
  EXPECT_TRUE(page->EditInsert->isChecked());
  EXPECT_TRUE(page->cbLocalSQL->isChecked());
  // Was checked before the restart, so the unchecked box shows that direct writing to the target
  // has to be chosen anew in each window.
  EXPECT_FALSE(page->cbUpdImm->isChecked());
  EXPECT_EQ(page->EditSQLT->toPlainText(), "select 1");
  EXPECT_EQ(page->ScriptFileName->text(), PathOf("other.sql"));
  EXPECT_EQ(page->EditTableM->placeholderText(), " < not connected > ");
  EXPECT_FALSE(page->EditTableM->isEnabled());
}

TEST_F(TableDataPageTest, DefaultSelectUsesTheChosenTable) {
  page->DefSQLMBtnClick();
  // Without a chosen table the box gets an SQL comment in place of a select.
  EXPECT_EQ(page->EditSQLM->toPlainText(), "/* master table is not specified */");
  Ready();
  page->DefSQLTBtnClick();
  // The box shows the CR LF break as one line break.
  EXPECT_EQ(page->EditSQLT->toPlainText().remove('\r'), "select ID, NAME from CUSTOMER\norder by ID");
}

}  // namespace
}  // namespace qln::test
