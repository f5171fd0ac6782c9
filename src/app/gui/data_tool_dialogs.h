// The dialogs of the InterBase/Firebird data tools: "Sync Tables..." (the
// master's tables offered, the chosen ones moved into the target),
// "Generator mask..." and the choice of constraints to drop. Their alias
// pickers are filled from the window's alias tree.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "app/core/data_tools.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qln {

class TAliasComboTree;
class TDBInfoData;
class TIBDBForm;
class TQuillonShell;

// The alias a dialog's picker shows (null: none, or a folder).
const TDBInfoData* PickedAlias(const TAliasComboTree& picker);

class TSyncTablDlg final : public QDialog {
  Q_OBJECT

 public:
  // Edit1 shows the window's master alias, Edit2 its target alias.
  TSyncTablDlg(TIBDBForm& form, TQuillonShell& shell, TDataTools& tools, TDataMod& dataMod);
  // Both tool databases are closed when the dialog goes.
  ~TSyncTablDlg() override;

  // The lists' entries, in their order.
  std::vector<std::string> Offered() const;
  std::vector<std::string> Chosen() const;

  TAliasComboTree *Edit1, *Edit2;
  QPushButton *BtnShow, *BtnMove, *BtnClose, *BtnAddOne, *BtnDelOne, *BtnAddAll, *BtnDelAll;
  QListWidget *ListBox1, *ListBox2;

  void ShowTables();
  void MoveData();

 public slots:
  // Refused while "Move Data" runs: the run holds the tool databases.
  void reject() override;
  void accept() override;

 private:
  // Moves the selected entry (one) or every entry (all) from one list to the other.
  static void MoveOne(QListWidget* from, QListWidget* to);
  static void MoveAll(QListWidget* from, QListWidget* to);
  void ClearLists();
  void SetMoving(bool moving);

  TIBDBForm& form_;
  TDataTools& tools_;
  TDataMod& data_mod_;
  bool moving_ = false;
};

class TGenMaskDlg final : public QDialog {
  Q_OBJECT

 public:
  // EditDb shows the window's target alias.
  TGenMaskDlg(TIBDBForm& form, TQuillonShell& shell);

  TAliasComboTree* EditDb;
  QComboBox* EditGenMask;
  QRadioButton *rbCheck, *rbUpdate;
  QPushButton* OkBtn;
};

class TSelCtrDlg final : public QDialog {
  Q_OBJECT

 public:
  // EditDb shows the window's target alias.
  TSelCtrDlg(TIBDBForm& form, TQuillonShell& shell);
  TDropKinds Kinds() const;

  TAliasComboTree* EditDb;
  QCheckBox *cbPrk, *cbUnq, *cbFrk, *cbChk;
  QPushButton* OkBtn;
};

}  // namespace qln
