// The PostgreSQL parser on the master script the end-to-end benchmark compares
// (bench/schema_generator: 20,000 tables, about 12 MB): MB/s of a whole run
// into a model, its links included, and the process's peak memory, which
// includes the script's own lines. Beside the Firebird parser's figures
// (ib_parser_bench): the same questions of the other dialect the compare is
// measured on.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/model/objs.h"
#include "parsers/pg/pg_sql_parser.h"
#include "parser_input.h"
#include "schema_generator.h"

namespace {

using namespace qln;

constexpr int kTables = 20000;

const bench::TScriptLines& Script() {
  static const bench::TScriptLines script = [] {
    bench::TScriptLines out;
    out.Add(bench::GenerateSchemaScript(bench::TScriptDialect::PostgreSQL, kTables, bench::TSchemaSide::Master));
    return out;
  }();
  return script;
}

void BM_ParsePostgreSQLScript(benchmark::State& state) {
  const bench::TScriptLines& script = Script();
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
  state.counters["peak_MB"] = bench::OwnPeakMegabytes();
  state.counters["peak_per_script_byte"] = bench::OwnPeakMegabytes() / script_mb;
}
BENCHMARK(BM_ParsePostgreSQLScript)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
