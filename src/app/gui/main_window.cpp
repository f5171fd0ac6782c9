/*
 * Builds the main window and ties it to the engine behind TQuillonShell: most inputs write
 * straight into the shell's state, and long commands go to a single run thread. StartRun locks the
 * inputs and starts the thread; RunFinished shows the results, unlocks, calls the caller's
 * callback and emits RunEnded. The three alias pickers hold copies of the shell's alias tree,
 * refilled by SyncComboBoxes after each alias change. Construction order matters: actions, menus,
 * pages, tool pages and then the stored settings, as later steps use what earlier ones made.
 */
#include "app/gui/main_window.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include "access/readers/script_file_names.h"
#include "app/core/alias_tree.h"
#include "app/core/app_paths.h"
#include "app/core/program_info.h"
#include "app/core/qt_text.h"
#include "app/core/quillon_shell.h"
#include "app/core/settings_store.h"
#include "app/gui/about_dlg.h"
#include "app/gui/alias_panel.h"
#include "app/gui/alias_picker.h"
#include "app/gui/alias_tree_model.h"
#include "app/gui/compare_result_views.h"
#include "app/gui/dialect_lists.h"
#include "app/gui/named_widgets.h"
#include "app/gui/profile_page.h"
#include "app/gui/data_tools_commands.h"
#include "app/gui/run_thread.h"
#include "app/gui/service_page.h"
#include "app/gui/show_err_form.h"
#include "app/gui/sql_editor_page.h"
#include "app/gui/sql_lexer.h"
#include "app/gui/table_data_comparer_page.h"
#include "app/gui/thread_log_views.h"
#include "app/gui/window_run_view.h"
#include "core/vocabulary/qln_encoding.h"
#include "rtl/encoding.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

constexpr char kHelpFileNotFound[] = "Help-file not found: ";
constexpr char kCloseWhileRunning[] =
    "A comparison is running: press \"Terminate\" and wait for it to end before closing the window.";

// An index outside the list is ignored, so the box stays on its first item. Handlers are connected
// after this returns, so the preset item does not trigger them.
QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items, int item) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItems(items);
  if (item >= 0 && item < box->count()) box->setCurrentIndex(item);
  return box;
}

// The server-version lists; an item is the ordinal of the dialect's version type.
const QStringList kIBServerVersions = ServerVersionItems(TDatabaseType::dbInterBase);
const QStringList kMSSQLServerVersions = ServerVersionItems(TDatabaseType::dbMSSQL);
const QStringList kASAServerVersions = ServerVersionItems(TDatabaseType::dbSybaseASA);

// The first name of a file-name box: the text, or its first double-quoted name.
QString FirstFileName(const std::string& text) {
  const QString names = ToQString(text).trimmed();
  if (!names.startsWith('"')) return names;
  // The search starts behind the opening quote. For "a.sql" "b.sql" the closing quote is at 6, and
  // 5 characters from position 1 give a.sql; with no closing quote, the length -1 takes the rest.
  const qsizetype end = names.indexOf('"', 1);
  return names.mid(1, end < 0 ? -1 : end - 1);
}

QStringList DBTypeItems() {
  return DialectItems();
}

QsciScintilla* MakeScriptMemo(QWidget* parent, const char* name, TSqlLexer* lexer) {
  auto* memo = new QsciScintilla(parent);
  memo->setObjectName(name);
  memo->setReadOnly(true);
  memo->setUtf8(true);
  memo->setLexer(lexer);
  memo->setMarginType(0, QsciScintilla::NumberMargin);
  // The margin is made as wide as this sample text, which leaves room for six digits.
  memo->setMarginWidth(0, "000000");
  return memo;
}

// Each line gets a line feed, the last one too, so a non-empty result always ends with one.
QString JoinedLines(const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) {
    text += ToQString(line);
    text += '\n';
  }
  return text;
}


// A caption over a pane.
QWidget* Captioned(const QString& caption, QWidget* pane, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* label = new QLabel(caption, box);
  label->setStyleSheet("font-weight: bold;");
  layout->addWidget(label);
  layout->addWidget(pane, 1);
  return box;
}

}  // namespace

TIBDBForm::TIBDBForm(TQuillonShell& shell, TWindowRunView& view, QWidget* parent)
    : QMainWindow(parent), shell_(shell), view_(view) {
  setObjectName("IBDBForm");
  QApplication::setApplicationDisplayName("Quillon");
  setWindowTitle(ToQString("Quillon v. " + GetFileVersionString()));
  win_.LoadSettings(shell_.Settings);
  run_thread_ = new TRunThread(this);
  // The window lives on the main thread, so a signal sent from the run thread is queued and
  // RunFinished may touch the widgets.
  connect(run_thread_, &TRunThread::RunFinished, this, &TIBDBForm::RunFinished);
  Lexer = new TSqlLexer(this);

  // The actions come first because the menus and the pages' tool bars take them; the menus come
  // before the alias panel, which inserts its commands in front of CmdExit.
  CreateActions();
  CreateMenus();

  PageControlMain = new QTabWidget(this);
  PageControlMain->setObjectName("PageControlMain");
  PageControlCompare = new QTabWidget(PageControlMain);
  PageControlCompare->setObjectName("PageControlCompare");
  PageControlCompare->setDocumentMode(true);
  // The page scrolls rather than holding the window at its own size (the
  // window-size command goes down to 648 x 480).
  auto* databases = new QScrollArea(PageControlCompare);
  databases->setObjectName("ScrollDatabases");
  databases->setWidgetResizable(true);
  databases->setFrameShape(QFrame::NoFrame);
  // This call also makes panel_cmp_log_, which the page-change handler below relies on.
  databases->setWidget(CreateDatabasesPage());
  PageControlCompare->addTab(databases, "Databases");
  auto* profiles = new QWidget(PageControlCompare);
  profiles->setObjectName("TabSheetProfiles");  // the profile picker and its commands come here
  // The layout must exist even while the page is empty: the handler below puts the log panel into
  // it and casts it to a box layout.
  new QVBoxLayout(profiles);
  PageControlCompare->addTab(profiles, "Profiles");
  auto* db_tree = new QWidget(PageControlCompare);
  db_tree->setObjectName("TabSheetDBTree");  // the object tree and the difference grid come here
  PageControlCompare->addTab(db_tree, "DB-Tree");
  PageControlCompare->addTab(CreateMetadataPage(), "Metadata");
  // The compare log panel goes with the page that shows it.
  connect(PageControlCompare, &QTabWidget::currentChanged, this, [this, databases, profiles](int page) {
    // Page 1 is "Profiles". For every other page the log's home is the databases page, and adding
    // the panel to a layout moves it out of its former parent.
    QWidget* host = page == 1 ? profiles : databases->widget();
    if (panel_cmp_log_->parentWidget() != host) static_cast<QBoxLayout*>(host->layout())->addWidget(panel_cmp_log_, 1);
  });
  PageControlMain->addTab(PageControlCompare, "Compare");
  PageControlMain->addTab(CreateUpdateScriptPage(), "Update script");
  LogMemoSum = new TThreadRichEdit(PageControlMain);
  LogMemoSum->setObjectName("LogMemoSum");
  LogMemoSum->SetSleepPause(500);
  PageControlMain->addTab(LogMemoSum, "Log");
  Results = new TCompareResultViews(*this, shell_);

  splitter_vtsrv_ = new QSplitter(Qt::Horizontal, this);
  splitter_vtsrv_->setObjectName("SplitterVTSrv");
  splitter_vtsrv_->addWidget(CreateAliasPanel());
  splitter_vtsrv_->addWidget(PageControlMain);
  splitter_vtsrv_->setStretchFactor(1, 1);
  // The pages can't be dragged shut; only the alias panel can.
  splitter_vtsrv_->setCollapsible(1, false);
  // Only a drag of the handle is stored here. A panel dragged shut has size 0 but is stored with
  // the least width, so it comes back visible next time.
  connect(splitter_vtsrv_, &QSplitter::splitterMoved, this,
          [this] { win_.DBListWidth = std::max(TWindowSettings::kLeastAliasPanelWidth, splitter_vtsrv_->sizes()[0]); });
  setCentralWidget(splitter_vtsrv_);

  // Status bar: panel 0 the update script's caret, panel 1 the services' state.
  auto* caret = new QLabel(this);
  caret->setObjectName("StatusPanel0");
  caret->setMinimumWidth(100);
  auto* service = new QLabel(this);
  service->setObjectName("StatusPanel1");
  service->setMinimumWidth(100);
  statusBar()->addWidget(caret);
  statusBar()->addWidget(service);
  connect(UpdMemo, &QsciScintilla::cursorPositionChanged, this, [caret](int line, int index) {
    caret->setText(QString::asprintf("%5d:%5d", line + 1, index + 1));
  });

  // Long loops of the lower layers may let the window breathe, but only from
  // the main thread: a run's thread must never process the window's events.
  SetProcessMessagesProc([] {
    if (QThread::currentThread() == qApp->thread()) QCoreApplication::processEvents();
  });

  // The tool pages: each makes its tab and its commands.
  TFormTableDataComparer::Install(*this, shell_);
  AddSqlEditorPage(*this, shell_.Aliases, shell_.Settings, shell_.Context.Secrets);
  new TFormIBServices(*this, shell_);
  // No pointer is kept, because the object makes the window its parent and is deleted with it.
  new TDataToolsCommands(*this, shell_);
  new TProfilePage(*this, shell_);

  // The pickers are filled here first, since ApplySettings looks up the stored alias names in
  // their trees. ApplySettings comes after the tool pages so that a stored index of one of their
  // tabs is in range.
  SyncComboBoxes();
  ApplySettings();
  // From here on the run view has a window to show things in, so all widgets must exist by now.
  view_.SetForm(this);
  // Sets the idle state once for all commands; "Terminate" is switched off by it.
  SetRunning(false);
}

TIBDBForm::~TIBDBForm() {
  // A run still going (the program is ending) stops at its next poll; the
  // main thread answers what it waits for meanwhile.
  if (run_thread_->Running()) {
    // The short waits below alternate with event handling. One long wait would hang if the run is
    // itself waiting for an answer from the main thread.
    TerminateRequested = true;
    while (!run_thread_->wait(10)) QCoreApplication::processEvents();
  }
  // The run view lets go of the window while its widgets still exist; they are deleted after this
  // body, by the base class.
  view_.SetForm(nullptr);
  SetProcessMessagesProc({});
  // The settings are read from the widgets, so this has to happen inside the destructor and after
  // the run has ended.
  SaveSettings();
}

// ---- Creation

void TIBDBForm::CreateActions() {
  // Makes an action that belongs to the window, named for lookup. The handler may take the checked
  // state or nothing, as Qt drops arguments a handler does not want.
  const auto make = [this](const char* name, const QString& caption, auto handler) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  CmdCompare = make("CmdCompare", "Compare", [this] {
    // The choices are stored before the run starts, so they are kept whatever becomes of the run.
    SaveSettings();
    // The run gets the engine's command object and not the window, which keeps widget access out
    // of the run thread.
    TCompareCommands* commands = shell_.Commands.get();
    StartRun([commands] { return commands->CmdCompare(); });
  });
  CmdTerminate = make("CmdTerminate", "Terminate", [this] { shell_.Commands->CmdTerminate(); });
  // The handler hangs on `triggered`, which setChecked does not send, so ShowCmpMsg and HideCmpMsg
  // can set the check mark without being called again.
  CmdShowErr = make("CmdShowErr", "Show errors", [this](bool checked) { checked ? ShowCmpMsg() : HideCmpMsg(); });
  CmdShowErr->setCheckable(true);
  CmdBreakOnError = make("CmdBreakOnError", "Break on error", [this](bool checked) {
    shell_.Commands->CmdBreakOnError(checked);
    CmdBreakOnError->setToolTip(checked ? "Break on Error: Stop after 1-st error" : "Break on Error: Ignore errors");
  });
  CmdBreakOnError->setCheckable(true);
  CmdDBCreateScript = make("CmdDBCreateScript", "Database create script...", [this] {
    TCompareCommands* commands = shell_.Commands.get();
    StartRun([commands] { return commands->CmdDBCreateScript(); });
  });
  CmdDropObjects = make("CmdDropObjects", "Drop DB-objects...", [this] {
    TCompareCommands* commands = shell_.Commands.get();
    StartRun([commands] { return commands->CmdDropObjects(); });
  });
  CmdClearLog = make("CmdClearLog", "Clear log", [this] {
    // Empties both the summary log and the compare log; a log file is not touched here.
    LogMemoSum->ClearLines();
    LogMemo->ClearLines();
  });
  CmdWindowSize = make("CmdWindowSize", "-> 800x600", [this] { WindowSizeStep(); });
  CmdWindowSize->setToolTip("-> 800x600");
  CmdDbListView = make("CmdDbListView", "Hide Databases", [this](bool checked) { ShowAliasPanel(checked); });
  CmdDbListView->setCheckable(true);
  CmdAbout = make("CmdAbout", "About Quillon...", [this] { ShowAboutBox(false, false, this); });
  CmdAbout->setToolTip("About Quillon...");
  CmdHelp = make("CmdHelp", "Help", [this] { Help(); });
  CmdExit = make("CmdExit", "Exit", [this] { close(); });
  CmdExit->setShortcut(QKeySequence("Alt+X"));
  CmdSaveMetadataM = make("CmdSaveMetadataM", "Save metadata (master database)", [this] { SaveMetadataAs(true); });
  CmdSaveMetadataT = make("CmdSaveMetadataT", "Save metadata (target database)", [this] { SaveMetadataAs(false); });
  CmdExecuteScript = make("CmdExecuteScript", "Execute script: Update target database", [this] { ExecuteF9(); });
  CmdExecuteScript->setShortcut(QKeySequence(Qt::Key_F9));
}

void TIBDBForm::CreateMenus() {
  DatabaseMenu = menuBar()->addMenu("Database");
  DatabaseMenu->addAction(CmdExit);
  ToolsMenu = menuBar()->addMenu("Tools");
  ToolsMenu->addAction(CmdExecuteScript);
  // The data tools insert their entries in front of this action and the next one, so both must be
  // in the menu before those tools are made.
  ToolsMenu->addAction(CmdDBCreateScript);
  ToolsMenu->addAction(CmdDropObjects);
  QMenu* help = menuBar()->addMenu("Help");
  help->addAction(CmdHelp);
  help->addSeparator();
  help->addAction(CmdAbout);

  QToolBar* top = addToolBar("Main");
  top->setObjectName("ToolBarMain");
  top->setMovable(false);
  top->addAction(CmdDbListView);
  top->addSeparator();
  top->addAction(CmdClearLog);
  top->addAction(CmdWindowSize);
  top->addSeparator();
  top->addAction(CmdAbout);
  top->addAction(CmdHelp);
}

QWidget* TIBDBForm::CreateAliasPanel() {
  // The panel holds the tree, its check boxes and the alias and folder commands;
  // the window lists the commands and refills its pickers after each change.
  AliasPanel = new TAliasPanel(shell_, this);
  PanelDbAliases = AliasPanel;
  VTSrv = AliasPanel->VTSrv;
  alias_model_ = AliasPanel->Model();
  // Each change to the aliases ends in SyncComboBoxes, the one place that refills the pickers and
  // the tree.
  connect(AliasPanel, &TAliasPanel::AliasesChanged, this, &TIBDBForm::SyncComboBoxes);
  // Inserted in front of CmdExit, so that "Exit" stays the last entry of the menu.
  DatabaseMenu->insertActions(CmdExit, {AliasPanel->CmdAddAlias, AliasPanel->CmdCpyAlias, AliasPanel->CmdEdtAlias,
                                        AliasPanel->CmdDelAlias});
  DatabaseMenu->insertSeparator(CmdExit);
  return PanelDbAliases;
}

QWidget* TIBDBForm::CreateDatabasesPage() {
  auto* page = new QWidget(this);
  page->setObjectName("TabSheetDatabases");
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);

  auto* bar = new QToolBar(page);
  bar->setObjectName("ToolBarCompare");
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addAction(CmdCompare);
  bar->addSeparator();
  bar->addAction(CmdBreakOnError);
  bar->addAction(CmdShowErr);
  bar->addSeparator();
  bar->addAction(CmdTerminate);
  layout->addWidget(bar);

  auto* sides = new QHBoxLayout;
  sides->addWidget(CreateSide(true), 1);
  sides->addWidget(CreateSide(false), 1);
  layout->addLayout(sides);
  layout->addWidget(CreateOptionPages());
  layout->addWidget(CreateCompareLogPanel(), 1);
  return page;
}

// Builds the group for either side from the same code. Side gives the stored choices, SideWidgets
// the place for the widgets, and the object names differ by an M or T at the end.
QWidget* TIBDBForm::CreateSide(bool master) {
  TSideChoice& side = Side(master);
  TSideWidgets& w = SideWidgets(master);
  const char* suffix = master ? "M" : "T";
  auto* group = new QGroupBox(master ? "Master database (the schema wanted)" : "Target database (to be updated)", this);
  group->setObjectName(master ? "GroupMaster" : "GroupTarget");
  auto* grid = new QGridLayout(group);
  // The boxes start from the stored state, and their handlers are connected further down, so
  // building the group writes nothing back.
  w.Source = MakeCombo(group, master ? "cbDbScM" : "cbDbScT", {"Database", "Script"}, side.Source);
  w.DBType = MakeCombo(group, master ? "cbDBTypeM" : "cbDBTypeT", DBTypeItems(), side.DBTypeItem);
  w.DBType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  w.DBType->setMinimumContentsLength(10);
  grid->addWidget(w.Source, 0, 0);
  grid->addWidget(w.DBType, 0, 1);

  w.Alias = new TAliasComboTree(group);
  w.Alias->setObjectName(QString("ComboTree") + suffix);
  w.DbLabel = new QLabel(group);
  w.DbLabel->setObjectName(QString("LabelDb") + suffix);
  // A minimum of 1 with an ignored width hint lets a long database path be cut instead of widening
  // the whole group.
  w.DbLabel->setMinimumWidth(1);
  w.DbLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  w.FileRow = new QWidget(group);
  auto* file_layout = new QHBoxLayout(w.FileRow);
  file_layout->setContentsMargins(0, 0, 0, 0);
  w.FileName = new QLineEdit(ToQString(side.ScriptFiles), w.FileRow);
  w.FileName->setObjectName(QString("FilenameEdit") + suffix);
  auto* browse = new QToolButton(w.FileRow);
  browse->setObjectName(QString("BrowseScript") + suffix);
  browse->setText("...");
  file_layout->addWidget(w.FileName, 1);
  file_layout->addWidget(browse);
  // The alias picker and the file row share the same grid cell; SideSourceChanged shows one and
  // hides the other.
  grid->addWidget(w.Alias, 1, 0, 1, 2);
  grid->addWidget(w.FileRow, 1, 0, 1, 2);
  grid->addWidget(w.DbLabel, 2, 0, 1, 2);
  grid->setColumnStretch(1, 1);

  connect(w.Source, &QComboBox::currentIndexChanged, this, [this, master] { SideSourceChanged(master); });
  // The dialect is stored only for a script. For a database the box merely mirrors the alias, and
  // storing it would overwrite the dialect chosen for the script.
  connect(w.DBType, &QComboBox::currentIndexChanged, this, [this, master](int item) {
    if (Side(master).IsScript()) Side(master).DBTypeItem = item;
  });
  connect(w.Alias, &TAliasComboTree::FocusedChanged, this, [this, master] { SideAliasChanged(master); });
  // Stored at every change of the text, so BrowseScripts only has to set the edit to change the
  // choice.
  connect(w.FileName, &QLineEdit::textChanged, this,
          [this, master](const QString& text) { Side(master).ScriptFiles = text.toStdString(); });
  connect(browse, &QToolButton::clicked, this, [this, master] { BrowseScripts(master); });
  // Widgets in run_locked_ are disabled by SetRunning during a run and enabled after it; a new
  // input that a run reads belongs in this list.
  run_locked_.push_back(group);
  return group;
}

// Ties a check box to a bool both ways: a click writes the value, and RefreshBoxes shows it again
// after code has changed it. The bool is held by reference, so it must outlive the box, as the
// fields of the shell's state do.
QCheckBox* TIBDBForm::AddBox(QWidget* parent, const char* name, const QString& caption, bool& value) {
  auto* box = NamedCheckBox(parent, name, caption);
  box->setChecked(value);
  connect(box, &QCheckBox::toggled, this, [&value](bool checked) { value = checked; });
  boxes_.emplace_back(box, &value);
  return box;
}

void TIBDBForm::RefreshBoxes() {
  for (auto& [box, value] : boxes_) {
    // The values are already right, so the signals are held back; otherwise each box would run its
    // toggled handlers again.
    const QSignalBlocker block(box);
    box->setChecked(*value);
  }
}

// Makes one option page: an optional server-version picker, then one check box per row. A null
// versionItem leaves the picker out, and versionName and versions are then not used.
QWidget* TIBDBForm::DialectPage(QWidget* parent, const char* versionName, const QStringList& versions,
                                int* versionItem, std::initializer_list<TBoxSpec> boxes) {
  auto* page = new QWidget(parent);
  auto* grid = new QGridLayout(page);
  int row = 0;
  if (versionItem != nullptr) {
    QComboBox* version = MakeCombo(page, versionName, versions, *versionItem);
    // The pointer is kept by the handler and must stay valid as long as the page.
    connect(version, &QComboBox::currentIndexChanged, this, [versionItem](int item) { *versionItem = item; });
    grid->addWidget(new QLabel("SQL-Server version:", page), row, 0);
    grid->addWidget(version, row++, 1);
  }
  // With a version picker in row 0 the first check box goes to row 1, without one to row 0; each
  // box spans both columns.
  for (const TBoxSpec& box : boxes) grid->addWidget(AddBox(page, box.Name, box.Caption, *box.Value), row++, 0, 1, 2);
  // After the loop `row` is the first free row. It takes the spare height, which keeps the boxes
  // together at the top.
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(2, 1);
  return page;
}

QWidget* TIBDBForm::CreateOptionPages() {
  TMainState& s = shell_.State;
  auto* pages = new QTabWidget(this);
  pages->setObjectName("PageControlOptions");
  pages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

  // "DB-objects"
  auto* objects = new QWidget(pages);
  auto* objects_layout = new QHBoxLayout(objects);
  auto* compare = new QGroupBox("Compare...", objects);
  auto* grid = new QGridLayout(compare);
  TCompareBoxes& c = s.Cmp;
  QCheckBox* all = AddBox(compare, "cbCmpAll", "ALL objects", c.All);
  grid->addWidget(all, 0, 0);
  // Each entry gives the object name, the caption and the flag the box is bound to. The order here
  // decides the place in the grid.
  const std::pair<const char*, std::pair<const char*, bool*>> kinds[] = {
      {"cbCmpDmn", {"Domain", &c.Domain}},       {"cbCmpFnc", {"Function (UDF)", &c.Function}},
      {"cbCmpCnr", {"Generator", &c.Generator}}, {"cbCmpExc", {"Exception", &c.Exception}},
      {"cbCmpTbl", {"Table", &c.Table}},         {"cbCmpViw", {"View", &c.View}},
      {"cbCmpPrc", {"Procedure", &c.Procedure}}, {"cbCmpTrg", {"Trigger", &c.Trigger}},
      {"cbCmpIdx", {"Index", &c.Index}},         {"cbCmpRol", {"Role", &c.Role}},
      {"cbCmpGnt", {"Grant", &c.Grant}},         {"cbCmpRoleGnt", {"Role grant", &c.RoleGrant}},
      {"cbCmpUserGnt", {"User grant", &c.UserGrant}}, {"cbCmpDsc", {"Description", &c.Description}},
  };
  // Cell 0 belongs to "ALL objects", so counting starts at 1. Five rows fill a column: n = 4 is
  // row 4 of column 0, n = 5 is row 0 of column 1, and the last, n = 14, is row 4 of column 2.
  int n = 1;
  for (const auto& [name, kind] : kinds) {
    QCheckBox* box = AddBox(compare, name, kind.first, *kind.second);
    grid->addWidget(box, n % 5, n / 5);
    ++n;
  }
  auto* constraints = new QGroupBox("Constraints...", objects);
  auto* constraints_layout = new QVBoxLayout(constraints);
  constraints_layout->addWidget(AddBox(constraints, "cbCmpPrk", "Primary key", c.PrimaryKey));
  constraints_layout->addWidget(AddBox(constraints, "cbCmpUnq", "Unique", c.Unique));
  constraints_layout->addWidget(AddBox(constraints, "cbCmpFrk", "Foreign key", c.ForeignKey));
  constraints_layout->addWidget(AddBox(constraints, "cbCmpChk", "Check", c.Check));
  objects_layout->addWidget(compare, 1);
  objects_layout->addWidget(constraints);
  // `clicked` comes from the user alone, not from setChecked, so RefreshBoxes can't set this off
  // again. The state changes the dependent flags first and the boxes then follow.
  connect(all, &QCheckBox::clicked, this, [this](bool checked) {
    shell_.State.CheckAllObjects(checked);
    RefreshBoxes();
  });
  // The box was made in the loop above and is found again by its object name; renaming it there
  // without changing it here would make this lookup return null.
  connect(findChild<QCheckBox*>("cbCmpGnt"), &QCheckBox::clicked, this, [this](bool checked) {
    shell_.State.CheckGrant(checked);
    RefreshBoxes();
  });
  pages->addTab(objects, "DB-objects");

  // "IB/FB"
  auto* ib = new QWidget(pages);
  auto* ib_layout = new QGridLayout(ib);
  auto* ib_version = MakeCombo(ib, "cbIBServerVersion", kIBServerVersions,
                               s.IBServerVersionItem);
  connect(ib_version, &QComboBox::currentIndexChanged, this, [&s](int item) { s.IBServerVersionItem = item; });
  // Two columns, so that the page is no wider than the window's smallest size allows.
  auto* version_row = new QHBoxLayout;
  version_row->addWidget(new QLabel("SQL-Server version:", ib));
  version_row->addWidget(ib_version, 1);
  ib_layout->addLayout(version_row, 0, 0);
  ib_layout->addWidget(AddBox(ib, "cbDbCharSet", "Database: DEFAULT CHARACTER SET", s.DbCharSet), 1, 0);
  ib_layout->addWidget(AddBox(ib, "cbFldCharSet", "Fields: CHARACTER SET && COLLATE", s.FldCharSet), 2, 0);
  ib_layout->addWidget(AddBox(ib, "cbDataTypeConversion", "Allow datatype conversion", s.DatatypeConversion), 3, 0);
  ib_layout->addWidget(AddBox(ib, "cbUpdateFieldPosition", "Update field position", s.UpdateFieldPosition), 4, 0);
  ib_layout->addWidget(AddBox(ib, "cbGenerateCommit", "Generate COMMIT WORK statement", s.GenerateCommit), 0, 1);
  ib_layout->addWidget(AddBox(ib, "cbExtractOnlyCmpObjs", "Extract only compared objects", s.ExtractOnlyComparedObjects),
                       1, 1);
  ib_layout->addWidget(AddBox(ib, "cbIgnoreIBEObjs", "Ignore IBE$... objects", s.IgnoreIBEObjects), 5, 0);
  auto* description = new QGroupBox("Update DESCRIPTION using...", ib);
  auto* description_layout = new QVBoxLayout(description);
  auto* modes = new QButtonGroup(description);
  const char* const mode_captions[] = {"Update system tables (RDB$DESCRIPTION)", "DESCRIBE statement (IBExpert only)",
                                       "COMMENT statement (FireBird 2.x)"};
  for (int mode = 0; mode < 3; ++mode) {
    auto* radio = new QRadioButton(mode_captions[mode], description);
    radio->setObjectName(QString("rbUpdateDescription%1").arg(mode));
    // The button's id is the mode itself, so the stored mode, the loop index and the id must keep
    // the same order.
    radio->setChecked(mode == s.UpdateDescriptionMode);
    modes->addButton(radio, mode);
    description_layout->addWidget(radio);
  }
  connect(modes, &QButtonGroup::idClicked, this, [this](int mode) {
    // The mode is kept twice: in the state for the settings and in the engine's options for the
    // comparison. The cast relies on the type's values following the order of the captions.
    shell_.State.UpdateDescriptionMode = mode;
    shell_.DataMod->Quillon.IBServerOptions().IBCompareOptions().UpdateDescriptionMode =
        static_cast<TUpdateDescriptionType>(mode);
  });
  // Spans rows 2 to 5 of the second column, next to four check boxes of the first.
  ib_layout->addWidget(description, 2, 1, 4, 1);
  ib_layout->setColumnStretch(2, 1);
  pages->addTab(ib, "IB/FB");

  // "Sybase", "MS SQL", "MySQL"
  pages->addTab(DialectPage(pages, "cbASAServerVersion", kASAServerVersions, &s.ASAServerVersionItem,
                            {{"cbASA_CaseSensitiveIdents", "Case-sensitive identifiers", &s.ASA_CaseSensitiveIdents}}),
                "Sybase");
  pages->addTab(DialectPage(pages, "cbMSSQLServerVersion", kMSSQLServerVersions, &s.MSSQLServerVersionItem,
                            {{"cbMS_CaseSensitiveIdents", "Case-sensitive identifiers", &s.MS_CaseSensitiveIdents},
                             {"cbMS_IgnoreFileGroup", "Ignore FILEGROUP", &s.MS_IgnoreFileGroup},
                             {"cbMS_UpdColPos", "Update column position (! recreate tables)", &s.MS_UpdColPos}}),
                "MS SQL");
  // This dialect has no version picker: the null item leaves that row out, and the check box moves
  // up to row 0.
  pages->addTab(DialectPage(pages, nullptr, {}, nullptr,
                            {{"cbMy_CaseSensitiveIdents", "Case-sensitive identifiers", &s.My_CaseSensitiveIdents}}),
                "MySQL");

  // "Options"
  auto* options = new QWidget(pages);
  auto* options_layout = new QGridLayout(options);
  options_layout->addWidget(AddBox(options, "cbShowMetadata", "Show metadata", s.ShowMetadata), 0, 0);
  options_layout->addWidget(AddBox(options, "cbShowDbTree", "Show DB-Tree", s.ShowDbTree), 1, 0);
  options_layout->addWidget(
      AddBox(options, "cbRepeatCompareUpdate", "Repeat compare && update", s.RepeatCompareUpdate), 2, 0);
  auto* repeat = new QSpinBox(options);
  repeat->setObjectName("EditRepeatCount");
  repeat->setRange(-1000, 1000);
  repeat->setValue(s.RepeatCount);
  connect(repeat, &QSpinBox::valueChanged, this, [&s](int count) { s.RepeatCount = count; });
  options_layout->addWidget(repeat, 2, 1);
  options_layout->addWidget(new QLabel("pass", options), 2, 2);
  QStringList encodes;
  // The captions are added in the order of the encoding values, so the item index can be stored
  // and used as the encoding.
  for (std::size_t i = 0; i < kQlnEncodeCount; ++i)
    encodes << ToQString(TqlnEncoding::qlnCaption(static_cast<TqlnEncode>(i)));
  cbEncode = MakeCombo(options, "cbEncode", encodes, s.Encode);
  connect(cbEncode, &QComboBox::currentIndexChanged, this, [&s](int item) { s.Encode = item; });
  options_layout->addWidget(new QLabel("Text encoding", options), 0, 3);
  options_layout->addWidget(cbEncode, 0, 4);
  options_layout->setColumnStretch(5, 1);
  options_layout->setRowStretch(3, 1);
  pages->addTab(options, "Options");
  run_locked_.push_back(pages);
  return pages;
}

QWidget* TIBDBForm::CreateCompareLogPanel() {
  TMainState& s = shell_.State;
  panel_cmp_log_ = new QWidget(this);
  panel_cmp_log_->setObjectName("PanelCmpLog");
  auto* layout = new QVBoxLayout(panel_cmp_log_);
  layout->setContentsMargins(0, 0, 0, 0);
  Gauge = new QProgressBar(panel_cmp_log_);
  Gauge->setObjectName("Gauge");
  Gauge->setRange(0, 45);
  Gauge->setValue(0);
  layout->addWidget(Gauge);

  auto* row = new QHBoxLayout;
  // Boxes made here join neither boxes_ nor run_locked_: they stay usable during a run, and
  // RefreshBoxes leaves them alone.
  const auto shared_box = [this, row](const char* name, const QString& caption, bool& value) {
    auto* box = NamedCheckBox(panel_cmp_log_, name, caption);
    box->setChecked(value);
    // The run's log lines read the box while the user may click it.
    connect(box, &QCheckBox::toggled, this, [&value](bool checked) { StoreShared(value, checked); });
    row->addWidget(box);
    return box;
  };
  shared_box("cbLogDate", "Date", s.LogDate);
  shared_box("cbLogTime", "Time", s.LogTime);
  QCheckBox* full = AddBox(panel_cmp_log_, "cbFullLog", "Full Log", s.FullLog);
  // A second handler next to the one from AddBox: that one stores the flag in the state, this one
  // passes it on to the engine.
  connect(full, &QCheckBox::toggled, this, [this](bool checked) { shell_.DataMod->Quillon.SetShowFullLog(checked); });
  row->addWidget(full);
  run_locked_.push_back(full);
  cb_save_log_cmp_ = new QCheckBox("Save log to file:", panel_cmp_log_);
  cb_save_log_cmp_->setObjectName("cbSaveLogCmp");
  filename_edit_log_cmp_ = new QLineEdit(panel_cmp_log_);
  filename_edit_log_cmp_->setObjectName("FilenameEditLogCmp");
  filename_edit_log_cmp_->setToolTip("Log-files (*.LOG)");
  row->addWidget(cb_save_log_cmp_);
  row->addWidget(filename_edit_log_cmp_, 1);
  run_locked_.push_back(cb_save_log_cmp_);
  // Both the switch and the end of typing apply the choice, so a half-typed file name does not
  // reach the log.
  connect(cb_save_log_cmp_, &QCheckBox::toggled, this, [this] { ApplySaveLogBox(); });
  connect(filename_edit_log_cmp_, &QLineEdit::editingFinished, this, [this] { ApplySaveLogBox(); });
  layout->addLayout(row);

  auto* splitter = new QSplitter(Qt::Vertical, panel_cmp_log_);
  splitter->setObjectName("SplitterCmpLog");
  LogMemo = new TThreadSynMemo(splitter);
  LogMemo->setObjectName("LogMemo");
  LogMemo->SetSleepPause(200);
  LogMemo->SetAutoClear(true);
  // A small window scrolls the page rather than squeezing the log to a line.
  LogMemo->setMinimumHeight(140);
  PanelCmpErr = new QWidget(splitter);
  PanelCmpErr->setObjectName("PanelCmpErr");
  // ShowCmpMsg adds its message form to this layout, so it has to be there while the panel is
  // still empty and hidden.
  new QVBoxLayout(PanelCmpErr);
  PanelCmpErr->layout()->setContentsMargins(0, 0, 0, 0);
  PanelCmpErr->hide();
  splitter->addWidget(LogMemo);
  splitter->addWidget(PanelCmpErr);
  layout->addWidget(splitter, 1);
  return panel_cmp_log_;
}

QWidget* TIBDBForm::CreateMetadataPage() {
  auto* page = new QWidget(this);
  page->setObjectName("TabSheetMetadata");
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* bar = new QToolBar(page);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addAction(CmdSaveMetadataM);
  bar->addAction(CmdSaveMetadataT);
  layout->addWidget(bar);
  auto* splitter = new QSplitter(Qt::Horizontal, page);
  splitter->setObjectName("SplitterMetadata");
  auto* lexer_m = new TSqlLexer(this);
  auto* lexer_t = new TSqlLexer(this);
  MemoMetaDataM = MakeScriptMemo(splitter, "MemoMetaDataM", lexer_m);
  MemoMetaDataT = MakeScriptMemo(splitter, "MemoMetaDataT", lexer_t);
  splitter->addWidget(Captioned("Master database", MemoMetaDataM, splitter));
  splitter->addWidget(Captioned("Target database", MemoMetaDataT, splitter));
  layout->addWidget(splitter, 1);
  // Scrolling the pane in hand scrolls the other to the same top line.
  const auto sync = [](QsciScintilla* from, QsciScintilla* to) {
    connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to, [from, to](int) {
      // The focus test breaks the loop: the other pane's scroll bar moves too and calls its own
      // handler, but that pane has no focus and goes no further. Scrolling a pane that has no
      // focus moves that pane only.
      if (from->hasFocus()) to->setFirstVisibleLine(from->firstVisibleLine());
    });
  };
  sync(MemoMetaDataM, MemoMetaDataT);
  sync(MemoMetaDataT, MemoMetaDataM);
  return page;
}

QWidget* TIBDBForm::CreateUpdateScriptPage() {
  auto* page = new QWidget(this);
  page->setObjectName("TabSheetUpdateScript");
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("  Save To:", page));
  ComboTreeSc = new TAliasComboTree(page);
  ComboTreeSc->setObjectName("ComboTreeSc");
  ComboTreeSc->setMinimumWidth(160);
  auto* type = MakeCombo(page, "cbDBTypeSc", DBTypeItems(), 0);
  // The dialect box can't be changed by hand; it only shows the dialect of the alias picked beside
  // it.
  type->setEnabled(false);
  connect(ComboTreeSc, &TAliasComboTree::FocusedChanged, this, [this, type] {
    const TDBInfoData* data = ComboTreeSc->FocusedData();
    // A folder, or no alias, leaves the last dialect showing.
    if (data != nullptr && !data->IsFolder()) type->setCurrentIndex(DatabaseTypeToComboIndex(data->DatabaseType()));
  });
  EditFileNameUpd = new QLineEdit(ToQString(shell_.State.UpdateScript), page);
  EditFileNameUpd->setObjectName("EditFileNameUpd");
  connect(EditFileNameUpd, &QLineEdit::textChanged, this,
          [this](const QString& text) { shell_.State.UpdateScript = text.toStdString(); });
  run_locked_.push_back(EditFileNameUpd);
  row->addWidget(ComboTreeSc);
  row->addWidget(type);
  row->addWidget(EditFileNameUpd, 1);
  layout->addLayout(row);
  auto* gauge_row = new QHBoxLayout;
  GaugeUpd = new QProgressBar(page);
  GaugeUpd->setObjectName("GaugeUpd");
  GaugeUpd->setValue(0);
  label_line_ = new QLabel("Line: 0", page);
  label_line_->setObjectName("LabelLine");
  gauge_row->addWidget(GaugeUpd, 1);
  gauge_row->addWidget(label_line_);
  layout->addLayout(gauge_row);
  UpdMemo = MakeScriptMemo(page, "UpdMemo", Lexer);
  layout->addWidget(UpdMemo, 1);
  return page;
}

// ---- Settings

void TIBDBForm::ApplySettings() {
  TMainState& s = shell_.State;
  // The log file box: the stored name, or the default one shown unswitched.
  const bool save_log = !s.LogFileNameCmp.empty();
  // The name goes in before the switch below: checking the box calls ApplySaveLogBox, which takes
  // the edit's text as the file name, and an edit still empty would wipe the stored one.
  filename_edit_log_cmp_->setText(save_log ? ToQString(s.LogFileNameCmp) : ProgramFile("qlnCompare.Log"));
  cb_save_log_cmp_->setChecked(save_log);
  // Done by hand because an unchecked box that stays unchecked sends no signal.
  filename_edit_log_cmp_->setEnabled(save_log);
  shell_.Log.ApplySaveLogBox();

  PanelDbAliases->resize(win_.DBListWidth, PanelDbAliases->height());
  // The panel gets its stored width and the pages the rest: a window of 1000 with a list of 200
  // gives 200 and 800.
  splitter_vtsrv_->setSizes({win_.DBListWidth, win_.MainWindowWidth - win_.DBListWidth});
  CmdDbListView->setChecked(win_.DBListVisible);
  // Called directly because setChecked does not send `triggered`, on which the action's handler
  // hangs.
  ShowAliasPanel(win_.DBListVisible);
  PlaceWindow(QRect(win_.MainWindowLeft, win_.MainWindowTop, win_.MainWindowWidth, win_.MainWindowHeight));
  // A stored page that no longer exists is ignored and the current page stays.
  if (win_.MainWindowPage >= 0 && win_.MainWindowPage < PageControlMain->count())
    PageControlMain->setCurrentIndex(win_.MainWindowPage);
  CmdBreakOnError->setChecked(s.BreakOnError);
  CmdBreakOnError->setToolTip(s.BreakOnError ? "Break on Error: Stop after 1-st error" : "Break on Error: Ignore errors");

  // The stored aliases; a name no alias has shows the picker's first node.
  FocusComboTreeAlias(*Master.Alias, s.Master.Alias);
  FocusComboTreeAlias(*Target.Alias, s.Target.Alias);
  FocusComboTreeAlias(*ComboTreeSc, win_.ScriptAlias);
  // These calls show the widgets that fit each side's stored source, and for a database they bring
  // over the alias just focused.
  SideSourceChanged(true);
  SideSourceChanged(false);
}

void TIBDBForm::PlaceWindow(const QRect& stored) {
  QRect place = stored;
  bool on_screen = false;
  // It is enough for any screen to show a part of the stored place.
  for (const QScreen* screen : QGuiApplication::screens())
    on_screen = on_screen || screen->availableGeometry().intersects(stored);
  // For a window stored on a screen that is gone, only the position changes, to the corner of the
  // primary screen; the size is kept.
  if (!on_screen && QGuiApplication::primaryScreen() != nullptr)
    place.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
  resize(place.size());
  move(place.topLeft());
}

void TIBDBForm::SaveSettings() {
  // Sent before anything is written, so that whoever listens can still add its own settings.
  emit SettingsSaving();
  // The frame's position and the inside's size, as PlaceWindow takes them back.
  if (!isMaximized() && !isMinimized()) {
    // A maximized or minimized window keeps the place stored earlier, so the normal size is not
    // lost.
    win_.MainWindowLeft = pos().x();
    win_.MainWindowTop = pos().y();
    win_.MainWindowWidth = width();
    win_.MainWindowHeight = height();
  }
  win_.DBListVisible = CmdDbListView->isChecked();
  win_.MainWindowPage = PageControlMain->currentIndex();
  // With a folder or nothing picked, the alias stored before remains.
  if (const TAliasNode* node = ComboTreeSc->FocusedNode(); node != nullptr && !node->Data.IsFolder())
    win_.ScriptAlias = node->Data.DbAlias;
  win_.SaveSettings(shell_.Settings);
  // The window's own settings are written above; this call hands the rest over to the engine's
  // commands.
  shell_.Commands->SaveSettings();
}

// ---- Pickers

void TIBDBForm::SyncComboBoxes() {
  for (TAliasComboTree* cb : {Master.Alias, Target.Alias, ComboTreeSc}) {
    // Refilling a picker would report focus changes for each step; they are held back and the
    // sides are brought up to date once, below.
    const QSignalBlocker block(cb);
    SyncComboBox(*cb, shell_.Aliases);
  }
  // The sides' choices follow an alias edited or renamed under them.
  SideAliasChanged(true);
  SideAliasChanged(false);
  alias_model_->Reset();
  // The reset model starts with its folders closed, so the tree is opened again.
  VTSrv->expandAll();
  // Tells pages with pickers of their own to refill them, which they can do with the public
  // SyncComboBox.
  emit ComboBoxesSynced();
}

void TIBDBForm::SyncComboBox(TAliasComboTree& cb, const TAliasTree& aliases) {
  // Refills one picker and puts it back on the alias it showed, by ID and name if both fit,
  // otherwise by ID alone.
  const TAliasNode* shown = cb.FocusedNode();
  // ID and name are copied out now because `shown` points into the tree that CopyFrom replaces.
  const std::int32_t id = shown != nullptr ? shown->Data.ID : 0;
  const std::string name = shown != nullptr ? shown->Data.DbAlias : std::string();
  cb.Tree().CopyFrom(aliases);
  cb.Tree().Sort();
  cb.TreeChanged();
  // Nothing was shown before, so there is nothing to go back to.
  if (name.empty()) return;
  TAliasNode* picked = FindPickedAlias(cb.Tree(), id, name);
  // An alias renamed since keeps its ID: the picker stays on it.
  for (TAliasNode* node : cb.Tree().PreOrder())
    if (picked == nullptr && id != 0 && node->Data.ID == id && !node->Data.IsFolder()) picked = node;
  // If the alias has been deleted, `picked` is still null here and the picker is told to show
  // none.
  cb.SetFocusedNode(picked);
}

// Works on one picker with its signals held back, so the caller has to react to a changed alias
// itself.
void TIBDBForm::SyncComboBox(TAliasComboTree& cb) const {
  const QSignalBlocker block(&cb);
  SyncComboBox(cb, shell_.Aliases);
}

void TIBDBForm::FocusComboTreeAlias(TAliasComboTree& cb, const std::string& Name) {
  // An empty name means that nothing is stored, and the picker is left as it is.
  if (Name.empty()) return;
  TAliasNode* node = FindAlias(cb.Tree(), Name);
  cb.SetFocusedNode(node != nullptr ? node : cb.Tree().First());
}

TSideChoice& TIBDBForm::Side(bool master) {
  return master ? shell_.State.Master : shell_.State.Target;
}

// Switches one side between database and script: it stores the source, swaps the alias picker for
// the file row and decides which dialect the type box shows.
void TIBDBForm::SideSourceChanged(bool master) {
  TSideWidgets& w = SideWidgets(master);
  TSideChoice& side = Side(master);
  side.Source = w.Source->currentIndex();
  const bool script = side.IsScript();
  w.Alias->setVisible(!script);
  w.DbLabel->setVisible(!script);
  w.FileRow->setVisible(script);
  // For a database the dialect follows from the alias, so it can be chosen for scripts only.
  w.DBType->setEnabled(script);
  const QSignalBlocker block(w.DBType);
  if (script) {
    // Brings back the dialect chosen for the script, which stayed in DBTypeItem while the box
    // showed an alias's dialect.
    w.DBType->setCurrentIndex(side.DBTypeItem);
  } else {
    SideAliasChanged(master);
  }
}

void TIBDBForm::SideAliasChanged(bool master) {
  TSideWidgets& w = SideWidgets(master);
  TSideChoice& side = Side(master);
  const TAliasNode* node = w.Alias->FocusedNode();
  // A folder clears the path shown, but the side keeps the alias and ID picked before.
  if (node == nullptr || node->Data.IsFolder()) {
    w.DbLabel->clear();
    return;
  }
  // Name and ID are stored together, because MetadataFileSuggestion looks the alias up by both.
  side.Alias = node->Data.DbAlias;
  side.AliasID = node->Data.ID;
  w.DbLabel->setText(ToQString(node->Data.DbPath));
  w.DbLabel->setToolTip(ToQString(node->Data.DbPath));
  // For a script the alias is still noted, but the type box keeps the script's dialect.
  if (!side.IsScript()) {
    const QSignalBlocker block(w.DBType);
    w.DBType->setCurrentIndex(DatabaseTypeToComboIndex(node->Data.DatabaseType()));
  }
}

void TIBDBForm::BrowseScripts(bool master) {
  const QStringList files = QFileDialog::getOpenFileNames(this, "Script files", QString(),
                                                          "SQL-files (*.SQL *.sql);;All files (*)");
  // Cancelling the file dialog leaves the earlier names in place.
  if (files.isEmpty()) return;
  std::vector<std::string> names;
  for (const QString& file : files) names.push_back(file.toStdString());
  // Several names go into the one edit, joined and quoted; setting the text also stores it,
  // through the edit's textChanged handler.
  SideWidgets(master).FileName->setText(ToQString(JoinQuotedFileNames(names)));
  PageControlCompare->setCurrentIndex(0);
}

void TIBDBForm::SelectScriptAliasName(const std::string& alias) {
  SelectComboTreeAlias(*ComboTreeSc, alias);
}

// ---- Commands

void TIBDBForm::ShowAliasPanel(bool shown) {
  PanelDbAliases->setVisible(shown);
  // The caption names what the next click will do, not the present state.
  CmdDbListView->setText(shown ? "Hide Databases" : "Show Databases");
  CmdDbListView->setToolTip(CmdDbListView->text());
}

void TIBDBForm::ApplySaveLogBox() {
  const bool checked = cb_save_log_cmp_->isChecked();
  filename_edit_log_cmp_->setEnabled(checked);
  // An empty name stands for "no log file". ApplySettings reads it the same way, so the switch
  // needs no setting of its own; the name typed stays in the edit.
  shell_.State.LogFileNameCmp = checked ? filename_edit_log_cmp_->text().toStdString() : std::string();
  shell_.Log.ApplySaveLogBox();
}

void TIBDBForm::WindowSizeStep() {
  static constexpr QSize kSizes[] = {{808, 578}, {1032, 746}, {648, 480}};
  static constexpr const char* kNextCaptions[] = {"-> 640x480", "-> 640x480", "-> 800x600"};
  // A maximized window has to become a normal one first, or the new size would not show.
  showNormal();
  resize(kSizes[window_size_step_]);
  move(-4, -4);
  CmdWindowSize->setText(kNextCaptions[window_size_step_]);
  CmdWindowSize->setToolTip(kNextCaptions[window_size_step_]);
  // Three steps go round: after index 2 comes 0 again.
  window_size_step_ = (window_size_step_ + 1) % 3;
}

QString TIBDBForm::HelpFile() const {
  return ProgramFile("QUILLON.HLP");
}

void TIBDBForm::Help() {
  const QString file = HelpFile();
  // The file is opened by whatever program the desktop has for it; if it is missing, the message
  // names the full path looked for.
  if (QFileInfo::exists(file))
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
  else
    DefaultShowMessage(kHelpFileNotFound + file.toStdString());
}

// Suggests a file name from the side's source: the first script file, or the database path of the
// alias.
QString TIBDBForm::MetadataFileSuggestion(bool master) const {
  const TSideChoice& side = master ? shell_.State.Master : shell_.State.Target;
  std::string name;
  if (side.IsScript()) {
    name = side.ScriptFiles;
  } else if (const TAliasNode* node = FindPickedAlias(shell_.Aliases, side.AliasID, side.Alias)) {
    name = node->Data.DbPath;
  }
  // Folder and last extension are dropped: a path ending in shop.v2.gdb gives shop.v2.SQL. An
  // alias that isn't found leaves the name empty, and the suggestion is then database.SQL.
  const QString base = QFileInfo(FirstFileName(name)).completeBaseName();
  return (base.isEmpty() ? QString("database") : base) + ".SQL";
}

bool TIBDBForm::SaveMetadata(bool master, const QString& fileName) {
  const QString text = (master ? MemoMetaDataM : MemoMetaDataT)->text();
  // The pane's text is written as UTF-8. Failure is told to the user here, so a caller needs the
  // result only if it has more to do.
  if (WriteFileBytesAtomic(fileName.toStdString(), text.toStdString())) return true;
  DefaultShowMessage("Metadata not saved to: " + fileName.toStdString());
  return false;
}

void TIBDBForm::SaveMetadataAs(bool master) {
  const QString file = QFileDialog::getSaveFileName(this, master ? CmdSaveMetadataM->text() : CmdSaveMetadataT->text(),
                                                    MetadataFileSuggestion(master),
                                                    "SQL-files (*.SQL);;All files (*.*)");
  // An empty name means that the file dialog was cancelled.
  if (!file.isEmpty()) SaveMetadata(master, file);
}

// ---- The messages panel

void TIBDBForm::ShowCmpMsg() {
  // During a run the engine's list is the run's; the panel shows what it had.
  if (!Running()) {
    const TMsgManager& messages = shell_.DataMod->Quillon.MsgManager();
    // With no messages there is nothing to open, and the check mark the click has just set is
    // taken back.
    if (!messages.IsMsg()) {
      const QSignalBlocker block(CmdShowErr);
      CmdShowErr->setChecked(false);
      return;
    }
    // The form is made anew from the present messages each time; deleting is harmless on the first
    // call, when the pointer is null.
    delete FormShowErr;
    FormShowErr = new TFormShowErr(PanelCmpErr);
    FormShowErr->setObjectName("FormShowErr");
    PanelCmpErr->layout()->addWidget(FormShowErr);
    FormShowErr->ShowMessages(messages);
  }
  // During a run no form is made, so if none is left from before, the panel stays closed.
  if (FormShowErr == nullptr) return;
  PanelCmpErr->show();
  if (auto* splitter = qobject_cast<QSplitter*>(PanelCmpErr->parentWidget())) {
    // Log and messages share the height equally whenever the panel is opened.
    const int half = splitter->height() / 2;
    splitter->setSizes({half, half});
  }
  const QSignalBlocker block(CmdShowErr);
  CmdShowErr->setChecked(true);
}

void TIBDBForm::HideCmpMsg() {
  // During a run the form is only hidden, because ShowCmpMsg can't build another one until the run
  // has ended.
  if (!Running()) {
    delete FormShowErr;
    FormShowErr = nullptr;
  }
  PanelCmpErr->hide();
  const QSignalBlocker block(CmdShowErr);
  CmdShowErr->setChecked(false);
}

// ---- What runs show

void TIBDBForm::ClearResultViews() {
  MemoMetaDataM->clear();
  MemoMetaDataT->clear();
  UpdMemo->clear();
  label_line_->setText("Line: 0");
  HideCmpMsg();
}

// Joins the entries into one text, with runs of blank lines reduced to a single one. The entries
// "A" with a line feed and "B" come out as A, a blank line, B.
std::string TIBDBForm::MetadataPaneText(const std::vector<std::string>& entries) {
  std::string text;
  bool blank = true;  // no blank line at the top either
  const auto add = [&text, &blank](const std::string& line) {
    // A line of spaces and tabs counts as blank too; if it is the first of its run, it is written
    // as it stands.
    const bool empty = line.find_first_not_of(" \t") == std::string::npos;
    if (empty && blank) return;
    text += line;
    text += '\n';
    blank = empty;
  };
  for (const std::string& entry : entries) {
    for (const std::string& line : SplitLines(entry)) add(line);
    // An entry that is empty or ends in a line break asks for a blank line after it; `add` drops
    // the request if one was just written.
    if (entry.empty() || entry.ends_with('\n') || entry.ends_with('\r')) add({});
  }
  return text;
}

void TIBDBForm::ShowMetadataText(const std::vector<std::string>& master, const std::vector<std::string>& target) {
  ShowMetadataPanes(MetadataPaneText(master), MetadataPaneText(target));
}

void TIBDBForm::ShowMetadataPanes(const std::string& master, const std::string& target) {
  // The bytes go to the editor as they are: no conversion to and from UTF-16
  // of a script that may run to megabytes.
  for (auto [memo, text] : {std::pair{MemoMetaDataM, &master}, std::pair{MemoMetaDataT, &target}}) {
    // Nothing to undo in a read-only pane: no copy of the text for the undo history.
    memo->setReadOnly(false);
    memo->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    // Clears the styling of the old text, so that the new text is coloured afresh.
    memo->SendScintilla(QsciScintillaBase::SCI_CLEARDOCUMENTSTYLE);
    // The editor copies the bytes up to the first zero byte, so the strings need to live only for
    // this call.
    memo->SendScintilla(QsciScintillaBase::SCI_SETTEXT, text->c_str());
    memo->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    memo->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
    // The pane is locked again only at the end, because a read-only document refuses SCI_SETTEXT.
    memo->setReadOnly(true);
  }
}

void TIBDBForm::ShowScriptText(const std::vector<std::string>& lines, TDatabaseType dialect) {
  // The dialect is set first and the lexer attached again after it, so that the editor takes over
  // the changed lexer before the text arrives.
  Lexer->SetDialect(dialect);
  UpdMemo->setLexer(Lexer);
  UpdMemo->setText(JoinedLines(lines));
  UpdMemo->setCursorPosition(0, 0);
}

void TIBDBForm::SetGaugeValue(int value, int max_value) {
  // The maximum is at least 1, since a bar with the range 0 to 0 shows a busy animation. A call
  // with 7 of 0 thus becomes 1 of 1, a full bar.
  Gauge->setMaximum(std::max(1, max_value));
  Gauge->setValue(std::clamp(value, 0, Gauge->maximum()));
}

void TIBDBForm::SetUpdateGaugeValue(int value, int max_value) {
  // Same limits as for the compare gauge; the maximum goes first because the value is clamped to
  // it.
  GaugeUpd->setMaximum(std::max(1, max_value));
  GaugeUpd->setValue(std::clamp(value, 0, GaugeUpd->maximum()));
}

// ---- Runs

bool TIBDBForm::Running() const {
  return run_thread_->Running();
}

// Starts `command` on the run thread and returns at once; `done` is called later on the main
// thread with the result.
void TIBDBForm::StartRun(std::function<bool()> command, std::function<void(bool ok)> done) {
  // A call during a run is dropped together with its callback, which is then never called.
  if (Running()) return;
  run_done_ = std::move(done);
  // The inputs are locked before the thread starts, so that the state can't be edited through them
  // while the run reads it.
  SetRunning(true);
  LogMemo->setFocus();
  run_thread_->Start(std::move(command));
  emit RunStarted();
}

void TIBDBForm::RunFinished(bool ok) {
  // The results are shown while the inputs are still locked, before the callback and the RunEnded
  // listeners get to look at them.
  view_.ShowResults();
  SetRunning(false);
  // The member is emptied before the call, so a callback that starts another run can store a new
  // one there without losing it.
  if (auto done = std::exchange(run_done_, {})) done(ok);
  emit RunEnded(ok);
}

void TIBDBForm::ExecuteF9() {
  // A hook that returns true has dealt with the key itself, and the target is not updated from
  // here.
  if (f9_hook_ && f9_hook_()) return;
  TCompareCommands* commands = shell_.Commands.get();
  StartRun([commands] { return commands->UpdateDataBase(); });
}

void TIBDBForm::SetRunning(bool running) {
  for (QAction* action : {CmdCompare, CmdDBCreateScript, CmdDropObjects, CmdBreakOnError, CmdExecuteScript})
    action->setEnabled(!running);
  // The one command that works the other way round: it is usable during a run only.
  CmdTerminate->setEnabled(running);
  for (QWidget* widget : run_locked_) widget->setEnabled(!running);
  // This edit has two conditions, no run and a checked box, so it is not in run_locked_, which
  // would enable it regardless of the box.
  filename_edit_log_cmp_->setEnabled(!running && cb_save_log_cmp_->isChecked());
  AliasPanel->SetLocked(running);
  ComboTreeSc->setEnabled(!running);
}

// ---- Window events

void TIBDBForm::closeEvent(QCloseEvent* event) {
  if (Running()) {
    // The run uses the window's views and the engine this window owns.
    DefaultShowMessage(kCloseWhileRunning);
    // Without this the window would close behind the message all the same.
    event->ignore();
    return;
  }
  // The focused box's leave handlers (the log file name) run first.
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  // Nothing is saved at this point; the settings are written by the destructor.
  event->accept();
}

void TIBDBForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Found by name because the pointer is local to CreateMetadataPage; it is null for a resize that
  // comes before the page is made.
  if (auto* splitter = findChild<QSplitter*>("SplitterMetadata")) {
    // The handle's width is taken off first: 1004 with a handle of 4 gives 500 for each pane. A
    // divider moved by hand returns to the middle at the next resize of the window.
    const int half = (splitter->width() - splitter->handleWidth()) / 2;
    splitter->setSizes({half, half});
  }
}

}  // namespace qln
