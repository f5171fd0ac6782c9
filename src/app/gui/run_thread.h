// The thread a run goes on: a comparison, an update or any other command that
// reads databases or scripts runs here, one at a time, so that the window
// repaints, the logs scroll and "Terminate" can be pressed meanwhile.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include <QThread>

namespace qln {

class TRunThread final : public QThread {
  Q_OBJECT

 public:
  using TJob = std::function<bool()>;

  explicit TRunThread(QObject* parent = nullptr);
  // Waits for a run still going (the window refuses to close during one).
  ~TRunThread() override;

  // Starts a job; false (and nothing started) while another one runs.
  bool Start(TJob job);
  // From Start until RunFinished has been handled on the main thread: the
  // thread itself stops earlier, and a run started in between would take the
  // first run's end as its own.
  bool Running() const { return busy_; }

 signals:
  // On the main thread, once the job has returned: its answer (false when it
  // threw, after the error was shown).
  void RunFinished(bool ok);

 protected:
  void run() override;

 private:
  TJob job_;
  bool ok_ = false;
  std::atomic<bool> busy_{false};
};

}  // namespace qln
