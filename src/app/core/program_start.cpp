#include "app/core/program_start.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/core/command_line.h"
#include "app/core/quillon_shell.h"

namespace qln {

namespace {

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

std::vector<std::string> Params(int argc, char** argv) {
  std::vector<std::string> params;
  for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
  return params;
}

}  // namespace

bool HasDisplay() {
  return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM");
}

bool BothSidesNamed(const std::vector<std::string>& params) {
  const TCommandLineValues v = ReadCommandLine(params);
  return (!v.MasterScript.empty() || !v.MasterAlias.empty()) && (!v.TargetScript.empty() || !v.TargetAlias.empty());
}

bool OpensWindow(const std::vector<std::string>& params) {
  return !BothSidesNamed(params) && HasDisplay();
}

int CommandLineProgram(int argc, char** argv) {
  const int status = QuillonMain(argc, argv);
  if (status == kExitBadCommand && !BothSidesNamed(Params(argc, argv))) {
    std::fprintf(stderr, "%s\n", kNoDisplayMessage);
  }
  return status;
}

void EndCommandLineProgram(int status) {
  // What is left at exit is the libraries' own shutdown, and the Firebird
  // client's, after any connection, waits 50 ms for a timer thread of its own
  // to notice: a third of a short comparison of two databases, in every run
  // from a script or a scheduler. Every connection was closed (detached) and
  // every file written before CommandLineProgram returned, so nothing is left
  // for those handlers to finish.
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  // The leak check is itself an exit handler: run it here (it ends the
  // process with its own status when it finds a leak).
  __lsan_do_leak_check();
#endif
  ::_exit(status);
}

int ExecWindowProgram(int argc, char** argv) {
  // The window program is found beside this program's own file, not on PATH:
  // the two are installed together and must be of one build.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string window =
      ((error ? std::filesystem::path(argv[0]) : self).parent_path() / kWindowProgramName).string();
  std::vector<char*> args;
  args.push_back(const_cast<char*>(window.c_str()));
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  std::fflush(nullptr);
  ::execv(window.c_str(), args.data());
  std::fprintf(stderr, "Cannot start the window: %s: %s\n", window.c_str(), std::strerror(errno));
  return kExitRunFailed;
}

}  // namespace qln
