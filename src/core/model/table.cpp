#include "core/model/table.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/scoped_value.h"
#include "core/script/sql_exec.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;

TTblData::TTblData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboTable;
}

TTblData::~TTblData() {
  // The columns go while the table is still whole: each one detaches its links
  // from objects that may ask the table about its columns.
  while (!Flds.empty()) Flds.pop_back();
}

// ---- Columns

TFldData* TTblData::AddFld(std::unique_ptr<TFldData> fld) {
  return AppendOwnedField(Flds, *this, std::move(fld));
}

void TTblData::MoveFld(const TFldData& aColumn, std::size_t aPlace) {
  const auto from = std::ranges::find_if(Flds, [&](const auto& f) { return f.get() == &aColumn; });
  if (from == Flds.end()) return;
  std::unique_ptr<TFldData> moved = std::move(*from);
  Flds.erase(from);
  Flds.insert(Flds.begin() + static_cast<std::ptrdiff_t>(std::min(aPlace, Flds.size())), std::move(moved));
  RenumberFlds();
}

void TTblData::RenumberFlds() {
  for (std::size_t i = 0; i < Flds.size(); ++i) Flds[i]->Position = static_cast<int>(i);
}

TFldData* TTblData::FindFld(std::string_view name) const {
  // The dialect is asked once, not for every column passed: the links and the
  // compare passes look up every column of every table by its name.
  if (DatabaseType() == dbMSSQL) {
    for (const auto& f : Flds)
      if (SameTextAscii(f->ObjName(), name)) return f.get();
    return nullptr;
  }
  for (const auto& f : Flds)
    if (f->ObjName() == name) return f.get();
  return nullptr;
}

void TTblData::ForEachField(const std::function<void(TDbObj&)>& fn) const {
  for (const auto& f : Flds) fn(*f);
}

TDbObj* TTblData::FindField(std::string_view name) const {
  return FindFld(name);
}

void TTblData::SetUpdateFieldPosition(bool value) {
  upd_fld_pos_ = value;
  if (auto* other = dynamic_cast<TTblData*>(RefObj())) other->upd_fld_pos_ = true;
}

bool TTblData::HasIdentity() const {
  for (const auto& f : Flds)
    if (f->Identity) return true;
  return false;
}

bool TTblData::HasComputedColumns() const {
  for (const auto& f : Flds)
    if (f->Computed()) return true;
  return false;
}

void TTblData::SetViewsReCreateFlag() {
  for (const auto& link : UseIn())
    if (link->Obj != nullptr && link->Obj->HomeList() == TModelList::mlViw)
      if (auto* view = dynamic_cast<TReCreateFlag*>(link->Obj)) view->SetReCreate(true);
}

void TTblData::CreateComputedFields() {
  for (const auto& f : Flds)
    if (f->Computed() && !f->ObjCreated()) f->CreateDependDef();
}

// ---- Texts

std::string TTblData::TableBodyDef() const {
  const TDatabaseType db = DatabaseType();
  std::string s;
  if (GlobalTemporary) s += "GLOBAL TEMPORARY ";
  s += "TABLE " + ObjFullName();
  if (db == dbInterBase && !ExternalFile.empty())
    s += std::string(kCrLf) + "EXTERNAL FILE " + DBQuotedStr(ExternalFile, dbInterBase) + std::string(kCrLf);
  if (db == dbOracle) {
    if (!OfType.empty()) s += " OF " + OfType;
    if (!NestedTable.empty()) s += std::string(kCrLf) + "NESTED TABLE " + NestedTable;
  }
  if (!Flds.empty()) {
    std::string cols;
    for (const auto& f : Flds) {
      if (SkipComputedDef && f->Computed()) continue;
      if (!cols.empty()) cols += "," + std::string(kCrLf);
      cols += f->Def();
    }
    s += "(" + cols + ")";
  }
  if (!AsSelect.empty()) s += std::string(kCrLf) + "AS " + AsSelect;
  if (WithOids) s += " WITH OIDS";
  if (TblOnCommit == TTblOnCommit::tocDelete && db != dbSybaseASA)
    s += std::string(kCrLf) + " ON COMMIT DELETE ROWS";
  else if (TblOnCommit == TTblOnCommit::tocPreserve)
    s += std::string(kCrLf) + " ON COMMIT PRESERVE ROWS";
  if (db == dbOracle) {
    auto line = [&s](const std::string& text) { s += std::string(kCrLf) + text; };
    if (std::string attrs = TblSpace.Def(); !attrs.empty()) line(attrs);
    if (!TableSpace.empty()) line("TABLESPACE " + TableSpace);
    if (Compress) line("COMPRESS");
    if (NoLogging) line("NOLOGGING");
    if (!Storage.empty()) line("STORAGE" + Storage);
    if (!ClusterName.empty()) line("CLUSTER " + ClusterName + ClusterFlds);
    if (!Lob.empty()) line("LOB" + Lob);
    if (!StoreAs.empty()) line("STORE AS " + StoreAs);
    if (!NestedTableExpr.empty()) line(NestedTableExpr);
    if (!Partition1.empty() || !Partition2.empty())
      line("PARTITION BY RANGE " + Partition1 + " " + Partition2);
  }
  return s;
}

void TTblData::ForEachInlineKey(const std::function<void(TDbObj&, const TMySQLInlineKey&)>& fn) const {
  const TCustomObjs* model = Objs();
  if (model == nullptr) return;
  // Keys first, then indexes, each in the order the reader numbered them
  // (ObjID: the server lists a table's keys in the order they were made),
  // else in the model's.
  const TCustomObjs::TTableParts* parts = model->TablePartsOf(ObjName());
  for (const bool indexes : {false, true}) {
    std::vector<std::pair<TDbObj*, const TMySQLInlineKey*>> keys;
    const auto consider = [&](TDbObj* obj) {
      const auto* key = dynamic_cast<const TMySQLInlineKey*>(obj);
      if (key == nullptr || key->InlineKind() == TMySQLInlineKey::TKind::ikNone) return;
      if (obj->TableNameOf() != ObjName()) return;
      keys.emplace_back(obj, key);
    };
    if (parts != nullptr)
      for (TDbObj* obj : indexes ? parts->Indexes : parts->Keys) consider(obj);
    else
      for (TDbObj* obj : indexes ? model->Idx : model->Ctr) consider(obj);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first->ObjID < b.first->ObjID; });
    for (const auto& [obj, key] : keys) fn(*obj, *key);
  }
}

std::string TTblData::MySQLCreateDef() const {
  using TKind = TMySQLInlineKey::TKind;
  std::string s = "CREATE TABLE " + QuoteIdent(RefObjName());
  if (!Flds.empty()) {
    std::vector<std::string> items;
    for (const auto& f : Flds) items.push_back(f->Def());
    ForEachInlineKey([&](TDbObj& obj, const TMySQLInlineKey& key) {
      const std::string fields = "(" + key.InlineFieldsSeq() + ")";
      switch (key.InlineKind()) {
        case TKind::ikPrimaryKey:
        case TKind::ikUnique: {
          const std::string word = key.InlineKind() == TKind::ikPrimaryKey ? "PRIMARY KEY" : "UNIQUE";
          if (obj.ObjName().empty())
            items.push_back(word + fields);
          else
            items.push_back("CONSTRAINT " + QuoteIdent(obj.RefObjName()) + " " + word + fields);
          break;
        }
        case TKind::ikIndex: {
          std::string idx(key.InlineIndexKind());
          idx += (idx.empty() ? "KEY " : " KEY ") + QuoteIdent(obj.ObjName());
          if (std::string using_ = key.InlineUsing(); !using_.empty()) idx += " USING " + using_;
          items.push_back(idx + " " + fields);
          break;
        }
        case TKind::ikNone: break;
      }
    });
    s += "(" + JoinLines(items, "," + std::string(kCrLf)) + ")";
  }
  return s + MySQLOptions.Def();
}

std::string TTblData::Def() const {
  if (DatabaseType() == dbMySQL) return MySQLCreateDef();
  return "CREATE " + TableBodyDef();
}

std::string TTblData::CreateDef() {
  std::string s = TDbObj::CreateDef();  // switches the list's schema; empty when excluded
  if (!s.empty() && DatabaseType() == dbMySQL && !Flds.empty())
    // Written inside CREATE TABLE: the key and index passes must not add them again.
    ForEachInlineKey([](TDbObj& obj, const TMySQLInlineKey&) { obj.SetObjCreated(true); });
  return s;
}

std::string TTblData::DropDef() const {
  return "DROP TABLE " + ObjFullName();
}

// ---- Dependency walk

void TTblData::CreateWithComputedSkipped(bool skip) {
  ScopedValue switched(SkipComputedDef, skip);
  CreateDependDef();
}

void TTblData::DoBeforeCreate() {
  // The base walk of used objects does not run for tables: what columns use is
  // created by the passes that run before the table passes.
  for (const auto& f : Flds) {
    if (f->Computed() && SkipComputedDef) continue;
    f->CreateDefaultSources();
    f->SetObjCreated(true);
    if (f->Computed()) f->DoBeforeCreate();
  }
}

void TTblData::DoCreateDependDef() {
  if (ObjCreated()) {
    if (SkipComputedDef) return;
    // Computed columns left out of CREATE TABLE are added once what they read exists.
    bool added = false;
    for (std::size_t i = 0; i < Flds.size(); ++i) {
      TFldData& f = *Flds[i];
      if (!f.Computed() || f.ObjCreated() || f.UseOfActive()) continue;
      f.CreateDependDef();
      added = true;
    }
    // An added column stands at the end, not where the master has it.
    if (added) SetUpdateFieldPosition(true);
    return;
  }
  DoBeforeCreate();
  if (ObjCreated()) return;
  AddStatement(CreateDef(), TStatType::stStatement, ObjName(), TDbObject::dboTable, TDbOperation::odbCreate);
  if (TCustomSQLExec* exec = SQLExec()) exec->AddComment(kCrLf);
  SetObjCreated(true);
  DoAfterCreate();
}

void TTblData::DoBeforeDrop() {
  // A server refuses to drop a table that still has triggers or indexes. The
  // triggers are those of the table's own model: a master table is dropped
  // too when the script re-creates it in the master's column order.
  if (TCustomObjs* model = Objs())
    for (TDbObj* trg : model->TriggersOf(this))
      if (trg->ObjCreated()) trg->DropDependDef();
  // The indexes are found through their links to the table (LinkStructure
  // makes them for every model), not by a look at every index of the model.
  // By index: dropping a user adds statements but never links to this list.
  for (std::size_t i = 0; i < UseIn().size(); ++i)
    if (TDbObj* user = UseIn()[i]->Obj; user != nullptr && user->HomeList() == TModelList::mlIdx &&
                                        user->TableNameOf() == ObjName())
      user->DropDependDef();
  for (std::size_t i = 0; i < UseIn().size(); ++i) {
    TDependObj& link = *UseIn()[i];
    TDbObj* user = link.Obj;
    if (user == this) {
      link.Active = false;
      continue;
    }
    if (!link.Active || user == nullptr) continue;
    if (user->HomeList() == TModelList::mlCtr) {
      user->DropDependDef();
      link.Active = false;
    } else if (user->IsFieldObj() && !user->Body.empty()) {
      user->DropDependDef();  // the link stays: the column may come back
    } else if (user->HomeList() == TModelList::mlPbl) {
      user->DropDependDef();
      link.Active = false;
    }
  }
  for (const auto& f : Flds)
    if (f->Computed() && f->ObjCreated()) f->DoBeforeDrop();
  TDbObj::DoBeforeDrop();
}

}  // namespace qln
