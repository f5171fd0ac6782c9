// What a run shows in the main window. The run goes on a thread of its own, so
// this view never touches a widget from it: log lines go to the threaded log
// views (which take lines from any thread), gauges move by queued calls,
// clearing waits until the main thread has emptied the views, and results
// (metadata, the update script, the messages) are kept here and shown once the
// run has returned. Called on the main thread, everything is shown at once.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/compare_tree.h"
#include "app/core/run_view.h"
#include "core/vocabulary/types.h"

namespace qln {

class TIBDBForm;

class TWindowRunView final : public TRunView {
 public:
  // The window (not owned); until it is set, nothing is shown.
  void SetForm(TIBDBForm* form) { form_ = form; }

  void AddLogLine(const std::string& line, bool is_error) override;
  void AddSummaryLine(const std::string& line) override;
  void ClearLogs() override;
  void SetGauge(int value, int max_value) override;
  void StepGauge() override;
  void FillGauge() override;
  void SetUpdateGauge(int value, int max_value) override;
  void ClearResults() override;
  bool ShowsMetadata() const override { return true; }
  void ShowMetadata(const std::vector<std::string>& master, const std::vector<std::string>& target) override;
  void ShowDataTree(const TObjs* master, const TObjs* target) override;
  void ShowUpdateScript(const std::vector<std::string>& lines, const TCustomSQLExec& exec) override;
  void ShowWarnings(const TQuillon& engine) override;
  void ShowFailedStatements(const TCustomSQLExec& exec) override;
  void ShowMessages(const TMsgManager& messages) override;
  void SelectScriptAlias(const std::string& alias) override;

  // On the main thread, after the run returned: shows what it left.
  void ShowResults();

 private:
  struct TResults {
    // Both metadata panes' texts, made on the run's thread.
    std::optional<std::pair<std::string, std::string>> Metadata;
    std::optional<std::pair<std::vector<std::string>, TDatabaseType>> Script;
    // The engine's objects the trees show; they live until the next run clears them.
    std::optional<std::pair<const TObjs*, const TObjs*>> DataTree;
    // The object tree of those objects, built on the run's thread.
    std::unique_ptr<TCompareTree> BuiltTree;
    const TCustomSQLExec* Exec = nullptr;
    const TQuillon* Warnings = nullptr;
    const TCustomSQLExec* Failed = nullptr;
    bool Messages = false;
  };

  // Runs on the main thread: at once there, queued (not waited for) from a run.
  void Post(std::function<void()> work);
  // Runs on the main thread and returns when it is done.
  void Send(const std::function<void()>& work);
  // Keeps a result for ShowResults, or shows it at once on the main thread.
  void Keep(const std::function<void(TResults&)>& store);

  // A gauge's latest value: a run may report thousands of steps a second, and
  // the window shows only the newest, one queued call at a time.
  struct TGauge {
    std::atomic<int> Value{0}, Max{45};
    std::atomic<bool> Posted{false};
  };
  void Show(TGauge& gauge);

  TIBDBForm* form_ = nullptr;
  std::mutex mutex_;
  TResults results_;
  TGauge gauge_, update_gauge_;
};

}  // namespace qln
