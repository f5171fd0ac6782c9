/*
 * Builds the page on which two tables are compared, and drives the two kinds of run it starts.
 * GetTables connects one side and fills its table list; BtnCompareClick copies the widgets into
 * the comparer, prepares both connections and hands the compare to the window's run thread. Both
 * set busy_ before the run and clear it in the callback that follows the run, which then updates
 * the widgets and emits RunDone. Events raised while a run goes reach the views through the queued
 * calls of AddLine, SetProgress and ShowConnected. PrepareConnection has to come before any use of
 * a connection, as it closes the old session and loads the picked alias.
 */
#include "app/gui/table_data_comparer_page.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include "app/core/db_info_data.h"
#include "app/core/prompter.h"
#include "app/core/qt_text.h"
#include "app/core/quillon_shell.h"
#include "app/core/table_data_page.h"
#include "app/gui/alias_picker.h"
#include "app/gui/compare_result_views.h"
#include "app/gui/main_window.h"
#include "app/gui/named_widgets.h"
#include "app/gui/thread_log_views.h"
#include "core/script/sql_exec.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

constexpr char kNoMasterAlias[] = "Please select the master-database...";
constexpr char kNoTargetAlias[] = "Please select the target-database...";
constexpr char kNoMasterTable[] = "Please select the master-table...";
constexpr char kNoTargetTable[] = "Please select the target-table...";
constexpr char kTableNamesDiffer[] = "Table names is difference...";
constexpr char kNoExecutor[] =
    "TableDataComparer: the target's database type has no script executor: nothing compared.";
// These two are placeholder texts, not list entries: they show while no item is current, and
// currentText stays empty, so they can't be taken for a table name.
constexpr char kNotConnected[] = " < not connected > ";
constexpr char kNoTable[] = " < Table-name >";

// The parent owns the edit. The object name is the one the component is looked up by, so it must
// stay equal to the member's name.
QLineEdit* Edit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

QPlainTextEdit* TextView(QWidget* parent, const char* name, bool read_only) {
  auto* view = new QPlainTextEdit(parent);
  view->setObjectName(name);
  view->setReadOnly(read_only);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  return view;
}

// Blanks at both ends go, so a text of spaces alone counts as empty in the checks of TableChanged
// and BtnCompareClick.
std::string Trimmed(const QString& text) {
  return text.trimmed().toStdString();
}

}  // namespace

TFormTableDataComparer* TFormTableDataComparer::Install(TIBDBForm& form, TQuillonShell& shell) {
  // In a scroll area: the page's controls must not make the window's least
  // size larger.
  auto* scroll = new QScrollArea(form.PageControlMain);
  scroll->setObjectName("ScrollTableDataComparer");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* page = new TFormTableDataComparer(form, shell, scroll);
  // The scroll area becomes the page's owner, so the returned pointer is good only as long as the
  // tab exists.
  scroll->setWidget(page);
  form.PageControlMain->addTab(scroll, "Table data comparer");
  page->command_ = new QAction("Table data comparer...", &form);
  page->command_->setObjectName("CmdTableDataComparer");
  // The page is the context object, so the connection ends with it. The scroll area is raised, not
  // the page, because the tab widget knows only the scroll area.
  QObject::connect(page->command_, &QAction::triggered, page,
                   [scroll, &form] { form.PageControlMain->setCurrentWidget(scroll); });
  form.ToolsMenu->addAction(page->command_);
  return page;
}

TFormTableDataComparer::TFormTableDataComparer(TIBDBForm& form, TQuillonShell& shell, QWidget* parent)
    : QWidget(parent), form_(form), shell_(shell) {
  setObjectName("FormTableDataComparer");
  setWindowTitle("Table Data Comparer");
  ConnectionMaster.Name = "ConnectionMaster";
  ConnectionTarget.Name = "ConnectionTarget";
  // Firebird until an alias says otherwise.
  for (TQLNConnection* c : {&ConnectionMaster, &ConnectionTarget}) {
    c->SetDatabaseType(TDatabaseType::dbInterBase);
    try {
      c->SetConnectionType(DefaultConnectionType(TDatabaseType::dbInterBase));
    } catch (const std::exception&) {
      // No Firebird bridge in this program: the alias's own layer is chosen later.
    }
  }
  // Has to come before the events and settings below: the handlers use the view pointers it sets,
  // and ApplySettings writes into the widgets.
  CreateWidgets();

  // The comparer's and the connections' events come from the run thread: every
  // one reaches the widgets by a queued call.
  TableDataComparer.SetQLNConnectionMaster(&ConnectionMaster);
  // The comparer keeps working with these two members of the page. It is declared after them, so
  // it is destroyed before them.
  TableDataComparer.SetQLNConnectionTarget(&ConnectionTarget);
  TableDataComparer.OnLogNextLine = [this](TObject*, const std::string& line) { AddLine(MemoLog, line); };
  TableDataComparer.OnErrorMessage = [this](TObject*, const std::string& text) { AddLine(MemoErr, text); };
  TableDataComparer.OnProgressUpdateMaster = [this](TObject*, int v, int m) { SetProgress(ProgressBarM, v, m); };
  TableDataComparer.OnProgressUpdateTarget = [this](TObject*, int v, int m) { SetProgress(ProgressBarT, v, m); };
  for (bool master : {true, false}) {
    TQLNConnection& c = master ? ConnectionMaster : ConnectionTarget;
    c.OnLogNextLine = [this](TObject*, const std::string& line) { AddLine(MemoLog, line); };
    c.OnErrorMessage = [this](TObject*, const std::string& text) { AddLine(MemoErr, text); };
    // The side is captured by value, as the loop variable is gone when the event fires.
    c.OnAfterConnect = [this, master](TObject*) { ShowConnected(master, true); };
    c.OnAfterDisconnect = [this, master](TObject*) { ShowConnected(master, false); };
  }

  TTableDataPageSettings settings;
  settings.Load(shell_.Settings);
  ApplySettings(settings);

  // While any run of the window goes, nothing here starts another.
  connect(&form_, &TIBDBForm::RunStarted, this, [this] { SetRunLock(true); });
  connect(&form_, &TIBDBForm::RunEnded, this, [this] { SetRunLock(false); });
}

TFormTableDataComparer::~TFormTableDataComparer() {
  // Runs first, while the pickers and edits still exist: the child widgets are deleted by the
  // QWidget destructor, after this body.
  SaveSettings();
  // The connections go with the page; their events must not reach it meanwhile.
  for (TQLNConnection* c : {&ConnectionMaster, &ConnectionTarget}) {
    c->OnAfterDisconnect = nullptr;
    c->OnLogNextLine = nullptr;
    c->OnErrorMessage = nullptr;
    // An exception that leaves a destructor ends the program, so a failed disconnect must be
    // caught here, and the second connection still gets its turn.
    try {
      c->SetConnected(false);
    } catch (const std::exception&) {
      // Going away: nothing to tell.
    }
  }
}

void TFormTableDataComparer::CreateWidgets() {
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  top->addLayout(grid);
  const QIcon disconnected = style()->standardIcon(QStyle::SP_DriveNetIcon);

  for (bool master : {true, false}) {
    // Each side takes three grid columns: label, editor and button. Master uses 0 to 2 and target
    // 3 to 5, so the editors stand in columns 1 and 4, the two that are stretched below.
    const int col = master ? 0 : 3;
    auto* alias_label = new QLabel(master ? "Master database" : "Target database", this);
    auto* alias = new TAliasComboTree(this);
    alias->setObjectName(master ? "EditDBM" : "EditDBT");
    auto* button = new QToolButton(this);
    button->setObjectName(master ? "BtnM" : "BtnT");
    button->setToolTip("Get tables");
    button->setIcon(disconnected);
    // ShowConnected changes this property together with the icon, so the state can be read without
    // comparing images.
    button->setProperty("connected", false);
    auto* table_label = new QLabel(master ? "Master table" : "Target table", this);
    table_label->setObjectName(master ? "LabelTableM" : "LabelTableT");
    auto* table = new QComboBox(this);
    table->setObjectName(master ? "EditTableM" : "EditTableT");
    table->setPlaceholderText(kNotConnected);
    table->setMinimumContentsLength(20);
    // The list is usable only after GetTables has filled it; AliasChanged disables it again.
    table->setEnabled(false);
    table_label->setEnabled(false);
    auto* def_sql = new QPushButton("Default SQL ->", this);
    def_sql->setObjectName(master ? "DefSQLMBtn" : "DefSQLTBtn");
    auto* sql = TextView(this, master ? "EditSQLM" : "EditSQLT", false);
    sql->setMaximumHeight(90);

    grid->addWidget(alias_label, 0, col);
    grid->addWidget(alias, 0, col + 1);
    grid->addWidget(button, 0, col + 2);
    grid->addWidget(table_label, 1, col);
    grid->addWidget(table, 1, col + 1, 1, 2);
    grid->addWidget(def_sql, 2, col, Qt::AlignTop);
    grid->addWidget(sql, 2, col + 1, 1, 2);

    (master ? EditDBM : EditDBT) = alias;
    (master ? BtnM : BtnT) = button;
    (master ? LabelTableM : LabelTableT) = table_label;
    (master ? EditTableM : EditTableT) = table;
    (master ? DefSQLMBtn : DefSQLTBtn) = def_sql;
    (master ? EditSQLM : EditSQLT) = sql;

    // Connected after the member pointers are set, because the handlers reach the widgets through
    // those members and not through the locals of this loop.
    connect(alias, &TAliasComboTree::FocusedChanged, this, [this, master] { AliasChanged(master); });
    connect(button, &QToolButton::clicked, this, [this, master] { GetTables(master); });
    connect(table, &QComboBox::currentIndexChanged, this, [this, master] { TableChanged(master); });
    connect(def_sql, &QPushButton::clicked, this, [this, master] { DefaultSelect(master); });
  }
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(4, 1);

  auto* fields = new QGridLayout;
  top->addLayout(fields);
  EditKeyFields = Edit(this, "EditKeyFields");
  EditDataFields = Edit(this, "EditDataFields");
  EditExcludeFields = Edit(this, "EditExcludeFields");
  fields->addWidget(new QLabel("Key fields", this), 0, 0);
  fields->addWidget(EditKeyFields, 0, 1);
  fields->addWidget(new QLabel("Data fields", this), 1, 0);
  fields->addWidget(EditDataFields, 1, 1);
  fields->addWidget(new QLabel("Exclude fields", this), 2, 0);
  fields->addWidget(EditExcludeFields, 2, 1);

  auto* options = new QHBoxLayout;
  top->addLayout(options);
  auto* operations = new QGroupBox("Operations", this);
  auto* ops = new QVBoxLayout(operations);
  EditInsert = NamedCheckBox(operations, "EditInsert", "Insert");
  EditUpdate = NamedCheckBox(operations, "EditUpdate", "Update");
  EditDelete = NamedCheckBox(operations, "EditDelete", "Delete");
  cbUpdImm = NamedCheckBox(operations, "cbUpdImm", "Update immediatelly");
  for (QCheckBox* box : {EditInsert, EditUpdate, EditDelete, cbUpdImm}) ops->addWidget(box);
  auto* script = new QGroupBox("Script", this);
  auto* scr = new QGridLayout(script);
  cbNames = NamedCheckBox(script, "cbNames", "SET NAMES <charset>");
  cbDialect = NamedCheckBox(script, "cbDialect", "SET SQL DIALECT <dialect>");
  cbConnect = NamedCheckBox(script, "cbConnect", "CONNECT <database>");
  cbLocalSQL = NamedCheckBox(script, "cbLocalSQL", "Local SQL");
  scr->addWidget(cbNames, 0, 0);
  scr->addWidget(cbDialect, 1, 0);
  scr->addWidget(cbConnect, 0, 1);
  scr->addWidget(cbLocalSQL, 1, 1);
  ScriptFileName = Edit(script, "ScriptFileName");
  BlobFileName = Edit(script, "BlobFileName");
  scr->addWidget(new QLabel("Script file", script), 2, 0);
  scr->addWidget(ScriptFileName, 2, 1);
  scr->addWidget(new QLabel("BLOB file", script), 3, 0);
  scr->addWidget(BlobFileName, 3, 1);
  scr->setColumnStretch(1, 1);
  // textChanged fires for changes by code as well as by typing, so each change of the script name
  // replaces a BLOB name entered by hand.
  connect(ScriptFileName, &QLineEdit::textChanged, this,
          [this](const QString& name) { BlobFileName->setText(ToQString(BlobFileNameFor(name.toStdString()))); });
  auto* run = new QVBoxLayout;
  BtnCompare = new QPushButton("Compare data", this);
  BtnCompare->setObjectName("BtnCompare");
  connect(BtnCompare, &QPushButton::clicked, this, &TFormTableDataComparer::BtnCompareClick);
  ProgressBarM = new QProgressBar(this);
  ProgressBarM->setObjectName("ProgressBarM");
  ProgressBarT = new QProgressBar(this);
  ProgressBarT->setObjectName("ProgressBarT");
  run->addWidget(BtnCompare);
  run->addWidget(ProgressBarM);
  run->addWidget(ProgressBarT);
  run->addStretch();
  options->addWidget(operations);
  options->addWidget(script, 1);
  options->addLayout(run);

  auto* views = new QTabWidget(this);
  views->setObjectName("PageControlViews");
  MemoLog = TextView(views, "MemoLog", true);
  MemoErr = TextView(views, "MemoErr", true);
  MemoScript = new TThreadSynMemo(views);
  MemoScript->setObjectName("MemoScript");
  views->addTab(MemoLog, "Log");
  views->addTab(MemoErr, "Errors");
  views->addTab(MemoScript, "Script");
  top->addWidget(views, 1);
}

// The signals are already connected when this runs, so filling a widget can call a handler. The
// order of the steps allows for that.
void TFormTableDataComparer::ApplySettings(const TTableDataPageSettings& s) {
  ScriptFileName->setText(ToQString(s.ScriptFileName));
  BlobFileName->setText(ToQString(s.BlobFileName));  // after the script name, which sets a default
  for (bool master : {true, false}) {
    TAliasComboTree& picker = master ? *EditDBM : *EditDBT;
    LoadComboTreeAliases(picker);
    // The page starts with the saved alias, or with none: the first node of
    // the file would compare a database nobody chose.
    const std::string& saved = master ? s.DatabaseMaster : s.DatabaseTarget;
    // An empty name is not looked up at all, and a saved alias that the tree no longer holds ends
    // the same way: nothing is picked.
    if (saved.empty() || !SelectComboTreeAlias(picker, saved)) picker.SetFocusedNode(nullptr);
    QComboBox* table = master ? EditTableM : EditTableT;
    // If picking the alias fired FocusedChanged, AliasChanged has put the table-name text here. No
    // side is connected yet, so the other text is set after it.
    table->setPlaceholderText(kNotConnected);
    table->setEnabled(false);
    (master ? LabelTableM : LabelTableT)->setEnabled(false);
  }
  // Only the names are restored, as the lists are still empty. GetTables looks for them once it
  // has read the tables.
  TableMaster = s.TableMaster;
  TableTarget = s.TableTarget;
  EditKeyFields->setText(ToQString(s.KeyFields));
  EditDataFields->setText(ToQString(s.DataFields));
  EditExcludeFields->setText(ToQString(s.ExcludeFields));
  EditInsert->setChecked(s.AllowInsert);
  EditUpdate->setChecked(s.AllowUpdate);
  EditDelete->setChecked(s.AllowDelete);
  cbConnect->setChecked(s.InclConnect);
  cbNames->setChecked(s.InclCharSet);
  cbDialect->setChecked(s.InclDialect);
  cbLocalSQL->setChecked(s.LocalSQL);
  // SaveSettings does not store this box, so writing straight to the target has to be switched on
  // anew for each page.
  cbUpdImm->setChecked(false);
  EditSQLM->setPlainText(ToQString(s.SelectSQLMaster));
  EditSQLT->setPlainText(ToQString(s.SelectSQLTarget));
}

void TFormTableDataComparer::SaveSettings() {
  TTableDataPageSettings s;
  s.ScriptFileName = ScriptFileName->text().toStdString();
  s.BlobFileName = BlobFileName->text().toStdString();
  const TDBInfoData* m = PickedAlias(true);
  const TDBInfoData* t = PickedAlias(false);
  // No pick and a folder are both stored as an empty alias, which ApplySettings reads as nothing
  // picked.
  s.DatabaseMaster = m != nullptr ? m->DbAlias : std::string();
  s.DatabaseTarget = t != nullptr ? t->DbAlias : std::string();
  // The remembered names are stored, not the list texts: a side whose tables were not read this
  // time has an empty list and would lose its table.
  s.TableMaster = TableMaster;
  s.TableTarget = TableTarget;
  s.KeyFields = EditKeyFields->text().toStdString();
  s.DataFields = EditDataFields->text().toStdString();
  s.ExcludeFields = EditExcludeFields->text().toStdString();
  s.AllowInsert = EditInsert->isChecked();
  s.AllowUpdate = EditUpdate->isChecked();
  s.AllowDelete = EditDelete->isChecked();
  s.InclConnect = cbConnect->isChecked();
  s.InclCharSet = cbNames->isChecked();
  s.InclDialect = cbDialect->isChecked();
  s.LocalSQL = cbLocalSQL->isChecked();
  s.SelectSQLMaster = EditSQLM->toPlainText().toStdString();
  s.SelectSQLTarget = EditSQLT->toPlainText().toStdString();
  s.Save(shell_.Settings);
}

// ---- Pickers and lists

const TDBInfoData* TFormTableDataComparer::PickedAlias(bool master) const {
  const TDBInfoData* data = (master ? EditDBM : EditDBT)->FocusedData();
  return data != nullptr && !data->IsFolder() ? data : nullptr;
}

QString TFormTableDataComparer::CurrentTable(bool master) const {
  return (master ? EditTableM : EditTableT)->currentText().trimmed();
}

bool TFormTableDataComparer::SelectTable(bool master, const QString& caption) {
  QComboBox* table = master ? EditTableM : EditTableT;
  // The match is exact, letter case included, so Orders does not find ORDERS. When the name is
  // missing, the current choice stays as it was.
  const int index = table->findText(caption, Qt::MatchExactly);
  if (index < 0) return false;
  table->setCurrentIndex(index);
  return true;
}

// The listed tables belong to the alias picked before, so they go. The remembered table name
// stays, and GetTables tries it on the new alias. The connection is left alone here;
// PrepareConnection closes it before the next use.
void TFormTableDataComparer::AliasChanged(bool master) {
  QComboBox* table = master ? EditTableM : EditTableT;
  table->clear();
  table->setCurrentIndex(-1);
  table->setPlaceholderText(kNoTable);
  table->setEnabled(false);
  (master ? LabelTableM : LabelTableT)->setEnabled(false);
}

void TFormTableDataComparer::TableChanged(bool master) {
  const std::string caption = Trimmed((master ? EditTableM : EditTableT)->currentText());
  // Clearing the list also changes the index and arrives here with an empty text. Skipping that
  // keeps the last real choice in TableMaster or TableTarget.
  if (!caption.empty()) (master ? TableMaster : TableTarget) = caption;
}

// Replaces whatever SQL stands in that side's view. The table name is quoted by the side's own
// table options, since the two databases may be of different types; with no table chosen an empty
// name is passed on without quoting.
void TFormTableDataComparer::DefaultSelect(bool master) {
  const QString table = CurrentTable(master);
  const std::string quoted =
      table.isEmpty() ? std::string()
                      : (master ? TableDataComparer.TableOptionsMaster() : TableDataComparer.TableOptionsTarget())
                            .QuoteIdent(table.toStdString());
  (master ? EditSQLM : EditSQLT)
      ->setPlainText(ToQString(
          DefaultSelectSQL(master, quoted, EditDataFields->text().toStdString(), EditKeyFields->text().toStdString())));
}

bool TFormTableDataComparer::PrepareConnection(bool master, const TDBInfoData& alias) {
  TQLNConnection& c = master ? ConnectionMaster : ConnectionTarget;
  try {
    // The old session is closed before the layer and the login change, so the new values count for
    // the next connect and not for one already open.
    c.SetConnected(false);
    c.SetConnectionType(DefaultConnectionType(alias.DatabaseType()));
  } catch (const std::exception& e) {
    Message(e.what());
    return false;
  }
  // The kept login is written further down, after this call, so that the alias's data can't
  // replace it.
  alias.AssignToConnection(c);
  TConnectionOptions& co = c.ConnectionOptions();
  std::optional<TKeptLogin>& kept = login_[master ? 0 : 1];
  // Each side keeps one login only. Going from alias A to alias B drops the login of A, and a
  // return to A asks again if A lacks a user name or password.
  if (kept && kept->Alias != alias.DbAlias) kept.reset();
  // The dialog comes up only for a Firebird alias with an empty user name or password, and only
  // while no login is kept. If it returns false, nothing is kept and the connection goes on with
  // what the alias gave.
  if (!kept && alias.DatabaseType() == TDatabaseType::dbInterBase &&
      (alias.UserName.empty() || alias.Password.empty())) {
    // The dialog edits a copy that starts with the connection's values, so the options stay
    // unchanged unless the login is accepted.
    TKeptLogin login{alias.DbAlias, co.UserName, co.Password, co.RoleName};
    if (DatabaseLoginDialog(alias.DatabaseName(), login.UserName, login.Password, login.RoleName))
      kept = std::move(login);
  }
  // The login typed once serves that alias for every later run of the page.
  if (kept) {
    // The plain fields and their DB counterparts get the same values, so both sets of options name
    // one login.
    co.UserName = co.DBUserName = kept->UserName;
    co.Password = co.DBPassword = kept->Password;
    co.RoleName = co.DBRoleName = kept->RoleName;
  }
  return true;
}

void TFormTableDataComparer::GetTables(bool master) {
  const TDBInfoData* alias = PickedAlias(master);
  // busy_ stands for a run of this page, Running() for a run started anywhere in the window.
  // Either one means the run thread may be using the connections.
  if (alias == nullptr || busy_ || form_.Running()) return;
  QToolButton* button = master ? BtnM : BtnT;
  button->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Qt stacks override cursors, so this must be called exactly once on each way out: after a
  // failed preparation, or in the callback. It holds a copy of the button pointer because it
  // outlives this function.
  const auto restore = [button] {
    button->setEnabled(true);
    QApplication::restoreOverrideCursor();
  };
  if (!PrepareConnection(master, *alias)) {
    restore();
    return;
  }
  // Taken before the run, so the choice made afterwards does not depend on what happens to the
  // member meanwhile.
  const std::string remembered = master ? TableMaster : TableTarget;
  TQLNConnection* connection = master ? &ConnectionMaster : &ConnectionTarget;
  struct TRead {
    std::vector<std::string> Names;
    std::string Error;
  };
  // Both lambdas share this object, which keeps it alive after GetTables returns: the run fills
  // it, and the callback reads it when the run is over.
  auto read = std::make_shared<TRead>();
  busy_ = true;
  // Copied out, so that the run does not read the picker's alias data from another thread.
  const bool system_tables = alias->AllowSystemTables;
  form_.StartRun([connection, read, system_tables] {
                   return ReadTableList(*connection, read->Names, read->Error, system_tables);
                 },
                 [this, master, remembered, read, restore](bool ok) {
                   busy_ = false;
                   restore();
                   if (!ok) {
                     // The list keeps what it had.
                     Message(read->Error);
                     // Sent after a failure too, so whoever waits for the run is not left waiting.
                     emit RunDone();
                     return;
                   }
                   QComboBox* table = master ? EditTableM : EditTableT;
                   {
                     // Clearing and refilling can move the current index. With signals blocked,
                     // TableChanged does not see the half-built list and can't take a passing
                     // entry for the user's choice.
                     const QSignalBlocker block(table);
                     table->clear();
                     for (const std::string& name : read->Names) table->addItem(ToQString(name));
                     table->setCurrentIndex(-1);
                   }
                   if (remembered.empty()) {
                     if (table->count() > 0) table->setCurrentIndex(0);
                   } else {
                     // A remembered table that this database lacks leaves the list without a
                     // choice; it does not fall back to the first entry.
                     SelectTable(master, ToQString(remembered));
                   }
                   // Both sides usually hold the same table.
                   const QString other = CurrentTable(!master);
                   // The other side's table wins over the remembered one if this list has it. With
                   // ORDERS remembered here and CLIENTS chosen opposite, CLIENTS gets selected;
                   // without a CLIENTS in the list, ORDERS stays.
                   if (!other.isEmpty()) SelectTable(master, other);
                   TableChanged(master);
                   // The empty-list text stays: clearing it would select the first table.
                   table->setEnabled(true);
                   (master ? LabelTableM : LabelTableT)->setEnabled(true);
                   emit RunDone();
                 });
}

// ---- Compare data

void TFormTableDataComparer::BtnCompareClick() {
  // Everything below writes into the comparer and the connections, which the run thread uses
  // during a run, so a click is ignored until the run is over.
  if (busy_ || form_.Running()) return;
  // The combo index is cast straight to the enum, so the entries must stand in the order of
  // TqlnEncode. No choice gives index -1, which becomes 0.
  TableDataComparer.Encode = static_cast<TqlnEncode>(std::max(0, form_.cbEncode->currentIndex()));
  MemoErr->clear();
  // From here on each early return has to enable the button again; once the run has started, the
  // callback does it.
  BtnCompare->setEnabled(false);
  const TDBInfoData* alias_m = PickedAlias(true);
  const TDBInfoData* alias_t = PickedAlias(false);
  const std::string table_m = Trimmed(EditTableM->currentText());
  const std::string table_t = Trimmed(EditTableT->currentText());
  // Only the first gap is reported, in the order aliases, then tables, master before target. With
  // no target alias and no master table, the message names the target database.
  const char* missing = alias_m == nullptr   ? kNoMasterAlias
                        : alias_t == nullptr ? kNoTargetAlias
                        : table_m.empty()    ? kNoMasterTable
                        : table_t.empty()    ? kNoTargetTable
                                             : nullptr;
  if (missing != nullptr) {
    Message(missing);
    BtnCompare->setEnabled(true);
    return;
  }
  form_.SelectScriptAliasName(alias_t->DbAlias);

  TTableDataComparer& cmp = TableDataComparer;
  // Cleared before the name warning is added, or that warning would be wiped out. Different names
  // only warn; the compare goes on.
  cmp.MsgManager().Clear();
  if (table_m != table_t) cmp.DoWrnMsg(kTableNamesDiffer);
  const std::string select_m = Trimmed(EditSQLM->toPlainText());
  const std::string select_t = Trimmed(EditSQLT->toPlainText());
  // The handler sets both strings, so with one view filled the other side gets an empty text. The
  // texts are captured by value, and edits made during the run do not reach it. With both views
  // empty the handler is removed, because the comparer is reused and would keep the one from the
  // last compare.
  if (!select_m.empty() || !select_t.empty())
    cmp.OnGetSelectSQL = [select_m, select_t](TObject*, std::string& m, std::string& t) {
      m = select_m;
      t = select_t;
    };
  else
    cmp.OnGetSelectSQL = nullptr;
  TScriptOptions& so = cmp.ScriptOptions();
  so.Connect = cbConnect->isChecked();
  so.SQLDialect = cbDialect->isChecked();
  so.DBCharSet = cbNames->isChecked();
  so.LocalSQL = cbLocalSQL->isChecked();
  cmp.SetScriptFileName(ScriptFileName->text().toStdString());
  cmp.BlobFileName = BlobFileName->text().toStdString();
  // The comparer lives as long as the page, so what the options hold about the last pair of tables
  // goes before the new names are set.
  cmp.TableOptionsMaster().Clear();
  cmp.TableOptionsTarget().Clear();
  cmp.SetTableNameMaster(table_m);
  cmp.SetTableNameTarget(table_t);
  cmp.CustomDataFields = SplitFieldList(EditDataFields->text().toStdString());
  cmp.CustomKeyFields = SplitFieldList(EditKeyFields->text().toStdString());
  cmp.ExcludeDataFields = SplitFieldList(EditExcludeFields->text().toStdString());
  // Built up from the empty set on each click, so an operation whose box is not ticked can't
  // linger from an earlier compare.
  cmp.AllowedOperations = {};
  if (EditInsert->isChecked()) cmp.AllowedOperations.Include(TDataCompareOperation::dcopInsert);
  if (EditUpdate->isChecked()) cmp.AllowedOperations.Include(TDataCompareOperation::dcopUpdate);
  if (EditDelete->isChecked()) cmp.AllowedOperations.Include(TDataCompareOperation::dcopDelete);
  cmp.SetUpdateImmediately(cbUpdImm->isChecked());

  // The target is prepared only if the master succeeded, so a failure on the master side does not
  // lead to a login dialog for the target.
  if (!PrepareConnection(true, *alias_m) || !PrepareConnection(false, *alias_t)) {
    BtnCompare->setEnabled(true);
    return;
  }
  TqlnDataMod& hub = *shell_.DataMod;
  // The target's type decides, as the statements are meant for that database. The question comes
  // after PrepareConnection, when ConnectionTarget describes the picked alias.
  TSQLExec* exec = hub.GetSQLExec(ConnectionTarget.DatabaseType());
  if (exec == nullptr) {
    // Without an executor the statements would go nowhere: compare nothing.
    AddLine(MemoErr, kNoExecutor);
    Message(kNoExecutor);
    BtnCompare->setEnabled(true);
    return;
  }
  // The hub and the comparer get the same executor, so the statements the compare leaves there are
  // the ones the window shows and can run.
  hub.Quillon.SetSQLExec(exec);
  cmp.SetSQLExec(exec);
  // The statement tree lets go of the executor's statements, which the run frees.
  form_.Results->Clear();
  form_.UpdMemo->clear();

  // The struct is copied into the run, but it carries pointers to the page's comparer and
  // connections, and these must stay alive until the run ends.
  TTableDataRun run{&cmp, &ConnectionMaster, &ConnectionTarget, exec, alias_t->DatabaseName()};
  auto result = std::make_shared<TTableDataRunResult>();
  busy_ = true;
  form_.StartRun(
      [run, result] {
        *result = RunTableDataCompare(run);
        // The run counts as good only if it compared and met no error. The callback ignores that
        // flag and shows script and outcome in either case, so the result of a failed run is
        // visible too.
        return result->Compared && result->Errors == 0;
      },
      [this, exec, result](bool) {
        busy_ = false;
        // "Execute script" runs the statements through the hub's connection,
        // which now reaches the target as this page did.
        TqlnDataMod& hub = *shell_.DataMod;
        // A failure here affects only the hand-over to the hub. It is logged, and the script, the
        // statement tree and the buttons are still brought up to date.
        try {
          exec->SetQLNConnection(&hub.QLNConnection);
          hub.QLNConnection.Assign(ConnectionTarget);
          exec->ConnectionOptions().Assign(ConnectionTarget.ConnectionOptions());
        } catch (const std::exception& e) {
          AddLine(MemoErr, e.what());
        }
        form_.ShowScriptText(result->Script, exec->DatabaseType());
        // The tree follows the script; a "failed statements" view falls back to the sequence.
        form_.Results->ShowStatements(exec);
        LogNextLineProc(result->Outcome);
        AddLine(MemoLog, result->Outcome);
        // Cleared first, so the view holds the script of the last compare only.
        MemoScript->ClearLines();
        MemoScript->AppendLines(result->Script);
        BtnCompare->setEnabled(true);
        form_.CmdExecuteScript->setEnabled(true);
        emit RunDone();
      });
}

// ---- Views

void TFormTableDataComparer::AddLine(QPlainTextEdit* view, const std::string& text) {
  // The time is taken in the calling thread, so it tells when the event happened and not when the
  // queue reached it.
  const QString line = QTime::currentTime().toString("hh:mm:ss ") + ToQString(text);
  // The view is the context object: the call runs in the view's thread, and Qt drops it if the
  // view is deleted first.
  QMetaObject::invokeMethod(
      view,
      [view, line] {
        view->appendPlainText(line);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
      },
      Qt::QueuedConnection);
}

void TFormTableDataComparer::SetProgress(QProgressBar* bar, int value, int max_value) {
  QMetaObject::invokeMethod(
      bar,
      [bar, value, max_value] {
        // The maximum is set first because the clamp reads it back. A value of 12 with a maximum
        // of 10 shows as 10. A maximum of 0 becomes 1, since a range of 0 to 0 would switch the
        // bar to Qt's endless busy display.
        bar->setMaximum(std::max(1, max_value));
        bar->setValue(std::clamp(value, 0, bar->maximum()));
      },
      Qt::QueuedConnection);
}

void TFormTableDataComparer::ShowConnected(bool master, bool connected) {
  QToolButton* button = master ? BtnM : BtnT;
  // The lambda holds the button and not the page, so a call still in the queue touches nothing but
  // its own context object.
  QMetaObject::invokeMethod(
      button,
      [button, connected] {
        button->setIcon(button->style()->standardIcon(connected ? QStyle::SP_DialogApplyButton
                                                                : QStyle::SP_DriveNetIcon));
        button->setProperty("connected", connected);
      },
      Qt::QueuedConnection);
}

void TFormTableDataComparer::SetRunLock(bool locked) {
  // The table lists, field names and options stay usable during a run, because BtnCompareClick has
  // copied their contents by then and changes count for the next compare.
  for (QWidget* w : std::initializer_list<QWidget*>{EditDBM, EditDBT, BtnM, BtnT, DefSQLMBtn, DefSQLTBtn,
                                                   BtnCompare, cbUpdImm})
    w->setEnabled(!locked);
}

void TFormTableDataComparer::Message(const std::string& text) {
  // Looked up on each call, so a prompter installed after the page was made is used as well.
  if (TPrompter* prompter = InstalledPrompter())
    prompter->ShowMessage(text);
  else
    DefaultShowMessage(text);
}

}  // namespace qln
