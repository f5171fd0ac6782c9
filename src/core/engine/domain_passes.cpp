// The compare passes of domains and user types, and of PostgreSQL conversions.
#include "core/engine/domain_passes.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/pass_section.h"
#include "core/engine/quillon.h"
#include "core/model/conversion.h"
#include "core/model/domain.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/script/sql_exec.h"

namespace qln {

using enum TDatabaseType;

namespace {

// Writes the statements that bring the target's domains, types and conversions in line with the
// master's. RefObj links an object to its counterpart in the other model: the create passes take
// master objects without one, the alter passes take pairs, and the drop passes take target objects
// without one. Creating and dropping is left to the objects' own CreateDependDef and
// DropDependDef, while the PostgreSQL alterations compose ALTER statements here and report to
// WrnScript what needs the user's eye. Objects marked CompExclude are passed over.
TDmnData* AsDomain(TDbObj* obj) {
  return dynamic_cast<TDmnData*>(obj);
}

// The header of a domain pass: MS SQL calls them user data types, Oracle types.
std::string_view DomainHeader(TDatabaseType db, std::string_view mssql, std::string_view oracle,
                              std::string_view other) {
  if (db == dbMSSQL) return mssql;
  if (db == dbOracle) return oracle;
  return other;
}

// An empty description writes nothing, which suits a new object: it has no older text to clear.
void Describe(TCustomSQLExec& exec, const TDbObj& obj) {
  if (!obj.Description.empty()) exec.AddDescription(obj);
}

// A view's flag to be dropped and created again from the master; views that
// cannot carry it are rebuilt all the same.
}  // namespace

// ---- Domains

void CreateDomains(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  const bool descriptions = Quillon.CompareObjects().Contains(TCmpObjType::coDescription);
  TPassSection section(*exec, DomainHeader(Quillon.DatabaseType(), "/* Create User datatypes... */",
                                           "/* Create types... */", "/* Create Domains... */"));
  // ObjCreated is asked at each turn, not collected before the loop, because creating one domain
  // can bring the domains it is based on with it; those are then skipped when their own turn
  // comes.
  for (TDbObj* obj : master->Dmn) {
    TDmnData* d = AsDomain(obj);
    if (d == nullptr || d->CompExclude || d->RefObj() != nullptr || d->ObjCreated()) continue;
    section.Item();
    d->CreateDependDef();
    if (descriptions) {
      Describe(*exec, *d->fData);
      Describe(*exec, *d);
    }
  }
}

void AlterDomains(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  const bool descriptions = Quillon.CompareObjects().Contains(TCmpObjType::coDescription);
  TPassSection section(*exec, {});
  for (TDbObj* obj : master->Dmn) {
    TDmnData* m = AsDomain(obj);
    // t stays null when m is no domain or has no counterpart, so the one test of t below also
    // guards the reads through m.
    TDmnData* t = m != nullptr ? AsDomain(m->RefObj()) : nullptr;
    if (t == nullptr || m->CompExclude || t->CompExclude) continue;
    if (Quillon.DatabaseType() == dbInterBase) IBAlterDomain(Quillon, *m, *t);
    if (Quillon.DatabaseType() == dbPostgreSQL) PGAlterDomain(Quillon, *m, *t);
    // Descriptions are compared on every database, also where the definition has no in-place
    // alteration. Unlike in CreateDomains, an empty master description is written too, since it
    // has to replace the target's text.
    if (descriptions && m->Description != t->Description) exec->AddDescription(*m);
  }
}

void DropDomains(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || target == nullptr || exec == nullptr) return;
  // The drops are gathered first: the views to rebuild must be known and marked before the first
  // domain goes, and with nothing to drop no section is opened.
  std::vector<TDmnData*> drops;
  for (TDbObj* obj : target->Dmn)
    if (TDmnData* d = AsDomain(obj);
        d != nullptr && !d->CompExclude && d->RefObj() == nullptr && d->ObjCreated())
      drops.push_back(d);
  if (drops.empty()) return;

  // Views of the master that use a domain going away: the server drops no
  // domain in use, so they go before it and come back from the master after it.
  std::vector<TDbObj*> rebuilt;
  for (TDmnData* d : drops)
    for (const auto& link : d->UseIn()) {
      TDbObj* view = link->Obj;
      if (view == nullptr || view->HomeList() != TModelList::mlViw) continue;
      // Only a view that the master has under the same key can come back, so others are not listed
      // for rebuilding.
      if (master->Viw.Find(view->ObjKeyDef()) == nullptr) continue;
      // A view using two of the dropped domains is reached once through each of them, but must be
      // rebuilt only once.
      if (std::find(rebuilt.begin(), rebuilt.end(), view) != rebuilt.end()) continue;
      MarkReCreate(view, true);
      MarkReCreate(view->RefObj(), true);
      rebuilt.push_back(view);
    }

  {
    TPassSection section(*exec, DomainHeader(Quillon.DatabaseType(), "/* Drop user datatypes... */",
                                             "/* Drop types... */", "/* Drop domains... */"));
    for (TDmnData* d : drops) {
      section.Item();
      d->DropDependDef();
    }
    for (TDbObj* view : rebuilt) {
      view->DropDependDef();
      if (TDbObj* m = view->RefObj(); m != nullptr && !m->CompExclude) {
        m->CreateDependDef();
        // The target's view now stands for the one just created from the master, so it takes over
        // that definition and the two no longer differ by it.
        view->SetCurrentDefinition(m->CurrentDefinition());
        MarkReCreate(m, false);
      }
      MarkReCreate(view, false);
    }
  }
}

void PGAlterType(TQuillon& Quillon, TDmnData& M, TDmnData& T) {
  TCustomSQLExec* exec = Quillon.SQLExec();
  const TPGTypeOptions& m = M.PGOptions;
  const TPGTypeOptions& t = T.PGOptions;
  // Only the type options are compared here. Equal ones end the work before any statement or
  // warning is written.
  if (exec == nullptr || m.Def() == t.Def()) return;
  // One side without attributes is enough to end here, so a composite type paired with a base type
  // is also only warned of.
  if (m.Flds.empty() || t.Flds.empty()) {
    // A base type's options are its functions' business and no ALTER TYPE
    // writes them all; dropping the type would take its columns with it.
    TStatement* comment =
        exec->AddComment(M.GenComment("Alter Type: " + M.ObjFullName() + " - its definition differs; it is not altered"));
    Quillon.WrnScript().Add("Type " + M.ObjFullName() + ": the definition differs and is not altered", comment);
    return;
  }
  // A composite type changes in place, attribute by attribute, so the
  // columns and routines of the type stay.
  auto find = [](const TPGTypeOptions& o, const std::string& name) -> const TFldData* {
    for (const auto& f : o.Flds)
      if (f->ObjName() == name) return f.get();
    return nullptr;
  };
  auto add = [&](const std::string& action) {
    exec->Add("ALTER TYPE " + M.ObjFullName() + " " + action, TStatType::stStatement, M.ObjName(),
              TDbObject::dboDomain, TDbOperation::odbAlter);
  };
  // Attributes pair by exact name, so a renamed one is dropped and added anew. With a and b in the
  // target, and a retyped and c new in the master, the statements are: drop b, alter a, add c.
  for (const auto& f : t.Flds)
    if (find(m, f->ObjName()) == nullptr) add("DROP ATTRIBUTE " + Quillon.QuoteIdent(f->ObjName()));
  for (const auto& f : m.Flds) {
    const TFldData* old = find(t, f->ObjName());
    if (old == nullptr)
      add("ADD ATTRIBUTE " + f->Def());
    else if (old->Def() != f->Def())
      add("ALTER ATTRIBUTE " + Quillon.QuoteIdent(f->ObjName()) + " TYPE " + f->FieldTypeDef());
  }
}

void PGAlterDomain(TQuillon& Quillon, TDmnData& M, TDmnData& T) {
  // This comes before fData is read, and a type on either side suffices: a domain paired with a
  // type is compared by its type options too.
  if (M.PGOptions.PGType || T.PGOptions.PGType) return PGAlterType(Quillon, M, T);
  const TFldData& m = *M.fData;
  const TFldData& t = *T.fData;
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (exec == nullptr) return;
  // The statement is handed back so that the warning about the check can point to it.
  auto add = [&](const std::string& text) {
    return exec->Add(text, TStatType::stStatement, M.ObjName(), TDbObject::dboDomain, TDbOperation::odbAlter);
  };
  // The default and NOT NULL change in place; values already stored keep theirs.
  if (m.DefValue() != t.DefValue())
    add("ALTER DOMAIN " + M.ObjFullName() +
        (m.DefValue().empty() ? std::string(" DROP DEFAULT") : " SET DEFAULT " + m.DefValue()));
  // PostgreSQL refuses SET NOT NULL while a column of the domain holds a null, so this statement
  // can fail on existing data.
  if (m.Nullable != t.Nullable)
    add("ALTER DOMAIN " + M.ObjFullName() + (m.Nullable ? " DROP NOT NULL" : " SET NOT NULL"));
  // A change of the default or of NOT NULL alone ends here and adds no warning line.
  if (m.CheckDef() == t.CheckDef()) return;
  const std::string warning = "Domain " + M.ObjFullName() + ": Alter constraint";
  // Holds the latest statement written for the check, the ADD if there is one, otherwise the DROP.
  // It stays null when neither is written.
  TStatement* last = nullptr;
  // PostgreSQL keeps every check a domain was given: the target's goes first,
  // by its name, or the domain would enforce both.
  if (!t.CheckDef().empty()) {
    if (!t.CtrName().empty()) {
      last = add("ALTER DOMAIN " + T.ObjFullName() + " DROP CONSTRAINT " + Quillon.QuoteIdent(t.CtrName()));
    } else {
      // DROP CONSTRAINT needs a name. Without one the old check stays in force beside any check
      // added below, which the comment and the extra warning tell the user.
      TStatement* comment =
          exec->AddComment(T.GenComment("Alter Domain: " + T.ObjFullName() + " - the check CHECK" +
                                        t.CheckDef() + " is not dropped: its constraint name is not known"));
      Quillon.WrnScript().Add(warning + ": the target's check stays, its name is not known", comment);
    }
  }
  // A check without a name in the master is added without one, and PostgreSQL then names it
  // itself. Stored values are tested against the new check as it is added.
  if (!m.CheckDef().empty())
    last = add("ALTER DOMAIN " + M.ObjFullName() + " ADD " +
               (m.CtrName().empty() ? std::string() : "CONSTRAINT " + Quillon.QuoteIdent(m.CtrName()) + " ") +
               "CHECK" + m.CheckDef());
  Quillon.WrnScript().Add(warning, last);
}

// ---- Conversions

void CreateConversions(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  TPassSection section(*exec, {});
  for (TDbObj* c : master->Cnv)
    if (!c->CompExclude && c->RefObj() == nullptr && !c->ObjCreated()) c->CreateDependDef();
}

void AlterConversions(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  TPassSection section(*exec, {});
  for (TDbObj* m : master->Cnv) {
    TDbObj* t = m->RefObj();
    if (t == nullptr || m->CompExclude || t->CompExclude || m->Def() == t->Def()) continue;
    // The old conversion goes first, since both can bear the same name and the server would refuse
    // the second.
    t->DropDependDef();
    m->CreateDependDef();
  }
}

void DropConversions(TQuillon& Quillon) {
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (target == nullptr || exec == nullptr) return;
  TPassSection section(*exec, {});
  // ObjCreated must still hold here, the reverse of the create pass: a conversion no longer marked
  // as created is not dropped again.
  for (TDbObj* t : target->Cnv)
    if (!t->CompExclude && t->RefObj() == nullptr && t->ObjCreated()) t->DropDependDef();
}

}  // namespace qln
