// The object tree's view on models built in code: focus fills the grid,
// "Show differences only" rebuilds, a description trails its definition,
// "Expand all" and "Collapse all" open and close every node.
#include "app/gui/object_tree.h"

#include <algorithm>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QLabel>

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

  tree.setCurrentIndex(changed);
  TDiffRowsModel& rows = *grid.Rows();
  EXPECT_TRUE(rows.Text1().contains("NEW_COL"));
  EXPECT_FALSE(rows.Text2().contains("NEW_COL"));
  // The description closes the master's side as a comment block.
  EXPECT_TRUE(rows.Text1().endsWith("/*\r\nKept for years\r\n*/\r\n"));
  EXPECT_GT(rows.Diff().Count(), 0);

  tree.setCurrentIndex(Find(model, "Tables"));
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
  tree.setCurrentIndex(Find(model, "A"));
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
  EXPECT_EQ(model.Node(tree.currentIndex())->Obj, b);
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

// The rows the view shows, walking down from the first.
std::vector<QModelIndex> ShownRows(const QTreeView& tree) {
  std::vector<QModelIndex> rows;
  for (QModelIndex at = tree.model()->index(0, 0); at.isValid(); at = tree.indexBelow(at)) rows.push_back(at);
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

}  // namespace
}  // namespace qln
