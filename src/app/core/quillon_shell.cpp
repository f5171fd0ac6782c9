#include "app/core/quillon_shell.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "access/bridges.h"
#include "app/core/command_line.h"
#include "app/core/console_view.h"
#include "app/core/program_info.h"
#include "app/core/prompter.h"
#include "app/core/qt_text.h"
#include "app/core/secret_mask.h"
#include "rtl/hooks.h"

namespace qln {

namespace {

// Ctrl+C is the command line's "Terminate": the run stops at its next poll and
// ends as terminated. A second Ctrl+C ends the program at once.
void OnInterrupt(int /*signal*/) {
  TerminateRequested = true;
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace

TQuillonShell::TQuillonShell(SettingsStore& settings, TRunView& view, TSecretMask& secrets,
                             const THubMaker& makeHub)
    : Settings(settings), Log(State, secrets), Context{State, Aliases, view, Log, secrets} {
  Log.SetView(&view);
  Log.Install();
  RegisterStandardBridges();
  DataMod = makeHub ? makeHub(Context) : std::make_unique<TqlnDataMod>(Context);

  // What the main window's creation reads.
  State.LoadSettings(Settings);
  AliasFile.LoadAliases(Aliases);
  for (const TAliasNode* node : Aliases.PreOrder()) secrets.Add(node->Data.Password);
  Commands = std::make_unique<TCompareCommands>(Context, *DataMod, Settings, AliasFile);
  Commands->CmdBreakOnError(State.BreakOnError);
}

TQuillonShell::~TQuillonShell() {
  // The commands and the hub go before the log they write to.
  Commands.reset();
  DataMod.reset();
  Log.Uninstall();
}

int QuillonMain(int argc, char** argv) {
  std::vector<std::string> params;
  for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
  // The usage text alone needs neither the settings nor the engines: it is
  // written before any of them is made, so that asking for it is instant.
  if (OnlyUsageAsked(params)) {
    WriteUsage(stdout);
    return kExitSuccess;
  }
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Tessaly");
  QCoreApplication::setApplicationName("Quillon");
  QCoreApplication::setApplicationVersion(ToQString(GetFileVersionString()));

  TSecretMask secrets;
  TStderrPrompter prompter(&secrets);
  InstallPrompter(&prompter);
  int status = kExitRunFailed;
  try {
    SettingsStore settings;
    TConsoleView view(secrets);
    TQuillonShell shell(settings, view, secrets);
    std::signal(SIGINT, OnInterrupt);
    TCommandLine command_line(shell.Context, *shell.Commands, params);
    if (!command_line.CommandLineMode() && command_line.Outcome() == TCommandLine::TOutcome::NormalStart &&
        !command_line.UsageShown())
      command_line.ShowUsage();
    status = command_line.ExitStatus();
    std::signal(SIGINT, SIG_DFL);
    shell.DataMod->LeaveModelsToExit();
  } catch (const std::exception& e) {
    // Our own fault: said once, and nothing is left half-written (files are
    // replaced whole or not at all).
    prompter.ShowMessage(std::string("Internal error: ") + e.what());
    status = kExitRunFailed;
  }
  InstallPrompter(nullptr);
  FreeConnections();
  return status;
}

}  // namespace qln
