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
#include <memory>
#include <semaphore>
#include <string>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include "app/core/alias_store.h"
#include "app/core/alias_tree.h"
#include "app/core/qln_data_mod.h"
#include "app/gui/about_dlg.h"
#include "app/gui/alias_picker.h"
#include "app/gui/main_window.h"
#include "app/gui/thread_log_views.h"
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
    Compare(form);
    form.PageControlCompare->setCurrentIndex(0);
    Grab(form, "log");
    ClickTab(form.PageControlCompare, "Metadata");
    Grab(form, "metadata");
    ClickTab(form.PageControlMain, "Update script");
    Grab(form, "update-script");
    ClickTab(form.PageControlMain, "Log");
    Grab(form, "summary-log");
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
    QObject::connect(&form, &TIBDBForm::RunEnded, &form, [&ended] { ended = true; });
    form.CmdCompare->trigger();
    // Held half-way through the master: the gauge stands part-way and Terminate is enabled.
    if (!QTest::qWaitFor([this] { return Hub->Paused.try_acquire(); }, kWaitMs)) Fail("the compare never paused");
    if (!form.CmdTerminate->isEnabled()) Fail("Terminate is not enabled during the compare");
    if (!QTest::qWaitFor([&form] { return form.LogMemo->LineCount() > 2; }, 5000)) Fail("no log line during the compare");
    Grab(form, "compare-running");
    Hub->Resume.release();
    if (!QTest::qWaitFor([&ended] { return ended; }, kWaitMs)) Fail("the compare never ended");
    const auto finished = [&form] {
      for (int i = form.LogMemo->LineCount() - 1; i >= 0; --i)
        if (form.LogMemo->LineText(i).contains("< Comparing finished! >")) return true;
      return false;
    };
    if (!QTest::qWaitFor(finished, 10000)) Fail("the compare did not finish well");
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
