// What the engine hub and the commands share with the program around them: the
// main window's choices, the alias tree, the view of a run, the compare log and
// the passwords kept out of what is written. The window and the command-line
// mode each make one.
#pragma once

namespace qln {

class TAliasTree;
class TCompareLog;
class TMainState;
class TRunView;
class TSecretMask;

struct TShellContext {
  TMainState& State;
  TAliasTree& Aliases;
  TRunView& View;
  TCompareLog& Log;
  TSecretMask& Secrets;
};

}  // namespace qln
