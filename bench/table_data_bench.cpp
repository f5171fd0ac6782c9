// The table-data comparer measured as a user meets it: `table_data_compare` on
// two tables of N rows (100,000 and 1,000,000) on each server, run as a child
// process (wall time from start to exit, CPU time and peak memory from wait4),
// against what a user would otherwise do: export both tables ordered by key
// with the server's own client, both at once, and compare the files with GNU
// diff. The two run by turns, three times; the best time of each counts.
//
// The tables hold the types of the comparer's live fixture but BLOBs: integer
// key, text, date, timestamp with a fraction, NUMERIC(18,4), double, single,
// boolean. The target differs in 1% of the rows: a third changed, a third on
// the master only, a third on the target only. They are generated inside the
// server (generate_series, MariaDB's seq_1_to_N, a Firebird EXECUTE BLOCK loop)
// and kept between runs: in the server's database "qln_bench_data" while the
// server lives, and as Firebird files in the work folder.
//
// Environment: QLN_BENCH_DIR (work folder, default /tmp/qln-bench-data),
// QLN_BENCH_DATA_ROWS (sizes, default "100000,1000000"), and the servers as
// scripts/db-services exports them (QLN_TEST_PG, QLN_TEST_MY_HOST/PORT/USER,
// FIREBIRD_LOCK). Nothing is asserted: the figures are printed.
//
//   scripts/bench table_data_bench   (builds Release, starts the servers, runs this)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_env.h"
#include "child_process.h"
#include "rtl/text.h"

namespace {

using namespace qln::bench;
using qln::ShellQuoted;
namespace fs = std::filesystem;

const fs::path& WorkDir() {
  static const fs::path dir = BenchWorkDir("/tmp/qln-bench-data");
  return dir;
}

std::vector<int> Sizes() {
  return SizeList("QLN_BENCH_DATA_ROWS", "100000,1000000");
}

enum class TServer { Firebird, PostgreSQL, MariaDB };
const char* ServerName(TServer s) {
  return s == TServer::Firebird ? "firebird" : s == TServer::PostgreSQL ? "postgresql" : "mariadb";
}

constexpr const char* kDatabase = "qln_bench_data";

// Rows g = 1..N; where g is a multiple of 100 the target differs by (g / 100) % 3:
// 0 a changed text, 1 a master row the target lacks, 2 a target row the master lacks.
int MasterRows(int n) {
  int rows = 0;
  for (int g = 1; g <= n; ++g) rows += !(g % 100 == 0 && (g / 100) % 3 == 2);
  return rows;
}
int TargetRows(int n) {
  int rows = 0;
  for (int g = 1; g <= n; ++g) rows += !(g % 100 == 0 && (g / 100) % 3 == 1);
  return rows;
}

std::string Table(bool master, int n) {
  return std::string(master ? "m_" : "t_") + std::to_string(n);
}

// ---- PostgreSQL

struct TServerAddress {
  std::string Host, Port, User;
};

bool PgAddress(TServerAddress& a) {
  const std::string pg = Env("QLN_TEST_PG");
  a = {ConninfoValue(pg, "host"), ConninfoValue(pg, "port"), ConninfoValue(pg, "user")};
  return !pg.empty();
}

std::string Psql(const TServerAddress& a, const std::string& database) {
  return "psql -X -q -v ON_ERROR_STOP=1 -h " + ShellQuoted(a.Host) + " -p " + a.Port + " -U " +
         ShellQuoted(a.User) + " -d " + database;
}

std::string PgTableSQL(bool master, int n) {
  const std::string t = Table(master, n);
  const std::string skip = master ? "2" : "1";
  const std::string txt =
      master ? "'name ' || g"
             : "case when g % 100 = 0 and (g / 100) % 3 = 0 then 'changed ' || g else 'name ' || g end";
  return "drop table if exists " + t + "; create table " + t +
         " (id integer primary key, txt varchar(100), d date, ts timestamp, num numeric(18,4), dbl double "
         "precision, "
         "flt real, flag boolean); insert into " +
         t + " select g, " + txt +
         ", date '2020-01-01' + g % 1000, timestamp '2024-01-01 00:00:00.1234' + g * interval '1 second', g "
         "* 1.2345, "
         "g / 7.0::float8, (g / 3.0)::real, g % 2 = 0 from generate_series(1, " +
         std::to_string(n) + ") g where not (g % 100 = 0 and (g / 100) % 3 = " + skip + "); analyze " + t +
         ";";
}

// ---- MariaDB

bool MyAddress(TServerAddress& a) {
  a = {Env("QLN_TEST_MY_HOST"), Env("QLN_TEST_MY_PORT"), Env("QLN_TEST_MY_USER")};
  return !a.Host.empty();
}

std::string Mariadb(const TServerAddress& a) {
  return "mariadb --no-defaults -h " + ShellQuoted(a.Host) + " -P " + a.Port + " -u " + ShellQuoted(a.User);
}

std::string MyTableSQL(bool master, int n) {
  const std::string t = Table(master, n);
  const std::string skip = master ? "2" : "1";
  const std::string txt = master ? "concat('name ', seq)"
                                 : "if(seq % 100 = 0 and (seq div 100) % 3 = 0, concat('changed ', seq), "
                                   "concat('name ', seq))";
  return "drop table if exists " + t + "; create table " + t +
         " (id int primary key, txt varchar(100), d date, ts datetime(4), num decimal(18,4), dbl double, flt "
         "float, "
         "flag boolean) default charset=utf8mb4; insert into " +
         t + " select seq, " + txt +
         ", date '2020-01-01' + interval (seq % 1000) day, timestamp '2024-01-01 00:00:00.1234' + interval "
         "seq second, "
         "seq * 1.2345, seq / 7e0, seq / 3e0, seq % 2 = 0 from seq_1_to_" +
         std::to_string(n) + " where not (seq % 100 = 0 and (seq div 100) % 3 = " + skip + ");";
}

// ---- Firebird: master and target in files of their own, so that both
// exports run at once (the embedded engine holds a file for one process).

std::string FirebirdFile(bool master, int n) {
  return (WorkDir() / (std::string(master ? "fb-m-" : "fb-t-") + std::to_string(n) + ".fdb")).string();
}

std::string FbTableSQL(bool master, int n) {
  const std::string t = master ? "M" : "T";
  const std::string skip = master ? "2" : "1";
  const std::string txt =
      master ? "'name ' || :g"
             : "iif(mod(:g, 100) = 0 and mod(:g / 100, 3) = 0, 'changed ' || :g, 'name ' || :g)";
  return "create table " + t +
         " (ID integer not null primary key, TXT varchar(100) character set UTF8, D date, TS timestamp, "
         "NUM numeric(18,4), DBL double precision, FLT float, FLAG boolean);\ncommit;\n"
         "set term ^;\nexecute block as declare g integer = 1; begin while (g <= " +
         std::to_string(n) + ") do begin if (not (mod(g, 100) = 0 and mod(g / 100, 3) = " + skip +
         ")) then insert into " + t + " values (:g, " + txt +
         ", dateadd(mod(:g, 1000) day to date '2020-01-01'), dateadd(:g second to timestamp '2024-01-01 "
         "00:00:00.1234'), "
         ":g * 1.2345, :g / 7e0, :g / 3e0, mod(:g, 2) = 0); g = g + 1; end end^\nset term ;^\ncommit;\n";
}

// Builds what is missing; "" or what went wrong.
std::string EnsureTables(TServer server, int n) {
  static std::map<std::string, bool> ready;
  const std::string key = std::string(ServerName(server)) + std::to_string(n);
  if (ready[key]) return {};
  const std::string log = (WorkDir() / "generate.log").string();
  TServerAddress a;
  std::string counts;
  auto expected = std::to_string(MasterRows(n)) + " " + std::to_string(TargetRows(n));
  auto read_counts = [&](const std::string& command) {
    const std::string out = (WorkDir() / "counts.txt").string();
    RunShell(command, out);
    std::ifstream in(out);
    std::string m, t;
    in >> m >> t;
    return m + " " + t;
  };
  std::fprintf(stderr, "Tables of %d rows on %s...\n", n, ServerName(server));
  if (server == TServer::PostgreSQL) {
    if (!PgAddress(a)) return "no PostgreSQL server (source scripts/db-services start)";
    RunShell(Psql(a, "postgres") + " -c " + ShellQuoted(std::string("create database ") + kDatabase), log);
    const std::string count_sql = "select (select count(*) from " + Table(true, n) +
                                  "), (select count(*) from " + Table(false, n) + ")";
    if (read_counts(Psql(a, kDatabase) + " -At -F ' ' -c " + ShellQuoted(count_sql)) != expected) {
      for (bool master : {true, false}) {
        const TChildRun run = RunShell(Psql(a, kDatabase) + " -c " + ShellQuoted(PgTableSQL(master, n)), log);
        if (run.ExitStatus != 0) return "generating the PostgreSQL table failed: " + run.Failure;
      }
    }
  } else if (server == TServer::MariaDB) {
    if (!MyAddress(a)) return "no MariaDB server (source scripts/db-services start)";
    RunShell(Mariadb(a) + " -e " + ShellQuoted(std::string("create database if not exists ") + kDatabase),
             log);
    const std::string count_sql = "select (select count(*) from " + Table(true, n) +
                                  "), (select count(*) from " + Table(false, n) + ")";
    if (read_counts(Mariadb(a) + " -N -B " + kDatabase + " -e " + ShellQuoted(count_sql)) != expected) {
      for (bool master : {true, false}) {
        const TChildRun run =
            RunShell(Mariadb(a) + " " + kDatabase + " -e " + ShellQuoted(MyTableSQL(master, n)), log);
        if (run.ExitStatus != 0) return "generating the MariaDB table failed: " + run.Failure;
      }
    }
  } else {
    for (bool master : {true, false}) {
      const std::string file = FirebirdFile(master, n);
      const std::string stamp = file + ".ready";
      if (fs::exists(file) && fs::exists(stamp)) continue;
      fs::remove(file);
      const std::string script = file + ".sql";
      // Asynchronous writes, as a DBA loading a database sets them.
      std::ofstream(script) << "create database '" << file << "' default character set UTF8;\n"
                            << FbTableSQL(master, n);
      TChildRun run = RunChild({"isql-fb", "-q", "-user", "SYSDBA", "-bail", "-i", script}, log);
      if (run.ExitStatus != 0) return "generating the Firebird table failed: " + run.Failure;
      std::ofstream(stamp) << "ready\n";
    }
  }
  ready[key] = true;
  return {};
}

// ---- The runs

TChildRun RunQuillon(TServer server, int n) {
  const std::string script = (WorkDir() / (std::string("data-") + ServerName(server) + ".sql")).string();
  const std::string log = (WorkDir() / (std::string("quillon-") + ServerName(server) + ".log")).string();
  TServerAddress a;
  if (server == TServer::Firebird)
    return RunChild({QLN_TABLE_DATA_COMPARE_PROGRAM, "firebird", FirebirdFile(true, n),
                     FirebirdFile(false, n), "M", "T", script},
                    log);
  if (server == TServer::PostgreSQL) PgAddress(a);
  if (server == TServer::MariaDB) MyAddress(a);
  return RunChild({QLN_TABLE_DATA_COMPARE_PROGRAM, server == TServer::PostgreSQL ? "postgresql" : "mysql",
                   a.Host, a.Port, a.User, kDatabase, Table(true, n), Table(false, n), script},
                  log);
}

// Both tables exported at once, ordered by key, then compared by diff (which
// ends with 1 when the files differ, as they do).
TChildRun RunPeer(TServer server, int n) {
  const std::string name = ServerName(server);
  const std::string m = (WorkDir() / ("peer-" + name + "-m.txt")).string();
  const std::string t = (WorkDir() / ("peer-" + name + "-t.txt")).string();
  const std::string d = (WorkDir() / ("peer-" + name + "-diff.txt")).string();
  auto export_command = [&](bool master) -> std::string {
    TServerAddress a;
    const std::string out = " > " + ShellQuoted(master ? m : t);
    if (server == TServer::PostgreSQL) {
      PgAddress(a);
      return Psql(a, kDatabase) + " -c " +
             ShellQuoted("COPY (SELECT * FROM " + Table(master, n) + " ORDER BY id) TO STDOUT") + out;
    }
    if (server == TServer::MariaDB) {
      MyAddress(a);
      return Mariadb(a) + " --quick --batch " + kDatabase + " -e " +
             ShellQuoted("select * from " + Table(master, n) + " order by id") + out;
    }
    const std::string select = (WorkDir() / (master ? "select-m.sql" : "select-t.sql")).string();
    std::ofstream(select) << "select * from " << (master ? "M" : "T") << " order by ID;\n";
    return "isql-fb -q -user SYSDBA " + ShellQuoted(FirebirdFile(master, n)) + " -i " + ShellQuoted(select) +
           out;
  };
  const std::string command = export_command(true) + " & m=$!; " + export_command(false) +
                              " & t=$!; wait $m || exit 1; wait $t || exit 1; diff " + ShellQuoted(m) + " " +
                              ShellQuoted(t) + " > " + ShellQuoted(d) + "; test $? -le 1";
  return RunShell(command, (WorkDir() / ("peer-" + name + ".log")).string());
}

struct TFigures {
  double QuillonSeconds = 0, QuillonCpu = 0, QuillonMB = 0;
  double PeerSeconds = 0, PeerCpu = 0, PeerMB = 0;
  std::string Summary;  // the comparer's summary line
};
std::map<std::string, TFigures>& Results() {
  static std::map<std::string, TFigures> results;
  return results;
}

std::string Key(TServer server, int n) {
  return std::string(ServerName(server)) + "/" + std::to_string(n);
}

std::string SummaryLine(TServer server) {
  std::ifstream in(WorkDir() / (std::string("quillon-") + ServerName(server) + ".log"));
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("Equal: ")) return line;
  return "(no summary)";
}

void Compare(benchmark::State& state, TServer server, int n) {
  if (const std::string error = EnsureTables(server, n); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  TFigures f;
  f.QuillonSeconds = f.PeerSeconds = 1e30;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      const TChildRun ours = RunQuillon(server, n);
      if (ours.ExitStatus != 0) {
        state.SkipWithError(ours.Failure.c_str());
        return;
      }
      const TChildRun peer = RunPeer(server, n);
      if (peer.ExitStatus != 0) {
        state.SkipWithError(peer.Failure.c_str());
        return;
      }
      if (ours.Seconds < f.QuillonSeconds) {
        f.QuillonSeconds = ours.Seconds;
        f.QuillonCpu = ours.CpuSeconds;
      }
      if (peer.Seconds < f.PeerSeconds) {
        f.PeerSeconds = peer.Seconds;
        f.PeerCpu = peer.CpuSeconds;
      }
      f.QuillonMB = std::max(f.QuillonMB, ours.PeakMegabytes);
      f.PeerMB = std::max(f.PeerMB, peer.PeakMegabytes);
    }
    state.SetIterationTime(f.QuillonSeconds);
  }
  f.Summary = SummaryLine(server);
  state.counters["peer_s"] = f.PeerSeconds;
  state.counters["ratio"] = f.QuillonSeconds / f.PeerSeconds;
  state.counters["peak_MB"] = f.QuillonMB;
  state.counters["peer_MB"] = f.PeerMB;
  Results()[Key(server, n)] = f;
}

void Register() {
  for (TServer server : {TServer::Firebird, TServer::PostgreSQL, TServer::MariaDB})
    for (int n : Sizes())
      benchmark::RegisterBenchmark(
          (std::string("TableData/") + ServerName(server) + "/" + std::to_string(n)).c_str(),
          [server, n](benchmark::State& s) { Compare(s, server, n); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
}

void PrintSummary() {
  std::printf(
      "\nTable-data comparison, whole process, best of three by turns (peer: both tables exported ordered by"
      " key at once, then diff):\n");
  std::printf("%-11s %9s %10s %8s %8s %8s %12s %11s %9s\n", "server", "rows", "quillon s", "CPU s", "peer s",
              "peer CPU", "quillon/peer", "quillon MB", "peer MB");
  for (TServer server : {TServer::Firebird, TServer::PostgreSQL, TServer::MariaDB}) {
    for (int n : Sizes()) {
      auto it = Results().find(Key(server, n));
      if (it == Results().end()) continue;
      const TFigures& f = it->second;
      std::printf("%-11s %9d %10.2f %8.2f %8.2f %8.2f %12.2f %11.1f %9.1f   %s\n", ServerName(server), n,
                  f.QuillonSeconds, f.QuillonCpu, f.PeerSeconds, f.PeerCpu, f.QuillonSeconds / f.PeerSeconds,
                  f.QuillonMB, f.PeerMB, f.Summary.c_str());
    }
  }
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
