/*
 * Keeps the state that model objects have in common and derives their names, pairing keys and
 * default statement texts by dialect. An object may point to a counterpart through ref_obj_, and
 * the counterpart records it in referrers_, so either can be destroyed first. Dependency links
 * hang in a block allocated on demand, and the created flags on both ends of a link tell whether
 * an object must still wait. Settings come from the owning model, with neutral defaults when there
 * is none. Two process-wide counters let callers notice changes of identity and cleared created
 * flags.
 */
#include "core/model/db_object.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "core/keywords/quoting.h"
#include "core/model/objs.h"
#include "core/script/sql_exec.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;

const TDependList TDbObj::kNoLinks;
const std::string TDbObj::kNoText;

TDbObj::TDbObj(TCustomObjs* aObjs) : objs_(aObjs) {}

TDbObj::~TDbObj() {
  // Unhook both directions of the pairing while the members are still alive: first this object
  // leaves its counterpart's referrers, then those that point here lose their pointer.
  SetRefObj(nullptr);
  referrers_.DetachAll();
  // Take the lists out first: a link to itself must not be visited while its
  // list is being changed.
  std::unique_ptr<TOutOfLine> links = std::move(out_of_line_);
  if (links == nullptr) return;
  for (TDependList* list : {&links->use_of, &links->use_in})
    for (auto& link : *list)
      if (link->Obj != nullptr && link->Obj != this) link->Obj->RemoveLinksTo(this);
}

// ---- TReferrers

TDbObj::TReferrers::~TReferrers() {
  // Only the list is owned; a single referrer held in place is just a pointer to another object.
  if (IsList()) delete &List();
}

void TDbObj::TReferrers::Add(TDbObj* obj) {
  // One word has three states: 0 for none, a plain object pointer for one referrer, and a list
  // pointer tagged with kListBit for two or more. The tag must therefore be a bit that is clear in
  // both kinds of pointer.
  if (bits_ == 0) {
    bits_ = reinterpret_cast<std::uintptr_t>(obj);
  } else if (IsList()) {
    List().push_back(obj);
  } else {
    auto* list = new TList{reinterpret_cast<TDbObj*>(bits_), obj};
    bits_ = reinterpret_cast<std::uintptr_t>(list) | kListBit;
  }
}

void TDbObj::TReferrers::Remove(const TDbObj* obj) {
  if (!IsList()) {
    if (bits_ == reinterpret_cast<std::uintptr_t>(obj)) bits_ = 0;
    return;
  }
  TList& list = List();
  if (auto it = std::ranges::find(list, obj); it != list.end()) list.erase(it);
  // A list that stays has at least two entries. Removing one of two frees it and goes back to the
  // plain pointer.
  if (list.size() > 1) return;
  // Back to the one referrer held in place (or none).
  TDbObj* last = list.empty() ? nullptr : list.front();
  delete &list;
  bits_ = reinterpret_cast<std::uintptr_t>(last);
}

void TDbObj::TReferrers::DetachAll() {
  if (IsList()) {
    // The pointers are cleared directly, since SetRefObj would call Remove on the very list being
    // walked.
    for (TDbObj* other : List()) other->ref_obj_ = nullptr;
    delete &List();
  } else if (bits_ != 0) {
    reinterpret_cast<TDbObj*>(bits_)->ref_obj_ = nullptr;
  }
  bits_ = 0;
}

std::string TDbObj::StoredName(std::string_view value) const {
  // With case-insensitive MS SQL identifiers "Orders" is kept as "ORDERS", so later comparisons
  // can be exact. An object without a model keeps the name as given.
  if (objs_ != nullptr && objs_->DatabaseType() == dbMSSQL &&
      !objs_->MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers)
    return AsciiUpper(value);
  return std::string(value);
}

namespace {
// Counts calls of the name and schema setters, even with an unchanged value, and pairings changed
// through SetRefObj. Relaxed order is enough for a count, but it does not publish the changed
// objects to other threads.
std::atomic<std::uint64_t> identity_changes{0};
}  // namespace

std::uint64_t TDbObj::IdentityChanges() {
  return identity_changes.load(std::memory_order_relaxed);
}

void TDbObj::SetObjName(std::string_view value) {
  obj_name_ = StoredName(value);
  identity_changes.fetch_add(1, std::memory_order_relaxed);
}

void TDbObj::SetSchema(std::string_view value) {
  schema_ = StoredName(value);
  identity_changes.fetch_add(1, std::memory_order_relaxed);
}

void TDbObj::SetRefObj(TDbObj* value) {
  if (ref_obj_ == value) return;
  identity_changes.fetch_add(1, std::memory_order_relaxed);
  // Leave the old counterpart before joining the new one, so each referrer list matches the
  // ref_obj_ pointers. The counterpart's own ref_obj_ is not touched; pairing both ways takes a
  // call on each side.
  if (ref_obj_ != nullptr) ref_obj_->referrers_.Remove(this);
  ref_obj_ = value;
  if (ref_obj_ != nullptr) ref_obj_->referrers_.Add(this);
}

namespace {
std::atomic<std::uint64_t> created_clears{0};
}  // namespace

std::uint64_t TDbObj::CreatedClears() {
  return created_clears.load(std::memory_order_relaxed);
}

void TDbObj::SetObjCreated(bool value) {
  // Only clearing is counted; setting the flag to true leaves the counter alone.
  if (!value) created_clears.fetch_add(1, std::memory_order_relaxed);
  obj_created_ = value;
  // The counterpart's flag is written directly: calling its setter would recurse without end when
  // two objects point to each other.
  if (ref_obj_ != nullptr) ref_obj_->obj_created_ = value;
}

// Unlike SetObjCreated, this leaves the counterpart's flag as it is.
void TDbObj::SetOwnObjCreated(bool value) {
  if (!value) created_clears.fetch_add(1, std::memory_order_relaxed);
  obj_created_ = value;
}

TDbObj::TOutOfLine& TDbObj::OutOfLine() {
  if (out_of_line_ == nullptr) out_of_line_ = std::make_unique<TOutOfLine>();
  return *out_of_line_;
}

void TDbObj::SetOutOfLineText(TCompactString TOutOfLine::*text, std::string_view value) {
  // An empty text does not allocate the block, but it does clear a text in a block that already
  // exists.
  if (out_of_line_ != nullptr || !value.empty()) OutOfLine().*text = value;
}

// The list owns the link. The returned pointer lasts until the link is removed or this object is
// destroyed.
TDependObj* TDbObj::AddUseIn(std::unique_ptr<TDependObj> link) {
  return OutOfLine().use_in.emplace_back(std::move(link)).get();
}

TDependObj* TDbObj::AddUseOf(std::unique_ptr<TDependObj> link) {
  return OutOfLine().use_of.emplace_back(std::move(link)).get();
}

void TDbObj::RemoveLinksTo(const TDbObj* obj) {
  if (out_of_line_ == nullptr) return;
  for (TDependList* list : {&out_of_line_->use_in, &out_of_line_->use_of}) {
    // Erasing destroys the link objects, so pointers obtained from AddUseIn or AddUseOf for them
    // become invalid.
    std::erase_if(*list, [obj](const std::unique_ptr<TDependObj>& l) { return l->Obj == obj; });
  }
}

// True while another object that uses this one is still flagged as created. Links to itself are
// skipped, or a self-referencing object would hold itself back.
bool TDbObj::UseInActive() const {
  return std::ranges::any_of(UseIn(), [this](const std::unique_ptr<TDependObj>& l) {
    return l->Active && l->Obj != nullptr && l->Obj != this && l->Obj->ObjCreated();
  });
}

// The mirror test: true while something this object needs is not yet flagged as created.
bool TDbObj::UseOfActive() const {
  return std::ranges::any_of(UseOf(), [this](const std::unique_ptr<TDependObj>& l) {
    return l->Active && l->Obj != nullptr && l->Obj != this && !l->Obj->ObjCreated();
  });
}

// ---- The model's settings

TDatabaseType TDbObj::DatabaseType() const {
  return objs_ ? objs_->DatabaseType() : dbAbstract;
}

TCmpObjSetType TDbObj::CompareObjects() const {
  // Without a model nothing is switched off, so every kind counts as compared.
  return objs_ ? objs_->CompareObjects : TCmpObjSetType::All();
}

TCustomSQLExec* TDbObj::SQLExec() const {
  return objs_ ? objs_->SQLExec() : nullptr;
}

const TIBServerOptions* TDbObj::IBserverOptions() const {
  return objs_ ? &objs_->IBServerOptions() : nullptr;
}

TUpdateDescriptionType TDbObj::UpdateDescriptionMode() const {
  if (objs_ != nullptr && objs_->DatabaseType() == dbInterBase)
    return objs_->IBServerOptions().IBCompareOptions().UpdateDescriptionMode;
  return TUpdateDescriptionType::udDescribe;
}

std::string TDbObj::db_prefix() const {
  return objs_ ? objs_->db_prefix() : std::string();
}

// ---- Names

std::string TDbObj::ShortObjName() const {
  std::string prefix = db_prefix();
  // With prefix "a_", "a_ORD" becomes "ORD"; a name that lacks the prefix is returned whole.
  if (!prefix.empty() && obj_name_.starts_with(prefix)) return obj_name_.substr(prefix.size());
  return obj_name_;
}

std::string TDbObj::RefObjName() const {
  std::string other_prefix;
  // The name this object would have on the linked side: with prefixes "a_" here and "b_" there,
  // "a_ORD" gives "b_ORD". Without a linked model the short name remains.
  if (objs_ != nullptr && objs_->LinkedObjs() != nullptr) other_prefix = objs_->LinkedObjs()->db_prefix();
  return other_prefix + ShortObjName();
}

std::string TDbObj::ObjKeyDef() const {
  switch (DatabaseType()) {
    case dbMSSQL:
    case dbPostgreSQL: {
      std::string key = obj_name_;
      // Index names need only be unique within a table on MS SQL, so the table goes into the key:
      // index IX on T in schema dbo gives "dbo.T.IX".
      if (HomeList() == TModelList::mlIdx && !TableNameOf().empty()) key = TableNameOf() + "." + key;
      if (!schema_.empty()) key = schema_ + "." + key;
      return key;
    }
    case dbSybaseASA:
    case dbOracle:
    case dbDB2: return JoinSchemaName(schema_, obj_name_);
    default:
      // Objects of two databases that differ only by their prefixes pair.
      return ShortObjName();
  }
}

std::string TDbObj::Caption() const {
  std::string short_name = ShortObjName();
  // A nameless object shows its server-generated name, or failing that its whole definition.
  if (short_name.empty()) return SysName.empty() ? Def() : SysName;
  switch (DatabaseType()) {
    case dbSybaseASA: return OwnUser().empty() ? short_name : OwnUser() + "." + short_name;
    case dbMSSQL:
    case dbPostgreSQL:
    case dbDB2: return IsFieldObj() ? obj_name_ : ObjFullName();
    default: return short_name;
  }
}

std::string TDbObj::ObjFullName() const {
  switch (DatabaseType()) {
    case dbSybaseASA: {
      TModelList home = HomeList();
      // Tables, procedures and views always carry an owner here, with DBA standing in for a
      // missing one.
      if (home == TModelList::mlTbl || home == TModelList::mlPrc || home == TModelList::mlViw)
        return (OwnUser().empty() ? std::string("DBA") : QuoteIdent(OwnUser())) + "." + QuoteIdent(obj_name_);
      return QuoteIdent(obj_name_);
    }
    case dbOracle:
    case dbMSSQL:
    case dbPostgreSQL:
    case dbDB2:
      if (IsFieldObj() || schema_.empty()) return QuoteIdent(obj_name_);
      return QuoteIdent(schema_) + "." + QuoteIdent(obj_name_);
    default: return QuoteIdent(obj_name_);
  }
}

std::string TDbObj::QuoteIdent(std::string_view Ident) const {
  if (objs_ == nullptr) return std::string(Ident);
  // A generic OLE DB source has no fixed dialect, so the model's IdentQuote chooses the marks.
  if (objs_->DatabaseType() == dbCustomOLEDB) {
    switch (objs_->IdentQuote) {
      case TIdentQuoteType::iqSingleQuote: return "'" + std::string(Ident) + "'";
      case TIdentQuoteType::iqDoubleQuote: return "\"" + std::string(Ident) + "\"";
      case TIdentQuoteType::iqBrackQuote: return "[" + std::string(Ident) + "]";
      default: return std::string(Ident);
    }
  }
  const TIBServerOptions& ib = objs_->IBServerOptions();
  return DialectQuoteIdent(Ident, objs_->DatabaseType(), ib.SQLServerVersion, ib.SQLDialect);
}

// ---- Texts

std::string TDbObj::CompareDef() const {
  std::string def = Def();
  if (DatabaseType() != dbPostgreSQL || HomeList() != TModelList::mlViw) return def;
  // The server gives a view's text back with its own line layout: compare words only.
  std::string out;
  out.reserve(def.size());
  for (std::size_t i = 0; i < def.size(); ++i) {
    char c = def[i];
    // Line breaks become spaces and runs of spaces shrink to one: "a", CR, LF, two spaces, "b"
    // compares as "a b". Tabs are kept.
    if (c == '\r' || c == '\n') c = ' ';
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

std::string TDbObj::CreateDef() {
  // The executor learns the schema before the text is returned, and does so for an excluded object
  // too, although that one yields no statement.
  if (TCustomSQLExec* exec = SQLExec()) exec->SetCurrentSchema(schema_);
  if (CompExclude) return {};
  return Def();
}

std::string TDbObj::DropDef() const {
  std::string s = "/* Drop: " + obj_name_ + " (" + std::string(ClassName()) + ") */\r\n";
  using enum TDbObject;
  switch (ObjType) {
    case dboFunction: return s + "DROP EXTERNAL FUNCTION " + QuoteIdent(obj_name_);
    case dboException: return s + "DROP EXCEPTION " + QuoteIdent(obj_name_);
    case dboIndex: return s + "DROP INDEX " + QuoteIdent(obj_name_);
    case dboDomain: return s + "DROP DOMAIN " + QuoteIdent(obj_name_);
    case dboField:
      return s + "ALTER TABLE " + QuoteIdent(FieldOwnerName()) + " DROP " + QuoteIdent(obj_name_);
    case dboRule: return s + "DROP RULE " + QuoteIdent(obj_name_);
    case dboDefault: return s + "DROP DEFAULT " + QuoteIdent(obj_name_);
    // Other kinds get only the comment, so a class that needs a real DROP must override this, as
    // TCnvData does.
    default: return s;
  }
}

std::string TDbObj::AlterDef() {
  return "/* Alter <...> */";
}

std::string TDbObj::SourceDef() const {
  return SourceDefinition().empty() ? Def() : SourceDefinition();
}

std::string TDbObj::GenComment(std::string_view aComment) const {
  if (DatabaseType() == dbSybaseASA) return "% " + std::string(aComment);
  return "/* " + std::string(aComment) + " */";
}

TStatement* TDbObj::AddStatement(std::string_view aText, TStatType aTyp, std::string_view aObjName,
                                 TDbObject aObjType, TDbOperation aOperation, std::string_view aOwnName) {
  TCustomSQLExec* exec = SQLExec();
  // Without an executor nothing is queued and the result is null, so callers must test it before
  // use.
  if (exec == nullptr) return nullptr;
  return exec->Add(aText, aTyp, aObjName, aObjType, aOperation, aOwnName, {});
}

// ---- TDependObj

std::string TDependObj::Caption() const {
  if (!ObjField.empty()) return ObjName() + " (field: " + ObjField + ")";
  // A link without a field name reads its caption through Obj, which must not be null here.
  return Obj->Caption();
}

}  // namespace qln
