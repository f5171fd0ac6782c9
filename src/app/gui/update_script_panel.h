// The "Update script" page's statement tree and warnings tree. The statement
// tree shows the executor's statements in one of five views (TUpdateTreeBuilder);
// focusing a statement shows its line in the script memo and its error, if
// any. The warnings tree lists the comparison's warnings and the statements
// that failed when the script ran; focusing one with a statement focuses that
// statement. Statements are disabled or enabled here and run one at a time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QWidget>

#include "app/core/update_tree_builder.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QsciScintilla;

namespace qln {

class TCustomSQLExec;
class TQuillon;

class TStatementTreeModel final : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum { StatementRole = Qt::UserRole + 1 };
  explicit TStatementTreeModel(QObject* parent = nullptr);

  TUpdateTreeBuilder& Builder() { return builder_; }
  void Build(TCustomSQLExec* exec, int mode);
  void Clear();
  TUpdNode* Node(const QModelIndex& index) const;
  QModelIndex IndexOf(const TUpdNode* node) const;
  // The node's row changed (its state or its statement's flags).
  void Refresh(const QModelIndex& index);
  // While a run executes statements it writes their error texts: the tree
  // does not read them meanwhile.
  void SetRunning(bool running);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  TUpdateTreeBuilder builder_;
  bool running_ = false;
};

class TUpdateScriptPanel final : public QWidget {
  Q_OBJECT

 public:
  // memo: the script memo (the window's UpdMemo), placed in the panel;
  // lineLabel: the "Line: " label over it.
  TUpdateScriptPanel(QsciScintilla* memo, QLabel* lineLabel, QWidget* parent = nullptr);

  // The statements of the executor (not owned), in the current view.
  void ShowStatements(TCustomSQLExec* exec);
  // Forgets the statements (the executor is about to free them).
  void Clear();
  // The comparison's warnings, replacing what the tree held.
  void ShowWarnings(const TQuillon& engine);
  // The statements that failed, added to the tree; the first added is focused.
  void AppendErrors(const TCustomSQLExec& exec);

  // View `mode` (0-4), keeping the focused statement focused.
  void SetMode(int mode);
  int Mode() const { return model_->Builder().Mode(); }
  TCustomSQLExec* Exec() const { return exec_; }
  TStatement* FocusedStatement() const;
  // Focuses the first node of the statement; false when none holds it.
  bool FocusStatement(const TStatement* st);
  // Moves the focus to the next node in tree order.
  void FocusNext();
  // Marks the focused node's statement (or every statement below a group)
  // disabled or enabled.
  void SetFocusedDisabled(bool disabled);
  // What Space does: the focused node's mark turned over, then the next node focused.
  void ToggleFocusedDisabled();

  void SetRunning(bool running) { model_->SetRunning(running); }
  QTreeView* TreeView() const { return tree_; }
  QTreeWidget* WrnTree() const { return wrn_tree_; }
  QPlainTextEdit* UpdErrMemo() const { return err_memo_; }
  // Replaces the focused statement's text (what "Edit statement" does after
  // its dialog's OK).
  void EditFocused(std::vector<std::string> text);
  // Moves the focused statement up or down; only in the sequence view.
  bool MoveFocused(bool up);

  QAction *CmdStatSeqTree, *CmdUpdScriptExpand, *CmdUpdScriptCollapse, *CmdItemEnable, *CmdItemDisable,
      *CmdItemEdt, *CmdItemMoveUp, *CmdItemMoveDn, *CmdExecuteStatement;

 signals:
  // The script changed in memory (an edit, a move, an enabled or disabled statement).
  void ScriptChanged();
  // The tree was built in view `mode` (0-4).
  void ModeChanged(int mode);

 protected:
  // Space and Enter on the statement tree.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FocusChanged(const QModelIndex& current);
  void UpdateWrnVisibility();
  std::vector<std::string> MemoLines() const;
  void SetMemoLines(const std::vector<std::string>& lines);

  TStatementTreeModel* model_;
  QTreeView* tree_;
  QsciScintilla* memo_;
  QLabel* line_label_;
  QPlainTextEdit* err_memo_;
  QTreeWidget* wrn_tree_;
  TCustomSQLExec* exec_ = nullptr;
  int light_line_ = -1;
};

}  // namespace qln
