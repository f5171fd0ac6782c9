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
#include <cstdio>
#include <string>

#include <QTemporaryDir>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

#include "access/drivers/fb_session.h"
#include "app/core/db_info_data.h"
#include "app/gui/alias_picker.h"
#include "app/gui/sql_editor_page.h"
#include "window_driver.h"

namespace {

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
  QTemporaryDir home(QDir::tempPath() + "/qln-window-bench-XXXXXX");
  qln::bench::PrepareBenchHome(home);
  const int tables = qln::bench::BenchTables(2000);
  qln::bench::TBenchApplication app(argc, argv);
  qln::bench::TBenchWindow window(home, tables);
  qln::TIBDBForm& form = window.Form();

  const qln::bench::TRunFigures whole = window.Compare();
  const qln::bench::TRunFigures stopped = window.Compare(whole.RunMs / 4);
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
  alias.ID = static_cast<std::int32_t>(window.Shell().Aliases.Count()) + 1;
  alias.SetDatabaseType(qln::TDatabaseType::dbInterBase);
  alias.DbPath = file;
  alias.UserName = "SYSDBA";
  window.Shell().Aliases.Add(nullptr, alias);
  form.SyncComboBoxes();
  auto* page = form.findChild<qln::TFormSQLEditor*>("FormSQLEditor");
  form.PageControlMain->setCurrentWidget(page);
  qln::SelectComboTreeAlias(*page->ComboTree, "rows");
  const qln::bench::TRunFigures connect = window.TimedRun([page] { page->BtnConnect->click(); });
  page->MemoSql->setText("select ID, S from T order by ID");
  const qln::bench::TRunFigures select = window.TimedRun([&form] { form.CmdExecuteScript->trigger(); });  // F9
  std::printf("  SQL editor:     connect %lld ms (%s); SELECT of %d rows: run %lld ms, longest gap %lld ms, grid filled in %lld ms\n",
              static_cast<long long>(connect.RunMs), page->IsConnected() ? "ok" : "failed", kRows,
              static_cast<long long>(select.RunMs), static_cast<long long>(select.LongestGapMs),
              static_cast<long long>(select.ResultsMs));
  return 0;
}
