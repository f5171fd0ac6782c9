#include "core/extract/background_read.h"

#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/extract/custom_extract.h"
#include "rtl/hooks.h"

namespace qln {

// One record per report, their texts one after another in one string: a full
// log of a large schema has a line per object. A parser reports its progress
// at every line of the script; held until the read ends and then handed on at
// once, only the last of a run of such reports can be seen, so a report of
// progress takes the place of the one just before it from the same sender.
struct TBackgroundRead::TRecording {
  enum class TKind { Progress, ProgressEx, LogLine, DebugLine, Error };
  struct TReport {
    TKind Kind;
    TObject* Sender;
    bool Detailed;
    int Value, MaxValue;
    std::size_t TextEnd;  // the report's text ends here in Texts
  };
  std::vector<TReport> Reports;
  std::string Texts;

  void Add(TKind kind, TObject* sender, std::string_view text, bool detailed = false, int value = 0,
           int max_value = 0) {
    if (kind == TKind::Progress && !Reports.empty() && Reports.back().Kind == TKind::Progress &&
        Reports.back().Sender == sender) {
      Reports.back().Value = value;
      Reports.back().MaxValue = max_value;
      return;
    }
    Texts.append(text);
    Reports.push_back({kind, sender, detailed, value, max_value, Texts.size()});
  }
};

TBackgroundRead::TBackgroundRead(TCustomExtract& aReader)
    : reader_(aReader), recording_(std::make_shared<TRecording>()) {
  using K = TRecording::TKind;
  on_progress_ = std::exchange(reader_.OnProgressUpdate, nullptr);
  on_progress_ex_ = std::exchange(reader_.OnProgressUpdateEx, nullptr);
  on_log_line_ = std::exchange(reader_.OnLogNextLine, nullptr);
  on_debug_ = std::exchange(reader_.OnDebugMessage, nullptr);
  on_error_ = std::exchange(reader_.OnErrorMessage, nullptr);
  const std::shared_ptr<TRecording> rec = recording_;
  // A report nobody listens to stays unheard: the reader (and its parser)
  // skip building what no handler takes.
  if (on_progress_)
    reader_.OnProgressUpdate = [rec](TObject* s, int v, int m) { rec->Add(K::Progress, s, {}, false, v, m); };
  if (on_progress_ex_)
    reader_.OnProgressUpdateEx = [rec](TObject* s, bool d, const std::string& t, int v, int m) {
      rec->Add(K::ProgressEx, s, t, d, v, m);
    };
  if (on_log_line_)
    reader_.OnLogNextLine = [rec](TObject* s, const std::string& t) { rec->Add(K::LogLine, s, t); };
  if (on_debug_)
    reader_.OnDebugMessage = [rec](TObject* s, const std::string& t) { rec->Add(K::DebugLine, s, t); };
  // Always held: without a handler an error goes to the default display,
  // which belongs to the caller's thread too.
  reader_.OnErrorMessage = [rec](TObject* s, const std::string& t) { rec->Add(K::Error, s, t); };

  auto read = [this] {
    try {
      reader_.ExtractDatabase();
    } catch (...) {
      failure_ = std::current_exception();
    }
  };
  try {
    thread_ = std::thread(read);
  } catch (const std::system_error&) {
    read();  // no thread to be had: read here, reporting all the same at Finish
  }
}

TBackgroundRead::~TBackgroundRead() {
  Join();
}

void TBackgroundRead::Join() {
  if (thread_.joinable()) thread_.join();
  if (handlers_given_back_) return;
  handlers_given_back_ = true;
  reader_.OnProgressUpdate = std::move(on_progress_);
  reader_.OnProgressUpdateEx = std::move(on_progress_ex_);
  reader_.OnLogNextLine = std::move(on_log_line_);
  reader_.OnDebugMessage = std::move(on_debug_);
  reader_.OnErrorMessage = std::move(on_error_);
}

void TBackgroundRead::Discard() {
  Join();
  recording_ = std::make_shared<TRecording>();
  failure_ = nullptr;
}

void TBackgroundRead::Finish() {
  Join();
  using K = TRecording::TKind;
  // Reports go to the handlers the reader has now: the ones it had before.
  const std::shared_ptr<TRecording> rec = std::exchange(recording_, std::make_shared<TRecording>());
  std::size_t begin = 0;
  for (const TRecording::TReport& r : rec->Reports) {
    const std::string text = rec->Texts.substr(begin, r.TextEnd - begin);
    begin = r.TextEnd;
    switch (r.Kind) {
      case K::Progress:
        if (reader_.OnProgressUpdate) reader_.OnProgressUpdate(r.Sender, r.Value, r.MaxValue);
        break;
      case K::ProgressEx:
        if (reader_.OnProgressUpdateEx)
          reader_.OnProgressUpdateEx(r.Sender, r.Detailed, text, r.Value, r.MaxValue);
        break;
      case K::LogLine:
        if (reader_.OnLogNextLine) reader_.OnLogNextLine(r.Sender, text);
        break;
      case K::DebugLine:
        if (reader_.OnDebugMessage) reader_.OnDebugMessage(r.Sender, text);
        break;
      case K::Error:
        if (reader_.OnErrorMessage)
          reader_.OnErrorMessage(r.Sender, text);
        else
          DefaultShowMessage(text);
        break;
    }
  }
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace qln
