// The compare passes of generators and sequences, exceptions and external
// functions.
#include "core/engine/generator_passes.h"

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/engine/pass_section.h"
#include "core/engine/quillon.h"
#include "core/model/exception.h"
#include "core/model/external_function.h"
#include "core/model/generator.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/script/sql_exec.h"
#include "core/vocabulary/dialect_text.h"

namespace qln {

using enum TDatabaseType;
using enum TStatType;
using enum TDbObject;
using enum TDbOperation;

namespace {

TGnrData* AsGenerator(TDbObj* obj) {
  return dynamic_cast<TGnrData*>(obj);
}

bool HasSequences(TDatabaseType db) {
  return db == dbOracle || db == dbPostgreSQL;
}

// InterBase/Firebird calls them generators, Oracle and PostgreSQL sequences;
// other dialects have no header.
std::string_view GeneratorHeader(TDatabaseType db, std::string_view generator, std::string_view sequence) {
  if (db == dbInterBase) return generator;
  return HasSequences(db) ? sequence : std::string_view();
}

bool Describes(TCmpObjSetType co) {
  return co.Contains(TCmpObjType::coDescription);
}

// The object of the same key in the other model's list; nil when none.
TDbObj* Counterpart(const TDbObj& obj, const TObjList& other) {
  return other.Find(obj.ObjKeyDef());
}

// PostgreSQL: the bounds and the start value of M, in one statement because
// the server checks the start value against the bounds after applying all
// the clauses of a statement (a raised minimum and its new start value are
// accepted only together). Empty bounds are the server's defaults for an
// ascending sequence (minimum 1, maximum 2^63-1), as both readers keep them.
void AlterSequenceRange(TCustomSQLExec& exec, const TGnrData& M, const TGnrData& T) {
  const bool descending = M.IncrementBy.starts_with('-');
  std::string clauses;
  if (M.MaxValue() != T.MaxValue()) {
    if (!M.MaxValue().empty()) clauses += " maxvalue " + M.MaxValue();
    else clauses += descending ? " maxvalue 9223372036854775807" : " no maxvalue";
  }
  if (M.MinValue != T.MinValue) {
    if (!M.MinValue.empty()) clauses += " minvalue " + M.MinValue;
    else clauses += descending ? " minvalue 1" : " no minvalue";
  }
  if (!M.StartWith.empty() && M.StartWith != T.StartWith) clauses += " start with " + M.StartWith;
  if (clauses.empty()) return;
  // The server also refuses bounds that leave the sequence's current value
  // outside them. A value short of the new bound in the sequence's own
  // direction is moved on to the new start (forward, so no value is handed
  // out twice); a value beyond it is left for the server to refuse.
  const std::string& bound = descending ? M.MaxValue() : M.MinValue;
  const std::string& from = descending ? T.MaxValue() : T.MinValue;
  const auto value = [](const std::string& text, long long unset) {
    return text.empty() ? unset : std::strtoll(text.c_str(), nullptr, 10);
  };
  const bool narrowed = descending ? value(bound, LLONG_MAX) < value(from, LLONG_MAX)
                                   : value(bound, 1) > value(from, 1);
  if (!bound.empty() && narrowed) {
    const std::string next = M.StartWith.empty() ? bound : M.StartWith;
    exec.Add("SELECT setval(" + DBQuotedStr(M.ObjFullName(), dbPostgreSQL) + ", " + next + ", false) FROM " +
                 M.ObjFullName() + " WHERE last_value " + (descending ? "> " : "< ") + bound,
             stStatement, M.ObjName(), dboGenerator, odbAlter);
  }
  exec.Add("ALTER SEQUENCE " + M.ObjFullName() + clauses, stStatement, M.ObjName(), dboGenerator, odbAlter);
}

// The ALTER SEQUENCE statements that give T the options of M. Oracle and
// PostgreSQL share the words, except where PostgreSQL has others: it writes
// NO CYCLE, and has neither NOCACHE nor ORDER.
void AlterSequence(TQuillon& Quillon, TGnrData& M, const TGnrData& T) {
  TCustomSQLExec& exec = *Quillon.SQLExec();
  const bool oracle = Quillon.DatabaseType() == dbOracle;
  auto alter = [&](const std::string& clause) {
    exec.Add("ALTER SEQUENCE " + M.ObjFullName() + clause, stStatement, M.ObjName(), dboGenerator, odbAlter);
  };
  if (!M.IncrementBy.empty() && M.IncrementBy != T.IncrementBy) alter(" increment by " + M.IncrementBy);
  if (oracle) {
    if (!M.MaxValue().empty() && M.MaxValue() != T.MaxValue()) alter(" maxvalue " + M.MaxValue());
  } else {
    AlterSequenceRange(exec, M, T);
  }
  if (M.Cycle != T.Cycle) alter(M.Cycle ? " cycle" : oracle ? " nocycle" : " no cycle");
  if (oracle && M.Order != T.Order) alter(M.Order ? " order" : " noorder");
  if (M.NoCache() && !T.NoCache()) {
    if (oracle) alter(" nocache");
  } else if (!M.Cache().empty() && M.Cache() != T.Cache()) {
    alter(" cache " + M.Cache());
  }
}

// Firebird 3: a new step. A different start value changes nothing: RESTART
// would also set the generator's current value back, and with it the keys
// the target has handed out.
void AlterFirebirdGenerator(TQuillon& Quillon, TGnrData& M, const TGnrData& T) {
  if (!M.HoldsStartAndStep() || M.FbIncrementBy() == T.FbIncrementBy()) return;
  Quillon.SQLExec()->Add("ALTER SEQUENCE " + M.QuoteIdent(M.ObjName()) + " INCREMENT BY " + M.FbIncrementBy(),
                         stStatement, M.ObjName(), dboGenerator, odbAlter);
}

}  // namespace

// ---- Generators and sequences

void CreateGenerators(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  TPassSection section(*exec, GeneratorHeader(Quillon.DatabaseType(), "/* Create generator... */",
                                              "/* Create sequence... */"));
  for (TDbObj* obj : master->Gnr) {
    TGnrData* g = AsGenerator(obj);
    if (g == nullptr || g->CompExclude || g->RefObj() != nullptr || g->ObjCreated()) continue;
    section.Item();
    const std::string text = g->CreateDef();
    exec->Add(text, stStatement, g->ObjName(), dboGenerator, odbCreate);
    g->SetObjCreated(true);
    if (Describes(Quillon.CompareObjects()) && !g->Description.empty()) exec->AddDescription(*g);
  }
}

void AlterGenerators(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  TPassSection section(*exec, {});
  for (TDbObj* obj : master->Gnr) {
    TGnrData* m = AsGenerator(obj);
    const TGnrData* t = m != nullptr ? AsGenerator(m->RefObj()) : nullptr;
    if (t == nullptr || m->CompExclude || t->CompExclude) continue;
    if (HasSequences(Quillon.DatabaseType())) AlterSequence(Quillon, *m, *t);
    if (Quillon.DatabaseType() == dbInterBase) AlterFirebirdGenerator(Quillon, *m, *t);
    if (Describes(Quillon.CompareObjects()) && m->Description != t->Description) exec->AddDescription(*m);
  }
}

void DropGenerators(TQuillon& Quillon) {
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (target == nullptr || exec == nullptr) return;
  TPassSection section(
      *exec, GeneratorHeader(Quillon.DatabaseType(), "/* Drop generator... */", "/* Drop sequence... */"));
  for (TDbObj* g : target->Gnr) {
    // A dialect without a drop statement for it keeps it.
    if (g->CompExclude || g->RefObj() != nullptr || !g->ObjCreated() || g->DropDef().empty()) continue;
    section.Item();
    g->DropDependDef();
  }
}

// ---- Exceptions

void CreateExceptions(TCustomObjs& MObjs, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                      TCmpObjSetType CompareObjects) {
  TPassSection section(SQLExec, "/* Create Exception... */");
  for (TDbObj* e : MObjs.Exc) {
    if (e->CompExclude || e->ObjCreated() || Counterpart(*e, TObjs.Exc) != nullptr) continue;
    section.Item();
    SQLExec.Add(e->Def(), stStatement, e->ObjName(), dboException, odbCreate);
    e->SetObjCreated(true);
    if (Describes(CompareObjects) && !e->Description.empty()) SQLExec.AddDescription(*e);
  }
}

void AlterExceptions(TCustomObjs& MObjs, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                     TCmpObjSetType CompareObjects) {
  TPassSection section(SQLExec, "/* Alter Exception... */");
  for (TDbObj* m : MObjs.Exc) {
    TDbObj* t = Counterpart(*m, TObjs.Exc);
    if (t == nullptr || m->CompExclude || t->CompExclude) continue;
    if (m->Def() != t->Def()) {
      section.Item();
      SQLExec.Add(m->AlterDef(), stStatement, m->ObjName(), dboException, odbAlter);
    }
    if (Describes(CompareObjects) && m->Description != t->Description) SQLExec.AddDescription(*m);
  }
}

void DropExceptions(TCustomObjs& MObjs, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                    TCmpObjSetType /*CompareObjects*/) {
  TPassSection section(SQLExec, "/* Drop Exception... */");
  for (TDbObj* t : TObjs.Exc) {
    if (t->CompExclude || !t->ObjCreated() || Counterpart(*t, MObjs.Exc) != nullptr) continue;
    section.Item();
    t->DropDependDef();
  }
}

// ---- External functions

void CreateExternalFunctions(TCustomObjs& MObjs, TCustomObjs& /*TObjs*/, TCustomSQLExec& SQLExec,
                             TCmpObjSetType CompareObjects) {
  TPassSection section(SQLExec, "/* Declare UDF */");
  for (TDbObj* f : MObjs.Udf) {
    if (f->CompExclude || f->RefObj() != nullptr || f->ObjCreated()) continue;
    section.Item();
    f->CreateDependDef();
    if (Describes(CompareObjects) && !f->Description.empty()) SQLExec.AddDescription(*f);
  }
}

void AlterExternalFunctions(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || target == nullptr || exec == nullptr) return;
  TPassSection section(*exec, "/* Alter UDF(Drop/Declare) */");
  for (TDbObj* m : master->Udf) {
    TDbObj* t = Counterpart(*m, target->Udf);
    if (t == nullptr || m->CompExclude || t->CompExclude) continue;
    if (m->Def() != t->Def()) {
      section.Item();
      // The server drops no function in use: what uses it is taken apart
      // first; the later passes build it again from the master.
      for (std::size_t i = 0; i < t->UseIn().size(); ++i) {
        TDependObj& link = *t->UseIn()[i];
        TDbObj* user = link.Obj;
        if (user == nullptr) continue;
        const TModelList home = user->HomeList();
        if (home == TModelList::mlPrc || home == TModelList::mlTrg) {
          TDbObj* routine = Counterpart(*user, *target->List(home));
          if (routine == nullptr) continue;
          if (routine->ObjCreated() && !routine->HasEmptyBody()) {
            exec->AddComment(home == TModelList::mlPrc
                                 ? "/* Empty dependent procedure body before Function Alter (Drop/Create) */"
                                 : "/* Empty dependent trigger body before Function Alter (Drop/Create) */");
            routine->AssignEmptyBody(true);
          }
          link.Active = false;
        } else if (home == TModelList::mlTbl) {
          TDbObj* table = Counterpart(*user, target->Tbl);
          TDbObj* column = table != nullptr ? table->FindField(link.ObjField) : nullptr;
          // The table and its column both link to the function: the first link
          // met drops the column, the other finds it gone.
          if (column != nullptr && !column->Body.empty() && column->ObjCreated()) {
            exec->AddComment("/* Drop Computed field before Function Alter (Drop/Create) */");
            column->DropDependDef();
          }
        } else if (user->IsFieldObj()) {
          if (!user->Body.empty()) {
            if (user->ObjCreated()) {
              exec->AddComment(m->GenComment("drop calc-field for UDF alter"));
              user->DropDependDef();
            }
          } else if (TDbObj* view = target->Viw.Find(user->FieldOwnerName())) {
            exec->AddComment(m->GenComment("drop view (field) for UDF alter"));
            view->DropDependDef();
            MarkReCreate(view, true);
          }
        } else if (home == TModelList::mlViw) {
          exec->AddComment(m->GenComment("drop view for UDF alter"));
          user->DropDependDef();
          MarkReCreate(user, true);
        }
      }
      exec->Add("DROP EXTERNAL FUNCTION " + Quillon.QuoteIdent(t->ObjName()), stStatement, t->ObjName(),
                dboFunction, odbDrop);
      exec->Add(m->Def(), stStatement, m->ObjName(), dboFunction, odbCreate);
    }
    if (Describes(Quillon.CompareObjects()) && m->Description != t->Description) exec->AddDescription(*m);
  }
}

void DropExternalFunctions(TCustomObjs& /*MObjs*/, TCustomObjs& TObjs, TCustomSQLExec& SQLExec,
                           TCmpObjSetType /*CompareObjects*/) {
  TPassSection section(SQLExec, "/* Drop UDF */");
  for (TDbObj* f : TObjs.Udf) {
    if (f->CompExclude || f->RefObj() != nullptr || !f->ObjCreated()) continue;
    section.Item();
    f->DropDependDef();
  }
}

}  // namespace qln
