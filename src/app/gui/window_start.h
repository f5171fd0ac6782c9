// The program's start: the command line when both sides are named (no window,
// no display needed); otherwise the window, with the splash before it. Without
// any display the window cannot open: the usage is printed, and unless only the
// usage was asked for, the program says so and ends with status 2.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/quillon_shell.h"

namespace qln {

class TAboutDlg;
class TIBDBForm;
class TPrompter;

// What a test or the tour adds to the window's start.
struct TWindowHooks {
  THubMaker MakeHub;                        // the engine hub (default: the program's own)
  TPrompter* Prompter = nullptr;            // the prompter (default: message boxes); not owned
  std::function<void(TAboutDlg&)> Splash;   // once the splash is shown (default: the user closes it)
  std::function<void(TIBDBForm&)> Window;   // once the splash has closed and the loop starts
};

// The window's start on the application object that exists: the shell, the
// window, the splash, the loop until the window closes, then the teardown
// (the window writes the settings). Answers the exit status: 0.
int RunWindow(const std::vector<std::string>& params, const TWindowHooks& hooks = {});

// The program: chooses its application object before making it.
int QuillonProgram(int argc, char** argv, const TWindowHooks& hooks = {});

}  // namespace qln
