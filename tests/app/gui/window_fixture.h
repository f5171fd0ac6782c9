// The main window on the application without its program: a program folder and
// a settings file of the test's own, a scripted prompter, and the engine hub
// with the spy readers of the shell tests, or the program's own hub.
#pragma once

#include <memory>
#include <string>

#include <QTextStream>

#include "app/core/scripted_prompter.h"
#include "app/core/shell_fixture.h"
#include "app/gui/main_window.h"
#include "app/gui/thread_log_views.h"
#include "app/gui/window_run_view.h"
#include "app/pump_events.h"

namespace qln::test {

class WindowTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    TerminateRequested = false;
    settings = std::make_unique<SettingsStore>(PathOf("Quillon.ini"));
  }
  void TearDown() override {
    form.reset();
    shell.reset();
    settings.reset();
    TerminateRequested = false;
    ProgramFolderTest::TearDown();
  }

  // The shell (with the spy hub, or the program's own) and its window.
  void MakeWindow(bool spy = true) {
    form.reset();
    shell.reset();
    hub = nullptr;
    shell = std::make_unique<TQuillonShell>(*settings, view, secrets, spy ? SpyHubMaker(hub) : THubMaker());
    form = std::make_unique<TIBDBForm>(*shell, view);
    form->show();
  }

  // Starts a command that runs on the run thread and waits for its end.
  bool RunToEnd(QAction* command) {
    bool ended = false, result = false;
    const auto connection = QObject::connect(form.get(), &TIBDBForm::RunEnded, [&](bool ok) {
      ended = true;
      result = ok;
    });
    command->trigger();
    const bool done = PumpUntil([&] { return ended; });
    QObject::disconnect(connection);
    EXPECT_TRUE(done) << "the run did not end";
    return result;
  }

  // Waits until the compare log shows a line holding the text.
  bool LogShows(const QString& text) {
    return PumpUntil([&] {
      for (int i = 0; i < form->LogMemo->LineCount(); ++i)
        if (form->LogMemo->LineText(i).contains(text)) return true;
      return false;
    });
  }

  void WriteText(const QString& name, const std::string& text) {
    QFile file(PathOf(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
  }

  ScriptedPrompter prompter;
  TSecretMask secrets;
  TWindowRunView view;
  std::unique_ptr<SettingsStore> settings;
  std::unique_ptr<TQuillonShell> shell;
  std::unique_ptr<TIBDBForm> form;
  TSpyDataMod* hub = nullptr;  // the shell's hub when it is the spy
};

}  // namespace qln::test
