/*
 * Answers Qt's item-view calls straight from the alias tree, with no copy of its own. An index
 * carries its node's address and the node's position among its siblings, and NodeForIndex and
 * IndexForNode translate between the two for the other methods. Check marks live in a set held
 * elsewhere, which data reads and setData edits. As indexes hold raw addresses, a change of the
 * tree's shape must be followed by Reset before views use the model again.
 */
#include "app/gui/alias_tree_model.h"

#include <QApplication>
#include <QFont>
#include <QStyle>

#include "app/core/alias_tree.h"
#include "app/core/qt_text.h"

namespace qln {

TAliasTreeModel::TAliasTreeModel(TAliasTree* tree, bool folders_selectable, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree), folders_selectable_(folders_selectable) {}

// Nothing stands between the two calls because the tree has already changed; the pair only makes
// views drop their old indexes, and with them the selection and the open folders.
void TAliasTreeModel::Reset() {
  beginResetModel();
  endResetModel();
}

TAliasNode* TAliasTreeModel::NodeForIndex(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TAliasNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TAliasTreeModel::IndexForNode(const TAliasNode* node) const {
  if (node == nullptr) return {};
  // The row must equal the one index() would use for this node, or Qt would take the two indexes
  // for different items.
  return createIndex(static_cast<int>(node->Index()), 0, const_cast<TAliasNode*>(node));
}

QModelIndex TAliasTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0) return {};
  const TAliasNode* owner = NodeForIndex(parent);
  const auto& level = owner != nullptr ? owner->Children() : tree_->Roots();
  // With three nodes on a level, rows 0 to 2 are valid and row 3 gives an invalid index.
  if (static_cast<std::size_t>(row) >= level.size()) return {};
  return createIndex(row, 0, level[static_cast<std::size_t>(row)].get());
}

QModelIndex TAliasTreeModel::parent(const QModelIndex& child) const {
  const TAliasNode* node = NodeForIndex(child);
  // A null Parent() turns into the invalid index, which is Qt's way of naming the top level.
  return node == nullptr ? QModelIndex() : IndexForNode(node->Parent());
}

int TAliasTreeModel::rowCount(const QModelIndex& parent) const {
  // By Qt's convention only column 0 has children. The invalid parent has column -1, so the top
  // level passes this test.
  if (parent.column() > 0) return 0;
  const TAliasNode* owner = NodeForIndex(parent);
  return static_cast<int>(owner != nullptr ? owner->Children().size() : tree_->Roots().size());
}

int TAliasTreeModel::columnCount(const QModelIndex&) const {
  return 1;
}

QVariant TAliasTreeModel::data(const QModelIndex& index, int role) const {
  const TAliasNode* node = NodeForIndex(index);
  if (node == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole: return ToQString(node->Data.Caption);
    case Qt::DecorationRole:
      return QApplication::style()->standardIcon(node->Data.IsFolder() ? QStyle::SP_DirIcon
                                                                       : QStyle::SP_DriveHDIcon);
    case Qt::CheckStateRole:
      // An empty answer, unlike Unchecked, makes the view draw no check box at all.
      if (checked_ == nullptr || node->Data.IsFolder()) return {};
      return checked_->contains(node) ? Qt::Checked : Qt::Unchecked;
    case Qt::FontRole: {
      if (checked_ == nullptr || !checked_->contains(node)) return {};
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    default: return {};
  }
}

bool TAliasTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const TAliasNode* node = NodeForIndex(index);
  if (role != Qt::CheckStateRole || checked_ == nullptr || node == nullptr || node->Data.IsFolder()) return false;
  // Anything but Checked, a partial state included, removes the node from the set.
  if (value.value<Qt::CheckState>() == Qt::Checked)
    checked_->insert(node);
  else
    checked_->erase(node);
  // The font role is named as well because bold type depends on the same set; without it a view
  // might not redraw the caption.
  emit dataChanged(index, index, {Qt::CheckStateRole, Qt::FontRole});
  emit CheckedChanged();
  return true;
}

Qt::ItemFlags TAliasTreeModel::flags(const QModelIndex& index) const {
  const TAliasNode* node = NodeForIndex(index);
  if (node == nullptr) return Qt::NoItemFlags;
  // Enabled without selectable: the folder still reacts to clicks, so it can be opened, but it
  // cannot be selected.
  if (node->Data.IsFolder() && !folders_selectable_) return Qt::ItemIsEnabled;
  if (checked_ != nullptr && !node->Data.IsFolder()) return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace qln
