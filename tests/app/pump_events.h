// Runs the main thread's event loop until a condition holds (or a generous
// deadline passes), for views that update themselves from queued calls.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace qln::test {

template <typename Done>
bool PumpUntil(Done done) {
  QDeadlineTimer deadline(30000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

}  // namespace qln::test
