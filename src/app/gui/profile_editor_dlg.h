// The profile editor ("Profile"): a profile's name and mode, the master and
// target connections (two connection frames testing on the dialog's own
// connection), the kinds to compare with the dialect options, the data-pump
// options and the variables. It works on a copy; nothing reaches the caller
// unless OK is pressed, and OK is refused while another profile has the name
// in any letter case.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "app/core/profile_data.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QWidget;

namespace qln {

class TFrameDBParams;
class TProfileVarsModel;
class TQLNConnection;
class TVarEditDlg;

class TvkProfileEditDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TvkProfileEditDlg(QWidget* parent = nullptr);
  ~TvkProfileEditDlg() override;

  // True: the compare pages ("Compare options"); false: the pump pages
  // ("Pump options", "Variables").
  bool qlnEditMode() const { return edit_mode_; }
  void SetQlnEditMode(bool value);
  // Writing shows a copy of the profile; reading takes what the controls hold.
  void SetProfileData(const TProfileData& profile);
  const TProfileData& ProfileData();
  // The kinds the boxes choose, and the boxes showing a set.
  TCmpObjSetType CompareObjects() const;
  void SetCompareObjects(TCmpObjSetType kinds);

  // The names of the other profiles: OK is refused for any of them.
  std::vector<std::string> OtherNames;
  // Set by every edit.
  bool Modified = false;
  // How "Variable..." is shown: modally, true on OK. Tests script it.
  std::function<bool(TVarEditDlg&)> ExecVarEditor;

  // ---- Variable commands (the grid's Insert, Enter and Delete)
  void VarAdd();
  void VarEdit();
  void VarDelete();

  // ---- Controls (also found by object name)
  QLineEdit* EditProfileName;
  QRadioButton *rbCompare, *rbPump;
  QTabWidget* PageControl;
  TFrameDBParams *FrameDB1, *FrameDB2;
  QCheckBox* cbAllObjects;
  // "Domain" ... "Check", in the order the compare boxes list them.
  std::array<QCheckBox*, 18> KindBoxes{};
  QCheckBox* cbExtractOnlyCmpObjs;
  QButtonGroup* rgDialect;
  QGroupBox* GroupDialectOptions;
  QStackedWidget* DialectPages;
  QCheckBox *cbDbCharSet, *cbFldCharSet, *cbDataTypeConversion, *cbUpdateFieldPosition, *cbGenerateCommit,
      *cbIgnoreIBEObjs, *cbUseReconnect;
  QRadioButton *rbUdSysTables, *rbUdDescribe, *rbUdComment;
  QCheckBox *cbASA_CaseSensitive, *cbMy_CaseSensitive, *cbMS_CaseSensitive, *cbMS_IgnoreFileGroup, *cbMS_UpdColPos;
  QLineEdit *EditMasterScriptBefore, *EditMasterScriptAfter, *EditTargetScriptBefore, *EditTargetScriptAfter;
  QCheckBox *cbDisableFk, *cbDisableIndexes, *cbDisableTriggers, *cbEmptyTables, *cbUpdateGenerators,
      *cbCaseInsensitiveRef, *cbInsertIntoSelect, *cbRecomputeIndexes;
  QSpinBox* EditCommitAfterEach;
  QTableView* VarGrid;
  TProfileVarsModel* VarsModel;

 protected:
  // OK is refused (with the clash named) while the name is another profile's.
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* CreateComparePage();
  QWidget* CreateDialectPage(std::initializer_list<QWidget*> controls);
  QWidget* CreatePumpPage();
  QWidget* CreateVariablesPage();
  void ProfileToControls();
  void ControlsToProfile();
  void DialectChosen(int item);
  // Runs "Variable..." until it is cancelled or gives a row the grid takes;
  // `row` -1 adds one.
  void EditVarLoop(TVarEditDlg& dlg, int row);
  void UpdateVarCommands();

  std::unique_ptr<TProfileData> profile_;        // the working copy
  std::unique_ptr<TQLNConnection> connection_;  // both frames' "Test connect"
  bool edit_mode_ = true;
  bool loading_ = false;  // controls are being set from the profile
  QWidget *compare_page_, *pump_page_, *vars_page_;
  QWidget *var_edit_, *var_delete_;
};

}  // namespace qln
