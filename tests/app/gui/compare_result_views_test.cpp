// The comparison's results in the window: the object tree and the difference
// grid after a compare of the example scripts, the statement tree in its
// views, and a live update of an embedded Firebird database by F9 and F8.
#include "app/gui/compare_result_views.h"

#include <filesystem>
#include <map>
#include <set>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeView>
#include <QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "access/fib/isql_database.h"
#include "app/gui/alias_picker.h"
#include "app/gui/diff_grid.h"
#include "app/gui/object_tree.h"
#include "app/gui/update_script_panel.h"
#include "app/gui/window_fixture.h"
#include "core/script/sql_exec.h"
#include "core/script/statement.h"
#include "test_paths.h"

namespace qln::test {
namespace {

using ::testing::HasSubstr;

class ResultViewsTest : public WindowTest {
 protected:
  void CompareScripts(const std::string& master, const std::string& target) {
    MakeWindow(/*spy=*/false);
    form->findChild<QComboBox*>("cbDbScM")->setCurrentIndex(kSourceScript);
    form->findChild<QComboBox*>("cbDbScT")->setCurrentIndex(kSourceScript);
    form->Master.FileName->setText(QString::fromStdString(master));
    form->Target.FileName->setText(QString::fromStdString(target));
    ok = RunToEnd(form->CmdCompare);
  }

  TCompareResultViews& Views() { return *form->Results; }
  TObjectTreeModel& ObjectModel() { return *Views().DBTree->Model(); }

  // The node under the top-level group of that caption with that caption.
  QModelIndex ObjectNode(const QString& group, const QString& caption) {
    TObjectTreeModel& model = ObjectModel();
    for (int g = 0; g < model.rowCount(); ++g) {
      const QModelIndex gi = model.index(g, 0);
      if (gi.data().toString() != group) continue;
      if (caption.isEmpty()) return gi;
      for (int r = 0; r < model.rowCount(gi); ++r)
        if (model.index(r, 0, gi).data().toString() == caption) return model.index(r, 0, gi);
    }
    return {};
  }

  int State(const QModelIndex& index) { return index.data(TObjectTreeModel::StateRole).toInt(); }

  bool ok = false;
};

TEST_F(ResultViewsTest, TheExampleScriptsFillTheObjectTreeAndTheGrid) {
  CompareScripts(QLN_EXAMPLES_DIR "/master.sql", QLN_EXAMPLES_DIR "/target.sql");
  ASSERT_TRUE(ok);
  TObjectTreeModel& model = ObjectModel();
  ASSERT_GT(model.rowCount(), 1);
  EXPECT_EQ(model.index(0, 0).data().toString(), "Database");
  EXPECT_EQ(State(model.index(0, 0)), csDatabase);

  // Every kind of pair: equal, master-only, different, target-only.
  const struct {
    const char* Group;
    const char* Object;
    int State;
  } cases[] = {
      {"Domains", "D_ID", csEqual},         {"Domains", "D_MONEY", csMasterOnly},
      {"Domains", "D_NAME", csDifferent},   {"Tables", "ORDERS", csMasterOnly},
      {"Tables", "CUSTOMER", csDifferent},  {"Exceptions", "E_OLD_RULE", csTargetOnly},
      {"Exceptions", "E_NO_STOCK", csDifferent}, {"Tables", "", csGroupChanged},
  };
  for (const auto& c : cases) {
    const QModelIndex index = ObjectNode(c.Group, c.Object);
    ASSERT_TRUE(index.isValid()) << c.Group << " " << c.Object;
    EXPECT_EQ(State(index), c.State) << c.Object;
  }
  // Tables sort by name; an exception shows its message after its name.
  const QModelIndex tables = ObjectNode("Tables", "");
  QStringList names;
  for (int r = 0; r < model.rowCount(tables); ++r) names << model.index(r, 0, tables).data().toString();
  QStringList sorted = names;
  sorted.sort(Qt::CaseSensitive);
  EXPECT_EQ(names, sorted);
  EXPECT_EQ(ObjectNode("Exceptions", "E_OLD_RULE").data(TObjectTreeModel::StaticTextRole).toString(),
            "'Rule no longer in use'");
  EXPECT_EQ(tables.data(TObjectTreeModel::StaticTextRole).toString(),
            QString("(%1)").arg(model.rowCount(tables)));

  // A master-only table lists its fields, all master-only, first under it.
  const QModelIndex orders = ObjectNode("Tables", "ORDERS");
  const QModelIndex fields = model.index(0, 0, orders);
  EXPECT_EQ(fields.data().toString(), "Fields");
  ASSERT_GT(model.rowCount(fields), 0);
  for (int r = 0; r < model.rowCount(fields); ++r) EXPECT_EQ(State(model.index(r, 0, fields)), csMasterOnly);

  // Focusing a changed table aligns both definitions; its new column is added.
  TVTDataTree& tree = *Views().DBTree;
  TDiffRowsModel& rows = *Views().DiffGrid1->Rows();
  tree.FocusNode(model.Node(ObjectNode("Tables", "CUSTOMER")));
  EXPECT_THAT(rows.Text1().toStdString(), HasSubstr("EMAIL"));
  EXPECT_THAT(rows.Text2().toStdString(), HasSubstr("CUSTOMER"));
  bool has_change = false;
  for (const TCompareRec& rec : rows.Diff().Records()) has_change = has_change || rec.Kind != TChangeKind::ckNone;
  EXPECT_TRUE(has_change);
  // A master-only object fills the master side alone; a group empties the grid.
  tree.FocusNode(model.Node(orders));
  EXPECT_FALSE(rows.Source1().isEmpty());
  EXPECT_TRUE(rows.Source2().isEmpty());
  tree.FocusNode(model.Node(tables));
  EXPECT_TRUE(rows.Source1().isEmpty());
  EXPECT_TRUE(rows.Source2().isEmpty());

  // "Show differences only" drops the equal pairs, keeps the database node.
  tree.ShowDiffAction()->setChecked(true);
  EXPECT_EQ(model.index(0, 0).data().toString(), "Database");
  EXPECT_FALSE(ObjectNode("Domains", "D_ID").isValid());
  EXPECT_TRUE(ObjectNode("Domains", "D_NAME").isValid());
  tree.ShowDiffAction()->setChecked(false);
  EXPECT_TRUE(ObjectNode("Domains", "D_ID").isValid());

  // "Expand all" opens every node; the items are drawn, none is a widget.
  Views().CmdDBTreeExpand->trigger();
  const QModelIndex rebuilt = ObjectNode("Tables", "");  // the rebuild made new indexes
  EXPECT_TRUE(tree.isExpanded(rebuilt));
  for (int r = 0; r < model.rowCount(rebuilt); ++r) {
    const QModelIndex row = tree.IndexOf(model.Node(model.index(r, 0, rebuilt)));
    ASSERT_TRUE(row.isValid()) << r;
    EXPECT_EQ(tree.indexWidget(row), nullptr);
  }
}

TEST_F(ResultViewsTest, TheMetadataPanesShowNoRunOfBlankLines) {
  CompareScripts(QLN_EXAMPLES_DIR "/master.sql", QLN_EXAMPLES_DIR "/target.sql");
  ASSERT_TRUE(ok);
  for (QsciScintilla* pane : {form->MemoMetaDataM, form->MemoMetaDataT}) {
    const QStringList lines = pane->text().split('\n');
    ASSERT_GT(lines.size(), 5);
    EXPECT_FALSE(lines.front().trimmed().isEmpty());
    for (qsizetype i = 1; i < lines.size() - 1; ++i)
      EXPECT_FALSE(lines[i].trimmed().isEmpty() && lines[i - 1].trimmed().isEmpty())
          << pane->objectName().toStdString() << " line " << i;
  }
  EXPECT_THAT(form->MemoMetaDataM->text().toStdString(), HasSubstr("CREATE TABLE ORDERS"));
}

TEST_F(ResultViewsTest, TheStatementTreeShowsTheScriptInItsViews) {
  CompareScripts(QLN_EXAMPLES_DIR "/master.sql", QLN_EXAMPLES_DIR "/target.sql");
  ASSERT_TRUE(ok);
  TUpdateScriptPanel& panel = *Views().UpdatePanel;
  TCustomSQLExec* exec = panel.Exec();
  ASSERT_NE(exec, nullptr);
  QAbstractItemModel& model = *panel.TreeView()->model();

  // Mode 0: the statements in order, without comments and commits.
  EXPECT_EQ(panel.Mode(), 0);
  std::vector<TStatement*> listed;
  for (int i = 0; i < exec->StatementsCount(); ++i) {
    TStatement* st = exec->GetStatement(i);
    if (st->Typ != TStatType::stComment && st->Typ != TStatType::st_Commit) listed.push_back(st);
  }
  ASSERT_FALSE(listed.empty());
  ASSERT_EQ(model.rowCount(), static_cast<int>(listed.size()));
  // The first statement is focused; its line is shown and lit in the memo.
  ASSERT_EQ(panel.FocusedStatement(), listed.front());
  EXPECT_EQ(form->findChild<QLabel*>("LabelLine")->text(), QString("Line: %1").arg(listed.front()->Line + 1));
  int line = -1, index = -1;
  form->UpdMemo->getCursorPosition(&line, &index);
  EXPECT_EQ(line, listed.front()->Line);
  // Every statement's Line points at its own text in the memo.
  for (TStatement* st : listed) {
    ASSERT_FALSE(st->Text.empty());
    // The memo's line may end with the terminator.
    EXPECT_TRUE(form->UpdMemo->text(st->Line).trimmed().startsWith(QString::fromStdString(st->Text.front()).trimmed()))
        << st->Line;
  }

  // The view command cycles the views and keeps the focused statement.
  TStatement* second = listed[1];
  ASSERT_TRUE(panel.FocusStatement(second));
  const std::set<QString> kinds = {"Domains", "Tables", "Views", "Procedures", "Exceptions", "Generators",
                                   "Indices", "Primary keys", "Foreign keys", "Functions", "Triggers",
                                   "Unique constraints", "Check constraints", "Roles", "Grants", "Other..."};
  panel.CmdStatSeqTree->trigger();
  EXPECT_EQ(panel.Mode(), 1);
  EXPECT_EQ(panel.FocusedStatement(), second);
  QStringList groups;
  for (int r = 0; r < model.rowCount(); ++r) groups << model.index(r, 0).data().toString();
  for (const QString& group : groups) EXPECT_TRUE(kinds.contains(group)) << group.toStdString();
  EXPECT_TRUE(groups.contains("Tables"));
  QStringList sorted = groups;
  sorted.sort(Qt::CaseSensitive);
  EXPECT_EQ(groups, sorted);

  panel.CmdStatSeqTree->trigger();  // 2: actions, then kinds
  QStringList actions;
  for (int r = 0; r < model.rowCount(); ++r) actions << model.index(r, 0).data().toString();
  EXPECT_TRUE(actions.contains("CREATE:"));
  for (const QString& action : actions)
    EXPECT_TRUE(action.endsWith(':') || action == "Other...") << action.toStdString();
  panel.CmdStatSeqTree->trigger();  // 3
  panel.CmdStatSeqTree->trigger();  // 4: no statement has failed
  EXPECT_EQ(panel.Mode(), 4);
  EXPECT_EQ(model.rowCount(), 0);
  panel.CmdStatSeqTree->trigger();
  EXPECT_EQ(panel.Mode(), 0);

  // Disable and enable the focused statement.
  ASSERT_TRUE(panel.FocusStatement(second));
  EXPECT_TRUE(panel.CmdItemDisable->isEnabled());
  EXPECT_FALSE(panel.CmdItemEnable->isEnabled());
  panel.CmdItemDisable->trigger();
  EXPECT_TRUE(second->Disabled);
  EXPECT_TRUE(panel.CmdItemEnable->isEnabled());
  panel.CmdItemEnable->trigger();
  EXPECT_FALSE(second->Disabled);

  // The next compare lets go of the statements before it frees them.
  ok = RunToEnd(form->CmdCompare);
  EXPECT_TRUE(ok);
  EXPECT_EQ(model.rowCount(), static_cast<int>(listed.size()));
}

TEST_F(ResultViewsTest, TheStatementTreesViewIsKeptInTheSettings) {
  settings->WriteInteger("Common", "UpdateTreeMode", 2);
  MakeWindow(/*spy=*/false);
  TUpdateScriptPanel& panel = *Views().UpdatePanel;
  EXPECT_EQ(panel.Mode(), 2);
  EXPECT_EQ(panel.CmdStatSeqTree->text(), "Actions: DB-objects");
  panel.CmdStatSeqTree->trigger();
  form.reset();  // the window writes its settings as it closes
  EXPECT_EQ(settings->ReadInteger("Common", "UpdateTreeMode", -1), 3);
  MakeWindow(/*spy=*/false);
  EXPECT_EQ(Views().UpdatePanel->Mode(), 3);
}

// Every listed statement's Line points at its first text line in the memo.
void ExpectLinesInStep(TCustomSQLExec& exec, QsciScintilla& memo) {
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    const TStatement* st = exec.GetStatement(i);
    if (st->Disabled || st->Text.empty() || st->Typ == TStatType::st_Commit) continue;
    EXPECT_TRUE(memo.text(st->Line).trimmed().startsWith(QString::fromStdString(st->Text.front()).trimmed()))
        << "statement " << i << " at line " << st->Line;
  }
}

TEST_F(ResultViewsTest, EditsMovesAndSavesKeepTheMemoInStep) {
  CompareScripts(QLN_EXAMPLES_DIR "/master.sql", QLN_EXAMPLES_DIR "/target.sql");
  ASSERT_TRUE(ok);
  TUpdateScriptPanel& panel = *Views().UpdatePanel;
  TCustomSQLExec& exec = *panel.Exec();
  QsciScintilla& memo = *form->UpdMemo;
  ExpectLinesInStep(exec, memo);

  // An edit from n to n + 2 lines moves every later statement by 2.
  TStatement* first = panel.FocusedStatement();
  ASSERT_NE(first, nullptr);
  std::map<const TStatement*, int> before;
  for (int i = 0; i < exec.StatementsCount(); ++i) before[exec.GetStatement(i)] = exec.GetStatement(i)->Line;
  std::vector<std::string> text = first->Text;
  text.insert(text.begin() + 1, {"/* one */", "/* two */"});
  panel.EditFocused(text);
  EXPECT_EQ(first->Text, text);
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    const TStatement* st = exec.GetStatement(i);
    EXPECT_EQ(st->Line, before[st] + (st->Line > first->Line ? 2 : 0));
  }
  ExpectLinesInStep(exec, memo);
  EXPECT_EQ(memo.text(first->Line + 1).trimmed(), "/* one */");
  EXPECT_TRUE(Views().CmdUpdScriptSave->isEnabled());

  // Moves exchange two statements and leave every Line at its text.
  const int last = panel.TreeView()->model()->rowCount() - 1;
  ASSERT_GT(last, 1);
  panel.TreeView()->setCurrentIndex(panel.TreeView()->model()->index(last, 0));
  TStatement* moved = panel.FocusedStatement();
  const int at = exec.IndexOf(moved);
  ASSERT_TRUE(panel.MoveFocused(true));
  EXPECT_LT(exec.IndexOf(moved), at);
  EXPECT_EQ(panel.FocusedStatement(), moved);
  ExpectLinesInStep(exec, memo);
  ASSERT_TRUE(panel.MoveFocused(false));
  EXPECT_EQ(exec.IndexOf(moved), at);
  ExpectLinesInStep(exec, memo);
  // No move in another view.
  panel.SetMode(1);
  ASSERT_TRUE(panel.FocusStatement(moved));
  EXPECT_FALSE(panel.MoveFocused(true));
  EXPECT_EQ(exec.IndexOf(moved), at);
  panel.SetMode(0);

  // Save: the text encoding's byte-order mark first; no file name, a message.
  const struct {
    const char* Encoding;
    QByteArray Mark;
  } saves[] = {{"Unicode", QByteArray("\xFF\xFE", 2)}, {"UTF8", QByteArray("\xEF\xBB\xBF", 3)}};
  for (const auto& save : saves) {
    const int item = form->cbEncode->findText(save.Encoding);
    ASSERT_GE(item, 0) << save.Encoding;
    form->cbEncode->setCurrentIndex(item);
    form->EditFileNameUpd->setText(PathOf(QString("saved-%1.sql").arg(save.Encoding)));
    ASSERT_TRUE(Views().SaveUpdateScript());
    QFile file(PathOf(QString("saved-%1.sql").arg(save.Encoding)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith(save.Mark)) << save.Encoding;
  }
  EXPECT_FALSE(Views().CmdUpdScriptSave->isEnabled());
  form->EditFileNameUpd->clear();
  EXPECT_FALSE(Views().SaveUpdateScript());
  EXPECT_THAT(prompter.Shown().back(), HasSubstr("Update-script: File name is empty..."));
}

TEST_F(ResultViewsTest, LoadScriptSwitchesTheExecutorOnlyOnceAFileIsChosen) {
  CompareScripts(QLN_EXAMPLES_DIR "/master.sql", QLN_EXAMPLES_DIR "/target.sql");
  ASSERT_TRUE(ok);
  TUpdateScriptPanel& panel = *Views().UpdatePanel;
  TCustomSQLExec* compared = panel.Exec();
  const int rows = panel.TreeView()->model()->rowCount();

  // No alias to run on: the message, nothing else.
  form->ComboTreeSc->SetFocusedNode(nullptr);
  bool asked = false;
  EXPECT_FALSE(Views().LoadScript([&] {
    asked = true;
    return QString();
  }));
  EXPECT_FALSE(asked);
  EXPECT_THAT(prompter.Shown().back(), HasSubstr("Please select database to script executing..."));

  TDBInfoData alias;
  alias.ID = 3;
  alias.DbAlias = alias.Caption = "Scratch";
  alias.DbPath = PathOf("scratch.fdb").toStdString();
  shell->Aliases.Add(nullptr, alias);
  form->SyncComboBoxes();
  form->ComboTreeSc->SetFocusedNode(form->ComboTreeSc->Tree().First());
  ASSERT_NE(form->ComboTreeSc->FocusedData(), nullptr);

  // Cancel: the engine and the trees keep the compared script.
  EXPECT_FALSE(Views().LoadScript([] { return QString(); }));
  EXPECT_EQ(shell->DataMod->Quillon.SQLExec(), compared);
  EXPECT_EQ(panel.Exec(), compared);
  EXPECT_EQ(panel.TreeView()->model()->rowCount(), rows);

  WriteText("loaded.sql", "CREATE TABLE X (A INTEGER);\nCREATE TABLE Y (B INTEGER);\n");
  ASSERT_TRUE(Views().LoadScript([this] { return PathOf("loaded.sql"); }));
  TCustomSQLExec* loaded = shell->DataMod->Quillon.SQLExec();
  EXPECT_EQ(panel.Exec(), loaded);
  EXPECT_EQ(panel.Mode(), 0);
  EXPECT_EQ(panel.TreeView()->model()->rowCount(), 2);
  EXPECT_THAT(form->UpdMemo->text().toStdString(), HasSubstr("CREATE TABLE Y"));
  ExpectLinesInStep(*loaded, *form->UpdMemo);
}

TEST_F(ResultViewsTest, ExtractSeparateFilesWritesOneFilePerObjectAlsoWithoutShowMetadata) {
  MakeWindow(/*spy=*/false);
  form->findChild<QComboBox*>("cbDbScM")->setCurrentIndex(kSourceScript);
  form->findChild<QComboBox*>("cbDbScT")->setCurrentIndex(kSourceScript);
  form->Master.FileName->setText(QLN_EXAMPLES_DIR "/master.sql");
  form->Target.FileName->setText(QLN_EXAMPLES_DIR "/target.sql");
  shell->State.ShowMetadata = false;
  const QString folder = PathOf("separate");
  ASSERT_TRUE(QDir().mkpath(folder));
  bool ended = false, result = false;
  QObject::connect(form.get(), &TIBDBForm::RunEnded, [&](bool ok) {
    ended = true;
    result = ok;
  });
  Views().ExtractSeparate(folder);
  ASSERT_TRUE(PumpUntil([&] { return ended; }));
  EXPECT_TRUE(result);
  const QStringList files = QDir(folder).entryList(QDir::Files);
  EXPECT_TRUE(files.contains("table_ORDERS_body.sql")) << files.join(", ").toStdString();
  EXPECT_GT(files.size(), 5);
  EXPECT_TRUE(LogShows("< Extracting finished! >"));

  // A folder that is not there: the message, no run.
  Views().ExtractSeparate(PathOf("no-such-folder"));
  EXPECT_TRUE(PumpUntil([&] { return !form->Running(); }));
  EXPECT_THAT(prompter.Shown().back(), HasSubstr("Directory not exists: "));
}

// ---- Live: the examples' target as an embedded Firebird database

class LiveResultViewsTest : public ResultViewsTest {
 protected:
  void SetUp() override {
    ResultViewsTest::SetUp();
    if (!IsqlInstalled()) GTEST_SKIP() << "isql-fb is not installed";
    target_db = PathOf("target.fdb").toStdString();
    const std::string error = BuildDatabaseWithIsql(QLN_EXAMPLES_DIR "/target.sql", target_db);
    ASSERT_EQ(error, "");
  }

  // The master from its script, the target from the database's alias.
  void CompareWithTarget() {
    MakeWindow(/*spy=*/false);
    TDBInfoData alias;
    alias.ID = 7;
    alias.DbAlias = alias.Caption = "Target";
    alias.DbPath = target_db;
    // The embedded engine is Firebird 3: the script alters no system table.
    alias.SetDatabaseType(TDatabaseType::dbInterBase);
    alias.ServerVersion = static_cast<std::int32_t>(TIBSQLServerVersionType::st_Firebird_30);
    alias.UserName = "SYSDBA";
    alias.Password = "masterkey";
    shell->Aliases.Add(nullptr, alias);
    form->SyncComboBoxes();
    form->Target.Alias->SetFocusedNode(form->Target.Alias->Tree().First());
    form->findChild<QComboBox*>("cbDbScM")->setCurrentIndex(kSourceScript);
    form->findChild<QComboBox*>("cbDbScT")->setCurrentIndex(0);
    form->Master.FileName->setText(QLN_EXAMPLES_DIR "/master.sql");
    ok = RunToEnd(form->CmdCompare);
  }

  std::string target_db;
};

TEST_F(LiveResultViewsTest, F9UpdatesTheTargetAndF8RunsOneStatement) {
  CompareWithTarget();
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ObjectNode("Tables", "ORDERS").isValid());
  TUpdateScriptPanel& panel = *Views().UpdatePanel;
  ASSERT_NE(panel.Exec(), nullptr);

  // F8: the focused statement alone; the focus moves on.
  TStatement* first = panel.FocusedStatement();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(RunToEnd(panel.CmdExecuteStatement));
  EXPECT_TRUE(first->ErrMsg.empty()) << first->ErrMsg;
  EXPECT_NE(panel.FocusedStatement(), first);

  // Recompare, then F9 runs the whole script; the update gauge ends full.
  ok = RunToEnd(form->CmdCompare);
  ASSERT_TRUE(ok);
  const bool updated = RunToEnd(form->CmdExecuteScript);
  std::string failed;
  for (int i = 0; i < panel.WrnTree()->topLevelItemCount(); ++i)
    failed += panel.WrnTree()->topLevelItem(i)->text(0).toStdString() + "\n";
  EXPECT_TRUE(updated) << failed;
  EXPECT_EQ(form->GaugeUpd->value(), form->GaugeUpd->maximum());
  EXPECT_EQ(panel.WrnTree()->topLevelItemCount() > 0, !panel.WrnTree()->isHidden());

  ok = RunToEnd(form->CmdCompare);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(LogShows("No differences encountered"));
}

}  // namespace
}  // namespace qln::test
