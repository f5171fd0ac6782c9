// What the parser benchmarks share: a script held as the readers hand it to a
// parser (its lines, once: the process's peak counts the script's own bytes
// too), and the measuring loop that parses it into a model again and again.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/objs.h"

namespace qln::bench {

struct TScriptLines {
  std::vector<std::string> Lines;  // without their line breaks
  std::size_t Bytes = 0;           // of the texts added, line breaks included
  // Appends a text's lines: a LF or a CR LF ends one; what follows the last
  // break is a line of its own.
  void Add(std::string_view text) {
    Bytes += text.size();
    std::size_t start = 0;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', start)) {
      const std::size_t end = at > start && text[at - 1] == '\r' ? at - 1 : at;
      Lines.emplace_back(text.substr(start, end - start));
      start = at + 1;
    }
    if (start < text.size()) Lines.emplace_back(text.substr(start));
  }
};

// The peak resident memory of this process so far, in MB.
inline double OwnPeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Each iteration reads `script` into a fresh model of the dialect `db` as a
// script reader does (the parse, then the links); `configure(parser)` sets a
// parser up first. Files MB/s of the run, the script's MB, the tables read,
// the process's peak and the peak per byte of script.
template <typename TParser, typename TConfigure>
void MeasureParses(benchmark::State& state, const TScriptLines& script, TDatabaseType db, TConfigure configure) {
  std::int64_t tables = 0;
  for (auto _ : state) {
    TObjs model;
    model.SetDatabaseType(db);
    TParser parser(nullptr);
    parser.UpdateProgress = false;
    configure(parser);
    parser.ParseScript(script.Lines, &model);
    parser.Link_Depend();
    tables = model.Tbl.Count();
    if (parser.MsgManager().IsErr()) state.SkipWithError(parser.MsgManager().ErrSummary().c_str());
  }
  const double script_mb = static_cast<double>(script.Bytes) / (1024.0 * 1024.0);
  const double peak_mb = OwnPeakMegabytes();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(script.Bytes));
  state.counters["script_MB"] = script_mb;
  state.counters["tables"] = static_cast<double>(tables);
  state.counters["peak_MB"] = peak_mb;
  state.counters["peak_per_script_byte"] = peak_mb / script_mb;
}

}  // namespace qln::bench
