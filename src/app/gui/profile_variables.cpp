/*
 * Holds a profile's variables in a sorted table for the grid and edits one of them in a dialog.
 * Load copies the variables in, Put and Remove change the copies, and Store copies them back, so
 * the profile's own list stays as it was until Store runs. The dialog takes a variable through
 * SetVar and gives the edited one back through Var. Passing that on to Put is the caller's part,
 * and Put refuses it when another row has the same name.
 */
#include "app/gui/profile_variables.h"

#include <algorithm>

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/core/qt_text.h"
#include "rtl/hooks.h"

namespace qln {

namespace {

constexpr char kVariableNameMissing[] = "Variable name missing...";
constexpr int kNameLength = 255;

}  // namespace

// ---- TProfileVarsModel

void TProfileVarsModel::Load(const TSortedNamedList<TVarData>& vars) {
  beginResetModel();
  rows_.clear();
  for (const auto& entry : vars) rows_.push_back(*entry.Object);
  endResetModel();
}

void TProfileVarsModel::Store(TSortedNamedList<TVarData>& vars) const {
  vars.Clear();
  for (const TVarData& var : rows_) vars.Add(var.VarName, std::make_unique<TVarData>(var));
}

// The name check comes before the reset, so a refusal leaves the rows and the view's selection
// alone. With `row` -1 every row is compared; otherwise the row being replaced is skipped, so a
// variable can keep its name or change just its letter case.
int TProfileVarsModel::Put(const TVarData& var, int row, std::string& error) {
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (static_cast<int>(i) != row && CompareNames(rows_[i].VarName, var.VarName) == 0) {
      error = "The variable \"" + rows_[i].VarName + "\" is there already; \"" + var.VarName +
              "\" would be the same name (letter case does not count).";
      return -1;
    }
  beginResetModel();
  // The old row goes before the search, so the place found is already right for the shortened
  // list. With A, C, E and row 0 renamed to D, the search runs over C, E and gives 1, and the
  // result is C, D, E.
  if (row >= 0 && row < static_cast<int>(rows_.size())) rows_.erase(rows_.begin() + row);
  const auto at = std::lower_bound(rows_.begin(), rows_.end(), var, [](const TVarData& a, const TVarData& b) {
    return CompareNames(a.VarName, b.VarName) < 0;
  });
  // Taken before the insert, which may move the vector's storage and leave `at` invalid.
  const int placed = static_cast<int>(at - rows_.begin());
  rows_.insert(at, var);
  endResetModel();
  return placed;
}

void TProfileVarsModel::Remove(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  // Qt wants the first and last row, both inclusive, announced before the data changes.
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

int TProfileVarsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TProfileVarsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant TProfileVarsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const TVarData& var = Var(index.row());
  return ToQString(index.column() == 0 ? var.VarName : var.VarValue);
}

QVariant TProfileVarsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == 0 ? QString("Name") : QString("Value");
}

// ---- TVarEditDlg

TVarEditDlg::TVarEditDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("VarEditDlg");
  setWindowTitle("Variable...");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  EditName = new QLineEdit(this);
  EditName->setObjectName("EditName");
  EditName->setMaxLength(kNameLength);
  form->addRow("Name", EditName);
  rbValue = new QRadioButton("Value", this);
  rbValue->setObjectName("rbValue");
  rbValue->setChecked(true);
  EditValue = new QLineEdit(this);
  EditValue->setObjectName("EditValue");
  rbMasterQuery = new QRadioButton("Select from master database", this);
  rbMasterQuery->setObjectName("rbMasterQuery");
  rbTargetQuery = new QRadioButton("Select from target database", this);
  rbTargetQuery->setObjectName("rbTargetQuery");
  EditSQL = new QPlainTextEdit(this);
  EditSQL->setObjectName("EditSQL");
  auto* kinds = new QButtonGroup(this);
  for (QRadioButton* rb : {rbValue, rbMasterQuery, rbTargetQuery}) kinds->addButton(rb);
  layout->addWidget(rbValue);
  layout->addWidget(EditValue);
  layout->addWidget(rbMasterQuery);
  layout->addWidget(rbTargetQuery);
  layout->addWidget(EditSQL, 1);
  // Switching kinds toggles two buttons, the old one off and the new one on, so KindChanged runs
  // twice; it just reads the present state, so that does no harm.
  connect(kinds, &QButtonGroup::buttonToggled, this, [this] { KindChanged(); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // rbValue was checked before the signal was connected, so the first enabling has to be done by
  // hand.
  KindChanged();
}

void TVarEditDlg::KindChanged() {
  const bool value = rbValue->isChecked();
  EditValue->setEnabled(value);
  EditSQL->setEnabled(!value);
}

void TVarEditDlg::SetVar(const TVarData& var) {
  EditName->setText(ToQString(var.VarName));
  // The kind is set before the texts because the two lines after the switch read rbValue. A type
  // that is neither query kind is shown as a fixed value.
  switch (var.VarType) {
    case kVarMasterQuery: rbMasterQuery->setChecked(true); break;
    case kVarTargetQuery: rbTargetQuery->setChecked(true); break;
    default: rbValue->setChecked(true); break;
  }
  // The editor not in use is emptied, so no text of a variable shown earlier stays in it.
  EditValue->setText(rbValue->isChecked() ? ToQString(var.VarValue) : QString());
  EditSQL->setPlainText(rbValue->isChecked() ? QString() : ToQString(var.VarValue));
}

int TVarEditDlg::VarType() const {
  if (rbMasterQuery->isChecked()) return kVarMasterQuery;
  if (rbTargetQuery->isChecked()) return kVarTargetQuery;
  return kVarValue;
}

// Reads the editor that belongs to the chosen kind; text left in the disabled one is dropped.
TVarData TVarEditDlg::Var() const {
  TVarData var;
  var.VarName = EditName->text().toStdString();
  var.VarType = VarType();
  var.VarValue = (var.VarType == kVarValue ? EditValue->text() : EditSQL->toPlainText()).toStdString();
  return var;
}

// OK is wired straight to accept, so this check runs when a caller asks for it. The name is not
// trimmed: one made of spaces counts as present.
bool TVarEditDlg::ValidateData() const {
  if (!EditName->text().isEmpty()) return true;
  DefaultShowMessage(kVariableNameMissing);
  return false;
}

}  // namespace qln
