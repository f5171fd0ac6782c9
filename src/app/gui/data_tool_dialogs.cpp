/*
 * Builds three dialogs over the main form for work on whole databases: copying tables between two
 * aliases, choosing a generator mask, and choosing which constraints to drop. The last two only
 * gather choices, which stay in their widgets until the dialog is gone. The table dialog does its
 * own work: it lists tables through TDataTools, lets the user move names between an offered and a
 * chosen list, and starts the copy as a run of the main form. While that run lasts, moving_ keeps
 * the dialog open and its inputs locked.
 */
#include "app/gui/data_tool_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/core/alias_tree.h"
#include "app/core/qt_text.h"
#include "app/core/quillon_shell.h"
#include "app/core/tool_data_mod.h"
#include "app/gui/alias_picker.h"
#include "app/gui/main_window.h"
#include "app/gui/named_widgets.h"

namespace qln {

namespace {

TAliasComboTree* MakePicker(TIBDBForm& form, QWidget* parent, const char* name, const std::string& alias) {
  auto* picker = new TAliasComboTree(parent);
  picker->setObjectName(name);
  picker->setMinimumWidth(200);
  // The form fills the picker first, as there is nothing to select in an empty one.
  form.SyncComboBox(*picker);
  SelectComboTreeAlias(*picker, alias);
  return picker;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  // Push buttons in a dialog are auto-default, so Enter could press whichever has the focus or
  // comes first. This turns that off; OkCancelRow names its default button explicitly.
  button->setAutoDefault(false);
  return button;
}

// OK and "Cancel" at the right.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, const QString& okCaption) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  ok = MakeButton(dialog, "OkBtn", okCaption);
  ok->setDefault(true);
  QPushButton* cancel = MakeButton(dialog, "CancelBtn", "Cancel");
  row->addWidget(ok);
  row->addWidget(cancel);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return row;
}

// Copies the texts in the order shown, so the result does not change when the list does later.
std::vector<std::string> Entries(const QListWidget* list) {
  std::vector<std::string> entries;
  for (int i = 0; i < list->count(); ++i) entries.push_back(list->item(i)->text().toStdString());
  return entries;
}

}  // namespace

// Gives null both when nothing is focused and when a folder is, so callers have one case to handle
// for "no alias".
const TDBInfoData* PickedAlias(const TAliasComboTree& picker) {
  const TDBInfoData* data = picker.FocusedData();
  return data != nullptr && !data->IsFolder() ? data : nullptr;
}

// ---- "Sync Tables..."

TSyncTablDlg::TSyncTablDlg(TIBDBForm& form, TQuillonShell& shell, TDataTools& tools, TDataMod& dataMod)
    : QDialog(&form), form_(form), tools_(tools), data_mod_(dataMod) {
  setObjectName("SyncTablDlg");
  setWindowTitle("Sync Tables...");
  setSizeGripEnabled(true);
  resize(560, 420);
  auto* layout = new QVBoxLayout(this);
  auto* aliases = new QGridLayout;
  // Both pickers start at the aliases the shell currently has as master and target.
  Edit1 = MakePicker(form, this, "Edit1", shell.State.Master.Alias);
  Edit2 = MakePicker(form, this, "Edit2", shell.State.Target.Alias);
  aliases->addWidget(new QLabel("Master DataBase:", this), 0, 0);
  aliases->addWidget(Edit1, 0, 1);
  aliases->addWidget(new QLabel("Target DataBase:", this), 1, 0);
  aliases->addWidget(Edit2, 1, 1);
  aliases->setColumnStretch(1, 1);
  layout->addLayout(aliases);

  auto* lists = new QHBoxLayout;
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  // Sorted lists put a moved entry in its alphabetical place, whichever way it travels.
  ListBox1->setSortingEnabled(true);
  ListBox2 = new QListWidget(this);
  ListBox2->setObjectName("ListBox2");
  ListBox2->setSortingEnabled(true);
  auto* arrows = new QVBoxLayout;
  BtnAddOne = MakeButton(this, "BtnAddOne", ">");
  BtnDelOne = MakeButton(this, "BtnDelOne", "<");
  BtnAddAll = MakeButton(this, "BtnAddAll", ">>");
  BtnDelAll = MakeButton(this, "BtnDelAll", "<<");
  arrows->addStretch(1);
  for (QPushButton* button : {BtnAddOne, BtnDelOne, BtnAddAll, BtnDelAll}) arrows->addWidget(button);
  arrows->addStretch(1);
  lists->addWidget(ListBox1, 1);
  lists->addLayout(arrows);
  lists->addWidget(ListBox2, 1);
  layout->addLayout(lists, 1);

  auto* buttons = new QHBoxLayout;
  BtnShow = MakeButton(this, "BtnShow", "Show Tables");
  BtnMove = MakeButton(this, "BtnMove", "Move Data");
  BtnClose = MakeButton(this, "BtnClose", "Close");
  buttons->addWidget(BtnShow);
  buttons->addWidget(BtnMove);
  buttons->addStretch(1);
  buttons->addWidget(BtnClose);
  layout->addLayout(buttons);

  // The tool databases start closed; a change of alias empties both lists.
  data_mod_.MDB.SetConnected(false);
  data_mod_.TDB.SetConnected(false);
  // Table names belong to the pair of aliases they were read for, so a change of either one makes
  // both lists stale. Connected after MakePicker, so the initial selection does not trigger it.
  connect(Edit1, &TAliasComboTree::FocusedChanged, this, &TSyncTablDlg::ClearLists);
  connect(Edit2, &TAliasComboTree::FocusedChanged, this, &TSyncTablDlg::ClearLists);
  connect(BtnShow, &QPushButton::clicked, this, &TSyncTablDlg::ShowTables);
  connect(BtnMove, &QPushButton::clicked, this, &TSyncTablDlg::MoveData);
  // Goes to the override below, which does nothing while a move is running.
  connect(BtnClose, &QPushButton::clicked, this, &TSyncTablDlg::accept);
  connect(BtnAddOne, &QPushButton::clicked, this, [this] { MoveOne(ListBox1, ListBox2); });
  connect(BtnDelOne, &QPushButton::clicked, this, [this] { MoveOne(ListBox2, ListBox1); });
  connect(BtnAddAll, &QPushButton::clicked, this, [this] { MoveAll(ListBox1, ListBox2); });
  connect(BtnDelAll, &QPushButton::clicked, this, [this] { MoveAll(ListBox2, ListBox1); });
}

TSyncTablDlg::~TSyncTablDlg() {
  // Closes both tool databases however the dialog was left. The data module is held by reference
  // and must outlive the dialog.
  data_mod_.MDB.SetConnected(false);
  data_mod_.TDB.SetConnected(false);
}

std::vector<std::string> TSyncTablDlg::Offered() const {
  return Entries(ListBox1);
}
std::vector<std::string> TSyncTablDlg::Chosen() const {
  return Entries(ListBox2);
}

void TSyncTablDlg::ClearLists() {
  ListBox1->clear();
  ListBox2->clear();
}

void TSyncTablDlg::ShowTables() {
  if (moving_) return;
  // Emptying both lists first keeps a repeated press from listing a table twice, and also drops
  // what had been chosen.
  ClearLists();
  // A missing alias or a folder is passed on as null; the decision about it is left to the tools.
  for (const std::string& table : tools_.ShowTables(PickedAlias(*Edit1), PickedAlias(*Edit2)))
    ListBox1->addItem(ToQString(table));
  // Selects the first entry so that ">" works at once, as MoveOne needs a current row.
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

void TSyncTablDlg::MoveOne(QListWidget* from, QListWidget* to) {
  const int row = from->currentRow();
  // The current row is -1 when the list is empty or nothing is selected.
  if (row < 0) return;
  // takeItem gives up ownership of the item and addItem passes it to the other list, so the item
  // must not be dropped in between.
  QListWidgetItem* item = from->takeItem(row);
  to->addItem(item);
  to->setCurrentItem(item);
  // Keeps the selection at the same position so that repeated clicks work down the list. Taking
  // row 1 of 5 selects the entry that moved up into row 1; taking the last, row 4, selects min(4,
  // 3) = 3.
  if (from->count() > 0) from->setCurrentRow(std::min(row, from->count() - 1));
}

void TSyncTablDlg::MoveAll(QListWidget* from, QListWidget* to) {
  // Added to what the other list holds: an entry never drops out of both.
  while (from->count() > 0) to->addItem(from->takeItem(0));
}

// The arrow buttons stay enabled: MoveData works on a copy of the chosen names, so shifting
// entries during a run does not affect it.
void TSyncTablDlg::SetMoving(bool moving) {
  moving_ = moving;
  for (QWidget* w : std::initializer_list<QWidget*>{BtnMove, BtnShow, BtnClose, Edit1, Edit2})
    w->setEnabled(!moving);
}

void TSyncTablDlg::MoveData() {
  // A copy, which the run takes with it; the lists are not read again.
  const std::vector<std::string> tables = Chosen();
  // Refuses when nothing is chosen, when this dialog is already moving, or when the form is busy
  // with another run.
  if (tables.empty() || moving_ || form_.Running()) return;
  // Locked before the run is started, so the unlocking at its end cannot come first.
  SetMoving(true);
  // Brings the first page of both page controls to the front before the run starts.
  form_.PageControlMain->setCurrentIndex(0);
  form_.PageControlCompare->setCurrentIndex(0);
  // The run captures this pointer and the names but not the dialog, so the work itself does not
  // depend on the dialog being alive.
  TDataTools* tools = &tools_;
  // The button comes back on every path: the run's end calls this whatever happened.
  form_.StartRun([tools, tables] { return tools->MoveData(tables); },
                 [dialog = QPointer<TSyncTablDlg>(this)](bool) {
                   // The guarded pointer turns null if the dialog was destroyed during the run,
                   // and then there is nothing to unlock.
                   if (dialog) dialog->SetMoving(false);
                 });
}

// Escape and the window's close button both end up here, so neither can close the dialog during a
// move.
void TSyncTablDlg::reject() {
  if (!moving_) QDialog::reject();
}

void TSyncTablDlg::accept() {
  if (!moving_) QDialog::accept();
}

// ---- "Generator mask..."

TGenMaskDlg::TGenMaskDlg(TIBDBForm& form, TQuillonShell& shell) : QDialog(&form) {
  setObjectName("GenMaskDlg");
  setWindowTitle("Generator mask...");
  auto* layout = new QVBoxLayout(this);
  EditDb = MakePicker(form, this, "EditDb", shell.State.Target.Alias);
  layout->addWidget(EditDb);
  auto* mask_row = new QHBoxLayout;
  mask_row->addWidget(new QLabel("Generator mask:", this));
  EditGenMask = new QComboBox(this);
  EditGenMask->setObjectName("EditGenMask");
  // Editable, so the two masks below are suggestions and any other can be typed.
  EditGenMask->setEditable(true);
  EditGenMask->addItems({"GEN_%", "%_ID"});
  // Starts with the second suggestion; without this line the first item would be shown.
  EditGenMask->setCurrentText("%_ID");
  mask_row->addWidget(EditGenMask, 1);
  layout->addLayout(mask_row);
  rbCheck = new QRadioButton("Check values only", this);
  rbCheck->setObjectName("rbCheck");
  // The choice that only checks is preset, so confirming the dialog unchanged does not ask for an
  // update.
  rbCheck->setChecked(true);
  rbUpdate = new QRadioButton("Update generator values", this);
  rbUpdate->setObjectName("rbUpdate");
  layout->addWidget(rbCheck);
  layout->addWidget(rbUpdate);
  layout->addLayout(OkCancelRow(this, OkBtn, "OK"));
}

// ---- The constraints to drop

TSelCtrDlg::TSelCtrDlg(TIBDBForm& form, TQuillonShell& shell) : QDialog(&form) {
  setObjectName("SelCtrDlg");
  setWindowTitle("  ");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("DataBase...", this));
  EditDb = MakePicker(form, this, "EditDb", shell.State.Target.Alias);
  layout->addWidget(EditDb);
  auto* group = new QGroupBox("Drop Constraints...", this);
  auto* boxes = new QVBoxLayout(group);
  const auto box = [group, boxes](const char* name, const QString& caption) {
    auto* b = NamedCheckBox(group, name, caption);
    // All four kinds start ticked, so the user unticks what should be kept; "Drop" pressed at once
    // selects every kind.
    b->setChecked(true);
    boxes->addWidget(b);
    return b;
  };
  cbPrk = box("cbPrk", "Primary Keys");
  cbUnq = box("cbUnq", "Unique's");
  cbFrk = box("cbFrk", "Foreign Keys");
  cbChk = box("cbChk", "Checks");
  layout->addWidget(group);
  layout->addLayout(OkCancelRow(this, OkBtn, "Drop"));
}

TDropKinds TSelCtrDlg::Kinds() const {
  // The values are matched to the fields of TDropKinds by position. All four are plain booleans,
  // so a swapped pair would still compile and select the wrong kind of constraint.
  return {cbPrk->isChecked(), cbUnq->isChecked(), cbFrk->isChecked(), cbChk->isChecked()};
}

}  // namespace qln
