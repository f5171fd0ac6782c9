// The "DB-Tree" page's object tree: TObjectTreeModel shows a TCompareTree,
// TObjectRowsModel lists the rows its open nodes show, and TVTDataTree, the
// view, draws those rows as a tree. Focusing a node loads the master's and
// the target's definitions into the difference grid; its popup menu rebuilds
// the tree with "Show differences only" and expands or collapses it.
// Everything is drawn from the model on request: no widget per item.
#pragma once

#include <functional>
#include <vector>

#include <QAbstractItemModel>
#include <QAbstractListModel>
#include <QListView>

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
  // What a shown row tells besides (TObjectRowsModel): its depth below the
  // top level, whether it has children and whether they are shown.
  enum { DepthRole = ExcludedRole + 1, HasChildrenRole, ExpandedRole };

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

// The rows a tree view shows, flat: the top-level nodes and, below each
// expanded node, its children, in tree order. A plain list view over it keeps
// nothing per row, so opening a million rows costs one pass over the tree.
// Follows the tree model: its resets are this model's.
class TObjectRowsModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit TObjectRowsModel(TObjectTreeModel& tree, QObject* parent = nullptr);

  TCompareTreeNode* Node(const QModelIndex& index) const;
  int Depth(int row) const { return Rows()[static_cast<std::size_t>(row)].Depth; }
  // The node's row; invalid while a collapsed parent hides it.
  QModelIndex IndexOf(const TCompareTreeNode* node) const;
  // Shows or hides the children of the node in `row` (one insertion or removal).
  void SetExpanded(int row, bool expanded);
  // Opens the node in `row` and every node below it.
  void ExpandBelow(int row);
  // Every node with children opened, or every one closed but those holding
  // `keepShown` (may be null); one reset.
  void SetAllExpanded(bool expanded, const TCompareTreeNode* keepShown = nullptr);
  // Opens the node's parents; its row.
  QModelIndex Reveal(const TCompareTreeNode* node);
  // The rows again from the tree, after its nodes' expanded flags changed.
  void Refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  using TRow = TShownRow;
  static void AppendShown(const TCompareTreeNode& parent, int depth, std::vector<TRow>& rows);
  void BuildRows();
  // Kept with the tree: see TCompareTree::ShownRows.
  std::vector<TRow>& Rows() const { return tree_.Tree().ShownRows(); }

  TObjectTreeModel& tree_;
};

class TVTDataTree final : public QListView {
  Q_OBJECT

 public:
  explicit TVTDataTree(QWidget* parent = nullptr);

  // The tree's model, by node; the view's own (model()) lists the shown rows.
  TObjectTreeModel* Model() const { return model_; }
  TObjectRowsModel* Rows() const { return rows_; }
  // The node's row in the view; invalid while a collapsed parent hides it.
  QModelIndex IndexOf(const TCompareTreeNode* node) const { return rows_->IndexOf(node); }
  // Opens the node's parents; its row.
  QModelIndex Reveal(const TCompareTreeNode* node) { return rows_->Reveal(node); }
  // Opens the node's parents, focuses it and scrolls it into sight.
  void FocusNode(const TCompareTreeNode* node);
  // As a tree view's, for an index of either model.
  bool isExpanded(const QModelIndex& index) const;
  void setExpanded(const QModelIndex& index, bool expanded);
  void expand(const QModelIndex& index) { setExpanded(index, true); }
  void collapse(const QModelIndex& index) { setExpanded(index, false); }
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
  // "Expand all": every node with children expanded, focus and selection kept.
  void ExpandAll();
  // "Collapse all": every node collapsed but the focused node's parents, so
  // focus and what stays in sight of the selection are kept.
  void CollapseAll();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void FocusChanged(const QModelIndex& current);
  void Rebuild();
  // Runs `reset` (a reset of the rows), then focuses and selects the same
  // nodes where they are still shown.
  void KeepFocusAndSelection(const std::function<void()>& reset);
  TCompareTreeNode* NodeOf(const QModelIndex& index) const;

  TObjectTreeModel* model_;
  TObjectRowsModel* rows_;
  TDiffGrid* diff_grid_ = nullptr;
  QMenu* popup_;
  QAction *show_diff_, *expand_all_, *collapse_all_, *exclude_all_, *include_all_, *prop_item_;
};

}  // namespace qln
