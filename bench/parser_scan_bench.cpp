// Scanner throughput on a generated 50 MB script: symbols per second of the
// framework's scanner with what every SQL dialect adds (terminator, comments).
#include <benchmark/benchmark.h>

#include <string>

#include "parsers/framework/custom_parser.h"

namespace {

using namespace qln;

constexpr TResWordSymb kWords[] = {
    {"CHAR", 30}, {"CREATE", 31}, {"DEFAULT", 32}, {"INTEGER", 33}, {"KEY", 34},
    {"NOT", 35},  {"NULL", 36},   {"PRIMARY", 37}, {"TABLE", 38},   {"VARCHAR", 39},
};

class TBenchParser : public TCustomParser {
 public:
  TBenchParser() : TCustomParser(nullptr, kWords) {}
  // The terminator check goes first; the base scanner runs only when IsTerm returns false.
  void ScanSymbol() override {
    if (!IsTerm()) TCustomParser::ScanSymbol();
  }
  // Both characters must match, so a lone '/' or '-' falls through to the base class.
  bool SkipBlanksAndComments() override {
    if (ch == u'/' && PeekCh() == u'*') {
      ReadBlockComment(comment_);
      return true;
    }
    if (ch == u'-' && PeekCh() == u'-') {
      ReadLineComment(2, comment_);
      return true;
    }
    return TCustomParser::SkipBlanksAndComments();
  }

 private:
  std::string comment_;
};

const std::string& Script() {
  static const std::string script = [] {
    std::string s;
    // The loop stops at the first table that reaches 50 MB, overshooting by less than one table's
    // text, so the extra megabyte spares any reallocation.
    s.reserve(51 * 1024 * 1024);
    for (int i = 0; s.size() < 50u * 1024 * 1024; ++i) {
      const std::string n = std::to_string(i);
      s += "/* table " + n + " */\r\nCREATE TABLE CUSTOMER_" + n + " (\r\n";
      // Adds a two-byte UTF-8 character and doubled quotes: for table 7 the literal reads 'café
      // ''7''', whose value is café '7'.
      s += "  ID INTEGER NOT NULL,\r\n  NAME VARCHAR(40) DEFAULT 'caf\xC3\xA9 ''" + n + "''',\r\n";
      s += "  PRICE NUMERIC(15, 2) DEFAULT 1.5E+3, -- note\r\n";
      s += "  CODE CHAR(3) DEFAULT 'X' NOT NULL,\r\n  PRIMARY KEY (ID)\r\n);\r\n";
    }
    return s;
  }();
  return script;
}

// Loading the text is kept out of the timing, as is building it on the first call; BM_LoadScript
// measures loading by itself.
void BM_ScanScript(benchmark::State& state) {
  TBenchParser p;
  p.UpdateProgress = false;
  std::int64_t symbols = 0;
  for (auto _ : state) {
    state.PauseTiming();
    p.SetText(Script());
    state.ResumeTiming();
    // Sy is tested only after a read, so each pass scans at least one symbol, and the end symbol
    // is counted too.
    do {
      p.NextSymbol();
      ++symbols;
    } while (p.Sy != kSyEOF);
  }
  // kIsRate divides by the timed seconds of the whole run, so symbols must add up over the
  // iterations and not restart in each.
  state.counters["symbols/s"] = benchmark::Counter(static_cast<double>(symbols), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Script().size()));
}
BENCHMARK(BM_ScanScript)->Unit(benchmark::kMillisecond)->Iterations(3);

// Loading alone: UTF-8 to UTF-16 and line breaks to CR LF.
void BM_LoadScript(benchmark::State& state) {
  TBenchParser p;
  for (auto _ : state) p.SetText(Script());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Script().size()));
}
BENCHMARK(BM_LoadScript)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
