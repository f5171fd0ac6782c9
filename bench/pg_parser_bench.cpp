// The PostgreSQL parser on the master script the end-to-end benchmark compares
// (bench/schema_generator: 20,000 tables, about 12 MB): MB/s of a whole run
// into a model, its links included, and the process's peak memory, which
// includes the script's own lines. Beside the Firebird parser's figures
// (ib_parser_bench): the same questions of the other dialect the compare is
// measured on.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "core/model/objs.h"
#include "parsers/pg/pg_sql_parser.h"
#include "schema_generator.h"

namespace {

using namespace qln;

constexpr int kTables = 20000;

// The script as the readers hand it to the parser: its lines, held once.
struct TScript {
  std::vector<std::string> Lines;
  std::size_t Bytes = 0;
};

const TScript& Script() {
  static const TScript script = [] {
    const std::string text =
        bench::GenerateSchemaScript(bench::TScriptDialect::PostgreSQL, kTables, bench::TSchemaSide::Master);
    TScript out;
    out.Bytes = text.size();
    std::size_t start = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
      out.Lines.push_back(text.substr(start, at - start));
      start = at + 1;
    }
    if (start < text.size()) out.Lines.push_back(text.substr(start));
    return out;
  }();
  return script;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_ParsePostgreSQLScript(benchmark::State& state) {
  const TScript& script = Script();
  std::int64_t tables = 0;
  for (auto _ : state) {
    TObjs model;
    model.SetDatabaseType(TDatabaseType::dbPostgreSQL);
    TPGSQLParser parser(nullptr);
    parser.UpdateProgress = false;
    parser.ParseScript(script.Lines, &model);
    parser.Link_Depend();
    tables = model.Tbl.Count();
    if (parser.MsgManager().IsErr()) state.SkipWithError(parser.MsgManager().ErrSummary().c_str());
  }
  const double script_mb = static_cast<double>(script.Bytes) / (1024.0 * 1024.0);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(script.Bytes));
  state.counters["script_MB"] = script_mb;
  state.counters["tables"] = static_cast<double>(tables);
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["peak_per_script_byte"] = PeakMegabytes() / script_mb;
}
BENCHMARK(BM_ParsePostgreSQLScript)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
