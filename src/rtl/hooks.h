// The few process-wide hooks through which the lower layers reach the application
// without depending on it. Each has a do-nothing default until the application
// installs its own.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace qln {

// Where every component's log lines end (the global log-line procedure).
using LogLineProc = std::function<void(std::string_view line)>;
void SetLogNextLineProc(LogLineProc proc);  // an empty function restores the default
void LogNextLineProc(std::string_view line);

// The global terminate flag: long loops (readers, parsers, executors) stop when it is set.
extern std::atomic<bool> TerminateRequested;

// Lets the application process pending window events during long loops.
void SetProcessMessagesProc(std::function<void()> proc);
void DoProcessMessages();

// The default error display, used when a component has no error handler.
void SetShowMessageProc(std::function<void(std::string_view text)> proc);
void DefaultShowMessage(std::string_view text);

// Hands back the memory the process holds without using it: the object
// pool's blocks made ahead (object_pool::ReleaseReserve), then, through the
// proc the program's allocator installs, the pages the heap keeps of freed
// memory. Asked when much was freed at once (a large model cleared): a process
// that goes on (the window's next compare, a benchmark's next read) would
// otherwise keep the old model's pages beside the new one's, since the heap
// cannot always place the next large texts in the scattered room the old one
// left. Without a proc (the sanitizer builds) the heap keeps its pages. Safe
// from any thread.
using ReturnFreedMemoryProc = void (*)();
void SetReturnFreedMemoryProc(ReturnFreedMemoryProc proc);  // nil restores the default
void ReturnFreedMemory();

}  // namespace qln
