// The program's main job measured as a user meets it: `quillon master.sql
// target.sql out.sql` on two generated schemas of N tables (schema_generator.h),
// run as a child process, for Firebird, PostgreSQL, SQL Anywhere, MS SQL and
// ASE scripts (SQL Anywhere and ASE against the Firebird compare of the same
// tables, MS SQL against the PostgreSQL one). Each run is
// timed from start to exit, and its peak memory is the child's maxrss. After
// the benchmarks a summary prints the growth from one N to the next (N grows
// tenfold, so near-linear work shows ratios near 10) and the figures against
// the tools a user would otherwise pick. CPU time (user and system, from the
// same wait4) is printed beside the wall time, since other work on a shared
// machine moves the wall time much more:
// - PostgreSQL scripts: apgdiff on the same pair of files (scripts/bench-setup
//   installs it; without it those rows are skipped);
// - catalogue reads: the project's reader (catalogue_read) on the Firebird
//   database built from the largest script, against `isql-fb -x`; on the
//   PostgreSQL one, against `pg_dump --schema-only` (needs the server that
//   `scripts/db-services` starts: QLN_TEST_PG names it).
// - the command-line path's start: `quillon -?`, best of ten runs.
// Nothing is asserted: the figures are printed.
//
// Environment: QLN_BENCH_DIR (work folder, default /tmp/qln-bench-e2e),
// QLN_BENCH_TABLES (sizes, default "200,2000,20000"), QLN_BENCH_CATALOGUE_TABLES
// (the sizes of the catalogue databases, default "2000,20000"),
// QLN_BENCH_ISQL_MAX_TABLES (the largest of them isql-fb -x is run on, default
// 2000). The Firebird databases are kept in the work folder and built again
// only when their script changed.
//
//   scripts/bench        (builds Release, starts the servers, runs this)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_env.h"
#include "child_process.h"
#include "rtl/text.h"
#include "schema_generator.h"

namespace {

using namespace qln::bench;
using qln::ShellQuoted;
namespace fs = std::filesystem;

const fs::path& WorkDir() {
  static const fs::path dir = BenchWorkDir("/tmp/qln-bench-e2e");
  return dir;
}

std::vector<int> Sizes() { return SizeList("QLN_BENCH_TABLES", "200,2000,20000"); }
std::vector<int> CatalogueSizes() { return SizeList("QLN_BENCH_CATALOGUE_TABLES", "2000,20000"); }
// isql-fb -x grows much faster than linearly with the number of objects (on
// the database of 20,000 tables it had written 1 MB of its 15 after four
// minutes): above this size it is not run.
int IsqlExtractMaxTables() { return std::atoi(Env("QLN_BENCH_ISQL_MAX_TABLES", "2000").c_str()); }

bool CommandExists(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The generated script of one side, written once per run of this program.
std::string ScriptFile(TScriptDialect dialect, int tables, TSchemaSide side) {
  static std::map<std::string, bool> written;
  const std::string name = std::string(DialectName(dialect)) + (side == TSchemaSide::Master ? "-master-" : "-target-") +
                           std::to_string(tables) + ".sql";
  const fs::path file = WorkDir() / name;
  if (!written[name]) {
    std::ofstream(file, std::ios::binary) << GenerateSchemaScript(dialect, tables, side);
    written[name] = true;
  }
  return file.string();
}

double FileMegabytes(const std::string& file) {
  return static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
}

// What each benchmark measured, for the summary: the mean time of its runs and
// the largest peak memory.
struct TFigure {
  double Seconds = 0;
  double CpuSeconds = 0;
  double PeakMegabytes = 0;
};
std::map<std::string, TFigure>& Figures() {
  static std::map<std::string, TFigure> figures;
  return figures;
}

std::string Key(const std::string& what, TScriptDialect dialect, int tables) {
  return what + "/" + DialectName(dialect) + "/" + std::to_string(tables);
}

// Runs aRun once per iteration, as manual time, and files the figures under aKey.
void Measure(benchmark::State& state, const std::string& aKey, const std::function<TChildRun()>& aRun) {
  TFigure figure;
  int runs = 0;
  for (auto _ : state) {
    const TChildRun run = aRun();
    if (run.ExitStatus != 0) {
      state.SkipWithError(run.Failure.c_str());
      return;
    }
    state.SetIterationTime(run.Seconds);
    figure.Seconds += run.Seconds;
    figure.CpuSeconds += run.CpuSeconds;
    figure.PeakMegabytes = std::max(figure.PeakMegabytes, run.PeakMegabytes);
    ++runs;
  }
  figure.Seconds /= std::max(runs, 1);
  figure.CpuSeconds /= std::max(runs, 1);
  state.counters["cpu_s"] = figure.CpuSeconds;
  state.counters["peak_MB"] = figure.PeakMegabytes;
  Figures()[aKey] = figure;
}

// The dialect as the settings store it: its item in the window's list.
int DialectItem(TScriptDialect dialect) {
  switch (dialect) {
    case TScriptDialect::Firebird: return 0;
    case TScriptDialect::SQLAnywhere: return 1;
    case TScriptDialect::MSSQL: return 4;
    case TScriptDialect::PostgreSQL: return 5;
    case TScriptDialect::ASE: return 7;
  }
  return 0;
}

// The settings folder of a quillon run: both sides' dialect, Firebird 3 for
// InterBase/Firebird scripts and MS SQL 2008 for T-SQL ones.
std::map<std::string, std::string> QuillonEnvironment(TScriptDialect dialect) {
  const fs::path home = WorkDir() / (std::string("quillon-") + DialectName(dialect));
  const fs::path config = home / "config";
  fs::create_directories(config / "Tessaly");
  fs::create_directories(home / "data");
  const int item = DialectItem(dialect);
  std::ofstream(config / "Tessaly" / "Quillon.ini")
      << "[Common]\nIBServerVersionItem=10\nMSSQLServerVersionItem=2\n\n[Database]\nDatabaseTypeM=" << item
      << "\nDatabaseTypeT=" << item << "\nExtractFrom_M=1\nExtractFrom_T=1\n";
  return {{"XDG_CONFIG_HOME", config.string()}, {"QLN_DATA_DIR", (home / "data").string()}};
}

void ScriptCompare(benchmark::State& state, TScriptDialect dialect, int tables) {
  const std::string master = ScriptFile(dialect, tables, TSchemaSide::Master);
  const std::string target = ScriptFile(dialect, tables, TSchemaSide::Target);
  const fs::path out = WorkDir() / (std::string("update-") + DialectName(dialect) + "-" + std::to_string(tables) + ".sql");
  const auto environment = QuillonEnvironment(dialect);
  Measure(state, Key("quillon", dialect, tables), [&] {
    fs::remove(out);
    TChildRun run = RunChild({QLN_QUILLON_PROGRAM, master, target, out.string()},
                             (WorkDir() / "quillon.log").string(), environment);
    if (run.ExitStatus == 0 && !fs::exists(out)) {
      run.ExitStatus = -1;
      run.Failure = "quillon wrote no update script";
    }
    return run;
  });
  state.counters["scripts_MB"] = FileMegabytes(master) + FileMegabytes(target);
  if (fs::exists(out)) state.counters["update_KB"] = static_cast<double>(fs::file_size(out)) / 1024.0;
}

// The peer turns its first file into its second, so the target comes first.
void Apgdiff(benchmark::State& state, int tables) {
  if (!CommandExists("apgdiff")) {
    state.SkipWithError("apgdiff is not installed (scripts/bench-setup installs it)");
    return;
  }
  const std::string master = ScriptFile(TScriptDialect::PostgreSQL, tables, TSchemaSide::Master);
  const std::string target = ScriptFile(TScriptDialect::PostgreSQL, tables, TSchemaSide::Target);
  const std::string out = (WorkDir() / ("apgdiff-" + std::to_string(tables) + ".sql")).string();
  Measure(state, Key("apgdiff", TScriptDialect::PostgreSQL, tables),
          [&] { return RunChild({"apgdiff", "--ignore-start-with", target, master}, out); });
}

// The Firebird database of the master script, built by isql-fb (embedded) and
// kept while the script is the same; "" or what went wrong.
std::string FirebirdDatabase(int tables, std::string& aError) {
  const std::string script = ScriptFile(TScriptDialect::Firebird, tables, TSchemaSide::Master);
  const fs::path db = WorkDir() / ("firebird-master-" + std::to_string(tables) + ".fdb");
  const fs::path stamp = db.string() + ".stamp";
  std::ifstream script_in(script, std::ios::binary);
  std::ostringstream text;
  text << script_in.rdbuf();
  const std::string hash = std::to_string(std::hash<std::string>{}(text.str()));
  std::string kept;
  std::getline(std::ifstream(stamp), kept);
  if (fs::exists(db) && kept == hash) return db.string();

  fs::remove(db);
  fs::remove(stamp);
  // The file is made first and its writes made asynchronous, as a DBA loading
  // a large script does: with forced writes every DDL commit waits for the disk.
  const fs::path create = db.string() + ".isql";
  std::ofstream(create, std::ios::binary) << "CREATE DATABASE '" << db.string() << "';\n";
  std::fprintf(stderr, "Building %s with isql-fb...\n", db.c_str());
  const std::string log = (WorkDir() / "isql-build.log").string();
  TChildRun run = RunChild({"isql-fb", "-q", "-user", "SYSDBA", "-bail", "-i", create.string()}, log);
  fs::remove(create);
  if (run.ExitStatus == 0) run = RunChild({"gfix", "-user", "SYSDBA", "-write", "async", db.string()}, log);
  if (run.ExitStatus == 0) run = RunChild({"isql-fb", "-q", "-user", "SYSDBA", "-bail", db.string(), "-i", script}, log);
  if (run.ExitStatus != 0) {
    aError = "building the Firebird database failed: " + run.Failure;
    return {};
  }
  std::fprintf(stderr, "Built in %.1f s\n", run.Seconds);
  std::ofstream(stamp) << hash << "\n";
  return db.string();
}

void FirebirdCatalogue(benchmark::State& state, int tables, bool peer) {
  if (peer && tables > IsqlExtractMaxTables()) {
    state.SkipWithError("isql-fb -x is not run above QLN_BENCH_ISQL_MAX_TABLES tables (it grows faster than linearly)");
    return;
  }
  std::string error;
  const std::string db = FirebirdDatabase(tables, error);
  if (db.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string log = (WorkDir() / (peer ? "isql-extract.sql" : "catalogue-read.log")).string();
  Measure(state, Key(peer ? "isql-fb -x" : "catalogue", TScriptDialect::Firebird, tables), [&] {
    if (peer) return RunChild({"isql-fb", "-x", "-user", "SYSDBA", db}, log);
    return RunChild({QLN_CATALOGUE_READ_PROGRAM, "firebird", db}, log);
  });
}

// The PostgreSQL database of the master script, loaded by psql into a fresh
// database of the test server; "" or what went wrong.
struct TPGServer {
  std::string Host, Port, User;
};
std::string PostgreSQLDatabase(int tables, TPGServer& aServer, std::string& aError) {
  static std::map<int, std::string> built;
  const std::string pg = Env("QLN_TEST_PG");
  if (pg.empty()) {
    aError = "no PostgreSQL server (source scripts/db-services start)";
    return {};
  }
  aServer = {ConninfoValue(pg, "host"), ConninfoValue(pg, "port"), ConninfoValue(pg, "user")};
  const std::string name = "qln_bench_" + std::to_string(tables);
  if (built.contains(tables)) return name;
  const std::string script = ScriptFile(TScriptDialect::PostgreSQL, tables, TSchemaSide::Master);
  const std::string connect = "-h " + ShellQuoted(aServer.Host) + " -p " + aServer.Port + " -U " + ShellQuoted(aServer.User);
  const TChildRun run = RunShell("dropdb --if-exists " + connect + " " + name + " && createdb " + connect + " " + name +
                                     " && psql -q -X -v ON_ERROR_STOP=1 " + connect + " -d " + name + " -f " +
                                     ShellQuoted(script),
                                 (WorkDir() / "psql-build.log").string());
  if (run.ExitStatus != 0) {
    aError = "loading the PostgreSQL database failed: " + run.Failure;
    return {};
  }
  built[tables] = name;
  return name;
}

void PostgreSQLCatalogue(benchmark::State& state, int tables, bool peer) {
  TPGServer server;
  std::string error;
  const std::string db = PostgreSQLDatabase(tables, server, error);
  if (db.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string log = (WorkDir() / (peer ? "pg-dump.sql" : "catalogue-read.log")).string();
  Measure(state, Key(peer ? "pg_dump --schema-only" : "catalogue", TScriptDialect::PostgreSQL, tables), [&] {
    if (peer)
      return RunChild({"pg_dump", "--schema-only", "-h", server.Host, "-p", server.Port, "-U", server.User, db}, log);
    return RunChild({QLN_CATALOGUE_READ_PROGRAM, "postgresql", server.Host, server.Port, server.User, db}, log);
  });
}

// The command-line path's start: `quillon -?` writes the usage text and ends.
// The best of the runs is kept (a start is short enough for the machine's
// other work to decide the mean).
void Usage(benchmark::State& state) {
  TFigure best{1e9, 1e9, 1e9};
  for (auto _ : state) {
    const TChildRun run = RunChild({QLN_QUILLON_PROGRAM, "-?"}, (WorkDir() / "usage.txt").string());
    if (run.ExitStatus != 0) {
      state.SkipWithError(run.Failure.c_str());
      return;
    }
    state.SetIterationTime(run.Seconds);
    best.Seconds = std::min(best.Seconds, run.Seconds);
    best.CpuSeconds = std::min(best.CpuSeconds, run.CpuSeconds);
    best.PeakMegabytes = std::min(best.PeakMegabytes, run.PeakMegabytes);
  }
  state.counters["best_ms"] = best.Seconds * 1000;
  state.counters["peak_MB"] = best.PeakMegabytes;
  Figures()["usage"] = best;
}

// Large runs take long: fewer repetitions there.
int Iterations(int tables) { return tables >= 20000 ? 1 : 3; }

// One benchmark of child runs, timed by the runs themselves.
void Add(const std::string& name, int tables, std::function<void(benchmark::State&)> run) {
  benchmark::RegisterBenchmark((name + "/" + std::to_string(tables)).c_str(), std::move(run))
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(Iterations(tables));
}

void Register() {
  benchmark::RegisterBenchmark("Usage/quillon", Usage)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10);
  for (TScriptDialect dialect : kScriptDialects) {
    for (int n : Sizes()) {
      Add(std::string("ScriptCompare/") + DialectName(dialect), n,
          [dialect, n](benchmark::State& s) { ScriptCompare(s, dialect, n); });
      if (dialect == TScriptDialect::PostgreSQL)
        Add("Apgdiff/postgresql", n, [n](benchmark::State& s) { Apgdiff(s, n); });
    }
  }
  for (int n : CatalogueSizes()) {
    for (bool peer : {false, true})
      Add(peer ? "IsqlExtract/firebird" : "CatalogueRead/firebird", n,
          [n, peer](benchmark::State& s) { FirebirdCatalogue(s, n, peer); });
    for (bool peer : {false, true})
      Add(peer ? "PgDump/postgresql" : "CatalogueRead/postgresql", n,
          [n, peer](benchmark::State& s) { PostgreSQLCatalogue(s, n, peer); });
  }
}

const TFigure* Find(const std::string& key) {
  auto it = Figures().find(key);
  return it == Figures().end() ? nullptr : &it->second;
}

void PrintSummary() {
  if (const TFigure* usage = Find("usage"))
    std::printf("\nquillon -? (best of the runs): %.1f ms, %.1f ms CPU, %.1f MB peak\n",
                usage->Seconds * 1000, usage->CpuSeconds * 1000, usage->PeakMegabytes);
  std::printf("\nScript compare, whole process (quillon master.sql target.sql out.sql):\n");
  std::printf("%-11s %7s %10s %9s %9s %12s %14s\n", "dialect", "tables", "seconds", "CPU s", "peak MB",
              "time growth", "memory growth");
  for (TScriptDialect dialect : kScriptDialects) {
    const TFigure* previous = nullptr;
    int previous_n = 0;
    for (int n : Sizes()) {
      const TFigure* f = Find(Key("quillon", dialect, n));
      if (f == nullptr) continue;
      std::printf("%-11s %7d %10.3f %9.3f %9.1f", DialectName(dialect), n, f->Seconds, f->CpuSeconds, f->PeakMegabytes);
      if (previous != nullptr)
        std::printf(" %7.2f (x%d) %9.2f (x%d)", f->Seconds / previous->Seconds, n / previous_n,
                    f->PeakMegabytes / previous->PeakMegabytes, n / previous_n);
      std::printf("\n");
      previous = f;
      previous_n = n;
    }
  }

  // The dialects measured against another one of the same tables: each
  // should stay within a small factor of it in time and memory.
  std::printf("\nScript compare against another dialect's of the same tables (ratio = dialect / baseline):\n");
  std::printf("%-11s %-11s %7s %9s %11s %10s %9s %11s %10s\n", "dialect", "baseline", "tables", "seconds",
              "baseline s", "time x", "peak MB", "baseline MB", "memory x");
  const struct {
    TScriptDialect Dialect, Baseline;
  } pairs[] = {{TScriptDialect::SQLAnywhere, TScriptDialect::Firebird},
               {TScriptDialect::MSSQL, TScriptDialect::PostgreSQL},
               {TScriptDialect::ASE, TScriptDialect::Firebird}};
  for (const auto& pair : pairs) {
    for (int n : Sizes()) {
      const TFigure* d = Find(Key("quillon", pair.Dialect, n));
      const TFigure* b = Find(Key("quillon", pair.Baseline, n));
      if (d == nullptr || b == nullptr) continue;
      std::printf("%-11s %-11s %7d %9.3f %11.3f %10.2f %9.1f %11.1f %10.2f\n", DialectName(pair.Dialect),
                  DialectName(pair.Baseline), n, d->Seconds, b->Seconds, d->Seconds / b->Seconds, d->PeakMegabytes,
                  b->PeakMegabytes, d->PeakMegabytes / b->PeakMegabytes);
    }
  }

  std::printf("\nPostgreSQL scripts, the same files, against apgdiff:\n");
  std::printf("%7s %11s %11s %12s %13s %11s %11s %13s\n", "tables", "quillon s", "apgdiff s", "apgdiff/qln",
              "CPU apg/qln", "quillon MB", "apgdiff MB", "qln/apgdiff");
  for (int n : Sizes()) {
    const TFigure* q = Find(Key("quillon", TScriptDialect::PostgreSQL, n));
    const TFigure* a = Find(Key("apgdiff", TScriptDialect::PostgreSQL, n));
    if (q == nullptr || a == nullptr) continue;
    std::printf("%7d %11.3f %11.3f %11.1fx %12.1fx %11.1f %11.1f %13.2f\n", n, q->Seconds, a->Seconds,
                a->Seconds / q->Seconds, a->CpuSeconds / q->CpuSeconds, q->PeakMegabytes, a->PeakMegabytes,
                q->PeakMegabytes / a->PeakMegabytes);
  }

  std::printf("\nCatalogue read of the database built from the master script:\n");
  std::printf("%-11s %7s %9s %10s %-22s %8s %8s %11s %11s\n", "dialect", "tables", "reader s", "reader MB", "peer",
              "peer s", "peer MB", "peer/reader", "reader/peer");
  const struct {
    TScriptDialect Dialect;
    const char* Peer;
  } rows[] = {{TScriptDialect::Firebird, "isql-fb -x"}, {TScriptDialect::PostgreSQL, "pg_dump --schema-only"}};
  for (const auto& row : rows) {
    for (int n : CatalogueSizes()) {
      const TFigure* r = Find(Key("catalogue", row.Dialect, n));
      if (r == nullptr) continue;
      std::printf("%-11s %7d %9.3f %10.1f %-22s", DialectName(row.Dialect), n, r->Seconds, r->PeakMegabytes, row.Peer);
      if (const TFigure* p = Find(Key(row.Peer, row.Dialect, n)))
        std::printf(" %8.3f %8.1f %10.2fx %11.2f", p->Seconds, p->PeakMegabytes, p->Seconds / r->Seconds,
                    r->PeakMegabytes / p->PeakMegabytes);
      else
        std::printf(" %8s", "not run");
      std::printf("\n");
    }
  }
  std::printf("(time: peer/reader > 1 means the reader is faster; memory: reader/peer < 1 means it needs less)\n");
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  return 0;
}
