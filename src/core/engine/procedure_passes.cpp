// The compare passes of procedures and functions.
#include "core/engine/procedure_passes.h"

#include <cstddef>
#include <string>

#include "core/engine/pass_section.h"
#include "core/engine/quillon.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/trigger.h"
#include "core/script/sql_exec.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;

namespace {

TPrcData* AsProc(TDbObj* obj) {
  return dynamic_cast<TPrcData*>(obj);
}

// A pair either side of which the user left out of the comparison.
bool Excluded(const TDbObj& m, const TDbObj* t) {
  return m.CompExclude || (t != nullptr && t->CompExclude);
}

void Comment(TCustomSQLExec& exec, const TDbObj& obj, const std::string& text) {
  exec.AddComment(obj.GenComment(text));
}

// The descriptions of the routine's parameters and return values.
void AddParamDescriptions(TCustomSQLExec& exec, const TPrcData& prc) {
  prc.ForEachParam([&exec](TDbObj& param) {
    if (!param.Description.empty()) exec.AddDescription(param);
  });
}

// Each parameter (return value) of M whose namesake in T has another
// description. T takes the description written, as the target now has it.
void AddChangedParamDescriptions(TCustomSQLExec& exec, const TPrcData& m, TPrcData& t) {
  auto compare = [&exec](const auto& mine, const auto& theirs) {
    for (const auto& f : mine)
      for (const auto& other : theirs)
        if (other->ObjName() == f->ObjName() && other->Description != f->Description) {
          exec.AddDescription(*f);
          other->Description = f->Description;
        }
  };
  compare(m.Params, t.Params);
  compare(m.Returns, t.Returns);
}

// What one run of AlterProcedures works with.
struct TProcRun {
  TQuillon& Quillon;
  TCustomObjs& Master;
  TCustomObjs& Target;
  TCustomSQLExec& Exec;
  TDatabaseType Db;
  bool Descriptions;

  TPrcData* MasterOf(const TDbObj& obj) const { return AsProc(Master.Prc.Find(obj.ObjKeyDef())); }
  TPrcData* TargetOf(const TDbObj& obj) const { return AsProc(Target.Prc.Find(obj.ObjKeyDef())); }
};

// Sweep 1: what a changed parameter list breaks is emptied first; a routine
// that changes between procedure and function (or any change where no ALTER
// can write it, such as a PostgreSQL function's result) is dropped and
// created again.
void EmptyUsersOfChangedParams(TProcRun& r) {
  for (TDbObj* obj : r.Master.Prc) {
    TPrcData* m = AsProc(obj);
    TPrcData* t = m != nullptr ? AsProc(m->RefObj()) : nullptr;
    if (t == nullptr || Excluded(*m, t)) continue;
    // Compared with the text the target holds at this point of the script, so
    // that neither a later sweep nor the second run makes the routine again.
    const bool changed = m->Def() != t->CurrentDefinition();
    // PostgreSQL replaces a function only with the same parameter names and
    // result: any other change of the header is a new function.
    const bool pg_header = r.Db == dbPostgreSQL && m->ParamDef(true) != t->ParamDef(true);
    const bool remake =
        changed && ((r.Db == dbMySQL || r.Db == dbSybaseASE) || m->Func != t->Func || pg_header);
    if (remake) {
      t->DropDependDef();
      m->CreateDependDef();
      t->SetCurrentDefinition(m->Def());
      continue;
    }
    if (m->ParamDef(true) == t->ParamDef(true) || m->CurrentDefinition() == t->CurrentDefinition()) continue;
    for (std::size_t i = 0; i < t->UseIn().size(); ++i) {
      TDependObj& link = *t->UseIn()[i];
      if (!link.Active) continue;
      if (TPrcData* user = AsProc(link.Obj)) {
        if (user->HasEmptyBody() || user->CompExclude) continue;
        Comment(r.Exec, *user, " Empty " + user->ObjName() + " for " + t->ObjName() + "(param list change) ");
        user->AssignEmptyBody(true);
        user->SetCurrentDefinition(user->Def());
        link.Active = false;
      } else if (auto* trg = dynamic_cast<TTrgData*>(link.Obj)) {
        if (trg->CompExclude) continue;
        trg->AssignEmptyBody(true);
        trg->SetCurrentDefinition(trg->Def());
        link.Active = false;
      }
    }
  }
}

// Sweep 2: a procedure that other master procedures call and whose parameter
// list changes gets its new header with an empty body first, so the callers
// can be written against it whatever the order.
void AlterParamListsEmpty(TProcRun& r) {
  for (TDbObj* obj : r.Target.Prc) {
    TPrcData* t = AsProc(obj);
    TPrcData* m = t != nullptr ? AsProc(t->RefObj()) : nullptr;
    if (m == nullptr || Excluded(*m, t)) continue;
    if (m->ParamDef(true) == t->ParamDef(true) || m->CurrentDefinition() == t->CurrentDefinition()) continue;
    bool called = false;
    for (const auto& link : m->UseIn()) called = called || AsProc(link->Obj) != nullptr;
    if (!called) continue;
    Comment(r.Exec, *m, "Alter empty procedure " + m->ObjName() + " with new param-list");
    r.Exec.Add(m->AlterEmptyDef(), TStatType::stProcedure, m->ObjName(), TDbObject::dboProcedure,
               TDbOperation::odbEmpty);
    t->AssignEmptyBody(false);
    t->SetCurrentDefinition(m->DefWithBody(m->EmptyBody()));
    if (r.Descriptions) AddParamDescriptions(r.Exec, *m);
  }
}

// Sweep 3, for one procedure taken: the procedures its target copy calls
// with a changed parameter list, and those that call it, are emptied; what it
// uses is made ready; then it is altered.
void AlterOne(TProcRun& r, TPrcData& m, TPrcData* t, TPassSection& section) {
  if (t != nullptr) {
    for (std::size_t i = 0; i < t->UseOf().size(); ++i) {
      TPrcData* used = AsProc(t->UseOf()[i]->Obj);
      if (used == nullptr) continue;
      TPrcData* mu = r.MasterOf(*used);
      TPrcData* tu = r.TargetOf(*used);
      if (mu == nullptr || tu == nullptr || mu->ParamDef(true) == tu->ParamDef(true) || t->HasEmptyBody())
        continue;
      section.Item();
      Comment(r.Exec, m, "Params list changed into " + r.Quillon.QuoteIdent(mu->ObjName()) + "... ");
      Comment(r.Exec, m, "Empty: " + t->ObjName());
      t->AssignEmptyBody(true);
      t->SetCurrentDefinition(t->Def());
    }
    for (std::size_t i = 0; i < t->UseIn().size(); ++i) {
      TDbObj* user = t->UseIn()[i]->Obj;
      if (user == nullptr) continue;
      if (user->HomeList() == TModelList::mlCtr) {
        // MS SQL: a check constraint that calls the function cannot stay.
        if (r.Db == dbMSSQL) user->DropDependDef();
        continue;
      }
      if (AsProc(user) == nullptr) continue;
      TPrcData* tp = r.TargetOf(*user);
      if (tp == nullptr) {
        // The target's own list must hold every routine its links lead to.
        r.Quillon.MsgManager().AddMsg("Procedure not found: " + user->ObjName(), TMsgType::mt_Err, user);
        continue;
      }
      if (r.MasterOf(*tp) == nullptr || tp->HasEmptyBody() || tp->CompExclude) continue;
      section.Item();
      const std::string clear = "Clear: " + tp->ObjName() + " for: " + m.ObjName();
      Comment(r.Exec, m, "empty dependent procedure body");
      Comment(r.Exec, m, clear);
      LogNextLineProc(clear);
      tp->AssignEmptyBody(true);
      tp->SetCurrentDefinition(tp->Def());
    }
  }
  for (std::size_t i = 0; i < m.UseOf().size(); ++i) {
    TDependObj& link = *m.UseOf()[i];
    TDbObj* used = link.Obj;
    if (!link.Active || used == nullptr) continue;
    const TModelList home = used->HomeList();
    if ((home == TModelList::mlViw || home == TModelList::mlTbl) && !used->ObjCreated()) {
      section.Item();
      used->CreateDependDef();
    } else if (TPrcData* u = AsProc(used)) {
      TPrcData* tu = r.TargetOf(*u);
      if (tu == nullptr || Excluded(*u, tu) || tu->ParamDef(true) == u->ParamDef(true) ||
          tu->CurrentDefinition() == u->CurrentDefinition())
        continue;
      section.Item();
      r.Exec.Add(u->AlterDef(), TStatType::stProcedure, u->ObjName(), TDbObject::dboProcedure,
                 TDbOperation::odbAlter);
      tu->SetCurrentDefinition(u->CurrentDefinition());
    }
  }
  if (t != nullptr && m.Def() != t->CurrentDefinition()) {
    section.Item();
    m.DoBeforeCreate();
    Comment(r.Exec, m, "Alter (" + m.ObjName() + ")");
    if (r.Db == dbSybaseASE) {
      t->DropDependDef();
      m.CreateDependDef();
    } else {
      r.Exec.Add(m.AlterDef(), TStatType::stProcedure, m.ObjName(), TDbObject::dboProcedure,
                 TDbOperation::odbAlter);
    }
    t->SetCurrentDefinition(m.Def());
    m.SetRestoreBody(false);
    m.SetObjCreated(true);
  }
  if (r.Descriptions) {
    bool any = false;
    m.ForEachParam([&any](TDbObj& p) { any = any || !p.Description.empty(); });
    if (any) section.Item();
    AddParamDescriptions(r.Exec, m);
  }
}

// Sweep 4: descriptions of paired procedures that differ. The target takes
// each description written, so the second run of the pass writes it no more.
void AlterDescriptions(TProcRun& r) {
  if (!r.Descriptions) return;
  for (TDbObj* obj : r.Master.Prc) {
    TPrcData* m = AsProc(obj);
    TPrcData* t = m != nullptr ? AsProc(m->RefObj()) : nullptr;
    if (t == nullptr || Excluded(*m, t)) continue;
    if (m->Description != t->Description) {
      if (r.Db == dbSybaseASA)
        r.Exec.Add("COMMENT ON PROCEDURE " + r.Quillon.QuoteIdent(m->ObjName()) + " IS " +
                       DBQuotedStr(m->Description, dbSybaseASA),
                   TStatType::stStatement, m->ObjName(), TDbObject::dboProcedure,
                   TDbOperation::odbDescription);
      else if (r.Db == dbInterBase || r.Db == dbPostgreSQL)
        r.Exec.AddDescription(*m);
      t->Description = m->Description;
    }
    if (r.Db == dbInterBase) AddChangedParamDescriptions(r.Exec, *m, *t);
  }
}

// Sweep 5: bodies still to be written after a stub or an emptying.
void RestoreBodies(TProcRun& r) {
  for (TDbObj* obj : r.Master.Prc) {
    TPrcData* m = AsProc(obj);
    if (m == nullptr || !m->RestoreBody()) continue;
    TPrcData* t = AsProc(m->RefObj());
    if (Excluded(*m, t)) continue;
    if (t != nullptr && m->Def() == t->CurrentDefinition()) continue;
    Comment(r.Exec, *m, "Restore proc. body: " + m->ObjName());
    if (r.Db == dbMySQL) {
      // MySQL alters no routine body: the routine is made anew.
      r.Exec.Add(m->DropDef(), TStatType::stProcedure, m->ObjName(), TDbObject::dboProcedure,
                 TDbOperation::odbDrop);
      r.Exec.Add(m->CreateDef(), TStatType::stProcedure, m->ObjName(), TDbObject::dboProcedure,
                 TDbOperation::odbRestore);
    } else {
      r.Exec.Add(m->AlterDef(), TStatType::stProcedure, m->ObjName(), TDbObject::dboProcedure,
                 TDbOperation::odbRestore);
    }
    m->SetRestoreBody(false);
    // The target holds the master's text now: the second run leaves it alone.
    if (t != nullptr) t->SetCurrentDefinition(m->Def());
    if (r.Descriptions) AddParamDescriptions(r.Exec, *m);
  }
}

}  // namespace

void DropProcedures(TQuillon& Quillon) {
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (target == nullptr || exec == nullptr) return;
  if (Quillon.DatabaseType() != dbSybaseASE) {
    // A routine about to go stops using what it uses first.
    TPassSection section(*exec);
    for (TDbObj* obj : target->Prc) {
      TPrcData* t = AsProc(obj);
      if (t == nullptr || t->CompExclude || t->RefObj() != nullptr) continue;
      bool uses = false;
      for (const auto& link : t->UseOf()) uses = uses || link->Active;
      if (!uses) continue;
      if (Trim(t->CurrentDefinition()) != Trim(t->EmptyDef())) {
        section.Item(t->GenComment("Alter Procedure (Before Drop)..."));
        t->AssignEmptyBody(true);
      }
      for (const auto& link : t->UseOf()) link->Active = false;
    }
  }
  TPassSection section(*exec);
  for (TDbObj* obj : target->Prc) {
    TPrcData* t = AsProc(obj);
    if (t == nullptr || t->CompExclude || t->RefObj() != nullptr || !t->ObjCreated()) continue;
    section.Item(t->GenComment("Drop Procedure..."));
    t->DropDependDef();
  }
}

void CreateProcedures(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  const TDatabaseType db = Quillon.DatabaseType();
  auto is_new = [](const TPrcData* m) {
    return m != nullptr && !m->CompExclude && m->RefObj() == nullptr && !m->ObjCreated();
  };
  if (db == dbPostgreSQL || db == dbSybaseASE) {
    // These servers check a routine's body when it is created: routines come
    // whole, in the order the walk gives.
    for (TDbObj* obj : master->Prc) {
      TPrcData* m = AsProc(obj);
      if (!is_new(m)) continue;
      exec->Add(m->CreateDef(), TStatType::stProcedure, m->ObjFullName(), TDbObject::dboProcedure,
                TDbOperation::odbCreate);
      m->SetObjCreated(true);
      if (db == dbPostgreSQL && !m->Description.empty() &&
          Quillon.CompareObjects().Contains(TCmpObjType::coDescription))
        exec->AddDescription(*m);
    }
    return;
  }
  const bool descriptions = Quillon.CompareObjects().Contains(TCmpObjType::coDescription);
  TPassSection section(*exec);
  for (TDbObj* obj : master->Prc) {
    TPrcData* m = AsProc(obj);
    if (!is_new(m)) continue;
    if (db == dbMSSQL && m->HasReturnsTable()) {
      // A table function's result type is its header: it is created whole.
      Comment(*exec, *m, "Create Procedure (returns table)...");
      m->CreateDependDef();
      continue;
    }
    section.Item(m->GenComment("Create Procedure..."));
    exec->Add(m->EmptyDef(), TStatType::stProcedure, m->ObjFullName(), TDbObject::dboProcedure,
              TDbOperation::odbEmptyCreate);
    m->SetRestoreBody(true);
    m->SetObjCreated(true);
    if (descriptions) {
      if (!m->Description.empty()) exec->AddDescription(*m);
      AddParamDescriptions(*exec, *m);
    }
  }
}

void AlterProcedures(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || target == nullptr || exec == nullptr) return;
  TProcRun r{Quillon,
             *master,
             *target,
             *exec,
             Quillon.DatabaseType(),
             Quillon.CompareObjects().Contains(TCmpObjType::coDescription)};
  EmptyUsersOfChangedParams(r);
  AlterParamListsEmpty(r);
  {
    TPassSection section(*exec);
    for (TDbObj* obj : master->Prc) {
      TPrcData* m = AsProc(obj);
      if (m == nullptr) continue;
      TPrcData* t = AsProc(m->RefObj());
      if (Excluded(*m, t)) continue;
      if (t != nullptr && !m->ObjCreated()) {
        // Dropped on the way (on Sybase ASE a routine that uses a view taken
        // apart goes with it): made again from the master.
        section.Item(m->GenComment("Alter Procedure..."));
        m->CreateDependDef();
        t->SetCurrentDefinition(m->Def());
        m->SetRestoreBody(false);
        continue;
      }
      if (t != nullptr && m->Def() == t->CurrentDefinition()) continue;
      // The header comes before the first statement a procedure taken writes:
      // a new procedure whose body the restore sweep writes may need nothing.
      section.SetHeader(m->GenComment("Alter Procedure..."));
      AlterOne(r, *m, t, section);
    }
  }
  AlterDescriptions(r);
  RestoreBodies(r);
}

}  // namespace qln
