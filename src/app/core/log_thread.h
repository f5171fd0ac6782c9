// The buffer behind a threaded log view. Any thread hands it lines at the cost
// of one lock and one signal; the buffer's own thread moves them in batches to
// a hand-over list and asks the main thread to show them, at most once per
// SleepPause, so a busy run never waits on a window.
//
// Locks: AddToBuffer takes only the pending list's lock (PutSection); the
// buffer's thread takes the hand-over lock (GetSection) and then PutSection,
// always in that order, and only while moving lines; the main thread takes only
// GetSection. No code takes PutSection and then GetSection, so they cannot
// deadlock.
//
// The main thread is asked by a queued call, never a blocking one: the buffer's
// thread never waits for the main thread, so a view's destructor, which waits
// for the thread to end, cannot deadlock with it. Lines not yet shown stay in
// the hand-over list, ahead of those moved in later.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <QThread>

namespace qln {

// An event that stays signalled until it is reset.
class TManualResetEvent {
 public:
  void Set();
  void Reset();
  bool IsSet() const;
  // True when the event is (or becomes) signalled within the time.
  bool WaitFor(int milliseconds);

 private:
  mutable std::mutex mutex_;
  std::condition_variable signalled_;
  bool set_ = false;
};

class TLogThread : public QThread {
  Q_OBJECT

 public:
  explicit TLogThread(QObject* parent = nullptr);
  // Terminates the thread and waits for it.
  ~TLogThread() override;

  // Any thread. Dropped once the thread has been asked to terminate.
  void AddToBuffer(const std::string& Txt);

  int SleepPause() const { return sleep_pause_; }
  void SetSleepPause(int milliseconds) { sleep_pause_ = milliseconds; }

  // Asks the thread to end and wakes it; lines added from now on are dropped.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Terminate, then wait until the thread has ended.
  void TerminateAndWait();

 protected:
  // Runs in the main thread whenever lines were handed over; takes them with
  // TakeHandOver. Does nothing here.
  virtual void FlushToView() {}
  // Main thread: takes every line handed over and not yet shown, in order.
  std::vector<std::string> TakeHandOver();

  void run() override;

 private:
  void PostFlush();

  std::vector<std::string> fLogBuffer;   // pending lines; guarded by PutSection
  std::vector<std::string> fTempBuffer;  // handed over, not yet shown; guarded by GetSection
  std::mutex PutSection;
  std::mutex GetSection;
  TManualResetEvent Event;       // a line was added
  TManualResetEvent terminate_;  // wakes the pause between batches
  std::atomic<int> sleep_pause_{300};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> flush_posted_{false};  // a queued flush has not run yet
};

}  // namespace qln
