// The command-line mode: "quillon master.sql target.sql result.sql" compares two
// scripts and writes the update script; "quillon -mdb:Prod -tdb:Test -u"
// compares two databases named by aliases and brings the target up to date.
//
// Grammar: a parameter that does not begin with "-" or "/" is positional and
// fills the master script, the target script and the result script in turn. A
// switch begins with "-" or "/", its letters in any case: "-m:", "-t:", "-r:"
// (master script, target script, result script) and "-mdb:", "-tdb:" (master
// and target alias) take the rest of the parameter as their value, which must
// make the parameter longer than 4 characters; "-u" updates the target after
// the comparison; "-?" and "-h" show the usage. Every absolute path here begins
// with "/", so a parameter that begins with "/" is a switch only when it has
// the shape of one ("/M:", "/MDB:", "/U", ...); any other is a path.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/shell_context.h"

namespace qln {

class TCompareCommands;

// The program's exit status.
inline constexpr int kExitSuccess = 0;     // the run ended without an error and was not terminated
inline constexpr int kExitRunFailed = 1;   // the comparison or the update failed
inline constexpr int kExitBadCommand = 2;  // bad arguments, missing files or unknown aliases

// A value given in double quotes loses them (a doubled quote inside stands for
// one, and the value ends at the closing quote); any other is returned as is.
std::string DequoteParam(std::string_view aValue);

// What the parameters say, as the grammar reads them.
struct TCommandLineValues {
  std::string MasterScript, TargetScript, ResultScript, MasterAlias, TargetAlias;
  bool Update = false;
  bool UsageAsked = false;

  bool operator==(const TCommandLineValues&) const = default;
};
TCommandLineValues ReadCommandLine(const std::vector<std::string>& aParams);

// The usage text, line by line.
const std::vector<std::string_view>& UsageLines();
// Writes the usage text to `out` and flushes it.
void WriteUsage(std::FILE* out);
// The parameters ask for the usage text and nothing else ("-?", "-h").
bool OnlyUsageAsked(const std::vector<std::string>& aParams);

class TCommandLine {
 public:
  // What became of the parameters.
  enum class TOutcome {
    NormalStart,  // nothing to compare: no parameters, or not both sides named
    NotFound,     // a script or an alias named does not exist; nothing was run
    Ran,          // a comparison (and update) ran
  };

  TCommandLine(const TShellContext& context, TCompareCommands& commands, std::vector<std::string> aParams,
               std::FILE* usage_out = stdout);

  // False when the program has no parameters; else ParseCommandLine's answer.
  // True: a comparison ran and the program is to end.
  bool CommandLineMode();
  // Reads the parameters, shows the usage when asked, and runs the comparison
  // when both sides are named.
  bool ParseCommandLine();
  // Puts the values into the main window's choices and runs "Compare" or, with
  // Update, "Compare & Update (batch mode)" on the target alias. False (every
  // missing file and unknown alias reported) when a side cannot be found.
  bool RunCommandLine(const std::string& MasterScript, const std::string& TargetScript,
                      const std::string& MasterAlias, bool Update, const std::string& ResultScript,
                      const std::string& TargetAlias);
  // Writes the usage text.
  void ShowUsage();

  TOutcome Outcome() const { return outcome_; }
  bool UsageShown() const { return usage_shown_; }
  // The exit status of a run without a window: the run's result; a normal
  // start that only asked for the usage succeeds, any other is a bad command.
  int ExitStatus() const;

 private:
  TShellContext context_;
  TCompareCommands& commands_;
  std::vector<std::string> params_;
  std::FILE* usage_out_;  // not owned
  TOutcome outcome_ = TOutcome::NormalStart;
  bool run_ok_ = false;
  bool usage_shown_ = false;
  bool only_usage_ = false;  // the parameters asked for the usage and named nothing
};

}  // namespace qln
