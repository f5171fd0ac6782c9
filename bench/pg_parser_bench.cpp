// The PostgreSQL parser on the master script the end-to-end benchmark compares
// (bench/schema_generator: 20,000 tables, about 12 MB): MB/s of a whole run
// into a model, its links included, and the process's peak memory: read from
// its file, as the PostgreSQL script reader reads a script, the same file with
// its keys unnamed, and from its lines held beside the parse. Beside the Firebird parser's figures
// (ib_parser_bench): the same questions of the other dialect the compare is
// measured on.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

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

// The same script as a person often writes it: its keys and checks without
// names, so the parser gives each the name the server would choose.
const bench::TScriptFile& UnnamedKeysFile() {
  static bench::TScriptFile file("qln-pg-parser-bench-unnamed");
  [[maybe_unused]] static const bool written = [] {
    std::string script = GeneratedScript();
    constexpr std::string_view kWord = "CONSTRAINT ";
    std::string out;
    out.reserve(script.size());
    std::size_t from = 0;
    for (std::size_t at = script.find(kWord); at != std::string::npos; at = script.find(kWord, from)) {
      out.append(script, from, at - from);
      const std::size_t name_end = script.find(' ', at + kWord.size());
      from = name_end == std::string::npos ? script.size() : name_end + 1;
    }
    out.append(script, from);
    file.Add(out);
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

// Keys without names: each asks whether the name the server would give it
// is taken in the schema.
void BM_ParsePostgreSQLUnnamedKeysFile(benchmark::State& state) {
  bench::MeasureFileParses<TPGSQLParser>(state, UnnamedKeysFile(), TDatabaseType::dbPostgreSQL,
                                         [](TPGSQLParser&) {});
}
BENCHMARK(BM_ParsePostgreSQLUnnamedKeysFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The script's lines handed over, held by the process beside the parse.
void BM_ParsePostgreSQLScript(benchmark::State& state) {
  bench::MeasureParses<TPGSQLParser>(state, ScriptLines(), TDatabaseType::dbPostgreSQL, [](TPGSQLParser&) {});
}
BENCHMARK(BM_ParsePostgreSQLScript)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
