// The compare passes of tables, their columns, publications and schemas.
#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "core/engine/compare_passes.h"
#include "core/engine/pair_tests.h"
#include "core/engine/pass_section.h"
#include "core/engine/quillon.h"
#include "core/model/compare_run.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/publication.h"
#include "core/model/schema.h"
#include "core/model/table.h"
#include "core/options/ib_options.h"
#include "core/script/sql_exec.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;

namespace {

TTblData* AsTable(TDbObj* obj) {
  return dynamic_cast<TTblData*>(obj);
}

bool SameDefault(const TFldData& m, const TFldData& t) {
  std::string m_rewritten, t_rewritten;
  return m.DefValueText(m_rewritten) == t.DefValueText(t_rewritten);
}

// Whether the columns are the same: type, length, nullability, domain and
// default; a computed column by its expression; a domain column by its domain.
bool SameColumn(const TFldData& m, const TFldData& t) {
  if (m.FieldType == TDBFieldType::iftDomain && t.FieldType == TDBFieldType::iftDomain)
    return m.DomainName == t.DomainName;
  if (m.Computed()) return m.Body == t.Body;
  return m.FieldTypeDef() == t.FieldTypeDef() && m.FieldLength == t.FieldLength && m.Nullable == t.Nullable &&
         m.DomainName == t.DomainName && SameDefault(m, t);
}

// Computed columns that the change of a column they read took down (the
// server refuses to alter or drop a column a computed column reads) are added
// again from the master once the columns are changed: the run's record of
// what the script dropped says which, and no later pass would.
void RebuildComputedColumns(TQuillon& Quillon) {
  TCompareRun* run = Quillon.Run();
  if (run == nullptr) return;
  const std::vector<TDbObj*>& dropped = run->DroppedObjects();
  for (std::size_t i = 0; i < dropped.size(); ++i) {
    const TDbObj* t = dropped[i];
    if (!t->IsFieldObj() || t->Body.empty()) continue;
    TDbObj* m = t->RefObj();
    TTblData* table = m != nullptr ? AsTable(m->FieldOwner()) : nullptr;
    if (table == nullptr || m->ObjCreated() || m->CompExclude || table->CompExclude || !table->ObjCreated())
      continue;
    m->CreateDependDef();
    table->SetUpdateFieldPosition(true);  // added at the end of the table
  }
}

// A table cannot change between temporary and permanent in place: it is
// dropped and created anew.
bool NeedsRebuild(const TTblData& mt, const TTblData& tt) {
  return mt.GlobalTemporary != tt.GlobalTemporary;
}

// Drops the target table through the dependency walk (its indexes, keys,
// the foreign keys of other tables on it, triggers and views go first, and
// their passes create them again from the master) and creates the master's.
void RebuildTable(TQuillon& Quillon, TTblData& mt, TTblData& tt) {
  TCustomSQLExec& exec = *Quillon.SQLExec();
  if (TCompareRun* run = Quillon.Run()) {
    run->Warn("Table " + tt.ObjName() + (mt.GlobalTemporary ? " becomes GLOBAL TEMPORARY" : " stops being GLOBAL TEMPORARY") +
              ": it is dropped and created again, and its rows are lost");
    run->Rebuilt(mt);
  }
  exec.AddComment(mt.GenComment("Drop and create " + mt.ObjName() + " (GLOBAL TEMPORARY)..."));
  exec.AddReConnect();  // the drop runs on a fresh connection
  tt.DropToRebuild();
  // Without the computed columns first: what they read may come later.
  mt.CreateWithComputedSkipped(true);
  mt.CreateDependDef();
  AddTableDescriptions(Quillon, mt);
}

}  // namespace

// ---- Tables

void MarkExistingTables(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  if (master == nullptr) return;
  const TDatabaseType db = Quillon.DatabaseType();
  // The tables both sides have: their columns are compared after the walk.
  std::vector<TColumnPairTests::TTablePair> tables;
  for (TDbObj* obj : master->Tbl) {
    TTblData* mt = AsTable(obj);
    if (mt == nullptr) continue;
    // What an earlier comparison found is no longer true of these models; a
    // position flag left set by a run that did not write positions, too.
    mt->Exists = false;
    mt->Compare = false;
    mt->SetUpdateFieldPosition(false);
    for (const auto& f : mt->Flds) {
      f->Exists = false;
      f->Compare = false;
      f->PositionTarget = -1;
    }
    TTblData* tt = AsTable(mt->RefObj());
    if (tt == nullptr) continue;
    tables.emplace_back(mt, tt);

    mt->Exists = true;
    mt->SetObjCreated(true);
    mt->Compare = true;
    if (mt->Description != tt->Description) mt->Compare = false;
    if (db == dbMySQL && mt->MySQLOptions.DefCharSet != tt->MySQLOptions.DefCharSet) mt->Compare = false;
    if ((db == dbInterBase || db == dbSybaseASA || db == dbMSSQL) &&
        (mt->GlobalTemporary != tt->GlobalTemporary || mt->TblOnCommit != tt->TblOnCommit))
      mt->Compare = false;
    if (db == dbMySQL && mt->MySQLOptions.Engine != tt->MySQLOptions.Engine) mt->Compare = false;

    for (const auto& mf : mt->Flds) {
      TFldData* tf = tt->FindFld(mf->ObjName());
      if (tf == nullptr) {
        mt->Compare = false;
        continue;
      }
      mf->Exists = true;
      mf->SetObjCreated(true);
      tf->SetObjCreated(true);
      mf->PositionTarget = tf->Position;
      tf->PositionTarget = mf->Position;
    }
  }
  const TColumnPairTests same(Quillon, std::move(tables), SameColumn);
  for (std::size_t place = 0; place < same.Tables().size(); ++place) {
    TTblData& mt = *same.Tables()[place].first;
    for (std::size_t c = 0; c < mt.Flds.size(); ++c) {
      TFldData& mf = *mt.Flds[c];
      if (!mf.Exists) continue;  // no counterpart: the table is not the same already
      mf.Compare = same.Answer(place, c);
      if (!mf.Compare) mt.Compare = false;
    }
  }
}

void CreateTables(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  bool created = false;
  for (TDbObj* obj : master->Tbl) {
    TTblData* t = AsTable(obj);
    if (t == nullptr || t->CompExclude || t->ObjCreated()) continue;
    if (!created) exec->AddComment(t->GenComment("Create Table..."));
    created = true;
    // The table without its computed columns first: they may read objects
    // that do not exist yet; the second call adds those whose objects do.
    t->SkipComputedDef = true;
    t->CreateDependDef();
    t->SkipComputedDef = false;
    t->CreateDependDef();
    AddTableDescriptions(Quillon, *t);
  }
  if (created) exec->AddComment(kCrLf);
}

void AddTableDescriptions(TQuillon& Quillon, const TTblData& Table) {
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (exec == nullptr || !Quillon.CompareObjects().Contains(TCmpObjType::coDescription)) return;
  if (!Table.Description.empty()) exec->AddDescription(Table);
  for (const auto& f : Table.Flds)
    if (!f->Description.empty()) exec->AddDescription(*f);
}

void CreateTableFields(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  if (master == nullptr) return;
  // First the plain columns of tables the target has, then every column still
  // missing: computed columns may read the columns just added. A column that
  // failed is reported once, not again by the second sweep.
  std::vector<const TFldData*> failed;
  for (const bool first : {true, false}) {
    for (TDbObj* obj : master->Tbl) {
      TTblData* t = AsTable(obj);
      if (t == nullptr || t->CompExclude) continue;
      if (first && t->RefObj() == nullptr) continue;
      // A table made anew later gets its columns from its CREATE TABLE.
      if (const TTblData* tt = AsTable(t->RefObj()); tt != nullptr && NeedsRebuild(*t, *tt)) continue;
      t->SkipComputedDef = first;
      for (const auto& f : t->Flds) {
        if (f->CompExclude || f->ObjCreated()) continue;
        if (first && f->Computed()) continue;
        if (std::find(failed.begin(), failed.end(), f.get()) != failed.end()) continue;
        try {
          f->CreateDependDef();
        } catch (const std::exception& e) {
          failed.push_back(f.get());
          DefaultShowMessage("Create field: " + f->OwnName + "/" + f->ObjName() + ": " + e.what());
        }
        t->SetUpdateFieldPosition(true);
      }
      t->SkipComputedDef = false;
    }
  }
}

void AlterTables(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  const bool descriptions = Quillon.CompareObjects().Contains(TCmpObjType::coDescription);
  using enum TStatType;
  using enum TDbObject;
  using enum TDbOperation;
  for (TDbObj* obj : master->Tbl) {
    TTblData* mt = AsTable(obj);
    TTblData* tt = mt != nullptr ? AsTable(mt->RefObj()) : nullptr;
    if (tt == nullptr || !mt->Exists || mt->Compare) continue;
    if (NeedsRebuild(*mt, *tt)) {
      RebuildTable(Quillon, *mt, *tt);
      continue;
    }
    if (descriptions && mt->Description != tt->Description) exec->AddDescription(*mt);
    if (Quillon.DatabaseType() == dbMySQL) {
      const TMySQLTableOptions& mo = mt->MySQLOptions;
      const TMySQLTableOptions& to = tt->MySQLOptions;
      const std::string table = Quillon.QuoteIdent(mt->ObjName());
      if (!mo.Engine.empty() && !to.Engine.empty() && mo.Engine != to.Engine)
        exec->Add("ALTER TABLE " + table + " ENGINE=" + mo.Engine, stStatement, mt->ObjName(), dboTable,
                  odbAlter);
      if (mo.DefCharSet != to.DefCharSet && !mo.DefCharSet.empty())
        exec->Add("ALTER TABLE " + table + " DEFAULT CHARSET=" + mo.DefCharSet, stStatement, mt->ObjName(),
                  dboTable, odbAlter);
    }
  }
  AlterTableFields(Quillon);
  RebuildComputedColumns(Quillon);
  CheckFieldPositions(Quillon);
}

void CheckFieldPositions(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  if (master == nullptr) return;
  for (TDbObj* obj : master->Tbl) {
    TTblData* mt = AsTable(obj);
    TTblData* tt = mt != nullptr ? AsTable(mt->RefObj()) : nullptr;
    if (tt == nullptr || mt->FldCount() != tt->FldCount()) continue;
    if (const TCompareRun* run = Quillon.Run(); run != nullptr && run->WasRebuilt(mt)) continue;
    bool moved = false;
    bool all_found = true;
    for (const auto& mf : mt->Flds) {
      const TFldData* tf = tt->FindFld(mf->ObjName());
      if (tf == nullptr) {
        all_found = false;
        break;
      }
      if (tf->Position != mf->Position) moved = true;
    }
    if (all_found && moved) mt->SetUpdateFieldPosition(true);
  }
}

void DropTableFieldsAndTables(TQuillon& Quillon) {
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (target == nullptr || exec == nullptr) return;
  {
    TPassSection group(*exec);
    for (TDbObj* obj : target->Tbl) {
      TTblData* tt = AsTable(obj);
      TTblData* mt = tt != nullptr ? AsTable(tt->RefObj()) : nullptr;
      if (mt == nullptr || tt->CompExclude) continue;
      for (const auto& tf : tt->Flds) {
        if (!tf->ObjCreated() || mt->FindFld(tf->ObjName()) != nullptr) continue;
        // In SQL dialect 3 a name that differs in letter case only is another
        // column: the master's is added and this one, with its data, dropped.
        for (const auto& mf : mt->Flds)
          if (SameTextAscii(mf->ObjName(), tf->ObjName()) && Quillon.Run() != nullptr)
            Quillon.Run()->Warn("Column " + tt->ObjName() + "." + tf->ObjName() + " is dropped and " +
                                mt->ObjName() + "." + mf->ObjName() +
                                " added: the names differ in letter case only, and the data of " + tf->ObjName() +
                                " is lost");
        group.Item(tt->GenComment("Drop table-fields..."));
        tf->DropDependDef();
        mt->SetUpdateFieldPosition(true);
      }
    }
  }
  RebuildComputedColumns(Quillon);
  TPassSection group(*exec);
  for (TDbObj* obj : target->Tbl) {
    TTblData* tt = AsTable(obj);
    // A table the user left out of the comparison is kept with its data.
    if (tt == nullptr || tt->RefObj() != nullptr || !tt->ObjCreated() || tt->CompExclude) continue;
    if (!group.Started()) exec->AddReConnect();  // the drops run on a fresh connection
    group.Item(tt->GenComment("Drop tables..."));
    tt->DropDependDef();
  }
}

void UpdateFieldPositions(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  if (Quillon.DatabaseType() == dbMSSQL &&
      Quillon.MSSQLServerOptions().MSSQLCompareOptions().UpdateColumnPosition) {
    MSSQLReorderColumns(Quillon);
    return;
  }
  if (Quillon.DatabaseType() != dbInterBase ||
      !Quillon.IBServerOptions().IBCompareOptions().UpdateFieldPosition)
    return;
  using enum TIBSQLServerVersionType;
  const TIBSQLServerVersionType version = Quillon.IBServerOptions().SQLServerVersion;
  // InterBase before 6 has no ALTER COLUMN ... POSITION: the catalogue is written.
  const bool system_tables = version == st_InterBase_4x || version == st_InterBase_5x;
  for (TDbObj* obj : master->Tbl) {
    TTblData* t = AsTable(obj);
    if (t == nullptr || t->CompExclude || !t->UpdateFieldPosition()) continue;
    int n = 0;
    for (const auto& f : t->Flds) {
      ++n;
      // A column the script does not create cannot be moved.
      if (!f->ObjCreated()) continue;
      std::string text;
      if (system_tables)
        text = "UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = " + std::to_string(n) +
               std::string(kCrLf) + " WHERE RDB$RELATION_NAME = " + IBQuotedString(t->ObjName()) +
               " AND RDB$FIELD_NAME = " + IBQuotedString(f->ObjName());
      else
        text = "ALTER TABLE " + Quillon.QuoteIdent(t->ObjName()) + " ALTER COLUMN " +
               Quillon.QuoteIdent(f->ObjName()) + " POSITION " + std::to_string(n);
      exec->Add(text, TStatType::stStatement, f->ObjName(), TDbObject::dboField, TDbOperation::odbAlter,
                t->ObjName());
    }
    t->SetUpdateFieldPosition(false);
  }
}

// ---- Publications

void CreatePublications(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  if (master == nullptr) return;
  for (TDbObj* p : master->Pbl)
    if (p->RefObj() == nullptr || !p->ObjCreated()) p->CreateDependDef();
}

void AlterPublications(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  if (master == nullptr) return;
  for (TDbObj* p : master->Pbl) {
    TDbObj* other = p->RefObj();
    if (other == nullptr || p->Def() == other->Def()) continue;
    other->DropDependDef();
    p->CreateDependDef();
  }
}

void DropPublications(TQuillon& Quillon) {
  TCustomObjs* target = Quillon.TargetObjs();
  if (target == nullptr) return;
  for (TDbObj* p : target->Pbl)
    if (p->RefObj() == nullptr && p->ObjCreated()) p->DropDependDef();
}

// ---- Schemas

namespace {

bool HasSchemas(const TCustomObjs& target) {
  const TDatabaseType db = target.DatabaseType();
  return db == dbOracle || db == dbMSSQL || db == dbPostgreSQL || db == dbDB2;
}

// Schemas every database of the dialect has: never created or dropped.
bool BuiltInSchema(const TDbObj& schema) {
  const TDatabaseType db = schema.DatabaseType();
  if (db == dbPostgreSQL) return schema.ObjName() == "public";
  if (db == dbMSSQL) return schema.SysName == schema.ObjName();
  return false;
}

}  // namespace

void CreateSchemas(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomObjs* target = Quillon.TargetObjs();
  if (master == nullptr || target == nullptr || !HasSchemas(*target)) return;
  for (TDbObj* s : master->Sch)
    if (!s->CompExclude && !BuiltInSchema(*s) && (s->RefObj() == nullptr || !s->ObjCreated()))
      s->CreateDependDef();
}

void UpdateSchemaDescriptions(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || target == nullptr || exec == nullptr || !HasSchemas(*target)) return;
  for (TDbObj* s : master->Sch) {
    // Every PostgreSQL database has "public", with a comment of the server's
    // own that scripts leave out: only a comment the master states is
    // written, never one taken away.
    if (Quillon.DatabaseType() == dbPostgreSQL && s->ObjName() == "public" && s->Description.empty()) continue;
    TDbObj* other = s->RefObj();
    if (other != nullptr && s->Description != other->Description) exec->AddDescription(*s);
  }
}

void DropSchemas(TQuillon& Quillon) {
  TCustomObjs* target = Quillon.TargetObjs();
  if (target == nullptr || !HasSchemas(*target)) return;
  for (TDbObj* s : target->Sch)
    if (s->ObjCreated() && !s->CompExclude && s->RefObj() == nullptr && !BuiltInSchema(*s))
      s->DropDependDef();
}

}  // namespace qln
