// The main window set up for the window benchmarks: a scratch home, two
// generated Firebird scripts as master and target, and the window over them
// on Qt's offscreen platform; and one run from it timed against a 10 ms timer
// ticking on the main thread.
#pragma once

#include <functional>
#include <memory>

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include "app/core/quillon_shell.h"
#include "app/core/secret_mask.h"
#include "app/core/settings_store.h"
#include "app/gui/main_window.h"
#include "app/gui/message_box_prompter.h"
#include "app/gui/window_run_view.h"

namespace qln::bench {

struct TRunFigures {
  qint64 RunMs = 0;              // from the start to the run thread's return
  qint64 LongestGapMs = 0;       // between main-thread ticks while the run went
  qint64 ResultsMs = 0;          // from the run's return to its results shown
  qint64 TerminateToEndMs = -1;  // from Terminate to the run thread's return
  bool Ok = false;
};

// Before the QApplication: a scratch home for the settings and data files, and
// the offscreen platform unless another one is asked for.
void PrepareBenchHome(const QTemporaryDir& home);

// The benchmarks' application: with QLN_BENCH_SLOW_EVENTS set, every event that
// holds the main thread 20 ms or longer is printed as it ends (its type, its
// receiver's class and name, the time), to find what makes a gap.
class TBenchApplication final : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  int depth_ = 0;
  bool trace_ = qEnvironmentVariableIsSet("QLN_BENCH_SLOW_EVENTS");
};

// QLN_BENCH_TABLES, else the default.
int BenchTables(int byDefault);

class TBenchWindow {
 public:
  // Writes the master and target scripts of `tables` tables into the home and
  // shows the window with both picked as script sources.
  TBenchWindow(const QTemporaryDir& home, int tables);
  ~TBenchWindow();

  // Starts a run with `start` and waits for its end while the timer ticks; with
  // stop_after_ms >= 0 "Terminate" is pressed then.
  TRunFigures TimedRun(const std::function<void()>& start, qint64 stop_after_ms = -1);
  TRunFigures Compare(qint64 stop_after_ms = -1);

  TQuillonShell& Shell() { return shell_; }
  TIBDBForm& Form() { return *form_; }

 private:
  TSecretMask secrets_;
  TMessageBoxPrompter prompter_;
  SettingsStore settings_;
  TWindowRunView view_;
  TQuillonShell shell_;
  std::unique_ptr<TIBDBForm> form_;
};

// Lets the window handle what waits (layouts, paints) until `ms` pass.
void Settle(int ms);

}  // namespace qln::bench
