// The alias panel: the alias and folder commands through the editor, check
// boxes and their count, and what every change leaves in the alias file.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "app/core/alias_store.h"
#include "app/gui/alias_editor_dlg.h"
#include "app/gui/alias_panel.h"
#include "app/gui/alias_picker.h"
#include "app/gui/alias_tree_model.h"
#include "app/gui/connection_frame.h"
#include "app/gui/window_fixture.h"

namespace qln::test {
namespace {

// Builds a record with just enough filled in for these tests. The name serves as alias and caption
// and is also worked into the path, so "a" gives "/db/a.fdb", and folders get such a path too. A
// parent of 0 puts the record at the top level.
TDBInfoData Record(std::int32_t id, std::int32_t parent, const std::string& name, bool folder = false) {
  TDBInfoData d;
  d.ID = id;
  d.ParentID = parent;
  d.RecType = folder ? TDBInfoData::kFolder : TDBInfoData::kAlias;
  d.DbAlias = d.Caption = name;
  d.DbPath = "/db/" + name + ".fdb";
  return d;
}

// Each test seeds the alias file through StartWith, scripts the answers, triggers a command on the
// panel, then checks two places: the live tree through Node and the saved file through
// FileRecords. Looking at both catches a change that reaches the screen but not the disk, or the
// reverse.
class AliasPanelTest : public WindowTest {
 protected:
  // Writes the alias file the window loads at start, then makes the window.
  void StartWith(const std::vector<TDBInfoData>& records) {
    // Records go in flat, with no parent node; only ParentID carries the nesting, and
    // LinkAliasTree gets the whole tree after the last Add, so a child may be listed before its
    // folder.
    TAliasTree tree;
    for (const TDBInfoData& r : records) tree.Add(nullptr, r);
    LinkAliasTree(tree);
    ASSERT_TRUE(TDbManager().SaveAliases(tree));
    MakeWindow();
    panel = form->AliasPanel;
    // The editor and the input boxes answer as the test scripts them.
    panel->ExecEditor = [this](TDbInfDlg& dlg) {
      // The title is kept before the answer is asked for, so a test can check which command opened
      // the editor even when the answer is a cancel.
      shown_caption = dlg.windowTitle();
      // With no EditorAnswer set the editor counts as cancelled.
      return EditorAnswer ? EditorAnswer(dlg) : false;
    };
    panel->AskText = [this](const QString&, const QString&, QString& value) {
      // An empty TextAnswer stands for Cancel: value is left untouched and false is returned.
      if (!TextAnswer) return false;
      value = *TextAnswer;
      return true;
    };
  }

  // The alias file as it is on disk now.
  std::vector<TDBInfoData> FileRecords() {
    // A fresh tree is loaded on each call, so nothing held by the window can hide a missing save.
    // The records are copied out because the tree ends with this function.
    TAliasTree tree;
    EXPECT_TRUE(TDbManager().LoadAliases(tree));
    std::vector<TDBInfoData> out;
    for (const TAliasNode* n : tree.PreOrder()) out.push_back(n->Data);
    return out;
  }
  // The result points into the given vector, which must outlive it. Passing a temporary works only
  // when the pointer is used within the same expression.
  static const TDBInfoData* Named(const std::vector<TDBInfoData>& records, const std::string& name) {
    for (const TDBInfoData& r : records)
      if (r.DbAlias == name) return &r;
    return nullptr;
  }
  // Finds a node in the window's live tree, or null when the name is absent. The first match in
  // pre-order wins, so tests keep their names distinct.
  TAliasNode* Node(const std::string& name) {
    for (TAliasNode* n : shell->Aliases.PreOrder())
      if (n->Data.DbAlias == name) return n;
    return nullptr;
  }
  // Sets the box through the model's check role instead of clicking, so neither the focus nor the
  // view's geometry matters here.
  void Check(const std::string& name, bool on) {
    const QModelIndex index = panel->Model()->IndexForNode(Node(name));
    ASSERT_TRUE(panel->Model()->setData(index, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
  }
  QString CountText() const { return panel->PanelAliasCount->text(); }

  // Null until StartWith has made the window.
  TAliasPanel* panel = nullptr;
  std::function<bool(TDbInfDlg&)> EditorAnswer;
  std::optional<QString> TextAnswer;
  QString shown_caption;
};

TEST_F(AliasPanelTest, NewAliasInANewFolderStoresTheFoldersID) {
  StartWith({Record(1, 0, "other")});
  TextAnswer = "Prod";
  panel->CmdFolderAdd->trigger();
  TAliasNode* folder = Node("Prod");
  ASSERT_NE(folder, nullptr);
  EXPECT_TRUE(folder->Data.IsFolder());
  // The new folder has to take the focus, since the alias added next goes into the focused folder.
  EXPECT_EQ(panel->FocusedNode(), folder);

  EditorAnswer = [&](TDbInfDlg& dlg) {
    EXPECT_EQ(dlg.FolderID(), folder->Data.ID);  // lands in the focused folder
    dlg.EditAlias->setText("sales");
    dlg.FrameDB->EditDbName1FnText->setText("/data/sales.fdb");
    return true;
  };
  panel->CmdAddAlias->trigger();
  EXPECT_EQ(shown_caption, "New alias");

  const auto file = FileRecords();
  const TDBInfoData* stored_folder = Named(file, "Prod");
  const TDBInfoData* alias = Named(file, "sales");
  ASSERT_NE(stored_folder, nullptr);
  ASSERT_NE(alias, nullptr);
  EXPECT_EQ(stored_folder->RecType, TDBInfoData::kFolder);
  EXPECT_EQ(alias->ParentID, stored_folder->ID);
  EXPECT_EQ(alias->DbPath, "/data/sales.fdb");
  EXPECT_NE(alias->ID, stored_folder->ID);
  // Comparing with the pointer taken earlier also shows that adding the alias did not replace the
  // folder's node.
  EXPECT_EQ(Node("sales")->Parent(), folder);
  ASSERT_NE(Named(file, "other"), nullptr);  // the others are kept
}

TEST_F(AliasPanelTest, CopyShowsEveryFieldAndKeepsTheConnectionString) {
  TDBInfoData mssql = Record(1, 0, "mssrv");
  mssql.SetDatabaseType(TDatabaseType::dbMSSQL);
  // Record filled in a path; it is cleared so that the connection string alone names the database.
  mssql.DbPath.clear();
  mssql.ConnectionString = "Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=db";
  mssql.ServerVersion = 1;
  mssql.WinLogin = 1;
  mssql.InclObjsNames = "T%";
  // The ids are deliberately out of order, 2 before 1, so the next free id cannot be read off the
  // last record.
  StartWith({Record(2, 0, "box", true), mssql});
  panel->FocusNode(Node("mssrv"));

  EditorAnswer = [&](TDbInfDlg& dlg) {
    EXPECT_EQ(dlg.EditAlias->text(), "mssrv");  // a copy starts with the same name
    EXPECT_EQ(dlg.FolderID(), 0);
    EXPECT_EQ(dlg.FrameDB->DatabaseType(), TDatabaseType::dbMSSQL);
    EXPECT_TRUE(dlg.FrameDB->cbConnectString->isChecked());
    EXPECT_EQ(dlg.FrameDB->ComboEditADOText->text().toStdString(), mssql.ConnectionString);
    EXPECT_EQ(dlg.FrameDB->EditServerVer->currentText(), "MS SQL 2005");
    EXPECT_TRUE(dlg.FrameDB->rbLoginWin1->isChecked());
    EXPECT_EQ(dlg.FrameDB->EditInclNames->toPlainText(), "T%");
    EXPECT_FALSE(dlg.EditBkp->isEnabled());  // backups are InterBase/Firebird's
    dlg.EditAlias->setText("mssrv2");
    return true;
  };
  panel->CmdCpyAlias->trigger();
  EXPECT_EQ(shown_caption, "Adding alias (copy)");

  const auto file = FileRecords();
  const TDBInfoData* copy = Named(file, "mssrv2");
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(Named(file, "mssrv"), nullptr);
  // The highest id in use is 2, so the copy gets 3.
  EXPECT_EQ(copy->ID, 3);
  EXPECT_EQ(copy->ConnectionString, mssql.ConnectionString);
  EXPECT_EQ(copy->DbPath, "");
  EXPECT_EQ(copy->WinLogin, 1);
  EXPECT_EQ(copy->ServerVersion, 1);
  EXPECT_EQ(copy->InclObjsNames, "T%");
}

TEST_F(AliasPanelTest, MovingToTheRootFolderTakesEffectAtOnce) {
  StartWith({Record(1, 0, "box", true), Record(2, 1, "inner")});
  panel->FocusNode(Node("inner"));
  EditorAnswer = [](TDbInfDlg& dlg) {
    EXPECT_EQ(dlg.EditFolder->currentText().trimmed(), "box");
    dlg.SetFolderID(0);
    EXPECT_EQ(dlg.EditFolder->currentText(), "< Root folder... >");
    return true;
  };
  panel->CmdEdtAlias->trigger();
  EXPECT_EQ(shown_caption, "Editing alias");
  // A null parent means the top level; the node is looked up again by name, not held across the
  // edit.
  EXPECT_EQ(Node("inner")->Parent(), nullptr);
  EXPECT_EQ(Named(FileRecords(), "inner")->ParentID, 0);
  EXPECT_EQ(panel->FocusedNode(), Node("inner"));
}

TEST_F(AliasPanelTest, ChecksAreCountedAndADeletedAliasLeavesTheBatch) {
  StartWith({Record(1, 0, "a"), Record(2, 0, "b"), Record(3, 0, "c")});
  EXPECT_EQ(CountText(), " ");  // never a bare number
  Check("a", true);
  Check("b", true);
  EXPECT_EQ(CountText(), "Selected: 2");
  EXPECT_EQ(panel->Model()->data(panel->Model()->IndexForNode(Node("a")), Qt::FontRole).value<QFont>().bold(), true);
  std::vector<std::string> databases;
  EXPECT_TRUE(panel->VTSrvChecked(&databases));
  // The paths come from Record and follow the tree order.
  EXPECT_EQ(databases, (std::vector<std::string>{"/db/a.fdb", "/db/b.fdb"}));

  // Delete by the alias command, and by the folder command (which takes any node).
  prompter.ConfirmAnswer = true;
  panel->FocusNode(Node("a"));
  panel->CmdDelAlias->trigger();
  // Two were checked and one of them is gone, so the count must drop to 1 without any box being
  // touched.
  EXPECT_EQ(CountText(), "Selected: 1");
  panel->FocusNode(Node("b"));
  panel->CmdFolderDel->trigger();
  EXPECT_EQ(CountText(), " ");
  EXPECT_TRUE(shell->Commands->CheckedAliases.empty());
  EXPECT_EQ(FileRecords().size(), 1u);
  EXPECT_EQ(panel->FocusedNode(), Node("c"));
  // With no box checked the call reports false.
  EXPECT_FALSE(panel->VTSrvChecked(&databases));
}

TEST_F(AliasPanelTest, DeleteAsksFirstAndNoKeepsTheAlias) {
  StartWith({Record(1, 0, "a")});
  panel->FocusNode(Node("a"));
  panel->CmdDelAlias->trigger();  // the prompter answers No
  ASSERT_FALSE(prompter.Shown().empty());
  EXPECT_EQ(prompter.Shown().back(), "Delete alias: a?");
  EXPECT_NE(Node("a"), nullptr);
  EXPECT_EQ(FileRecords().size(), 1u);
}

TEST_F(AliasPanelTest, AFolderWithAliasesIsNotDeleted) {
  StartWith({Record(1, 0, "box", true), Record(2, 1, "x"), Record(3, 1, "y"), Record(4, 1, "z")});
  // Collapsing first makes the later isExpanded check meaningful: only the refused delete can have
  // opened the folder.
  panel->VTSrv->collapseAll();
  panel->FocusNode(Node("box"));
  // Yes is scripted so that the folder's survival cannot be put down to a declined question.
  prompter.ConfirmAnswer = true;
  panel->CmdFolderDel->trigger();
  ASSERT_FALSE(prompter.Shown().empty());
  // The 3 counts x, y and z, not the folder itself.
  EXPECT_EQ(prompter.Shown().back(), "Folder is not empty (3 elements)....");
  EXPECT_TRUE(panel->VTSrv->isExpanded(panel->Model()->IndexForNode(Node("box"))));
  EXPECT_EQ(FileRecords().size(), 4u);
}

TEST_F(AliasPanelTest, SpaceChecksAndWalksDown) {
  StartWith({Record(1, 0, "a"), Record(2, 0, "b")});
  panel->FocusNode(Node("a"));
  QTest::keyClick(panel->VTSrv, Qt::Key_Space);
  EXPECT_TRUE(shell->Commands->CheckedAliases.contains(Node("a")));
  // The focus moved from a to b, so a second Space checks b and the count reaches 2.
  EXPECT_EQ(panel->FocusedNode(), Node("b"));
  QTest::keyClick(panel->VTSrv, Qt::Key_Space);
  EXPECT_EQ(CountText(), "Selected: 2");
}

TEST_F(AliasPanelTest, ARenamedAliasKeepsThePickersOnIt) {
  StartWith({Record(1, 0, "a"), Record(2, 0, "b")});
  // The picker has a tree of its own, so the node must be found there and not with Node. Choosing
  // b, the second alias, means a picker that fell back to the first entry would fail.
  form->Master.Alias->SetFocusedNode(FindAlias(form->Master.Alias->Tree(), "b"));
  panel->FocusNode(Node("b"));
  EditorAnswer = [](TDbInfDlg& dlg) {
    dlg.EditAlias->setText("renamed");
    return true;
  };
  panel->CmdEdtAlias->trigger();
  ASSERT_NE(form->Master.Alias->FocusedNode(), nullptr);
  EXPECT_EQ(form->Master.Alias->FocusedNode()->Data.DbAlias, "renamed");
  EXPECT_EQ(form->Master.Alias->Text(), "renamed");
}

TEST_F(AliasPanelTest, CancelChangesNothing) {
  StartWith({Record(1, 0, "a")});
  panel->FocusNode(Node("a"));
  EditorAnswer = [](TDbInfDlg& dlg) {
    // The text is changed before cancelling, so a command that ignored the false result would
    // leave "other" behind.
    dlg.EditAlias->setText("other");
    return false;
  };
  panel->CmdEdtAlias->trigger();
  // The same cancelled answer serves the add command; a size of 1 below rules out a stored new
  // alias.
  panel->CmdAddAlias->trigger();
  EXPECT_EQ(Node("a")->Data.DbAlias, "a");
  EXPECT_EQ(FileRecords().size(), 1u);
}

}  // namespace
}  // namespace qln::test
