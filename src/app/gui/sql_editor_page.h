// The SQL editor page, a tab of the main window: pick an alias, connect, type a
// statement, run it (F9) and see its rows, the timing and any error; earlier
// statements come back from the history. Connecting, running and disconnecting
// go on the window's run thread, so the window stays live meanwhile.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "app/core/sql_history.h"
#include "core/vocabulary/types.h"

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolButton;
class QsciScintilla;

namespace qln {

class SettingsStore;
class TAliasComboTree;
class TAliasTree;
class TIBDBForm;
class TSecretMask;
class TSqlEditorSession;
class TSqlLexer;
class TSqlRowsModel;
struct TSqlRunResult;

class TFormSQLEditor : public QWidget {
  Q_OBJECT

 public:
  static constexpr char kCaption[] = "SQL editor";

  // The window runs the page's work and must outlive it; the aliases, the
  // settings and the mask too.
  TFormSQLEditor(TIBDBForm& window, const TAliasTree& aliases, SettingsStore& settings, TSecretMask& secrets,
                 QWidget* parent = nullptr);
  // Disconnects, then writes the settings and the history.
  ~TFormSQLEditor() override;

  // Refills the alias picker, keeping its alias (the window's alias list changed).
  void SyncAliases();
  // "Execute query", as F9 gives it; false when it cannot run now.
  bool ExecuteQuery();
  bool IsConnected() const { return connected_; }
  const TSqlHistory& History() const { return history_; }

  TAliasComboTree* ComboTree = nullptr;
  QToolButton* BtnConnect = nullptr;
  QAction* CmdExecSQL = nullptr;
  QAction* CmdExecFetch = nullptr;
  QAction* CmdPaste = nullptr;
  QAction* CmdPasteFromSourceString = nullptr;
  QTabWidget* PageControl = nullptr;  // "Edit" and "Results"
  QComboBox* EditHistory = nullptr;
  QsciScintilla* MemoSql = nullptr;
  QPlainTextEdit* MemoLog = nullptr;
  QTableView* DBGrid = nullptr;
  QLabel* LabelRecCnt = nullptr;
  QStatusBar* StatusBar = nullptr;

 private:
  void BtnConnectClick(bool down);
  void ComboTreeChange();
  // The editor's highlighting in the dialect of the chosen alias.
  void SetDialect(TDatabaseType dialect);
  void EditHistoryChange(int index);
  void PasteFromSourceString();
  void ShowRunResult(TSqlRunResult& result);
  // Connected or not: the button, "Execute query" and the editor's paper.
  void ShowConnected(bool connected);
  // Enables the commands when no run of the window goes.
  void UpdateCommands();
  void ShowHistory();
  // Adds lines to the log, each after the date and time, passwords masked.
  void AddLog(const std::vector<std::string>& lines);
  void DisconnectNow();  // on the main thread, when no run goes (the page's end)

  TIBDBForm& window_;
  const TAliasTree& aliases_;
  SettingsStore& settings_;
  TSecretMask& secrets_;
  std::unique_ptr<TSqlEditorSession> session_;  // used on the run thread while a run goes
  TSqlHistory history_;
  TSqlLexer* lexer_ = nullptr;
  TSqlRowsModel* rows_ = nullptr;
  bool connected_ = false;
  bool window_running_ = false;
};

// Adds "SQL editor..." to the window's Tools menu and makes the page as its
// tab now; the command later brings the tab forward. While the tab shows, the
// window's F9 runs the page's query.
TFormSQLEditor* AddSqlEditorPage(TIBDBForm& window, const TAliasTree& aliases, SettingsStore& settings,
                                 TSecretMask& secrets);

}  // namespace qln
