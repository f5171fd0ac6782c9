// A program run as a child process and measured as a whole: wall time from
// fork to exit, and the child's peak resident memory as wait4 reports it (the
// largest of the child and the children it waited for, such as the JVM a
// launcher script starts).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qln::bench {

struct TChildRun {
  double Seconds = 0;
  double CpuSeconds = 0;  // user and system time: less moved than Seconds by other loads of the machine
  double PeakMegabytes = 0;
  int ExitStatus = -1;  // the exit code; -1 when it did not start or was killed
  // What went wrong when ExitStatus is not 0: the tail of its output file.
  std::string Failure;
};

// Runs aArgs[0] (looked up in PATH) with the rest as its arguments, with
// aEnvironment added to this process's environment, standard input from
// /dev/null and standard output and error into aOutputFile.
TChildRun RunChild(const std::vector<std::string>& aArgs, const std::string& aOutputFile,
                   const std::map<std::string, std::string>& aEnvironment = {});

// A shell command run the same way (sh -c), for pipelines.
TChildRun RunShell(const std::string& aCommand, const std::string& aOutputFile,
                   const std::map<std::string, std::string>& aEnvironment = {});

}  // namespace qln::bench
