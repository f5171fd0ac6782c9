// An item model over an alias tree (one column: the node's caption). It points
// at a tree it does not own; whoever changes the tree's shape calls Reset.
#pragma once

#include <set>

#include <QAbstractItemModel>

namespace qln {

class TAliasTree;
class TAliasNode;

class TAliasTreeModel final : public QAbstractItemModel {
  Q_OBJECT

 public:
  // With folders_selectable false (pickers) a folder can be expanded but not chosen.
  explicit TAliasTreeModel(TAliasTree* tree, bool folders_selectable, QObject* parent = nullptr);

  // Gives aliases (never folders) a check box over the set (not owned; null:
  // no check boxes). A checked node is drawn in bold.
  void SetCheckedSet(std::set<const TAliasNode*>* checked) { checked_ = checked; }

  // The tree changed shape (loaded, copied, sorted): views start afresh.
  void Reset();

  TAliasNode* NodeForIndex(const QModelIndex& index) const;
  QModelIndex IndexForNode(const TAliasNode* node) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // An alias was checked or unchecked.
  void CheckedChanged();

 private:
  TAliasTree* tree_;  // not owned: the picker or window holds the tree
  bool folders_selectable_;
  std::set<const TAliasNode*>* checked_ = nullptr;  // not owned
};

}  // namespace qln
