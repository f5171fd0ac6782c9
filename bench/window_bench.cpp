// The window's latency while a compare runs: the compare of two generated
// Firebird schemas (QLN_BENCH_TABLES tables, 2,000 by default) runs from the
// window on Qt's offscreen platform while a 10 ms timer ticks on the main
// thread. Prints the longest gap between two ticks during the run (the window
// stays responsive when it is well under 100 ms), and, for a second run stopped
// part-way, the time from "Terminate" to the run's end (goal: under 200 ms).
// Nothing is asserted. Build it in Release for meaningful figures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "app/core/quillon_shell.h"
#include "app/core/secret_mask.h"
#include "app/core/settings_store.h"
#include "app/gui/main_window.h"
#include "app/gui/message_box_prompter.h"
#include "app/gui/window_run_view.h"
#include "schema_generator.h"

namespace {

using qln::bench::GenerateSchemaScript;
using qln::bench::TSchemaSide;
using qln::bench::TScriptDialect;

struct TRunFigures {
  qint64 RunMs = 0;
  qint64 LongestGapMs = 0;
  qint64 TerminateToEndMs = -1;
  bool Ok = false;
};

// One Compare from the window; with stop_after_ms >= 0 "Terminate" is pressed then.
TRunFigures Compare(qln::TIBDBForm& form, qint64 stop_after_ms) {
  TRunFigures figures;
  QElapsedTimer clock, since_tick, since_terminate;
  QTimer ticker;
  ticker.setInterval(10);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    figures.LongestGapMs = std::max(figures.LongestGapMs, since_tick.restart());
  });
  bool ended = false;
  const auto ended_connection = QObject::connect(&form, &qln::TIBDBForm::RunEnded, [&](bool ok) {
    ended = true;
    figures.Ok = ok;
    if (since_terminate.isValid()) figures.TerminateToEndMs = since_terminate.elapsed();
  });
  if (stop_after_ms >= 0)
    QTimer::singleShot(static_cast<int>(stop_after_ms), &form, [&] {
      since_terminate.start();
      form.CmdTerminate->trigger();
    });
  clock.start();
  since_tick.start();
  ticker.start();
  form.CmdCompare->trigger();
  while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  figures.RunMs = clock.elapsed();
  ticker.stop();
  QObject::disconnect(ended_connection);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const int tables = qEnvironmentVariableIsSet("QLN_BENCH_TABLES") ? qEnvironmentVariableIntValue("QLN_BENCH_TABLES")
                                                                     : 2000;
  QTemporaryDir home(QDir::tempPath() + "/qln-window-bench-XXXXXX");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
  qputenv("QLN_DATA_DIR", QFile::encodeName(home.filePath("data")));
  QApplication app(argc, argv);

  const QString master = home.filePath("master.sql"), target = home.filePath("target.sql");
  std::ofstream(master.toStdString()) << GenerateSchemaScript(TScriptDialect::Firebird, tables, TSchemaSide::Master);
  std::ofstream(target.toStdString()) << GenerateSchemaScript(TScriptDialect::Firebird, tables, TSchemaSide::Target);

  qln::TSecretMask secrets;
  qln::TMessageBoxPrompter prompter;
  qln::InstallPrompter(&prompter);
  qln::SettingsStore settings(home.filePath("Quillon.ini"));
  qln::TWindowRunView view;
  qln::TQuillonShell shell(settings, view, secrets);
  auto form = std::make_unique<qln::TIBDBForm>(shell, view);
  form->show();
  form->Master.Source->setCurrentIndex(qln::kSourceScript);
  form->Target.Source->setCurrentIndex(qln::kSourceScript);
  form->Master.FileName->setText(master);
  form->Target.FileName->setText(target);
  form->EditFileNameUpd->setText(home.filePath("update.sql"));

  const TRunFigures whole = Compare(*form, -1);
  const TRunFigures stopped = Compare(*form, whole.RunMs / 3);
  std::printf("window_bench: %d tables, Firebird scripts, offscreen\n", tables);
  std::printf("  whole compare:     %lld ms, %s, longest gap between 10 ms ticks %lld ms\n",
              static_cast<long long>(whole.RunMs), whole.Ok ? "ok" : "failed",
              static_cast<long long>(whole.LongestGapMs));
  std::printf("  stopped at 1/3:    longest gap %lld ms, Terminate to end %lld ms\n",
              static_cast<long long>(stopped.LongestGapMs), static_cast<long long>(stopped.TerminateToEndMs));
  form.reset();
  qln::InstallPrompter(nullptr);
  return 0;
}
