#include "rtl/hooks.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "rtl/object_pool.h"

namespace qln {

std::atomic<bool> TerminateRequested{false};

namespace {

// Readers and executors may log from worker threads while the application swaps
// a hook, so each hook is read under a lock and called on a copy, outside it: a
// hook may then log, or replace itself, without deadlocking.
template <typename Fn>
class Hook {
 public:
  void Set(Fn fn) {
    std::lock_guard lock(mutex_);
    fn_ = std::move(fn);
  }
  Fn Get() const {
    std::lock_guard lock(mutex_);
    return fn_;
  }

 private:
  mutable std::mutex mutex_;
  Fn fn_;
};

// Function-local statics: a hook used while another translation unit's globals
// are being built still finds its storage ready.
Hook<LogLineProc>& LogHook() {
  static Hook<LogLineProc> hook;
  return hook;
}
Hook<std::function<void()>>& ProcessMessagesHook() {
  static Hook<std::function<void()>> hook;
  return hook;
}
Hook<std::function<void(std::string_view)>>& ShowMessageHook() {
  static Hook<std::function<void(std::string_view)>> hook;
  return hook;
}

// A plain pointer, set before main by the program's allocator: constant-
// initialised, so no translation unit's start can find it unset and reset.
std::atomic<ReturnFreedMemoryProc> return_freed_memory{nullptr};

}  // namespace

void SetLogNextLineProc(LogLineProc proc) {
  LogHook().Set(std::move(proc));
}

void LogNextLineProc(std::string_view line) {
  if (const LogLineProc proc = LogHook().Get()) proc(line);
}

void SetProcessMessagesProc(std::function<void()> proc) {
  ProcessMessagesHook().Set(std::move(proc));
}

void DoProcessMessages() {
  if (const auto proc = ProcessMessagesHook().Get()) proc();
}

void SetShowMessageProc(std::function<void(std::string_view text)> proc) {
  ShowMessageHook().Set(std::move(proc));
}

// Below the window layer there is nowhere else to show an error, and losing it
// silently would hide a failure.
void DefaultShowMessage(std::string_view text) {
  if (const auto proc = ShowMessageHook().Get()) {
    proc(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void SetReturnFreedMemoryProc(ReturnFreedMemoryProc proc) {
  return_freed_memory.store(proc, std::memory_order_release);
}

void ReturnFreedMemory() {
  // The pool's blocks first, so that the heap's pages can go with them.
  object_pool::ReleaseReserve();
  if (const ReturnFreedMemoryProc proc = return_freed_memory.load(std::memory_order_acquire)) proc();
}

}  // namespace qln
