/*
 * Drives the main window through timed runs for the benchmarks. The constructor writes two
 * generated scripts and points the window at them; each run is then started by a callback while
 * the main thread pumps events and records timer ticks. Two signals bound the figures: the run
 * thread's finish and the form's end-of-run signal, which lets the wait loop stop.
 */
#include "window_driver.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <vector>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

#include "app/core/prompter.h"
#include "app/gui/alias_picker.h"
#include "schema_generator.h"

namespace qln::bench {

bool TBenchApplication::notify(QObject* receiver, QEvent* event) {
  // Only the outermost delivery is timed: events delivered inside it count towards its time and
  // get no line of their own.
  if (!trace_ || depth_ > 0) return QApplication::notify(receiver, event);
  const int type = event->type();  // the event may be gone when the call returns
  // Taken beforehand, since handling the event may delete the receiver.
  const QString what =
      QString::fromLatin1(receiver->metaObject()->className()) + " " + receiver->objectName();
  QElapsedTimer clock;
  clock.start();
  ++depth_;
  const bool handled = QApplication::notify(receiver, event);
  --depth_;
  if (const qint64 ms = clock.elapsed(); ms >= 20)
    std::fprintf(stderr, "slow event: type %d to %s: %lld ms\n", type, qPrintable(what),
                 static_cast<long long>(ms));
  return handled;
}

void PrepareBenchHome(const QTemporaryDir& home) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
  qputenv("QLN_DATA_DIR", QFile::encodeName(home.filePath("data")));
}

int BenchTables(int byDefault) {
  // A value that is set but is not a number gives 0, not the default.
  return qEnvironmentVariableIsSet("QLN_BENCH_TABLES") ? qEnvironmentVariableIntValue("QLN_BENCH_TABLES")
                                                       : byDefault;
}

void Settle(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

TBenchWindow::TBenchWindow(const QTemporaryDir& home, int tables)
    : settings_(home.filePath("Quillon.ini")), shell_(settings_, view_, secrets_) {
  InstallPrompter(&prompter_);
  const QString master = home.filePath("master.sql"), target = home.filePath("target.sql");
  // The temporary stream closes at the end of the statement, so the script is complete on disk
  // before the window is given its path.
  std::ofstream(master.toStdString())
      << GenerateSchemaScript(TScriptDialect::Firebird, tables, TSchemaSide::Master);
  std::ofstream(target.toStdString())
      << GenerateSchemaScript(TScriptDialect::Firebird, tables, TSchemaSide::Target);
  form_ = std::make_unique<TIBDBForm>(shell_, view_);
  form_->show();
  form_->Master.Source->setCurrentIndex(kSourceScript);
  form_->Target.Source->setCurrentIndex(kSourceScript);
  form_->Master.FileName->setText(master);
  form_->Target.FileName->setText(target);
  form_->EditFileNameUpd->setText(home.filePath("update.sql"));
  // The window's first layout and paint are not part of a run.
  Settle(500);
}

TBenchWindow::~TBenchWindow() {
  // The form goes first, so the prompter is still installed while it is torn down.
  form_.reset();
  InstallPrompter(nullptr);
}

TRunFigures TBenchWindow::TimedRun(const std::function<void()>& start, qint64 stop_after_ms) {
  TIBDBForm& form = *form_;
  TRunFigures figures;
  QElapsedTimer clock;
  std::vector<qint64> ticks;
  // Written on the run thread and read on the main thread, hence atomic.
  std::atomic<qint64> returned_at{-1};
  qint64 terminate_at = -1, ended_at = -1;
  QTimer ticker;
  ticker.setInterval(10);
  QObject::connect(&ticker, &QTimer::timeout, [&] { ticks.push_back(clock.elapsed()); });
  // Emitted by the run's own thread as it ends, before the window shows the results.
  auto* thread = form.findChild<QThread*>("RunThread");
  // A queued connection would wait for the main thread's event loop and add its delay to the run
  // time.
  const auto returned_connection = QObject::connect(
      thread, &QThread::finished, thread, [&] { returned_at = clock.elapsed(); }, Qt::DirectConnection);
  const auto ended_connection = QObject::connect(&form, &TIBDBForm::RunEnded, [&](bool ok) {
    ended_at = clock.elapsed();
    figures.Ok = ok;
  });
  if (stop_after_ms >= 0)
    QTimer::singleShot(static_cast<int>(stop_after_ms), &form, [&] {
      terminate_at = clock.elapsed();
      form.CmdTerminate->trigger();
    });
  clock.start();
  // The tick at 0 makes the time spent inside the start callback count as a gap.
  ticks.push_back(0);
  ticker.start();
  start();
  while (ended_at < 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ticker.stop();
  // The slots capture this call's locals, while the thread and form live on into the next run.
  QObject::disconnect(returned_connection);
  QObject::disconnect(ended_connection);
  figures.RunMs = returned_at;
  figures.ResultsMs = ended_at - returned_at;
  // A Terminate that comes after the thread's return leaves the figure at -1.
  if (terminate_at >= 0 && terminate_at < returned_at) figures.TerminateToEndMs = returned_at - terminate_at;
  // A gap counts if it began before the return: with ticks 0, 10, 50, 60 and a return at 45, the
  // longest is 40 and the last is left out.
  for (std::size_t i = 1; i < ticks.size() && ticks[i - 1] < returned_at; ++i)
    figures.LongestGapMs = std::max(figures.LongestGapMs, ticks[i] - ticks[i - 1]);
  return figures;
}

TRunFigures TBenchWindow::Compare(qint64 stop_after_ms) {
  return TimedRun([this] { form_->CmdCompare->trigger(); }, stop_after_ms);
}

}  // namespace qln::bench
