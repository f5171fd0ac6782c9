// The application without its window, put together in the order the program
// starts: the compare log installed as the log-line procedure before any line
// can be written, the access bridges, the engine hub, and then what the main
// window's creation does (the settings read, the alias tree loaded, the
// commands ready). The command-line mode runs on it, and the main window
// shows it.
#pragma once

#include <functional>
#include <memory>

#include "app/core/alias_store.h"
#include "app/core/alias_tree.h"
#include "app/core/compare_commands.h"
#include "app/core/compare_log.h"
#include "app/core/main_state.h"
#include "app/core/qln_data_mod.h"
#include "app/core/settings_store.h"
#include "app/core/shell_context.h"

namespace qln {

class TRunView;
class TSecretMask;

// Makes the engine hub; a test gives one whose selectors it controls.
using THubMaker = std::function<std::unique_ptr<TqlnDataMod>(const TShellContext& context)>;

class TQuillonShell {
 public:
  // The settings, the view and the mask must outlive the shell.
  TQuillonShell(SettingsStore& settings, TRunView& view, TSecretMask& secrets, const THubMaker& makeHub = {});
  ~TQuillonShell();
  TQuillonShell(const TQuillonShell&) = delete;
  TQuillonShell& operator=(const TQuillonShell&) = delete;

  SettingsStore& Settings;
  TMainState State;
  TAliasTree Aliases;
  TDbManager AliasFile;
  TCompareLog Log;
  TShellContext Context;
  std::unique_ptr<TqlnDataMod> DataMod;
  std::unique_ptr<TCompareCommands> Commands;
};

// The command-line mode on an application object without a display: start-up,
// the comparison the parameters name, or the usage when they name none.
// Answers the exit status. The program's start comes
// here when both sides are named or no display is there.
int QuillonMain(int argc, char** argv);

}  // namespace qln
