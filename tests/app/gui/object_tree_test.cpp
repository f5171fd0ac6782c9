// The object tree's view on models built in code: focus fills the grid,
// "Show differences only" rebuilds, a description trails its definition.
#include "app/gui/object_tree.h"

#include <QAction>

#include <gtest/gtest.h>

#include "app/gui/diff_grid.h"
#include "core/model/model_builder.h"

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

}  // namespace
}  // namespace qln
