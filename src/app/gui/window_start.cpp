#include "app/gui/window_start.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include <QApplication>
#include <QTimer>

#include "access/bridges.h"
#include "app/core/command_line.h"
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

constexpr char kNoDisplay[] = "No display: the window cannot open.";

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
    return false;
  }
};

bool BothSidesNamed(const std::vector<std::string>& params) {
  const TCommandLineValues v = ReadCommandLine(params);
  return (!v.MasterScript.empty() || !v.MasterAlias.empty()) && (!v.TargetScript.empty() || !v.TargetAlias.empty());
}

std::string UsageText() {
  std::string text;
  for (std::string_view line : UsageLines()) {
    text += line;
    text += '\n';
  }
  return text;
}

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool HasDisplay() {
  return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM");
}

int RunWindow(const std::vector<std::string>& params, const TWindowHooks& hooks) {
  TSecretMask secrets;
  TMessageBoxPrompter box_prompter;
  TPrompter* prompter = hooks.Prompter != nullptr ? hooks.Prompter : &box_prompter;
  InstallPrompter(prompter);
  {
    SettingsStore settings;
    TWindowRunView view;
    TQuillonShell shell(settings, view, secrets, hooks.MakeHub);
    if (ReadCommandLine(params).UsageAsked) {
      const std::string usage = UsageText();
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      std::fflush(stdout);
      prompter->ShowMessage(usage);
    }
    TIBDBForm form(shell, view);
    form.show();
    ShowAboutBox(false, true, &form, hooks.Splash);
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
  if (BothSidesNamed(params)) return QuillonMain(argc, argv);
  if (!HasDisplay()) {
    const int status = QuillonMain(argc, argv);
    if (status == kExitBadCommand) std::fprintf(stderr, "%s\n", kNoDisplay);
    return status;
  }
  TQuillonApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Tessaly");
  QCoreApplication::setApplicationName("Quillon");
  QCoreApplication::setApplicationVersion(ToQString(GetFileVersionString()));
  return RunWindow(params, hooks);
}

}  // namespace qln
