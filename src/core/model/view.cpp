/*
 * Builds the SQL text of a view for each dialect and writes its create and drop steps into the
 * script in dependency order. Creation runs DoBeforeCreate for what the view uses, then the CREATE
 * statement, then stubs of its triggers, then DoAfterCreate; the drop hooks deal with the objects
 * that use the view and with its grants. Master and target models are both consulted, and their
 * ObjCreated flags and current definitions record what has already been written. The Active flag
 * on dependency links tells which users still take part in the walk.
 */
#include "core/model/view.h"

#include <cstddef>
#include <utility>

#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/trigger.h"
#include "core/script/sql_exec.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;

namespace {

// A model without an SQLExec gets no script comment; the text is dropped silently.
void Comment(const TDbObj& obj, const std::string& text) {
  if (TCustomSQLExec* exec = obj.SQLExec()) exec->AddComment(obj.GenComment(text));
}

}  // namespace

TViwData::TViwData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboView;
}

TViwData::~TViwData() {
  // The columns go while the view is still whole.
  while (!Flds.empty()) Flds.pop_back();
  Body.clear();
}

void TViwData::SetReCreate(bool value) {
  re_create_ = value;
  // The counterpart's field is written directly, not through its setter, so the two objects don't
  // call each other back and forth. The cast also covers a view without a counterpart.
  if (auto* other = dynamic_cast<TViwData*>(RefObj()); other != nullptr && other->re_create_ != value)
    other->re_create_ = value;
}

TFldData* TViwData::AddFld(std::unique_ptr<TFldData> fld) {
  return AppendOwnedField(Flds, *this, std::move(fld));
}

TFldData* TViwData::FindFld(std::string_view name) const {
  // In an MS SQL model "ID" finds a column named "Id"; in the others the spelling must match
  // exactly. The first match wins, and the pointer returned stays owned by Flds.
  const bool fold = DatabaseType() == dbMSSQL;
  for (const auto& f : Flds)
    if (fold ? SameTextAscii(f->ObjName(), name) : f->ObjName() == name) return f.get();
  return nullptr;
}

void TViwData::ForEachField(const std::function<void(TDbObj&)>& fn) const {
  for (const auto& f : Flds) fn(*f);
}

TDbObj* TViwData::FindField(std::string_view name) const {
  return FindFld(name);
}

// ---- Texts

std::string TViwData::GetFlds() const {
  // Without columns the result is empty, not "()", so callers can append it unconditionally.
  if (Flds.empty()) return {};
  std::string s = "(";
  for (std::size_t i = 0; i < Flds.size(); ++i) {
    if (i > 0) s += ",";
    s += kLineBreak + QuoteIdent(Flds[i]->ObjName());
  }
  return s + ")";
}

std::string TViwData::MSSQLOptions() const {
  std::string s;
  // The first option set opens the clause and later ones add a comma: encryption and metadata
  // without schema binding give "  WITH ENCRYPTION, VIEW_METADATA".
  auto option = [&s](bool set, const char* word) {
    if (!set) return;
    s += s.empty() ? "  WITH " : ", ";
    s += word;
  };
  option(WithEncryption, "ENCRYPTION");
  option(WithSchemaBinding, "SCHEMABINDING");
  option(WithViewMetadata, "VIEW_METADATA");
  return s.empty() ? s : s + kLineBreak;
}

std::string TViwData::Def() const {
  const std::string as = kLineBreak + " AS " + kLineBreak + Body;
  switch (DatabaseType()) {
    case dbOracle: {
      std::string s = "CREATE OR REPLACE VIEW " + ObjFullName();
      if (!OfType.empty()) s += " OF " + OfType;
      if (!ObjIdentFlds.empty()) {
        // With an empty ObjIdent and the columns A and B this gives "WITH OBJECT IDENTIFIER(A,
        // B)".
        s += kLineBreak + "   WITH OBJECT " + (ObjIdent.empty() ? std::string("IDENTIFIER") : ObjIdent) +
             "(" + JoinLines(ObjIdentFlds, ", ") + ")";
      }
      return s + GetFlds() + kLineBreak + "   AS " + kLineBreak + Body;
    }
    case dbMSSQL:
      // Without a body the statement as the source wrote it.
      if (Body.empty()) return Text;
      return "CREATE VIEW " + ObjFullName() + GetFlds() + kLineBreak + MSSQLOptions() + " AS " + kLineBreak +
             Body;
    case dbMySQL: {
      std::string s = "CREATE";
      if (!Algorithm.empty()) s += " ALGORITHM=" + Algorithm;
      if (!SqlSecurity.empty()) s += " SQL SECURITY " + SqlSecurity;
      return s + " VIEW " + QuoteIdent(ObjName()) + GetFlds() + as;
    }
    case dbDB2:
    case dbPostgreSQL: return "CREATE VIEW " + ObjFullName() + GetFlds() + as;
    default: return "CREATE VIEW " + QuoteIdent(ObjName()) + GetFlds() + as;
  }
}

std::string TViwData::DropDef() const {
  if (CompExclude) return {};
  return "DROP VIEW " + ObjFullName();
}

std::string TViwData::EmptyAlterDef() const {
  const TIBServerOptions* ib = IBserverOptions();
  // The column list must be known because the new SELECT has to supply one value per column. A
  // version other than the two tested here gets an empty text, so a new version constant has to be
  // added to this test.
  if (DatabaseType() != dbInterBase || ib == nullptr || Flds.empty() ||
      (ib->SQLServerVersion != TIBSQLServerVersionType::st_Firebird_25 &&
       ib->SQLServerVersion != TIBSQLServerVersionType::st_Firebird_30))
    return {};
  std::string nulls;
  // Three columns give "NULL, NULL, NULL".
  for (std::size_t i = 0; i < Flds.size(); ++i) nulls += i > 0 ? ", NULL" : "NULL";
  return "ALTER VIEW " + QuoteIdent(ObjName()) + GetFlds() + kLineBreak + " AS " + kLineBreak + "SELECT " +
         nulls + " FROM RDB$DATABASE";
}

// ---- Dependency walk

void PrepareUsedView(TDbObj& user, TDbObj& view, std::string_view user_kind) {
  const std::string about = view.ObjName() + " for " + std::string(user_kind) + ": " + user.ObjName();
  TCustomObjs* model = user.Objs();
  TCustomObjs* master = model != nullptr ? model->ObjsMaster() : nullptr;
  TCustomObjs* target = model != nullptr ? model->ObjsTarget() : nullptr;
  // A missing view is created first. If it is the master's, its counterpart takes over the text,
  // so the comparison below finds no difference and doesn't drop what was just created.
  if (!view.ObjCreated()) {
    Comment(user, "Create view: " + about);
    view.CreateDependDef();
    // What the target holds now is the master's text.
    if (view.Objs() == master && view.RefObj() != nullptr)
      view.RefObj()->SetCurrentDefinition(view.CurrentDefinition());
  }
  if (master == nullptr || target == nullptr) return;
  TDbObj* m = master->Viw.Find(view.ObjKeyDef());
  TDbObj* t = target->Viw.Find(view.ObjKeyDef());
  // A rebuild needs the view in both models, excluded in neither, with differing texts.
  if (m == nullptr || t == nullptr || m->CompExclude || t->CompExclude ||
      m->CurrentDefinition() == t->CurrentDefinition())
    return;
  Comment(user, "Alter view (drop/create): " + about);
  Comment(user, "Alter view (drop): " + about);
  // The drop must come before the create, as both statements name the same view.
  t->DropDependDef();
  Comment(user, "Alter view (create): " + about);
  m->CreateDependDef();
  // Now the texts agree, so the next user of this view stops at the comparison above: when two
  // views read one changed view, it is rebuilt once.
  t->SetCurrentDefinition(m->CurrentDefinition());
}

void TViwData::DoCreateDependDef() {
  if (ObjCreated()) return;
  // Runs before the schema is set, since creating a used view can itself switch CurrentSchema. If
  // a view in S1 uses one created in S2, the test below then sees S2 and switches back to S1.
  DoBeforeCreate();
  TCustomObjs* model = Objs();
  TCustomSQLExec* exec = SQLExec();
  if (DatabaseType() == dbDB2 && model != nullptr && !Schema().empty() && Schema() != model->CurrentSchema) {
    model->CurrentSchema = Schema();
    AddStatement("SET CURRENT SCHEMA = " + QuoteIdent(Schema()), TStatType::stStatement, {},
                 TDbObject::dboSchema, TDbOperation::odbSet);
  }
  if (exec != nullptr) exec->SetCurrentSchema(Schema());
  Comment(*this, "Create view: " + ObjName() + " (ViwData.CreateDependDef)");
  AddStatement(CreateDef(), TStatType::stStatement, ObjName(), TDbObject::dboView, TDbOperation::odbCreate);
  // Set before the trigger stubs and DoAfterCreate, so a repeated call returns at the top.
  SetObjCreated(true);
  // Its triggers come as stubs: their bodies may use what is created later.
  if (TCustomObjs* master = model != nullptr ? model->ObjsMaster() : nullptr)
    for (TDbObj* obj : master->Trg) {
      auto* trg = dynamic_cast<TTrgData*>(obj);
      // OwnObj looks in the trigger's own model, so the master's triggers match only when this
      // view is the master's object.
      if (trg == nullptr || trg->CompExclude || trg->ObjCreated() || trg->OwnObj() != this) continue;
      const std::string stub = trg->EmptyDef();
      AddStatement(stub, TStatType::stTrigger, trg->ObjName(), TDbObject::dboTrigger,
                   TDbOperation::odbEmptyCreate);
      // Leaves the real body to the trigger alter pass; without the mark the stub would stay in
      // place.
      trg->SetRestoreBody(true);
      trg->SetObjCreated(true);
      // The target now holds the stub, so the counterpart must carry that text and not the one it
      // had before.
      if (TDbObj* other = trg->RefObj()) other->SetCurrentDefinition(stub);
    }
  DoAfterCreate();
}

void TViwData::DoBeforeCreate() {
  TDbObj::DoBeforeCreate();
  TCustomObjs* model = Objs();
  // By index: creating what is used adds statements, never links.
  for (std::size_t i = 0; i < UseOf().size(); ++i) {
    TDependObj& link = *UseOf()[i];
    TDbObj* used = link.Obj;
    // A link to itself is skipped: ObjCreated is still false here, so following it would start
    // creating this same view again.
    if (used == nullptr || used == this) continue;
    if (IsOfList(used, TModelList::mlViw)) {
      PrepareUsedView(*this, *used, "view");
    } else if (IsOfList(used, TModelList::mlTbl) && !link.ObjField.empty()) {
      // A column the target table lacks, unless it needs more than the table.
      TDbObj* column = used->FindField(link.ObjField);
      TCustomObjs* target = model != nullptr ? model->ObjsTarget() : nullptr;
      TDbObj* target_table = target != nullptr ? target->Tbl.Find(used->ObjKeyDef()) : nullptr;
      TDbObj* target_column = target_table != nullptr ? target_table->FindField(link.ObjField) : nullptr;
      // Only a column known to both models, not yet created in the target and using nothing itself
      // is added early.
      if (column != nullptr && target_column != nullptr && !target_column->ObjCreated() &&
          column->UseOf().empty()) {
        column->CreateDependDef();
        column->SetObjCreated(true);
        // This flag is the one tested above, so a second view that reads the same column doesn't
        // add it again.
        target_column->SetObjCreated(true);
      }
    } else if (IsOfList(used, TModelList::mlGnr)) {
      used->CreateDependDef();
    }
  }
}

void TViwData::DoAfterCreate() {
  TDbObj::DoAfterCreate();
  for (const auto& link : UseIn()) {
    TDbObj* user = link->Obj;
    if (!IsOfList(user, TModelList::mlViw) && !IsOfList(user, TModelList::mlDmn)) continue;
    // The dependency is recorded at both ends, in this view's UseIn and in the user's UseOf, and
    // both must be active again for the two to agree.
    link->Active = true;
    for (const auto& back : user->UseOf())
      if (back->Obj == this) back->Active = true;
  }
}

void TViwData::DoBeforeDrop() {
  const TDatabaseType db = DatabaseType();
  for (std::size_t i = 0; i < UseIn().size(); ++i) {
    TDependObj& link = *UseIn()[i];
    TDbObj* user = link.Obj;
    // A view that reads itself must not be handled as its own user.
    if (user == this) link.Active = false;
    if (!link.Active || user == nullptr) continue;
    // Routines and triggers keep existing with a body that does nothing, except
    // where the dialect has no such body: ASE, and PostgreSQL triggers (which
    // call a function and have no body of their own).
    const bool trigger = IsOfList(user, TModelList::mlTrg);
    if (trigger || IsOfList(user, TModelList::mlPrc)) {
      // On PostgreSQL a routine is still emptied while a trigger is dropped; on ASE both are
      // dropped.
      if (db == dbSybaseASE || (trigger && db == dbPostgreSQL))
        user->DropDependDef();
      else
        user->AssignEmptyBody(true);
      // The user is dealt with, so a later pass over UseIn skips it. Links of users that are
      // neither routine, trigger nor constraint stay active through this loop.
      link.Active = false;
    } else if (IsOfList(user, TModelList::mlCtr)) {
      user->DropDependDef();
      link.Active = false;
    }
  }
  // A view's own triggers go with it.
  if (TCustomObjs* target = Objs() != nullptr ? Objs()->ObjsTarget() : nullptr)
    for (TDbObj* trg : target->TriggersOf(this))
      if (trg->ObjCreated()) trg->DropDependDef();
  TDbObj::DoBeforeDrop();
}

// Grants vanish with the dropped view, so clearing ObjCreated lets them be written again. They are
// matched by exact object name.
void TViwData::DoAfterDrop() {
  TDbObj::DoAfterDrop();
  if (TCustomObjs* master = Objs() != nullptr ? Objs()->ObjsMaster() : nullptr)
    for (TDbObj* grant : master->Gnt)
      if (grant->GrantObjectName() == ObjName()) grant->SetObjCreated(false);
}

}  // namespace qln
