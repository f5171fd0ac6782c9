// The window's alias panel: the alias tree with check boxes on the aliases
// (the targets of batch runs), the count of checked aliases under it, and the
// alias and folder commands. Every change is written to the alias file at once,
// then AliasesChanged lets the window refill its pickers.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QTreeView;

namespace qln {

class TAliasNode;
class TAliasTreeModel;
class TDBInfoData;
class TDbInfDlg;
class TQuillonShell;

class TAliasPanel : public QWidget {
  Q_OBJECT

 public:
  // The shell must outlive the panel; its alias tree is the one shown, and its
  // commands' checked set the one the check boxes edit.
  explicit TAliasPanel(TQuillonShell& shell, QWidget* parent = nullptr);

  TAliasTreeModel* Model() const { return model_; }

  // ---- Services
  // Checked aliases (derived from the checked set, so never a stale count).
  int AliasCheckCount() const;
  // Fills `databases` (when given) with the database of each checked alias in
  // tree order and answers true; with none checked, adds the fallback's and
  // answers false.
  bool VTSrvChecked(std::vector<std::string>* databases, const TDBInfoData* fallback = nullptr) const;
  // The focused node's record; null when none is focused.
  TDBInfoData* CurSrvDbInfoData() const;
  // The largest ID in the tree; 0 when it is empty.
  std::int32_t CurSrvMaxID() const;
  // While a run goes it may walk the tree: nothing may change it. Unlocking
  // shows the checks the run left.
  void SetLocked(bool locked);
  TAliasNode* FocusedNode() const;
  void FocusNode(const TAliasNode* node);

  // How the panel asks the user; tests replace these. ExecEditor shows the
  // editor modally and answers true on OK; AskText shows an input box with the
  // proposal in `value` and answers true on OK.
  std::function<bool(TDbInfDlg&)> ExecEditor;
  std::function<bool(const QString& caption, const QString& prompt, QString& value)> AskText;

  QTreeView* VTSrv;
  QLabel* PanelAliasCount;
  QAction *CmdAddAlias, *CmdCpyAlias, *CmdEdtAlias, *CmdDelAlias, *CmdFolderAdd, *CmdFolderEdt, *CmdFolderDel;
  QMenu* ContextMenu;

  // ---- Commands
  void AddAlias(bool copy);
  void EditAlias();
  void DeleteAlias();
  void AddFolder();
  void EditFolder();
  void DeleteFolder();

 signals:
  // The tree changed and was saved: the pickers should follow.
  void AliasesChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sorts, saves, lets the window follow, and focuses `focus`, keeping the
  // folders that were open.
  void TreeChanged(const TAliasNode* focus);
  void ShowCheckCount();
  // Deletes a node with its children, unchecking each; focuses the next node
  // in tree order, else the previous one.
  void DeleteNode(TAliasNode* node);

  TQuillonShell& shell_;
  std::set<const TAliasNode*>& checked_;  // the commands' set, shared with batch runs
  TAliasTreeModel* model_;                // child of this widget
};

}  // namespace qln
