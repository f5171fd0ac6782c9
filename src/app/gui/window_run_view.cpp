/*
 * Hands what a run reports to the main window, whichever thread the report comes from. Post queues
 * a call and goes on, Send blocks until the main thread has done the work, and Keep stores a
 * result under mutex_ until ShowResults takes the whole set. ClearResults drops whatever was kept,
 * so it belongs before a run's reports, and ShowResults after them.
 */
#include "app/gui/window_run_view.h"

#include <algorithm>
#include <memory>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "app/gui/compare_result_views.h"
#include "app/gui/main_window.h"
#include "app/gui/object_tree.h"
#include "app/gui/thread_log_views.h"
#include "core/model/objs.h"
#include "core/script/sql_exec.h"

namespace qln {

namespace {

bool OnMainThread() {
  return QCoreApplication::instance() != nullptr &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

void TWindowRunView::Post(std::function<void()> work) {
  if (form_ == nullptr) return;
  if (OnMainThread())
    work();
  else
    QMetaObject::invokeMethod(form_, std::move(work), Qt::QueuedConnection);
}

void TWindowRunView::Send(const std::function<void()>& work) {
  if (form_ == nullptr) return;
  // A blocking queued call to the caller's own thread would wait forever, so on the main thread
  // the work runs directly.
  if (OnMainThread())
    work();
  else
    QMetaObject::invokeMethod(form_, work, Qt::BlockingQueuedConnection);
}

void TWindowRunView::Keep(const std::function<void(TResults&)>& store) {
  {
    std::lock_guard lock(mutex_);
    store(results_);
  }
  // The lock has ended by now: ShowResults takes the same mutex, which is not recursive.
  if (OnMainThread()) ShowResults();
}

void TWindowRunView::AddLogLine(const std::string& line, bool /*is_error*/) {
  if (form_ != nullptr) form_->LogMemo->AddToBuffer(line);
}

void TWindowRunView::AddSummaryLine(const std::string& line) {
  if (form_ != nullptr) form_->LogMemoSum->AddToBuffer(line);
}

void TWindowRunView::ClearLogs() {
  Send([this] {
    form_->LogMemo->ClearLines();
    form_->LogMemoSum->ClearLines();
  });
}

void TWindowRunView::Show(TGauge& gauge) {
  if (form_ == nullptr || gauge.Posted.exchange(true)) return;  // the queued call shows the newest value
  Post([this, &gauge] {
    // Cleared before the values are read, so that a value stored after the read finds Posted false
    // and queues a call of its own. If 3 of 10 is queued and one step follows before the call
    // runs, that single call shows 4 of 10.
    gauge.Posted = false;
    if (&gauge == &update_gauge_)
      form_->SetUpdateGaugeValue(gauge.Value, gauge.Max);
    else
      form_->SetGaugeValue(gauge.Value, gauge.Max);
  });
}

void TWindowRunView::SetGauge(int value, int max_value) {
  gauge_.Max = max_value;
  gauge_.Value = value;
  Show(gauge_);
}

void TWindowRunView::StepGauge() {
  // Stops at the maximum: at 45 of 45 a further step leaves 45.
  gauge_.Value = std::min(gauge_.Value + 1, gauge_.Max.load());
  Show(gauge_);
}

void TWindowRunView::FillGauge() {
  gauge_.Value = gauge_.Max.load();
  Show(gauge_);
}

void TWindowRunView::SetUpdateGauge(int value, int max_value) {
  update_gauge_.Max = max_value;
  update_gauge_.Value = value;
  Show(update_gauge_);
}

void TWindowRunView::ClearResults() {
  {
    std::lock_guard lock(mutex_);
    results_ = {};
  }
  // The object tree shown is freed here rather than on the main thread, which
  // only hands it over: at 20,000 tables freeing it takes a while.
  TCompareTree shown;
  // Called with the mutex released: the main thread may be waiting for it in ShowResults while
  // this thread waits for the main thread.
  Send([this, &shown] {
    // The trees let go of the models and statements the run is about to free.
    form_->Results->DBTree->Model()->Adopt(shown);
    form_->Results->Clear();
    form_->ClearResultViews();
  });
}

void TWindowRunView::ShowMetadata(const std::vector<std::string>& master, const std::vector<std::string>& target) {
  std::string master_text = TIBDBForm::MetadataPaneText(master), target_text = TIBDBForm::MetadataPaneText(target);
  Keep([&](TResults& r) { r.Metadata.emplace(std::move(master_text), std::move(target_text)); });
}

void TWindowRunView::ShowDataTree(const TObjs* master, const TObjs* target) {
  // A run builds the object tree on its own thread: at 20,000 tables that takes
  // seconds the window would otherwise stand still for.
  std::unique_ptr<TCompareTree> built;
  // On the main thread built stays null, and ShowResults has the views build the tree from the two
  // object lists instead.
  if (form_ != nullptr && !OnMainThread()) {
    bool show_diff = false;
    Send([&] { show_diff = form_->Results->DBTree->ShowDiffAction()->isChecked(); });
    built = std::make_unique<TCompareTree>();
    built->BuildDataTree(const_cast<TObjs*>(master), const_cast<TObjs*>(target), show_diff);
  }
  Keep([&](TResults& r) {
    r.DataTree.emplace(master, target);
    r.BuiltTree = std::move(built);
  });
}

void TWindowRunView::ShowUpdateScript(const std::vector<std::string>& lines, const TCustomSQLExec& exec) {
  Keep([&](TResults& r) {
    // The lines are copied, but exec is kept as a pointer and must still exist when ShowResults
    // runs.
    r.Script.emplace(lines, exec.DatabaseType());
    r.Exec = &exec;
  });
}

void TWindowRunView::ShowWarnings(const TQuillon& engine) {
  Keep([&](TResults& r) { r.Warnings = &engine; });
}

void TWindowRunView::ShowFailedStatements(const TCustomSQLExec& exec) {
  Keep([&](TResults& r) { r.Failed = &exec; });
}

void TWindowRunView::ShowMessages(const TMsgManager& /*messages*/) {
  // The list is the engine's; it is read once the run has returned.
  Keep([](TResults& r) { r.Messages = true; });
}

void TWindowRunView::SelectScriptAlias(const std::string& alias) {
  // alias is captured by value, as a queued call can run after the caller's string is gone.
  Post([this, alias] { form_->SelectScriptAliasName(alias); });
}

void TWindowRunView::ShowResults() {
  if (form_ == nullptr) return;
  TResults results;
  {
    std::lock_guard lock(mutex_);
    // Taking the set leaves results_ empty, so a second call shows nothing, and the widgets are
    // filled with the mutex free.
    results = std::exchange(results_, {});
  }
  if (results.Metadata) form_->ShowMetadataPanes(results.Metadata->first, results.Metadata->second);
  if (results.Script) form_->ShowScriptText(results.Script->first, results.Script->second);
  TCompareResultViews& views = *form_->Results;
  // The trees take over what the run left (the engine's objects and statements).
  if (results.BuiltTree)
    views.DBTree->AdoptDataTree(*results.BuiltTree);
  else if (results.DataTree)
    views.ShowDataTree(const_cast<TObjs*>(results.DataTree->first), const_cast<TObjs*>(results.DataTree->second));
  if (results.Exec != nullptr) views.ShowStatements(const_cast<TCustomSQLExec*>(results.Exec));
  if (results.Warnings != nullptr) views.ShowWarnings(*results.Warnings);
  if (results.Failed != nullptr) views.ShowFailedStatements(*results.Failed);
  if (results.Messages) form_->ShowCmpMsg();
}

}  // namespace qln
