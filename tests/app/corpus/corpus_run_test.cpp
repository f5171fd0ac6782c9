// The corpus run: every schema pair of the shared corpus taken end to end
// through the quillon program, as a user would. Each side is built into a real
// database by the server's own client, then the routes are checked apart:
//   databases: two aliases, "quillon -mdb:M -tdb:T -u -r:out.sql"; the schemas
//              are then equal and a second run finds nothing to do;
//   scripts:   "quillon master.sql target.sql out.sql", the script run on a
//              fresh copy of the target by the project's executor;
//   replay:    the databases route's saved script run as it stands by the
//              server's client (isql-fb -i, psql -f, mariadb) on a fresh copy;
//   self:      each side compared with itself, as database and as script,
//              finds nothing to do;
//   own:       each side's script compared with the database built from it,
//              and with the server's dump of that database, either way round,
//              finds nothing to do.
// Pairs the corpus marks as meant to be refused must be refused with a
// message, the target left as it was, and a non-zero exit.
//
// Dialects with no server here (MS SQL, Oracle, ...) are checked at model
// level: their databases, replay and own routes are not runnable; the scripts
// route compares master.sql with target.sql followed by the saved update
// script, which must find nothing to do; self compares each script with itself.
//
// Schemas are equal when the client's own extract of both is (isql-fb -x apart
// from the lines naming the file; pg_dump --schema-only; mariadb-dump
// --no-data). One line per case and route, a summary per dialect;
// known_failures.tsv lists the pairs that do not converge yet, with the
// reason: an unlisted failure fails the test, and so does a listed case that
// passes.
//
// Each dialect's corpus is cut into shards, one test each (its cases by turn:
// the 1st, n+1-th, ... in the first of n shards), so that ctest spreads the
// longest entries of the suite over the machine instead of waiting on one. A
// shard prints the summary of its own cases; the last shard of a dialect to
// end prints the dialect's whole summary as well. Inside a shard the cases run
// in parallel (QLN_CORPUS_JOBS workers shared out among the shards, default
// one for each of QLN_JOBS, else of the machine's cores), every step a child
// process. QLN_CORPUS_RELEASE_BUILD names a release build of the same commit:
// the cases run on its program, and every QLN_CORPUS_SANITIZER_SAMPLE-th one
// (default 5) on this build's, but for its runs that repeat what its other
// runs did (TRun::Repeat), which the release build takes; without it, only
// that sample runs. QLN_CORPUS_ONLY=text runs the cases whose name holds the
// text; QLN_CORPUS_KEEP=1 keeps the work folders.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>

#include "access/drivers/fb_session.h"
#include "access/fib/isql_database.h"
#include "access/live_env.h"
#include "access/mysql_dump.h"
#include "app/core/alias_store.h"
#include "app/core/alias_tree.h"
#include "app/core/app_paths.h"
#include "app/core/main_state.h"
#include "app/core/settings_store.h"
#include "rtl/text.h"
#include "test_paths.h"

extern "C" const char* __lsan_default_suppressions();

namespace qln {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNoDifferences = "Comparing: No differences encountered...";
const char* const kRoutes[] = {"databases", "scripts", "replay", "self", "own"};

enum class TVerdict { Pass, Fail, NotRunnable };

struct TRouteResult {
  TVerdict Verdict = TVerdict::NotRunnable;
  std::string Detail;
};

struct TCase {
  std::string Dialect;  // "firebird", "postgresql", "mysql", ...
  std::string Name;     // as the corpus names it: "Category/Name" or the folder
  fs::path Dir;
  std::string NotRunnable;  // why the case cannot run here; empty when it can
  bool ExpectsRefusal = false;
  int Index = 0;
  fs::path Work;
  std::string Program = QLN_PROGRAM, ApplyProgram = QLN_APPLY_PROGRAM;  // the build the case runs on
  // The build of the runs that repeat what the case's other runs already put
  // through the program (the sides swapped, a side with itself, a second look
  // after the update): the release build for a case of the sanitizer sample
  // where there is one, so that the sample's time goes to the runs that read
  // or write something new.
  std::string RepeatProgram = QLN_PROGRAM;
  std::map<std::string, TRouteResult> Routes;
};

fs::path CorpusRoot() {
  return fs::path(testing_live::CorpusDir());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FirstLine(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (!Trim(line).empty()) return Trim(line).substr(0, 300);
  return {};
}

// The first line of a program's output that tells what went wrong.
std::string FirstErrorLine(const std::string& output) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    for (const char* mark : {"Error", "ERROR", "error", "Statement failed", "failed", "Warning"})
      if (line.find(mark) != std::string::npos) return Trim(line).substr(0, 300);
  }
  return FirstLine(output);
}

// The first statement of an update script that changes something.
std::string FirstStatement(const fs::path& script) {
  std::istringstream lines(ReadFile(script));
  for (std::string line; std::getline(lines, line);) {
    const std::string t = Trim(line);
    if (t.empty() || StartsWithText(t, "SET ") || StartsWithText(t, "CONNECT") || StartsWithText(t, "RECONNECT") ||
        StartsWithText(t, "COMMIT") || StartsWithText(t, "USE ") || StartsWithText(t, "--") || StartsWithText(t, "/*"))
      continue;
    return t.substr(0, 300);
  }
  return "(no statement)";
}

// "" when equal; else the first line where the target's extract leaves the master's.
std::string FirstDifference(const std::string& master, const std::string& target) {
  if (master == target) return {};
  const std::vector<std::string> m = SplitLines(master), t = SplitLines(target);
  std::size_t i = 0;
  while (i < m.size() && i < t.size() && m[i] == t[i]) ++i;
  const std::string ml = i < m.size() ? Trim(m[i]) : "(end)", tl = i < t.size() ? Trim(t[i]) : "(end)";
  return "schemas differ at line " + std::to_string(i + 1) + ": master \"" + ml.substr(0, 150) + "\", target \"" +
         tl.substr(0, 150) + "\"";
}

// ---- The known failures: dialect, case, route and reason, tab-separated.
using TKnownFailures = std::map<std::string, std::string>;  // "dialect case route" -> reason

std::string Key(const std::string& dialect, const std::string& name, const std::string& route) {
  return dialect + " " + name + " " + route;
}

TKnownFailures LoadKnownFailures() {
  TKnownFailures known;
  std::ifstream in(QLN_CORPUS_KNOWN_FAILURES);
  for (std::string line; std::getline(in, line);) {
    if (Trim(line).empty() || line.front() == '#') continue;
    std::vector<std::string> f;
    std::stringstream row(line);
    for (std::string field; std::getline(row, field, '\t');) f.push_back(Trim(field));
    if (f.size() >= 4) known[Key(f[0], f[1], f[2])] = f[3];
  }
  return known;
}

// ---- Child processes

struct TChild {
  bool Ok = false;
  std::string Output;
};

// "" when a child ended well, else what it said (never "": a client killed
// without a word is not taken for one that answered).
std::string Unanswered(const TChild& run) {
  if (run.Ok) return {};
  const std::string said = FirstErrorLine(run.Output);
  return said.empty() ? "the client failed and said nothing" : said;
}

// A shell command with its output and error output together. A command still
// running after `limit` is stopped with its process group (TERM, then KILL
// `grace` later) and fails. The runner keeps that limit itself: a `timeout`
// process around each of the corpus's ten thousand children cost a twentieth
// of the corpus's CPU.
TChild Shell(const std::string& command, std::chrono::milliseconds limit = std::chrono::minutes(10),
             std::chrono::milliseconds grace = std::chrono::seconds(10)) {
  using clock = std::chrono::steady_clock;
  TChild child;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    child.Output = "cannot make a pipe for: " + command;
    return child;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files, out[1], STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);  // its own group, to stop it whole
  posix_spawnattr_setpgroup(&attributes, 0);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, "/bin/sh", &files, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    child.Output = "cannot start a shell for: " + command;
    return child;
  }
  auto deadline = clock::now() + limit;
  bool stopped = false;
  const auto stop_when_due = [&] {
    if (clock::now() < deadline) return;
    ::kill(-pid, stopped ? SIGKILL : SIGTERM);
    deadline = clock::now() + grace;
    stopped = true;
  };
  for (bool open = true; open;) {
    pollfd ready{out[0], POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (::poll(&ready, 1, static_cast<int>(std::max<long long>(0, left))) > 0) {
      char buffer[8192];
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n > 0) child.Output.append(buffer, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) open = false;
    }
    stop_when_due();
  }
  ::close(out[0]);
  // Its output closed: the shell ends now, unless something kept it running.
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    stop_when_due();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (stopped) child.Output += "\n(stopped: still running at its time limit)";
  child.Ok = !stopped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return child;
}

// One program with its arguments and redirections, as Shell runs a command:
// the shell hands its process over to the program instead of waiting on it,
// one process fewer for each of the corpus's ten thousand children.
TChild RunProgram(const std::string& program) {
  return Shell("exec " + program);
}

// The program as a user starts it from a terminal in the case's folder, with
// the settings and alias file of that folder.
enum class TRun { New, Repeat };

TChild Quillon(const TCase& c, const std::vector<std::string>& args, TRun run = TRun::New) {
  // The leak checker's suppressions for the program's runs, a file for as
  // long as this process runs.
  struct TSuppressions {
    fs::path File = fs::path(testing_live::FirebirdDir()) / ("corpus-lsan-" + std::to_string(::getpid()));
    TSuppressions() { std::ofstream(File) << __lsan_default_suppressions(); }
    ~TSuppressions() {
      std::error_code ignored;
      fs::remove(File, ignored);
    }
  };
  static const TSuppressions lsan;
  const std::string suppressions = lsan.File.string();
  const std::string asan = testing_live::Env("ASAN_OPTIONS");
  std::string command =
      "env -C " + ShellQuoted(c.Work.string()) + " -u DISPLAY -u QT_QPA_PLATFORM" +
      " XDG_CONFIG_HOME=" + ShellQuoted((c.Work / "config").string()) +
      " QLN_DATA_DIR=" + ShellQuoted((c.Work / "data").string()) + " ASAN_OPTIONS=" +
      ShellQuoted(asan.empty() ? "intercept_tls_get_addr=0" : asan + ":intercept_tls_get_addr=0") +
      " LSAN_OPTIONS=suppressions=" + ShellQuoted(suppressions) + " " +
      ShellQuoted(run == TRun::Repeat ? c.RepeatProgram : c.Program);
  for (const std::string& a : args) command += " " + ShellQuoted(a);
  return RunProgram(command);
}

TChild Apply(const TCase& c, const std::string& database, const fs::path& script) {
  return RunProgram(ShellQuoted(c.ApplyProgram) + " " + c.Dialect + " " + ShellQuoted(database) + " " +
                    ShellQuoted(script.string()));
}

// What a client writes on its standard output alone (a dump to save as a
// script); error set to what it said on its error output when it fails.
std::string Output(const TCase& c, const std::string& command, std::string& error) {
  // Files of their own: the two sides of a case are dumped at once.
  static std::atomic<unsigned> runs{0};
  const std::string run_name = "client-" + std::to_string(runs++);
  const fs::path out = c.Work / (run_name + ".out"), err = c.Work / (run_name + ".err");
  const TChild run =
      RunProgram(command + " > " + ShellQuoted(out.string()) + " 2> " + ShellQuoted(err.string()));
  std::string text = ReadFile(out);
  if (!run.Ok) error = FirstLine(command) + " failed: " + FirstErrorLine(ReadFile(err) + run.Output);
  fs::remove(out);
  fs::remove(err);
  return text;
}

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// ---- One dialect's databases, as the runner builds, copies, reads and updates them.

class TDialectRig {
 public:
  virtual ~TDialectRig() = default;
  // Why no database of this dialect can be built here; "" when a server (or
  // the embedded engine) runs. A dialect without one is checked at model level.
  virtual std::string NoServer() const { return {}; }
  // "" when the dialect's server answers its client, else what the client
  // said. Without this a server that is down makes every case not runnable,
  // which the summary counts without failing.
  virtual std::string Unreachable() { return {}; }
  // Builds the side's database from its script; "" or what the client said.
  virtual std::string Build(TCase& c, const std::string& side) = 0;
  // A fresh copy of the target as built, under a name of its own.
  virtual std::string FreshTarget(TCase& c, const std::string& copy) = 0;
  // The schema script of a database as the server's client saves it; error
  // set when the client fails.
  virtual std::string Dump(TCase& c, const std::string& database, std::string& error) = 0;
  // A dump as two dumps are compared: what says nothing of the schema left out.
  virtual std::string Comparable(const std::string& database, const std::string& dump) = 0;
  // The client run on a database with a script as it stands; "" or its first complaint.
  virtual std::string Replay(TCase& c, const std::string& database, const fs::path& script) = 0;
  // The database as the apply program names it.
  virtual std::string ApplyTarget(TCase& c, const std::string& database) = 0;
  virtual void Drop(TCase& /*c*/) {}
  virtual std::string Master(TCase& c) = 0;
  virtual std::string Target(TCase& c) = 0;
  // The alias record of a database of this dialect.
  virtual TDBInfoData Alias(TCase& c, const std::string& database) = 0;
  // The script sides' dialect item and server version items.
  virtual void ScriptSettings(TMainState& state) = 0;
  // What stands between a script and the update script written for it when
  // the two are read as one (a batch end for dialects that need one).
  virtual std::string ScriptJoint() const { return "\n"; }

  // The client's extract of a database's schema, as compared.
  std::string Extract(TCase& c, const std::string& database, std::string& error) {
    return Comparable(database, Dump(c, database, error));
  }
};

// The alias of a database on a server of the run (PostgreSQL, MariaDB).
TDBInfoData ServerAlias(TDatabaseType aDialect, const std::string& aDatabase, const std::string& aHost,
                        const std::string& aPort, const std::string& aUser, std::int32_t aServerVersion) {
  TDBInfoData alias;
  alias.SetDatabaseType(aDialect);
  alias.DbPath = aDatabase;
  alias.HostName = aHost;
  alias.Port = std::atoi(aPort.c_str());
  alias.UserName = aUser;
  alias.ServerVersion = aServerVersion;
  return alias;
}

// Both script sides read as scripts of aDialect.
void ScriptSides(TMainState& aState, TDatabaseType aDialect) {
  aState.Master.DBTypeItem = aState.Target.DBTypeItem = DatabaseTypeToComboIndex(aDialect);
}

class TFirebirdRig : public TDialectRig {
 public:
  // Firebird keeps the source of a default, check or computed column as its
  // author typed it: letter case and runs of blanks outside quotes mean
  // nothing to the server, and a script written from the model cannot keep them.
  static std::string Normalized(const std::string& extract) {
    std::string out;
    char quote = 0;
    for (char ch : extract) {
      if (quote != 0) {
        if (ch == quote) quote = 0;
        out += ch;
      } else if (ch == '\'' || ch == '"') {
        quote = ch;
        out += ch;
      } else if (ch == ' ' || ch == '\t') {
        if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
      } else {
        out += AsciiUpper(ch);
      }
    }
    return ReplaceAll(out, "CHECK (", "CHECK(");
  }

  std::string Build(TCase& c, const std::string& side) override {
    const std::string error = test::BuildDatabaseWithIsql((c.Dir / (side + ".sql")).string(), Path(c, side));
    if (error.empty() && side == "target") fs::copy_file(Path(c, "target"), Path(c, "pristine"));
    if (error.empty()) Hold(c, side);
    return error;
  }
  // A database made and removed again, through the tests' server where one is named.
  std::string Unreachable() override {
    const fs::path probe =
        fs::path(testing_live::FirebirdDir()) / ("corpus-probe-" + std::to_string(::getpid()));
    std::ofstream(probe.string() + ".sql") << "COMMIT;\n";
    const std::string error = test::BuildDatabaseWithIsql(probe.string() + ".sql", probe.string() + ".fdb");
    fs::remove(probe.string() + ".sql");
    fs::remove(probe.string() + ".fdb");
    // isql-fb's complaint and its reason are lines apart ("Statement failed,
    // SQLSTATE = 08006", "Unable to complete network request ...").
    return Trim(ReplaceAll(error, "\n", " ")).substr(0, 300);
  }
  // The update script names the target's file in its CONNECT: its replay
  // runs on the target as built, put back in its place.
  std::string FreshTarget(TCase& c, const std::string& copy) override {
    const std::string name = copy == "replay" ? "target" : copy;
    LetGo(c, name);  // the server must not have the file open while it is replaced
    fs::copy_file(Path(c, "pristine"), Path(c, name), fs::copy_options::overwrite_existing);
    Hold(c, name);
    return Database(c, name);
  }
  void Drop(TCase& c) override {
    decltype(held_)::node_type case_held;
    {
      std::lock_guard lock(held_mutex_);
      case_held = held_.extract(&c);
    }
  }  // detached here, outside the lock, as in LetGo
  std::string Dump(TCase& c, const std::string& database, std::string& error) override {
    return Output(c, test::kIsql + " -x " + ShellQuoted(database), error);
  }
  std::string Comparable(const std::string& database, const std::string& dump) override {
    return Normalized(test::ComparableMetadataExtract(database, dump));
  }
  std::string Replay(TCase&, const std::string& database, const fs::path& script) override {
    const TChild run =
        RunProgram(test::kIsql + " -bail " + ShellQuoted(database) + " -i " + ShellQuoted(script.string()));
    // isql reports a failed statement on its error output and, with -bail, stops there.
    if (run.Ok && !Has(run.Output, "Statement failed") && !Has(run.Output, "SQLSTATE")) return {};
    // The failure's lines after its SQLSTATE, and the line of the script.
    std::string complaint;
    bool in_failure = false;
    std::istringstream lines(run.Output);
    for (std::string line; std::getline(lines, line);) {
      if (Has(line, "Statement failed")) in_failure = true;
      else if (in_failure) complaint += (complaint.empty() ? "" : " ") + Trim(line);
      if (in_failure && Has(line, "line ")) break;
    }
    return complaint.empty() ? FirstErrorLine(run.Output) : complaint.substr(0, 400);
  }
  std::string ApplyTarget(TCase&, const std::string& database) override { return database; }
  std::string Master(TCase& c) override { return Database(c, "master"); }
  std::string Target(TCase& c) override { return Database(c, "target"); }
  TDBInfoData Alias(TCase&, const std::string& database) override {
    TDBInfoData alias;
    alias.DbPath = database;
    alias.UserName = "SYSDBA";
    alias.Password = "masterkey";
    alias.ServerVersion = static_cast<std::int32_t>(TIBSQLServerVersionType::st_Firebird_30);
    return alias;
  }
  void ScriptSettings(TMainState& state) override {
    state.IBServerVersionItem = static_cast<int>(TIBSQLServerVersionType::st_Firebird_30);
    ScriptSides(state, TDatabaseType::dbInterBase);
  }

 private:
  // A case's databases stay attached from here while it runs, so that the
  // server opens each file once instead of at every one of the case's dozen
  // runs of the program and isql-fb (an opening costs the server about as
  // much as a run's whole catalogue read). Only through a server: a file held
  // by the embedded engine here would be closed to every other process. A
  // database that cannot be held is opened at each run as before.
  void Hold(const TCase& c, const std::string& name) {
    if (testing_live::Env("QLN_TEST_FB_SERVER").empty()) return;
    std::unique_ptr<FbSession> session;
    try {
      session = FbSession::Attach({Database(c, name), "SYSDBA", "masterkey", "", "", 3});
    } catch (const std::exception&) {
      return;
    }
    std::lock_guard lock(held_mutex_);
    held_[&c][name] = std::move(session);
  }
  void LetGo(const TCase& c, const std::string& name) {
    std::unique_ptr<FbSession> session;
    {
      std::lock_guard lock(held_mutex_);
      if (auto it = held_.find(&c); it != held_.end())
        if (auto node = it->second.extract(name)) session = std::move(node.mapped());
    }
  }  // detached here, outside the lock

  static std::string Path(const TCase& c, const std::string& name) { return (c.Work / (name + ".fdb")).string(); }
  // The file as isql-fb and the program's aliases name it: through the tests'
  // Firebird server where one runs (see testing_live::FirebirdServed).
  static std::string Database(const TCase& c, const std::string& name) {
    return testing_live::FirebirdServed(Path(c, name));
  }

  std::mutex held_mutex_;  // the workers share the rig
  std::map<const TCase*, std::map<std::string, std::unique_ptr<FbSession>>> held_;
};

class TPostgreSQLRig : public TDialectRig {
 public:
  TPostgreSQLRig() {
    const std::string pg = testing_live::Env("QLN_TEST_PG");
    host_ = testing_live::ConninfoValue(pg, "host");
    port_ = testing_live::ConninfoValue(pg, "port");
    user_ = testing_live::ConninfoValue(pg, "user");
  }

  std::string Build(TCase& c, const std::string& side) override {
    const std::string db = Name(c, side);
    if (std::string error = Admin({"drop database if exists " + db + " with (force)", "create database " + db});
        !error.empty())
      return error;
    // As a pg_dump script is restored: what the server refuses is left out
    // (an extension that is there already), the rest is built.
    RunProgram(Client() + " -d " + db + " -f " + ShellQuoted((c.Dir / (side + ".sql")).string()));
    if (side == "target")
      return Admin({"create database " + Name(c, "replay") + " template " + db,
                    "create database " + Name(c, "scripts") + " template " + db});
    return {};
  }
  std::string Unreachable() override {
    return Unanswered(RunProgram(Client() + " -d postgres -c 'select 1'"));
  }
  std::string FreshTarget(TCase& c, const std::string& copy) override { return Name(c, copy); }
  std::string Dump(TCase& c, const std::string& database, std::string& error) override {
    return Output(c, "pg_dump -h " + host_ + " -p " + port_ + " -U " + user_ + " --schema-only -d " + database,
                  error);
  }
  std::string Comparable(const std::string&, const std::string& dump) override {
    std::string out;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);)
      // The dump's own date stamps and the random key of its \restrict guard say nothing of the schema.
      if (!StartsWithText(line, "-- Dumped") && !StartsWithText(line, "\\restrict") &&
          !StartsWithText(line, "\\unrestrict"))
        out += line + "\n";
    return out;
  }
  std::string Replay(TCase&, const std::string& database, const fs::path& script) override {
    const TChild run =
        RunProgram(Client() + " -v ON_ERROR_STOP=1 -d " + database + " -f " + ShellQuoted(script.string()));
    return run.Ok ? std::string() : FirstErrorLine(run.Output);
  }
  std::string ApplyTarget(TCase&, const std::string& database) override {
    return "host=" + host_ + " port=" + port_ + " user=" + user_ + " dbname=" + database;
  }
  void Drop(TCase& c) override {
    std::vector<std::string> drops;
    for (const char* db : {"master", "target", "replay", "scripts"})
      drops.push_back("drop database if exists " + Name(c, db) + " with (force)");
    Admin(drops, TOnError::GoOn);
  }
  std::string Master(TCase& c) override { return Name(c, "master"); }
  std::string Target(TCase& c) override { return Name(c, "target"); }
  TDBInfoData Alias(TCase&, const std::string& database) override {
    return ServerAlias(TDatabaseType::dbPostgreSQL, database, host_, port_, user_,
                       static_cast<std::int32_t>(TPGSQLServerVersionType::st_PostgreSQL_9x));
  }
  void ScriptSettings(TMainState& state) override { ScriptSides(state, TDatabaseType::dbPostgreSQL); }

  // The roles the scripts hand objects and rights to exist on the server, as
  // they did where the scripts were dumped.
  void CreateRoles(const std::vector<TCase>& cases) {
    std::set<std::string> roles;
    const std::regex owner(R"re((?:OWNER TO|\bTO|\bFROM)\s+"?([A-Za-z_][A-Za-z0-9_]*)"?\s*;)re", std::regex::icase);
    for (const TCase& c : cases)
      for (const char* side : {"master.sql", "target.sql"}) {
        const std::string text = ReadFile(c.Dir / side);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), owner); it != std::sregex_iterator(); ++it)
          roles.insert(AsciiLower((*it)[1].str()));
      }
    std::vector<std::string> creates;
    for (const std::string& role : roles)
      if (role != "public" && role != user_) creates.push_back("create role " + role);
    // A role another shard made first is there already: the rest are made all the same.
    if (!creates.empty()) Admin(creates, TOnError::GoOn);
  }

 private:
  std::string Client() const { return "psql -X -q -h " + host_ + " -p " + port_ + " -U " + user_; }
  enum class TOnError { Stop, GoOn };
  // Statements run by one client, each in a transaction of its own (CREATE
  // and DROP DATABASE cannot run inside one); "" or the first complaint.
  std::string Admin(const std::vector<std::string>& statements, TOnError on_error = TOnError::Stop) const {
    std::string command = Client() + (on_error == TOnError::Stop ? " -v ON_ERROR_STOP=1" : "") + " -d postgres";
    for (const std::string& sql : statements) command += " -c " + ShellQuoted(sql);
    const TChild run = RunProgram(command);
    return run.Ok ? std::string() : FirstErrorLine(run.Output);
  }
  static std::string Name(const TCase& c, const std::string& side) {
    return "qcorpus_" + std::to_string(::getpid()) + "_" + std::to_string(c.Index) + "_" + side;
  }
  std::string host_, port_, user_;
};

class TMySQLRig : public TDialectRig {
 public:
  TMySQLRig()
      : host_(testing_live::Env("QLN_TEST_MY_HOST")),
        port_(testing_live::Env("QLN_TEST_MY_PORT")),
        user_(testing_live::Env("QLN_TEST_MY_USER")) {}

  // The server has no template databases: the target's copy is built from
  // its script as the target is.
  std::string Build(TCase& c, const std::string& side) override {
    if (std::string error = Load(c, side, side); !error.empty() || side != "target") return error;
    return Load(c, "target", "scripts");
  }
  std::string Unreachable() override { return Unanswered(RunProgram(Client() + " -e 'select 1'")); }
  // The update script names the target's database in its USE: its replay
  // runs on the target as built, made again in its place.
  std::string FreshTarget(TCase& c, const std::string& copy) override {
    if (copy == "replay" && !Load(c, "target", "target").empty()) return {};
    return Name(c, copy == "replay" ? "target" : copy);
  }
  std::string Dump(TCase& c, const std::string& database, std::string& error) override {
    return Output(c,
                  "mariadb-dump --no-data --routines --triggers --events --skip-comments --skip-dump-date " + Args() +
                      " " + database,
                  error);
  }
  std::string Comparable(const std::string&, const std::string& dump) override {
    return test::ComparableMySQLDump(dump);
  }
  std::string Replay(TCase&, const std::string& database, const fs::path& script) override {
    const TChild run = RunProgram(Client() + " " + database + " < " + ShellQuoted(script.string()));
    return run.Ok ? std::string() : FirstErrorLine(run.Output);
  }
  std::string ApplyTarget(TCase&, const std::string& database) override {
    return "host=" + host_ + " port=" + port_ + " user=" + user_ + " dbname=" + database;
  }
  void Drop(TCase& c) override {
    std::string sql;
    for (const char* db : {"master", "target", "scripts"}) sql += "drop database if exists " + Name(c, db) + ";";
    Admin(sql);
  }
  std::string Master(TCase& c) override { return Name(c, "master"); }
  std::string Target(TCase& c) override { return Name(c, "target"); }
  TDBInfoData Alias(TCase&, const std::string& database) override {
    return ServerAlias(TDatabaseType::dbMySQL, database, host_, port_, user_,
                       static_cast<std::int32_t>(TMySQLServerVersionType::st_MySQL_5x));
  }
  void ScriptSettings(TMainState& state) override { ScriptSides(state, TDatabaseType::dbMySQL); }

 private:
  std::string Args() const { return "-h " + host_ + " -P " + port_ + " -u " + user_; }
  // The database `copy` made afresh from the side's script; "" or what the client said.
  // One client run makes the database and loads it: the statements that make it
  // go on the script's first line, so that the client's "at line N" is still
  // the script's line (but before a first line the client reads as its own
  // DELIMITER command, which must begin a line).
  std::string Load(TCase& c, const std::string& side, const std::string& copy) {
    const std::string db = Name(c, copy);
    const std::string script = ReadFile(c.Dir / (side + ".sql"));
    const bool delimiter_first = StartsWithText(Trim(script.substr(0, script.find('\n'))), "delimiter");
    const fs::path load = c.Work / ("load-" + copy + ".sql");
    std::ofstream(load, std::ios::binary)
        << "drop database if exists " << db << "; create database " << db << "; use " << db << ";"
        << (delimiter_first ? "\n" : " ") << script;
    const TChild run = RunProgram(Client() + " < " + ShellQuoted(load.string()));
    fs::remove(load);
    return run.Ok ? std::string() : FirstErrorLine(run.Output);
  }
  // The server's own client, with the character set the program's
  // connections use (the server records it with views, routines and triggers).
  std::string Client() const { return "mariadb --default-character-set=utf8mb4 " + Args(); }
  std::string Admin(const std::string& sql) const {
    const TChild run = RunProgram(Client() + " -e " + ShellQuoted(sql));
    return run.Ok ? std::string() : FirstErrorLine(run.Output);
  }
  static std::string Name(const TCase& c, const std::string& side) {
    return "qcorpus_" + std::to_string(::getpid()) + "_" + std::to_string(c.Index) + "_" + side;
  }
  std::string host_, port_, user_;
};

// A dialect with no server here: only its scripts are read, at model level.
class TScriptOnlyRig : public TDialectRig {
 public:
  TScriptOnlyRig(TDatabaseType dialect, std::string no_server, std::string joint = "\n")
      : dialect_(dialect), no_server_(std::move(no_server)), joint_(std::move(joint)) {}

  std::string NoServer() const override { return no_server_; }
  std::string ScriptJoint() const override { return joint_; }
  void ScriptSettings(TMainState& state) override {
    ScriptSides(state, dialect_);
  }
  // No database is ever built, copied, read or updated.
  std::string Build(TCase&, const std::string&) override { return no_server_; }
  std::string FreshTarget(TCase&, const std::string&) override { return {}; }
  std::string Dump(TCase&, const std::string&, std::string& error) override {
    error = no_server_;
    return {};
  }
  std::string Comparable(const std::string&, const std::string& dump) override { return dump; }
  std::string Replay(TCase&, const std::string&, const fs::path&) override { return no_server_; }
  std::string ApplyTarget(TCase&, const std::string&) override { return {}; }
  std::string Master(TCase&) override { return {}; }
  std::string Target(TCase&) override { return {}; }
  TDBInfoData Alias(TCase&, const std::string&) override {
    TDBInfoData alias;
    alias.SetDatabaseType(dialect_);
    return alias;
  }

 private:
  TDatabaseType dialect_;
  std::string no_server_, joint_;
};

// Runs master on a thread of its own while target runs here; an exception
// either threw reaches the caller once both have ended.
template <typename M, typename T>
void BothSides(M master, T target) {
  auto on_thread = std::async(std::launch::async, std::move(master));
  target();  // should this throw, leaving waits for the thread's end
  on_thread.get();
}

// ---- One case through every route

class TCaseRun {
 public:
  TCaseRun(TCase& c, TDialectRig& rig) : c_(c), rig_(rig) {}

  void Run() {
    if (const std::string no_server = rig_.NoServer(); !no_server.empty()) {
      for (const char* route : {"databases", "replay", "own"}) Set(route, TVerdict::NotRunnable, no_server);
      ScriptsAtModelLevel();
      SelfScripts();
      return;
    }
    // The two sides are built, and then dumped, at once: a client's run is
    // mostly its start, its end and waits on the server, and neither side's
    // run reads the other's database.
    std::string master_build, target_build;
    BothSides([&] { master_build = rig_.Build(c_, "master"); },
              [&] { target_build = rig_.Build(c_, "target"); });
    for (const auto& [side, error] :
         {std::pair{"master", &master_build}, std::pair{"target", &target_build}}) {
      if (!error->empty()) {
        NotRunnable(side + std::string(".sql does not build here: ") + FirstErrorLine(*error));
        return;
      }
    }
    // Each side's dump, taken once before any route changes the target: the
    // master's is what every route must reach, the target's what a refused
    // run must leave, and both are the own route's scripts.
    auto take = [this](TSide& side, const std::string& database) {
      side.Dump = rig_.Dump(c_, database, side.Error);
      side.Schema = rig_.Comparable(database, side.Dump);
    };
    BothSides([&] { take(master_, rig_.Master(c_)); }, [&] { take(target_, rig_.Target(c_)); });
    if (const std::string error = !master_.Error.empty() ? master_.Error : c_.ExpectsRefusal ? target_.Error : "";
        !error.empty()) {
      NotRunnable(error);
      return;
    }
    // Before any route changes the target database.
    Own();
    if (c_.ExpectsRefusal) {
      Refused();
    } else {
      Databases();
      Replay();
      Scripts();
    }
    Self();
  }

 private:
  void Set(const std::string& route, TVerdict verdict, const std::string& detail = {}) {
    c_.Routes[route] = {verdict, detail};
  }
  void NotRunnable(const std::string& reason) {
    for (const char* route : kRoutes) Set(route, TVerdict::NotRunnable, reason);
  }
  // "" when the database's schema is the master's.
  std::string Converged(const std::string& database) {
    std::string error;
    const std::string schema = rig_.Extract(c_, database, error);
    return error.empty() ? FirstDifference(master_.Schema, schema) : error;
  }

  void Databases() {
    const TChild update = Quillon(c_, {"-mdb:M", "-tdb:T", "-u", "-r:out.sql"});
    if (!update.Ok) return Set("databases", TVerdict::Fail, "the update failed: " + FirstErrorLine(update.Output));
    if (const std::string diff = Converged(rig_.Target(c_)); !diff.empty())
      return Set("databases", TVerdict::Fail, diff);
    const TChild again = Quillon(c_, {"-mdb:M", "-tdb:T", "-r:again.sql"}, TRun::Repeat);
    if (!Has(again.Output, kNoDifferences))
      return Set("databases", TVerdict::Fail,
                 "a second run still finds work: " +
                     (again.Ok ? FirstStatement(c_.Work / "again.sql") : FirstErrorLine(again.Output)));
    Set("databases", TVerdict::Pass);
  }

  void Replay() {
    const fs::path script = c_.Work / "out.sql";
    if (!fs::exists(script)) return Set("replay", TVerdict::Fail, "the databases route saved no update script");
    const std::string database = rig_.FreshTarget(c_, "replay");
    if (const std::string error = rig_.Replay(c_, database, script); !error.empty())
      return Set("replay", TVerdict::Fail, error);
    const std::string diff = Converged(database);
    Set("replay", diff.empty() ? TVerdict::Pass : TVerdict::Fail, diff);
  }

  void Scripts() {
    const TChild compare =
        Quillon(c_, {(c_.Dir / "master.sql").string(), (c_.Dir / "target.sql").string(), "scripts.sql"});
    if (!compare.Ok)
      return Set("scripts", TVerdict::Fail, "the compare failed: " + FirstErrorLine(compare.Output));
    const std::string database = rig_.FreshTarget(c_, "scripts");
    const TChild apply = Apply(c_, rig_.ApplyTarget(c_, database), c_.Work / "scripts.sql");
    if (!apply.Ok) return Set("scripts", TVerdict::Fail, "the update failed: " + FirstLine(apply.Output));
    const std::string diff = Converged(database);
    Set("scripts", diff.empty() ? TVerdict::Pass : TVerdict::Fail, diff);
  }

  // The pair cannot be reconciled: the program says so, changes nothing and
  // ends with a non-zero status, from the databases and from the scripts.
  void Refused() {
    const TChild update = Quillon(c_, {"-mdb:M", "-tdb:T", "-u", "-r:out.sql"});
    std::string error;
    const std::string after = rig_.Extract(c_, rig_.Target(c_), error);
    if (update.Ok)
      Set("databases", TVerdict::Fail, "the run was not refused");
    else if (after != target_.Schema)
      Set("databases", TVerdict::Fail, "the refused run changed the target: " + FirstDifference(target_.Schema, after));
    else if (!Has(update.Output, "Error") && !Has(update.Output, "Warning"))
      Set("databases", TVerdict::Fail, "refused without a message");
    else
      Set("databases", TVerdict::Pass);
    const TChild compare =
        Quillon(c_, {(c_.Dir / "master.sql").string(), (c_.Dir / "target.sql").string(), "scripts.sql"});
    if (compare.Ok || (!Has(compare.Output, "Error") && !Has(compare.Output, "Warning")))
      Set("scripts", TVerdict::Fail, "the scripts were not refused with a message");
    else
      Set("scripts", TVerdict::Pass);
    Set("replay", TVerdict::NotRunnable, "the pair is meant to be refused: no script to replay");
  }

  // The master with itself, as database and as script: nothing to do.
  void Self() {
    const TChild run = Quillon(c_, {"-mdb:M", "-tdb:M", "-r:self.sql"}, TRun::Repeat);
    if (!Has(run.Output, kNoDifferences))
      return Set("self", TVerdict::Fail,
                 "the master database with itself: " +
                     (run.Ok ? FirstStatement(c_.Work / "self.sql") : FirstErrorLine(run.Output)));
    SelfScripts();
  }

  // Each script with itself: nothing to do.
  void SelfScripts() {
    for (const char* side : {"master", "target"}) {
      const std::string script = (c_.Dir / (std::string(side) + ".sql")).string();
      if (const std::string work = NothingToDo({script, script, "self.sql"}, "self.sql", TRun::Repeat); !work.empty())
        return Set("self", TVerdict::Fail, "the " + std::string(side) + " script with itself: " + work);
    }
    Set("self", TVerdict::Pass);
  }

  // Each side's script against the database built from it, and against the
  // server's dump of that database, either way round: one schema, nothing to do.
  void Own() {
    for (const auto& [side, alias, taken] :
         {std::tuple{"master", "M", &master_}, std::tuple{"target", "T", &target_}}) {
      const std::string script = (c_.Dir / (std::string(side) + ".sql")).string();
      if (!taken->Error.empty()) return Set("own", TVerdict::Fail, taken->Error);
      const fs::path dump = c_.Work / (std::string(side) + "-dump.sql");
      std::ofstream(dump, std::ios::binary) << taken->Dump;
      const std::tuple<std::string, std::vector<std::string>, TRun> runs[] = {
          {"its database as master", {"-mdb:" + std::string(alias), "-t:" + script, "-r:own.sql"}, TRun::New},
          {"its database as target", {"-m:" + script, "-tdb:" + std::string(alias), "-r:own.sql"}, TRun::Repeat},
          {"its dump as master", {dump.string(), script, "own.sql"}, TRun::New},
          {"its dump as target", {script, dump.string(), "own.sql"}, TRun::Repeat},
      };
      for (const auto& [what, args, run] : runs)
        if (const std::string work = NothingToDo(args, "own.sql", run); !work.empty())
          return Set("own", TVerdict::Fail, "the " + std::string(side) + " script against " + what + ": " + work);
    }
    Set("own", TVerdict::Pass);
  }

  // Without a server: the update script the program writes, read after the
  // target's script as the rest of it, gives the master's model.
  void ScriptsAtModelLevel() {
    const TChild compare =
        Quillon(c_, {(c_.Dir / "master.sql").string(), (c_.Dir / "target.sql").string(), "scripts.sql"});
    if (!compare.Ok)
      return Set("scripts", TVerdict::Fail, "the compare failed: " + FirstErrorLine(compare.Output));
    const fs::path updated = c_.Work / "target-updated.sql";
    std::ofstream(updated, std::ios::binary)
        << ReadFile(c_.Dir / "target.sql") << rig_.ScriptJoint() << ReadFile(c_.Work / "scripts.sql");
    const std::string work = NothingToDo({(c_.Dir / "master.sql").string(), updated.string(), "again.sql"}, "again.sql");
    Set("scripts", work.empty() ? TVerdict::Pass : TVerdict::Fail,
        work.empty() ? std::string() : "the target's script with the update script after it: " + work);
  }

  // "" when the program, run with these arguments, finds nothing to do; else
  // the first statement it would run, or what went wrong.
  std::string NothingToDo(const std::vector<std::string>& args, const std::string& result, TRun how = TRun::New) {
    const TChild run = Quillon(c_, args, how);
    if (Has(run.Output, kNoDifferences)) return {};
    return run.Ok ? FirstStatement(c_.Work / result) : FirstErrorLine(run.Output);
  }

  // A side's database as its client dumped it before any route ran.
  struct TSide {
    std::string Dump, Error, Schema;  // Schema: the dump as two are compared
  };

  TCase& c_;
  TDialectRig& rig_;
  TSide master_, target_;
};

// ---- The cases of the corpus

bool Selected(const std::string& name) {
  const std::string only = testing_live::Env("QLN_CORPUS_ONLY");
  return only.empty() || name.find(only) != std::string::npos;
}

std::vector<TCase> FirebirdCases() {
  std::vector<TCase> cases;
  const fs::path root = CorpusRoot() / "firebird-pairs";
  std::ifstream manifest(root / "MANIFEST.tsv");
  std::string line;
  std::getline(manifest, line);  // the header
  while (std::getline(manifest, line)) {
    std::vector<std::string> f;
    std::stringstream row(line);
    for (std::string field; std::getline(row, field, '\t');) f.push_back(Trim(field));
    if (f.size() < 3) continue;
    TCase c;
    c.Dialect = "firebird";
    c.Name = f[0] + "/" + f[1];
    c.Dir = root / f[0] / f[1];
    c.ExpectsRefusal = f.size() > 3 && !f[3].empty();
    if (f[2] == ">=4.0") c.NotRunnable = "needs Firebird 4.0 or later (MANIFEST >=4.0)";
    if (f[2] == "<=2.5") c.NotRunnable = "written for Firebird 2.5 or earlier (MANIFEST <=2.5)";
    if (Selected(c.Name)) cases.push_back(c);
  }
  return cases;
}

std::vector<TCase> PostgreSQLCases() {
  std::vector<TCase> cases;
  std::vector<fs::path> dirs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(CorpusRoot() / "postgresql-pairs", ec))
    if (entry.is_directory()) dirs.push_back(entry.path());
  std::sort(dirs.begin(), dirs.end());
  for (const fs::path& dir : dirs) {
    TCase c;
    c.Dialect = "postgresql";
    c.Name = dir.filename().string();
    c.Dir = dir;
    if (Selected(c.Name)) cases.push_back(c);
  }
  return cases;
}

// "10.11" against "5.7": version numbers compared part by part.
bool VersionBelow(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string pa, pb;
  while (true) {
    const bool ha = static_cast<bool>(std::getline(sa, pa, '.'));
    const bool hb = static_cast<bool>(std::getline(sb, pb, '.'));
    if (!ha && !hb) return false;
    const int na = ha ? std::atoi(pa.c_str()) : 0, nb = hb ? std::atoi(pb.c_str()) : 0;
    if (na != nb) return na < nb;
  }
}

// The MySQL pairs as MariaDB 10.11 can hold them.
std::vector<TCase> MySQLCases() {
  std::vector<TCase> cases;
  const fs::path root = CorpusRoot() / "mysql-pairs";
  std::ifstream manifest(root / "MANIFEST.tsv");
  std::string line;
  std::getline(manifest, line);  // the header
  while (std::getline(manifest, line)) {
    std::vector<std::string> f;
    std::stringstream row(line);
    for (std::string field; std::getline(row, field, '\t');) f.push_back(Trim(field));
    f.resize(7);  // group, name, flavor, min_version, max_version, expects_error, needs_options
    if (f[1].empty()) continue;
    TCase c;
    c.Dialect = "mysql";
    c.Name = f[0] + "/" + f[1];
    c.Dir = root / f[0] / f[1];
    c.ExpectsRefusal = !f[5].empty();
    if (f[2] == "tidb" || f[2] == "mysql")
      c.NotRunnable = "written for another server (flavor " + f[2] + ")";
    else if (!f[4].empty() && VersionBelow(f[4], "10.11"))
      c.NotRunnable = "written for servers up to " + f[4];
    else if (Has(ReadFile(c.Dir / "master.sql") + ReadFile(c.Dir / "target.sql"), "mysqldef_test"))
      c.NotRunnable = "its scripts name their database (mysqldef_test), which two databases cannot both be";
    if (Selected(c.Name)) cases.push_back(c);
  }
  return cases;
}

// The pairs of a dialect with no server here, read at model level: each
// folder of the groups given that holds a master script, named by its group
// and itself (sakila/pairs/2021-07-to-2022-03 is sakila/2021-07-to-2022-03).
std::vector<TCase> ModelLevelCases(const std::string& dialect, const std::vector<fs::path>& groups) {
  std::vector<TCase> cases;
  std::vector<fs::path> dirs;
  for (const fs::path& group : groups) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(group, ec))
      if (entry.is_directory() && fs::exists(entry.path() / "master.sql")) dirs.push_back(entry.path());
  }
  std::sort(dirs.begin(), dirs.end());
  for (const fs::path& dir : dirs) {
    TCase c;
    c.Dialect = dialect;
    fs::path group = dir.parent_path();
    if (group.filename() == "pairs") group = group.parent_path();
    c.Name = group.filename().string() + "/" + dir.filename().string();
    c.Dir = dir;
    if (Selected(c.Name)) cases.push_back(c);
  }
  return cases;
}

// The workers of a dialect's shards together: QLN_CORPUS_JOBS, else one for
// each core of the run (QLN_JOBS, else the machine's). A worker alone keeps
// less than half a core busy (its steps wait on a server or on their own start
// and end), but ctest runs the shards beside each other and beside the other
// tests: with two workers a core the whole run took more processor time (every
// process start and page fault dearer on a crowded machine) and longer.
int Workers() {
  if (const int n = std::atoi(testing_live::Env("QLN_CORPUS_JOBS").c_str()); n > 0) return n;
  const int cores = std::atoi(testing_live::Env("QLN_JOBS").c_str());
  return cores > 0 ? cores : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The verdicts of a set of cases as the summary line counts them.
struct TTally {
  int Passed[std::size(kRoutes)] = {}, Runnable[std::size(kRoutes)] = {};
  int Cases = 0, NotRunnable = 0, Sanitized = 0;

  void Add(const TCase& c) {
    ++Cases;
    bool ran = false;
    for (std::size_t r = 0; r < std::size(kRoutes); ++r) {
      const TRouteResult& result = c.Routes.at(kRoutes[r]);
      if (result.Verdict == TVerdict::NotRunnable) continue;
      ran = true;
      ++Runnable[r];
      if (result.Verdict == TVerdict::Pass) ++Passed[r];
    }
    // A case of a dialect without a server runs at model level, its database
    // routes alone not runnable: it counts as run.
    if (!ran) ++NotRunnable;
    else if (c.Program == QLN_PROGRAM) ++Sanitized;
  }
  void Add(const TTally& other) {
    for (std::size_t r = 0; r < std::size(kRoutes); ++r) {
      Passed[r] += other.Passed[r];
      Runnable[r] += other.Runnable[r];
    }
    Cases += other.Cases;
    NotRunnable += other.NotRunnable;
    Sanitized += other.Sanitized;
  }
  std::string Line(const std::string& what) const {
    std::string line = what + ":";
    for (std::size_t r = 0; r < std::size(kRoutes); ++r)
      line += std::string(r == 0 ? " " : ", ") + kRoutes[r] + " " + std::to_string(Passed[r]) + "/" +
              std::to_string(Runnable[r]);
    const std::string release = testing_live::Env("QLN_CORPUS_RELEASE_BUILD");
    return line + " (" + std::to_string(Cases) + " cases, " + std::to_string(NotRunnable) + " not runnable, " +
           std::to_string(Sanitized) + " run on this build" + (release.empty() ? "" : ", the rest on " + release) +
           ")";
  }
  // One line of numbers, as a shard leaves its tally for the others.
  std::string Numbers() const {
    std::string out = std::to_string(Cases) + " " + std::to_string(NotRunnable) + " " + std::to_string(Sanitized);
    for (std::size_t r = 0; r < std::size(kRoutes); ++r)
      out += " " + std::to_string(Passed[r]) + " " + std::to_string(Runnable[r]);
    return out;
  }
  static TTally FromNumbers(const std::string& text) {
    TTally t;
    std::istringstream in(text);
    in >> t.Cases >> t.NotRunnable >> t.Sanitized;
    for (std::size_t r = 0; r < std::size(kRoutes); ++r) in >> t.Passed[r] >> t.Runnable[r];
    return t;
  }
};

// One shard of a dialect's corpus per test; the shard is the parameter.
class CorpusRun : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!fs::exists(CorpusRoot())) {
      if (testing_live::RequireLive()) FAIL() << "the corpus is missing: " << CorpusRoot();
      GTEST_SKIP() << "the corpus is missing: " << CorpusRoot();
    }
  }

  // This shard's cases of the dialect's corpus, through every route, judged.
  // The sample of the sanitizer build is taken over the whole corpus, so it
  // is the same however the corpus is cut.
  void RunShard(std::vector<TCase>& cases, TDialectRig& rig, const std::string& dialect, int shards) {
    const int shard = GetParam();
    if (const std::string why = rig.Unreachable(); !why.empty()) {
      if (testing_live::RequireLive()) FAIL() << "the " << dialect << " server does not answer: " << why;
      GTEST_SKIP() << "the " << dialect << " server does not answer: " << why;
    }
    Prepare(cases, rig, dialect, shard, shards);
    std::vector<TCase> mine;
    for (const TCase& c : cases)
      if (InShard(c, shard, shards)) mine.push_back(c);
    RunAll(mine, rig, std::max(1, (Workers() + shards - 1) / shards));
    Judge(mine, cases, dialect, shard, shards);
  }

  static bool InShard(const TCase& c, int shard, int shards) { return (c.Index - 1) % shards == shard; }

  // Each case's folder: its settings (the script sides' dialect and server
  // version, one compare and update per run) and its alias file, M and T.
  void Prepare(std::vector<TCase>& cases, TDialectRig& rig, const std::string& dialect, int shard, int shards) {
    work_ = fs::path(testing_live::FirebirdDir()) / ("corpus-" + dialect + "-" + std::to_string(::getpid()));
    fs::remove_all(work_);
    // With a release build of the same commit beside this one, the corpus runs
    // on it in full and a sample of it runs on this (sanitizer) build: every
    // QLN_CORPUS_SANITIZER_SAMPLE-th case (default 5), its repeated runs
    // (TRun::Repeat) on the release build.
    const std::string release = testing_live::Env("QLN_CORPUS_RELEASE_BUILD");
    const std::string release_program = release.empty() ? "" : (fs::path(release) / "src" / "quillon").string();
    int index = 0, runnable = 0;
    for (TCase& c : cases) {
      c.Index = ++index;
      if (!release.empty()) c.RepeatProgram = release_program;
      if (c.NotRunnable.empty() && !testing_live::InCorpusSample(runnable++)) {
        if (release.empty()) {
          c.NotRunnable = "not in the sample (no release build to run the whole corpus on)";
          sampled_ = true;
        } else {
          c.Program = release_program;
          c.ApplyProgram = (fs::path(release) / "tests" / "qln_apply_update_script").string();
        }
      }
      if (!InShard(c, shard, shards)) continue;
      c.Work = work_ / std::to_string(c.Index);
      fs::create_directories(c.Work / "config" / "Tessaly");
      fs::create_directories(c.Work / "data");
      {
        SettingsStore settings(QString::fromStdString((c.Work / "config" / "Tessaly" / "Quillon.ini").string()));
        TMainState state;
        rig.ScriptSettings(state);
        state.RepeatCompareUpdate = false;
        state.SaveSettings(settings);
        settings.Sync();
      }
      qputenv(kProgramFolderVariable, QFile::encodeName(QString::fromStdString((c.Work / "data").string())));
      TAliasTree tree;
      int id = 0;
      for (const auto& [alias_name, database] :
           {std::pair{"M", rig.Master(c)}, std::pair{"T", rig.Target(c)}}) {
        TDBInfoData alias = rig.Alias(c, database);
        alias.ID = ++id;
        alias.DbAlias = alias.Caption = alias_name;
        tree.Add(nullptr, alias);
      }
      ASSERT_TRUE(TDbManager().SaveAliases(tree));
    }
    qunsetenv(kProgramFolderVariable);
  }

  // Runs every case on the workers, printing each case's lines as it ends.
  void RunAll(std::vector<TCase>& cases, TDialectRig& rig, int workers) {
    std::atomic<std::size_t> next{0};
    std::mutex print;
    const auto work = [&] {
      for (std::size_t i = next++; i < cases.size(); i = next++) {
        TCase& c = cases[i];
        if (c.NotRunnable.empty()) {
          TCaseRun(c, rig).Run();
          rig.Drop(c);
        } else {
          for (const char* route : kRoutes) c.Routes[route] = {TVerdict::NotRunnable, c.NotRunnable};
        }
        std::lock_guard lock(print);
        for (const char* route : kRoutes) {
          const TRouteResult& r = c.Routes[route];
          std::cout << c.Dialect << " " << c.Name << " " << route << ": "
                    << (r.Verdict == TVerdict::Pass   ? "PASS"
                        : r.Verdict == TVerdict::Fail ? "FAIL"
                                                      : "NOT RUNNABLE")
                    << (r.Detail.empty() ? "" : " (" + r.Detail + ")") << "\n";
        }
        std::cout.flush();
        if (testing_live::Env("QLN_CORPUS_KEEP") != "1" && c.Routes["databases"].Verdict != TVerdict::Fail)
          fs::remove_all(c.Work);
      }
    };
    std::vector<std::thread> threads;
    workers = std::min<int>(workers, static_cast<int>(cases.size()));
    for (int i = 0; i < workers; ++i) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
  }

  // The shard's summary line, and the dialect's once its last shard ends:
  // each shard leaves its tally in a folder of the run (the one ctest, or the
  // one program running every shard, is the parent of them all), and the
  // shard that finds every tally there adds them up.
  void Summarize(const TTally& tally, const std::string& dialect, int shard, int shards) {
    if (shards == 1) {
      std::cout << tally.Line(dialect) << "\n";
      return;
    }
    std::cout << tally.Line(dialect + " shard " + std::to_string(shard + 1) + " of " + std::to_string(shards)) << "\n";
    const fs::path folder =
        fs::path(testing_live::FirebirdDir()) / ("corpus-tally-" + std::to_string(::getppid()) + "-" + dialect);
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path mine = folder / (std::to_string(shard) + ".tally");
    std::ofstream(fs::path(mine).concat(".part")) << tally.Numbers() << "\n";
    fs::rename(fs::path(mine).concat(".part"), mine, ec);
    TTally whole;
    for (int s = 0; s < shards; ++s) {
      const std::string numbers = ReadFile(folder / (std::to_string(s) + ".tally"));
      if (numbers.empty()) return;  // a shard still runs, or was not asked for
      whole.Add(TTally::FromNumbers(numbers));
    }
    std::cout << whole.Line(dialect) << "\n";
    fs::remove_all(folder, ec);
  }

  // The summary lines, and the known failures held against this shard's results.
  void Judge(const std::vector<TCase>& mine, const std::vector<TCase>& all, const std::string& dialect, int shard,
             int shards) {
    TTally tally;
    for (const TCase& c : mine) tally.Add(c);
    Summarize(tally, dialect, shard, shards);

    const TKnownFailures known = LoadKnownFailures();
    for (const TCase& c : mine)
      for (const char* route : kRoutes) {
        const TRouteResult& r = c.Routes.at(route);
        const bool listed = known.contains(Key(c.Dialect, c.Name, route));
        if (r.Verdict == TVerdict::Fail && !listed)
          ADD_FAILURE() << c.Dialect << " " << c.Name << " " << route << " fails and is not a known failure: "
                        << r.Detail;
        if (r.Verdict == TVerdict::Pass && listed)
          ADD_FAILURE() << c.Dialect << " " << c.Name << " " << route
                        << " passes now: take it off the known failures";
      }
    // A listed case the corpus no longer has is stale too (only when every
    // case ran; the first shard checks, as every shard lists the whole corpus).
    if (shard != 0 || !testing_live::Env("QLN_CORPUS_ONLY").empty() || sampled_) return;
    std::set<std::string> seen;
    for (const TCase& c : all)
      for (const char* route : kRoutes) seen.insert(Key(c.Dialect, c.Name, route));
    for (const auto& [key, reason] : known)
      if (StartsWithText(key, dialect + " ") && !seen.contains(key))
        ADD_FAILURE() << "a known failure names no case of the corpus: " << key;
  }

  void TearDown() override {
    if (!work_.empty() && testing_live::Env("QLN_CORPUS_KEEP") != "1") fs::remove_all(work_);
  }

  fs::path work_;
  bool sampled_ = false;  // only a sample of the cases ran
};

// The shards per dialect: the servers' corpora are the longest entries of the
// suite, the model-level ones take seconds.
constexpr int kFirebirdShards = 8, kPostgreSQLShards = 6, kMySQLShards = 6;

class FirebirdPairs : public CorpusRun {};
class PostgreSQLPairs : public CorpusRun {};
class MySQLPairs : public CorpusRun {};
class ModelLevelPairs : public CorpusRun {};

TEST_P(FirebirdPairs, Converge) {
  if (!test::IsqlInstalled()) {
    if (testing_live::RequireLive()) FAIL() << "isql-fb is not installed";
    GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
  }
  std::vector<TCase> cases = FirebirdCases();
  ASSERT_FALSE(cases.empty() && testing_live::Env("QLN_CORPUS_ONLY").empty()) << "no Firebird pair in the corpus";
  TFirebirdRig rig;
  RunShard(cases, rig, "firebird", kFirebirdShards);
}

TEST_P(PostgreSQLPairs, Converge) {
  QLN_NEED_SERVER("QLN_TEST_PG");
  std::vector<TCase> cases = PostgreSQLCases();
  ASSERT_FALSE(cases.empty() && testing_live::Env("QLN_CORPUS_ONLY").empty()) << "no PostgreSQL pair in the corpus";
  TPostgreSQLRig rig;
  rig.CreateRoles(cases);
  RunShard(cases, rig, "postgresql", kPostgreSQLShards);
}

TEST_P(MySQLPairs, Converge) {
  QLN_NEED_SERVER("QLN_TEST_MY_HOST");
  std::vector<TCase> cases = MySQLCases();
  ASSERT_FALSE(cases.empty() && testing_live::Env("QLN_CORPUS_ONLY").empty()) << "no MySQL pair in the corpus";
  TMySQLRig rig;
  RunShard(cases, rig, "mysql", kMySQLShards);
}

TEST_P(ModelLevelPairs, OracleConverge) {
  const fs::path root = CorpusRoot() / "oracle-scripts";
  std::vector<TCase> cases = ModelLevelCases(
      "oracle", {root / "oracle-sample-schemas" / "pairs", root / "sakila" / "pairs", root / "camunda-pairs"});
  ASSERT_FALSE(cases.empty() && testing_live::Env("QLN_CORPUS_ONLY").empty()) << "no Oracle pair in the corpus";
  TScriptOnlyRig rig(TDatabaseType::dbOracle, "no Oracle server here");
  RunShard(cases, rig, "oracle", 1);
}

TEST_P(ModelLevelPairs, DB2Converge) {
  const fs::path root = CorpusRoot() / "db2-scripts";
  std::vector<TCase> cases = ModelLevelCases("db2", {root / "sakila" / "pairs", root / "camunda-pairs"});
  ASSERT_FALSE(cases.empty() && testing_live::Env("QLN_CORPUS_ONLY").empty()) << "no DB2 pair in the corpus";
  TScriptOnlyRig rig(TDatabaseType::dbDB2, "no DB2 server here");
  RunShard(cases, rig, "db2", 1);
}

TEST_P(ModelLevelPairs, ASAConverge) {
  std::vector<TCase> cases = ModelLevelCases("asa", {CorpusRoot() / "asa-ranger"});
  ASSERT_FALSE(cases.empty() && testing_live::Env("QLN_CORPUS_ONLY").empty())
      << "no SQL Anywhere pair in the corpus";
  // A target script ends with its last batch (and an exit): the update
  // script read after it begins a batch of its own.
  TScriptOnlyRig rig(TDatabaseType::dbSybaseASA, "no SQL Anywhere server here", "\ngo\n");
  RunShard(cases, rig, "asa", 1);
}

TEST_P(ModelLevelPairs, MSSQLConverge) {
  const fs::path root = CorpusRoot() / "mssql-pairs";
  std::vector<fs::path> groups;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec))
    if (entry.is_directory()) groups.push_back(entry.path());
  std::vector<TCase> cases = ModelLevelCases("mssql", groups);
  ASSERT_FALSE(cases.empty() && testing_live::Env("QLN_CORPUS_ONLY").empty()) << "no MS SQL pair in the corpus";
  // The script sides are read as SQL Server 2008 scripts, the settings'
  // newest; a target script's last batch may lack its GO.
  TScriptOnlyRig rig(TDatabaseType::dbMSSQL, "no SQL Server here", "\nGO\n");
  RunShard(cases, rig, "mssql", 1);
}

TEST_P(ModelLevelPairs, ASEConverge) {
  std::vector<TCase> cases = ModelLevelCases(
      "ase", {CorpusRoot() / "ase-spring-batch", CorpusRoot() / "ase-spring-session", CorpusRoot() / "ase-quartz"});
  ASSERT_FALSE(cases.empty() && testing_live::Env("QLN_CORPUS_ONLY").empty()) << "no Sybase ASE pair in the corpus";
  // A target script may end with ";" and no "go": the update script read
  // after it begins a batch of its own.
  TScriptOnlyRig rig(TDatabaseType::dbSybaseASE, "no Sybase ASE server here", "\ngo\n");
  RunShard(cases, rig, "ase", 1);
}

// The runner's children: status and output kept, and a child that outlives
// its limit stopped, whatever it does with TERM or its output.
TEST(CorpusChildren, ShellReportsAndStopsItsChildren) {
  using namespace std::chrono_literals;
  struct TRow {
    const char* Command;
    bool Ok;
    const char* Said;
  } rows[] = {
      {"echo out; echo err >&2", true, "out\nerr\n"},
      {"echo half; exit 3", false, "half\n"},
      {"sleep 30", false, "(stopped: still running at its time limit)"},
      {"trap '' TERM; sleep 30", false, "(stopped: still running at its time limit)"},  // only KILL ends it
      {"exec >/dev/null 2>&1; sleep 30", false, "(stopped: still running at its time limit)"},  // output closed first
  };
  for (const TRow& row : rows) {
    const auto start = std::chrono::steady_clock::now();
    const TChild run = Shell(row.Command, 300ms, 300ms);
    EXPECT_EQ(run.Ok, row.Ok) << row.Command;
    EXPECT_NE(run.Output.find(row.Said), std::string::npos) << row.Command << ": " << run.Output;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << row.Command;
  }
}

INSTANTIATE_TEST_SUITE_P(Shard, FirebirdPairs, ::testing::Range(0, kFirebirdShards));
INSTANTIATE_TEST_SUITE_P(Shard, PostgreSQLPairs, ::testing::Range(0, kPostgreSQLShards));
INSTANTIATE_TEST_SUITE_P(Shard, MySQLPairs, ::testing::Range(0, kMySQLShards));
INSTANTIATE_TEST_SUITE_P(Whole, ModelLevelPairs, ::testing::Values(0));

}  // namespace
}  // namespace qln
