// The InterBase/Firebird parser on a generated 20 MB script of 2,000 tables
// with their keys, checks and indexes, and a view, a procedure and a trigger
// for every tenth table: MB/s of a whole run into a model, and the process's
// peak memory. Read from its file, as the Firebird script reader reads a
// script (the peak holds the parser's text of it and the model), and from its
// lines held beside the parse. The parser the system creates reads every body
// for what it uses; the script parser alone stores the bodies as text, which
// shows what reading them costs.
#include <benchmark/benchmark.h>

#include <string>

#include "parsers/ib/ib_ex_parser.h"
#include "parsers/ib/ib_parser.h"
#include "parser_bench.h"

namespace {

using namespace qln;

constexpr int kTables = 2000;
constexpr std::size_t kScriptBytes = 20u * 1024 * 1024;

std::string Table(int i, int columns) {
  const std::string n = std::to_string(i);
  std::string s = "CREATE TABLE T" + n + " (\r\n  ID INTEGER NOT NULL,\r\n";
  if (i > 0) s += "  PARENT_ID INTEGER,\r\n";
  for (int c = 0; c < columns; ++c) {
    const std::string col = std::to_string(c);
    switch (c % 4) {
      case 0: s += "  NAME_" + col + " VARCHAR(40) CHARACTER SET UTF8 DEFAULT 'name " + col + "' NOT NULL,\r\n"; break;
      case 1: s += "  AMOUNT_" + col + " NUMERIC(15, 2) DEFAULT 0 CHECK (AMOUNT_" + col + " >= 0),\r\n"; break;
      case 2: s += "  CREATED_" + col + " TIMESTAMP DEFAULT CURRENT_TIMESTAMP,\r\n"; break;
      default: s += "  NOTE_" + col + " BLOB SUB_TYPE TEXT SEGMENT SIZE 80, -- a note\r\n"; break;
    }
  }
  s += "  CONSTRAINT PK_T" + n + " PRIMARY KEY (ID)";
  if (i > 0) s += ",\r\n  CONSTRAINT FK_T" + n + " FOREIGN KEY (PARENT_ID) REFERENCES T" + std::to_string(i - 1) + " (ID)";
  s += "\r\n);\r\n";
  s += "CREATE INDEX IX_T" + n + "_NAME ON T" + n + " (NAME_0);\r\n";
  s += "CREATE DESCENDING INDEX IX_T" + n + "_CREATED ON T" + n + " (CREATED_2, ID);\r\n";
  if (i % 10 == 0) {
    s += "CREATE VIEW V" + n + " (ID, NAME) AS SELECT ID, NAME_0 FROM T" + n + " WHERE AMOUNT_1 > 0;\r\n";
    s += "SET TERM ^ ;\r\n";
    s += "CREATE PROCEDURE P" + n + " (X INTEGER) RETURNS (N INTEGER) AS\r\nDECLARE VARIABLE K INTEGER;\r\nBEGIN\r\n"
         "  SELECT COUNT(*) FROM T" + n + " WHERE ID > :X INTO :N;\r\n  K = N * 2;\r\n  SUSPEND;\r\nEND^\r\n";
    s += "CREATE TRIGGER TR" + n + " FOR T" + n + " ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS\r\nBEGIN\r\n"
         "  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G, 1);\r\nEND^\r\n";
    s += "SET TERM ; ^\r\n";
  }
  return s;
}

// The script's pieces, in order, to `out` (lines or a file).
template <typename TOut>
void WriteScript(TOut& out) {
  // As many columns per table as make the whole about 20 MB.
  const std::size_t per_column = (Table(1, 41).size() - Table(1, 1).size()) / 40;
  const int columns = static_cast<int>(kScriptBytes / kTables / per_column);
  out.Add("SET SQL DIALECT 3;\r\nSET NAMES UTF8;\r\nCREATE GENERATOR G;\r\n");
  for (int i = 0; i < kTables; ++i) out.Add(Table(i, columns));
}

// Written once, on first use: the file route's benchmarks run first, before
// the lines below are made.
const bench::TScriptFile& ScriptFile() {
  static bench::TScriptFile file("qln-ib-parser-bench");
  // A file that could not be written is not read: the benchmark says so.
  [[maybe_unused]] static const bool written = [] {
    WriteScript(file);
    return file.Close();
  }();
  return file;
}

const bench::TScriptLines& ScriptLines() {
  static const bench::TScriptLines script = [] {
    bench::TScriptLines out;
    WriteScript(out);
    return out;
  }();
  return script;
}

void ConfigureFirebird30(TIbParser& parser) {
  parser.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
}

// The route the Firebird script reader takes: the parser reads the file.
template <typename TParser>
void BM_ParseFirebirdFile(benchmark::State& state) {
  bench::MeasureFileParses<TParser>(state, ScriptFile(), TDatabaseType::dbInterBase, ConfigureFirebird30);
}
BENCHMARK(BM_ParseFirebirdFile<TIbExParser>)
    ->Name("BM_ParseFirebirdFileAndBodies")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The script's lines handed over, held by the process beside the parse.
template <typename TParser>
void BM_ParseFirebirdScript(benchmark::State& state) {
  bench::MeasureParses<TParser>(state, ScriptLines(), TDatabaseType::dbInterBase, ConfigureFirebird30);
}
BENCHMARK(BM_ParseFirebirdScript<TIbExParser>)
    ->Name("BM_ParseFirebirdScriptAndBodies")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ParseFirebirdScript<TIbParser>)
    ->Name("BM_ParseFirebirdScriptOnly")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
