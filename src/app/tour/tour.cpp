// qln_tour: the window's screenshots. It starts the program's window as quillon
// does and plays a user on the two example databases: keys and clicks on the
// widgets by object name, waiting on the window's own signals. Each stage is
// grabbed from the screen as NN-name.png in the output folder; an image that
// is blank (one colour) fails the tour.
//
//   qln_tour --aliases MASTER.fdb TARGET.fdb   writes the alias file (folder
//                                              "Examples") in the program folder
//   qln_tour OUTPUT_FOLDER                     plays the tour, prints each image's path
//
// The compare is held open while it is grabbed by a master reader that waits
// for the tour half-way through; the program itself never waits so.
#include <cstdio>
#include <functional>
#include <memory>
#include <semaphore>
#include <string>

#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

#include <Qsci/qsciscintilla.h>

#include "app/core/alias_store.h"
#include "app/core/alias_tree.h"
#include "app/core/qln_data_mod.h"
#include "app/gui/about_dlg.h"
#include "app/gui/alias_editor_dlg.h"
#include "app/gui/alias_panel.h"
#include "app/gui/alias_picker.h"
#include "app/gui/alias_tree_model.h"
#include "app/gui/profile_editor_dlg.h"
#include "app/gui/profile_variables.h"
#include "app/gui/compare_result_views.h"
#include "app/gui/diff_grid.h"
#include "app/gui/main_window.h"
#include "app/gui/object_tree.h"
#include "app/gui/service_options_dlg.h"
#include "app/gui/service_page.h"
#include "app/gui/sql_editor_page.h"
#include "app/gui/table_data_comparer_page.h"
#include "app/gui/thread_log_views.h"
#include "app/gui/update_script_panel.h"
#include "app/gui/window_start.h"

namespace qln {
namespace {

constexpr int kWaitMs = 120000;

// The hub whose master reader waits, half-way, until the tour has grabbed the
// running compare.
class TPausingDataMod final : public TqlnDataMod {
 public:
  using TqlnDataMod::TqlnDataMod;

  // The master's reader (the second read) stops half-way through its steps.
  TCustomExtract* GetDBExtract(TDatabaseType aDatabaseType) override {
    TCustomExtract* reader = TqlnDataMod::GetDBExtract(aDatabaseType);
    if (++reads_ == 2 && reader != nullptr)
      reader->OnProgressUpdate = [this](TObject* sender, int value, int max_value) {
        QuillonProgressUpdate(sender, value, max_value);
        if (paused_ || max_value <= 0 || value * 2 < max_value) return;
        paused_ = true;
        Paused.release();
        Resume.acquire();
      };
    return reader;
  }

  std::binary_semaphore Paused{0}, Resume{0};

 private:
  int reads_ = 0;
  bool paused_ = false;
};

class TTour {
 public:
  explicit TTour(QString folder) : folder_(std::move(folder)) {}

  int Failures() const { return failures_; }
  TPausingDataMod* Hub = nullptr;

  // The splash: grabbed while it counts down, closed with its button once it reads "Ok".
  void Splash(TAboutDlg& box) {
    if (!QTest::qWaitForWindowExposed(&box)) Fail("the splash is not on screen");
    Grab(box, "splash");
    if (!QTest::qWaitFor([&box] { return box.OkBtn()->isEnabled(); }, 10000)) Fail("the splash never ended");
    QTest::mouseClick(box.OkBtn(), Qt::LeftButton);
  }

  void Window(TIBDBForm& form) {
    if (!QTest::qWaitForWindowExposed(&form)) Fail("the window is not on screen");
    Databases(form);
    Aliases(form);
    Profiles(form);
    Compare(form);
    form.PageControlCompare->setCurrentIndex(0);
    Grab(form, "log");
    ClickTab(form.PageControlCompare, "Metadata");
    Grab(form, "metadata");
    DBTree(form);
    ClickTab(form.PageControlMain, "Update script");
    Grab(form, "update-script");
    form.Results->UpdatePanel->SetMode(2);
    Grab(form, "update-script-actions");
    form.Results->UpdatePanel->SetMode(0);
    UpdateTarget(form);
    ClickTab(form.PageControlMain, "Log");
    Grab(form, "summary-log");
    TableDataComparer(form);
    SqlEditor(form);
    IBServices(form);
    About(form);
    ClickTab(form.PageControlMain, "Compare");
    form.close();
  }

 private:
  // Both sides from the databases: the source boxes by key, the aliases by
  // clicks in the pickers' lists.
  void Databases(TIBDBForm& form) {
    for (TSideWidgets* side : {&form.Master, &form.Target}) {
      side->Source->setFocus();
      QTest::keyClick(side->Source, Qt::Key_Home);
    }
    PickAlias(*form.Master.Alias, "Example master");
    PickAlias(*form.Target.Alias, "Example target");
    Grab(form, "databases");
  }

  // The alias panel with both examples checked, and the alias editor on an MS
  // SQL alias that uses a provider connection string. The checks are taken
  // back: with checks, "Compare" would run over them as a batch.
  void Aliases(TIBDBForm& form) {
    TAliasPanel& panel = *form.AliasPanel;
    panel.VTSrv->expandAll();
    std::vector<QModelIndex> checked;
    for (QModelIndex index = panel.Model()->index(0, 0); index.isValid(); index = panel.VTSrv->indexBelow(index))
      if (index.data(Qt::CheckStateRole).isValid()) checked.push_back(index);
    for (const QModelIndex& index : checked) panel.Model()->setData(index, Qt::Checked, Qt::CheckStateRole);
    if (panel.AliasCheckCount() != 2) Fail("the example aliases could not be checked");
    Grab(form, "alias-panel");
    for (const QModelIndex& index : checked) panel.Model()->setData(index, Qt::Unchecked, Qt::CheckStateRole);

    TDBInfoData mssql;
    mssql.DbAlias = mssql.Caption = "Sales (MS SQL)";
    mssql.SetDatabaseType(TDatabaseType::dbMSSQL);
    mssql.ConnectionString = "Provider=SQLOLEDB.1;Data Source=sales-srv;Initial Catalog=Sales";
    mssql.ServerVersion = 2;
    mssql.WinLogin = 1;
    TDbInfDlg dlg(nullptr, nullptr, nullptr, &form);
    dlg.setWindowTitle("Editing alias");
    dlg.ShowAlias(mssql);
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) Fail("the alias editor is not on screen");
    Grab(dlg, "alias-editor");
    dlg.reject();
  }

  // The profile editor on its "Compare options" page for a profile of the
  // examples, and the variable dialog on a query of the target.
  void Profiles(TIBDBForm& form) {
    TProfileData profile;
    profile.ProfileName = "Examples";
    profile.CompareMode = true;
    profile.MasterDB.DatabaseName = "employee.fdb";
    profile.TargetDB.DatabaseName = "employee-target.fdb";
    profile.CompareObjects = TCmpObjSetType::All().Exclude(TCmpObjType::coRoleGrant);
    TvkProfileEditDlg dlg(&form);
    dlg.SetProfileData(profile);
    dlg.PageControl->setCurrentIndex(2);
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) Fail("the profile editor is not on screen");
    Grab(dlg, "profile-editor");
    dlg.reject();

    TVarEditDlg var(&form);
    var.SetVar(TVarData{"LastOrder", 2, "select max(po_number) from sales"});
    var.show();
    if (!QTest::qWaitForWindowExposed(&var)) Fail("the variable dialog is not on screen");
    Grab(var, "variable");
    var.reject();
  }

  void PickAlias(TAliasComboTree& picker, const std::string& name) {
    picker.ShowPopup();
    QTreeView* list = picker.PopupView();
    list->expandAll();
    if (!QTest::qWaitForWindowExposed(list->window())) Fail("the alias list is not on screen");
    const TAliasNode* node = FindAlias(picker.Tree(), name);
    if (node == nullptr) {
      Fail("no alias " + name);
      return;
    }
    for (QModelIndex index = list->model()->index(0, 0); index.isValid(); index = list->indexBelow(index)) {
      if (index.data().toString().toStdString() != name) continue;
      list->scrollTo(index);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
      break;
    }
    if (picker.FocusedNode() == nullptr || picker.FocusedNode()->Data.DbAlias != name) Fail("could not pick " + name);
  }

  void Compare(TIBDBForm& form) {
    bool ended = false;
    // Disconnected before `ended` goes: later runs end too.
    const auto connection = QObject::connect(&form, &TIBDBForm::RunEnded, &form, [&ended] { ended = true; });
    form.CmdCompare->trigger();
    // Held half-way through the master: the gauge stands part-way and Terminate is enabled.
    if (!QTest::qWaitFor([this] { return Hub->Paused.try_acquire(); }, kWaitMs)) Fail("the compare never paused");
    if (!form.CmdTerminate->isEnabled()) Fail("Terminate is not enabled during the compare");
    if (!QTest::qWaitFor([&form] { return form.LogMemo->LineCount() > 2; }, 5000)) Fail("no log line during the compare");
    Grab(form, "compare-running");
    Hub->Resume.release();
    if (!QTest::qWaitFor([&ended] { return ended; }, kWaitMs)) Fail("the compare never ended");
    QObject::disconnect(connection);
    const auto finished = [&form] {
      for (int i = form.LogMemo->LineCount() - 1; i >= 0; --i)
        if (form.LogMemo->LineText(i).contains("< Comparing finished! >")) return true;
      return false;
    };
    if (!QTest::qWaitFor(finished, 10000)) Fail("the compare did not finish well");
  }

  // The table-data comparer page on CUSTOMER of both examples, where one row
  // differs, one is only in the master and one only in the target.
  void TableDataComparer(TIBDBForm& form) {
    auto* page = form.findChild<TFormTableDataComparer*>("FormTableDataComparer");
    auto* command = form.findChild<QAction*>("CmdTableDataComparer");
    if (page == nullptr || command == nullptr) {
      Fail("no table data comparer page");
      return;
    }
    command->trigger();
    QApplication::processEvents();
    if (!page->isVisible()) Fail("Table data comparer... did not show the page");
    PickAlias(*page->EditDBM, "Example master");
    PickAlias(*page->EditDBT, "Example target");
    if (page->EditDBM->FocusedData() == nullptr || page->EditDBT->FocusedData() == nullptr) return;
    PutRows(*page->EditDBM->FocusedData(), {"insert into CUSTOMER (ID, NAME) values (901, 'Ada Lovelace')",
                                            "insert into CUSTOMER (ID, NAME) values (902, 'Alan Turing')",
                                            "insert into CUSTOMER (ID, NAME) values (903, 'Grace Hopper')"});
    PutRows(*page->EditDBT->FocusedData(), {"insert into CUSTOMER (ID, NAME) values (901, 'Ada Lovelace')",
                                            "insert into CUSTOMER (ID, NAME) values (902, 'A. Turing')",
                                            "insert into CUSTOMER (ID, NAME) values (904, 'Edsger Dijkstra')"});
    PageRun(*page, [page] { QTest::mouseClick(page->BtnM, Qt::LeftButton); });
    PageRun(*page, [page] { QTest::mouseClick(page->BtnT, Qt::LeftButton); });
    for (QComboBox* table : {page->EditTableM, page->EditTableT}) {
      table->setCurrentIndex(table->findText("CUSTOMER"));
      if (table->currentText() != "CUSTOMER") Fail("no table CUSTOMER in the list");
    }
    for (auto [edit, text] : {std::pair{page->EditKeyFields, "ID"}, std::pair{page->EditDataFields, "ID, NAME"}}) {
      edit->clear();
      QTest::keyClicks(edit, text);
    }
    PageRun(*page, [page] { QTest::mouseClick(page->BtnCompare, Qt::LeftButton); });
    QApplication::processEvents();
    for (const QLabel* label : page->findChildren<QLabel*>())
      if (label->isVisible() && label->width() < label->sizeHint().width())
        Fail("label cut short: " + label->text().toStdString());
    for (const QProgressBar* bar : {page->ProgressBarM, page->ProgressBarT})
      if (bar->value() != bar->maximum()) Fail("a progress bar is not full: " + bar->objectName().toStdString());
    int statements = 0;
    for (const QString& line : page->MemoScript->text().split('\n')) {
      const QString l = line.trimmed().toUpper();
      if (l.startsWith("INSERT") || l.startsWith("UPDATE") || l.startsWith("DELETE")) ++statements;
    }
    if (statements != 3) Fail("the script view holds " + std::to_string(statements) + " statements, not 3");
    Grab(form, "table-data-comparer");
  }

  // Runs statements on an alias's database, each committed.
  void PutRows(const TDBInfoData& alias, const std::vector<std::string>& statements) {
    TQLNConnection connection;
    try {
      connection.SetConnectionType(DefaultConnectionType(alias.DatabaseType()));
      alias.AssignToConnection(connection);
      connection.SetConnected(true);
      for (const std::string& sql : statements) {
        auto query = connection.CreateQuery();
        query->SetParamCheck(false);
        query->SetSQLText(sql);
        query->ExecSQL();
        if (connection.InTransaction()) connection.Commit();
      }
      connection.SetConnected(false);
    } catch (const std::exception& e) {
      Fail("rows not put into " + alias.DbAlias + ": " + e.what());
    }
  }

  // Presses what starts a run of the page and waits until the page shows its end.
  void PageRun(TFormTableDataComparer& page, const std::function<void()>& press) {
    bool done = false;
    const auto c = QObject::connect(&page, &TFormTableDataComparer::RunDone, &page, [&done] { done = true; });
    press();
    if (!QTest::qWaitFor([&done] { return done; }, kWaitMs)) Fail("a run of the table data comparer never ended");
    QObject::disconnect(c);
  }

  // The SQL editor on the master database: a query and its rows.
  void SqlEditor(TIBDBForm& form) {
    ClickTab(form.PageControlMain, TFormSQLEditor::kCaption);
    auto* page = form.findChild<TFormSQLEditor*>("FormSQLEditor");
    if (page == nullptr) {
      Fail("no SQL editor page");
      return;
    }
    PickAlias(*page->ComboTree, "Example master");
    RunToEnd(form, [page] { QTest::mouseClick(page->BtnConnect, Qt::LeftButton); });
    if (!page->IsConnected()) Fail("the SQL editor did not connect");
    page->MemoSql->setText(
        "select rdb$relation_id, rdb$relation_name, rdb$system_flag\nfrom rdb$relations\norder by rdb$relation_id");
    RunToEnd(form, [&form] { form.CmdExecuteScript->trigger(); });  // F9
    if (page->PageControl->currentIndex() != 1) Fail("the SQL editor shows no rows");
    Grab(form, "sql-editor");
    RunToEnd(form, [page] { QTest::mouseClick(page->BtnConnect, Qt::LeftButton); });
  }

  // A verbose backup of the example master from the services page: its
  // options dialog, then the engine's lines in the page's log as they came.
  void IBServices(TIBDBForm& form) {
    ClickTab(form.PageControlMain, "IB services");
    auto* page = form.findChild<TFormIBServices*>("TabSheetIBServices");
    if (page == nullptr) {
      Fail("no services page");
      return;
    }
    PickAlias(*page->ComboTreeS, "Example master");
    if (!page->CmdOptionsVerbose->isChecked()) page->CmdOptionsVerbose->trigger();
    QTimer::singleShot(0, &form, [this] {
      TOptionsBackupDlg* box = nullptr;
      if (!QTest::qWaitFor([&box] {
            box = qobject_cast<TOptionsBackupDlg*>(QApplication::activeModalWidget());
            return box != nullptr && box->isVisible();
          }, 10000)) {
        Fail("the Backup dialog did not show");
        return;
      }
      if (!QTest::qWaitForWindowExposed(box)) Fail("the Backup dialog is not on screen");
      Grab(*box, "backup-options");
      QTest::mouseClick(box->OkBtn, Qt::LeftButton);
    });
    page->CmdDatabaseBackup->trigger();
    const auto has = [page](const QString& text) {
      for (int i = page->LogMemoGbk->LineCount() - 1; i >= 0; --i)
        if (page->LogMemoGbk->LineText(i).contains(text)) return true;
      return false;
    };
    if (!QTest::qWaitFor([&] { return page->Commands().RunningTasks() == 0 && has(" finished"); }, kWaitMs))
      Fail("the backup never ended");
    if (!has("finished Successfully.") || has("Abnormally")) Fail("the backup did not finish well");
    if (!has("gbak:")) Fail("no verbose line of the backup in the services log");
    Grab(form, "ib-services");
  }

  // Starts a run and waits for its end.
  void RunToEnd(TIBDBForm& form, const std::function<void()>& start) {
    bool ended = false;
    const auto connection = QObject::connect(&form, &TIBDBForm::RunEnded, &form, [&ended] { ended = true; });
    start();
    if (!QTest::qWaitFor([&ended] { return ended; }, kWaitMs)) Fail("a run of the SQL editor never ended");
    QObject::disconnect(connection);
  }

  // The object tree with a changed table focused: its two definitions side
  // by side in the grid.
  void DBTree(TIBDBForm& form) {
    ClickTab(form.PageControlCompare, "DB-Tree");
    TVTDataTree& tree = *form.Results->DBTree;
    tree.ExpandAll();
    QAbstractItemModel& rows = *tree.model();
    const TCompareTreeNode* changed = nullptr;
    for (int row = 0; row < rows.rowCount() && changed == nullptr; ++row)
      if (const QModelIndex index = rows.index(row, 0);
          index.data().toString() == "CUSTOMER" && index.data(TObjectTreeModel::StateRole).toInt() == csDifferent)
        changed = tree.Rows()->Node(index);
    if (changed == nullptr) {
      Fail("no changed table CUSTOMER in the object tree");
      return;
    }
    tree.CollapseAll();
    tree.setFocus();
    tree.FocusNode(changed);
    if (form.Results->DiffGrid1->Rows()->Diff().Count() == 0) Fail("the grid shows no difference of CUSTOMER");
    Grab(form, "db-tree");
  }

  // F9: the script runs on the target; the log tells how it went.
  void UpdateTarget(TIBDBForm& form) {
    bool ended = false;
    const auto connection = QObject::connect(&form, &TIBDBForm::RunEnded, &form, [&ended] { ended = true; });
    form.CmdExecuteScript->trigger();
    if (!QTest::qWaitFor([&ended] { return ended; }, kWaitMs)) Fail("the update never ended");
    QObject::disconnect(connection);
    if (form.GaugeUpd->value() != form.GaugeUpd->maximum()) Fail("the update gauge is not full after the update");
    Grab(form, "update-done");
    ClickTab(form.PageControlMain, "Compare");
    form.PageControlCompare->setCurrentIndex(0);
    Grab(form, "log-after-f9");
    ClickTab(form.PageControlMain, "Update script");
  }

  void About(TIBDBForm& form) {
    QTimer::singleShot(0, &form, [this] {
      auto* box = qobject_cast<TAboutDlg*>(QApplication::activeModalWidget());
      if (!QTest::qWaitFor([&box] {
            box = qobject_cast<TAboutDlg*>(QApplication::activeModalWidget());
            return box != nullptr && box->isVisible();
          }, 10000)) {
        Fail("the About box did not show");
        return;
      }
      if (!QTest::qWaitForWindowExposed(box)) Fail("the About box is not on screen");
      Grab(*box, "about");
      QTest::mouseClick(box->OkBtn(), Qt::LeftButton);
    });
    form.CmdAbout->trigger();
  }

  void ClickTab(QTabWidget* pages, const QString& caption) {
    for (int i = 0; i < pages->count(); ++i)
      if (pages->tabText(i) == caption) {
        QTabBar* bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
      }
    if (pages->tabText(pages->currentIndex()) != caption) Fail("no page " + caption.toStdString());
  }

  // The widget's window as the screen shows it.
  void Grab(QWidget& widget, const char* name) {
    QApplication::processEvents();
    widget.repaint();
    QScreen* screen = widget.screen();
    QImage image = screen->grabWindow(widget.winId()).toImage();
    if (image.isNull() || image.width() < 16) image = widget.grab().toImage();  // a platform without window grabs
    const QString file = QDir(folder_).filePath(QString("%1-%2.png").arg(++stage_, 2, 10, QChar('0')).arg(name));
    if (IsBlank(image)) Fail(std::string("blank image: ") + name);
    if (!image.save(file)) Fail("cannot write " + file.toStdString());
    std::printf("%s\n", QFile::encodeName(file).constData());
    std::fflush(stdout);
  }

  static bool IsBlank(const QImage& image) {
    if (image.isNull()) return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
      for (int x = 0; x < image.width(); x += 3)
        if (image.pixel(x, y) != first) return false;
    return true;
  }

  void Fail(const std::string& what) {
    std::fprintf(stderr, "qln_tour: %s\n", what.c_str());
    ++failures_;
  }

  QString folder_;
  int stage_ = 0;
  int failures_ = 0;
};

// The alias file of the examples: folder "Examples" with both databases.
int WriteAliases(const std::string& master, const std::string& target) {
  TAliasTree tree;
  TDBInfoData folder;
  folder.RecType = TDBInfoData::kFolder;
  folder.ID = 1;
  folder.DbAlias = folder.Caption = "Examples";
  TAliasNode* node = tree.Add(nullptr, folder);
  int id = 1;
  for (const auto& [name, path] : {std::pair{"Example master", master}, std::pair{"Example target", target}}) {
    TDBInfoData alias;
    alias.ID = ++id;
    alias.ParentID = 1;
    alias.DbAlias = alias.Caption = name;
    alias.DbPath = path;
    alias.SetDatabaseType(TDatabaseType::dbInterBase);
    alias.ServerVersion = static_cast<std::int32_t>(TIBSQLServerVersionType::st_Firebird_30);
    alias.UserName = "SYSDBA";
    alias.Password = "masterkey";
    alias.BkpFile = path + ".fbk";  // the services page's backup
    tree.Add(node, alias);
  }
  QDir().mkpath(QFileInfo(TDbManager().CfgFileName()).absolutePath());
  return TDbManager().SaveAliases(tree) ? 0 : 1;
}

}  // namespace
}  // namespace qln

int main(int argc, char** argv) {
  using namespace qln;
  if (argc == 4 && std::string(argv[1]) == "--aliases") return WriteAliases(argv[2], argv[3]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: qln_tour OUTPUT_FOLDER | qln_tour --aliases MASTER.fdb TARGET.fdb\n");
    return 2;
  }
  QDir().mkpath(argv[1]);
  TTour tour(QFileInfo(argv[1]).absoluteFilePath());
  TWindowHooks hooks;
  hooks.MakeHub = [&tour](const TShellContext& context) {
    auto hub = std::make_unique<TPausingDataMod>(context);
    tour.Hub = hub.get();
    return hub;
  };
  hooks.Splash = [&tour](TAboutDlg& box) { tour.Splash(box); };
  hooks.Window = [&tour](TIBDBForm& form) { tour.Window(form); };
  char* program_argv[] = {argv[0], nullptr};
  const int status = QuillonProgram(1, program_argv, hooks);
  return status != 0 ? status : (tour.Failures() != 0 ? 1 : 0);
}
