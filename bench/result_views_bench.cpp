// The compare results in the window at scale: bench/schema_generator's pair of
// QLN_BENCH_TABLES Firebird tables (20,000 by default) is read through the
// script readers and compared from the window on Qt's offscreen platform. The
// comparison's own time in this run is the yardstick: taking its results over
// (the object tree, the statement tree in its sequence view, the script memo,
// the warnings; all of it together as the window does it, and each part again
// on its own) should stay within a tenth of it and under 2 s; each interaction
// ("Expand all", each view of the statement tree, focusing a changed table,
// which fills the difference grid) within a hundredth of it and under 200 ms.
// Every figure includes the layout and paint that follow it. "Expand all" and
// "Collapse all" are timed twice: the first time the view's bookkeeping also
// takes fresh memory. Also prints the object tree's rows and how many widgets
// it holds before and after "Expand all": the tree draws its items from the
// model and makes no widget per item.
// Nothing is asserted. Build it in Release for meaningful figures.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeView>

#include <Qsci/qsciscintilla.h>

#include "app/core/qln_data_mod.h"
#include "app/gui/compare_result_views.h"
#include "app/gui/object_tree.h"
#include "app/gui/update_script_panel.h"
#include "core/script/sql_exec.h"
#include "window_driver.h"

namespace {

using qln::bench::TBenchWindow;

// Runs the step, then lets the window lay out and paint what it changed.
qint64 Timed(const std::function<void()>& step) {
  QElapsedTimer clock;
  clock.start();
  step();
  QCoreApplication::processEvents();
  return clock.elapsed();
}

std::vector<std::string> MemoLines(const QsciScintilla& memo) {
  std::vector<std::string> lines;
  for (const QString& line : memo.text().split('\n')) lines.push_back(line.toStdString());
  return lines;
}

// The first table node in state "different", depth first.
QModelIndex FirstChangedTable(const qln::TObjectTreeModel& model, const QModelIndex& parent = {}) {
  for (int r = 0; r < model.rowCount(parent); ++r) {
    const QModelIndex index = model.index(r, 0, parent);
    const qln::TCompareTreeNode* node = model.Node(index);
    if (node->StateIndex == qln::csDifferent && node->Obj != nullptr &&
        node->Obj->ObjType == qln::TDbObject::dboTable)
      return index;
    if (node->StateIndex == qln::csGroupChanged || node->StateIndex == qln::csDatabase)
      if (const QModelIndex below = FirstChangedTable(model, index); below.isValid()) return below;
  }
  return {};
}

struct TRowCount {
  long long All = 0, WithChildren = 0;
};

// The rows "Expand all" shows below `node`, and how many of them the view records as expanded.
TRowCount CountRows(const qln::TCompareTreeNode& node) {
  TRowCount count;
  for (const auto& child : node.Children) {
    const TRowCount below = CountRows(*child);
    count.All += 1 + below.All;
    count.WithChildren += (child->Children.empty() ? 0 : 1) + below.WithChildren;
  }
  return count;
}

struct TGoal {
  qint64 Peer;
  int Share;     // a figure's goal is Peer / Share ...
  qint64 MaxMs;  // ... and at most this
  qint64 Limit() const { return std::min(Peer / Share, MaxMs); }
};

void Report(const char* what, qint64 ms, const TGoal& goal) {
  std::printf("  %-44s %6lld ms  (goal %lld ms: %s)\n", what, static_cast<long long>(ms),
              static_cast<long long>(goal.Limit()), ms <= goal.Limit() ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home(QDir::tempPath() + "/qln-result-views-bench-XXXXXX");
  qln::bench::PrepareBenchHome(home);
  const int tables = qln::bench::BenchTables(20000);
  qln::bench::TBenchApplication app(argc, argv);
  TBenchWindow window(home, tables);
  qln::TIBDBForm& form = window.Form();
  qln::TCompareResultViews& views = *form.Results;
  qln::TVTDataTree& tree = *views.DBTree;
  qln::TUpdateScriptPanel& panel = *views.UpdatePanel;

  const qln::bench::TRunFigures run = window.Compare();
  std::printf("result_views_bench: %d tables, Firebird scripts, offscreen\n", tables);
  std::printf("  the comparison (the yardstick): %lld ms (%s)\n", static_cast<long long>(run.RunMs),
              run.Ok ? "ok" : "failed");
  const TGoal take_over{run.RunMs, 10, 2000}, interaction{run.RunMs, 100, 200};
  Report("take-over, all of it as the window does it", run.ResultsMs, take_over);

  // Each part again on its own, on its page.
  auto* tree_page = form.findChild<QWidget*>("TabSheetDBTree");
  auto* script_page = form.findChild<QWidget*>("TabSheetUpdateScript");
  qln::TCustomObjs* master = tree.Model()->Tree().MasterObjs();
  qln::TCustomObjs* target = tree.Model()->Tree().TargetObjs();
  qln::TCustomSQLExec* exec = panel.Exec();
  if (master == nullptr || target == nullptr || exec == nullptr) {
    std::printf("  the comparison left no results to show\n");
    return 1;
  }
  const std::vector<std::string> master_lines = MemoLines(*form.MemoMetaDataM);
  const std::vector<std::string> target_lines = MemoLines(*form.MemoMetaDataT);
  std::vector<std::string> script;
  exec->GetScript(script, true);
  // The object tree and the metadata panes' texts are made on the run's
  // thread; the window takes them over.
  form.PageControlMain->setCurrentWidget(tree_page);
  {
    qln::TCompareTree built;
    const qint64 build_ms = Timed([&] { built.BuildDataTree(master, target, false); });
    std::printf("  (the object tree's build, on the run's thread: %lld ms)\n",
                static_cast<long long>(build_ms));
    Report("take-over: object tree", Timed([&] { tree.AdoptDataTree(built); }), take_over);
  }
  form.PageControlMain->setCurrentWidget(script_page);
  Report("take-over: statement tree (sequence view)", Timed([&] { views.ShowStatements(exec); }), take_over);
  Report("take-over: script memo", Timed([&] { form.ShowScriptText(script, exec->DatabaseType()); }),
         take_over);
  Report("take-over: warnings", Timed([&] { views.ShowWarnings(window.Shell().DataMod->Quillon); }),
         take_over);
  {
    const std::string master_text = qln::TIBDBForm::MetadataPaneText(master_lines);
    const std::string target_text = qln::TIBDBForm::MetadataPaneText(target_lines);
    Report("take-over: metadata panes", Timed([&] { form.ShowMetadataPanes(master_text, target_text); }),
           take_over);
  }

  form.PageControlMain->setCurrentWidget(tree_page);
  const auto widgets_before = tree.findChildren<QWidget*>().size();
  Report("\"Expand all\" of the object tree", Timed([&] { views.CmdDBTreeExpand->trigger(); }), interaction);
  const auto widgets_after = tree.findChildren<QWidget*>().size();
  const QModelIndex changed = FirstChangedTable(*tree.Model());
  Report("focus on a changed table, its diff", Timed([&] { tree.setCurrentIndex(changed); }), interaction);
  Report("\"Collapse all\" of the object tree", Timed([&] { views.CmdDBTreeCollapse->trigger(); }),
         interaction);
  Report("\"Expand all\" again", Timed([&] { views.CmdDBTreeExpand->trigger(); }), interaction);
  Report("\"Collapse all\" again", Timed([&] { views.CmdDBTreeCollapse->trigger(); }), interaction);

  form.PageControlMain->setCurrentWidget(script_page);
  for (int mode : {1, 2, 3, 4, 0}) {
    const std::string what = std::string("statement tree: view \"") + qln::kUpdateTreeViews[mode] + "\"";
    Report(what.c_str(), Timed([&] { panel.SetMode(mode); }), interaction);
  }
  const TRowCount rows = CountRows(tree.Model()->Tree().Root());
  std::printf("  object tree rows: %lld, %lld of them with children\n", rows.All, rows.WithChildren);
  std::printf("  object tree widgets: %lld before \"Expand all\", %lld after\n",
              static_cast<long long>(widgets_before), static_cast<long long>(widgets_after));
  return 0;
}
