// How the program starts: the command line runs on Qt Core alone, so a
// comparison from a script or a scheduler loads no window library; a start
// that wants the window hands over to the window program installed beside it.
#pragma once

#include <string>
#include <vector>

namespace qln {

// The window program's file name, in the folder of the command-line program.
inline constexpr char kWindowProgramName[] = "quillon-window";
// Printed when the window was wanted but cannot open.
inline constexpr char kNoDisplayMessage[] = "No display: the window cannot open.";

// Whether the program has a display to open a window on.
bool HasDisplay();

// Whether the parameters name both sides (scripts or aliases): then the
// comparison runs on the command line, display or not.
bool BothSidesNamed(const std::vector<std::string>& params);

// Whether this start opens the window: a display, and not both sides named.
bool OpensWindow(const std::vector<std::string>& params);

// The command-line mode (QuillonMain). When the window was wanted but there
// is no display, a start the command line refuses also says so.
int CommandLineProgram(int argc, char** argv);

// Ends the command-line program with `status` once CommandLineProgram has
// returned: its connections are closed and its files written by then. Standard
// output and error are flushed and the process ends without the libraries'
// exit handlers (the sanitizer builds' leak check still runs).
[[noreturn]] void EndCommandLineProgram(int status);

// Replaces this process with the window program beside it, with the same
// arguments. Returns only when that fails, having said why on stderr, with
// status 1.
int ExecWindowProgram(int argc, char** argv);

}  // namespace qln
