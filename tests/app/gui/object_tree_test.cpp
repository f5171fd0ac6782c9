// The object tree's view on models built in code: focus fills the grid,
// "Show differences only" rebuilds, a description trails its definition,
// "Expand all" and "Collapse all" open and close every node.
#include "app/gui/object_tree.h"

#include <algorithm>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include "app/core/profile_data.h"
#include "app/core/qt_text.h"
#include "app/gui/diff_grid.h"
#include "app/gui/obj_prop_dlg.h"
#include "core/model/model_builder.h"
#include "page_driver.h"

namespace qln {
namespace {

QModelIndex Find(const QAbstractItemModel& model, const QString& text, const QModelIndex& parent = {}) {
  for (int r = 0; r < model.rowCount(parent); ++r) {
    const QModelIndex index = model.index(r, 0, parent);
    if (index.data().toString() == text) return index;
    if (const QModelIndex below = Find(model, text, index); below.isValid()) return below;
  }
  return {};
}

TEST(ObjectTree, FocusFillsTheGridAndAGroupEmptiesIt) {
  test::TComparePair p;
  p.Master.Table("SAME", {"ID"});
  p.Target.Table("SAME", {"ID"});
  p.Master.Table("CHANGED", {"ID", "NEW_COL"});
  p.Target.Table("CHANGED", {"ID"});
  p.Master.Objs().GetTable("CHANGED")->Description = "Kept for years";
  p.Pair();

  TDiffGrid grid;
  TVTDataTree tree;
  tree.SetDiffGrid(&grid);
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs());
  TObjectTreeModel& model = *tree.Model();
  const QModelIndex changed = Find(model, "CHANGED");
  ASSERT_TRUE(changed.isValid());
  EXPECT_EQ(changed.data(TObjectTreeModel::StateRole).toInt(), csDifferent);

  tree.FocusNode(model.Node(changed));
  TDiffRowsModel& rows = *grid.Rows();
  EXPECT_TRUE(rows.Text1().contains("NEW_COL"));
  EXPECT_FALSE(rows.Text2().contains("NEW_COL"));
  // The description closes the master's side as a comment block.
  EXPECT_TRUE(rows.Text1().endsWith("/*\r\nKept for years\r\n*/\r\n"));
  EXPECT_GT(rows.Diff().Count(), 0);

  tree.FocusNode(model.Node(Find(model, "Tables")));
  EXPECT_TRUE(rows.Source1().isEmpty());
  EXPECT_TRUE(rows.Source2().isEmpty());
  EXPECT_EQ(rows.Diff().Count(), 0);

  // "Show differences only": the equal table goes, the changed one stays.
  tree.ShowDiffAction()->setChecked(true);
  EXPECT_FALSE(Find(model, "SAME").isValid());
  EXPECT_TRUE(Find(model, "CHANGED").isValid());
  tree.ShowDiffAction()->setChecked(false);
  EXPECT_TRUE(Find(model, "SAME").isValid());

  // Expand all: every node shown, each drawn by the delegate.
  tree.ExpandAllAction()->trigger();
  EXPECT_TRUE(tree.isExpanded(Find(model, "Tables")));
  tree.resize(300, 400);
  tree.grab();
  tree.CollapseAllAction()->trigger();
  EXPECT_FALSE(tree.isExpanded(Find(model, "Tables")));
}

TEST(ObjectTree, PropertiesLinksTheFocusedTableByHand) {
  test::TComparePair p;
  p.Master.Table("A", {"ID", "NAME"});
  p.Target.Table("B", {"ID", "NAME"});
  p.Master.Table("C", {"ID"});
  p.Target.Table("C", {"ID"});
  p.Pair();
  TDbObj* a = p.Master.Objs().GetTable("A");
  TDbObj* b = p.Target.Objs().GetTable("B");

  TVTDataTree tree;
  tree.resize(300, 400);
  tree.show();
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs());
  TObjectTreeModel& model = *tree.Model();
  tree.expand(Find(model, "Tables"));
  tree.FocusNode(model.Node(Find(model, "A")));
  // Without a profile the links have nowhere to be kept: no dialog.
  EXPECT_FALSE(test::PlayDialog<TObjPropDlg>(tree.PropertiesAction(), [](TObjPropDlg& d) { d.reject(); }));

  TProfileData profile;
  model.Tree().ProfileData = &profile;
  // Cancel changes nothing.
  ASSERT_TRUE(test::PlayDialog<TObjPropDlg>(tree.PropertiesAction(), [](TObjPropDlg& d) {
    d.EditName()->setCurrentIndex(1);
    d.reject();
  }));
  EXPECT_EQ(a->RefObj(), nullptr);
  EXPECT_EQ(model.rowCount(Find(model, "Tables")), 3);

  ASSERT_TRUE(test::PlayDialog<TObjPropDlg>(tree.PropertiesAction(), [&](TObjPropDlg& d) {
    EXPECT_EQ(d.findChild<QLabel*>("LabelName")->text(), "Select reference for table:");
    EXPECT_EQ(d.findChild<QLabel*>("LabelName1")->text(), ToQString(a->ObjFullName()));
    EXPECT_EQ(d.EditName()->currentText(), " < None >");
    d.EditName()->setCurrentText(ToQString(b->ObjFullName()));
    d.accept();
  }));
  EXPECT_EQ(a->RefObj(), b);
  const QModelIndex tables = Find(model, "Tables");
  EXPECT_EQ(model.rowCount(tables), 2);
  EXPECT_TRUE(tree.isExpanded(tables));  // the change keeps what was open
  EXPECT_EQ(tree.Rows()->Node(tree.currentIndex())->Obj, b);
  EXPECT_EQ(profile.CompCfg.size(), 1u);

  // A double click on the pair: its partner is chosen; " < None >" splits it.
  const QModelIndex pair = tree.currentIndex();
  const bool played =
      test::PlayDialog<TObjPropDlg>([&] { emit tree.doubleClicked(pair); },
                                    [&](TObjPropDlg& d) {
                                      EXPECT_EQ(d.EditName()->currentText(), ToQString(a->ObjFullName()));
                                      d.EditName()->setCurrentIndex(0);
                                      d.accept();
                                    });
  ASSERT_TRUE(played);
  EXPECT_EQ(a->RefObj(), nullptr);
  EXPECT_EQ(model.rowCount(Find(model, "Tables")), 3);
  EXPECT_TRUE(profile.CompCfg.empty());

  // Exclude all ghosts every node that can be excluded; Include all undoes it.
  tree.ExcludeAllAction()->trigger();
  EXPECT_TRUE(Find(model, "C").data(TObjectTreeModel::ExcludedRole).toBool());
  EXPECT_TRUE(p.Master.Objs().GetTable("C")->CompExclude);
  tree.IncludeAllAction()->trigger();
  EXPECT_FALSE(Find(model, "C").data(TObjectTreeModel::ExcludedRole).toBool());
  EXPECT_TRUE(profile.CompCfg.empty());
}

// Every index of the model below `parent`, depth first: the rows a fully
// expanded view shows, in its order.
void TreeOrder(const QAbstractItemModel& model, const QModelIndex& parent, std::vector<QModelIndex>& order) {
  for (int r = 0; r < model.rowCount(parent); ++r) {
    const QModelIndex child = model.index(r, 0, parent);
    order.push_back(child);
    TreeOrder(model, child, order);
  }
}

// The rows the view shows, top down, as the tree model's indexes.
std::vector<QModelIndex> ShownRows(const TVTDataTree& tree) {
  std::vector<QModelIndex> rows;
  for (int row = 0; row < tree.Rows()->rowCount(); ++row)
    rows.push_back(tree.Model()->IndexOf(tree.Rows()->Node(tree.Rows()->index(row))));
  return rows;
}

TEST(ObjectTree, ExpandAllOpensEveryNodeWithChildrenAndCollapseAllEveryOne) {
  test::TComparePair p;
  p.Master.Table("T1", {"ID", "NAME"});
  p.Target.Table("T1", {"ID"});
  p.Master.Table("T2", {"ID"});
  p.Target.Table("T2", {"ID"});
  for (test::TModelBuilder* side : {&p.Master, &p.Target}) {
    TDbObj& view = side->View("V1", "SELECT ID FROM T1");
    side->Uses(view, *side->Objs().GetTable("T1"), "ID");
  }
  p.Pair();
  TVTDataTree tree;
  tree.resize(300, 400);
  tree.show();
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs());
  const TObjectTreeModel& model = *tree.Model();
  std::vector<QModelIndex> all;
  TreeOrder(model, {}, all);
  // Nodes with children three levels down (a field's dependencies), leaves beside them.
  ASSERT_TRUE(std::any_of(all.begin(), all.end(), [&](const QModelIndex& index) {
    return model.rowCount(index) > 0 && index.parent().parent().parent().isValid();
  }));

  for (int round = 0; round < 2; ++round) {
    tree.ExpandAllAction()->trigger();
    for (const QModelIndex& index : all) {
      const bool inner = model.rowCount(index) > 0;
      EXPECT_EQ(tree.isExpanded(index), inner) << index.data().toString().toStdString();
      EXPECT_EQ((model.flags(index) & Qt::ItemNeverHasChildren) != 0, !inner);
    }
    EXPECT_EQ(ShownRows(tree), all) << round;

    tree.CollapseAllAction()->trigger();
    for (const QModelIndex& index : all) EXPECT_FALSE(tree.isExpanded(index));
    EXPECT_EQ(ShownRows(tree).size(), static_cast<std::size_t>(model.rowCount())) << round;
  }
}

// Opening and closing one node by hand, as in a tree: a click on the mark, a
// double click, Right/Left/+/-/*. Each opening inserts the node's shown rows
// (those of nodes below it left open included) in one range, each closing
// removes them in one.
TEST(ObjectTree, NodesOpenAndCloseByMouseAndKeysAsInATree) {
  test::TComparePair p;
  p.Master.Table("T1", {"ID", "NAME"});
  p.Target.Table("T1", {"ID"});
  p.Master.Table("T2", {"ID"});
  p.Target.Table("T2", {"ID"});
  p.Pair();
  TVTDataTree tree;
  tree.resize(300, 400);
  tree.show();
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs());
  const TObjectTreeModel& model = *tree.Model();
  const QModelIndex tables = Find(model, "Tables"), t1 = Find(model, "T1");
  const QModelIndex t1_fields = model.index(0, 0, t1);
  ASSERT_EQ(t1_fields.data().toString(), "Fields");
  std::vector<QModelIndex> all;
  TreeOrder(model, {}, all);
  ASSERT_EQ(ShownRows(tree).size(), static_cast<std::size_t>(model.rowCount()));

  QSignalSpy inserted(tree.Rows(), &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(tree.Rows(), &QAbstractItemModel::rowsRemoved);
  const auto shown_count = [&] { return static_cast<int>(ShownRows(tree).size()); };
  // The mark sits in the indentation step before the caption.
  const auto mark = [&](const QModelIndex& index) {
    const QModelIndex row = tree.IndexOf(model.Node(index));
    const int step = tree.style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, &tree);
    return QPoint(tree.visualRect(row).left() + row.data(TObjectTreeModel::DepthRole).toInt() * step + step / 2,
                  tree.visualRect(row).center().y());
  };

  // A click on the mark opens "Tables" and moves no focus.
  const int closed = shown_count();
  const QModelIndex focus_before = tree.currentIndex();
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, mark(tables));
  EXPECT_TRUE(tree.isExpanded(tables));
  ASSERT_EQ(inserted.size(), 1);
  EXPECT_EQ(inserted[0][2].toInt() - inserted[0][1].toInt() + 1, model.rowCount(tables));
  EXPECT_EQ(shown_count(), closed + model.rowCount(tables));
  EXPECT_EQ(tree.currentIndex(), focus_before);

  // Keys on T1: Right opens it, Right again steps into "Fields", Left steps
  // out, "-" closes, "*" opens everything below.
  tree.FocusNode(model.Node(t1));
  QTest::keyClick(&tree, Qt::Key_Right);
  EXPECT_TRUE(tree.isExpanded(t1));
  QTest::keyClick(&tree, Qt::Key_Right);
  EXPECT_EQ(tree.Rows()->Node(tree.currentIndex()), model.Node(t1_fields));
  QTest::keyClick(&tree, Qt::Key_Left);
  EXPECT_EQ(tree.Rows()->Node(tree.currentIndex()), model.Node(t1));
  QTest::keyClick(&tree, Qt::Key_Minus);
  EXPECT_FALSE(tree.isExpanded(t1));
  QTest::keyClick(&tree, Qt::Key_Asterisk);
  EXPECT_TRUE(tree.isExpanded(t1));
  EXPECT_TRUE(tree.isExpanded(t1_fields));
  const int t1_open = shown_count();
  EXPECT_EQ(t1_open, closed + model.rowCount(tables) + 1 + model.rowCount(t1_fields));

  // Closing "Tables" removes T1's open rows with it, in one range; opening it
  // brings them back in one.
  removed.clear();
  inserted.clear();
  tree.FocusNode(model.Node(tables));
  QTest::keyClick(&tree, Qt::Key_Minus);
  EXPECT_FALSE(tree.isExpanded(tables));
  ASSERT_EQ(removed.size(), 1);
  EXPECT_EQ(shown_count(), closed);
  QTest::keyClick(&tree, Qt::Key_Plus);
  ASSERT_EQ(inserted.size(), 1);
  EXPECT_EQ(shown_count(), t1_open);

  // Left on an open node closes it; on a closed one it goes to the parent.
  tree.FocusNode(model.Node(t1));
  QTest::keyClick(&tree, Qt::Key_Left);
  EXPECT_FALSE(tree.isExpanded(t1));
  EXPECT_TRUE(tree.isExpanded(t1_fields));  // remembered for the next opening
  QTest::keyClick(&tree, Qt::Key_Left);
  EXPECT_EQ(tree.Rows()->Node(tree.currentIndex()), model.Node(tables));

  // A double click on a node opens or closes it.
  const QModelIndex t2 = Find(model, "T2");
  const QPoint caption = tree.visualRect(tree.IndexOf(model.Node(t2))).center();
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, caption);
  EXPECT_TRUE(tree.isExpanded(t2));
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, caption);
  EXPECT_FALSE(tree.isExpanded(t2));

  // The rows shown are the tree's rows in tree order, those under closed nodes left out.
  std::vector<QModelIndex> expected;
  for (const QModelIndex& index : all) {
    bool hidden = false;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) hidden = hidden || !tree.isExpanded(up);
    if (!hidden) expected.push_back(index);
  }
  EXPECT_EQ(ShownRows(tree), expected);
}

}  // namespace
}  // namespace qln
