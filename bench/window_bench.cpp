// The window's latency while a compare runs: the compare of two generated
// Firebird schemas (QLN_BENCH_TABLES tables, 2,000 by default) runs from the
// window on Qt's offscreen platform while a 10 ms timer ticks on the main
// thread. Prints the longest gap between two ticks while the run goes (the
// window stays responsive when it is well under 100 ms), the time the window
// then takes to show the results, and, for a second run stopped a quarter of
// the way, the time from "Terminate" to the run's end (goal: under 200 ms).
// Then the SQL editor page runs a SELECT of 20,000 rows from a Firebird file
// (embedded engine) the same way: the longest gap between ticks while it runs,
// and the time the grid then takes to take the rows.
// Nothing is asserted. Build it in Release for meaningful figures.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>
#include <QTimer>

#include "access/drivers/fb_session.h"
#include "app/core/db_info_data.h"
#include "app/core/quillon_shell.h"
#include "app/core/secret_mask.h"
#include "app/core/settings_store.h"
#include "app/gui/main_window.h"
#include "app/gui/alias_picker.h"
#include "app/gui/message_box_prompter.h"
#include "app/gui/sql_editor_page.h"
#include "app/gui/window_run_view.h"
#include "schema_generator.h"

namespace {

using qln::bench::GenerateSchemaScript;
using qln::bench::TSchemaSide;
using qln::bench::TScriptDialect;

struct TRunFigures {
  qint64 RunMs = 0;             // from Compare to the run thread's return
  qint64 LongestGapMs = 0;      // between main-thread ticks while the run went
  qint64 ResultsMs = 0;         // from the run's return to its results shown
  qint64 TerminateToEndMs = -1;  // from Terminate to the run thread's return
  bool Ok = false;
};

// One Compare from the window; with stop_after_ms >= 0 "Terminate" is pressed then.
TRunFigures Compare(qln::TIBDBForm& form, qint64 stop_after_ms) {
  TRunFigures figures;
  QElapsedTimer clock;
  std::vector<qint64> ticks;
  std::atomic<qint64> returned_at{-1};
  qint64 terminate_at = -1, ended_at = -1;
  QTimer ticker;
  ticker.setInterval(10);
  QObject::connect(&ticker, &QTimer::timeout, [&] { ticks.push_back(clock.elapsed()); });
  // Emitted by the run's own thread as it ends, before the window shows the results.
  auto* thread = form.findChild<QThread*>("RunThread");
  const auto returned_connection = QObject::connect(thread, &QThread::finished, thread, [&] { returned_at = clock.elapsed(); },
                                                    Qt::DirectConnection);
  const auto ended_connection = QObject::connect(&form, &qln::TIBDBForm::RunEnded, [&](bool ok) {
    ended_at = clock.elapsed();
    figures.Ok = ok;
  });
  if (stop_after_ms >= 0)
    QTimer::singleShot(static_cast<int>(stop_after_ms), &form, [&] {
      terminate_at = clock.elapsed();
      form.CmdTerminate->trigger();
    });
  clock.start();
  ticks.push_back(0);
  ticker.start();
  form.CmdCompare->trigger();
  while (ended_at < 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ticker.stop();
  QObject::disconnect(returned_connection);
  QObject::disconnect(ended_connection);
  figures.RunMs = returned_at;
  figures.ResultsMs = ended_at - returned_at;
  if (terminate_at >= 0 && terminate_at < returned_at) figures.TerminateToEndMs = returned_at - terminate_at;
  for (std::size_t i = 1; i < ticks.size() && ticks[i - 1] < returned_at; ++i)
    figures.LongestGapMs = std::max(figures.LongestGapMs, ticks[i] - ticks[i - 1]);
  return figures;
}

// Starts a run of the SQL editor page and waits for its end, ticking.
TRunFigures PageRun(qln::TIBDBForm& form, const std::function<void()>& start) {
  TRunFigures figures;
  QElapsedTimer clock;
  std::vector<qint64> ticks;
  std::atomic<qint64> returned_at{-1};
  qint64 ended_at = -1;
  QTimer ticker;
  ticker.setInterval(10);
  QObject::connect(&ticker, &QTimer::timeout, [&] { ticks.push_back(clock.elapsed()); });
  auto* thread = form.findChild<QThread*>("RunThread");
  const auto returned_connection = QObject::connect(
      thread, &QThread::finished, thread, [&] { returned_at = clock.elapsed(); }, Qt::DirectConnection);
  const auto ended_connection = QObject::connect(&form, &qln::TIBDBForm::RunEnded, [&](bool ok) {
    ended_at = clock.elapsed();
    figures.Ok = ok;
  });
  clock.start();
  ticks.push_back(0);
  ticker.start();
  start();
  while (ended_at < 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ticker.stop();
  QObject::disconnect(returned_connection);
  QObject::disconnect(ended_connection);
  figures.RunMs = returned_at;
  figures.ResultsMs = ended_at - returned_at;
  for (std::size_t i = 1; i < ticks.size() && ticks[i - 1] < returned_at; ++i)
    figures.LongestGapMs = std::max(figures.LongestGapMs, ticks[i] - ticks[i - 1]);
  return figures;
}

// A Firebird file with a table of `rows` rows.
void BuildRowsDatabase(const std::string& file, int rows) {
  qln::FbSession::CreateDatabase("create database '" + file + "' user 'SYSDBA' default character set WIN1251", 3);
  qln::FbAttachParams p;
  p.Database = file;
  p.UserName = "SYSDBA";
  auto fb = qln::FbSession::Attach(p);
  qln::TResultSet rs;
  fb->Execute("create table T (ID integer not null primary key, S varchar(20))", {}, rs);
  fb->Commit();
  fb->Execute("execute block as declare i int = 1; begin while (i <= " + std::to_string(rows) +
                  ") do begin insert into T values (:i, 'row ' || :i); i = i + 1; end end",
              {}, rs);
  fb->Commit();
  fb->Close();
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
  // The window's first layout and paint are not part of a run.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

  const TRunFigures whole = Compare(*form, -1);
  const TRunFigures stopped = Compare(*form, whole.RunMs / 4);
  std::printf("window_bench: %d tables, Firebird scripts, offscreen\n", tables);
  std::printf("  whole compare:  run %lld ms (%s), longest gap between 10 ms ticks %lld ms, results shown in %lld ms\n",
              static_cast<long long>(whole.RunMs), whole.Ok ? "ok" : "failed",
              static_cast<long long>(whole.LongestGapMs), static_cast<long long>(whole.ResultsMs));
  std::printf("  stopped at 1/4: run %lld ms (%s), longest gap %lld ms, Terminate to the run's end %lld ms\n",
              static_cast<long long>(stopped.RunMs), stopped.Ok ? "ok" : "stopped",
              static_cast<long long>(stopped.LongestGapMs), static_cast<long long>(stopped.TerminateToEndMs));

  // The SQL editor page: connect, then the SELECT.
  constexpr int kRows = 20000;
  const std::string file = home.filePath("rows.fdb").toStdString();
  BuildRowsDatabase(file, kRows);
  qln::TDBInfoData alias;
  alias.DbAlias = alias.Caption = "rows";
  alias.ID = static_cast<std::int32_t>(shell.Aliases.Count()) + 1;
  alias.SetDatabaseType(qln::TDatabaseType::dbInterBase);
  alias.DbPath = file;
  alias.UserName = "SYSDBA";
  shell.Aliases.Add(nullptr, alias);
  form->SyncComboBoxes();
  auto* page = form->findChild<qln::TFormSQLEditor*>("FormSQLEditor");
  form->PageControlMain->setCurrentWidget(page);
  qln::SelectComboTreeAlias(*page->ComboTree, "rows");
  const TRunFigures connect = PageRun(*form, [page] { page->BtnConnect->click(); });
  page->MemoSql->setText("select ID, S from T order by ID");
  const TRunFigures select = PageRun(*form, [&form] { form->CmdExecuteScript->trigger(); });  // F9
  std::printf("  SQL editor:     connect %lld ms (%s); SELECT of %d rows: run %lld ms, longest gap %lld ms, grid filled in %lld ms\n",
              static_cast<long long>(connect.RunMs), page->IsConnected() ? "ok" : "failed", kRows,
              static_cast<long long>(select.RunMs), static_cast<long long>(select.LongestGapMs),
              static_cast<long long>(select.ResultsMs));
  form.reset();
  qln::InstallPrompter(nullptr);
  return 0;
}
