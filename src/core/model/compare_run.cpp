/*
 * Lends both models the target's render settings and a pointer to the run for the object's
 * lifetime, collecting warnings and drops meanwhile. Nested runs must end innermost first, since
 * each restores what it found.
 */
#include "core/model/compare_run.h"

#include <utility>

#include "core/model/objs.h"
#include "core/script/warning_list.h"

namespace qln {

TCompareRun::TCompareRun(TCustomObjs* master, TCustomObjs* target, const TRenderSettings& target_settings,
                         TWarningList* warnings)
    : settings_(target_settings), warnings_(warnings) {
  for (TCustomObjs* model : {master, target}) {
    if (model == nullptr || (!saved_.empty() && saved_.front().Model == model)) continue;
    // Must come before ApplyTo and the run_ assignment, which overwrite the values saved here.
    saved_.push_back({model, TRenderSettings::Of(*model), model->run_});
    target_settings.ApplyTo(*model);
    model->run_ = this;
  }
}

TCompareRun::~TCompareRun() {
  // In reverse, so a model given twice ends with what it had before the first.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    it->Own.ApplyTo(*it->Model);
    it->Model->run_ = it->Outer;
  }
}

void TCompareRun::Warn(std::string line, TStatement* statement) {
  if (warnings_ != nullptr) warnings_->Add(std::move(line), statement);
}

void TCompareRun::Dropped(TDbObj& obj) {
  // Only the first report of an object is appended, so dropped_ keeps first-drop order without
  // duplicates.
  if (dropped_set_.insert(&obj).second) dropped_.push_back(&obj);
}

}  // namespace qln
