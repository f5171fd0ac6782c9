// An item model over an alias tree (one column: the node's caption). It points
// at a tree it does not own; whoever changes the tree's shape calls Reset.
#pragma once

#include <QAbstractItemModel>

namespace qln {

class TAliasTree;
class TAliasNode;

class TAliasTreeModel final : public QAbstractItemModel {
  Q_OBJECT

 public:
  // With folders_selectable false (pickers) a folder can be expanded but not chosen.
  explicit TAliasTreeModel(TAliasTree* tree, bool folders_selectable, QObject* parent = nullptr);

  // The tree changed shape (loaded, copied, sorted): views start afresh.
  void Reset();

  TAliasNode* NodeForIndex(const QModelIndex& index) const;
  QModelIndex IndexForNode(const TAliasNode* node) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  TAliasTree* tree_;  // not owned: the picker or window holds the tree
  bool folders_selectable_;
};

}  // namespace qln
