/*
 * Ties a tree over an executor's statements to the script memo, an error box and a list of
 * warnings, so that they follow one focused statement. SetMode rebuilds the tree model and finds
 * the focused statement again; a change of the tree's current index leads to FocusChanged, which
 * sets the actions, the line label, the marked memo line and the error box. Edits and moves go
 * through TScriptEditOps, whose memo lines are written back before the focus is shown again, and
 * end in ScriptChanged. Model indexes and warning items hold raw pointers to nodes and statements,
 * so Clear has to run before the executor frees its statements.
 */
#include "app/gui/update_script_panel.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include "app/core/qt_text.h"
#include "app/core/script_edit_ops.h"
#include "app/gui/edit_sql_dlg.h"
#include "app/gui/tree_item_flags.h"
#include "core/engine/quillon.h"
#include "core/script/sql_exec.h"
#include "core/script/statement.h"
#include "rtl/text.h"

namespace qln {

namespace {

constexpr int kLightLineMarker = 1;
// Role under which an item of the warnings tree keeps its TStatement pointer, stored as void*;
// null when the warning has no statement.
constexpr int kStatementColumnRole = Qt::UserRole + 1;

// The hints of the view command, by mode.
constexpr const char* kViewHints[5] = {
    " Statements Sequence (> DB-Objects)", "DB-Objects (> Actions: DB-Objects)",
    "Actions: DB-Objects (> DB-Objects: Actions)", "DB-Objects: Actions (> Error Statements)",
    "Error Statements (> Statements Sequence)"};

// CR LF pairs go first, so that each becomes one blank: "a\r\nb\nc" gives "a b c". In the other
// order the CR would be left in the text.
std::string FlattenLineBreaks(std::string text) {
  return ReplaceAll(ReplaceAll(text, "\r\n", " "), "\n", " ");
}

}  // namespace

// ---- TStatementTreeModel

TStatementTreeModel::TStatementTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// The rebuild runs inside a model reset because indexes carry node pointers. The view loses its
// current index by it, so a caller that wants to keep the focus must read the statement
// beforehand.
void TStatementTreeModel::Build(TCustomSQLExec* exec, int mode) {
  beginResetModel();
  builder_.Build(exec, mode);
  endResetModel();
}

void TStatementTreeModel::Clear() {
  beginResetModel();
  builder_.Clear();
  endResetModel();
}

// An invalid index gives null, not the builder's root; index() and rowCount() put the root in
// themselves.
TUpdNode* TStatementTreeModel::Node(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TUpdNode*>(index.internalPointer()) : nullptr;
}

// The root has no parent and so gets the invalid index, which is how Qt names the top of a model.
QModelIndex TStatementTreeModel::IndexOf(const TUpdNode* node) const {
  if (node == nullptr || node->Parent == nullptr) return {};
  return createIndex(node->Row(), 0, const_cast<TUpdNode*>(node));
}

// While running, data() holds back colours and tooltips; the layout signal at the end makes the
// views ask for them again.
void TStatementTreeModel::SetRunning(bool running) {
  running_ = running;
  if (!running && rowCount() > 0) emit layoutChanged();
}

void TStatementTreeModel::Refresh(const QModelIndex& index) {
  emit dataChanged(index, index);
}

// The index stores the child's own node, from which parent() later finds the way up. A row or
// column out of range gives an invalid index.
QModelIndex TStatementTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const TUpdNode* owner = parent.isValid() ? Node(parent) : &builder_.Root();
  if (column != 0 || row < 0 || row >= static_cast<int>(owner->Children.size())) return {};
  return createIndex(row, 0, owner->Children[static_cast<std::size_t>(row)].get());
}

// Nodes directly under the builder's root report no parent, matching index() and rowCount(), which
// take an invalid parent to mean the root.
QModelIndex TStatementTreeModel::parent(const QModelIndex& child) const {
  const TUpdNode* node = Node(child);
  if (node == nullptr || node->Parent == nullptr || node->Parent == &builder_.Root()) return {};
  return IndexOf(node->Parent);
}

int TStatementTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  const TUpdNode* owner = parent.isValid() ? Node(parent) : &builder_.Root();
  return static_cast<int>(owner->Children.size());
}

int TStatementTreeModel::columnCount(const QModelIndex& /*parent*/) const {
  return 1;
}

// TreeNodeFlags may declare leaves childless here because nodes change only inside the resets of
// Build and Clear.
Qt::ItemFlags TStatementTreeModel::flags(const QModelIndex& index) const {
  const TUpdNode* node = Node(index);
  return node != nullptr ? TreeNodeFlags(!node->Children.empty()) : Qt::NoItemFlags;
}

QVariant TStatementTreeModel::data(const QModelIndex& index, int role) const {
  const TUpdNode* node = Node(index);
  if (node == nullptr) return {};
  const TStatement* st = node->statement;
  // Error texts may be written during a run, so just the node's text is answered then; the other
  // roles, StatementRole included, come back empty.
  if (running_ && role != Qt::DisplayRole) return {};
  switch (role) {
    case Qt::DisplayRole: return ToQString(node->Text());
    case Qt::ForegroundRole:
      // Disabled wins over failed: a disabled statement with an error is drawn grey, while its
      // tooltip still gives the error.
      if (st != nullptr && st->Disabled) return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
      if (st != nullptr && !st->ErrMsg.empty()) return QColor(Qt::red);
      return {};
    case Qt::ToolTipRole:
      return st != nullptr && !st->ErrMsg.empty() ? QVariant(ToQString(st->ErrMsg)) : QVariant();
    // For a group this is a valid variant holding a null pointer, so a reader has to test the
    // pointer and not the variant.
    case StatementRole: return QVariant::fromValue(static_cast<void*>(const_cast<TStatement*>(st)));
    default: return {};
  }
}

// ---- TUpdateScriptPanel

TUpdateScriptPanel::TUpdateScriptPanel(QsciScintilla* memo, QLabel* lineLabel, QWidget* parent)
    : QWidget(parent), model_(new TStatementTreeModel(this)), memo_(memo), line_label_(lineLabel) {
  // The actions are made first because the toolbar, the tree and the connections use them.
  // FocusChanged also needs the error box, so it is called last.
  setObjectName("PanelUpdateScript");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  const auto make = [this](const char* name, const QString& caption) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    return action;
  };
  CmdStatSeqTree = make("CmdStatSeqTree", kUpdateTreeViews[0]);
  CmdUpdScriptExpand = make("CmdUpdScriptExpand", "Update script: Expand all");
  CmdUpdScriptCollapse = make("CmdUpdScriptCollapse", "Update script: Collapse all");
  CmdItemEnable = make("CmdItemEnable", "Enable statement");
  CmdItemDisable = make("CmdItemDisable", "Disable statement");
  CmdItemEdt = make("CmdItemEdt", "Edit statement");
  CmdItemMoveUp = make("CmdItemMoveUp", "Move up");
  CmdItemMoveDn = make("CmdItemMoveDn", "Move down");
  CmdExecuteStatement = make("CmdExecuteStatement", "Execute statement");
  CmdExecuteStatement->setShortcut(QKeySequence(Qt::Key_F8));
  auto* views = new QMenu(this);
  for (int mode = 0; mode < 5; ++mode)
    connect(views->addAction(kUpdateTreeViews[mode]), &QAction::triggered, this, [this, mode] { SetMode(mode); });
  CmdStatSeqTree->setMenu(views);
  // Steps to the next view and wraps around: from view 4, (4 + 1) % 5 gives 0.
  connect(CmdStatSeqTree, &QAction::triggered, this, [this] { SetMode((Mode() + 1) % 5); });
  connect(CmdItemEnable, &QAction::triggered, this, [this] { SetFocusedDisabled(false); });
  connect(CmdItemDisable, &QAction::triggered, this, [this] { SetFocusedDisabled(true); });
  connect(CmdItemMoveUp, &QAction::triggered, this, [this] { MoveFocused(true); });
  connect(CmdItemMoveDn, &QAction::triggered, this, [this] { MoveFocused(false); });
  connect(CmdItemEdt, &QAction::triggered, this, [this] {
    const TStatement* st = FocusedStatement();
    if (st == nullptr) return;
    TEditSQLDlg dialog(st->Text, this);
    // EditFocused looks up the focused statement again after the dialog closes and does not use
    // st.
    if (dialog.exec() == QDialog::Accepted) EditFocused(dialog.Lines());
  });

  auto* bar = new QToolBar(this);
  bar->setObjectName("ToolBarUpdateScript");
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (QAction* action : {CmdStatSeqTree, CmdUpdScriptExpand, CmdUpdScriptCollapse, CmdItemEnable, CmdItemDisable,
                          CmdItemEdt, CmdItemMoveUp, CmdItemMoveDn, CmdExecuteStatement})
    bar->addAction(action);
  layout->addWidget(bar);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName("SplitterUpdateScript");
  tree_ = new QTreeView(splitter);
  tree_->setObjectName("TreeView");
  tree_->setModel(model_);
  tree_->setHeaderHidden(true);
  tree_->setUniformRowHeights(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setContextMenuPolicy(Qt::ActionsContextMenu);
  tree_->addActions({CmdUpdScriptExpand, CmdUpdScriptCollapse, CmdItemEnable, CmdItemDisable, CmdItemEdt,
                     CmdItemMoveDn, CmdItemMoveUp, CmdStatSeqTree, CmdExecuteStatement});
  // On a group a double click opens no dialog, since the edit handler returns when no statement is
  // focused.
  connect(tree_, &QTreeView::doubleClicked, CmdItemEdt, &QAction::trigger);
  tree_->installEventFilter(this);
  connect(CmdUpdScriptExpand, &QAction::triggered, tree_, &QTreeView::expandAll);
  connect(CmdUpdScriptCollapse, &QAction::triggered, tree_, &QTreeView::collapseAll);
  // The selection model comes into being with setModel, so this connection has to follow it.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { FocusChanged(current); });

  auto* right = new QSplitter(Qt::Vertical, splitter);
  right->setObjectName("SplitterUpdMemo");
  right->addWidget(memo_);
  err_memo_ = new QPlainTextEdit(right);
  err_memo_->setObjectName("UpdErrMemo");
  err_memo_->setReadOnly(true);
  err_memo_->hide();
  wrn_tree_ = new QTreeWidget(right);
  wrn_tree_->setObjectName("WrnTree");
  wrn_tree_->setHeaderHidden(true);
  wrn_tree_->setRootIsDecorated(false);
  wrn_tree_->hide();
  // A warning with a statement focuses that statement, as long as the user is
  // in the warnings tree (a rebuild moving its focus does not).
  connect(wrn_tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // Without the focus test, filling or clearing the list would pull the statement tree to
    // another statement.
    if (item == nullptr || !wrn_tree_->hasFocus()) return;
    FocusStatement(static_cast<TStatement*>(item->data(0, kStatementColumnRole).value<void*>()));
  });
  // Clicking the item that is already current changes no current item, so the click is handled as
  // well. A warning without a statement leaves the focus alone, as FocusStatement refuses null.
  connect(wrn_tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    FocusStatement(static_cast<TStatement*>(item->data(0, kStatementColumnRole).value<void*>()));
  });
  splitter->addWidget(tree_);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter, 1);

  memo_->markerDefine(QsciScintilla::Background, kLightLineMarker);
  memo_->setMarkerBackgroundColor(QApplication::palette().color(QPalette::Button), kLightLineMarker);
  // With no node the statement actions start disabled and the error box hidden.
  FocusChanged({});
}

void TUpdateScriptPanel::ShowStatements(TCustomSQLExec* exec) {
  exec_ = exec;
  int mode = Mode();
  if (mode == 4) mode = 0;  // a new script has no failed statement yet
  SetMode(mode);
}

// The warning items go too, because they hold statement pointers. FocusChanged is called by hand,
// since a view's reset drops the current index without a currentChanged signal.
void TUpdateScriptPanel::Clear() {
  exec_ = nullptr;
  model_->Clear();
  wrn_tree_->clear();
  err_memo_->clear();
  err_memo_->hide();
  UpdateWrnVisibility();
  FocusChanged({});
}

// The focused statement is read before Build, whose reset drops the current index. If the new view
// has no node for it, the first statement node is focused instead. Caption, hint and signal use
// the mode the builder reports after the build.
void TUpdateScriptPanel::SetMode(int mode) {
  const TStatement* focused = FocusedStatement();
  model_->Build(exec_, mode);
  CmdStatSeqTree->setText(kUpdateTreeViews[Mode()]);
  CmdStatSeqTree->setToolTip(kViewHints[Mode()]);
  if (focused == nullptr || !FocusStatement(focused)) {
    const TUpdNode* first = model_->Builder().FirstStatementNode();
    if (first != nullptr) FocusStatement(first->statement);
  }
  if (Mode() != 0) tree_->expandAll();
  emit ModeChanged(Mode());
}

TStatement* TUpdateScriptPanel::FocusedStatement() const {
  const TUpdNode* node = model_->Node(tree_->currentIndex());
  return node != nullptr ? node->statement : nullptr;
}

// Setting the current index triggers FocusChanged, which moves the memo along. When no node holds
// the statement, the present focus stays as it is.
bool TUpdateScriptPanel::FocusStatement(const TStatement* st) {
  const TUpdNode* node = st != nullptr ? model_->Builder().FindStatementNode(st) : nullptr;
  if (node == nullptr) return false;
  const QModelIndex index = model_->IndexOf(node);
  tree_->scrollTo(index);
  tree_->setCurrentIndex(index);
  return true;
}

// indexBelow goes by the rows laid out in the view, so children of a collapsed group are passed
// over; on the last row the focus stays.
void TUpdateScriptPanel::FocusNext() {
  const QModelIndex next = tree_->indexBelow(tree_->currentIndex());
  if (next.isValid()) tree_->setCurrentIndex(next);
}

void TUpdateScriptPanel::SetFocusedDisabled(bool disabled) {
  const QModelIndex index = tree_->currentIndex();
  TUpdNode* node = model_->Node(index);
  if (node == nullptr) return;
  // StateIndex 1 stands for disabled and 0 for enabled; FocusChanged reads it for groups, which
  // have no statement to ask.
  const int state = disabled ? 1 : 0;
  // A group passes the mark down to every node below it: an action's kind
  // groups and their statements alike, so that no statement under a
  // disabled heading still runs.
  const auto mark = [this, state, disabled](const auto& self, TUpdNode& at,
                                            const QModelIndex& at_index) -> void {
    // The lambda gets itself as self in order to recurse, and the node's index along with the
    // node, so that the children's indexes can be built from it.
    at.StateIndex = state;
    if (at.statement != nullptr) at.statement->Disabled = disabled;
    if (at.Children.empty()) return;
    for (int row = 0; row < static_cast<int>(at.Children.size()); ++row)
      self(self, *at.Children[static_cast<std::size_t>(row)], model_->index(row, 0, at_index));
    // One signal covers the children of one parent, as dataChanged ranges must: three children are
    // announced as rows 0 to 2. The node itself is left to its caller.
    emit model_->dataChanged(model_->index(0, 0, at_index),
                             model_->index(static_cast<int>(at.Children.size()) - 1, 0, at_index));
  };
  mark(mark, *node, index);
  // The marking announced just the nodes below, so the focused row is refreshed here. The current
  // index has not moved, hence the direct FocusChanged call that swaps the Enable and Disable
  // actions.
  model_->Refresh(index);
  emit ScriptChanged();
  FocusChanged(index);
}

void TUpdateScriptPanel::ToggleFocusedDisabled() {
  const TUpdNode* node = model_->Node(tree_->currentIndex());
  if (node == nullptr) return;
  // A statement is turned over by its own flag, a group by its StateIndex: 0 gives true and
  // disables, 1 gives false and enables.
  SetFocusedDisabled(node->statement != nullptr ? !node->statement->Disabled : node->StateIndex != 1);
  FocusNext();
}

bool TUpdateScriptPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the numeric keypad arrives with KeypadModifier, so that one is let through;
    // combinations with Ctrl, Shift or Alt go on to the tree.
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      switch (key->key()) {
        case Qt::Key_Space: ToggleFocusedDisabled(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
          // The key is consumed even when editing is disabled, so the tree does not act on it.
          if (CmdItemEdt->isEnabled()) CmdItemEdt->trigger();
          return true;
        default: break;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Reads back what SetMemoLines wrote. The break after the last line yields one empty piece, which
// is dropped: "a\r\nb\r\n" splits into "a\r", "b\r" and "", and gives "a" and "b". An empty memo
// gives no lines.
std::vector<std::string> TUpdateScriptPanel::MemoLines() const {
  QStringList lines = memo_->text().split('\n');
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(lines.size()));
  for (QString& line : lines) {
    if (line.endsWith('\r')) line.chop(1);
    out.push_back(line.toStdString());
  }
  return out;
}

// Each line ends in LF, the last one too, so {"a", "b"} becomes "a\nb\n"; an empty list gives an
// empty text. The marked line is forgotten, as its number belonged to the old text.
void TUpdateScriptPanel::SetMemoLines(const std::vector<std::string>& lines) {
  const int top = memo_->firstVisibleLine();
  light_line_ = -1;
  memo_->setText(ToQString(JoinLines(lines, "\n") + (lines.empty() ? "" : "\n")));
  memo_->setFirstVisibleLine(top);
}

void TUpdateScriptPanel::EditFocused(std::vector<std::string> text) {
  TStatement* st = FocusedStatement();
  if (st == nullptr || exec_ == nullptr) return;
  std::vector<std::string> memo = MemoLines();
  // Works on the executor's statement and on the copy of the memo's lines. The copy must be back
  // in the memo before FocusChanged, which marks and scrolls to the statement's line there.
  TScriptEditOps::EditStatement(*exec_, *st, std::move(text), memo);
  SetMemoLines(memo);
  model_->Refresh(tree_->currentIndex());
  FocusChanged(tree_->currentIndex());
  emit ScriptChanged();
}

bool TUpdateScriptPanel::MoveFocused(bool up) {
  TStatement* st = FocusedStatement();
  // Moving needs the sequence view, the same condition under which FocusChanged enables the two
  // move actions.
  if (Mode() != 0 || st == nullptr || exec_ == nullptr) return false;
  // Passed in empty, unlike in EditFocused: the lines shown afterwards are those MoveStatement
  // hands back. If it refuses, memo and tree stay untouched.
  std::vector<std::string> memo;
  if (!TScriptEditOps::MoveStatement(*exec_, *st, up, memo)) return false;
  SetMemoLines(memo);
  // The order of the nodes changed, so the tree is rebuilt and the statement found again by its
  // pointer, which also marks its new line.
  model_->Build(exec_, 0);
  FocusStatement(st);
  emit ScriptChanged();
  return true;
}

void TUpdateScriptPanel::FocusChanged(const QModelIndex& current) {
  const TUpdNode* node = model_->Node(current);
  const TStatement* st = node != nullptr ? node->statement : nullptr;
  CmdExecuteStatement->setEnabled(st != nullptr);
  CmdItemEdt->setEnabled(st != nullptr);
  CmdItemMoveUp->setEnabled(st != nullptr && Mode() == 0);
  CmdItemMoveDn->setEnabled(st != nullptr && Mode() == 0);
  if (st == nullptr) {
    // A group offers the opposite of its own StateIndex; with no node at all both actions are off.
    CmdItemEnable->setEnabled(node != nullptr && node->StateIndex == 1);
    CmdItemDisable->setEnabled(node != nullptr && node->StateIndex == 0);
    err_memo_->hide();
    return;
  }
  CmdItemEnable->setEnabled(st->Disabled);
  CmdItemDisable->setEnabled(!st->Disabled);
  line_label_->setText(QString("Line: %1").arg(st->Line + 1));
  // The previous mark is removed first, so that a single line stays highlighted; -1 means there is
  // none to remove.
  if (light_line_ >= 0) memo_->markerDelete(light_line_, kLightLineMarker);
  light_line_ = st->Line;
  memo_->markerAdd(light_line_, kLightLineMarker);
  memo_->setCursorPosition(st->Line, 0);
  memo_->setFirstVisibleLine(std::max(0, st->Line - 4));
  if (!st->ErrMsg.empty()) {
    err_memo_->setPlainText(ToQString(st->ErrMsg));
    err_memo_->show();
  } else {
    err_memo_->hide();
  }
}

// Clearing also removes the errors added by AppendErrors, so warnings have to be shown before
// errors are appended.
void TUpdateScriptPanel::ShowWarnings(const TQuillon& engine) {
  wrn_tree_->clear();
  for (const TWarningLine& line : engine.WrnScript()) {
    auto* item = new QTreeWidgetItem(wrn_tree_, {ToQString(line.Text)});
    item->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxWarning));
    item->setData(0, kStatementColumnRole, QVariant::fromValue(static_cast<void*>(line.Statement.Get())));
  }
  UpdateWrnVisibility();
}

// Adds to what the list holds, so the comparison's warnings stay; a second call without a clear
// would list the same errors again.
void TUpdateScriptPanel::AppendErrors(const TCustomSQLExec& exec) {
  QTreeWidgetItem* first = nullptr;
  for (int i = 0; i < exec.StatementsCount(); ++i) {
    TStatement* st = exec.GetStatement(i);
    if (st == nullptr || st->ErrMsg.empty()) continue;
    auto* item = new QTreeWidgetItem(wrn_tree_, {ToQString(FlattenLineBreaks(st->ErrMsg))});
    item->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxCritical));
    item->setData(0, kStatementColumnRole, QVariant::fromValue(static_cast<void*>(st)));
    if (first == nullptr) first = item;
  }
  UpdateWrnVisibility();
  if (first != nullptr) {
    // This moves the statement tree as well only if the warnings tree has the keyboard focus, by
    // the test in the currentItemChanged handler.
    wrn_tree_->setCurrentItem(first);
    first->setSelected(true);
  }
  // The error marks of the statements changed.
  emit model_->layoutChanged();
}

void TUpdateScriptPanel::UpdateWrnVisibility() {
  wrn_tree_->setVisible(wrn_tree_->topLevelItemCount() > 0);
}

}  // namespace qln
