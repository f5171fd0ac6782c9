// What a comparison shows while it runs and when it ends: the log views, the
// gauges, the metadata panes, the object tree, the update script with its
// statement and warnings trees, and the messages panel. The engine hub and the
// commands show everything through this interface, so the same run works under
// the window and on the command line. Every operation does nothing here; a
// view overrides what it can show.
#pragma once

#include <string>
#include <vector>

#include "core/vocabulary/types.h"

namespace qln {

class TCustomSQLExec;
class TMsgManager;
class TObjs;
class TQuillon;

class TRunView {
 public:
  virtual ~TRunView() = default;

  // ---- Logs
  // One line of the compare log, its date and time prefix included; is_error
  // for the "Error: " lines.
  virtual void AddLogLine(const std::string& /*line*/, bool /*is_error*/) {}
  // One line of the summary log, dated "dd/mm/yyyy hh:mm:ss " already.
  virtual void AddSummaryLine(const std::string& /*line*/) {}
  // Empties the compare log view and the summary log.
  virtual void ClearLogs() {}

  // ---- Progress: the main gauge and the update-script gauge
  virtual void SetGauge(int /*value*/, int /*max_value*/) {}
  virtual void StepGauge() {}
  virtual void FillGauge() {}
  virtual void SetUpdateGauge(int /*value*/, int /*max_value*/) {}

  // ---- Results
  // Everything a previous run showed is cleared, the messages panel hidden.
  virtual void ClearResults() {}
  // Whether ShowMetadata shows anything: writing both models as scripts costs
  // a run a good share of its time, so it is done only for a view that does.
  virtual bool ShowsMetadata() const { return false; }
  virtual void ShowMetadata(const std::vector<std::string>& /*master*/, const std::vector<std::string>& /*target*/) {}
  // The object tree of both models, rebuilt.
  virtual void ShowDataTree(const TObjs* /*master*/, const TObjs* /*target*/) {}
  // The update script rendered with its line numbers, in the target's dialect;
  // the statement tree rebuilt from the executor.
  virtual void ShowUpdateScript(const std::vector<std::string>& /*lines*/, const TCustomSQLExec& /*exec*/) {}
  // The comparison's warnings (the warnings tree).
  virtual void ShowWarnings(const TQuillon& /*engine*/) {}
  // The statements that failed when the script ran.
  virtual void ShowFailedStatements(const TCustomSQLExec& /*exec*/) {}
  // The messages panel with a run's messages (ShowCmpMsg); an empty list shows nothing.
  virtual void ShowMessages(const TMsgManager& /*messages*/) {}
  // The "Show errors" command after a side was read with errors: the panel
  // follows the command's checked state.
  virtual void ShowErrorsCommand() {}
  // The alias the update script will be run on (the update page's alias picker).
  virtual void SelectScriptAlias(const std::string& /*alias*/) {}
  // While a run goes, the commands that start another are disabled.
  virtual void SetRunning(bool /*running*/) {}
};

}  // namespace qln
