/*
 * Forks and executes a program, waits for it with wait4 and turns the resource usage that call
 * returns into the figures of a TChildRun. A failed run is reported in the result, with the end of
 * the child's output file as the explanation. RunShell goes through RunChild, so its figures
 * include the shell.
 */
#include "child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qln::bench {

namespace {

std::string Tail(const std::string& aFile, std::size_t aBytes = 2000) {
  std::ifstream in(aFile, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  return text.size() > aBytes ? "..." + text.substr(text.size() - aBytes) : text;
}

}  // namespace

TChildRun RunChild(const std::vector<std::string>& aArgs, const std::string& aOutputFile,
                   const std::map<std::string, std::string>& aEnvironment) {
  TChildRun run;
  // Everything the child needs is made before fork: after it only
  // async-signal-safe calls are allowed.
  std::vector<char*> argv;
  for (const std::string& a : aArgs) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    run.Failure = "fork failed";
    return run;
  }
  if (pid == 0) {
    for (const auto& [name, value] : aEnvironment) ::setenv(name.c_str(), value.c_str(), 1);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(aOutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and stdio buffers copied from the parent. Status 126 marks a
    // file that could not be opened, 127 below a program that could not be executed.
    if (in < 0 || out < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  // A signal can interrupt wait4 before the child ends, so the call is repeated.
  while (::wait4(pid, &status, 0, &usage) < 0) {
  }
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.CpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.PeakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  // A child killed by a signal has no exit code: ExitStatus stays -1 and the next line fills
  // Failure.
  if (WIFEXITED(status)) run.ExitStatus = WEXITSTATUS(status);
  if (run.ExitStatus != 0) run.Failure = aArgs[0] + " ended with status " + std::to_string(run.ExitStatus) + ": " + Tail(aOutputFile);
  return run;
}

TChildRun RunShell(const std::string& aCommand, const std::string& aOutputFile,
                   const std::map<std::string, std::string>& aEnvironment) {
  return RunChild({"/bin/sh", "-c", aCommand}, aOutputFile, aEnvironment);
}

}  // namespace qln::bench
