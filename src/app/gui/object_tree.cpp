#include "app/gui/object_tree.h"

#include <exception>
#include <unordered_set>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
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
  if (colour.isValid()) {
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.setBrush(colour);
    painter.drawRect(1, 1, 9, 9);
  }
  return pixmap;
}

// The caption, then the static text in the link colour; an excluded object
// ghosted.
class TObjectTreeDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem caption = option;
    initStyleOption(&caption, index);
    const bool excluded = index.data(TObjectTreeModel::ExcludedRole).toBool();
    if (excluded) caption.palette.setColor(QPalette::Text, option.palette.color(QPalette::Mid));
    QStyledItemDelegate::paint(painter, caption, index);
    const QString extra = index.data(TObjectTreeModel::StaticTextRole).toString();
    if (extra.isEmpty()) return;
    const int used = caption.fontMetrics.horizontalAdvance(caption.text) + caption.decorationSize.width() + 12;
    const bool focused = (option.state & QStyle::State_HasFocus) != 0;
    painter->save();
    painter->setPen(focused ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Link));
    painter->drawText(option.rect.adjusted(used, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, extra);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString extra = index.data(TObjectTreeModel::StaticTextRole).toString();
    if (!extra.isEmpty()) size.rwidth() += option.fontMetrics.horizontalAdvance(extra) + 12;
    return size;
  }
};

}  // namespace

// ---- TObjectTreeModel

TObjectTreeModel::TObjectTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void TObjectTreeModel::Build(TCustomObjs* master, TCustomObjs* target, bool showDiff) {
  beginResetModel();
  tree_.BuildDataTree(master, target, showDiff);
  endResetModel();
}

void TObjectTreeModel::Adopt(TCompareTree& built) {
  beginResetModel();
  tree_.SwapBuild(built);
  endResetModel();
}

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

void TObjectTreeModel::AttachProfile(TProfileData* profile) {
  beginResetModel();
  tree_.ProfileData = profile;
  if (profile != nullptr) tree_.Set_CompCfg();
  tree_.ProfileModified = false;
  endResetModel();
}

TCompareTreeNode* TObjectTreeModel::Node(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TCompareTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TObjectTreeModel::IndexOf(const TCompareTreeNode* node) const {
  if (node == nullptr || node->Parent == nullptr) return {};
  return createIndex(node->Row(), 0, const_cast<TCompareTreeNode*>(node));
}

QModelIndex TObjectTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const TCompareTreeNode* owner = parent.isValid() ? Node(parent) : &tree_.Root();
  if (column != 0 || row < 0 || row >= static_cast<int>(owner->Children.size())) return {};
  return createIndex(row, 0, owner->Children[static_cast<std::size_t>(row)].get());
}

QModelIndex TObjectTreeModel::parent(const QModelIndex& child) const {
  const TCompareTreeNode* node = Node(child);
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
  if (node == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole: return ToQString(TCompareTree::Text(*node));
    case StaticTextRole: return ToQString(TCompareTree::StaticText(*node));
    case StateRole: return node->StateIndex;
    case ExcludedRole: return node->Obj != nullptr && node->Obj->CompExclude;
    case Qt::DecorationRole: {
      static const QPixmap kStates[] = {StatePixmap(csDatabase),    StatePixmap(csEqual),
                                        StatePixmap(csMasterOnly),  StatePixmap(csDifferent),
                                        StatePixmap(csTargetOnly),  StatePixmap(csGroupChanged)};
      if (node->StateIndex < 0 || node->StateIndex > csGroupChanged) return {};
      return kStates[node->StateIndex];
    }
    default: return {};
  }
}

// ---- TVTDataTree

TVTDataTree::TVTDataTree(QWidget* parent) : QTreeView(parent), model_(new TObjectTreeModel(this)) {
  setObjectName("DBTree");
  setModel(model_);
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new TObjectTreeDelegate(this));
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { FocusChanged(current); });

  popup_ = new QMenu(this);
  show_diff_ = popup_->addAction("Show differences only");
  show_diff_->setObjectName("CmdShowDiffOnly");
  show_diff_->setCheckable(true);
  connect(show_diff_, &QAction::toggled, this, [this] { Rebuild(); });
  expand_all_ = popup_->addAction("Expand all");
  expand_all_->setObjectName("CmdDBTreeExpandAll");
  connect(expand_all_, &QAction::triggered, this, &QTreeView::expandAll);
  collapse_all_ = popup_->addAction("Collapse all");
  collapse_all_->setObjectName("CmdDBTreeCollapseAll");
  connect(collapse_all_, &QAction::triggered, this, &TVTDataTree::CollapseAll);
  popup_->addSeparator();
  // Exclusions are recorded in the attached profile: without one they do nothing.
  const auto exclude = [this](bool excluded) {
    QModelIndexList nodes = selectionModel()->selectedIndexes();
    if (nodes.isEmpty() && currentIndex().isValid()) nodes << currentIndex();
    std::vector<TCompareTreeNode*> picked;
    for (const QModelIndex& index : nodes) picked.push_back(model_->Node(index));
    model_->Tree().SetExclude(picked, excluded);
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
  connect(this, &QTreeView::doubleClicked, this, [this] { ShowObjProperties(); });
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
  if (diff_grid_ != nullptr) diff_grid_->Rows()->Clear(true, true);
}

void TVTDataTree::AdoptDataTree(TCompareTree& built) {
  model_->Adopt(built);
  if (diff_grid_ != nullptr) diff_grid_->Rows()->Clear(true, true);
}

void TVTDataTree::CollapseAll() {
  // The view forgets its expanded nodes one by one when they are collapsed,
  // which takes seconds after "Expand all" of 20,000 tables; a reset of the
  // model drops them at once.
  const TCompareTreeNode* focused = model_->Node(currentIndex());
  std::vector<const TCompareTreeNode*> selected;
  for (const QModelIndex& index : selectionModel()->selectedIndexes()) selected.push_back(model_->Node(index));
  model_->Reset();
  // Focus and selection as they were, without scrolling to the focus, which
  // would expand its parents again.
  const bool auto_scroll = hasAutoScroll();
  setAutoScroll(false);
  if (focused != nullptr)
    selectionModel()->setCurrentIndex(model_->IndexOf(focused), QItemSelectionModel::NoUpdate);
  QItemSelection selection;
  for (const TCompareTreeNode* node : selected) {
    const QModelIndex index = model_->IndexOf(node);
    selection.select(index, index);
  }
  selectionModel()->select(selection, QItemSelectionModel::Select);
  setAutoScroll(auto_scroll);
}

void TVTDataTree::Rebuild() {
  TCompareTree& tree = model_->Tree();
  if (tree.MasterObjs() == nullptr || tree.TargetObjs() == nullptr) return;
  BuildDataTree(tree.MasterObjs(), tree.TargetObjs());
}

void TVTDataTree::ShowObjProperties() {
  TCompareTree& tree = model_->Tree();
  TCompareTreeNode* node = model_->Node(currentIndex());
  if (node == nullptr || tree.ProfileData == nullptr || tree.MasterObjs() == nullptr ||
      tree.TargetObjs() == nullptr)
    return;
  const std::optional<TRefChoice> choice = tree.RefChoice(*node);
  if (!choice) return;
  TObjPropDlg dialog(*choice, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const int chosen = dialog.Chosen();
  TDbObj* obj = node->Obj;
  TDbObj* candidate = chosen >= 0 ? choice->Candidates[static_cast<std::size_t>(chosen)] : nullptr;

  // The reset closes every node: the ones open before are opened again (the
  // group objects outlive the change; a rebuilt pair's "Fields" stays closed).
  std::unordered_set<const TDbObj*> expanded;
  // Visits the nodes below those `visit` accepts, from the top.
  const auto walk = [this](const auto& visit) {
    std::vector<QModelIndex> open{QModelIndex()};
    while (!open.empty()) {
      const QModelIndex parent = open.back();
      open.pop_back();
      for (int row = 0; row < model_->rowCount(parent); ++row)
        if (const QModelIndex child = model_->index(row, 0, parent); visit(child)) open.push_back(child);
    }
  };
  walk([&](const QModelIndex& index) {
    if (!isExpanded(index)) return false;
    expanded.insert(model_->Node(index)->Obj);
    return true;
  });
  model_->ApplyRefChoice(*node, candidate);
  walk([&](const QModelIndex& index) {
    if (!expanded.contains(model_->Node(index)->Obj)) return false;
    expand(index);
    return true;
  });
  if (const TCompareTreeNode* now = tree.FindObjNode(obj)) setCurrentIndex(model_->IndexOf(now));
}

void TVTDataTree::FocusChanged(const QModelIndex& current) {
  if (diff_grid_ == nullptr) return;
  TDiffRowsModel& rows = *diff_grid_->Rows();
  try {
    rows.Clear(true, true);
    const TCompareTreeNode* node = model_->Node(current);
    if (node == nullptr) return;
    const auto [master, target] = TCompareTree::NodeDefinitions(*node);
    if (!master.empty()) rows.SetText1(rows.Text1() + ToQString(master));
    if (!target.empty()) rows.SetText2(rows.Text2() + ToQString(target));
    rows.Compare();
  } catch (const std::exception& e) {
    QMessageBox::warning(this, QApplication::applicationDisplayName(), QString::fromUtf8(e.what()));
  }
}

}  // namespace qln
