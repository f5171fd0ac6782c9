// A profile's variables as the profile editor edits them: the grid's table
// model (names unique without regard to letter case, as the profile's own list
// keeps them) and the dialog for one variable.
#pragma once

#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QDialog>

#include "app/core/profile_data.h"

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace qln {

// The variable kinds (TVarData::VarType).
inline constexpr int kVarValue = 0;        // a fixed value
inline constexpr int kVarMasterQuery = 1;  // a query on the master database
inline constexpr int kVarTargetQuery = 2;  // a query on the target database

// The grid's rows, sorted by name ignoring letter case; columns "Name" and "Value".
class TProfileVarsModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TProfileVarsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void Load(const TSortedNamedList<TVarData>& vars);
  // Replaces the list's variables by the rows.
  void Store(TSortedNamedList<TVarData>& vars) const;

  const TVarData& Var(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  // Adds a row (or, with `row` >= 0, replaces that row) and answers where it
  // went; -1 with the reason in `error` when another row has the name.
  int Put(const TVarData& var, int row, std::string& error);
  void Remove(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<TVarData> rows_;
};

// "Variable...": a name and either a fixed value or a query on one side.
class TVarEditDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit TVarEditDlg(QWidget* parent = nullptr);

  // Shows a variable: a value kind in EditValue, a query kind in EditSQL.
  void SetVar(const TVarData& var);
  TVarData Var() const;
  int VarType() const;
  // False, with "Variable name missing...", when the name is empty.
  bool ValidateData() const;

  QLineEdit* EditName;
  QRadioButton *rbValue, *rbMasterQuery, *rbTargetQuery;
  QLineEdit* EditValue;
  QPlainTextEdit* EditSQL;

 private:
  // A value enables EditValue, a query EditSQL; the other is greyed.
  void KindChanged();
};

}  // namespace qln
