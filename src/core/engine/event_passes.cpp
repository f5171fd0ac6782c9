/*
 * Runs the create, alter and drop passes of events by handing one shared table of list, headings
 * and comment style to the generic object passes, adding callbacks that write descriptions when
 * these are compared.
 */
#include "core/engine/event_passes.h"

#include "core/engine/object_passes.h"
#include "core/engine/pass_section.h"
#include "core/engine/quillon.h"
#include "core/model/db_object.h"
#include "core/model/objs.h"
#include "core/script/sql_exec.h"

namespace qln {

namespace {

constexpr TObjectPasses kEvents{&TCustomObjs::Evt, "Create event...", "Alter event...", "Drop event...",
                                PlainComment};

bool DescriptionsCompared(const TQuillon& Quillon) {
  return Quillon.CompareObjects().Contains(TCmpObjType::coDescription);
}

}  // namespace

void CreateEvents(TQuillon& Quillon) {
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (exec == nullptr) return;
  const bool descriptions = DescriptionsCompared(Quillon);
  CreateObjects(Quillon, kEvents, [&](TDbObj& m) {
    // A new event starts without a description, so an empty one needs no statement.
    if (descriptions && !m.Description.empty()) exec->AddDescription(m);
  });
}

void AlterEvents(TQuillon& Quillon) {
  TCustomSQLExec* exec = Quillon.SQLExec();
  // Unlike in CreateEvents, a null exec does not end the pass: the events are still handed on,
  // just without the description callback.
  if (exec == nullptr || !DescriptionsCompared(Quillon)) {
    AlterObjects(Quillon, kEvents);
    return;
  }
  AlterObjects(Quillon, kEvents, [exec](TDbObj& m, TDbObj& t, bool recreated, TPassSection& section) {
    // An event created anew has lost its comment with the old one.
    if (m.Description == t.Description && !(recreated && !m.Description.empty())) return;
    // A description emptied in the master also gets here, as it differs from the target's.
    section.Item();
    exec->AddDescription(m);
  });
}

void DropEvents(TQuillon& Quillon) {
  DropObjects(Quillon, kEvents);
}

}  // namespace qln
