// The InterBase/Firebird part of the dependency pass, after a whole script.
#include <string>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/grant.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "parsers/ib/ib_parser.h"
#include "parsers/ib/ib_parser_texts.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TConstraintType;

// A key backed by an index of its own name: an extract writes both, the key
// makes the index, and the model must hold it once.
bool RepeatsKey(const TIdxData& index, const TCtrData& key) {
  const TConstraintType type = key.ctType();
  if (type != ctPKey && type != ctUnique && type != ctFKey) return false;
  return key.TblName() == index.TblName && JoinLines(key.Flds.Names()) == JoinLines(index.Flds.Names());
}

}  // namespace

void TIbParser::Link_Depend() {
  if (Objs != nullptr) {
    ClassifyGrants();
    RemoveIndexesOfKeys();
    MakePrimaryKeyColumnsNotNull();
    CompleteForeignKeyReferences();
  }
  TCustomSQLParser::Link_Depend();
  if (Objs != nullptr) LinkColumnsToDomains();
}

void TIbParser::ClassifyGrants() {
  // A grantee written without a kind word is a role when the model holds a
  // role of that name, else a user (PUBLIC among them).
  for (TDbObj* obj : Objs->Gnt) {
    auto* grant = dynamic_cast<TGntData*>(obj);
    if (grant == nullptr || grant->GntUserType != TDbObject::dboUnknown) continue;
    grant->GntUserType = Objs->GetRole(grant->User) != nullptr ? TDbObject::dboRole : TDbObject::dboUser;
  }
  Objs->SortGrants();
}

void TIbParser::RemoveIndexesOfKeys() {
  std::vector<const TDbObj*> repeated;
  for (TDbObj* obj : Objs->Idx) {
    const auto* index = dynamic_cast<const TIdxData*>(obj);
    const auto* key =
        index != nullptr ? dynamic_cast<const TCtrData*>(Objs->Ctr.Find(index->ObjName())) : nullptr;
    if (key == nullptr || !RepeatsKey(*index, *key)) continue;
    if (LogsObjectLines()) DoLogNextLine(std::string(ib_text::kLogRemoveIndex) + index->Def() + std::string(kCrLf) +
                  std::string(ib_text::kLogForConstraint) + key->Def());
    repeated.push_back(index);
  }
  for (const TDbObj* index : repeated) Objs->Idx.Extract(index);  // freed here, its links with it
}

void TIbParser::MakePrimaryKeyColumnsNotNull() {
  // Firebird 3 makes a primary key's columns NOT NULL by itself; the model
  // holds them as the server will, so no NOT NULL is added or dropped on them.
  if (Objs->IBServerOptions().SQLServerVersion != TIBSQLServerVersionType::st_Firebird_30) return;
  for (TDbObj* obj : Objs->Ctr) {
    const auto* key = dynamic_cast<const TCtrData*>(obj);
    if (key == nullptr || key->ctType() != ctPKey) continue;
    auto* table = dynamic_cast<TTblData*>(Objs->GetTable(key->TblName()));
    if (table == nullptr) continue;
    for (const std::string& name : key->Flds.Names())
      if (TFldData* column = table->FindFld(name)) column->Nullable = false;
  }
}

void TIbParser::CompleteForeignKeyReferences() {
  // REFERENCES without columns names the referenced table's primary key, and
  // the server stores that key's columns: the model holds them as it will.
  bool completed = false;
  for (TDbObj* obj : Objs->Ctr) {
    auto* key = dynamic_cast<TCtrData*>(obj);
    if (key == nullptr || key->ctType() != ctFKey || !key->RefFlds.Empty()) continue;
    const TCtrData* primary = FindPrimaryKey(key->RefTblName());
    if (primary == nullptr) continue;
    for (const std::string& name : primary->Flds.Names()) key->RefFlds.Add(name);
    completed = true;
  }
  // An unnamed key is filed under its text, which now names the columns.
  if (completed) Objs->Ctr.Rekey();
}

void TIbParser::LinkColumnsToDomains() {
  // A column on a domain uses the domain, and so does every view that reads
  // the column: a changed domain changes what the view gives.
  for (TDbObj* obj : Objs->Tbl) {
    const auto* table = dynamic_cast<const TTblData*>(obj);
    if (table == nullptr) continue;
    for (const auto& column : table->Flds) {
      if (column->FieldType != TDBFieldType::iftDomain) continue;
      TDbObj* domain = Objs->GetDomain(column->DomainName);
      if (domain == nullptr) continue;
      AddDepend(column.get(), domain);
      std::vector<TDbObj*> views;
      for (const auto& link : column->UseIn())
        if (link->Obj != nullptr && link->Obj->HomeList() == TModelList::mlViw) views.push_back(link->Obj);
      for (TDbObj* view : views) AddDepend(view, domain);
    }
  }
}

}  // namespace qln
