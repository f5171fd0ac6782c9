/*
 * Keeps one alias tree, the list that shows it and the node shown in the box in step. A click or
 * Enter in the list reaches Activated, which toggles a folder or closes the list and hands an
 * alias to SetFocusedNode; program code calls SetFocusedNode directly. The current node and the
 * model's indexes are raw pointers into the tree, so after a change of its shape TreeChanged has
 * to run before a node is focused.
 */
#include "app/gui/alias_picker.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/core/alias_store.h"
#include "app/core/qt_text.h"
#include "app/gui/alias_tree_model.h"

namespace qln {

// Members are initialised in declaration order: view_ takes popup_ as its parent, so popup_ must
// stay declared before it.
TAliasComboTree::TAliasComboTree(QWidget* parent)
    : QWidget(parent),
      model_(new TAliasTreeModel(&tree_, /*folders_selectable=*/false, this)),
      edit_(new QLineEdit(this)),
      button_(new QToolButton(this)),
      popup_(new QFrame(this, Qt::Popup)),
      view_(new QTreeView(popup_)) {
  edit_->setReadOnly(true);
  button_->setArrowType(Qt::DownArrow);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(edit_, 1);
  row->addWidget(button_);

  popup_->setFrameShape(QFrame::StyledPanel);
  auto* column = new QVBoxLayout(popup_);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(view_);
  view_->setHeaderHidden(true);
  view_->setModel(model_);
  view_->setExpandsOnDoubleClick(false);  // a click on a folder already opens it

  connect(button_, &QToolButton::clicked, this, [this] { PopupVisible() ? HidePopup() : ShowPopup(); });
  connect(view_, &QTreeView::clicked, this, &TAliasComboTree::Activated);
  // ShowPopup gives the list the keyboard focus, so its key presses have to be watched on the list
  // itself.
  view_->installEventFilter(this);
}

bool TAliasComboTree::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Return:
      // With no current row the index is invalid and Activated does nothing, so the list stays
      // open. Answering true keeps the key from the tree view's own handling.
      case Qt::Key_Enter: Activated(view_->currentIndex()); return true;
      case Qt::Key_Escape: HidePopup(); return true;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

TAliasComboTree::~TAliasComboTree() = default;

// The old pointer is dropped without being read, as its node may be gone. Starting from null also
// matters to SetFocusedNode: a new node at the old address would otherwise pass for the current
// one and be ignored.
void TAliasComboTree::TreeChanged() {
  focused_ = nullptr;
  model_->Reset();
  edit_->clear();
  emit FocusedChanged();
}

void TAliasComboTree::SetFocusedNode(TAliasNode* node) {
  // Picking the current alias again changes nothing and emits no signal.
  if (node == focused_) return;
  focused_ = node;
  // Text reads focused_, so it must be called after the assignment. A null node gives an empty
  // text and an invalid index, which clears the list's current row too.
  edit_->setText(Text());
  const QModelIndex index = model_->IndexForNode(node);
  view_->setCurrentIndex(index);
  if (index.isValid()) view_->scrollTo(index);
  emit FocusedChanged();
}

QString TAliasComboTree::Text() const {
  return focused_ != nullptr ? ToQString(focused_->Data.Caption) : QString();
}

void TAliasComboTree::ShowPopup() {
  popup_->move(mapToGlobal(QPoint(0, height())));
  // The list is as wide as the box but at least 200 pixels: a box of 120 gets 200, one of 340 gets
  // 340.
  popup_->resize(std::max(width(), 200), 300);
  const QModelIndex current = model_->IndexForNode(focused_);
  if (current.isValid()) view_->scrollTo(current);
  popup_->show();
  view_->setFocus();
}

void TAliasComboTree::HidePopup() {
  popup_->hide();
}

bool TAliasComboTree::PopupVisible() const {
  return popup_->isVisible();
}

void TAliasComboTree::Activated(const QModelIndex& index) {
  TAliasNode* node = model_->NodeForIndex(index);
  if (node == nullptr) return;
  if (node->Data.IsFolder()) {  // never picked: it only opens or closes
    view_->setExpanded(index, !view_->isExpanded(index));
    return;
  }
  // Closed first, so whoever handles FocusedChanged finds the list already hidden.
  HidePopup();
  SetFocusedNode(node);
}

bool SelectComboTreeAlias(TAliasComboTree& ComboTree, std::string_view Name) {
  TAliasNode* node = FindAlias(ComboTree.Tree(), Name);
  if (node == nullptr) return false;
  ComboTree.SetFocusedNode(node);
  return true;
}

void LoadComboTreeAliases(TAliasComboTree& ComboTree) {
  TDbManager manager;
  manager.LoadAliases(ComboTree.Tree());
  // Listeners hear FocusedChanged twice when a first node exists: here with nothing current, then
  // with that node.
  ComboTree.TreeChanged();
  ComboTree.SetFocusedNode(ComboTree.Tree().First());
}

}  // namespace qln
