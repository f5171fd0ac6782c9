// One side of a comparison read on a thread of its own while the other side is
// read on the caller's. Whatever the reader reports while it reads (progress,
// log lines, debug lines, errors) is held, in order, and handed to the
// reader's own handlers by Finish on the caller's thread: the handlers may
// update a window or a log that only the caller's thread may touch, and a run
// that reads the two sides at once reports what a run reading one after the
// other does, but for progress reports one after another, of which only the
// last is handed on.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "core/vocabulary/events.h"

namespace qln {

class TCustomExtract;

class TBackgroundRead {
 public:
  // Starts aReader.ExtractDatabase() on a new thread (where no thread can be
  // made, reads at once, reporting all the same at Finish). The reader must
  // be linked to its holder and must not be touched by anyone else until
  // Finish or Discard.
  explicit TBackgroundRead(TCustomExtract& aReader);
  // Waits for the read and gives the reader its handlers back (a read neither
  // finished nor discarded reports nothing).
  ~TBackgroundRead();
  TBackgroundRead(const TBackgroundRead&) = delete;
  TBackgroundRead& operator=(const TBackgroundRead&) = delete;

  // Waits for the read, gives back the handlers and hands them what the read
  // reported, in order; an exception the read raised is raised here.
  void Finish();
  // Waits for the read and gives back the handlers; what it reported is
  // dropped. The reader's message list keeps its entries.
  void Discard();

 private:
  struct TRecording;
  void Join();

  TCustomExtract& reader_;
  // The reader's handlers while it reads on the thread.
  TProgressUpdateEvent on_progress_;
  TProgressUpdateExEvent on_progress_ex_;
  TLogNextLineEvent on_log_line_;
  TLogNextLineEvent on_debug_;
  TErrorMessageEvent on_error_;
  // What the read reported. Shared with the recording handlers, of which the
  // reader may hand copies on (to its parser) that outlive the read.
  std::shared_ptr<TRecording> recording_;
  std::exception_ptr failure_;
  std::thread thread_;
  bool handlers_given_back_ = false;
};

}  // namespace qln
