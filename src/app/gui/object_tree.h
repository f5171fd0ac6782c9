// The "DB-Tree" page's object tree: TObjectTreeModel shows a TCompareTree,
// TVTDataTree is the view. Focusing a node loads the master's and the
// target's definitions into the difference grid; its popup menu rebuilds the
// tree with "Show differences only" and expands or collapses it. Everything
// is drawn from the model on request: no widget per item.
#pragma once

#include <QAbstractItemModel>
#include <QTreeView>

#include "app/core/compare_tree.h"

class QAction;
class QMenu;

namespace qln {

class TDiffGrid;

class TObjectTreeModel final : public QAbstractItemModel {
  Q_OBJECT

 public:
  // Roles beside the display text.
  enum { StaticTextRole = Qt::UserRole + 1, StateRole, ExcludedRole };

  explicit TObjectTreeModel(QObject* parent = nullptr);

  TCompareTree& Tree() { return tree_; }
  // Rebuilds the tree from both models (not owned; either may be null).
  void Build(TCustomObjs* master, TCustomObjs* target, bool showDiff);
  void Clear();
  // Links the node's object by hand to a candidate of its RefChoice (null: to none).
  void ApplyRefChoice(TCompareTreeNode& node, TDbObj* chosen);
  // Shows the tree `built` holds (built elsewhere, e.g. on a run's thread);
  // `built` gets what this model showed.
  void Adopt(TCompareTree& built);
  // Tells the views the whole tree is new (it is the same): they forget what
  // they had expanded and selected at once.
  void Reset();
  // Attaches a profile (not owned; null detaches) and applies its links and
  // exclusions to the models and the tree. Applying the profile's own items
  // leaves it unmodified.
  void AttachProfile(TProfileData* profile);
  TCompareTreeNode* Node(const QModelIndex& index) const;
  QModelIndex IndexOf(const TCompareTreeNode* node) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  TCompareTree tree_;
};

class TVTDataTree final : public QTreeView {
  Q_OBJECT

 public:
  explicit TVTDataTree(QWidget* parent = nullptr);

  TObjectTreeModel* Model() const { return model_; }
  // The grid the focused node's definitions go to (not owned).
  void SetDiffGrid(TDiffGrid* grid) { diff_grid_ = grid; }
  void BuildDataTree(TCustomObjs* master, TCustomObjs* target);
  // Shows a tree built elsewhere from the models, as BuildDataTree would have
  // built it; `built` gets the tree shown before.
  void AdoptDataTree(TCompareTree& built);
  QAction* ShowDiffAction() const { return show_diff_; }
  QAction* ExpandAllAction() const { return expand_all_; }
  QAction* CollapseAllAction() const { return collapse_all_; }
  QAction* ExcludeAllAction() const { return exclude_all_; }
  QAction* IncludeAllAction() const { return include_all_; }
  QAction* PropertiesAction() const { return prop_item_; }
  // "Properties...": links the focused table or field by hand, with a profile attached.
  void ShowObjProperties();
  // "Collapse all": every node collapsed, the focused node kept.
  void CollapseAll();

 private:
  void FocusChanged(const QModelIndex& current);
  void Rebuild();

  TObjectTreeModel* model_;
  TDiffGrid* diff_grid_ = nullptr;
  QMenu* popup_;
  QAction *show_diff_, *expand_all_, *collapse_all_, *exclude_all_, *include_all_, *prop_item_;
};

}  // namespace qln
