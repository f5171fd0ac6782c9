// The object tree at scale: thousands of tables with their fields, every one
// shown by "Expand all", and still no widget per item; every index the view
// walks through leads back to its node.
#include "app/gui/object_tree.h"

#include <string>

#include <QAction>

#include <gtest/gtest.h>

#include "app/gui/diff_grid.h"
#include "core/model/model_builder.h"

namespace qln {
namespace {

// The size the window is meant to stay usable at; about 10 s in the sanitizer
// build, most of it the view laying out every row after "Expand all".
constexpr int kTables = 20000;

std::string TableName(int i) {
  return "T" + std::to_string(100000 + i);
}

TEST(ObjectTreeScale, ExpandAllShowsEveryNodeWithoutAWidgetPerItem) {
  test::TComparePair p;
  for (int i = 0; i < kTables; ++i) {
    p.Master.Table(TableName(i), {"ID", "CODE", "NAME", "QTY", "PRICE", "NOTE"});
    // One table in twenty differs: a column more on the master.
    if (i % 20 == 0)
      p.Target.Table(TableName(i), {"ID", "CODE", "NAME", "QTY", "PRICE"});
    else
      p.Target.Table(TableName(i), {"ID", "CODE", "NAME", "QTY", "PRICE", "NOTE"});
  }
  p.Pair();

  TVTDataTree tree;
  tree.resize(400, 600);
  tree.show();
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs());
  const TObjectTreeModel& model = *tree.Model();
  const auto widgets_before = tree.findChildren<QWidget*>().size();

  tree.ExpandAllAction()->trigger();
  tree.grab();  // lays out and paints what shows
  EXPECT_EQ(tree.findChildren<QWidget*>().size(), widgets_before);

  // "Tables": every table, each expanded with its "Fields" group.
  QModelIndex tables;
  for (int r = 0; r < model.rowCount(); ++r)
    if (model.index(r, 0).data().toString() == "Tables") tables = model.index(r, 0);
  ASSERT_TRUE(tables.isValid());
  ASSERT_EQ(model.rowCount(tables), kTables);
  int changed = 0;
  for (int r = 0; r < kTables; ++r) {
    const QModelIndex table = model.index(r, 0, tables);
    ASSERT_EQ(table.data().toString().toStdString(), TableName(r));  // sorted by name
    ASSERT_TRUE(tree.isExpanded(table)) << r;
    ASSERT_EQ(model.parent(table), tables) << r;
    ASSERT_EQ(model.rowCount(table), 1) << r;  // "Fields"
    const QModelIndex fields = model.index(0, 0, table);
    ASSERT_EQ(model.parent(fields), table) << r;
    ASSERT_GE(model.rowCount(fields), 5) << r;
    for (int f = 0; f < model.rowCount(fields); ++f)
      ASSERT_EQ(model.parent(model.index(f, 0, fields)), fields) << r;
    if (table.data(TObjectTreeModel::StateRole).toInt() == csDifferent) ++changed;
  }
  EXPECT_EQ(changed, kTables / 20);

  // The last table is reachable by scrolling, and drawn from the model.
  const QModelIndex last = tree.IndexOf(model.Node(model.index(kTables - 1, 0, tables)));
  ASSERT_TRUE(last.isValid());
  tree.scrollTo(last);
  tree.grab();
  EXPECT_TRUE(tree.viewport()->rect().intersects(tree.visualRect(last)));
  EXPECT_EQ(tree.findChildren<QWidget*>().size(), widgets_before);
}

TEST(ObjectTreeScale, CollapseAllKeepsFocusAndSelection) {
  test::TComparePair p;
  for (const char* name : {"A", "B", "C"}) {
    p.Master.Table(name, {"ID", "X"});
    p.Target.Table(name, {"ID"});
  }
  p.Pair();
  TDiffGrid grid;
  TVTDataTree tree;
  tree.SetDiffGrid(&grid);
  tree.resize(300, 400);
  tree.show();
  tree.BuildDataTree(&p.Master.Objs(), &p.Target.Objs());
  const TObjectTreeModel& model = *tree.Model();
  QModelIndex tables;
  for (int r = 0; r < model.rowCount(); ++r)
    if (model.index(r, 0).data().toString() == "Tables") tables = model.index(r, 0);
  ASSERT_TRUE(tables.isValid());
  tree.ExpandAllAction()->trigger();
  // The focus on a field of B, A selected beside it.
  const QModelIndex a = model.index(0, 0, tables), b = model.index(1, 0, tables);
  const QModelIndex field = model.index(0, 0, model.index(0, 0, b));
  tree.FocusNode(model.Node(field));
  tree.selectionModel()->select(tree.IndexOf(model.Node(a)), QItemSelectionModel::Select);
  const QString diff_before = grid.Rows()->Text1();
  ASSERT_FALSE(diff_before.isEmpty());

  // Everything closes but the way to the focus: the focused field stays in
  // sight, A beside B stays selected, the grid keeps the field's definitions.
  tree.CollapseAllAction()->trigger();
  for (const QModelIndex& index : {a, model.index(0, 0, a), model.index(2, 0, tables)})
    EXPECT_FALSE(tree.isExpanded(index)) << index.data().toString().toStdString();
  for (const QModelIndex& index : {tables, b, model.index(0, 0, b)})
    EXPECT_TRUE(tree.isExpanded(index)) << index.data().toString().toStdString();
  EXPECT_EQ(tree.Rows()->Node(tree.currentIndex()), model.Node(field));
  EXPECT_TRUE(tree.selectionModel()->isSelected(tree.IndexOf(model.Node(a))));
  EXPECT_EQ(grid.Rows()->Text1(), diff_before);

  // With the focus on a top-level node every node closes.
  tree.FocusNode(model.Node(tables));
  tree.CollapseAllAction()->trigger();
  for (const QModelIndex& index : {tables, b, model.index(0, 0, b)})
    EXPECT_FALSE(tree.isExpanded(index)) << index.data().toString().toStdString();
  EXPECT_EQ(tree.Rows()->Node(tree.currentIndex()), model.Node(tables));
}

}  // namespace
}  // namespace qln
