// The Firebird service tasks measured against the tool a DBA would otherwise
// run: backup and restore of one database of N rows (default 1,000,000)
// through `TBkpThread` / `TRstThread` in this process, and by `gbak -b` /
// `gbak -c` as child processes, in the same run on the same files. Both sides
// run embedded: the tasks reach the local "service_mgr", whose engine runs in
// this process, and gbak gets a plain file path, so its engine runs in its own
// process; neither goes through a server. Both are verbose (the task's Verbose,
// `gbak -v`), with the same options (the tasks' defaults: backup "ignore limbo,
// no garbage collection" = `-l -g`; restore into a fresh file = `-c`) and the
// same page size (`-p` and the restore task's PageSize). The task's lines go to
// a sink that keeps them; gbak's to a file.
//
// The runs alternate, task first: five backups each, then five restores each
// from the same backup file, each into a fresh file. A task is timed from its
// thread's start to its end (server and database probes included), gbak from
// fork to exit. The medians and their ratio are printed; nothing is asserted.
//
// The table has an integer key, text, NUMERIC, SMALLINT, TIMESTAMP, DATE,
// DOUBLE, BOOLEAN and CHAR columns, two more indexes, a text BLOB on every
// tenth row and a 12 KB binary BLOB on every hundredth. It is built once per
// run by isql-fb (an EXECUTE BLOCK loop, asynchronous writes while it loads,
// forced writes on again before the runs) and removed at the end with the
// backups and restored files.
//
// Environment: QLN_BENCH_DIR (work folder, default /tmp/qln-bench-ibsvc),
// QLN_BENCH_SERVICE_ROWS (default 1000000), QLN_BENCH_PAGE_SIZE (default 8192),
// QLN_BENCH_SERVICE_RUNS (runs of each side, default 5), FIREBIRD_LOCK as for
// every embedded process.
//
//   scripts/bench ib_services_bench   (builds Release, runs this)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "access/drivers/fb_service.h"
#include "app/core/service_tasks.h"
#include "bench_env.h"
#include "child_process.h"

namespace {

using namespace qln;
using namespace qln::bench;
namespace fs = std::filesystem;

const fs::path& WorkDir() {
  static const fs::path dir = BenchWorkDir("/tmp/qln-bench-ibsvc");
  return dir;
}

int Rows() { return std::max(1, std::atoi(Env("QLN_BENCH_SERVICE_ROWS", "1000000").c_str())); }
int PageSize() { return std::atoi(Env("QLN_BENCH_PAGE_SIZE", "8192").c_str()); }
int Runs() { return std::max(1, std::atoi(Env("QLN_BENCH_SERVICE_RUNS", "5").c_str())); }

std::string File(const std::string& name) { return (WorkDir() / name).string(); }
const std::string& Database() {
  static const std::string file = File("source.fdb");
  return file;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

double ProcessCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// ---- The database

std::string CreateScript() {
  return "create database '" + Database() + "' page_size " + std::to_string(PageSize()) +
         " default character set UTF8;\n"
         "create table ROWS_N (ID integer not null primary key, NAME varchar(60), AMOUNT numeric(18,2),\n"
         "  QTY smallint, CREATED timestamp, DUE date, RATE double precision, FLAG boolean, CODE char(8),\n"
         "  NOTE blob sub_type text, DOC blob sub_type binary);\n"
         "create index ROWS_N_NAME on ROWS_N (NAME);\n"
         "create descending index ROWS_N_CREATED on ROWS_N (CREATED);\n"
         "commit;\n";
}

std::string LoadScript() {
  return "set term ^;\n"
         "execute block as declare g integer = 1; begin\n"
         "while (g <= " + std::to_string(Rows()) + ") do begin\n"
         "insert into ROWS_N values (:g, 'customer ' || :g, :g * 1.25, mod(:g, 30000),\n"
         " dateadd(:g second to timestamp '2024-01-01 00:00:00.1234'),\n"
         " dateadd(mod(:g, 3650) day to date '2020-01-01'), :g / 7e0, mod(:g, 3) = 0,\n"
         " lpad(mod(:g, 100000), 8, '0'),\n"
         " iif(mod(:g, 10) = 0, lpad('', 400 + mod(:g, 200), 'note ' || :g || ' '), null),\n"
         " iif(mod(:g, 100) = 0, cast(lpad('', 12000, 'doc ' || :g) as blob sub_type binary), null));\n"
         "g = g + 1; end end^\n"
         "set term ;^\n"
         "commit;\n";
}

// "" or what went wrong.
std::string BuildDatabase() {
  fs::remove(Database());
  const std::string log = File("build.log");
  const std::string create = File("create.sql"), load = File("load.sql");
  std::ofstream(create) << CreateScript();
  std::ofstream(load) << LoadScript();
  std::fprintf(stderr, "Building %s: %d rows, page size %d...\n", Database().c_str(), Rows(), PageSize());
  const std::vector<std::vector<std::string>> steps = {
      {"isql-fb", "-q", "-user", "SYSDBA", "-bail", "-i", create},
      {"gfix", "-user", "SYSDBA", "-write", "async", Database()},
      {"isql-fb", "-q", "-user", "SYSDBA", "-bail", Database(), "-i", load},
      {"gfix", "-user", "SYSDBA", "-write", "sync", Database()},
  };
  for (const auto& step : steps) {
    const TChildRun run = RunChild(step, log);
    if (run.ExitStatus != 0) return "building the database failed: " + run.Failure;
  }
  return {};
}

// ---- One run of each side

struct TRun {
  double Seconds = 0;
  double CpuSeconds = 0;
  int Lines = 0;
  std::string Failure;  // empty when it succeeded
};

// A task started and waited for, as the services page starts one, its lines
// kept by the sink.
TRun RunTask(std::unique_ptr<TSrvThread> task) {
  TRun run;
  std::vector<std::string> lines;  // only the task's thread adds to it, and it is read after wait()
  task->OnTextNotify = [&](TSrvThread&, const std::string& line) { lines.push_back(line); };
  task->dataDb.UserName = "SYSDBA";
  const double cpu = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  task->start();
  task->wait();
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.CpuSeconds = ProcessCpuSeconds() - cpu;
  run.Lines = static_cast<int>(lines.size());
  if (task->ErrFlg) {
    // The lines before the end line name the cause.
    for (std::size_t i = lines.size() > 6 ? lines.size() - 6 : 0; i < lines.size(); ++i)
      run.Failure += lines[i] + "\n";
  }
  return run;
}

TRun TaskBackup(const std::string& backup) {
  auto task = std::make_unique<TBkpThread>(std::make_unique<FbService>());
  task->dataDb.DbPath = Database();
  task->dataDb.BkpFile = backup;
  task->Verbose = true;
  return RunTask(std::move(task));
}

TRun TaskRestore(const std::string& backup, const std::string& target) {
  auto task = std::make_unique<TRstThread>(std::make_unique<FbService>());
  task->dataDb.DbPath = target;
  task->dataDb.RstFile = backup;
  task->PageSize = PageSize();
  task->Verbose = true;
  return RunTask(std::move(task));
}

int CountLines(const std::string& file) {
  std::ifstream in(file);
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

TRun Gbak(const std::vector<std::string>& args) {
  const std::string log = File("gbak.log");
  std::vector<std::string> argv = {"gbak", "-v", "-user", "SYSDBA"};
  argv.insert(argv.end(), args.begin(), args.end());
  const TChildRun child = RunChild(argv, log);
  TRun run{child.Seconds, child.CpuSeconds, CountLines(log), child.Failure};
  return run;
}

TRun GbakBackup(const std::string& backup) {
  fs::remove(backup);
  return Gbak({"-b", "-l", "-g", Database(), backup});
}

TRun GbakRestore(const std::string& backup, const std::string& target) {
  return Gbak({"-c", "-p", std::to_string(PageSize()), backup, target});
}

// ---- The figures

struct TSide {
  std::vector<double> Seconds, Cpu;
  int Lines = 0;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct TFigures {
  TSide Task, Gbak;
  std::string LoadBefore, LoadAfter;
};

std::vector<std::pair<std::string, TFigures>>& Results() {
  static std::vector<std::pair<std::string, TFigures>> results;
  return results;
}

bool EnsureDatabase(benchmark::State& state) {
  static std::string error = BuildDatabase();
  if (!error.empty()) state.SkipWithError(error.c_str());
  return error.empty();
}

// Five runs of each, alternating; each one's files made fresh.
void Measure(benchmark::State& state, bool backup) {
  if (!EnsureDatabase(state)) return;
  const std::string task_backup = File("task.fbk"), gbak_backup = File("gbak.fbk");
  // The restores all read one backup, gbak's, so both sides restore the same bytes.
  if (!backup && !fs::exists(gbak_backup)) {
    if (const TRun run = GbakBackup(gbak_backup); !run.Failure.empty()) {
      state.SkipWithError(run.Failure.c_str());
      return;
    }
  }
  TFigures f;
  f.LoadBefore = LoadAverage();
  auto record = [&](TSide& side, const TRun& run) {
    if (!run.Failure.empty()) {
      state.SkipWithError(run.Failure.c_str());
      return false;
    }
    side.Seconds.push_back(run.Seconds);
    side.Cpu.push_back(run.CpuSeconds);
    side.Lines = run.Lines;
    return true;
  };
  for (auto _ : state) {
    for (int i = 0; i < Runs(); ++i) {
      if (backup) {
        if (!record(f.Task, TaskBackup(task_backup)) || !record(f.Gbak, GbakBackup(gbak_backup))) return;
      } else {
        const std::string task_db = File("task-restored.fdb"), gbak_db = File("gbak-restored.fdb");
        fs::remove(task_db);
        fs::remove(gbak_db);
        if (!record(f.Task, TaskRestore(gbak_backup, task_db)) || !record(f.Gbak, GbakRestore(gbak_backup, gbak_db)))
          return;
      }
    }
    state.SetIterationTime(Median(f.Task.Seconds));
  }
  f.LoadAfter = LoadAverage();
  state.counters["gbak_s"] = Median(f.Gbak.Seconds);
  state.counters["ratio"] = Median(f.Task.Seconds) / Median(f.Gbak.Seconds);
  state.counters["task_lines"] = f.Task.Lines;
  state.counters["gbak_lines"] = f.Gbak.Lines;
  Results().emplace_back(backup ? "backup" : "restore", f);
}

void Register() {
  for (bool backup : {true, false})
    benchmark::RegisterBenchmark(
        (std::string("IBServices/") + (backup ? "backup/" : "restore/") + std::to_string(Rows())).c_str(),
        [backup](benchmark::State& s) { Measure(s, backup); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

std::string RunList(const std::vector<double>& v) {
  std::string text;
  char buf[32];
  for (double s : v) {
    std::snprintf(buf, sizeof buf, "%s%.2f", text.empty() ? "" : " ", s);
    text += buf;
  }
  return text;
}

void PrintSummary() {
  std::printf("\nFirebird backup and restore of %d rows, page size %d, verbose, embedded on both sides;"
              " median of %d runs each, alternating (task first):\n",
              Rows(), PageSize(), Runs());
  std::printf("%-8s %8s %8s %8s %8s %10s %6s %6s  %-17s  %s\n", "service", "task s", "CPU s", "gbak s", "CPU s",
              "task/gbak", "lines", "gbak", "load before/after", "runs (task | gbak)");
  for (const auto& [name, f] : Results()) {
    const double task = Median(f.Task.Seconds), gbak = Median(f.Gbak.Seconds);
    std::printf("%-8s %8.2f %8.2f %8.2f %8.2f %10.3f %6d %6d  %s / %s  %s | %s\n", name.c_str(), task,
                Median(f.Task.Cpu), gbak, Median(f.Gbak.Cpu), task / gbak, f.Task.Lines, f.Gbak.Lines,
                f.LoadBefore.c_str(), f.LoadAfter.c_str(), RunList(f.Task.Seconds).c_str(),
                RunList(f.Gbak.Seconds).c_str());
  }
}

// The databases and backups are built again by every run: they go at its end
// (the logs and scripts stay).
void RemoveLargeFiles() {
  std::error_code ignored;
  for (const char* name : {"source.fdb", "task.fbk", "gbak.fbk", "task-restored.fdb", "gbak-restored.fdb"})
    fs::remove(File(name), ignored);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the tasks are QThreads
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  RemoveLargeFiles();
  return 0;
}
