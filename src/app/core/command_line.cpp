/*
 * Reads the program's parameters and, when both sides are named, runs a comparison from them.
 * ReadCommandLine sorts the parameters into plain values; ParseCommandLine decides from these
 * whether there is something to run; RunCommandLine checks files and aliases, writes them into the
 * shared main state and starts the command, which reads its choices from there. The outcome is
 * kept in members, and ExitStatus turns it into the process status afterwards.
 */
#include "app/core/command_line.h"

#include <array>
#include <utility>

#include "access/readers/script_file_names.h"
#include "app/core/alias_tree.h"
#include "app/core/compare_commands.h"
#include "app/core/main_state.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

constexpr std::string_view kMasterScriptNotFound = "File not found (master script):\n";
constexpr std::string_view kTargetScriptNotFound = "File not found (target script):\n";
constexpr std::string_view kMasterAliasNotFound = "Master database (alias): ";
constexpr std::string_view kTargetAliasNotFound = "Target database (alias): ";
constexpr std::string_view kAliasNotFoundEnd = " not found.";

// A parameter that begins with "/" is a switch only in the shape of one;
// otherwise it is an absolute path.
bool HasSwitchShape(std::string_view aParam) {
  const std::string upper = AsciiUpper(aParam);
  if (upper == "/?" || upper == "/H" || upper == "/U") return true;
  // The colon is part of the prefix, so /tmp/a.sql stays a path although it begins like /T:.
  for (std::string_view prefix : {"/M:", "/T:", "/R:", "/MDB:", "/TDB:"})
    if (upper.starts_with(prefix)) return true;
  return false;
}

bool IsSwitch(std::string_view aParam) {
  // front() needs a non-empty parameter; ReadCommandLine skips empty ones first.
  return aParam.front() == '-' || (aParam.front() == '/' && HasSwitchShape(aParam));
}

}  // namespace

std::string DequoteParam(std::string_view aValue) {
  if (aValue.empty() || aValue.front() != '"') return std::string(aValue);
  std::string out;
  // Starts behind the opening quote. For "a""b"c the result is a"b: the pair gives one quote, the
  // next single one ends the value and c is dropped. Without a closing quote the rest is taken.
  for (std::size_t i = 1; i < aValue.size(); ++i) {
    if (aValue[i] != '"') {
      out += aValue[i];
    } else if (i + 1 < aValue.size() && aValue[i + 1] == '"') {
      out += '"';
      ++i;
    } else {
      break;  // the closing quote ends the value
    }
  }
  return out;
}

TCommandLineValues ReadCommandLine(const std::vector<std::string>& aParams) {
  TCommandLineValues v;
  for (const std::string& p : aParams) {
    if (p.empty()) continue;
    if (!IsSwitch(p)) {
      // The first slot still empty takes the value, even if a switch filled an earlier one:
      // -m:a.sql b.sql makes b.sql the target. With all three filled, a further parameter is
      // dropped.
      for (std::string* slot : {&v.MasterScript, &v.TargetScript, &v.ResultScript}) {
        if (slot->empty()) {
          *slot = DequoteParam(p);
          break;
        }
      }
      continue;
    }
    // The length test also makes p[2] and p[4] valid to read.
    if (p.size() > 4) {
      if (p[2] == ':') {
        const std::string value = DequoteParam(std::string_view(p).substr(3));
        switch (AsciiUpper(p[1])) {
          case 'M': v.MasterScript = value; break;
          case 'T': v.TargetScript = value; break;
          case 'R': v.ResultScript = value; break;
          default: break;
        }
      } else if (p[4] == ':') {
        // For -mdb:Prod the word is MDB and the value starts at index 5, giving Prod.
        const std::string word = AsciiUpper(std::string_view(p).substr(1, 3));
        const std::string value = DequoteParam(std::string_view(p).substr(5));
        if (word == "MDB") v.MasterAlias = value;
        if (word == "TDB") v.TargetAlias = value;
      }
    } else if (p.size() == 2) {
      switch (AsciiUpper(p[1])) {
        case '?':
        case 'H': v.UsageAsked = true; break;
        case 'U': v.Update = true; break;
        default: break;
      }
    }
  }
  return v;
}

const std::vector<std::string_view>& UsageLines() {
  static const std::vector<std::string_view> lines{
      "Compare databases.",
      "",
      "Usage:",
      "QUILLON MasterScript.SQL TargetScript.SQL Result.SQL",
      R"(QUILLON -m:MasterScript.SQL -t:TargetScript.SQL -r:"C:\Output script\Result.SQL")",
      R"(QUILLON -mdb:"Master database" -tdb:"Target database" -r:Result.SQL -u)",
      "QUILLON -?",
      "",
      "Command line switches:",
      "-? or -h      - Help",
      "-m:FileName   - Master database Script to compare",
      "-t:FileName   - Target database Script to compare",
      "-mdb:Database - Master database to compare (alias name)",
      "-tdb:Database - Target database to compare (alias name)",
      "-u            - Update target database after compare",
      "-r:FileName   - Result SQL-script filename",
  };
  return lines;
}

TCommandLine::TCommandLine(const TShellContext& context, TCompareCommands& commands,
                           std::vector<std::string> aParams, std::FILE* usage_out)
    : context_(context), commands_(commands), params_(std::move(aParams)), usage_out_(usage_out) {}

bool TCommandLine::CommandLineMode() {
  if (params_.empty()) return false;
  return ParseCommandLine();
}

bool TCommandLine::ParseCommandLine() {
  const TCommandLineValues v = ReadCommandLine(params_);
  // Showing the usage does not end the run: with both sides named as well, the comparison still
  // follows.
  if (v.UsageAsked) ShowUsage();
  // Set before the early returns, since ExitStatus needs it for a normal start.
  only_usage_ = OnlyUsageAsked(params_);
  if (v.MasterScript.empty() && v.MasterAlias.empty()) return false;
  if (v.TargetScript.empty() && v.TargetAlias.empty()) return false;
  // The order of the strings matters: TargetAlias comes last, and a swap of two would still
  // compile.
  return RunCommandLine(v.MasterScript, v.TargetScript, v.MasterAlias, v.Update, v.ResultScript, v.TargetAlias);
}

bool TCommandLine::RunCommandLine(const std::string& MasterScript, const std::string& TargetScript,
                                  const std::string& MasterAlias, bool Update, const std::string& ResultScript,
                                  const std::string& TargetAlias) {
  TMainState& state = context_.State;
  bool failed = false;
  // Both sides are looked at, so every missing name is reported at once.
  const auto choose = [&](TSideChoice& side, const std::string& script, const std::string& alias,
                          std::string_view script_missing, std::string_view alias_missing) {
    // A script wins over an alias given for the same side. The side is set even when the file is
    // missing.
    if (!script.empty()) {
      side.Source = kSourceScript;
      side.ScriptFiles = script;
      if (!IsScriptFile(script)) {
        DefaultShowMessage(std::string(script_missing) + script);
        failed = true;
      }
      return;
    }
    side.Source = kSourceDatabase;
    if (FindAlias(context_.Aliases, alias) != nullptr) {
      side.Alias = alias;
      side.AliasID = 0;  // by name, as the user typed it
    } else {
      DefaultShowMessage(std::string(alias_missing) + alias + std::string(kAliasNotFoundEnd));
      failed = true;
    }
  };
  choose(state.Master, MasterScript, MasterAlias, kMasterScriptNotFound, kMasterAliasNotFound);
  choose(state.Target, TargetScript, TargetAlias, kTargetScriptNotFound, kTargetAliasNotFound);
  // With no result script named, the file already set in the state stays in use.
  if (!ResultScript.empty()) state.UpdateScript = ResultScript;
  if (failed) {
    outcome_ = TOutcome::NotFound;
    return false;
  }
  outcome_ = TOutcome::Ran;
  // Update with a script as the target is refused inside CmdCompareUpdate; that still counts as
  // Ran, and run_ok_ being false gives kExitRunFailed.
  run_ok_ = Update ? commands_.CmdCompareUpdate(ResultScript) : commands_.CmdCompare();
  return true;
}

void WriteUsage(std::FILE* out) {
  std::string text;
  for (std::string_view line : UsageLines()) {
    text += line;
    text += '\n';
  }
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

bool OnlyUsageAsked(const std::vector<std::string>& aParams) {
  TCommandLineValues usage_only;
  usage_only.UsageAsked = true;
  // Another value makes the two differ: -? -u is not usage only. An unknown switch leaves no
  // trace, so -? -x still is.
  return ReadCommandLine(aParams) == usage_only;
}

void TCommandLine::ShowUsage() {
  usage_shown_ = true;
  WriteUsage(usage_out_);
}

int TCommandLine::ExitStatus() const {
  switch (outcome_) {
    case TOutcome::Ran: return run_ok_ ? kExitSuccess : kExitRunFailed;
    case TOutcome::NotFound: return kExitBadCommand;
    case TOutcome::NormalStart: return only_usage_ ? kExitSuccess : kExitBadCommand;
  }
  return kExitBadCommand;
}

}  // namespace qln
