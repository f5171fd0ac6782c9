// The main window: the alias panel on the left; the pages "Compare" (with
// "Databases", "Profiles", "DB-Tree", "Metadata"), "Update script" and "Log";
// the menus, tool bars and status bar; the settings it reads at creation and
// writes at every Compare and when it goes. Runs (Compare, the create and drop
// scripts) go on a thread of their own; while one goes, the commands that
// start another and the choices it reads are disabled, and the window cannot
// be closed.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QStringList>

#include "app/core/window_settings.h"
#include "core/vocabulary/types.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTreeView;
class QWidget;
class QsciScintilla;

namespace qln {

class TAliasComboTree;
class TAliasPanel;
class TAliasTree;
class TAliasTreeModel;
class TCompareResultViews;
class TFormShowErr;
class TQuillonShell;
class TRunThread;
class TSqlLexer;
class TThreadRichEdit;
class TThreadSynMemo;
class TWindowRunView;
struct TSideChoice;

// The window's alias pickers, each side's and the update page's.
struct TSideWidgets {
  QComboBox* Source = nullptr;       // cbDbScM, cbDbScT
  QComboBox* DBType = nullptr;       // cbDBTypeM, cbDBTypeT
  TAliasComboTree* Alias = nullptr;  // ComboTreeM, ComboTreeT
  QLabel* DbLabel = nullptr;         // the chosen alias's database
  QWidget* FileRow = nullptr;        // FilenameEditM, FilenameEditT and their browse button
  QLineEdit* FileName = nullptr;
};

class TIBDBForm : public QMainWindow {
  Q_OBJECT

 public:
  // The shell and the view must outlive the window; the view shows in it.
  TIBDBForm(TQuillonShell& shell, TWindowRunView& view, QWidget* parent = nullptr);
  // Writes the settings (FormDestroy).
  ~TIBDBForm() override;

  // Writes every setting of the window and the choices, then the alias file.
  void SaveSettings();
  TWindowSettings& WindowSettings() { return win_; }

  // ---- Runs
  bool Running() const;
  // Starts a command on the run thread, as every run of the window goes: the
  // run commands are disabled meanwhile. `done`, when given, runs on the main
  // thread after the run returned and the window showed its results. Nothing
  // starts while another run goes.
  void StartRun(std::function<bool()> command, std::function<void(bool ok)> done = {});
  // The window's one F9 ("Execute script: Update target database"). A page
  // that gives F9 a meaning of its own while it shows (the SQL editor's
  // "Execute query") sets a hook; the hook answers true when it took the key.
  void SetF9Hook(std::function<bool()> hook) { f9_hook_ = std::move(hook); }
  // The help file: the program folder's "QUILLON.HLP".
  QString HelpFile() const;

  // ---- Pickers
  // Refills every alias picker from the alias tree, keeping each one's alias;
  // pages with pickers of their own refill theirs on ComboBoxesSynced.
  void SyncComboBoxes();
  // Refills one picker from an alias tree, keeping its alias (by ID when it
  // was renamed since).
  static void SyncComboBox(TAliasComboTree& cb, const TAliasTree& aliases);
  // The same from the window's alias tree, the picker's signals held meanwhile.
  void SyncComboBox(TAliasComboTree& cb) const;
  // Focuses the first alias of that name in a picker, or its first node when
  // none has it; an empty name changes nothing.
  static void FocusComboTreeAlias(TAliasComboTree& cb, const std::string& Name);

  // ---- The messages panel under the compare log
  void ShowCmpMsg();
  void HideCmpMsg();

  // ---- What the view shows (main thread)
  void ShowMetadataText(const std::vector<std::string>& master, const std::vector<std::string>& target);
  // The same from texts made by MetadataPaneText (UTF-8), e.g. on a run's thread.
  void ShowMetadataPanes(const std::string& master, const std::string& target);
  // A model's script for its metadata pane (UTF-8): each entry's lines (an
  // entry ending in a line break ends in a blank line), with a run of blank
  // lines shown as one: the writer separates its sections by blank entries,
  // and empty sections would otherwise leave gaps of several lines between
  // statements. Any thread.
  static std::string MetadataPaneText(const std::vector<std::string>& entries);
  void ShowScriptText(const std::vector<std::string>& lines, TDatabaseType dialect);
  void ClearResultViews();
  void SetGaugeValue(int value, int max_value);
  void SetUpdateGaugeValue(int value, int max_value);
  void SelectScriptAliasName(const std::string& alias);

  // Saves a metadata pane's text (master or target) to a file; false (and a
  // message) when it cannot be written.
  bool SaveMetadata(bool master, const QString& fileName);
  // The file name the save dialog of a metadata pane suggests.
  QString MetadataFileSuggestion(bool master) const;

  // ---- Widgets (also found by object name)
  TThreadSynMemo* LogMemo = nullptr;
  TThreadRichEdit* LogMemoSum = nullptr;
  QProgressBar* Gauge = nullptr;
  QProgressBar* GaugeUpd = nullptr;
  QsciScintilla* UpdMemo = nullptr;
  QsciScintilla* MemoMetaDataM = nullptr;
  QsciScintilla* MemoMetaDataT = nullptr;
  TSqlLexer* Lexer = nullptr;  // the update script's
  TAliasComboTree* ComboTreeSc = nullptr;
  QLineEdit* EditFileNameUpd = nullptr;
  QComboBox* cbEncode = nullptr;
  QWidget* PanelDbAliases = nullptr;
  TAliasPanel* AliasPanel = nullptr;  // the alias tree and its commands
  QTreeView* VTSrv = nullptr;
  QWidget* PanelCmpErr = nullptr;
  TFormShowErr* FormShowErr = nullptr;  // while the messages panel shows
  QTabWidget* PageControlMain = nullptr;
  QTabWidget* PageControlCompare = nullptr;
  TSideWidgets Master, Target;

  QAction *CmdCompare, *CmdTerminate, *CmdShowErr, *CmdBreakOnError, *CmdDBCreateScript, *CmdDropObjects,
      *CmdClearLog, *CmdWindowSize, *CmdDbListView, *CmdAbout, *CmdHelp, *CmdExit, *CmdSaveMetadataM,
      *CmdSaveMetadataT, *CmdExecuteScript;
  // Pages add their commands to the Tools menu.
  QMenu* ToolsMenu = nullptr;
  QMenu* DatabaseMenu = nullptr;
  // The object tree, the difference grid and the statement and warnings trees.
  TCompareResultViews* Results = nullptr;

 signals:
  void RunStarted();
  // The run returned and its results are shown.
  void RunEnded(bool ok);
  // The window's pickers were refilled: pages refill theirs.
  void ComboBoxesSynced();
  // The window is about to write its settings: pages put theirs in first.
  void SettingsSaving();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  QWidget* CreateAliasPanel();
  QWidget* CreateDatabasesPage();
  QWidget* CreateSide(bool master);
  QWidget* CreateOptionPages();
  QWidget* CreateCompareLogPanel();
  QWidget* CreateMetadataPage();
  QWidget* CreateUpdateScriptPage();
  void ApplySettings();
  // Puts the window where the settings say, or on the primary screen (same
  // size) when that place is on no screen.
  void PlaceWindow(const QRect& stored);

  void RunFinished(bool ok);
  // F9: the page's hook first, then the update of the target database.
  void ExecuteF9();
  // Enables what may be used while a run goes or not.
  void SetRunning(bool running);

  void SideSourceChanged(bool master);
  void SideAliasChanged(bool master);
  void BrowseScripts(bool master);
  void ApplySaveLogBox();
  // "Hide databases": the alias panel shown or hidden, the command's caption the other way.
  void ShowAliasPanel(bool shown);
  void WindowSizeStep();
  void Help();
  void SaveMetadataAs(bool master);
  TSideChoice& Side(bool master);
  TSideWidgets& SideWidgets(bool master) { return master ? Master : Target; }
  // The option boxes bound to the choices: each refreshed after "ALL objects"
  // or "Grant" changed several at once.
  QCheckBox* AddBox(QWidget* parent, const char* name, const QString& caption, bool& value);
  // A dialect's option page: its server-version list (none without versionItem)
  // and its boxes, one a row.
  struct TBoxSpec {
    const char* Name;
    const char* Caption;
    bool* Value;
  };
  QWidget* DialectPage(QWidget* parent, const char* versionName, const QStringList& versions, int* versionItem,
                       std::initializer_list<TBoxSpec> boxes);
  void RefreshBoxes();

  TQuillonShell& shell_;
  TWindowRunView& view_;
  TWindowSettings win_;
  TRunThread* run_thread_;
  TAliasTreeModel* alias_model_ = nullptr;  // the alias panel's
  QSplitter* splitter_vtsrv_ = nullptr;
  QLabel* label_line_ = nullptr;
  QLineEdit* filename_edit_log_cmp_ = nullptr;
  QCheckBox* cb_save_log_cmp_ = nullptr;
  QWidget* panel_cmp_log_ = nullptr;
  std::vector<std::pair<QCheckBox*, bool*>> boxes_;
  std::vector<QWidget*> run_locked_;  // disabled while a run goes
  int window_size_step_ = 0;          // CmdWindowSize's tag
  std::function<bool()> f9_hook_;
  std::function<void(bool)> run_done_;  // the running command's `done`
  bool settings_saved_ = false;
};

}  // namespace qln
