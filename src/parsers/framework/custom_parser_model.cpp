// The parser's links to the schema model: where parsed objects go, and the
// model's holder whose extractor receives log lines and progress when the parser
// has no handler of its own.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/extract/custom_extract.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/db_object.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "parsers/framework/custom_parser.h"

namespace qln {

// Null passes through, since a parser may run without a model; a non-null model of another class
// throws, so that null keeps the one meaning "no model".
TObjs* TCustomParser::AsObjs(TCustomObjs* aObjs) {
  if (aObjs == nullptr) return nullptr;
  auto* objs = dynamic_cast<TObjs*>(aObjs);
  if (objs == nullptr) throw std::logic_error("TCustomParser: the model to fill is not a TObjs");
  return objs;
}

TObjs* TCustomParser::ModelOfExtractor(TCustomExtract* aExtractor) {
  if (aExtractor == nullptr || aExtractor->DBStructure() == nullptr) return nullptr;
  return AsObjs(aExtractor->DBStructure()->Objs());
}

void TCustomParser::SetModelDatabaseType(TDatabaseType aType) {
  if (Objs != nullptr) Objs->SetDatabaseType(aType);
}

// Starts from the model, not from `extractor_`, so it can find an extractor for log lines and
// progress even when `extractor_` is null and AddObj files straight into the model.
TCustomExtract* TCustomParser::ModelExtractor() const {
  if (Objs == nullptr || Objs->DBStructure == nullptr) return nullptr;
  return Objs->DBStructure->Extractor();
}

std::string TCustomParser::db_prefix() const {
  return Objs != nullptr ? Objs->db_prefix() : std::string();
}

// With an extractor set, `refused` is not passed on and stays as the caller left it. With neither
// extractor nor model, the object moves into `refused`, or is freed on return when that is null.
TDbObj* TCustomParser::AddObj(std::unique_ptr<TDbObj> aObj, std::unique_ptr<TDbObj>* refused) {
  if (aObj == nullptr) return nullptr;
  // The kept lookups' lists as they were before the object came.
  std::uint64_t before[kMaxKeptLookups] = {};
  const std::size_t kept = Objs != nullptr ? kept_lookups_.size() : 0;
  // The versions must be read before filing, because afterwards the state each lookup was last in
  // step with can no longer be told.
  for (std::size_t i = 0; i < kept; ++i) before[i] = Objs->List(kept_lookups_[i].List)->Version();
  TDbObj* added = nullptr;
  if (extractor_ != nullptr)
    added = extractor_->AddObj(std::move(aObj));
  else if (Objs != nullptr)
    added = Objs->AddObj(std::move(aObj), refused);
  else if (refused != nullptr)
    *refused = std::move(aObj);
  // Runs also when `added` is null, so a lookup hears of a refused object too. Without a model
  // `kept` is 0 and `Objs` is not touched.
  for (std::size_t i = 0; i < kept; ++i)
    kept_lookups_[i].Lookup->Added(*Objs->List(kept_lookups_[i].List), before[i], added);
  return added;
}

std::unique_ptr<TDbObj> TCustomParser::ExtractObj(TModelList aList, const TDbObj* aObj,
                                                  std::string_view aKeyWhenFiled) {
  TObjList* list = Objs != nullptr ? Objs->List(aList) : nullptr;
  if (list == nullptr || aObj == nullptr) return nullptr;
  const std::uint64_t before = list->Version();
  // Through the model, which keeps its own lookups in step too.
  std::unique_ptr<TDbObj> taken = Objs->Extract(aList, aObj, aKeyWhenFiled);
  if (taken == nullptr) return nullptr;
  // `taken` still owns the object here, so it is alive while the lookups are told; several lookups
  // on the same list are each told.
  for (const TKeptLookup& kept : kept_lookups_)
    if (kept.List == aList) kept.Lookup->Removed(*list, before, taken.get());
  return taken;
}

// After a refusal aObj is a dangling reference, so callers must go by the returned pointer.
TDbObj* TCustomParser::Refile(TDbObj& aObj, const std::function<void(TDbObj&)>& aChange) {
  TObjList* list = Objs != nullptr ? Objs->List(aObj.HomeList()) : nullptr;
  std::unique_ptr<TDbObj> held =
      list != nullptr ? ExtractObj(aObj.HomeList(), &aObj, aObj.ObjKeyDef()) : nullptr;
  if (held == nullptr) {
    // Filed under a key it no longer has (completed after filing), or in no
    // list of this model.
    aChange(aObj);
    if (list != nullptr) list->Rekey();
    return &aObj;
  }
  // The change is made between taking out and filing: made earlier, the object could not be found
  // under its key; made later, it would stand under the old one.
  aChange(*held);
  return AddObj(std::move(held));
}

bool TCustomParser::NameFreeFor(TDbObj& aObj, std::string_view aNewName) {
  TObjList* list = Objs != nullptr ? Objs->List(aObj.HomeList()) : nullptr;
  if (list == nullptr) return true;
  // The key it would have, asked of the object itself, named so a moment.
  const std::string old_name = aObj.ObjName();
  aObj.SetObjName(aNewName);
  const TDbObj* holder = list->Find(aObj.ObjKeyDef());
  aObj.SetObjName(old_name);
  // Finding the object itself counts as free: renaming T1 to T1 passes.
  return holder == nullptr || holder == &aObj;
}

bool TCustomParser::RenameFiled(TDbObj& aObj, std::string_view aNewName,
                                const std::function<void(TDbObj&)>& aAlso) {
  if (!NameFreeFor(aObj, aNewName)) return false;
  // aAlso runs before the object is filed again, so it may change parts of the key as well.
  Refile(aObj, [&](TDbObj& aRenamed) {
    aRenamed.SetObjName(aNewName);
    if (aAlso) aAlso(aRenamed);
  });
  return true;
}

bool TCustomParser::RenameTableWithParts(TTblData& aTable, std::string_view aNewName,
                                         const std::vector<TDbObj*>& aParts,
                                         const std::vector<TDbObj*>& aReferencing,
                                         const std::function<bool(const TCtrData&)>& aRefersToOld,
                                         const std::function<void(TDbObj&)>& aAlso,
                                         const std::vector<TDbObj*>& aAlsoGone) {
  if (!NameFreeFor(aTable, aNewName)) return false;
  const TDbObj* renamed = Refile(aTable, [&](TDbObj& aRenamed) {
    aRenamed.SetObjName(aNewName);
    for (const auto& f : static_cast<TTblData&>(aRenamed).Flds) f->OwnName = aNewName;
  });
  // The table is freed by now, so aTable must not be read. Keys in aReferencing are left as they
  // are.
  if (renamed == nullptr) {
    std::vector<TDbObj*> gone = aParts;
    gone.insert(gone.end(), aAlsoGone.begin(), aAlsoGone.end());
    RemoveObjects(gone);
    return false;
  }
  MoveTableParts(aParts, aReferencing, aNewName, aRefersToOld, aAlso);
  return true;
}

void TCustomParser::MoveTableParts(const std::vector<TDbObj*>& aParts, const std::vector<TDbObj*>& aReferencing,
                                   std::string_view aNewTable,
                                   const std::function<bool(const TCtrData&)>& aRefersToOld,
                                   const std::function<void(TDbObj&)>& aAlso) {
  for (TDbObj* part : aParts)
    Refile(*part, [&](TDbObj& aPart) {
      SetTableOfPart(aPart, aNewTable);
      // The part already names the new table here, but its reference is still the old one, which
      // is what aRefersToOld has to judge. With A renamed to B, a key from A to A becomes B to B,
      // while a key from A to C becomes B to C.
      if (auto* key = dynamic_cast<TCtrData*>(&aPart);
          key != nullptr && key->ctType() == TConstraintType::ctFKey && aRefersToOld(*key))
        key->SetRefTblName(aNewTable);  // a key on its own table
      if (aAlso) aAlso(aPart);
    });
  // Entries must be constraints, as the cast is unchecked. A key also listed in aParts could
  // already have been freed by a refusal in the first loop.
  for (TDbObj* key : aReferencing)
    Refile(*key, [&](TDbObj& aKey) { static_cast<TCtrData&>(aKey).SetRefTblName(aNewTable); });
}

void TCustomParser::KeepInStep(TKeptListLookup& aLookup, TModelList aList) {
  // AddObj notes one version per lookup in an array of 16, so a 17th registration would run past
  // its end.
  if (kept_lookups_.size() == kMaxKeptLookups) throw std::logic_error("TCustomParser: too many kept lookups");
  kept_lookups_.push_back({&aLookup, aList});
}

void TCustomParser::KeepInStep(TTablePartsLookup& aParts) {
  KeepInStep(aParts.Constraints, TModelList::mlCtr);
  KeepInStep(aParts.Indexes, TModelList::mlIdx);
  KeepInStep(aParts.Triggers, TModelList::mlTrg);
}

void TCustomParser::RemoveObjects(const std::vector<TDbObj*>& aObjs) {
  // Each once, with the key its list files it under while all are alive.
  struct TGoing {
    TModelList List;
    const TDbObj* Obj;
    std::string Key;
  };
  std::vector<TGoing> going;
  std::unordered_set<const TDbObj*> seen;
  // Nulls and repeats drop out: {a, b, a} gives two entries.
  for (TDbObj* obj : aObjs)
    if (obj != nullptr && seen.insert(obj).second) going.push_back({obj->HomeList(), obj, obj->ObjKeyDef()});
  // The returned owner is discarded, which frees the object at once. Later entries rely on their
  // stored list and key, so nothing is read from an object that went with an earlier one.
  for (const TGoing& g : going) ExtractObj(g.List, g.Obj, g.Key);
}

void TCustomParser::ReleaseLookups() {
  // Only the contents go; the registrations stay for the next read.
  for (const TKeptLookup& kept : kept_lookups_) kept.Lookup->Clear();
}

void TCustomParser::ParsePrecision(TFldData* aFld) {
  int precision = aFld->Precision, scale = aFld->Scale;
  ParsePrecision(precision, scale);
  aFld->Precision = precision;
  aFld->Scale = scale;
}

void TCustomParser::DoLogNextLine(const std::string& text) {
  if (OnLogNextLine) {
    OnLogNextLine(this, text);
  } else if (TCustomExtract* extractor = ModelExtractor(); extractor != nullptr && extractor->OnLogNextLine) {
    // The sender is the extractor here, not the parser.
    extractor->OnLogNextLine(extractor, text);
  }
}

bool TCustomParser::LogsObjectLines() const {
  const TCustomExtract* extractor = ModelExtractor();
  if (extractor == nullptr) return static_cast<bool>(OnLogNextLine);  // a parser outside a reader: if heard
  // A handler alone is not enough: with ShowFullLog off the answer is false even when
  // OnLogNextLine is set.
  return extractor->ShowFullLog && (OnLogNextLine || extractor->OnLogNextLine);
}

void TCustomParser::DoProgressUpdate() {
  // NewLine tests the flag too, sparing a virtual call per line; this test covers direct callers.
  // `Line` is already counted up, so the first line feed of a text reports 2.
  if (!UpdateProgress) return;
  if (OnProgressUpdate) {
    OnProgressUpdate(this, Line, lines_count_);
  } else if (TCustomExtract* extractor = ModelExtractor(); extractor != nullptr) {
    extractor->DoProgressUpdate(Line, lines_count_);
  }
}

}  // namespace qln
