/*
 * Lets the user edit one profile through a tabbed dialog that works on its own profile_ object.
 * Data goes in through SetProfileData, which fills profile_ and then the controls, and comes out
 * through ProfileData, which reads the controls back into profile_ first. In between, edits live
 * only in the controls and, for variables, in VarsModel. Modified is raised by the handlers of
 * user actions, not by loading. The compare or pump mode decides which option pages are visible
 * beside the two database pages.
 */
#include "app/gui/profile_editor_dlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "access/connection/connection.h"
#include "app/core/main_state.h"
#include "app/core/prompter.h"
#include "app/core/qt_text.h"
#include "app/gui/connection_frame.h"
#include "app/gui/dialect_lists.h"
#include "app/gui/edit_with_button.h"
#include "app/gui/named_widgets.h"
#include "app/gui/profile_variables.h"
#include "rtl/hooks.h"

namespace qln {

namespace {

// Qt separates the filter entries by ";;" and offers the first one when the file dialog opens.
constexpr char kScriptFilter[] = "SQL-files (*.SQL);;All files (*.*)";
// Needed because checking the first dialect button in code does not run DialectChosen, which sets
// the title after each click.
constexpr char kFirstDialectTitle[] = "Interbase / Firebird options...";

// The kind boxes: their captions and the compare box each edits.
struct TKindBox {
  // Goes to NamedCheckBox together with the caption; it is an identifier, not text for the user.
  const char* Name;
  const char* Caption;
  // A pointer to member, so CompareObjects and SetCompareObjects can each handle every kind in one
  // loop instead of naming the fields.
  bool TCompareBoxes::*Box;
};
// An entry's position is also the index of its check box in KindBoxes and decides its place in the
// grid. Entries 0 to 8 fill the left column and 9 to 17 the right one, so inserting an entry
// before "Role" means raising kConstraintsFrom as well.
constexpr std::array<TKindBox, 18> kKindBoxes{{
    {"cbDomain", "Domain", &TCompareBoxes::Domain},
    {"cbFunction", "Function (UDF)", &TCompareBoxes::Function},
    {"cbGenerator", "Generator", &TCompareBoxes::Generator},
    {"cbException", "Exception", &TCompareBoxes::Exception},
    {"cbTable", "Table", &TCompareBoxes::Table},
    {"cbView", "View", &TCompareBoxes::View},
    {"cbProcedure", "Procedure", &TCompareBoxes::Procedure},
    {"cbTrigger", "Trigger", &TCompareBoxes::Trigger},
    {"cbIndex", "Index", &TCompareBoxes::Index},
    {"cbRole", "Role", &TCompareBoxes::Role},
    {"cbGrant", "Grant", &TCompareBoxes::Grant},
    {"cbRoleGrant", "Role grant", &TCompareBoxes::RoleGrant},
    {"cbUserGrant", "User grant", &TCompareBoxes::UserGrant},
    {"cbDescription", "Description", &TCompareBoxes::Description},
    {"cbPrimaryKey", "Primary key", &TCompareBoxes::PrimaryKey},
    {"cbUnique", "Unique", &TCompareBoxes::Unique},
    {"cbForeignKey", "Foreign key", &TCompareBoxes::ForeignKey},
    {"cbCheck", "Check", &TCompareBoxes::Check},
}};
constexpr int kConstraintsFrom = 9;  // "Role" and after go under "Constraints..."

// The dialects with option pages, by their item in the dialect list.
constexpr int kIBItem = 0, kASAItem = 1, kMySQLItem = 2, kMSSQLItem = 4;

// While a long copy fills or reads the controls.
class TWaitCursor {
 public:
  // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair to
  // a local object's lifetime keeps it balanced on every way out of the scope, exceptions
  // included.
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// Builds all pages first and loads the default profile last, because ProfileToControls writes to
// controls on every page. Child widgets belong to their Qt parents, while profile_ and connection_
// belong to the dialog.
TvkProfileEditDlg::TvkProfileEditDlg(QWidget* parent)
    : QDialog(parent),
      profile_(std::make_unique<TProfileData>()),
      connection_(std::make_unique<TQLNConnection>()) {
  setObjectName("vkProfileEditDlg");
  setWindowTitle("Profile");
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  layout->addLayout(top);
  top->addWidget(new QLabel("Profile name:", this));
  EditProfileName = new QLineEdit("Profile1", this);
  EditProfileName->setObjectName("EditProfileName");
  top->addWidget(EditProfileName, 1);
  rbCompare = new QRadioButton("Compare Databases", this);
  rbCompare->setObjectName("rbCompare");
  rbCompare->setChecked(true);
  rbPump = new QRadioButton("Data Pump", this);
  rbPump->setObjectName("rbPump");
  top->addWidget(rbCompare);
  top->addWidget(rbPump);
  // The signal is clicked, so setChecked in ProfileToControls does not arrive here and that method
  // switches the mode itself. Reading rbCompare serves both buttons, since the two exclude each
  // other as siblings under the dialog.
  for (QRadioButton* rb : {rbCompare, rbPump})
    connect(rb, &QRadioButton::clicked, this, [this] { SetQlnEditMode(rbCompare->isChecked()); });

  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  FrameDB1 = new TFrameDBParams(PageControl);
  FrameDB1->setObjectName("FrameDB1");
  FrameDB2 = new TFrameDBParams(PageControl);
  FrameDB2->setObjectName("FrameDB2");
  // Both frames use the same connection object, which the dialog owns; the destructor has to
  // respect this.
  for (TFrameDBParams* frame : {FrameDB1, FrameDB2}) frame->SetConnection(connection_.get());
  PageControl->addTab(FrameDB1, "Master database");
  PageControl->addTab(FrameDB2, "Target database");
  compare_page_ = CreateComparePage();
  pump_page_ = CreatePumpPage();
  vars_page_ = CreateVariablesPage();
  PageControl->addTab(compare_page_, "Compare options");
  PageControl->addTab(pump_page_, "Pump options");
  PageControl->addTab(vars_page_, "Variables");
  layout->addWidget(PageControl, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  connect(EditProfileName, &QLineEdit::textEdited, this, [this] { Modified = true; });
  // Runs the variable editor and tells whether it was accepted. EditVarLoop calls it through this
  // replaceable member, so a caller can drive the editor without a modal window.
  ExecVarEditor = [](TVarEditDlg& dlg) { return dlg.exec() == QDialog::Accepted; };
  // A new profile starts from the profile's own defaults (every kind, the
  // pump's defaults), in the compare mode.
  profile_->ProfileName = "Profile1";
  profile_->CompareMode = true;
  // Must come after the addTab calls: it ends up in SetQlnEditMode, which finds the mode's pages
  // by their index in PageControl.
  ProfileToControls();
  PageControl->setCurrentIndex(0);
  resize(640, 600);
}

TvkProfileEditDlg::~TvkProfileEditDlg() {
  // A test still connecting goes on the dialog's connection.
  FrameDB1->WaitForTest();
  // Both waits belong in the destructor's body: connection_ is destroyed right after it, and the
  // frames, being child widgets, go later still, in the base class destructor.
  FrameDB2->WaitForTest();
}

// Lays out the kind boxes on the left and the dialect choice with its options on the right. The
// options of all dialects exist from the start; choosing a dialect only changes which page of
// DialectPages is seen.
QWidget* TvkProfileEditDlg::CreateComparePage() {
  auto* page = new QWidget(PageControl);
  page->setObjectName("TabSheetCompareOptions");
  auto* layout = new QHBoxLayout(page);
  auto* kinds = new QGroupBox("Compare...", page);
  auto* grid = new QGridLayout(kinds);
  cbAllObjects = NamedCheckBox(kinds, "cbAllObjects", "ALL objects");
  grid->addWidget(cbAllObjects, 0, 0);
  auto* constraints = new QLabel("Constraints...", kinds);
  for (std::size_t i = 0; i < kKindBoxes.size(); ++i) {
    KindBoxes[i] = NamedCheckBox(kinds, kKindBoxes[i].Name, kKindBoxes[i].Caption);
    const int n = static_cast<int>(i);
    // Row 0 holds "ALL objects", so "Domain" (0) goes to row 1 and "Index" (8) to row 9 of the
    // left column. In the right column row 1 is kept for the "Constraints..." label, so "Role" (9)
    // goes to 9 - 9 + 2 = row 2 and "Check" (17) to row 10.
    if (n < kConstraintsFrom)
      grid->addWidget(KindBoxes[i], n + 1, 0);
    else
      grid->addWidget(KindBoxes[i], n - kConstraintsFrom + 2, 1);
    connect(KindBoxes[i], &QCheckBox::clicked, this, [this] { Modified = true; });
  }
  grid->addWidget(constraints, 1, 1);
  // "ALL objects" sets every kind box; a kind box leaves it as it is.
  connect(cbAllObjects, &QCheckBox::clicked, this, [this](bool checked) {
    // setChecked does not emit clicked, so the handlers of the kind boxes stay silent and Modified
    // has to be set here.
    for (QCheckBox* box : KindBoxes) box->setChecked(checked);
    Modified = true;
  });
  cbExtractOnlyCmpObjs = NamedCheckBox(kinds, "cbExtractOnlyCmpObjs", "Extract only compared objects");
  // Row 11 is the first one below both columns, as the right one ends in row 10; the box spans the
  // two columns.
  grid->addWidget(cbExtractOnlyCmpObjs, kConstraintsFrom + 2, 0, 1, 2);
  layout->addWidget(kinds);

  auto* right = new QVBoxLayout;
  layout->addLayout(right, 1);
  auto* dialects = new QGroupBox("Specific options...", page);
  auto* dialect_layout = new QVBoxLayout(dialects);
  rgDialect = new QButtonGroup(dialects);
  const QStringList names = DialectItems();
  for (int i = 0; i < names.size(); ++i) {
    auto* rb = new QRadioButton(names[i], dialects);
    rb->setObjectName(QString("rbDialect%1").arg(i));
    // The button's id is its position in DialectItems, and DialectChosen uses that id directly as
    // the page index in DialectPages.
    rgDialect->addButton(rb, i);
    dialect_layout->addWidget(rb);
  }
  right->addWidget(dialects);
  GroupDialectOptions = new QGroupBox(kFirstDialectTitle, page);
  GroupDialectOptions->setObjectName("GroupDialectOptions");
  auto* options_layout = new QVBoxLayout(GroupDialectOptions);
  DialectPages = new QStackedWidget(GroupDialectOptions);
  options_layout->addWidget(DialectPages);
  right->addWidget(GroupDialectOptions, 1);

  // The stack is only a temporary parent for the option controls; CreateDialectPage moves each one
  // to its own page.
  QWidget* g = DialectPages;
  cbDbCharSet = NamedCheckBox(g, "cbDbCharSet", "Database: DEFAULT CHARACTER SET");
  // The doubled ampersand shows as one "&"; a single one would mark a keyboard shortcut.
  cbFldCharSet = NamedCheckBox(g, "cbFldCharSet", "Fields: CHARACTER SET && COLLATE");
  cbDataTypeConversion = NamedCheckBox(g, "cbDataTypeConversion", "Allow datatype conversion");
  cbUpdateFieldPosition = NamedCheckBox(g, "cbUpdateFieldPosition", "Update field position");
  cbGenerateCommit = NamedCheckBox(g, "cbGenerateCommit", "Generate COMMIT WORK statement");
  cbIgnoreIBEObjs = NamedCheckBox(g, "cbIgnoreIBEObjs", "Ignore IBE$... objects");
  cbUseReconnect = NamedCheckBox(g, "cbUseReconnect", "Use RECONNECT");
  auto* description = new QGroupBox("Update DESCRIPTION using...", g);
  auto* description_layout = new QVBoxLayout(description);
  rbUdSysTables = new QRadioButton("Update system tables (RDB$DESCRIPTION)", description);
  rbUdSysTables->setObjectName("rbUdSysTables");
  rbUdDescribe = new QRadioButton("DESCRIBE statement (IBExpert only)", description);
  rbUdDescribe->setObjectName("rbUdDescribe");
  rbUdComment = new QRadioButton("COMMENT statement (FireBird 2.x)", description);
  rbUdComment->setObjectName("rbUdComment");
  // Having the group box as their common parent makes the three buttons exclude one another
  // without affecting radio buttons elsewhere in the dialog.
  for (QRadioButton* rb : {rbUdSysTables, rbUdDescribe, rbUdComment}) description_layout->addWidget(rb);
  cbASA_CaseSensitive = NamedCheckBox(g, "cbASA_CaseSensitive", "Case-sensitive identifiers");
  cbMy_CaseSensitive = NamedCheckBox(g, "cbMy_CaseSensitive", "Case-sensitive identifiers");
  cbMS_CaseSensitive = NamedCheckBox(g, "cbMS_CaseSensitive", "Case-sensitive identifiers");
  cbMS_IgnoreFileGroup = NamedCheckBox(g, "cbMS_IgnoreFileGroup", "Ignore FILEGROUP");
  cbMS_UpdColPos = NamedCheckBox(g, "cbMS_UpdColPos", "Update column position (! recreate tables)");
  // One page per dialect item; those without options get an empty page.
  for (int i = 0; i < names.size(); ++i) {
    // Pages are added in item order, empty ones too, because the stack numbers them as they
    // arrive. Item 3 has no options, and without its empty page the one for item 4 would land at
    // index 3.
    switch (i) {
      case kIBItem:
        DialectPages->addWidget(CreateDialectPage({cbDbCharSet, cbFldCharSet, cbDataTypeConversion,
                                                   cbUpdateFieldPosition, cbGenerateCommit, cbIgnoreIBEObjs,
                                                   cbUseReconnect, description}));
        break;
      case kASAItem: DialectPages->addWidget(CreateDialectPage({cbASA_CaseSensitive})); break;
      case kMySQLItem: DialectPages->addWidget(CreateDialectPage({cbMy_CaseSensitive})); break;
      case kMSSQLItem:
        DialectPages->addWidget(CreateDialectPage({cbMS_CaseSensitive, cbMS_IgnoreFileGroup, cbMS_UpdColPos}));
        break;
      default: DialectPages->addWidget(CreateDialectPage({})); break;
    }
  }
  // Checking a button in code does not emit idClicked, so the matching page is selected separately
  // on the next line.
  rgDialect->button(0)->setChecked(true);
  DialectPages->setCurrentIndex(0);
  connect(rgDialect, &QButtonGroup::idClicked, this, &TvkProfileEditDlg::DialectChosen);
  return page;
}

// Moves the given controls onto a new page, top to bottom in list order; the stretch below keeps
// them together at the top. An empty list gives a blank page.
QWidget* TvkProfileEditDlg::CreateDialectPage(std::initializer_list<QWidget*> controls) {
  auto* page = new QWidget(DialectPages);
  auto* layout = new QVBoxLayout(page);
  for (QWidget* control : controls) {
    control->setParent(page);
    layout->addWidget(control);
    // The cast gives null for anything but a check box, so the description group box is placed on
    // the page without a handler.
    if (auto* box = qobject_cast<QCheckBox*>(control))
      connect(box, &QCheckBox::clicked, this, [this] { Modified = true; });
  }
  layout->addStretch(1);
  return page;
}

// Changes only what is displayed. ProfileToControls and ControlsToProfile handle the options of
// all dialects whichever page is in front, so switching here loses no settings.
void TvkProfileEditDlg::DialectChosen(int item) {
  DialectPages->setCurrentIndex(item);
  GroupDialectOptions->setTitle(rgDialect->button(item)->text() + " options...");
}

QWidget* TvkProfileEditDlg::CreatePumpPage() {
  auto* page = new QWidget(PageControl);
  page->setObjectName("TabSheetPumpOptions");
  auto* layout = new QVBoxLayout(page);
  // Adds one script row to a form and returns its line edit. EditWithButton hands the edit back
  // through the reference argument, which is why `edit` starts as null and is used only after that
  // call.
  const auto script = [this, page](QFormLayout* form, const char* name, const QString& caption) {
    QLineEdit* edit = nullptr;
    QWidget* row = EditWithButton(page, edit, [this](QLineEdit* e) {
      const QString file = QFileDialog::getOpenFileName(this, QString(), e->text(), kScriptFilter);
      // The name is empty when the user cancels, and the old text then stays. After a choice
      // Modified is set by hand, because setText does not emit textEdited.
      if (!file.isEmpty()) {
        e->setText(file);
        Modified = true;
      }
    });
    edit->setObjectName(name);
    connect(edit, &QLineEdit::textEdited, this, [this] { Modified = true; });
    form->addRow(caption, row);
    return edit;
  };
  for (bool master : {true, false}) {
    auto* group = new QGroupBox(master ? "Master database" : "Target database", page);
    auto* form = new QFormLayout(group);
    // References to the member pointers let one loop body fill the master's fields in the first
    // pass and the target's in the second.
    QLineEdit*& before = master ? EditMasterScriptBefore : EditTargetScriptBefore;
    QLineEdit*& after = master ? EditMasterScriptAfter : EditTargetScriptAfter;
    before = script(form, master ? "EditMasterScriptBefore" : "EditTargetScriptBefore", "Run SQL-script before Pump");
    after = script(form, master ? "EditMasterScriptAfter" : "EditTargetScriptAfter", "Run SQL-script after Pump");
    layout->addWidget(group);
  }
  cbDisableFk = NamedCheckBox(page, "cbDisableFk", "Disable foreign keys before Pump");
  cbDisableIndexes = NamedCheckBox(page, "cbDisableIndexes", "Disable indexes before Pump");
  cbDisableTriggers = NamedCheckBox(page, "cbDisableTriggers", "Disable triggers before Pump");
  cbEmptyTables = NamedCheckBox(page, "cbEmptyTables", "Empty target tables before Pump");
  cbUpdateGenerators = NamedCheckBox(page, "cbUpdateGenerators", "IB/FB: Update generator values");
  cbCaseInsensitiveRef =
      NamedCheckBox(page, "cbCaseInsensitiveRef", "Case-insensitive tables/fields comparison");
  cbInsertIntoSelect = NamedCheckBox(page, "cbInsertIntoSelect", "Allow: INSERT INTO... SELECT FROM...");
  cbRecomputeIndexes = NamedCheckBox(page, "cbRecomputeIndexes", "Recompute indexes after Pump");
  for (QCheckBox* box : {cbDisableFk, cbDisableIndexes, cbDisableTriggers, cbEmptyTables, cbUpdateGenerators,
                         cbCaseInsensitiveRef, cbInsertIntoSelect, cbRecomputeIndexes}) {
    layout->addWidget(box);
    connect(box, &QCheckBox::clicked, this, [this] { Modified = true; });
  }
  // Indexes cannot go while the foreign keys on them stay.
  connect(cbDisableIndexes, &QCheckBox::toggled, this, [this](bool on) {
    // Works in one direction only: unchecking the index box leaves the foreign key box checked.
    // The signal is toggled, so this also runs when ProfileToControls checks the box, which that
    // method has to allow for.
    if (on) cbDisableFk->setChecked(true);
  });
  auto* commit = new QHBoxLayout;
  commit->addWidget(new QLabel("Commit after each", page));
  EditCommitAfterEach = new QSpinBox(page);
  EditCommitAfterEach->setObjectName("EditCommitAfterEach");
  // The spin box clamps what it is given, so a stored count below 0 would be shown, and later read
  // back, as 0.
  EditCommitAfterEach->setRange(0, 1000000000);
  EditCommitAfterEach->setValue(1000);
  connect(EditCommitAfterEach, &QSpinBox::valueChanged, this, [this] {
    // valueChanged is also emitted when code sets the value, unlike clicked and textEdited, so
    // loading a profile would count as an edit without this test. The initial 1000 is set before
    // the connection exists.
    if (!loading_) Modified = true;
  });
  commit->addWidget(EditCommitAfterEach);
  commit->addWidget(new QLabel("records", page));
  commit->addStretch(1);
  layout->addLayout(commit);
  layout->addStretch(1);
  return page;
}

// Sets up the variable list with its toolbar. Buttons, keys and double click all end in VarAdd,
// VarEdit or VarDelete, so the checks on the current row sit in those methods.
QWidget* TvkProfileEditDlg::CreateVariablesPage() {
  auto* page = new QWidget(PageControl);
  page->setObjectName("TabSheetVariables");
  auto* layout = new QVBoxLayout(page);
  auto* bar = new QToolBar(page);
  bar->setObjectName("ToolBarVariables");
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QAction* add = bar->addAction("Add", this, [this] { VarAdd(); });
  add->setToolTip("Add variable <Ins>");
  QAction* edit = bar->addAction("Edit", this, [this] { VarEdit(); });
  edit->setToolTip("Edit variable <Enter>");
  QAction* del = bar->addAction("Delete", this, [this] { VarDelete(); });
  del->setToolTip("Delete variable <Del>");
  // The toolbar's button widgets are kept rather than the actions, because UpdateVarCommands
  // enables and disables the widgets.
  var_edit_ = bar->widgetForAction(edit);
  var_delete_ = bar->widgetForAction(del);
  layout->addWidget(bar);
  VarsModel = new TProfileVarsModel(this);
  VarGrid = new QTableView(page);
  VarGrid->setObjectName("VarGrid");
  VarGrid->setModel(VarsModel);
  VarGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  VarGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  VarGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  VarGrid->horizontalHeader()->setStretchLastSection(true);
  VarGrid->verticalHeader()->hide();
  // Routes the grid's key presses through the dialog's eventFilter, where the keys named in the
  // tooltips are handled.
  VarGrid->installEventFilter(this);
  connect(VarGrid, &QTableView::doubleClicked, this, [this] { VarEdit(); });
  connect(VarsModel, &QAbstractItemModel::modelReset, this, [this] { UpdateVarCommands(); });
  connect(VarsModel, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateVarCommands(); });
  layout->addWidget(VarGrid, 1);
  // Sets the state for the initial list; it needs var_edit_ and var_delete_, so it cannot move
  // above their assignment.
  UpdateVarCommands();
  return page;
}

// Returning true stops the event. For Enter this matters: the grid would otherwise pass the key on
// to the dialog, which answers it by pressing its default button, OK.
bool TvkProfileEditDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == VarGrid && event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Insert: VarAdd(); return true;
      case Qt::Key_Return: case Qt::Key_Enter: VarEdit(); return true;
      case Qt::Key_Delete: VarDelete(); return true;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Looks only at whether there are rows, not at whether one is current; VarEdit and VarDelete test
// that themselves.
void TvkProfileEditDlg::UpdateVarCommands() {
  const bool rows = VarsModel->rowCount() > 0;
  var_edit_->setEnabled(rows);
  var_delete_->setEnabled(rows);
}

// ---- Mode and data

void TvkProfileEditDlg::SetQlnEditMode(bool value) {
  edit_mode_ = value;
  // The frames stay; the mode's pages follow them.
  PageControl->setTabVisible(PageControl->indexOf(compare_page_), value);
  PageControl->setTabVisible(PageControl->indexOf(pump_page_), !value);
  PageControl->setTabVisible(PageControl->indexOf(vars_page_), !value);
  // If the page in front does not belong to the new mode, for example "Pump options" after a
  // switch to comparing, the master database page takes over, which both modes show.
  if (!PageControl->isTabVisible(PageControl->currentIndex())) PageControl->setCurrentIndex(0);
}

// Replaces whatever the controls held, so edits not yet collected through ProfileData are lost.
void TvkProfileEditDlg::SetProfileData(const TProfileData& profile) {
  profile_->Assign(profile);
  ProfileToControls();
}

// More than a getter: each call first writes the current state of the controls into profile_. The
// reference is to the dialog's own object, so it must not outlive the dialog, and a later load or
// read changes what it shows.
const TProfileData& TvkProfileEditDlg::ProfileData() {
  ControlsToProfile();
  return *profile_;
}

// Collects the kind boxes alone. cbAllObjects is a shortcut for setting them and is not read, so
// boxes.All keeps its default.
TCmpObjSetType TvkProfileEditDlg::CompareObjects() const {
  TCompareBoxes boxes;
  for (std::size_t i = 0; i < kKindBoxes.size(); ++i) boxes.*kKindBoxes[i].Box = KindBoxes[i]->isChecked();
  return CompareBoxesToSet(boxes);
}

void TvkProfileEditDlg::SetCompareObjects(TCmpObjSetType kinds) {
  const TCompareBoxes boxes = CompareBoxesFromSet(kinds);
  // This does not emit clicked, so the "ALL objects" handler does not run and each kind box gets
  // its own value from the set below.
  cbAllObjects->setChecked(boxes.All);
  for (std::size_t i = 0; i < kKindBoxes.size(); ++i) KindBoxes[i]->setChecked(boxes.*kKindBoxes[i].Box);
}

// Copies profile_ into the controls; ControlsToProfile is its counterpart, and an option added to
// one needs its line in the other. The selected dialect is not part of the profile and stays as it
// was.
void TvkProfileEditDlg::ProfileToControls() {
  TWaitCursor wait;
  // Keeps the handler of EditCommitAfterEach from raising Modified during the load; it is cleared
  // at the very end, after the last control is filled.
  loading_ = true;
  const TProfileData& p = *profile_;
  EditProfileName->setText(ToQString(p.ProfileName));
  (p.CompareMode ? rbCompare : rbPump)->setChecked(true);
  // Needed here because checking a mode button in code does not emit the clicked signal that
  // normally switches the mode.
  SetQlnEditMode(p.CompareMode);

  cbDisableFk->setChecked(p.optDisableFk);
  // With optDisableFk false and indexes to be disabled, checking a box that was clear fires
  // toggled, which checks cbDisableFk. The next line then clears it again, so the order of the
  // three calls matters.
  cbDisableIndexes->setChecked(p.optDisableIndexes());
  cbDisableFk->setChecked(p.optDisableFk);  // as stored, also where indexes would have checked it
  cbDisableTriggers->setChecked(p.optDisableTriggers);
  cbEmptyTables->setChecked(p.optEmptyTables);
  cbUpdateGenerators->setChecked(p.optUpdateGeneratorValues);
  cbCaseInsensitiveRef->setChecked(p.optCaseInsensitiveTblFldRef);
  cbRecomputeIndexes->setChecked(p.optRecomputeIndexes);
  EditMasterScriptBefore->setText(ToQString(p.fnMasterScriptBefore));
  EditMasterScriptAfter->setText(ToQString(p.fnMasterScriptAfter));
  EditTargetScriptBefore->setText(ToQString(p.fnTargetScriptBefore));
  EditTargetScriptAfter->setText(ToQString(p.fnTargetScriptAfter));
  EditCommitAfterEach->setValue(p.CommitAfterEach);
  cbInsertIntoSelect->setChecked(p.AllowInsertIntoSelectFrom);

  SetCompareObjects(p.CompareObjects);
  cbExtractOnlyCmpObjs->setChecked(p.ExtractOnlyComparedObjects);

  const TIBCompareOptions& ib = p.IBCompareOptions;
  cbDbCharSet->setChecked(ib.DbCharsetCompare);
  cbFldCharSet->setChecked(ib.FldCharsetCompare);
  cbDataTypeConversion->setChecked(ib.AllowDataTypeConversion);
  cbUpdateFieldPosition->setChecked(ib.UpdateFieldPosition);
  cbGenerateCommit->setChecked(ib.GenerateCOMMIT);
  cbIgnoreIBEObjs->setChecked(ib.IgnoreIBEObjects);
  cbUseReconnect->setChecked(ib.UseRECONNECT);
  switch (ib.UpdateDescriptionMode) {
    case TUpdateDescriptionType::udDescribe: rbUdDescribe->setChecked(true); break;
    case TUpdateDescriptionType::udComment: rbUdComment->setChecked(true); break;
    // Also takes any value not named above, so one of the three buttons is checked after every
    // load.
    default: rbUdSysTables->setChecked(true); break;
  }
  cbASA_CaseSensitive->setChecked(p.ASACompareOptions.CaseSensitiveIdentifiers);
  cbMy_CaseSensitive->setChecked(p.MySQLCompareOptions.CaseSensitiveIdentifiers);
  cbMS_CaseSensitive->setChecked(p.MSSQLCompareOptions.CaseSensitiveIdentifiers);
  cbMS_IgnoreFileGroup->setChecked(p.MSSQLCompareOptions.IgnoreFileGroup);
  cbMS_UpdColPos->setChecked(p.MSSQLCompareOptions.UpdateColumnPosition);

  FrameDB1->SetData(p.MasterDB);
  FrameDB2->SetData(p.TargetDB);
  VarsModel->Load(p.VarList);
  loading_ = false;
}

void TvkProfileEditDlg::ControlsToProfile() {
  TWaitCursor wait;
  TProfileData& p = *profile_;
  // toStdString gives UTF-8, so non-ASCII names and paths are held in that encoding in the
  // profile.
  p.ProfileName = EditProfileName->text().toStdString();
  p.CompareMode = rbCompare->isChecked();
  // Has to come before the next line, which reads the setting back through optDisableIndexes().
  p.SetOptDisableIndexes(cbDisableIndexes->isChecked());
  // Disabling indexes implies disabling foreign keys even if the user cleared that box afterwards:
  // box off and indexes on gives false || true = true.
  p.optDisableFk = cbDisableFk->isChecked() || p.optDisableIndexes();
  p.optDisableTriggers = cbDisableTriggers->isChecked();
  p.optEmptyTables = cbEmptyTables->isChecked();
  p.optUpdateGeneratorValues = cbUpdateGenerators->isChecked();
  p.optCaseInsensitiveTblFldRef = cbCaseInsensitiveRef->isChecked();
  p.optRecomputeIndexes = cbRecomputeIndexes->isChecked();
  p.fnMasterScriptBefore = EditMasterScriptBefore->text().toStdString();
  p.fnMasterScriptAfter = EditMasterScriptAfter->text().toStdString();
  p.fnTargetScriptBefore = EditTargetScriptBefore->text().toStdString();
  p.fnTargetScriptAfter = EditTargetScriptAfter->text().toStdString();
  p.CommitAfterEach = EditCommitAfterEach->value();
  p.AllowInsertIntoSelectFrom = cbInsertIntoSelect->isChecked();

  p.CompareObjects = CompareObjects();
  p.ExtractOnlyComparedObjects = cbExtractOnlyCmpObjs->isChecked();
  TIBCompareOptions& ib = p.IBCompareOptions;
  ib.DbCharsetCompare = cbDbCharSet->isChecked();
  ib.FldCharsetCompare = cbFldCharSet->isChecked();
  ib.AllowDataTypeConversion = cbDataTypeConversion->isChecked();
  ib.UpdateFieldPosition = cbUpdateFieldPosition->isChecked();
  ib.GenerateCOMMIT = cbGenerateCommit->isChecked();
  ib.IgnoreIBEObjects = cbIgnoreIBEObjs->isChecked();
  ib.UseRECONNECT = cbUseReconnect->isChecked();
  // System tables are the fallback when neither of the other two buttons is checked, matching the
  // default case in ProfileToControls.
  ib.UpdateDescriptionMode = rbUdComment->isChecked()    ? TUpdateDescriptionType::udComment
                             : rbUdDescribe->isChecked() ? TUpdateDescriptionType::udDescribe
                                                         : TUpdateDescriptionType::udSysTables;
  p.ASACompareOptions.CaseSensitiveIdentifiers = cbASA_CaseSensitive->isChecked();
  p.MySQLCompareOptions.CaseSensitiveIdentifiers = cbMy_CaseSensitive->isChecked();
  p.MSSQLCompareOptions.CaseSensitiveIdentifiers = cbMS_CaseSensitive->isChecked();
  p.MSSQLCompareOptions.IgnoreFileGroup = cbMS_IgnoreFileGroup->isChecked();
  p.MSSQLCompareOptions.UpdateColumnPosition = cbMS_UpdColPos->isChecked();

  p.MasterDB.Assign(FrameDB1->Data());
  p.TargetDB.Assign(FrameDB2->Data());
  // Added, changed and deleted variables reach the profile only at this point; until then they
  // exist in VarsModel alone.
  VarsModel->Store(p.VarList);
}

// Both OK and Cancel pass through here in QDialog, so this one place can refuse to close.
// Returning without calling the base method leaves the dialog open with its contents; Cancel skips
// the name check.
void TvkProfileEditDlg::done(int result) {
  if (result == QDialog::Accepted) {
    // The name comes from the control because profile_ still holds the one from the last load or
    // read. An empty result means there is no clash; otherwise it is the message to show.
    const std::string clash = ProfileNameClash(OtherNames, EditProfileName->text().toStdString());
    if (!clash.empty()) {
      DefaultShowMessage(clash);
      EditProfileName->setFocus();
      return;
    }
  }
  QDialog::done(result);
}

// ---- Variables

void TvkProfileEditDlg::EditVarLoop(TVarEditDlg& dlg, int row) {
  while (ExecVarEditor(dlg)) {
    if (!dlg.ValidateData()) continue;
    std::string error;
    // A negative result means the variable was refused, with the reason in `error`; otherwise it
    // is the row where the variable now stands.
    const int placed = VarsModel->Put(dlg.Var(), row, error);
    if (placed < 0) {
      DefaultShowMessage(error);
      continue;
    }
    // Uses the row Put returned, since `row` is -1 for a new variable and could not be selected.
    VarGrid->setCurrentIndex(VarsModel->index(placed, 0));
    Modified = true;
    return;
  }
}

void TvkProfileEditDlg::VarAdd() {
  TVarEditDlg dlg(this);
  EditVarLoop(dlg, -1);
}

void TvkProfileEditDlg::VarEdit() {
  const int row = VarGrid->currentIndex().row();
  // An invalid current index has row -1. The test is needed although the button is disabled for an
  // empty list, because Enter and a double click do not go through the button.
  if (VarsModel->rowCount() == 0 || row < 0) return;
  TVarEditDlg dlg(this);
  dlg.SetVar(VarsModel->Var(row));
  EditVarLoop(dlg, row);
}

void TvkProfileEditDlg::VarDelete() {
  const int row = VarGrid->currentIndex().row();
  if (VarsModel->rowCount() == 0 || row < 0) return;
  // The name is read for the question before Remove, after which `row` no longer refers to this
  // variable.
  if (!ConfirmWithUser("Delete variable: " + VarsModel->Var(row).VarName + "?")) return;
  VarsModel->Remove(row);
  Modified = true;
}

}  // namespace qln
