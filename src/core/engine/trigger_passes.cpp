// The compare passes of triggers.
#include "core/engine/trigger_passes.h"

#include <string>

#include "core/engine/pass_section.h"
#include "core/engine/quillon.h"
#include "core/model/objs.h"
#include "core/model/trigger.h"
#include "core/script/sql_exec.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;

namespace {

// Gives null for a null pointer as well as for an object of another class, so RefObj() can be
// passed in unchecked and only the result tested.
TTrgData* AsTrigger(TDbObj* obj) {
  return dynamic_cast<TTrgData*>(obj);
}

void AddTriggerStatement(TCustomSQLExec& exec, const std::string& text, const TTrgData& trg,
                         TDbOperation op) {
  exec.Add(text, TStatType::stTrigger, trg.ObjName(), TDbObject::dboTrigger, op);
}

}  // namespace

void EmptyViewTriggersBeforeDrop(TCustomObjs& /*MObjs*/, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                                 TCmpObjSetType /*CompareObjects*/) {
  TPassSection section(SQLExec);
  for (TDbObj* obj : TObjs.Trg) {
    TTrgData* t = AsTrigger(obj);
    // A trigger with a RefObj() has a master counterpart and is left to AlterTriggers. One that is
    // no longer ObjCreated() has already gone from the target, so a statement naming it would
    // fail.
    if (t == nullptr || t->CompExclude || t->RefObj() != nullptr || !t->ObjCreated()) continue;
    const TDbObj* owner = t->OwnObj();
    if (owner == nullptr || owner->HomeList() != TModelList::mlViw) continue;
    // A PostgreSQL trigger has no body of its own to empty: it names the
    // function it executes, and no statement changes that but a drop.
    if (t->DatabaseType() == dbPostgreSQL) continue;
    // Both sides are trimmed, so a body that is empty but for blanks or line breaks around it
    // costs no statement.
    if (Trim(t->Body) == Trim(t->EmptyBody())) continue;
    // The model is changed before AlterDef() is asked for its text, so the statement carries the
    // empty body and not the old one.
    t->SetEmptyBody();
    section.Item();
    SQLExec.AddComment(t->GenComment("Empty trigger body before drop..."));
    AddTriggerStatement(SQLExec, t->AlterDef(), *t, TDbOperation::odbEmptyDrop);
  }
}

void DropTriggers(TCustomObjs& /*MObjs*/, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                  TCmpObjSetType /*CompareObjects*/) {
  TPassSection section(SQLExec);
  for (TDbObj* obj : TObjs.Trg) {
    TTrgData* t = AsTrigger(obj);
    // The same test as in the pass above, but without a look at the owner: triggers of tables and
    // views alike are dropped here.
    if (t == nullptr || t->CompExclude || t->RefObj() != nullptr || !t->ObjCreated()) continue;
    section.Item(t->GenComment("Drop Trigger..."));
    t->DropDependDef();
  }
}

void CreateTriggers(TCustomObjs& MObjs, TCustomObjs& /*TObjs*/, TCustomSQLExec& SQLExec,
                    TCmpObjSetType CompareObjects) {
  const bool descriptions = CompareObjects.Contains(TCmpObjType::coDescription);
  TPassSection section(SQLExec);
  for (TDbObj* obj : MObjs.Trg) {
    TTrgData* m = AsTrigger(obj);
    // On a master trigger ObjCreated() means the script has made it already, so it is skipped
    // here. A paired trigger that the script dropped on the way is not picked up either, because
    // its RefObj() is set; AlterTriggers makes that one again.
    if (m == nullptr || m->CompExclude || m->RefObj() != nullptr || m->ObjCreated()) continue;
    section.Item(m->GenComment("Create trigger..."));
    m->CreateDependDef();
    if (!descriptions || m->Description.empty()) continue;
    if (m->DatabaseType() == dbSybaseASA)
      SQLExec.Add("COMMENT ON TRIGGER " + m->QuoteIdent(m->ObjName()) + " IS " +
                      DBQuotedStr(m->Description, dbSybaseASA),
                  TStatType::stStatement, m->ObjName(), TDbObject::dboTrigger, TDbOperation::odbDescription);
    else if (m->DatabaseType() == dbInterBase)
      SQLExec.AddDescription(*m);
  }
}

// Has to run after CreateTriggers: a master trigger without a counterpart is looked at only if it
// is ObjCreated() by now, and one still to be created falls through untouched. Paired triggers are
// made again if they were dropped on the way, and otherwise rewritten if their definitions differ
// or RestoreBody() is set.
void AlterTriggers(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || target == nullptr || exec == nullptr) return;
  const bool descriptions = Quillon.CompareObjects().Contains(TCmpObjType::coDescription);
  // From InterBase 6 on, ALTER TRIGGER takes a new body.
  const bool alter_body =
      target->DatabaseType() == dbInterBase &&
      target->IBServerOptions().SQLServerVersion >= TIBSQLServerVersionType::st_InterBase_6x;
  for (TDbObj* obj : master->Trg) {
    TTrgData* m = AsTrigger(obj);
    if (m == nullptr || m->CompExclude) continue;
    TTrgData* t = AsTrigger(m->RefObj());
    if (t != nullptr && t->CompExclude) continue;
    if (t != nullptr && !m->ObjCreated()) {
      // Dropped on the way (its table made anew, or something it uses taken
      // apart where a trigger cannot be emptied): made again from the master.
      exec->AddComment(m->GenComment("Create trigger..."));
      m->CreateDependDef();
      m->SetRestoreBody(false);
      if (descriptions && !m->Description.empty()) exec->AddDescription(*m);
      continue;
    }
    bool taken = false;
    if (t != nullptr) {
      const bool changed = m->Def() != t->Def();
      // RestoreBody() counts even when the definitions agree: if the body was emptied on the way,
      // Def() may be equal on both sides while the server still holds the empty body. Such a
      // trigger is written without the "Alter exist trigger" comment.
      taken = changed || m->RestoreBody();
      if (changed) exec->AddComment(m->GenComment("Alter exist trigger..."));
    } else if (m->ObjCreated() && m->Body != m->CreateBody) {
      // A trigger without a counterpart that was created with a CreateBody other than its Body
      // gets its real body now.
      taken = true;
      exec->AddComment(m->GenComment("Alter created trigger..."));
    }
    if (!taken) {
      // A trigger whose text needs no work can still differ in its description, and that alone is
      // written.
      if (t != nullptr && descriptions && m->Description != t->Description) exec->AddDescription(*m);
      continue;
    }
    if (t != nullptr && t->EmptyDef() != m->EmptyDef()) {
      // The header changed (events, position, ACTIVE/INACTIVE): no ALTER of
      // the body can write it.
      t->DropDependDef();
      m->CreateDependDef();
    } else if (alter_body) {
      // With t null this is the trigger created earlier in the script, whose real body is still
      // due. For a pair, a difference in Def() that lies neither in EmptyDef() nor in Body writes
      // no ALTER, unless RestoreBody() asks for one.
      if (t == nullptr || m->Body != t->Body || m->RestoreBody()) {
        m->DoBeforeCreate();
        AddTriggerStatement(*exec, m->AlterDef(), *m, TDbOperation::odbAlter);
        m->DoAfterCreate();
      }
    } else {
      // The old trigger goes first, since the new one takes its place on the server.
      if (t != nullptr) t->DropDependDef();
      m->DoBeforeCreate();
      if (m->ObjCreated()) {
        AddTriggerStatement(*exec, m->AlterDef(), *m, TDbOperation::odbCreate);
      } else {
        AddTriggerStatement(*exec, m->Def(), *m, TDbOperation::odbCreate);
        m->DoAfterCreate();
      }
    }
    // The body is settled by whichever branch ran. Left set, the mark would make a further run
    // take the trigger again although nothing differs.
    m->SetRestoreBody(false);
    if (descriptions && !m->Description.empty()) exec->AddDescription(*m);
  }
}

}  // namespace qln
