// The PostgreSQL parser on the master script the end-to-end benchmark compares
// (bench/schema_generator: 20,000 tables, about 12 MB): MB/s of a whole run
// into a model, its links included, and the process's peak memory, which
// includes the script's own lines. Beside the Firebird parser's figures
// (ib_parser_bench): the same questions of the other dialect the compare is
// measured on.
#include <benchmark/benchmark.h>

#include "parsers/pg/pg_sql_parser.h"
#include "parser_bench.h"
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
  bench::MeasureParses<TPGSQLParser>(state, Script(), TDatabaseType::dbPostgreSQL, [](TPGSQLParser&) {});
}
BENCHMARK(BM_ParsePostgreSQLScript)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
