// The data tools of the Tools menu: where their commands sit, what their
// dialogs offer, and runs on real Firebird files (embedded engine) started
// from the dialogs: "Move Data" of chosen tables, the generator check, and
// "Drop constraints..." stopped by "Terminate" while it runs off the main thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "access/fib/isql_database.h"
#include "access/live_env.h"
#include "app/core/tool_data_mod.h"
#include "app/gui/alias_picker.h"
#include "app/gui/data_tool_dialogs.h"
#include "app/gui/data_tools_commands.h"
#include "app/gui/page_driver.h"
#include "app/gui/window_fixture.h"

namespace qln {
namespace {

namespace fs = std::filesystem;

// Shared ground for the tests of the tool commands: a test calls MakeTools first, adds its aliases
// and picks two of them with Choose. The dialogs then open with those picks as their starting
// values.
class DataToolsWindowTest : public test::WindowTest {
 protected:
  void MakeTools() {
    MakeWindow();
    tools = form->findChild<TDataToolsCommands*>("DataToolsCommands");
    ASSERT_NE(tools, nullptr);
  }
  // The ID is the number of aliases so far plus one, so it stays unique as long as a test only
  // adds. The reference returned points into the tree's node, not at the local `data`.
  TDBInfoData& AddAlias(const std::string& name, const std::string& path) {
    TDBInfoData data;
    data.DbAlias = data.Caption = name;
    data.ID = static_cast<std::int32_t>(shell->Aliases.Count()) + 1;
    data.SetDatabaseType(TDatabaseType::dbInterBase);
    data.DbPath = path;
    data.UserName = "SYSDBA";
    data.Password = "masterkey";
    return shell->Aliases.Add(nullptr, data)->Data;
  }
  // The window's master and target aliases.
  void Choose(const TDBInfoData& master, const TDBInfoData& target) {
    // The aliases were added after the window was made, so the boxes are refilled before a name
    // can be selected in them.
    form->SyncComboBoxes();
    ASSERT_TRUE(SelectComboTreeAlias(*form->Master.Alias, master.DbAlias));
    ASSERT_TRUE(SelectComboTreeAlias(*form->Target.Alias, target.DbAlias));
  }
  bool RunEnds() {
    return test::PumpUntil([&] { return !form->Running(); });
  }
  QString Log() const {
    QString text;
    for (int i = 0; i < form->LogMemo->LineCount(); ++i) text += form->LogMemo->LineText(i) + "\n";
    return text;
  }

  TDataToolsCommands* tools = nullptr;
};

TEST_F(DataToolsWindowTest, TheToolsSitInTheToolsMenuAndTheirDialogsOfferTheirChoices) {
  MakeTools();
  QStringList captions;
  for (QAction* action : form->ToolsMenu->actions()) captions << action->text();
  const QStringList wanted = {"Sync data...", "Sync tables...", "Update generator values (IB/FB)...",
                              "Database create script...", "Drop constraints...", "Drop DB-objects..."};
  // Compares neighbours only, so other entries may stand between them. A later caption that is
  // missing has index -1, and nothing indexOf returns is below that, so the comparison fails.
  for (qsizetype i = 1; i < wanted.size(); ++i)
    EXPECT_LT(captions.indexOf(wanted[i - 1]), captions.indexOf(wanted[i])) << captions.join('|').toStdString();
  const TDBInfoData& m = AddAlias("m", "/db/m.fdb");
  const TDBInfoData& t = AddAlias("t", "/db/t.fdb");
  Choose(m, t);

  // PlayDialog triggers the command and hands the open dialog to the callback, which plays the
  // user and has to close the dialog itself, here with reject().
  ASSERT_TRUE(test::PlayDialog<TSelCtrDlg>(tools->CmdDropCtr, [](TSelCtrDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "  ");
    EXPECT_EQ(dialog.OkBtn->text(), "Drop");
    EXPECT_EQ(PickedAlias(*dialog.EditDb)->DbAlias, "t");
    for (QCheckBox* box : {dialog.cbPrk, dialog.cbUnq, dialog.cbFrk, dialog.cbChk}) EXPECT_TRUE(box->isChecked());
    // One box of four is cleared: Kinds() must turn off the matching flag and leave the other
    // three on.
    dialog.cbFrk->setChecked(false);
    const TDropKinds kinds = dialog.Kinds();
    EXPECT_TRUE(kinds.PrimaryKeys && kinds.Uniques && !kinds.ForeignKeys && kinds.Checks);
    dialog.reject();
  }));
  ASSERT_TRUE(test::PlayDialog<TGenMaskDlg>(tools->CmdGenUpdate, [](TGenMaskDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Generator mask...");
    EXPECT_EQ(dialog.EditGenMask->currentText(), "%_ID");
    EXPECT_EQ(dialog.EditGenMask->itemText(0), "GEN_%");
    EXPECT_TRUE(dialog.rbCheck->isChecked());
    EXPECT_EQ(PickedAlias(*dialog.EditDb)->DbAlias, "t");
    dialog.reject();
  }));
  EXPECT_FALSE(form->Running());  // Cancel starts nothing

  // The list buttons: one entry or all, the selection kept in place.
  ASSERT_TRUE(test::PlayDialog<TSyncTablDlg>(tools->CmdSyncTables, [](TSyncTablDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Sync Tables...");
    EXPECT_EQ(PickedAlias(*dialog.Edit1)->DbAlias, "m");
    EXPECT_EQ(PickedAlias(*dialog.Edit2)->DbAlias, "t");
    dialog.ListBox1->addItems({"A", "B", "C", "D"});
    // Row 1 is B. Once it has moved, the list is A, C, D and row 1 is C: the selection keeps its
    // row, not its text.
    dialog.ListBox1->setCurrentRow(1);
    dialog.BtnAddOne->click();
    EXPECT_EQ(dialog.Chosen(), std::vector<std::string>{"B"});
    EXPECT_EQ(dialog.ListBox1->currentItem()->text(), "C");
    // When the last row moves, row 2 no longer exists in A, C, and the selection steps back to row
    // 1, which is C.
    dialog.ListBox1->setCurrentRow(2);  // D, the last
    dialog.BtnAddOne->click();
    EXPECT_EQ(dialog.ListBox1->currentItem()->text(), "C");
    // "All" adds to what was chosen: a chosen table never drops out of both lists.
    dialog.BtnAddAll->click();
    // B and D were chosen first and A and C came after, yet the list reads in name order.
    EXPECT_EQ(dialog.Chosen(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_TRUE(dialog.Offered().empty());
    dialog.ListBox2->setCurrentRow(0);
    dialog.BtnDelOne->click();
    EXPECT_EQ(dialog.Offered(), std::vector<std::string>{"A"});
    dialog.BtnDelAll->click();
    EXPECT_EQ(dialog.Offered(), (std::vector<std::string>{"A", "B", "C", "D"}));
    dialog.BtnMove->click();  // nothing chosen: nothing runs
    EXPECT_TRUE(dialog.BtnMove->isEnabled());
    dialog.BtnClose->click();
  }));
  EXPECT_FALSE(form->Running());
}

class DataToolsWindowLive : public DataToolsWindowTest {
 protected:
  void SetUp() override {
    DataToolsWindowTest::SetUp();
    // GTEST_SKIP returns from SetUp here, so dir_ stays empty and the test body does not run.
    // TearDown is still called, which is why it asks whether dir_ is empty.
    if (!test::IsqlInstalled()) GTEST_SKIP() << "isql-fb is not installed";
    dir_ = testing_live::FirebirdDir() + "/" + testing_live::CurrentTestDatabaseName();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    MakeTools();
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
    DataToolsWindowTest::TearDown();
  }
  TDBInfoData& Build(const std::string& name, const std::string& statements) {
    const std::string db = dir_ + "/" + name + ".fdb";
    const std::string script = db + ".sql";
    // The stream is a temporary, gone at the end of the statement, so the script is written out
    // and closed before isql reads it.
    std::ofstream(script) << statements;
    EXPECT_EQ(test::BuildDatabaseWithIsql(script, db), "");
    fs::remove(script);
    return AddAlias(name, db);
  }
  std::string Query(const TDBInfoData& alias, const std::string& sql) {
    std::string output;
    test::IsqlRunScript(alias.DbPath, alias.DbPath + ".query.sql", sql, output);
    fs::remove(alias.DbPath + ".query.sql");
    return output;
  }

  std::string dir_;
};

// Two tables whose names differ only in case: "Orders" copied, ORDERS untouched.
const std::string kOrdersSchema =
    "create table \"Orders\" (ID integer not null primary key, NOTE blob sub_type text);\n"
    "create table ORDERS (ID integer not null primary key);\n";

TEST_F(DataToolsWindowLive, MoveDataCopiesTheChosenTableOnTheRunThread) {
  // IDs run from 0 to 2499 and NOTE is null for even IDs, so 1250 rows carry a text and 1250 a
  // null. "set term" lets the block hold semicolons of its own.
  const TDBInfoData& master = Build("master", kOrdersSchema +
                                                  "set term ^;\nexecute block as declare i int = 0; begin "
                                                  "while (i < 2500) do begin insert into \"Orders\" values (:i, "
                                                  "iif(mod(:i, 2) = 0, null, 'note ' || :i)); i = i + 1; end end^\n"
                                                  "set term ;^\ninsert into ORDERS values (1);\ncommit;\n");
  // The target's "Orders" starts empty. Rows 7 and 8 in its ORDERS are what a tool that mixes up
  // the two names would disturb.
  const TDBInfoData& target =
      Build("target", kOrdersSchema + "insert into ORDERS values (7);\ninsert into ORDERS values (8);\ncommit;\n");
  Choose(master, target);

  bool ran = false;
  ASSERT_TRUE(test::PlayDialog<TSyncTablDlg>(tools->CmdSyncTables, [&](TSyncTablDlg& dialog) {
    // "Show" fills the list from the database. Capital R sorts before small r, so ORDERS is row 0
    // and "Orders", the table wanted, is row 1.
    dialog.BtnShow->click();
    ASSERT_EQ(dialog.Offered(), (std::vector<std::string>{"ORDERS", "Orders"}));
    dialog.ListBox1->setCurrentRow(1);
    dialog.BtnAddOne->click();
    dialog.BtnMove->click();
    ran = form->Running();
    EXPECT_FALSE(dialog.BtnMove->isEnabled());
    EXPECT_TRUE(form->CmdTerminate->isEnabled());
    dialog.BtnClose->click();  // refused while the run holds the tool databases
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(RunEnds());
    EXPECT_TRUE(dialog.BtnMove->isEnabled());
    dialog.BtnClose->click();
    EXPECT_FALSE(dialog.isVisible());
    if (dialog.isVisible()) dialog.done(QDialog::Rejected);  // a failure above fails the test, never hangs it
  }));
  EXPECT_TRUE(ran);
  ASSERT_TRUE(test::PumpUntil([&] { return Log().contains("Table Orders: 2500 records."); })) << Log().toStdString();
  EXPECT_TRUE(Log().contains("Move to table: Orders > 1000"));
  EXPECT_TRUE(Log().contains("Move to table: Orders > 2000"));
  // Four figures stand for the content: 2500 rows, 1250 notes, IDs adding up to 3123750 and notes
  // of 10695 characters in all. Lost rows, lost notes or cut texts would change at least one.
  const std::string rows = "select count(*), count(NOTE), sum(ID), sum(char_length(NOTE)) from \"Orders\";\n";
  EXPECT_EQ(Query(target, rows), Query(master, rows));
  EXPECT_NE(Query(target, "select list(ID) from ORDERS;\n").find("7,8"), std::string::npos);
}

TEST_F(DataToolsWindowLive, GeneratorCheckReportsSixtyFourBitValuesAndChangesNothing) {
  // 3000000005 lies above 2147483647, the largest signed 32-bit number, and would turn into
  // -1294967291 if cut to 32 bits. The generator stands at 5, far behind the table's key.
  const TDBInfoData& target = Build("gens", "create table CUSTOMER (ID bigint not null primary key);\n"
                                            "create generator GEN_CUSTOMER;\nset generator GEN_CUSTOMER to 5;\n"
                                            "insert into CUSTOMER values (3000000005);\ncommit;\n");
  Choose(target, target);
  ASSERT_TRUE(test::PlayDialog<TGenMaskDlg>(tools->CmdGenUpdate, [](TGenMaskDlg& dialog) {
    dialog.EditGenMask->setCurrentText("GEN_%");
    dialog.OkBtn->click();
  }));
  ASSERT_TRUE(RunEnds());
  ASSERT_TRUE(test::PumpUntil([&] { return Log().contains("< Process finished >"); })) << Log().toStdString();
  EXPECT_TRUE(Log().contains("must be update to 3000000005"));
  tools->DataMod().TDB.SetConnected(false);  // the tool leaves it open, and the engine holds the file
  const std::string value = Query(target, "select gen_id(GEN_CUSTOMER, 0) from rdb$database;\n");
  // The space before the 5 keeps 3000000005, which also ends in 5, from passing as the old value.
  EXPECT_NE(value.find(" 5"), std::string::npos) << value;
}

TEST_F(DataToolsWindowLive, TerminateStopsTheDropsAndKeepsTheKeysNotReached) {
  std::string schema = "create table P (ID integer not null primary key);\n";
  // With 150 foreign keys there are many steps left when the first drop shows in the log, so
  // "Terminate" arrives in the middle of them.
  constexpr int kChildren = 150;
  for (int i = 0; i < kChildren; ++i)
    schema += "create table C" + std::to_string(i) + " (ID integer not null primary key, P integer, U integer " +
              "unique, constraint FK" + std::to_string(i) + " foreign key (P) references P);\n";
  const TDBInfoData& target = Build("drops", schema + "commit;\n");
  Choose(target, target);
  // The dialog opens with its four boxes checked, so a run left alone would go on to the unique
  // and primary keys as well.
  ASSERT_TRUE(test::PlayDialog<TSelCtrDlg>(tools->CmdDropCtr, [](TSelCtrDlg& dialog) { dialog.OkBtn->click(); }));
  ASSERT_TRUE(form->Running());
  // The main thread is free while the drops go: "Terminate" is chosen as the user would.
  ASSERT_TRUE(test::PumpUntil([&] { return Log().contains("DROP CONSTRAINT") || !form->Running(); }));
  form->CmdTerminate->trigger();
  ASSERT_TRUE(RunEnds());
  ASSERT_TRUE(test::PumpUntil([&] { return Log().contains("< !!! Process terminated... >"); })) << Log().toStdString();
  const auto count = [&](const std::string& type) {
    const std::string out = Query(target, "select count(*) from rdb$relation_constraints where "
                                          "rdb$constraint_type = '" + type + "' and (rdb$relation_name = 'P' or rdb$relation_name starting with 'C');\n");
    // The count is the last number in isql's output. From its last digit the search goes back to
    // the nearest non-digit: "  149" yields "149". Without a digit the answer is -1, which fails
    // the check for more than zero.
    const std::size_t end = out.find_last_of("0123456789");
    const std::size_t begin = out.find_last_not_of("0123456789", end) + 1;
    return end == std::string::npos ? -1 : std::stoi(out.substr(begin, end - begin + 1));
  };
  // Checks and foreign keys come first: the step in hand ends, the later ones never start.
  EXPECT_GT(count("FOREIGN KEY"), 0);
  EXPECT_LT(count("FOREIGN KEY"), kChildren);
  EXPECT_EQ(count("UNIQUE"), kChildren);
  // One more than the children, as P has a primary key of its own: 151.
  EXPECT_EQ(count("PRIMARY KEY"), kChildren + 1);
}

}  // namespace
}  // namespace qln
