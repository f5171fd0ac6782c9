// What the parser benchmarks share: a script as a reader hands it to a parser
// (a file the parser reads itself, as the Firebird and PostgreSQL script
// readers do, or its lines, as a reader whose window hands them over does: then
// the process's peak counts the script's own lines too), and the measuring loop
// that reads it into a model again and again.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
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

// A script written to a file of its own in the temporary folder, gone with
// the object. The process holds no copy of it: the parser reads the file.
class TScriptFile {
 public:
  explicit TScriptFile(std::string_view name)
      : path_(std::filesystem::temp_directory_path() /
              (std::string(name) + "-" + std::to_string(getpid()) + ".sql")),
        out_(path_, std::ios::binary | std::ios::trunc) {}
  ~TScriptFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TScriptFile(const TScriptFile&) = delete;
  TScriptFile& operator=(const TScriptFile&) = delete;

  void Add(std::string_view text) {
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    Bytes += text.size();
  }
  // Written out: call before the first read. False when the file could not be written.
  bool Close() {
    out_.close();
    return !out_.fail();
  }
  std::string Path() const { return path_.string(); }

  std::size_t Bytes = 0;

 private:
  std::filesystem::path path_;
  std::ofstream out_;
};

// The peak resident memory of this process so far, in MB.
inline double OwnPeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Each iteration reads a script of `bytes` bytes into a fresh model of the
// dialect `db` as a script reader does: `read(parser, model)`, then the links;
// `configure(parser)` sets a parser up first. Files MB/s of the run, the
// script's MB, the tables read, the process's peak and the peak per byte of
// script. The peak is the process's high-water mark: a benchmark run after
// another reports the larger of the two peaks.
template <typename TParser, typename TRead, typename TConfigure>
void MeasureReads(benchmark::State& state, std::size_t bytes, TDatabaseType db, TRead read, TConfigure configure) {
  std::int64_t tables = 0;
  for (auto _ : state) {
    TObjs model;
    model.SetDatabaseType(db);
    TParser parser(nullptr);
    parser.UpdateProgress = false;
    configure(parser);
    read(parser, model);
    parser.Link_Depend();
    tables = model.Tbl.Count();
    if (parser.MsgManager().IsErr()) state.SkipWithError(parser.MsgManager().ErrSummary().c_str());
  }
  const double script_mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  const double peak_mb = OwnPeakMegabytes();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  state.counters["script_MB"] = script_mb;
  state.counters["tables"] = static_cast<double>(tables);
  state.counters["peak_MB"] = peak_mb;
  state.counters["peak_per_script_byte"] = peak_mb / script_mb;
}

// The script's lines handed to the parser (ParseScript).
template <typename TParser, typename TConfigure>
void MeasureParses(benchmark::State& state, const TScriptLines& script, TDatabaseType db, TConfigure configure) {
  MeasureReads<TParser>(
      state, script.Bytes, db, [&](TParser& parser, TObjs& model) { parser.ParseScript(script.Lines, &model); },
      configure);
}

// The script's file read by the parser (ParseFile).
template <typename TParser, typename TConfigure>
void MeasureFileParses(benchmark::State& state, const TScriptFile& script, TDatabaseType db, TConfigure configure) {
  MeasureReads<TParser>(
      state, script.Bytes, db,
      [&](TParser& parser, TObjs& model) {
        if (!parser.ParseFile(script.Path(), &model)) state.SkipWithError("the script file could not be read");
      },
      configure);
}

}  // namespace qln::bench
