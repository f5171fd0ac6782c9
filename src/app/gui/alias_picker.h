// The alias picker: a drop-down box whose list is an alias tree. Folders open
// and close in the list but are never picked by the user; picking an alias
// closes the list and makes it the box's current node.
#pragma once

#include <string>
#include <string_view>

#include <QFrame>
#include <QWidget>

#include "app/core/alias_tree.h"

class QLineEdit;
class QModelIndex;
class QToolButton;
class QTreeView;

namespace qln {

class TAliasTreeModel;

class TAliasComboTree : public QWidget {
  Q_OBJECT

 public:
  explicit TAliasComboTree(QWidget* parent = nullptr);
  ~TAliasComboTree() override;

  // The picker's own tree: its records are this picker's, copied in, never shared.
  TAliasTree& Tree() { return tree_; }
  const TAliasTree& Tree() const { return tree_; }
  // Call after changing the tree's shape (load, copy, sort): the list starts
  // afresh and nothing is current.
  void TreeChanged();

  // The current node (shown in the box); null when none.
  TAliasNode* FocusedNode() const { return focused_; }
  const TDBInfoData* FocusedData() const { return focused_ != nullptr ? &focused_->Data : nullptr; }
  // Makes a node of this picker's tree current (null: none); the program may
  // make a folder current, the user cannot.
  void SetFocusedNode(TAliasNode* node);

  // The text in the box: the current node's caption.
  QString Text() const;

  // Opens and closes the list.
  void ShowPopup();
  void HidePopup();
  bool PopupVisible() const;
  QTreeView* PopupView() const { return view_; }

 signals:
  // The current node changed (by the user or the program).
  void FocusedChanged();

 protected:
  // Enter in the list acts as a click; Escape closes it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A click or Enter in the list: an alias is picked, a folder opens or closes.
  void Activated(const QModelIndex& index);

  TAliasTree tree_;
  TAliasNode* focused_ = nullptr;  // not owned: a node of tree_
  TAliasTreeModel* model_;         // child of this widget
  QLineEdit* edit_;                // child of this widget
  QToolButton* button_;            // child of this widget
  QFrame* popup_;                  // child of this widget (a popup window)
  QTreeView* view_;                // child of popup_
};

// Makes the first alias (never a folder) named exactly `Name`, case included,
// current, walking the tree in pre-order; false, and the current node kept,
// when there is none.
bool SelectComboTreeAlias(TAliasComboTree& ComboTree, std::string_view Name);

// Fills the picker from the alias file and makes its first node current (none
// when the file holds nothing). A file that cannot be read is reported.
void LoadComboTreeAliases(TAliasComboTree& ComboTree);

}  // namespace qln
