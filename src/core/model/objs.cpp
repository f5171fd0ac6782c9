#include "core/model/objs.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/extract/custom_extract.h"
#include "core/extract/db_structure.h"
#include "core/model/db_object.h"
#include "core/model/grant.h"
#include "core/model/role.h"
#include "core/script/sql_exec.h"
#include "rtl/hooks.h"
#include "rtl/parallel_ranges.h"
#include "rtl/text.h"

namespace qln {

namespace {
constexpr std::string_view kIBEPrefix = "IBE$";  // objects of a popular admin tool
}

TCustomObjs::TCustomObjs() {
  // The InterBase/Firebird administrator defaults.
  connection_options_.UserName = "SYSDBA";
  connection_options_.Password = "plumtrove";
}

TCustomObjs::~TCustomObjs() {
  SetSQLExec(nullptr);
  SetLinkedObjs(nullptr);
  for (TCustomObjs* other : linked_from_) other->linked_objs_ = nullptr;
  TermString.clear();
  connection_options_.UserName.clear();
  connection_options_.Password.clear();
  TCustomObjs::Clear();
}

void TCustomObjs::Clear() {
  MetaData.clear();
  ReleaseLookups();
  std::size_t objects = 0;
  // Objects go list by list; each one removes its links from the objects that
  // are still alive, so the order does not matter.
  ForEachList([&objects](TObjList& list) {
    objects += static_cast<std::size_t>(list.Count());
    list.Clear();
  });
  ib_server_options_.IBDatabaseOptions().Clear();
  mssql_server_options_.MSSQLDatabaseOptions().Clear();
  asa_server_options_.ASADatabaseOptions().Clear();
  TermString = ";";
  ExtractFrom = TExtractFromType::efUnknown;
  CurrentSchema.clear();
  CurrentSchemaPath.clear();
  DBDescription.clear();
  msg_mngr_.Clear();
  // A large model's texts and lists leave the heap room it cannot always
  // reuse for the next model's; a small one's is not worth the system calls.
  if (objects >= kObjectsWorthReturningMemory) ReturnFreedMemory();
}

std::uint64_t TCustomObjs::ListsVersion() const {
  std::uint64_t sum = 0;  // each version only grows: an equal sum means no list changed
  for (TModelList l : kAllLists) sum += List(l)->Version();
  return sum;
}

TCustomObjs::TStructureStamp TCustomObjs::StructureStampNow() const {
  return {ListsVersion(), database_type_, db_prefix()};
}

bool TCustomObjs::StructureLinked() const {
  return structure_linked_.has_value() && *structure_linked_ == StructureStampNow();
}

void TCustomObjs::MarkStructureLinked() {
  structure_linked_ = StructureStampNow();
  table_parts_.clear();
  if (database_type_ != TDatabaseType::dbMySQL) return;
  for (TDbObj* key : Ctr) table_parts_[key->TableNameOf()].Keys.push_back(key);
  for (TDbObj* index : Idx) table_parts_[index->TableNameOf()].Indexes.push_back(index);
}

void TCustomObjs::ReleaseLookups() {
  grants_by_grantee_.reset();
  grants_by_name_.reset();
  table_parts_.clear();
  triggers_by_owner_ = {};
}

std::vector<TDbObj*> TCustomObjs::TriggersOf(const TDbObj* aOwner) const {
  TTriggersByOwner& filed = triggers_by_owner_;
  if (filed.Lists != ListsVersion()) {
    filed.ByOwner.clear();
    for (TDbObj* trg : Trg)
      if (const TDbObj* owner = trg->FieldOwner()) filed.ByOwner[owner].push_back(trg);
    filed.Lists = ListsVersion();
  }
  const auto found = filed.ByOwner.find(aOwner);
  return found != filed.ByOwner.end() ? found->second : std::vector<TDbObj*>{};
}

const TCustomObjs::TTableParts* TCustomObjs::TablePartsOf(const std::string& aTable) const {
  if (database_type_ != TDatabaseType::dbMySQL || !StructureLinked()) return nullptr;
  static const TTableParts kNone;
  const auto found = table_parts_.find(aTable);
  return found != table_parts_.end() ? &found->second : &kNone;
}

void TCustomObjs::AbandonObjects() {
  ReleaseLookups();  // they name the objects let go of
  ForEachList([](TObjList& list) { list.Abandon(); });
}

TObjList* TCustomObjs::List(TModelList which) {
  return const_cast<TObjList*>(std::as_const(*this).List(which));
}

const TObjList* TCustomObjs::List(TModelList which) const {
  using enum TModelList;
  switch (which) {
    case mlNone: return nullptr;
    case mlSch: return &Sch;
    case mlDmn: return &Dmn;
    case mlUdf: return &Udf;
    case mlTrg: return &Trg;
    case mlPrc: return &Prc;
    case mlTbl: return &Tbl;
    case mlExc: return &Exc;
    case mlGnr: return &Gnr;
    case mlIdx: return &Idx;
    case mlViw: return &Viw;
    case mlRol: return &Rol;
    case mlGnt: return &Gnt;
    case mlCtr: return &Ctr;
    case mlPrk: return &Prk;
    case mlFrk: return &Frk;
    case mlUnq: return &Unq;
    case mlChk: return &Chk;
    case mlRef: return &Ref;
    case mlCdf: return &Cdf;
    case mlRul: return &Rul;
    case mlDef: return &Def;
    case mlPkg: return &Pkg;
    case mlPbl: return &Pbl;
    case mlOpr: return &Opr;
    case mlOpc: return &Opc;
    case mlCnv: return &Cnv;
    case mlEvt: return &Evt;
  }
  return nullptr;
}

void TCustomObjs::SetDatabaseType(TDatabaseType value) {
  database_type_ = value;
  using enum TDatabaseType;
  const bool fold = value == dbSybaseASA || value == dbMSSQL || value == dbSybaseASE;
  for (TModelList l : kAllLists) {
    using enum TModelList;
    const bool always_exact = l == mlSch || l == mlOpr || l == mlOpc || l == mlCnv || l == mlEvt;
    List(l)->SetCaseSensitive(always_exact || !fold);
  }
}

void TCustomObjs::SetSQLExec(TCustomSQLExec* value) {
  if (sql_exec_ == value) return;
  if (sql_exec_ != nullptr) std::erase(sql_exec_->attached_models_, this);
  sql_exec_ = value;
  if (sql_exec_ != nullptr) sql_exec_->attached_models_.push_back(this);
}

void TCustomObjs::SetLinkedObjs(TCustomObjs* value) {
  if (linked_objs_ == value) return;
  if (linked_objs_ != nullptr) std::erase(linked_objs_->linked_from_, this);
  linked_objs_ = value;
  if (linked_objs_ != nullptr) linked_objs_->linked_from_.push_back(this);
}

TCustomObjs* TCustomObjs::ObjsMaster() {
  return CompareRole == TCompareRoleType::crMasterRole ? this : linked_objs_;
}

TCustomObjs* TCustomObjs::ObjsTarget() {
  return CompareRole == TCompareRoleType::crTargetRole ? this : linked_objs_;
}

std::string TCustomObjs::db_prefix() const {
  return DBStructure ? DBStructure->db_prefix : std::string();
}

TCustomExtract* TCustomObjs::HolderExtractor() const {
  return DBStructure ? DBStructure->Extractor() : nullptr;
}

void TCustomObjs::ReportError(const std::string& text) {
  if (TCustomExtract* extractor = HolderExtractor()) extractor->DoErrorMessage(text);
}

void TCustomObjs::ReportWarning(const std::string& text, const TDbObj* obj) {
  msg_mngr_.AddMsg(text, TMsgType::mt_Wrn, obj);
  if (TCustomExtract* extractor = HolderExtractor())
    extractor->MsgManager().AddMsg(text, TMsgType::mt_Wrn, obj);
  DoLogNextLine("Warning: " + text);
}

void TCustomObjs::Refuse(std::unique_ptr<TDbObj> aObj, std::unique_ptr<TDbObj>* refused) {
  if (refused != nullptr) {
    *refused = std::move(aObj);
    return;
  }
  // A reader may have linked the object before handing it over: nothing of the
  // model may keep pointing at it.
  if (!aObj->UseIn().empty() || !aObj->UseOf().empty()) RemoveDepend(aObj.get());
  aObj.reset();
}

TDbObj* TCustomObjs::AddObj(std::unique_ptr<TDbObj> aObj, std::unique_ptr<TDbObj>* refused) {
  if (refused != nullptr) refused->reset();
  if (aObj == nullptr) return nullptr;

  bool accepted = true;
  if (TCustomExtract* extractor = HolderExtractor())
    accepted = extractor->DoAcceptObj(aObj->ObjName(), aObj->ObjType);
  if (OnAccept_Obj) OnAccept_Obj(this, aObj.get(), accepted);
  if (accepted && database_type_ == TDatabaseType::dbInterBase &&
      ib_server_options_.IBCompareOptions().IgnoreIBEObjects && aObj->ObjName().starts_with(kIBEPrefix))
    accepted = false;
  if (!accepted) {
    Refuse(std::move(aObj), refused);
    return nullptr;
  }

  TObjList* list = List(aObj->HomeList());
  if (list == nullptr) {
    ReportError("Unknown DbObject to add (" + std::string(aObj->ClassName()) + ")");
    Refuse(std::move(aObj), refused);
    return nullptr;
  }
  std::string key = aObj->ObjKeyDef();
  TDbObj* added = nullptr;
  std::unique_ptr<TDbObj> duplicate = list->Add(key, std::move(aObj), &added);
  if (duplicate != nullptr) {
    // The first object of a key stays; a second one would silently vanish from
    // the comparison, so say which one was left out.
    ReportWarning("Duplicate object not added: " + key + " (" + std::string(duplicate->ClassName()) + ")",
                  list->Find(key));
    Refuse(std::move(duplicate), refused);
  }
  return added;
}

void TCustomObjs::CompleteKeys() {
  // The grants are read: their lookups would only be made anew for new keys.
  grants_by_grantee_.reset();
  grants_by_name_.reset();
  // The lists of a large model, its tables, indexes and keys, are re-keyed at
  // once, each on a thread of its own: each of their keys is its own object's
  // name or text. The other lists' keys may read more (a routine's the
  // domains its parameters name, a grant's a dialect it sets for the moment
  // in the model's options): they follow, one after another.
  TObjList* const large[] = {&Tbl, &Idx, &Ctr};
  const std::size_t objects = static_cast<std::size_t>(Tbl.Count() + Idx.Count() + Ctr.Count());
  constexpr std::size_t kObjectsForThreads = 4096;
  ParallelRanges(std::size(large), 1, objects >= kObjectsForThreads ? ModelStepLanes() : 1,
                 [&large](std::size_t begin, std::size_t end) {
                   for (std::size_t i = begin; i < end; ++i) large[i]->Rekey();
                 });
  ForEachList([&large](TObjList& list) {
    if (std::find(std::begin(large), std::end(large), &list) == std::end(large)) list.Rekey();
  });
}

namespace {

// Only a grant of the same object to the same grantee can absorb a grant
// (TGntData::AbsorbGrant): those two names, which nothing changes once a
// grant is filed, key the lookup; AbsorbGrant tests the rest, as it stands.
// A grant of another class may absorb what it likes: all of them share one
// key, and while the list holds one every grant is asked.
constexpr std::string_view kOtherGrantClasses = "other";  // no LookupKey: those hold a NUL
std::string GrantGroupKey(const TDbObj& aObj) {
  const auto* grant = dynamic_cast<const TGntData*>(&aObj);
  return grant != nullptr ? LookupKey(grant->GntObjName, grant->User) : std::string(kOtherGrantClasses);
}

// A grant's object name folded as SameTextAscii compares it, behind a mark:
// a grant on no object (a statement permission) is filed too, under the key
// of the empty name, where the lookup passes over an empty key.
std::string GrantNameKey(std::string_view aName) {
  std::string key = "=";
  key += aName;
  AsciiUpperInPlace(key);
  return key;
}
std::string GrantNameKeyOf(const TDbObj& aObj) {
  const auto* grant = dynamic_cast<const TGntData*>(&aObj);
  return grant != nullptr ? GrantNameKey(grant->GntObjName) : std::string();
}

}  // namespace

TDbObj* TCustomObjs::AddGrant(std::unique_ptr<TDbObj>& gntData) {
  if (gntData == nullptr) return nullptr;
  // Asking every grant for every grant made a schema with a grant a table
  // read in a time that grew with the square of its tables.
  if (grants_by_grantee_ == nullptr) grants_by_grantee_ = std::make_unique<TListGroups>(GrantGroupKey);
  const auto absorbed = [&gntData](const auto& candidates) {
    for (TDbObj* existing : candidates)
      if (existing->AbsorbGrant(*gntData)) return true;
    return false;
  };
  const std::string key = GrantGroupKey(*gntData);
  const bool ask_all =
      key == kOtherGrantClasses || !grants_by_grantee_->Find(Gnt, std::string(kOtherGrantClasses)).empty();
  if (ask_all ? absorbed(Gnt) : absorbed(grants_by_grantee_->Find(Gnt, key))) return nullptr;
  const std::uint64_t before = Gnt.Version();
  TDbObj* filed = AddObj(std::move(gntData));
  grants_by_grantee_->Added(Gnt, before, filed);
  if (grants_by_name_ != nullptr) grants_by_name_->Added(Gnt, before, filed);
  return filed;
}

std::unique_ptr<TDbObj> TCustomObjs::ExtractGrant(const TDbObj* aGrant) {
  return aGrant != nullptr ? Extract(TModelList::mlGnt, aGrant, aGrant->ObjKeyDef()) : nullptr;
}

std::unique_ptr<TDbObj> TCustomObjs::Extract(TModelList aList, const TDbObj* aObj,
                                             std::string_view aKeyWhenFiled) {
  TObjList* list = List(aList);
  if (list == nullptr || aObj == nullptr) return nullptr;
  const std::uint64_t before = list->Version();
  std::unique_ptr<TDbObj> taken = list->Extract(aObj, aKeyWhenFiled);
  if (taken == nullptr || aList != TModelList::mlGnt) return taken;
  for (TListGroups* lookup : {grants_by_grantee_.get(), grants_by_name_.get()})
    if (lookup != nullptr) lookup->Removed(Gnt, before, taken.get());
  return taken;
}

std::vector<TDbObj*> TCustomObjs::GrantsNamed(std::span<const std::string> aNames) {
  if (grants_by_name_ == nullptr) grants_by_name_ = std::make_unique<TListGroups>(GrantNameKeyOf);
  std::vector<std::string> keys;
  for (const std::string& name : aNames)
    if (std::string key = GrantNameKey(name); std::ranges::find(keys, key) == keys.end())
      keys.push_back(std::move(key));
  std::vector<TDbObj*> found;
  std::size_t groups = 0;
  for (const std::string& key : keys) {
    const std::vector<TDbObj*>& group = grants_by_name_->Find(Gnt, key);
    if (group.empty()) continue;
    ++groups;
    found.insert(found.end(), group.begin(), group.end());
  }
  if (groups <= 1) return found;
  // Grants under several names (a CONNECT revoked from several grantees):
  // each group is in list order, but not the groups one after another.
  const std::unordered_set<const TDbObj*> wanted(found.begin(), found.end());
  found.clear();
  for (TDbObj* obj : Gnt)
    if (wanted.contains(obj)) found.push_back(obj);
  return found;
}

TDependObj* TCustomObjs::LinkDepend(TDbObj* d1Obj, TDbObj* d2Obj, std::string_view FldName) {
  if (d1Obj == nullptr || d2Obj == nullptr) return nullptr;
  std::string_view fld = FldName;
  if (!fld.empty()) {
    const TModelList used_home = d2Obj->HomeList();
    if (used_home == TModelList::mlTbl || used_home == TModelList::mlViw) {
      if (TDbObj* field = d2Obj->FindField(fld)) {
        d2Obj = field;  // the link goes to the column itself
        fld = {};
      }
    } else if (d1Obj->HomeList() == TModelList::mlTbl &&
               (used_home == TModelList::mlCtr || used_home == TModelList::mlDmn)) {
      LinkDepend(d1Obj, d2Obj);  // the table itself
      if (TDbObj* field = d1Obj->FindField(fld)) {
        d1Obj = field;  // and its column, with a link of its own
        fld = {};
      }
    } else if (used_home == TModelList::mlPrc) {
      fld = {};
    }
  }
  // A table uses an external function through the computed column that calls
  // it: the link keeps the column's name, so that the function's drop or
  // alteration can find the column to take apart first.
  const bool through_column = !fld.empty() && d1Obj->HomeList() == TModelList::mlTbl &&
                              d2Obj->HomeList() == TModelList::mlUdf && d1Obj->FindField(fld) != nullptr;
  for (const auto& link : d1Obj->UseOf())
    if (link->Obj == d2Obj && link->ObjField.str() == fld) return nullptr;
  // A field name still left names nothing that exists: no link.
  if (!fld.empty() && !through_column) return nullptr;

  auto use_of = std::make_unique<TDependObj>(d2Obj);
  auto use_in = std::make_unique<TDependObj>(d1Obj);
  // Most links are to a whole object or to the column itself: no name to keep.
  if (!fld.empty()) {
    use_of->ObjField = fld;
    use_in->ObjField = fld;
  }
  TDependObj* made = d1Obj->AddUseOf(std::move(use_of));
  d2Obj->AddUseIn(std::move(use_in));
  return made;
}

void TCustomObjs::RemoveDepend(const TDbObj* aObj) {
  if (aObj == nullptr) return;
  // Links are made in pairs (LinkDepend), so the objects that hold a link to
  // aObj are the ones at the other ends of its own: no walk over the whole
  // model, which a parser that does this once a table made quadratic.
  std::vector<TDbObj*> holders;
  bool to_itself = false;
  for (const TDependList* list : {&aObj->UseIn(), &aObj->UseOf()})
    for (const auto& link : *list) {
      if (link->Obj == aObj)
        to_itself = true;
      else
        holders.push_back(link->Obj);
    }
  for (TDbObj* holder : holders) holder->RemoveLinksTo(aObj);
  // A link of an object to itself is held by the object: it goes too.
  if (to_itself) const_cast<TDbObj*>(aObj)->RemoveLinksTo(aObj);
}

void TCustomObjs::RemoveUses(TDbObj* aObj) {
  if (aObj == nullptr || aObj->out_of_line_ == nullptr) return;
  TDependList& uses = aObj->out_of_line_->use_of;
  // Every UseIn entry naming aObj is the other end of one of these: a link
  // is never made twice.
  for (const auto& link : uses)
    if (TDbObj* used = link->Obj; used != aObj && used->out_of_line_ != nullptr)
      std::erase_if(used->out_of_line_->use_in,
                    [aObj](const std::unique_ptr<TDependObj>& l) { return l->Obj == aObj; });
  if (std::ranges::any_of(uses, [aObj](const std::unique_ptr<TDependObj>& l) { return l->Obj == aObj; }))
    std::erase_if(aObj->out_of_line_->use_in,
                  [aObj](const std::unique_ptr<TDependObj>& l) { return l->Obj == aObj; });
  uses.clear();
}

void TCustomObjs::DoLogNextLine(const std::string& aText) {
  if (OnLogNextLine) {
    OnLogNextLine(this, aText);
    return;
  }
  TCustomExtract* extractor = HolderExtractor();
  if (extractor != nullptr && extractor->OnLogNextLine) {
    extractor->OnLogNextLine(this, aText);
    return;
  }
  if (sql_exec_ != nullptr && sql_exec_->OnLogNextLine) sql_exec_->OnLogNextLine(this, aText);
}

int TCustomObjs::ODSMajorVersionOfTarget() const {
  const TCustomObjs* target = nullptr;
  if (CompareRole == TCompareRoleType::crTargetRole)
    target = this;
  else if (linked_objs_ != nullptr && linked_objs_->CompareRole == TCompareRoleType::crTargetRole)
    target = linked_objs_;
  return target ? target->ib_server_options_.IBDatabaseOptions().ODSMajorVersion : 0;
}

const TCustomObjs& TCustomObjs::ScriptTarget() const {
  if (CompareRole != TCompareRoleType::crTargetRole && linked_objs_ != nullptr &&
      linked_objs_->CompareRole == TCompareRoleType::crTargetRole)
    return *linked_objs_;
  return *this;
}

// ---- TObjs

TObjs::TObjs() = default;

TObjs::~TObjs() = default;

void TObjs::SetSourceDefinition() {
  for (TObjList* list : {&Viw, &Prc, &Trg})
    for (TDbObj* obj : *list) {
      // Written once for both: a routine's text is the dearest of the model's.
      std::string def = obj->Def();
      obj->SetSourceDefinition(def);
      obj->SetCurrentDefinition(std::move(def));
    }
}

TRolData* TObjs::FindRole(std::string_view aName, TUserType aType) const {
  for (TDbObj* obj : Rol) {
    auto* role = dynamic_cast<TRolData*>(obj);
    if (role != nullptr && role->UserType == aType && role->ObjName() == aName) return role;
  }
  return nullptr;
}

TDbObj* TObjs::GetTableField(std::string_view aTable, std::string_view aField) const {
  TDbObj* table = GetTable(aTable);
  return table ? table->FindField(aField) : nullptr;
}

TDbObj* TObjs::GetViewField(std::string_view aView, std::string_view aField) const {
  TDbObj* view = GetView(aView);
  return view ? view->FindField(aField) : nullptr;
}

TDbObj* TObjs::GetProcParam(std::string_view aProc, std::string_view aParam) const {
  TDbObj* proc = GetProcedure(aProc);
  return proc ? proc->FindParam(aParam) : nullptr;
}

}  // namespace qln
