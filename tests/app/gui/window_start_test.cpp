// The program's start: without a display the usage and the no-display line;
// with one, the splash, the window, and at its close the settings written.
#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "app/core/command_line.h"
#include "app/core/scripted_prompter.h"
#include "app/gui/about_dlg.h"
#include "app/gui/main_window.h"
#include "app/gui/window_start.h"
#include "app/test_home.h"
#include "test_paths.h"

namespace qln::test {
namespace {

struct TProgramRun {
  int Status = -1;
  QString Out, Err;
};

// The program without any display.
TProgramRun RunWithoutDisplay(const QStringList& arguments, const QString& folder) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The test program's main sets QT_QPA_PLATFORM to offscreen when it is empty, and a child
  // process inherits that. Left in place, it would give the program a platform to open its window
  // on, so it goes together with both display variables.
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(variable);
  env.insert("XDG_CONFIG_HOME", folder + "/config");
  env.insert(kProgramFolderVariable, folder + "/data");
  QProcess program;
  program.setProcessEnvironment(env);
  program.start(QLN_PROGRAM, arguments);
  // Waits up to 60,000 ms. A timeout is recorded as a failure but does not stop the helper, so the
  // caller still gets whatever output there is to print.
  EXPECT_TRUE(program.waitForFinished(60000));
  return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
          QString::fromUtf8(program.readAllStandardError())};
}

class WindowStartTest : public ProgramFolderTest {};

TEST_F(WindowStartTest, WithoutADisplayTheUsageAndNoWindow) {
  const TProgramRun bare = RunWithoutDisplay({}, Folder());
  EXPECT_EQ(bare.Status, kExitBadCommand);
  EXPECT_TRUE(bare.Out.contains("Usage:")) << bare.Out.toStdString();
  EXPECT_TRUE(bare.Err.contains("No display: the window cannot open.")) << bare.Err.toStdString();

  const TProgramRun usage = RunWithoutDisplay({"-?"}, Folder());
  EXPECT_EQ(usage.Status, kExitSuccess);
  EXPECT_TRUE(usage.Out.contains("Command line switches:"));
  EXPECT_FALSE(usage.Err.contains("No display"));
}

TEST_F(WindowStartTest, TheUsageThenTheSplashThenTheWindowWhoseCloseWritesTheSettings) {
  ScriptedPrompter prompter;
  TWindowHooks hooks;
  hooks.Prompter = &prompter;
  QStringList captions;
  // The ticks are called by hand, so the countdown needs no real time. The button reads "5" before
  // the first call and "Ok" after the sixth, and only then is it clicked.
  hooks.Splash = [&](TAboutDlg& box) {
    captions << box.OkBtn()->text();
    for (int tick = 0; tick < 6; ++tick) box.Timer1Timer();
    captions << box.OkBtn()->text();
    box.OkBtn()->click();
  };
  bool shown = false;
  // Looks the window up among the visible top-level widgets instead of using the reference passed
  // in, so the test proves that it is really on screen.
  hooks.Window = [&](TIBDBForm&) {
    QWidget* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == "IBDBForm" && widget->isVisible()) window = widget;
    shown = window != nullptr;
    if (window != nullptr) window->close();
  };
  // On Linux this location follows XDG_CONFIG_HOME, which TestHome points into a temporary folder,
  // so the removal below cannot reach the user's own settings.
  const QString ini = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      "/Tessaly/Quillon.ini";
  // With no file left from before, the key checked at the end can only come from this run.
  QFile::remove(ini);
  // "-?" shows the usage first, then the window opens as without it.
  EXPECT_EQ(RunWindow({"-?"}, hooks), kExitSuccess);
  ASSERT_EQ(prompter.Shown().size(), 1u);
  EXPECT_TRUE(prompter.Shown()[0].starts_with("Compare databases.\n\nUsage:\n")) << prompter.Shown()[0];
  EXPECT_EQ(captions, (QStringList{"5", "Ok"}));
  EXPECT_TRUE(shown);
  // Only the key's presence is checked; its value may be anything.
  EXPECT_TRUE(QSettings(ini, QSettings::IniFormat).value("Common/MainWindowWidth").isValid()) << ini.toStdString();
}

}  // namespace
}  // namespace qln::test
