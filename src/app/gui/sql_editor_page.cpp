/*
 * Runs SQL typed by the user against a chosen alias and shows its rows, log and history. The
 * constructor builds the widgets, wires their signals and restores the saved state; the destructor
 * disconnects and saves it again. Connecting, disconnecting and executing are closures handed to
 * the window's StartRun: the first works on the session and fills a shared result, the second
 * shows that result on the page. The connected flag and the window's running flag together decide
 * which commands are enabled. AddSqlEditorPage hooks the page to the window's tabs, menu and F9
 * key.
 */
#include "app/gui/sql_editor_page.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include "access/connection/sql_text.h"
#include "app/core/alias_tree.h"
#include "app/core/db_info_data.h"
#include "app/core/qt_text.h"
#include "app/core/secret_mask.h"
#include "app/core/settings_store.h"
#include "app/core/sql_editor_session.h"
#include "app/gui/alias_picker.h"
#include "app/gui/main_window.h"
#include "app/gui/sql_lexer.h"
#include "app/gui/sql_rows_model.h"

namespace qln {

namespace {

constexpr char kSection[] = "SQLEditor";
constexpr int kEditPage = 0;
constexpr int kResultsPage = 1;

}  // namespace

// The order matters: ShowConnected and SetDialect use the editor, the lexer and the commands, so
// the saved state is restored only after all of these exist.
TFormSQLEditor::TFormSQLEditor(TIBDBForm& window, const TAliasTree& aliases, SettingsStore& settings,
                               TSecretMask& secrets, QWidget* parent)
    : QWidget(parent),
      window_(window),
      aliases_(aliases),
      settings_(settings),
      secrets_(secrets),
      session_(std::make_unique<TSqlEditorSession>()) {
  setObjectName("FormSQLEditor");
  setWindowTitle(kCaption);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);

  // Top: the alias and the connect toggle, then the run commands.
  auto* top = new QHBoxLayout;
  ComboTree = new TAliasComboTree(this);
  ComboTree->setObjectName("ComboTree");
  top->addWidget(ComboTree, 1);
  BtnConnect = new QToolButton(this);
  BtnConnect->setObjectName("BtnConnect");
  BtnConnect->setText("Connect");
  BtnConnect->setToolTip("Connect / Disconnect");
  BtnConnect->setCheckable(true);
  top->addWidget(BtnConnect);
  layout->addLayout(top);

  auto* bar = new QToolBar(this);
  bar->setObjectName("ToolBarSQL");
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // F9 reaches "Execute query" through the window's one F9 binding, so the
  // command shows the key but binds none of its own.
  CmdExecSQL = new QAction("Execute query\tF9", this);
  CmdExecSQL->setObjectName("CmdExecSQL");
  CmdExecSQL->setIconText("Execute query (F9)");
  CmdExecSQL->setToolTip("Execute query (F9)");
  CmdExecFetch = new QAction("Execute and fetch all", this);
  CmdExecFetch->setObjectName("CmdExecFetch");
  CmdExecFetch->setShortcut(QKeySequence("Shift+F9"));
  CmdExecFetch->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  CmdExecFetch->setEnabled(false);  // it has no behaviour
  addAction(CmdExecFetch);
  bar->addAction(CmdExecSQL);
  bar->addAction(CmdExecFetch);
  layout->addWidget(bar);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  auto* edit = new QWidget(PageControl);
  edit->setObjectName("TabSheetEdit");
  auto* edit_layout = new QVBoxLayout(edit);
  edit_layout->setContentsMargins(2, 2, 2, 2);
  EditHistory = new QComboBox(edit);
  EditHistory->setObjectName("EditHistory");
  EditHistory->setMaxVisibleItems(20);
  edit_layout->addWidget(EditHistory);
  auto* splitter = new QSplitter(Qt::Vertical, edit);
  splitter->setObjectName("SplitterSQL");
  lexer_ = new TSqlLexer(this);
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  lexer_->setDefaultFont(fixed);
  lexer_->setFont(fixed, -1);
  MemoSql = new QsciScintilla(splitter);
  MemoSql->setObjectName("MemoSql");
  MemoSql->setUtf8(true);
  MemoSql->setFont(fixed);
  MemoSql->setLexer(lexer_);
  MemoSql->setMarginType(0, QsciScintilla::NumberMargin);
  // The margin is as wide as the sample text, so line numbers up to 9999 fit.
  MemoSql->setMarginWidth(0, "0000");
  MemoSql->setContextMenuPolicy(Qt::CustomContextMenu);
  MemoLog = new QPlainTextEdit(splitter);
  MemoLog->setObjectName("MemoLog");
  MemoLog->setReadOnly(true);
  splitter->addWidget(MemoSql);
  splitter->addWidget(MemoLog);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  edit_layout->addWidget(splitter, 1);
  PageControl->addTab(edit, "Edit");

  auto* results = new QWidget(PageControl);
  results->setObjectName("TabSheetResults");
  auto* results_layout = new QVBoxLayout(results);
  results_layout->setContentsMargins(2, 2, 2, 2);
  rows_ = new TSqlRowsModel(this);
  DBGrid = new QTableView(results);
  DBGrid->setObjectName("DBGrid");
  DBGrid->setModel(rows_);
  DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid->verticalHeader()->setDefaultSectionSize(DBGrid->fontMetrics().height() + 4);
  DBGrid->horizontalHeader()->setResizeContentsPrecision(200);
  results_layout->addWidget(DBGrid, 1);
  auto* count_row = new QHBoxLayout;
  count_row->addWidget(new QLabel("Records: ", results));
  LabelRecCnt = new QLabel(results);
  LabelRecCnt->setObjectName("LabelRecCnt");
  count_row->addWidget(LabelRecCnt, 1);
  results_layout->addLayout(count_row);
  PageControl->addTab(results, "Results");
  layout->addWidget(PageControl, 1);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  layout->addWidget(StatusBar);

  CmdPaste = new QAction("Paste", this);
  CmdPaste->setObjectName("CmdPaste");
  CmdPasteFromSourceString = new QAction("Paste from source string", this);
  CmdPasteFromSourceString->setObjectName("CmdPasteFromSourceString");
  // Both paste commands get their enabled state each time the menu opens, from the clipboard and
  // the editor as they are at that moment.
  connect(MemoSql, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const bool can = !QApplication::clipboard()->text().isEmpty() && !MemoSql->isReadOnly();
    CmdPaste->setEnabled(can);
    CmdPasteFromSourceString->setEnabled(can);
    QMenu menu(this);
    menu.addAction(CmdPaste);
    menu.addAction(CmdPasteFromSourceString);
    menu.exec(MemoSql->mapToGlobal(at));
  });
  connect(CmdPaste, &QAction::triggered, this, [this] {
    // Tested again at the trigger, because the enabled state dates from the last opening of the
    // menu and the clipboard may have changed since.
    if (!QApplication::clipboard()->text().isEmpty() && !MemoSql->isReadOnly()) MemoSql->paste();
  });
  connect(CmdPasteFromSourceString, &QAction::triggered, this, [this] { PasteFromSourceString(); });
  // A checkable button flips before it emits clicked, so the argument is the state the user wants:
  // true to connect, false to disconnect. Unlike toggled, clicked does not fire when code calls
  // setChecked.
  connect(BtnConnect, &QToolButton::clicked, this, [this](bool down) { BtnConnectClick(down); });
  connect(CmdExecSQL, &QAction::triggered, this, [this] { ExecuteQuery(); });
  connect(ComboTree, &TAliasComboTree::FocusedChanged, this, [this] { ComboTreeChange(); });
  connect(EditHistory, &QComboBox::activated, this, [this](int index) { EditHistoryChange(index); });
  // These signals come from the window, so a run started elsewhere in it also disables this page's
  // commands until it ends.
  connect(&window_, &TIBDBForm::RunStarted, this, [this] {
    window_running_ = true;
    UpdateCommands();
  });
  connect(&window_, &TIBDBForm::RunEnded, this, [this] {
    window_running_ = false;
    UpdateCommands();
  });

  // The state the page had when it last went.
  PageControl->setCurrentIndex(kEditPage);
  SyncAliases();
  {
    // Focusing the saved alias would otherwise count as a change by the user and run
    // ComboTreeChange; the dialect is set explicitly after this block instead.
    const QSignalBlocker block(ComboTree);
    TIBDBForm::FocusComboTreeAlias(*ComboTree, settings_.ReadString(kSection, "Database", ""));
  }
  if (const TDBInfoData* alias = ComboTree->FocusedData()) SetDialect(alias->DatabaseType());
  history_.Load(settings_);
  ShowHistory();
  // The saved text is restored on its own, so the editor may hold something other than the history
  // entry shown first in the picker.
  MemoSql->setText(ToQString(settings_.ReadString(kSection, "SQLText", "")));
  ShowConnected(false);
}

// The child widgets are still alive in this body, since QWidget's destructor deletes them later,
// so the alias and the text can be read here. With no alias focused, the stored "Database" value
// stays as it was.
TFormSQLEditor::~TFormSQLEditor() {
  DisconnectNow();
  if (const TAliasNode* node = ComboTree->FocusedNode()) settings_.WriteString(kSection, "Database", node->Data.DbAlias);
  settings_.WriteString(kSection, "SQLText", MemoSql->text().toStdString());
  history_.Save(settings_);
}

void TFormSQLEditor::SyncAliases() {
  // Without the block, refilling the picker could reach ComboTreeChange and drop a live
  // connection.
  const QSignalBlocker block(ComboTree);
  TIBDBForm::SyncComboBox(*ComboTree, aliases_);
}

// ---- Connecting

void TFormSQLEditor::BtnConnectClick(bool down) {
  if (!down) {
    // The page shows itself as disconnected at once, before the session has closed on the run; the
    // log lines follow when the run ends.
    ShowConnected(false);
    // Both closures share ownership of the lines, so they outlive this function and, if need be,
    // the page. The session is passed as a bare pointer, so the page must not go while the run is
    // using it.
    auto lines = std::make_shared<std::vector<std::string>>();
    TSqlEditorSession* session = session_.get();
    window_.StartRun(
        [session, lines] {
          session->Disconnect(*lines);
          return true;
        },
        [page = QPointer(this), lines](bool) {
          if (page) page->AddLog(*lines);
        });
    return;
  }
  MemoLog->clear();
  const TDBInfoData* chosen = ComboTree->FocusedData();
  // The click has already checked the button, so a refusal has to uncheck it. Nothing is connected
  // for a missing alias, a folder or a busy window.
  if (chosen == nullptr || chosen->IsFolder() || window_.Running()) {
    BtnConnect->setChecked(false);
    return;
  }
  // The run gets its own alias object by value, so it does not read the picker's data from another
  // thread.
  TDBInfoData alias;
  alias.Assign(chosen);
  // Registered before the connect starts, so the log lines that come back are already masked
  // against this password.
  secrets_.Add(alias.Password);
  SetDialect(alias.DatabaseType());
  auto lines = std::make_shared<std::vector<std::string>>();
  TSqlEditorSession* session = session_.get();
  window_.StartRun([session, lines, alias] { return session->Connect(alias, *lines); },
                   [page = QPointer(this), lines](bool ok) {
                     // The guard is null once the page has been destroyed, and the outcome is then
                     // dropped.
                     if (!page) return;
                     page->AddLog(*lines);
                     page->ShowConnected(ok);
                   });
}

void TFormSQLEditor::SetDialect(TDatabaseType dialect) {
  lexer_->SetDialect(dialect);
  MemoSql->setLexer(lexer_);  // the editor reads the lexer's keywords when it is set
}

// The colouring follows the new alias at once. An open session still belongs to the former alias,
// so it is closed; connecting to the new one takes another click.
void TFormSQLEditor::ComboTreeChange() {
  if (const TDBInfoData* alias = ComboTree->FocusedData()) SetDialect(alias->DatabaseType());
  if (connected_) BtnConnectClick(false);
}

// Runs directly on the calling thread and discards the log lines. Both flags are asked because
// connected_ turns false as soon as a disconnect is requested, while the session may still be
// open.
void TFormSQLEditor::DisconnectNow() {
  if (!connected_ && !session_->Connected()) return;
  std::vector<std::string> lines;
  session_->Disconnect(lines);
  connected_ = false;
}

void TFormSQLEditor::ShowConnected(bool connected) {
  connected_ = connected;
  {
    const QSignalBlocker block(BtnConnect);
    BtnConnect->setChecked(connected);
  }
  // Plain text colour while connected; greyed like a button while not.
  const QColor paper = palette().color(connected ? QPalette::Base : QPalette::Button);
  // The colour goes to the editor and to the lexer's styles as well, because styled text takes its
  // background from the lexer.
  MemoSql->setPaper(paper);
  lexer_->setPaper(paper, -1);
  lexer_->setDefaultPaper(paper);
  UpdateCommands();
}

void TFormSQLEditor::UpdateCommands() {
  CmdExecSQL->setEnabled(connected_ && !window_running_);
  BtnConnect->setEnabled(!window_running_);
  ComboTree->setEnabled(!window_running_);
  EditHistory->setEnabled(!window_running_);
}

// ---- Running

bool TFormSQLEditor::ExecuteQuery() {
  // F9 calls this method directly, not through the action, so the action's enabled state has to be
  // tested here.
  if (!CmdExecSQL->isEnabled() || window_.Running()) return false;
  MemoLog->clear();
  // Takes the whole editor text, not a selection. With blanks around it, "  select 1 " reaches
  // both the history and the session as "select 1".
  const std::string text = MemoSql->text().trimmed().toStdString();
  if (history_.Add(text)) ShowHistory();
  auto result = std::make_shared<TSqlRunResult>();
  TSqlEditorSession* session = session_.get();
  window_.StartRun(
      [session, result, text] {
        *result = session->Execute(text);
        return true;  // a failed statement is the page's to show, not the window's
      },
      [page = QPointer(this), result](bool) {
        if (page) page->ShowRunResult(*result);
      });
  return true;
}

// Log and status are shown for a failure too, but the grid, the count and the current tab then
// keep their former state. A successful statement without rows updates the count, empties the grid
// and stays on the current tab. The rows are moved out, so the result can be shown only once.
void TFormSQLEditor::ShowRunResult(TSqlRunResult& result) {
  AddLog(result.Log);
  StatusBar->showMessage(ToQString(secrets_.Apply(result.Status)));
  if (!result.Ok) return;
  LabelRecCnt->setText(ToQString(result.RecordCount));
  if (result.HasRows) {
    rows_->SetRows(std::move(result.Rows));
    // Sized from the first rows only (the header's resize precision), so a
    // large result costs no more than a small one here.
    DBGrid->resizeColumnsToContents();
    PageControl->setCurrentIndex(kResultsPage);
  } else {
    rows_->Clear();
  }
}

void TFormSQLEditor::AddLog(const std::vector<std::string>& lines) {
  // One stamp serves the whole batch: it tells when the lines were shown, not when each arose.
  const QString stamp = QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss ");
  for (const std::string& line : lines)
    MemoLog->appendPlainText(stamp + ToQString(secrets_.Apply(MaskConnectionStringPassword(line))));
  MemoLog->verticalScrollBar()->setValue(MemoLog->verticalScrollBar()->maximum());
}

// ---- History and paste

void TFormSQLEditor::ShowHistory() {
  // Refilling leaves the newly built list on its first entry without touching the editor's text.
  const QSignalBlocker block(EditHistory);
  EditHistory->clear();
  for (const TSqlHistory::Entry& entry : history_.Entries()) EditHistory->addItem(ToQString(entry.Caption));
  if (EditHistory->count() > 0) EditHistory->setCurrentIndex(0);
}

void TFormSQLEditor::EditHistoryChange(int index) {
  // Picker row n is history entry n, as ShowHistory adds them in order. With three entries, 0 to 2
  // are accepted, while -1 and 3 are ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= history_.Count()) return;
  MemoSql->setText(ToQString(history_.Entries()[static_cast<std::size_t>(index)].Text));
}

void TFormSQLEditor::PasteFromSourceString() {
  const QString clip = QApplication::clipboard()->text();
  if (clip.isEmpty() || MemoSql->isReadOnly()) return;
  // Replaces the whole editor text with the converted clipboard, whereas plain "Paste" inserts at
  // the caret.
  MemoSql->setText(ToQString(SqlFromSourceString(clip.toStdString())));
}

// ---- The window's command

TFormSQLEditor* AddSqlEditorPage(TIBDBForm& window, const TAliasTree& aliases, SettingsStore& settings,
                                 TSecretMask& secrets) {
  auto* page = new TFormSQLEditor(window, aliases, settings, secrets, window.PageControlMain);
  window.PageControlMain->addTab(page, TFormSQLEditor::kCaption);
  auto* command = new QAction("SQL editor...", &window);
  command->setObjectName("CmdSqlEditor");
  // With the page as context object, Qt drops this connection when the page is destroyed, so the
  // bare pointer in the closure is never used afterwards.
  QObject::connect(command, &QAction::triggered, page,
                   [&window, page] { window.PageControlMain->setCurrentWidget(page); });
  window.ToolsMenu->addAction(command);
  QObject::connect(&window, &TIBDBForm::ComboBoxesSynced, page, &TFormSQLEditor::SyncAliases);
  // The hook is no Qt connection and is not dropped with the page, so it carries its own guard. It
  // returns false when the page is gone or another tab shows.
  window.SetF9Hook([&window, guard = QPointer(page)] {
    if (!guard || window.PageControlMain->currentWidget() != guard) return false;
    guard->ExecuteQuery();
    return true;  // while the page shows, F9 is its own even when it cannot run now
  });
  return page;
}

}  // namespace qln
