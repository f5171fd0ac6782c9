// The table-data comparer page: a tab of the main window on which the user
// compares the rows of one master table with one target table. The page owns
// a connection per side and the comparer; "Get tables" and "Compare data" go
// on the window's run thread like every run, and the statements land in the
// window's update script, where "Execute script: Update target database" runs
// them on the target.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "access/connection/connection.h"
#include "access/datacmp/table_data_comparer.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace qln {

class TAliasComboTree;
class TDBInfoData;
class TIBDBForm;
class TQuillonShell;
class TThreadSynMemo;
struct TTableDataPageSettings;

class TFormTableDataComparer : public QWidget {
  Q_OBJECT

 public:
  // The window and the shell must outlive the page.
  TFormTableDataComparer(TIBDBForm& form, TQuillonShell& shell, QWidget* parent = nullptr);
  // Writes the settings.
  ~TFormTableDataComparer() override;

  // Makes the page's tab and the Tools command that brings it forward
  // ("Table data comparer...", CmdTableDataComparer).
  static TFormTableDataComparer* Install(TIBDBForm& form, TQuillonShell& shell);

  void SaveSettings();

  // ---- Handlers (public for the tests, which press what a user presses)
  void BtnMClick() { GetTables(true); }
  void BtnTClick() { GetTables(false); }
  void DefSQLMBtnClick() { DefaultSelect(true); }
  void DefSQLTBtnClick() { DefaultSelect(false); }
  void BtnCompareClick();

  // ---- Components (also found by object name)
  TAliasComboTree *EditDBM = nullptr, *EditDBT = nullptr;
  QToolButton *BtnM = nullptr, *BtnT = nullptr;
  QComboBox *EditTableM = nullptr, *EditTableT = nullptr;
  QLabel *LabelTableM = nullptr, *LabelTableT = nullptr;
  QPlainTextEdit *EditSQLM = nullptr, *EditSQLT = nullptr;
  QPushButton *DefSQLMBtn = nullptr, *DefSQLTBtn = nullptr;
  QLineEdit *EditKeyFields = nullptr, *EditDataFields = nullptr, *EditExcludeFields = nullptr;
  QCheckBox *EditInsert = nullptr, *EditUpdate = nullptr, *EditDelete = nullptr, *cbUpdImm = nullptr;
  QCheckBox *cbNames = nullptr, *cbDialect = nullptr, *cbConnect = nullptr, *cbLocalSQL = nullptr;
  QLineEdit *ScriptFileName = nullptr, *BlobFileName = nullptr;
  QPushButton* BtnCompare = nullptr;
  QProgressBar *ProgressBarM = nullptr, *ProgressBarT = nullptr;
  QPlainTextEdit *MemoLog = nullptr, *MemoErr = nullptr;
  TThreadSynMemo* MemoScript = nullptr;

  TQLNConnection ConnectionMaster, ConnectionTarget;
  TTableDataComparer TableDataComparer;
  std::string TableMaster, TableTarget;  // the last table chosen on each side

 signals:
  // A "Get tables" or "Compare data" run returned and the page shows its result.
  void RunDone();

 private:
  // A login typed for a side, kept for that alias while the page lives.
  struct TKeptLogin {
    std::string Alias, UserName, Password, RoleName;
  };

  void CreateWidgets();
  void ApplySettings(const TTableDataPageSettings& s);
  void GetTables(bool master);
  void DefaultSelect(bool master);
  void AliasChanged(bool master);
  void TableChanged(bool master);
  // The alias picked on a side; null for none or a folder.
  const TDBInfoData* PickedAlias(bool master) const;
  QString CurrentTable(bool master) const;
  // Selects the table of that caption; false when the list lacks it.
  bool SelectTable(bool master, const QString& caption);
  // The connection takes the alias's layer and data, and the login kept for
  // it; a Firebird alias without one asks (on the main thread). False (with a
  // message) when no bridge serves the layer.
  bool PrepareConnection(bool master, const TDBInfoData& alias);
  void ShowConnected(bool master, bool connected);
  // From any thread: the line, after the time, at the end of a view.
  void AddLine(QPlainTextEdit* view, const std::string& text);
  void SetProgress(QProgressBar* bar, int value, int max_value);
  void SetRunLock(bool locked);
  void Message(const std::string& text);

  TIBDBForm& form_;
  TQuillonShell& shell_;
  QAction* command_ = nullptr;
  std::optional<TKeptLogin> login_[2];  // [0] master, [1] target
  bool busy_ = false;  // a run of this page goes
};

}  // namespace qln
