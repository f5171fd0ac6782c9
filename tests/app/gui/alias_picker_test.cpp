/*
 * Tests the alias combo with its drop-down tree, and the item model for such trees. The combo
 * tests fill a small tree by hand or load it from a stored alias file, move the focus by name,
 * mouse or keyboard, and read it back through FocusedNode, FocusedData and Text. The model tests
 * need no combo and run under Qt's model tester. Selecting by name and picking by hand pass over
 * folders, while the focus set by a load may land on one.
 */
#include "app/gui/alias_picker.h"

#include <set>

#include <QAbstractItemModelTester>
#include <QFont>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "app/core/alias_records.h"

#include "app/core/alias_store.h"
#include "app/core/scripted_prompter.h"
#include "app/gui/alias_tree_model.h"
#include "app/test_home.h"

namespace qln {
namespace {

using test::Record;

// A folder "Sales" holding an alias "Sales", and an alias "sales" at the root.
void FillSales(TAliasComboTree& combo) {
  TAliasTree& tree = combo.Tree();
  // The second number repeats the ID of the node passed to Add, or 0 at the root; the final true
  // makes a folder.
  TAliasNode* folder = tree.Add(nullptr, Record(1, 0, "Sales", true));
  tree.Add(folder, Record(2, 1, "Sales"));
  tree.Add(folder, Record(3, 1, "Archive"));
  tree.Add(nullptr, Record(4, 0, "sales"));
  // The nodes go straight into the combo's tree, so the combo is told once, after the last one.
  combo.TreeChanged();
}

TEST(AliasPickerTest, SelectNeverFocusesAFolderAndComparesCase) {
  TAliasComboTree combo;
  FillSales(combo);
  // The folder comes first in the tree, so a search by name alone would stop at ID 1.
  EXPECT_TRUE(SelectComboTreeAlias(combo, "Sales"));
  ASSERT_NE(combo.FocusedData(), nullptr);
  EXPECT_EQ(combo.FocusedData()->ID, 2);  // the alias, not the folder of the same name
  EXPECT_EQ(combo.Text(), "Sales");
  EXPECT_TRUE(SelectComboTreeAlias(combo, "sales"));
  EXPECT_EQ(combo.FocusedData()->ID, 4);
  EXPECT_FALSE(SelectComboTreeAlias(combo, "SALES"));
  EXPECT_EQ(combo.FocusedData()->ID, 4);  // no match keeps the current node
}

TEST(AliasPickerTest, TheUserOpensFoldersAndPicksAliases) {
  TAliasComboTree combo;
  FillSales(combo);
  combo.show();
  int changes = 0;
  QObject::connect(&combo, &TAliasComboTree::FocusedChanged, [&] { ++changes; });
  combo.ShowPopup();
  ASSERT_TRUE(combo.PopupVisible());
  QTreeView* view = combo.PopupView();
  const QModelIndex folder = view->model()->index(0, 0);
  EXPECT_FALSE(view->model()->flags(folder) & Qt::ItemIsSelectable);

  // visualRect gives viewport coordinates, so the click must go to the viewport and not to the
  // view.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(folder).center());
  EXPECT_EQ(combo.FocusedNode(), nullptr);  // a folder is never picked
  EXPECT_TRUE(view->isExpanded(folder));
  EXPECT_TRUE(combo.PopupVisible());

  // Row 1 in the folder is "Archive"; it has a rectangle to click only because the click above
  // expanded the folder.
  const QModelIndex archive = view->model()->index(1, 0, folder);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(archive).center());
  ASSERT_NE(combo.FocusedData(), nullptr);
  EXPECT_EQ(combo.FocusedData()->DbAlias, "Archive");
  EXPECT_FALSE(combo.PopupVisible());
  EXPECT_EQ(changes, 1);

  combo.ShowPopup();
  // Root row 1 is "sales", ID 4. Making it current only moves the view's cursor; the Return key
  // does the picking.
  view->setCurrentIndex(view->model()->index(1, 0));
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(combo.FocusedData()->ID, 4);
}

class LoadComboTreeAliasesTest : public test::ProgramFolderTest {};

TEST_F(LoadComboTreeAliasesTest, FillsFromTheAliasFileAndFocusesTheFirstNode) {
  TAliasTree stored;
  TAliasNode* folder = stored.Add(nullptr, Record(1, 0, "Prod", true));
  stored.Add(folder, Record(2, 1, "orders"));
  stored.Add(nullptr, Record(3, 0, "local"));
  ASSERT_TRUE(TDbManager().SaveAliases(stored));

  TAliasComboTree combo;
  LoadComboTreeAliases(combo);
  ASSERT_NE(combo.FocusedNode(), nullptr);
  EXPECT_EQ(combo.FocusedData()->DbAlias, "Prod");  // the first node, a folder here
  // The count takes in the folder as well as the two aliases.
  EXPECT_EQ(combo.Tree().Count(), 3u);
  EXPECT_TRUE(SelectComboTreeAlias(combo, "orders"));
  EXPECT_EQ(combo.FocusedNode()->Parent()->Data.DbAlias, "Prod");
}

TEST_F(LoadComboTreeAliasesTest, AnUnreadableFileIsReportedAndLeavesNothingFocused) {
  // The prompter is handed to nobody; it has to exist before the load to catch the message.
  test::ScriptedPrompter prompter;
  QFile f(PathOf("Qlnsetup.cfg"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The explicit size keeps the seven zero bytes; without it the array would end at the first of
  // them.
  f.write(QByteArray("\x0F\0\0\0\0\0\0\0", 8));  // version 15
  f.close();
  TAliasComboTree combo;
  LoadComboTreeAliases(combo);
  EXPECT_EQ(combo.FocusedNode(), nullptr);
  EXPECT_EQ(combo.Text(), "");
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_EQ(prompter.Shown()[0], "Unknown version for file: " + PathOf("Qlnsetup.cfg").toStdString());
}

TEST(AliasTreeModelTest, PassesTheModelChecks) {
  TAliasTree tree;
  TAliasNode* folder = tree.Add(nullptr, Record(1, 0, "f", true));
  TAliasNode* inner = tree.Add(folder, Record(2, 1, "g", true));
  tree.Add(inner, Record(3, 2, "a"));
  tree.Add(nullptr, Record(4, 0, "b"));
  TAliasTreeModel model(&tree, /*folders_selectable=*/true);
  // The tester follows the model's signals from here on, so the Reset below is checked too; Fatal
  // ends the program at the first broken rule.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.rowCount(), 2);
  const QModelIndex f = model.index(0, 0);
  EXPECT_EQ(model.NodeForIndex(model.index(0, 0, model.index(0, 0, f))), inner->Children()[0].get());
  EXPECT_TRUE(model.flags(f) & Qt::ItemIsSelectable);
  EXPECT_EQ(model.data(f, Qt::DisplayRole), "f");
  // The tree is changed without the model's knowledge; Reset makes it read the tree again, and the
  // root rows go from 2 to 3.
  tree.Add(nullptr, Record(5, 0, "c"));
  model.Reset();
  EXPECT_EQ(model.rowCount(), 3);
}

TEST(AliasTreeModelTest, OnlyAliasesHaveCheckBoxes) {
  TAliasTree tree;
  TAliasNode* folder = tree.Add(nullptr, Record(1, 0, "f", true));
  TAliasNode* alias = tree.Add(folder, Record(2, 1, "a"));
  std::set<const TAliasNode*> checked;
  TAliasTreeModel model(&tree, /*folders_selectable=*/true);
  // The model writes into the test's own set, so a check made through setData can be read from the
  // set directly.
  model.SetCheckedSet(&checked);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QModelIndex f = model.IndexForNode(folder), a = model.IndexForNode(alias);
  EXPECT_FALSE(model.flags(f) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(model.setData(f, Qt::Checked, Qt::CheckStateRole));
  // An invalid value means no check box at all, unlike Unchecked, which draws an empty one.
  EXPECT_FALSE(model.data(f, Qt::CheckStateRole).isValid());
  EXPECT_EQ(model.data(a, Qt::CheckStateRole), Qt::Unchecked);
  EXPECT_TRUE(model.setData(a, Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(checked.contains(alias));
  EXPECT_TRUE(model.data(a, Qt::FontRole).value<QFont>().bold());
}

}  // namespace
}  // namespace qln
