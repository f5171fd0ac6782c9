#include "app/core/log_thread.h"

#include <chrono>

namespace qln {

void TManualResetEvent::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  signalled_.notify_all();
}

void TManualResetEvent::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool TManualResetEvent::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

bool TManualResetEvent::WaitFor(int milliseconds) {
  std::unique_lock lock(mutex_);
  return signalled_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return set_; });
}

TLogThread::TLogThread(QObject* parent) : QThread(parent) {}

TLogThread::~TLogThread() {
  TerminateAndWait();
}

void TLogThread::AddToBuffer(const std::string& Txt) {
  if (terminated_) return;
  {
    std::lock_guard lock(PutSection);
    fLogBuffer.push_back(Txt);
  }
  Event.Set();
}

void TLogThread::Terminate() {
  terminated_ = true;
  terminate_.Set();
  Event.Set();
}

void TLogThread::TerminateAndWait() {
  Terminate();
  wait();
}

std::vector<std::string> TLogThread::TakeHandOver() {
  std::lock_guard lock(GetSection);
  std::vector<std::string> lines;
  lines.swap(fTempBuffer);
  return lines;
}

void TLogThread::PostFlush() {
  // One queued call at a time: while one waits, later lines join its batch.
  if (flush_posted_.exchange(true)) return;
  // The call belongs to this object, which lives in the main thread: Qt drops it
  // if the object goes before the call runs.
  QMetaObject::invokeMethod(
      this,
      [this] {
        flush_posted_ = false;
        FlushToView();
      },
      Qt::QueuedConnection);
}

void TLogThread::run() {
  while (!terminated_) {
    if (!Event.WaitFor(sleep_pause_)) continue;
    Event.Reset();
    bool moved = false;
    {
      std::lock_guard get(GetSection);
      std::lock_guard put(PutSection);
      if (!fLogBuffer.empty() && !terminated_) {
        fTempBuffer.insert(fTempBuffer.end(), std::make_move_iterator(fLogBuffer.begin()),
                           std::make_move_iterator(fLogBuffer.end()));
        fLogBuffer.clear();
        moved = true;
      }
    }
    if (!moved) continue;
    if (terminated_) break;
    PostFlush();
    // Batches at most once per pause; termination cuts the pause short.
    if (terminate_.WaitFor(sleep_pause_)) break;
  }
}

}  // namespace qln
