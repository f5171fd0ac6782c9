/*
 * Shows the alias tree with its check boxes and carries out the alias and folder commands on the
 * shell's data. Menu actions, keys and double clicks lead to the same command methods, which ask
 * the user through ExecEditor, AskText or a confirmation and then change shell_.Aliases. Each
 * completed change ends in TreeChanged, which sorts, saves, resets the model and restores the
 * view. The checked set refers to nodes by address, so DeleteNode must take nodes out of it before
 * they are freed.
 */
#include "app/gui/alias_panel.h"

#include <algorithm>

#include <QAction>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/core/prompter.h"
#include "app/core/qt_text.h"
#include "app/core/quillon_shell.h"
#include "app/gui/alias_editor_dlg.h"
#include "app/gui/alias_tree_model.h"
#include "rtl/hooks.h"

namespace qln {

TAliasPanel::TAliasPanel(TQuillonShell& shell, QWidget* parent)
    : QWidget(parent), shell_(shell), checked_(shell.Commands->CheckedAliases) {
  setObjectName("PanelDbAliases");
  model_ = new TAliasTreeModel(&shell_.Aliases, true, this);
  // The model works on the same set that AliasCheckCount and VTSrvChecked read, so a box ticked in
  // the tree counts at once.
  model_->SetCheckedSet(&checked_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(new QLabel("Databases", this));
  VTSrv = new QTreeView(this);
  VTSrv->setObjectName("VTSrv");
  VTSrv->setModel(model_);
  VTSrv->setHeaderHidden(true);
  // The panel is narrow by design: a smaller step per folder level leaves an
  // alias's name its room beside the check box and the icon.
  VTSrv->setIndentation(8);
  // Names are changed through the dialogs, not in place, and a double click opens the editor, so
  // the tree must neither edit nor expand on one.
  VTSrv->setEditTriggers(QAbstractItemView::NoEditTriggers);
  VTSrv->setExpandsOnDoubleClick(false);
  VTSrv->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter sits on the tree, so eventFilter gets its keys before the tree's own handling does.
  VTSrv->installEventFilter(this);
  layout->addWidget(VTSrv, 1);
  PanelAliasCount = new QLabel(this);
  PanelAliasCount->setObjectName("PanelAliasCount");
  PanelAliasCount->setToolTip("Aliases checked for a batch run");
  layout->addWidget(PanelAliasCount);
  ShowCheckCount();
  connect(model_, &TAliasTreeModel::CheckedChanged, this, &TAliasPanel::ShowCheckCount);

  const auto make = [this](const char* name, const QString& caption, const QString& hint, auto handler) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(hint);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  CmdAddAlias = make("CmdAddAlias", "New database alias", "New database alias <Ins>", [this] { AddAlias(false); });
  CmdCpyAlias = make("CmdCpyAlias", "Copy database alias", "Copy database alias", [this] { AddAlias(true); });
  CmdEdtAlias = make("CmdEdtAlias", "Edit database alias", "Edit database alias <Enter>", [this] { EditAlias(); });
  CmdDelAlias = make("CmdDelAlias", "Delete database alias", "Delete database alias <Del>", [this] { DeleteAlias(); });
  CmdFolderAdd = make("CmdFolderAdd", "New folder...", "New folder...", [this] { AddFolder(); });
  CmdFolderEdt = make("CmdFolderEdt", "Edit folder...", "Edit folder...", [this] { EditFolder(); });
  CmdFolderDel = make("CmdFolderDel", "Delete folder...", "Delete folder...", [this] { DeleteFolder(); });
  ContextMenu = new QMenu(this);
  ContextMenu->addActions({CmdAddAlias, CmdCpyAlias, CmdEdtAlias, CmdDelAlias});
  ContextMenu->addSeparator();
  ContextMenu->addActions({CmdFolderAdd, CmdFolderEdt, CmdFolderDel});
  // The position arrives in the viewport's coordinates, so it is mapped from the viewport and not
  // from the tree itself.
  connect(VTSrv, &QTreeView::customContextMenuRequested, this,
          [this](const QPoint& at) { ContextMenu->popup(VTSrv->viewport()->mapToGlobal(at)); });
  connect(VTSrv, &QTreeView::doubleClicked, this, [this] { EditAlias(); });

  // The commands reach their dialogs through these two callables. A replacement must keep the
  // contract: true only when the user accepted, and for AskText a value left unchanged on cancel.
  ExecEditor = [](TDbInfDlg& dlg) { return dlg.exec() == QDialog::Accepted; };
  AskText = [this](const QString& caption, const QString& prompt, QString& value) {
    bool ok = false;
    const QString answer = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok) value = answer;
    return ok;
  };
}

// ---- Services

int TAliasPanel::AliasCheckCount() const {
  return static_cast<int>(checked_.size());
}

void TAliasPanel::ShowCheckCount() {
  const int count = AliasCheckCount();
  PanelAliasCount->setText(count >= 1 ? QString("Selected: %1").arg(count) : QString(" "));
}

// Tells whether an alias is checked and, if a list is given, fills it with the database names in
// tree order, whatever the order of the set. With nothing checked and a fallback given, the list
// holds the fallback's name but the result is still false, so callers must not take false to mean
// an empty list.
bool TAliasPanel::VTSrvChecked(std::vector<std::string>* databases, const TDBInfoData* fallback) const {
  if (databases != nullptr) databases->clear();
  bool any = false;
  for (const TAliasNode* node : shell_.Aliases.PreOrder()) {
    if (!checked_.contains(node)) continue;
    any = true;
    if (databases != nullptr) databases->push_back(node->Data.DatabaseName());
  }
  if (!any && fallback != nullptr && databases != nullptr) databases->push_back(fallback->DatabaseName());
  return any;
}

// The tree and the actions are locked separately because the keys call the command methods
// directly: disabling the actions alone would leave Insert and Delete working.
void TAliasPanel::SetLocked(bool locked) {
  VTSrv->setEnabled(!locked);
  for (QAction* action : {CmdAddAlias, CmdCpyAlias, CmdEdtAlias, CmdDelAlias, CmdFolderAdd, CmdFolderEdt, CmdFolderDel})
    action->setEnabled(!locked);
  // A batch run takes each alias it has done out of the checked set.
  ShowCheckCount();
  VTSrv->viewport()->update();
}

TAliasNode* TAliasPanel::FocusedNode() const {
  return model_->NodeForIndex(VTSrv->currentIndex());
}

TDBInfoData* TAliasPanel::CurSrvDbInfoData() const {
  TAliasNode* node = FocusedNode();
  return node != nullptr ? &node->Data : nullptr;
}

// Callers add 1 for a new record. An empty tree gives 0, so the first ID is 1 and 0 stays free to
// mean the root. With IDs 1, 2 and 5 the next is 6. Ask before adding the new node.
std::int32_t TAliasPanel::CurSrvMaxID() const {
  std::int32_t id = 0;
  for (const TAliasNode* node : shell_.Aliases.PreOrder()) id = std::max(id, node->Data.ID);
  return id;
}

void TAliasPanel::FocusNode(const TAliasNode* node) {
  const QModelIndex index = model_->IndexForNode(node);
  VTSrv->setCurrentIndex(index);
  // An invalid index leaves the tree with no current item, and there is nothing to scroll to.
  if (index.isValid()) VTSrv->scrollTo(index);
}

// Finishes every change to the tree; focus is the node to select afterwards and must still be in
// the tree. Resetting the model makes the view forget which folders are open, so they are noted by
// node address first and expanded again after. The focus is set last, once the new indexes exist
// and AliasesChanged listeners have run.
void TAliasPanel::TreeChanged(const TAliasNode* focus) {
  std::vector<const TAliasNode*> open;
  for (const TAliasNode* node : shell_.Aliases.PreOrder())
    if (VTSrv->isExpanded(model_->IndexForNode(node))) open.push_back(node);
  shell_.Aliases.Sort();
  // A failed save has been reported by the store; the tree keeps the change.
  shell_.AliasFile.SaveAliases(shell_.Aliases);
  model_->Reset();
  for (const TAliasNode* node : shell_.Aliases.PreOrder())
    if (std::find(open.begin(), open.end(), node) != open.end()) VTSrv->expand(model_->IndexForNode(node));
  ShowCheckCount();
  emit AliasesChanged();
  FocusNode(focus);
}

// ---- Alias commands

void TAliasPanel::AddAlias(bool copy) {
  TDbInfDlg dlg(&shell_.Aliases, &shell_.Settings, &shell_.Context.Secrets, this);
  const TAliasNode* focused = FocusedNode();
  // Copying with nothing focused matches neither branch, so the editor opens empty, as for a new
  // alias.
  if (copy && focused != nullptr) {
    dlg.setWindowTitle("Adding alias (copy)");
    dlg.ShowAlias(focused->Data);
  } else if (focused != nullptr) {
    // A new alias lands in the focused folder, or beside the focused alias.
    dlg.SetFolderID(focused->Data.IsFolder() ? focused->Data.ID : focused->Data.ParentID);
  }
  if (!ExecEditor(dlg)) return;
  TDBInfoData record;
  dlg.StoreAlias(record);
  record.RecType = TDBInfoData::kAlias;
  // Set after StoreAlias, which fills in the folder but no ID, and before Add, so that the new
  // record is not part of the maximum.
  record.ID = CurSrvMaxID() + 1;
  record.Linked = false;
  // The node is added at the top level with Linked false; LinkAliasTree then puts it under the
  // folder its ParentID names.
  TAliasNode* node = shell_.Aliases.Add(nullptr, record);
  LinkAliasTree(shell_.Aliases);
  TreeChanged(node);
}

void TAliasPanel::EditAlias() {
  TAliasNode* node = FocusedNode();
  if (node == nullptr) return;
  if (node->Data.IsFolder()) {
    EditFolder();
    return;
  }
  TDbInfDlg dlg(&shell_.Aliases, &shell_.Settings, &shell_.Context.Secrets, this);
  dlg.setWindowTitle("Editing alias");
  dlg.ShowAlias(node->Data);
  if (!ExecEditor(dlg)) return;
  // Kept before StoreAlias overwrites ParentID; without it a change of folder could not be noticed
  // and the node would stay under the old one.
  const std::int32_t old_parent = node->Data.ParentID;
  dlg.StoreAlias(node->Data);
  if (node->Data.ParentID != old_parent) {
    // Out of its folder first; LinkAliasTree places it under the new one.
    shell_.Aliases.Move(node, nullptr);
    node->Data.Linked = false;
    LinkAliasTree(shell_.Aliases);
  }
  TreeChanged(node);
}

void TAliasPanel::DeleteAlias() {
  TAliasNode* node = FocusedNode();
  if (node == nullptr) return;
  if (node->Data.IsFolder()) {
    DeleteFolder();
    return;
  }
  if (!ConfirmWithUser("Delete alias: " + node->Data.DbAlias + "?")) return;
  DeleteNode(node);
}

// Removes the node with everything under it and moves the focus to a neighbour. The node must be
// in the tree, since the search below steps on from its position.
void TAliasPanel::DeleteNode(TAliasNode* node) {
  const std::vector<TAliasNode*> order = shell_.Aliases.PreOrder();
  const auto at = std::find(order.begin(), order.end(), node);
  const TAliasNode* next = nullptr;
  // The next focus is the first later node outside the deleted branch, else the node just before
  // it. In the order A, F, F1, G with F1 inside F, deleting F selects G, and deleting G selects
  // F1. A tree left empty gets no focus.
  for (auto it = at + 1; it != order.end() && next == nullptr; ++it)
    if (!(*it)->IsWithin(node)) next = *it;
  if (next == nullptr && at != order.begin()) next = *(at - 1);
  // Nothing checked may outlive its node: a batch would walk a freed record.
  for (const TAliasNode* gone : order)
    if (gone->IsWithin(node)) checked_.erase(gone);
  shell_.Aliases.Delete(node);
  TreeChanged(next);
}

// ---- Folder commands

void TAliasPanel::AddFolder() {
  QString name = "Databases";
  if (!AskText("New folder...", "Folder name: ", name)) return;
  TDBInfoData record;
  record.Caption = record.DbAlias = name.toStdString();
  record.RecType = TDBInfoData::kFolder;
  record.ID = CurSrvMaxID() + 1;
  record.ParentID = 0;
  // A new folder always goes to the top level, so it is already in its place and is marked linked;
  // unlike AddAlias, no LinkAliasTree call is needed.
  record.Linked = true;
  TreeChanged(shell_.Aliases.Add(nullptr, record));
}

void TAliasPanel::EditFolder() {
  TAliasNode* node = FocusedNode();
  if (node == nullptr) return;
  QString name = ToQString(node->Data.Caption);
  if (!AskText("Edit folder...", "Folder name: ", name)) return;
  // Both names are set together, as in AddFolder, so that the caption and the alias name of a
  // folder stay equal.
  node->Data.Caption = node->Data.DbAlias = name.toStdString();
  TreeChanged(node);
}

void TAliasPanel::DeleteFolder() {
  TAliasNode* node = FocusedNode();
  if (node == nullptr) return;
  // Only an empty folder goes on to DeleteNode. Otherwise the branch is opened to show what is in
  // it, and the message counts direct children only: a folder holding one subfolder with five
  // aliases reports 1.
  if (!node->Children().empty()) {
    VTSrv->expandRecursively(model_->IndexForNode(node));
    DefaultShowMessage("Folder is not empty (" + std::to_string(node->Children().size()) + " elements)....");
    return;
  }
  if (!ConfirmWithUser("Delete folder ?\nFolder name: \"" + node->Data.Caption + "\"")) return;
  DeleteNode(node);
}

// ---- Keys

bool TAliasPanel::eventFilter(QObject* watched, QEvent* event) {
  // Handled keys return true, which keeps them from the tree, so its own reaction to Enter or
  // Space does not come on top of the panel's.
  if (watched != VTSrv) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Insert: AddAlias(false); return true;
      case Qt::Key_Return:
      case Qt::Key_Enter: EditAlias(); return true;
      case Qt::Key_Delete: DeleteAlias(); return true;
      case Qt::Key_Space: {
        const QModelIndex index = VTSrv->currentIndex();
        // Folders have no check box: Space only walks past them.
        if (index.isValid() && (model_->flags(index) & Qt::ItemIsUserCheckable)) {
          // The new state is the opposite of what the model reports now, and it goes through
          // setData so that the model makes the change itself.
          const bool checked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
          model_->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        return true;
      }
      default: break;
    }
  } else if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    // Repeated presses walk down the list, checking as they go.
    const QModelIndex below = VTSrv->indexBelow(VTSrv->currentIndex());
    // Space toggles on press and moves on release, so the toggle hits the row that was current
    // when the key went down. indexBelow follows the visible rows, skipping closed folders'
    // contents, and on the last row it is invalid, so the selection stays there.
    if (below.isValid()) VTSrv->setCurrentIndex(below);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qln
