/*
 * Shows the compare tree as an indented list. TObjectTreeModel wraps the TCompareTree and turns
 * its changes into model resets, TObjectRowsModel flattens the open part of that tree into rows,
 * and the list view TVTDataTree paints the rows through a delegate and handles keys, mouse and
 * menu. Whether a node is open is kept in the node itself, so models and view share one flag. Rows
 * hold raw node pointers, so a change that deletes nodes must run inside a reset of the tree
 * model, which empties the rows first and refills them afterwards. Moving the current row fills
 * the attached difference grid.
 */
#include "app/gui/object_tree.h"

#include <exception>
#include <unordered_set>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyledItemDelegate>

#include "app/core/qt_text.h"
#include "app/gui/diff_grid.h"
#include "app/gui/obj_prop_dlg.h"
#include "app/gui/tree_item_flags.h"

namespace qln {

namespace {

// The state pictures: equal white, master-only red, different green,
// target-only blue, a group with differences yellow, like the grid's colours.
QColor StateColour(int state) {
  switch (state) {
    case csDatabase: return QColor(0x80, 0x80, 0x80);
    case csEqual: return Qt::white;
    case csMasterOnly: return QColor(0xFF, 0xAA, 0xAA);
    case csDifferent: return QColor(0xAA, 0xFF, 0xAA);
    case csTargetOnly: return QColor(0xAA, 0xAA, 0xFF);
    case csGroupChanged: return QColor(0xFF, 0xE0, 0x80);
    default: return {};
  }
}

QPixmap StatePixmap(int state) {
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  const QColor colour = StateColour(state);
  // A state without a colour of its own leaves the picture fully transparent.
  if (colour.isValid()) {
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.setBrush(colour);
    painter.drawRect(1, 1, 9, 9);
  }
  return pixmap;
}

// Marks every node below `parent` with children open or closed.
void MarkAll(TCompareTreeNode& parent, bool expanded) {
  for (const auto& child : parent.Children) {
    // Leaves keep their flag as it is. Only flags change here, so the caller has to bring the rows
    // in line afterwards.
    if (child->Children.empty()) continue;
    child->Expanded = expanded;
    MarkAll(*child, expanded);
  }
}

// How far a level is indented: as far as a tree view of the style would.
int Indentation(const QWidget* view) {
  return view->style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, view);
}

// Where a row's expand/collapse mark goes: the last indentation step before
// its caption.
QRect MarkRect(const QWidget* view, const QRect& row, int depth) {
  // With a step of 20, a node at depth 2 has its mark from 40 to 60 pixels right of the row's left
  // edge. The delegate and the mouse handler both use this, so the picture and its click area
  // agree.
  const int step = Indentation(view);
  return {row.left() + depth * step, row.top(), step, row.height()};
}

// What both models show of a node beside the rows' own roles.
QVariant NodeData(const TCompareTreeNode& node, int role) {
  switch (role) {
    case Qt::DisplayRole: return ToQString(TCompareTree::Text(node));
    case TObjectTreeModel::StaticTextRole: return ToQString(TCompareTree::StaticText(node));
    case TObjectTreeModel::StateRole: return node.StateIndex;
    case TObjectTreeModel::ExcludedRole: return node.Obj != nullptr && node.Obj->CompExclude;
    case Qt::DecorationRole: {
      // Made on the first request, since a QPixmap needs the running GUI application. StateIndex
      // indexes the array directly, so its order must follow the values of the cs constants.
      static const QPixmap kStates[] = {StatePixmap(csDatabase),    StatePixmap(csEqual),
                                        StatePixmap(csMasterOnly),  StatePixmap(csDifferent),
                                        StatePixmap(csTargetOnly),  StatePixmap(csGroupChanged)};
      // Negative and unknown states get no picture instead of a read outside the array.
      if (node.StateIndex < 0 || node.StateIndex > csGroupChanged) return {};
      return kStates[node.StateIndex];
    }
    default: return {};
  }
}

// A shown row as a tree draws it: indented by its depth, the expand/collapse
// mark for a node with children, then the caption and the static text in the
// link colour; an excluded object ghosted.
class TObjectTreeDelegate final : public QStyledItemDelegate {
 public:
  explicit TObjectTreeDelegate(QWidget* view) : QStyledItemDelegate(view), view_(view) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int depth = index.data(TObjectTreeModel::DepthRole).toInt();
    const QRect mark = MarkRect(view_, option.rect, depth);
    if (index.data(TObjectTreeModel::HasChildrenRole).toBool()) {
      QStyleOption branch;
      branch.initFrom(view_);
      branch.rect = mark;
      branch.state = QStyle::State_Item | QStyle::State_Children;
      if (index.data(TObjectTreeModel::ExpandedRole).toBool()) branch.state |= QStyle::State_Open;
      view_->style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, view_);
    }
    QStyleOptionViewItem caption = option;
    caption.rect.setLeft(mark.right() + 1);
    // The base paint fills its own copy again, but the text and the picture's width are needed
    // here to place the static text.
    initStyleOption(&caption, index);
    const bool excluded = index.data(TObjectTreeModel::ExcludedRole).toBool();
    // This colour survives the base paint because the models return nothing for the foreground
    // role.
    if (excluded) caption.palette.setColor(QPalette::Text, option.palette.color(QPalette::Mid));
    QStyledItemDelegate::paint(painter, caption, index);
    const QString extra = index.data(TObjectTreeModel::StaticTextRole).toString();
    if (extra.isEmpty()) return;
    // The static text follows picture and caption with 12 pixels to spare: a caption 80 wide with
    // a picture 12 wide puts it at 80 + 12 + 12 = 104.
    const int used = caption.fontMetrics.horizontalAdvance(caption.text) + caption.decorationSize.width() + 12;
    const bool focused = (option.state & QStyle::State_HasFocus) != 0;
    painter->save();
    painter->setPen(focused ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Link));
    painter->drawText(caption.rect.adjusted(used, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, extra);
    painter->restore();
  }
  // Adds what paint draws beyond the base item: depth + 1 indentation steps, the last one for the
  // mark, so depth 2 with a step of 20 adds 60 pixels, then the static text with the same 12
  // pixels to spare.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.rwidth() += (index.data(TObjectTreeModel::DepthRole).toInt() + 1) * Indentation(view_);
    const QString extra = index.data(TObjectTreeModel::StaticTextRole).toString();
    if (!extra.isEmpty()) size.rwidth() += option.fontMetrics.horizontalAdvance(extra) + 12;
    return size;
  }

 private:
  QWidget* view_;
};

}  // namespace

// ---- TObjectTreeModel

TObjectTreeModel::TObjectTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// Indexes taken before the call are invalid after it; look nodes up again instead of keeping them.
void TObjectTreeModel::Build(TCustomObjs* master, TCustomObjs* target, bool showDiff) {
  beginResetModel();
  tree_.BuildDataTree(master, target, showDiff);
  endResetModel();
}

// Takes over a tree that was built beforehand, so just the swap happens inside the reset.
void TObjectTreeModel::Adopt(TCompareTree& built) {
  beginResetModel();
  tree_.SwapBuild(built);
  endResetModel();
}

// Changes no node: it makes the rows and views read the tree again, for instance after flags were
// changed directly in it.
void TObjectTreeModel::Reset() {
  beginResetModel();
  endResetModel();
}

void TObjectTreeModel::Clear() {
  beginResetModel();
  tree_.Clear();
  endResetModel();
}

void TObjectTreeModel::ApplyRefChoice(TCompareTreeNode& node, TDbObj* chosen) {
  // Nodes are split, merged and deleted: the views start again from the tree.
  beginResetModel();
  tree_.ApplyRefChoice(node, chosen);
  endResetModel();
}

// Null detaches the profile, which disables the exclusion commands and the properties dialog. The
// pointer is kept as it is, so the profile must live as long as it is attached.
void TObjectTreeModel::AttachProfile(TProfileData* profile) {
  beginResetModel();
  tree_.ProfileData = profile;
  if (profile != nullptr) tree_.Set_CompCfg();
  // Cleared last, so that a newly attached profile counts as unmodified whatever Set_CompCfg did
  // to the flag.
  tree_.ProfileModified = false;
  endResetModel();
}

// Expects an index of this model, which carries its node's address. Indexes of the rows model
// carry none, which is why TVTDataTree::NodeOf looks at the model first.
TCompareTreeNode* TObjectTreeModel::Node(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TCompareTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TObjectTreeModel::IndexOf(const TCompareTreeNode* node) const {
  // The root is the one node without a parent; it is never shown, and the invalid index stands for
  // it.
  if (node == nullptr || node->Parent == nullptr) return {};
  return createIndex(node->Row(), 0, const_cast<TCompareTreeNode*>(node));
}

QModelIndex TObjectTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // An invalid parent means the hidden root, whose children are the top level.
  const TCompareTreeNode* owner = parent.isValid() ? Node(parent) : &tree_.Root();
  if (column != 0 || row < 0 || row >= static_cast<int>(owner->Children.size())) return {};
  return createIndex(row, 0, owner->Children[static_cast<std::size_t>(row)].get());
}

QModelIndex TObjectTreeModel::parent(const QModelIndex& child) const {
  const TCompareTreeNode* node = Node(child);
  // Top-level nodes do have the root as Parent, but must report an invalid index, since the root
  // has none.
  if (node == nullptr || node->Parent == nullptr || node->Parent == &tree_.Root()) return {};
  return IndexOf(node->Parent);
}

int TObjectTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  const TCompareTreeNode* owner = parent.isValid() ? Node(parent) : &tree_.Root();
  return static_cast<int>(owner->Children.size());
}

int TObjectTreeModel::columnCount(const QModelIndex& /*parent*/) const {
  return 1;
}

Qt::ItemFlags TObjectTreeModel::flags(const QModelIndex& index) const {
  const TCompareTreeNode* node = Node(index);
  return node != nullptr ? TreeNodeFlags(!node->Children.empty()) : Qt::NoItemFlags;
}

QVariant TObjectTreeModel::data(const QModelIndex& index, int role) const {
  const TCompareTreeNode* node = Node(index);
  return node != nullptr ? NodeData(*node, role) : QVariant();
}

// ---- TObjectRowsModel

TObjectRowsModel::TObjectRowsModel(TObjectTreeModel& tree, QObject* parent) : QAbstractListModel(parent), tree_(tree) {
  // The rows point into the tree: they go before its nodes do.
  connect(&tree_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    // This model's own reset starts here and ends in the modelReset handler below, so a view has
    // no rows to ask about while nodes are being deleted. The tree model's two reset signals must
    // therefore come in pairs.
    beginResetModel();
    Rows().clear();
  });
  connect(&tree_, &QAbstractItemModel::modelReset, this, [this] {
    BuildRows();
    endResetModel();
  });
  BuildRows();
}

// Walks depth first, in the order of display. With A open over A1 and A2, followed by B, it yields
// (A,0), (A1,1), (A2,1), (B,0). A closed node hides its whole subtree, but open flags inside it
// are kept and count again once it opens.
void TObjectRowsModel::AppendShown(const TCompareTreeNode& parent, int depth, std::vector<TRow>& rows) {
  for (const auto& child : parent.Children) {
    rows.push_back({child.get(), depth});
    if (child->Expanded) AppendShown(*child, depth + 1, rows);
  }
}

void TObjectRowsModel::BuildRows() {
  Rows().clear();
  AppendShown(tree_.Tree().Root(), 0, Rows());
}

void TObjectRowsModel::Refresh() {
  beginResetModel();
  BuildRows();
  endResetModel();
}

TCompareTreeNode* TObjectRowsModel::Node(const QModelIndex& index) const {
  // Turns away indexes of the tree model, whose row numbers count within a parent, and rows past
  // the end of a list that has become shorter.
  if (!index.isValid() || index.model() != this || index.row() >= static_cast<int>(Rows().size())) return nullptr;
  return Rows()[static_cast<std::size_t>(index.row())].Node;
}

// Searches the rows one by one, so avoid calling it for many nodes in a loop. An invalid result
// also means that the node sits below a closed parent.
QModelIndex TObjectRowsModel::IndexOf(const TCompareTreeNode* node) const {
  if (node == nullptr) return {};
  for (std::size_t row = 0; row < Rows().size(); ++row)
    if (Rows()[row].Node == node) return index(static_cast<int>(row));
  return {};
}

// The row must exist; it is not checked. Rows are removed or inserted singly rather than by a
// reset, so the view keeps its current row and selection elsewhere.
void TObjectRowsModel::SetExpanded(int row, bool expanded) {
  // A copy, because the erase and insert below move the elements of the vector.
  const TRow shown = Rows()[static_cast<std::size_t>(row)];
  if (shown.Node->Expanded == expanded || shown.Node->Children.empty()) return;
  // The rows below that lie deeper are the ones the node shows.
  std::size_t end = static_cast<std::size_t>(row) + 1;
  while (end < Rows().size() && Rows()[end].Depth > shown.Depth) ++end;
  // For depths 0, 1, 2, 1, 0 and row 0, end stops at 4 and rows 1 to 3 go. A closed node has no
  // deeper rows after it, so opening skips this.
  if (end > static_cast<std::size_t>(row) + 1) {
    beginRemoveRows({}, row + 1, static_cast<int>(end) - 1);
    Rows().erase(Rows().begin() + row + 1, Rows().begin() + static_cast<std::ptrdiff_t>(end));
    endRemoveRows();
  }
  shown.Node->Expanded = expanded;
  if (expanded) {
    std::vector<TRow> below;
    AppendShown(*shown.Node, shown.Depth + 1, below);
    // The node has children, as checked at the top, so below is not empty and the announced range
    // is valid.
    beginInsertRows({}, row + 1, row + static_cast<int>(below.size()));
    Rows().insert(Rows().begin() + row + 1, below.begin(), below.end());
    endInsertRows();
  }
  // The node's own row stays in place and needs a repaint for its mark.
  const QModelIndex changed = index(row);
  emit dataChanged(changed, changed, {TObjectTreeModel::ExpandedRole});
}

void TObjectRowsModel::ExpandBelow(int row) {
  TCompareTreeNode& node = *Rows()[static_cast<std::size_t>(row)].Node;
  if (node.Children.empty()) return;
  // Closing first takes out the rows already shown below; without it, the last call would find an
  // open node and do nothing. The flags are then set while the subtree is hidden, and its rows
  // come in as one insertion.
  SetExpanded(row, false);
  MarkAll(node, true);
  SetExpanded(row, true);
}

void TObjectRowsModel::SetAllExpanded(bool expanded, const TCompareTreeNode* keepShown) {
  beginResetModel();
  MarkAll(tree_.Tree().Root(), expanded);
  // Opens the ancestors again after a collapse, so that this node still has a row.
  if (keepShown != nullptr)
    for (TCompareTreeNode* parent = keepShown->Parent; parent != nullptr; parent = parent->Parent)
      parent->Expanded = true;
  BuildRows();
  endResetModel();
}

QModelIndex TObjectRowsModel::Reveal(const TCompareTreeNode* node) {
  if (node == nullptr) return {};
  std::vector<TCompareTreeNode*> parents;
  // Stops below the root, which has no row to open.
  for (TCompareTreeNode* parent = node->Parent; parent != nullptr && parent->Parent != nullptr; parent = parent->Parent)
    parents.push_back(parent);
  // From the top down: each parent is shown once the one above it is open.
  for (auto parent = parents.rbegin(); parent != parents.rend(); ++parent)
    if (!(*parent)->Expanded)
      if (const QModelIndex shown = IndexOf(*parent); shown.isValid()) SetExpanded(shown.row(), true);
  // Looked up at the end, because opening the parents moves the rows.
  return IndexOf(node);
}

int TObjectRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Rows().size());
}

Qt::ItemFlags TObjectRowsModel::flags(const QModelIndex& index) const {
  return index.isValid() ? TreeNodeFlags(false) : Qt::NoItemFlags;
}

QVariant TObjectRowsModel::data(const QModelIndex& index, int role) const {
  const TCompareTreeNode* node = Node(index);
  if (node == nullptr) return {};
  switch (role) {
    // These three roles serve the list's drawing; the remaining ones are answered alike for both
    // models.
    case TObjectTreeModel::DepthRole: return Depth(index.row());
    case TObjectTreeModel::HasChildrenRole: return !node->Children.empty();
    case TObjectTreeModel::ExpandedRole: return node->Expanded;
    default: return NodeData(*node, role);
  }
}

// ---- TVTDataTree

TVTDataTree::TVTDataTree(QWidget* parent)
    : QListView(parent), model_(new TObjectTreeModel(this)), rows_(new TObjectRowsModel(*model_, this)) {
  setObjectName("DBTree");
  setModel(rows_);
  // Every row as high as the first: the view lays out a million rows without
  // asking each for its size.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new TObjectTreeDelegate(this));
  // Must come after setModel, which creates the selection model; a later setModel would replace it
  // and lose this connection.
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { FocusChanged(current); });

  popup_ = new QMenu(this);
  show_diff_ = popup_->addAction("Show differences only");
  show_diff_->setObjectName("CmdShowDiffOnly");
  show_diff_->setCheckable(true);
  // The new state is not passed on, as BuildDataTree reads it from the action.
  connect(show_diff_, &QAction::toggled, this, [this] { Rebuild(); });
  expand_all_ = popup_->addAction("Expand all");
  expand_all_->setObjectName("CmdDBTreeExpandAll");
  connect(expand_all_, &QAction::triggered, this, &TVTDataTree::ExpandAll);
  collapse_all_ = popup_->addAction("Collapse all");
  collapse_all_->setObjectName("CmdDBTreeCollapseAll");
  connect(collapse_all_, &QAction::triggered, this, &TVTDataTree::CollapseAll);
  popup_->addSeparator();
  // Exclusions are recorded in the attached profile: without one they do nothing.
  const auto exclude = [this](bool excluded) {
    QModelIndexList nodes = selectionModel()->selectedIndexes();
    // With nothing selected, the command applies to the current row.
    if (nodes.isEmpty() && currentIndex().isValid()) nodes << currentIndex();
    std::vector<TCompareTreeNode*> picked;
    for (const QModelIndex& index : nodes) picked.push_back(rows_->Node(index));
    model_->Tree().SetExclude(picked, excluded);
    // An exclusion changes how rows look and not which rows there are, so a repaint is enough and
    // selection and focus stay.
    viewport()->update();
  };
  QAction* exclude_obj = popup_->addAction("Exclude object");
  connect(exclude_obj, &QAction::triggered, this, [exclude] { exclude(true); });
  QAction* include_obj = popup_->addAction("Include object");
  connect(include_obj, &QAction::triggered, this, [exclude] { exclude(false); });
  const auto exclude_all = [this](bool excluded) {
    model_->Tree().SetExcludeAll(excluded);
    viewport()->update();
  };
  exclude_all_ = popup_->addAction("Exclude all");
  exclude_all_->setObjectName("CmdDBTreeExcludeAll");
  connect(exclude_all_, &QAction::triggered, this, [exclude_all] { exclude_all(true); });
  include_all_ = popup_->addAction("Include all");
  include_all_->setObjectName("CmdDBTreeIncludeAll");
  connect(include_all_, &QAction::triggered, this, [exclude_all] { exclude_all(false); });
  popup_->addSeparator();
  prop_item_ = popup_->addAction("Properties...");
  prop_item_->setObjectName("CmdDBTreeProperties");
  connect(prop_item_, &QAction::triggered, this, &TVTDataTree::ShowObjProperties);
  connect(this, &QAbstractItemView::doubleClicked, this, [this] { ShowObjProperties(); });
  // Checked at each opening of the menu, since a profile may be attached or detached in between.
  connect(popup_, &QMenu::aboutToShow, this, [this, exclude_obj, include_obj] {
    const bool profile = model_->Tree().ProfileData != nullptr;
    for (QAction* action : {exclude_obj, include_obj, exclude_all_, include_all_, prop_item_})
      action->setEnabled(profile);
  });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->popup(viewport()->mapToGlobal(at)); });
}

void TVTDataTree::BuildDataTree(TCustomObjs* master, TCustomObjs* target) {
  model_->Build(master, target, show_diff_->isChecked());
  // A model reset drops the current row without emitting currentChanged, so FocusChanged does not
  // run and the grid would go on showing a node of the old tree.
  if (diff_grid_ != nullptr) diff_grid_->Rows()->Clear(true, true);
}

void TVTDataTree::AdoptDataTree(TCompareTree& built) {
  model_->Adopt(built);
  if (diff_grid_ != nullptr) diff_grid_->Rows()->Clear(true, true);
}

TCompareTreeNode* TVTDataTree::NodeOf(const QModelIndex& index) const {
  // Callers may pass indexes of either model. An invalid index has no model and ends as null in
  // the rows model.
  return index.model() == model_ ? model_->Node(index) : rows_->Node(index);
}

bool TVTDataTree::isExpanded(const QModelIndex& index) const {
  const TCompareTreeNode* node = NodeOf(index);
  return node != nullptr && node->Expanded;
}

void TVTDataTree::setExpanded(const QModelIndex& index, bool expanded) {
  TCompareTreeNode* node = NodeOf(index);
  if (node == nullptr || node->Children.empty()) return;
  if (const QModelIndex shown = rows_->IndexOf(node); shown.isValid())
    rows_->SetExpanded(shown.row(), expanded);
  else
    node->Expanded = expanded;  // shown so once its parents open
}

void TVTDataTree::FocusNode(const TCompareTreeNode* node) {
  const QModelIndex shown = rows_->Reveal(node);
  // Making the row current also fills the difference grid through FocusChanged. A null node leaves
  // no current row.
  setCurrentIndex(shown);
  if (shown.isValid()) scrollTo(shown);
}

void TVTDataTree::KeepFocusAndSelection(const std::function<void()>& reset) {
  // Remembers nodes, since indexes do not survive a reset. The reset passed in may therefore
  // change flags, but must not delete nodes.
  const TCompareTreeNode* focused = rows_->Node(currentIndex());
  std::unordered_set<const TCompareTreeNode*> selected;
  for (const QModelIndex& index : selectionModel()->selectedIndexes()) selected.insert(rows_->Node(index));
  reset();
  // One pass over the rows; runs of selected rows become one range each.
  QModelIndex current;
  QItemSelection selection;
  int first = -1;
  const int count = rows_->rowCount();
  // Runs one step past the last row, with a null node, to close a run that reaches the end. Of six
  // rows with 2, 3 and 5 selected, it makes the ranges 2 to 3 and 5 to 5, the second at step 6.
  // Selected nodes that are no longer shown drop out.
  for (int row = 0; row <= count; ++row) {
    const TCompareTreeNode* node = row < count ? rows_->Node(rows_->index(row)) : nullptr;
    if (node != nullptr && node == focused) current = rows_->index(row);
    const bool picked = node != nullptr && selected.contains(node);
    if (picked && first < 0) first = row;
    if (!picked && first >= 0) {
      selection.select(rows_->index(first), rows_->index(row - 1));
      first = -1;
    }
  }
  // NoUpdate moves the current row without selecting it, so a row that was current but unselected
  // stays that way.
  if (current.isValid()) selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
  selectionModel()->select(selection, QItemSelectionModel::Select);
}

void TVTDataTree::ExpandAll() {
  KeepFocusAndSelection([this] { rows_->SetAllExpanded(true); });
}

void TVTDataTree::CollapseAll() {
  // The current node is read before the reset starts. Keeping its parents open lets
  // KeepFocusAndSelection find its row again.
  KeepFocusAndSelection([this] { rows_->SetAllExpanded(false, rows_->Node(currentIndex())); });
}

void TVTDataTree::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  TCompareTreeNode* node = rows_->Node(current);
  if (node == nullptr) return QListView::keyPressEvent(event);
  const bool inner = !node->Children.empty();
  switch (event->key()) {
    case Qt::Key_Right:  // open, or step into what is open
      // An open node's first child is always the next row, so stepping in means row + 1. On a leaf
      // the key does nothing.
      if (inner && !node->Expanded)
        rows_->SetExpanded(current.row(), true);
      else if (inner)
        setCurrentIndex(rows_->index(current.row() + 1));
      return;
    case Qt::Key_Left:  // close, or step out to the parent
      // For a top-level node the parent is the root, which has no row, so the focus stays.
      if (inner && node->Expanded)
        rows_->SetExpanded(current.row(), false);
      else if (const QModelIndex parent = rows_->IndexOf(node->Parent); parent.isValid())
        setCurrentIndex(parent);
      return;
    // No check for children is needed here, as SetExpanded ignores leaves.
    case Qt::Key_Plus: rows_->SetExpanded(current.row(), true); return;
    case Qt::Key_Minus: rows_->SetExpanded(current.row(), false); return;
    case Qt::Key_Asterisk: rows_->ExpandBelow(current.row()); return;
    default: QListView::keyPressEvent(event);
  }
}

void TVTDataTree::mousePressEvent(QMouseEvent* event) {
  // A click on the mark opens or closes the node and selects nothing.
  const QModelIndex index = indexAt(event->position().toPoint());
  // Null when the click hits the empty area below the rows; the list view then handles it.
  const TCompareTreeNode* node = rows_->Node(index);
  if (event->button() == Qt::LeftButton && node != nullptr && !node->Children.empty() &&
      MarkRect(this, visualRect(index), rows_->Depth(index.row())).contains(event->position().toPoint())) {
    rows_->SetExpanded(index.row(), !node->Expanded);
    return;
  }
  QListView::mousePressEvent(event);
}

void TVTDataTree::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // The clicked row keeps its number, as only rows below it come or go. The base call then emits
  // doubleClicked, which leads to ShowObjProperties.
  if (const TCompareTreeNode* node = rows_->Node(index); node != nullptr && event->button() == Qt::LeftButton)
    rows_->SetExpanded(index.row(), !node->Expanded);
  QListView::mouseDoubleClickEvent(event);
}

void TVTDataTree::Rebuild() {
  TCompareTree& tree = model_->Tree();
  // Without both sides there is nothing to build from, so toggling the difference filter before a
  // compare has no effect beyond its own state.
  if (tree.MasterObjs() == nullptr || tree.TargetObjs() == nullptr) return;
  BuildDataTree(tree.MasterObjs(), tree.TargetObjs());
}

void TVTDataTree::ShowObjProperties() {
  TCompareTree& tree = model_->Tree();
  TCompareTreeNode* node = rows_->Node(currentIndex());
  if (node == nullptr || tree.ProfileData == nullptr || tree.MasterObjs() == nullptr ||
      tree.TargetObjs() == nullptr)
    return;
  const std::optional<TRefChoice> choice = tree.RefChoice(*node);
  // No choice means that this node has no counterpart to pick.
  if (!choice) return;
  TObjPropDlg dialog(*choice, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const int chosen = dialog.Chosen();
  // Read before the change, because the node itself may be deleted by it.
  TDbObj* obj = node->Obj;
  // Chosen() gives -1 for none, which becomes a null candidate.
  TDbObj* candidate = chosen >= 0 ? choice->Candidates[static_cast<std::size_t>(chosen)] : nullptr;

  // Nodes are split and merged: the ones standing for an object that was open
  // are opened again (the group objects outlive the change; a rebuilt pair's
  // "Fields" stays closed).
  std::unordered_set<const TDbObj*> expanded;
  // Visits the nodes below parent, not parent itself, using a stack of its own instead of
  // recursion. The order is not that of display, which does not matter for collecting and setting
  // flags.
  const auto walk = [](TCompareTreeNode& parent, const auto& visit) {
    std::vector<TCompareTreeNode*> open{&parent};
    while (!open.empty()) {
      TCompareTreeNode* at = open.back();
      open.pop_back();
      for (const auto& child : at->Children) {
        visit(*child);
        open.push_back(child.get());
      }
    }
  };
  walk(tree.Root(), [&](const TCompareTreeNode& at) {
    if (at.Expanded) expanded.insert(at.Obj);
  });
  model_->ApplyRefChoice(*node, candidate);
  // Sets the flag of every node, so one that lost its children ends up closed. The remembered
  // pointers are compared and not followed.
  walk(tree.Root(), [&](TCompareTreeNode& at) { at.Expanded = !at.Children.empty() && expanded.contains(at.Obj); });
  // The reset in ApplyRefChoice built the rows before the flags were restored, so they are built
  // once more.
  rows_->Refresh();
  if (const TCompareTreeNode* now = tree.FindObjNode(obj)) FocusNode(now);
}

void TVTDataTree::FocusChanged(const QModelIndex& current) {
  if (diff_grid_ == nullptr) return;
  TDiffRowsModel& rows = *diff_grid_->Rows();
  // Called from a signal, and an exception must not pass through Qt's event handling, so it ends
  // in a message box here.
  try {
    // Comes before the node check, so that losing the current row empties the grid.
    rows.Clear(true, true);
    const TCompareTreeNode* node = rows_->Node(current);
    if (node == nullptr) return;
    const auto [master, target] = TCompareTree::NodeDefinitions(*node);
    // A side without a definition is left as Clear left it. Compare runs once, after both texts
    // are in place.
    if (!master.empty()) rows.SetText1(rows.Text1() + ToQString(master));
    if (!target.empty()) rows.SetText2(rows.Text2() + ToQString(target));
    rows.Compare();
  } catch (const std::exception& e) {
    QMessageBox::warning(this, QApplication::applicationDisplayName(), QString::fromUtf8(e.what()));
  }
}

}  // namespace qln
