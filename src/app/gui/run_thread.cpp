#include "app/gui/run_thread.h"

#include <exception>

#include "rtl/hooks.h"

namespace qln {

TRunThread::TRunThread(QObject* parent) : QThread(parent) {
  setObjectName("RunThread");
  // Queued to the main thread, where the thread object lives.
  connect(this, &QThread::finished, this, [this] {
    busy_ = false;
    emit RunFinished(ok_);
  });
}

TRunThread::~TRunThread() {
  wait();
}

bool TRunThread::Start(TJob job) {
  if (busy_) return false;
  busy_ = true;
  job_ = std::move(job);
  ok_ = false;
  start();
  return true;
}

void TRunThread::run() {
  // A fault of ours must not end the program with the user's work: the run
  // fails, and the user learns why.
  try {
    ok_ = job_();
  } catch (const std::exception& e) {
    ok_ = false;
    DefaultShowMessage(std::string("Internal error: ") + e.what());
  } catch (...) {
    ok_ = false;
    DefaultShowMessage("Internal error: an unknown exception ended the run.");
  }
  job_ = {};
}

}  // namespace qln
