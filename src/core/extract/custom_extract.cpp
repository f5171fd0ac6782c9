/*
 * Ties a reader to the holder of the model it fills, decides which objects get into that model,
 * and passes on what the reader reports. SetDBStructure makes the link in both directions and has
 * to come before AddObj, which without a holder reports an error and frees the object. AddObj asks
 * AcceptObjByKind, which leaves the answer to OnAccept_Obj if that is assigned and otherwise hands
 * DoAcceptObj a name and a kind. DoAcceptObj weighs the exclude and include masks, then the
 * holder's prefix, and lets OnAcceptObj see the outcome last.
 */
#include "core/extract/custom_extract.h"

#include <algorithm>
#include <utility>

#include "core/extract/db_structure.h"
#include "core/model/db_object.h"
#include "core/model/objs.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

TCustomExtract::TCustomExtract() = default;

TCustomExtract::~TCustomExtract() {
  // Called from a destructor, this runs the version of this class and not an override in a derived
  // reader, whose part is already gone.
  SetDBStructure(nullptr);
}

bool TCustomExtract::ExtractDatabase() {
  MsgManager().Clear();
  return false;
}

void TCustomExtract::ReleaseStructure() {
  if (structure_ == nullptr) return;
  // Several extractors may be linked to one holder, but only the latest is its extractor_. If A
  // was linked and then B, releasing A must leave B's place and B's acceptance handler alone; A is
  // only taken off linked_from_.
  if (structure_->extractor_ == this) {
    structure_->extractor_ = nullptr;
    // The handler points at this extractor: it must not outlive the link.
    if (structure_->Objs() != nullptr) structure_->Objs()->OnAccept_Obj = nullptr;
  }
  std::erase(structure_->linked_from_, this);
  structure_ = nullptr;
}

void TCustomExtract::SetDBStructure(TCustomDBStructure* value) {
  if (structure_ == value) {
    // Linking to the same holder goes on only when another extractor has taken over since. This
    // one then becomes extractor_ again without a release, and as it is still in linked_from_, the
    // search below keeps it from being entered twice.
    if (value == nullptr || value->extractor_ == this) return;  // the same link again
  } else {
    ReleaseStructure();
  }
  structure_ = value;
  if (value == nullptr) return;
  if (std::find(value->linked_from_.begin(), value->linked_from_.end(), this) == value->linked_from_.end())
    value->linked_from_.push_back(this);
  value->extractor_ = this;
  if (TCustomObjs* model = value->Objs())
    model->OnAccept_Obj = [this](TObject* /*Sender*/, TDbObj* aObj, bool& Accept) {
      Accept = AcceptObjByKind(*this, aObj);
    };
}

TDbObj* TCustomExtract::AddObj(std::unique_ptr<TDbObj> aObj) {
  if (aObj == nullptr) return nullptr;
  if (structure_ == nullptr || structure_->Objs() == nullptr) {
    DoErrorMessage("DBStructure not assigned. (" + std::string(ClassName()) + ") " + Name);
    return nullptr;  // the object is freed here
  }
  // Judged as the model judges it (an index or constraint by its table): by its
  // own name, an index of an included table would fail an include mask and
  // vanish from both sides of the comparison.
  if (!AcceptObjByKind(*this, aObj.get())) return nullptr;
  return structure_->Objs()->AddObj(std::move(aObj));
}

bool MatchNameMask(std::string_view mask, std::string_view name) {
  if (mask.empty()) return false;
  // Both wildcards become one sign, so the loop has a single case to handle.
  std::string m = ReplaceAll(mask, "*", "%");
  // Wildcard match with backtracking to the last "%": linear in practice.
  std::size_t mi = 0, ni = 0, star = std::string::npos, resume = 0;
  while (ni < name.size()) {
    if (mi < m.size() && m[mi] == '%') {
      star = mi++;
      resume = ni;
    } else if (mi < m.size() && m[mi] == name[ni]) {
      ++mi;
      ++ni;
    } else if (star != std::string::npos) {
      // The last "%" swallows one more character and the rest of the mask is tried again. With
      // "%_LOG" and "A_LOG_LOG", the mask is used up at position 5 with the name unfinished;
      // retries from 2, 3 and 4 fail, and the one from 5 matches through to the end.
      mi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m[mi] == '%') ++mi;
  // The name is used up, so whatever is left of the mask must have been "%" signs: "ORD%" matches
  // "ORD", "ORDER" does not.
  return mi == m.size();
}

namespace {

bool AnyMaskMatches(const std::vector<std::string>& masks, std::string_view name) {
  return std::ranges::any_of(masks, [name](const std::string& m) { return MatchNameMask(m, name); });
}

std::vector<std::string> NormalizeMaskLines(const std::vector<std::string>& lines) {
  // Blank lines between masks are kept; an empty one does no harm, as an empty mask matches
  // nothing.
  return SplitLines(Trim(JoinLines(lines)));
}

// The kinds that a database prefix filters: those named by the prefix in
// databases that share a server under one prefix per application.
bool PrefixFiltered(TDbObject kind) {
  using enum TDbObject;
  switch (kind) {
    case dboTable:
    case dboProcedure:
    case dboFunction:
    case dboException:
    case dboDomain:
    case dboView:
    case dboGenerator:
    case dboEvent: return true;
    default: return false;
  }
}

}  // namespace

void TCustomExtract::SetIncludeObjsNames(const std::vector<std::string>& lines) {
  incl_names_ = NormalizeMaskLines(lines);
}

void TCustomExtract::SetExcludeObjsNames(const std::vector<std::string>& lines) {
  excl_names_ = NormalizeMaskLines(lines);
}

bool TCustomExtract::DoAcceptObj(std::string_view aName, TDbObject aKind) {
  const bool excluded = !excl_names_.empty() && AnyMaskMatches(excl_names_, aName);
  const bool included = incl_names_.empty() || AnyMaskMatches(incl_names_, aName);
  // Exclusion wins: with include "ORD%" and exclude "%_LOG", "ORD_LOG" is refused. An empty
  // include list lets every name in that is not excluded.
  bool accept = !excluded && included;
  if (accept && structure_ != nullptr && !structure_->db_prefix.empty() && PrefixFiltered(aKind))
    accept = aName.starts_with(structure_->db_prefix);
  // The event is raised for refused names too and has the last word over masks and prefix.
  if (OnAcceptObj) OnAcceptObj(this, std::string(aName), aKind, accept);
  return accept;
}

bool AcceptObjByKind(TCustomExtract& extractor, TDbObj* aObj) {
  if (aObj == nullptr) return false;
  if (extractor.OnAccept_Obj) {
    // An assigned handler replaces masks, prefix and OnAcceptObj altogether; if it leaves the flag
    // alone, the object is accepted.
    bool accept = true;
    extractor.OnAccept_Obj(&extractor, aObj, accept);
    return accept;
  }
  using enum TModelList;
  using enum TDbObject;
  const std::string& name = aObj->ObjName();
  switch (aObj->HomeList()) {
    case mlDmn: return extractor.DoAcceptObj(name, dboDomain);
    case mlUdf: return extractor.DoAcceptObj(name, dboFunction);
    case mlGnr: return extractor.DoAcceptObj(name, dboGenerator);
    case mlTbl: return extractor.DoAcceptObj(name, dboTable);
    case mlViw: return extractor.DoAcceptObj(name, dboView);
    case mlTrg: return extractor.DoAcceptObj(name, dboTrigger);
    case mlPrc: return extractor.DoAcceptObj(name, dboProcedure);
    // An index or a constraint stands or falls with its table.
    case mlIdx:
    // Passing the table's name as a dboTable also puts the object under the holder's prefix, which
    // dboTrigger, for one, is not.
    case mlCtr: return extractor.DoAcceptObj(aObj->TableNameOf(), dboTable);
    case mlExc: return extractor.DoAcceptObj(name, dboException);
    case mlDef: return extractor.DoAcceptObj(name, dboDefault);
    case mlRul: return extractor.DoAcceptObj(name, dboRule);
    case mlPkg: return extractor.DoAcceptObj(name, dboPackage);
    case mlRol: return extractor.DoAcceptObj(name, dboRole);
    case mlPbl: return extractor.DoAcceptObj(name, dboPublication);
    case mlSch: return extractor.DoAcceptObj(name, dboSchema);
    case mlOpr: return extractor.DoAcceptObj(name, dboOperator);
    case mlOpc: return extractor.DoAcceptObj(name, dboOperatorClass);
    case mlCnv: return extractor.DoAcceptObj(name, dboConversion);
    case mlEvt: return extractor.DoAcceptObj(name, dboEvent);
    // Kinds without a case get in without masks or OnAcceptObj being asked.
    default: return true;
  }
}

void TCustomExtract::DoProgressUpdate(int Value, int MaxValue) {
  if (OnProgressUpdate) OnProgressUpdate(this, Value, MaxValue);
}

void TCustomExtract::DoProgressUpdateEx(bool Detailed, const std::string& aText, int Value, int MaxValue) {
  if (OnProgressUpdateEx) OnProgressUpdateEx(this, Detailed, aText, Value, MaxValue);
}

void TCustomExtract::DoDebugMessage(const std::string& text) {
  if (OnDebugMessage) OnDebugMessage(this, text);
}

void TCustomExtract::DoErrorMessage(const std::string& ErrMsg) {
  if (OnErrorMessage)
    OnErrorMessage(this, ErrMsg);
  else
    DefaultShowMessage(ErrMsg);
  // The entry is made whether or not a handler took the message, so the list holds the errors
  // until the base ExtractDatabase clears it.
  MsgManager().AddMsg(ErrMsg, TMsgType::mt_Err);
}

}  // namespace qln
