/*
 * Starts the program in command-line mode or with its window, and keeps the window's objects alive
 * while the event loop runs. QuillonProgram decides from the parameters, makes the application
 * object and hands over to RunWindow, which installs the prompter before it builds settings, view,
 * shell and form. Exceptions that escape an event handler are shown as messages.
 */
#include "app/gui/window_start.h"

#include <cstdio>
#include <exception>

#include <QApplication>
#include <QTimer>

#include "access/bridges.h"
#include "app/core/command_line.h"
#include "app/core/program_start.h"
#include "app/core/program_info.h"
#include "app/core/prompter.h"
#include "app/core/qt_text.h"
#include "app/core/secret_mask.h"
#include "app/core/settings_store.h"
#include "app/gui/about_dlg.h"
#include "app/gui/main_window.h"
#include "app/gui/message_box_prompter.h"
#include "app/gui/window_run_view.h"
#include "rtl/hooks.h"

namespace qln {

namespace {

// An exception no command caught is shown, and the window goes on.
class TQuillonApplication final : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      DefaultShowMessage(std::string("Internal error: ") + e.what());
    } catch (...) {
      DefaultShowMessage("Internal error: an unknown exception.");
    }
    // False tells Qt that the event was not handled.
    return false;
  }
};

std::string UsageText() {
  std::string text;
  for (std::string_view line : UsageLines()) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace

int RunWindow(const std::vector<std::string>& params, const TWindowHooks& hooks) {
  TSecretMask secrets;
  TMessageBoxPrompter box_prompter;
  TPrompter* prompter = hooks.Prompter != nullptr ? hooks.Prompter : &box_prompter;
  InstallPrompter(prompter);
  {
    // This block ends before the prompter is removed and the connections are freed, so form,
    // shell, view and settings are destroyed first, in that order.
    SettingsStore settings;
    TWindowRunView view;
    TQuillonShell shell(settings, view, secrets, hooks.MakeHub);
    // Asking for the usage does not end the start: the text is printed and shown, then the window
    // opens all the same.
    if (ReadCommandLine(params).UsageAsked) {
      const std::string usage = UsageText();
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      std::fflush(stdout);
      prompter->ShowMessage(usage);
    }
    TIBDBForm form(shell, view);
    form.show();
    ShowAboutBox(false, true, &form, hooks.Splash);
    // A zero timer fires only from an event loop, so the hook runs once exec below has started.
    if (hooks.Window) QTimer::singleShot(0, &form, [&form, &hooks] { hooks.Window(form); });
    QApplication::setQuitOnLastWindowClosed(true);
    QApplication::exec();
  }
  InstallPrompter(nullptr);
  FreeConnections();
  return kExitSuccess;
}

int QuillonProgram(int argc, char** argv, const TWindowHooks& hooks) {
  std::vector<std::string> params;
  for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
  if (!OpensWindow(params)) return CommandLineProgram(argc, argv);
  TQuillonApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Tessaly");
  QCoreApplication::setApplicationName("Quillon");
  QCoreApplication::setApplicationVersion(ToQString(GetFileVersionString()));
  return RunWindow(params, hooks);
}

}  // namespace qln
