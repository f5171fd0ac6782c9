// The PostgreSQL parser on the master script the end-to-end benchmark compares
// (bench/schema_generator: 20,000 tables, about 12 MB): MB/s of a whole run
// into a model, its links included, and the process's peak memory: read from
// its file, as the PostgreSQL script reader reads a script, and from its lines
// held beside the parse. Beside the Firebird parser's figures
// (ib_parser_bench): the same questions of the other dialect the compare is
// measured on.
#include <benchmark/benchmark.h>

#include "parsers/pg/pg_sql_parser.h"
#include "parser_bench.h"
#include "schema_generator.h"

namespace {

using namespace qln;

constexpr int kTables = 20000;

std::string GeneratedScript() {
  return bench::GenerateSchemaScript(bench::TScriptDialect::PostgreSQL, kTables, bench::TSchemaSide::Master);
}

// Written once, on first use: the file route's benchmark runs first, before
// the lines below are made; the generated text goes once it is written.
const bench::TScriptFile& ScriptFile() {
  static bench::TScriptFile file("qln-pg-parser-bench");
  [[maybe_unused]] static const bool written = [] {
    file.Add(GeneratedScript());
    return file.Close();
  }();
  return file;
}

const bench::TScriptLines& ScriptLines() {
  static const bench::TScriptLines script = [] {
    bench::TScriptLines out;
    out.Add(GeneratedScript());
    return out;
  }();
  return script;
}

// The route the PostgreSQL script reader takes: the parser reads the file.
void BM_ParsePostgreSQLFile(benchmark::State& state) {
  bench::MeasureFileParses<TPGSQLParser>(state, ScriptFile(), TDatabaseType::dbPostgreSQL, [](TPGSQLParser&) {});
}
BENCHMARK(BM_ParsePostgreSQLFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The script's lines handed over, held by the process beside the parse.
void BM_ParsePostgreSQLScript(benchmark::State& state) {
  bench::MeasureParses<TPGSQLParser>(state, ScriptLines(), TDatabaseType::dbPostgreSQL, [](TPGSQLParser&) {});
}
BENCHMARK(BM_ParsePostgreSQLScript)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
