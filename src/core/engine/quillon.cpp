#include "core/engine/quillon.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/engine/compare_passes.h"
#include "core/extract/background_read.h"
#include "core/extract/custom_extract.h"
#include "core/extract/db_structure.h"
#include "core/keywords/quoting.h"
#include "core/model/db_object.h"
#include "core/model/objs.h"
#include "core/model/scoped_value.h"
#include "core/model/structural_links.h"
#include "core/model/table.h"
#include "core/script/plain_sql_exec.h"
#include "core/script/sql_exec.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/hooks.h"
#include "rtl/parallel_ranges.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;

// ---- TCustomQuillon

TCustomQuillon::TCustomQuillon() = default;

// The own statement list goes with the engine; it detaches itself from the
// models that still point at it.
TCustomQuillon::~TCustomQuillon() = default;

void TCustomQuillon::ExtractAndCompareDatabases() {
  if (ExtractDatabases()) CompareDatabases();
}

TCustomObjs* TCustomQuillon::MasterObjs() const {
  return db_master_ != nullptr ? db_master_->Objs() : nullptr;
}

TCustomObjs* TCustomQuillon::TargetObjs() const {
  return db_target_ != nullptr ? db_target_->Objs() : nullptr;
}

void TCustomQuillon::SetDBStructureMaster(TCustomDBStructure* value) {
  if (db_master_ != nullptr && db_master_ != value && db_master_->Objs() != nullptr)
    db_master_->Objs()->SetLinkedObjs(nullptr);
  db_master_ = value;
  if (value != nullptr) {
    if (TCustomExtract* extractor = value->Extractor()) {
      extractor->ShowFullLog = show_full_log_;
      database_type_ = extractor->DatabaseType();
    }
    if (value->Objs() != nullptr) value->Objs()->CompareRole = TCompareRoleType::crMasterRole;
  }
  LinkStructures();
}

void TCustomQuillon::SetDBStructureTarget(TCustomDBStructure* value) {
  if (db_target_ != nullptr && db_target_ != value && db_target_->Objs() != nullptr)
    db_target_->Objs()->SetLinkedObjs(nullptr);
  db_target_ = value;
  if (value != nullptr) {
    if (TCustomExtract* extractor = value->Extractor()) {
      extractor->ShowFullLog = show_full_log_;
      database_type_ = extractor->DatabaseType();
    }
    if (value->Objs() != nullptr) value->Objs()->CompareRole = TCompareRoleType::crTargetRole;
  }
  LinkStructures();
}

void TCustomQuillon::LinkStructures() {
  TCustomObjs* master = MasterObjs();
  TCustomObjs* target = TargetObjs();
  if (master == nullptr || target == nullptr) return;
  master->CompareRole = TCompareRoleType::crMasterRole;
  target->CompareRole = TCompareRoleType::crTargetRole;
  master->SetLinkedObjs(target);
  target->SetLinkedObjs(master);
}

TCustomSQLExec* TCustomQuillon::SQLExec() const {
  return sql_exec_ != nullptr ? sql_exec_ : internal_sql_exec_.get();
}

void TCustomQuillon::SetSQLExec(TCustomSQLExec* value) {
  if (value != nullptr && value == internal_sql_exec_.get()) {
    sql_exec_ = nullptr;  // the own list again: it stays the engine's
    return;
  }
  if (sql_exec_ == nullptr && internal_sql_exec_ != nullptr && value != nullptr) internal_sql_exec_.reset();
  sql_exec_ = value;
}

TCustomSQLExec* TCustomQuillon::EnsureSQLExec() {
  // The own list is made for the engine's dialect, and made again when a later
  // run compares another dialect: its terminators and commit and reconnect
  // statements are the dialect's.
  if (sql_exec_ == nullptr &&
      (internal_sql_exec_ == nullptr || internal_sql_exec_->DatabaseType() != DatabaseType())) {
    internal_sql_exec_ = CreateDefaultSQLExec(DatabaseType());
    // The list reports through the engine's handlers as they are at the time
    // of the report, so a handler set later still hears it.
    internal_sql_exec_->OnErrorMessage = [this](TObject* Sender, const std::string& text) {
      if (OnErrorMessage)
        OnErrorMessage(Sender, text);
      else
        DefaultShowMessage(text);
    };
    internal_sql_exec_->OnLogNextLine = [this](TObject* Sender, const std::string& text) {
      if (OnLogNextLine) OnLogNextLine(Sender, text);
    };
    internal_sql_exec_->OnProgressUpdate = [this](TObject* Sender, int Value, int MaxValue) {
      if (OnProgressUpdate) OnProgressUpdate(Sender, Value, MaxValue);
    };
  }
  return SQLExec();
}

void TCustomQuillon::SetShowFullLog(bool value) {
  show_full_log_ = value;
  for (TCustomDBStructure* holder : {db_master_, db_target_})
    if (holder != nullptr && holder->Extractor() != nullptr) holder->Extractor()->ShowFullLog = value;
}

void TCustomQuillon::Notification(const TObject* AComponent, TOperation Operation) {
  if (Operation != TOperation::opRemove || AComponent == nullptr) return;
  if (AComponent == db_master_) db_master_ = nullptr;
  if (AComponent == db_target_) db_target_ = nullptr;
  if (AComponent == sql_exec_) sql_exec_ = nullptr;
  if (AComponent == extractor_master_) extractor_master_ = nullptr;
  if (AComponent == extractor_target_) extractor_target_ = nullptr;
}

void TCustomQuillon::DoLogNextLine(const std::string& LogLine) {
  if (OnLogNextLine) OnLogNextLine(this, LogLine);
}

void TCustomQuillon::DoErrorMessage(const std::string& text) {
  if (OnErrorMessage)
    OnErrorMessage(this, text);
  else
    DefaultShowMessage(text);
}

std::string TCustomQuillon::QuoteIdent(std::string_view Ident) const {
  return DialectQuoteIdent(Ident, database_type_, ib_server_options_.SQLServerVersion,
                           ib_server_options_.SQLDialect);
}

std::string TCustomQuillon::MessagePrefix() const {
  return std::string(ClassName()) + "(" + Name + "): ";
}

// ---- TQuillon

TQuillon::TQuillon() {
  AllowExtractMaster = true;
  AllowExtractTarget = true;
  AllowCompare = true;
}

TQuillon::~TQuillon() = default;

void TQuillon::Fire(const TNotifyEvent& event) {
  if (event) event(this);
}

bool TQuillon::CheckSide(bool master) {
  const bool has_extractor = (master ? ExtractorMaster() : ExtractorTarget()) != nullptr;
  TCustomDBStructure* holder = master ? DBStructureMaster() : DBStructureTarget();
  const bool has_holder = holder != nullptr && holder->Objs() != nullptr;
  const std::string side = master ? "Master" : "Target";
  if (!has_extractor) DoErrorMessage(MessagePrefix() + "property Extractor" + side + " not assigned.");
  if (!has_holder) DoErrorMessage(MessagePrefix() + "property DBStructure" + side + " not assigned.");
  return has_extractor && has_holder;
}

void TQuillon::PrepareSide(bool master) {
  TCustomExtract& extractor = master ? *ExtractorMaster() : *ExtractorTarget();
  TCustomDBStructure& holder = master ? *DBStructureMaster() : *DBStructureTarget();
  TCustomObjs& model = *holder.Objs();
  extractor.SetDBStructure(&holder);
  extractor.ShowFullLog = ShowFullLog();
  model.IBServerOptions().SetIBCompareOptions(IBServerOptions().IBCompareOptions());
  model.MSSQLServerOptions().SetMSSQLCompareOptions(MSSQLServerOptions().MSSQLCompareOptions());
  model.MySQLServerOptions().SetMySQLCompareOptions(MySQLServerOptions().MySQLCompareOptions());
  model.ASEServerOptions().SetASECompareOptions(ASEServerOptions().ASECompareOptions());
  if (master) model.ASAServerOptions().SetASACompareOptions(ASAServerOptions().ASACompareOptions());
  SetDatabaseType(extractor.DatabaseType());
  extractor.SetExtractObjects(IBServerOptions().IBCompareOptions().ExtractOnlyComparedObjects
                                  ? CompareObjects()
                                  : TCmpObjSetType::All());
  model.CompareObjects = CompareObjects();
}

bool TQuillon::CanReadMasterAlongside() {
  if (!MasterReadyBeforeTarget || !AllowExtractMaster) return false;
  TCustomExtract* master = ExtractorMaster();
  TCustomExtract* target = ExtractorTarget();
  TCustomDBStructure* master_holder = DBStructureMaster();
  TCustomDBStructure* target_holder = DBStructureTarget();
  return master != nullptr && target != nullptr && master != target && master->ReadsOnAnyThread() &&
         target->ReadsOnAnyThread() && master_holder != nullptr && target_holder != nullptr &&
         master_holder->Objs() != nullptr && target_holder->Objs() != nullptr &&
         master_holder->Objs() != target_holder->Objs();
}

bool TQuillon::ExtractDatabases() {
  extracted_.reset();
  AllowExtractTarget = true;
  AllowExtractMaster = true;
  AllowCompare = true;
  WrnScript().Clear();
  conversion_warnings_.clear();
  msg_mngr_.Clear();
  Fire(OnBeforeExtract);

  // The target first: the master is converted into the target's dialect.
  // While both are read neither model reaches the other (LinkedObjs), so that
  // a reader never meets the other side half-read: the texts a reader writes
  // for its log consult the script's target, which then is its own model.
  struct TModelsApart {
    TQuillon& Engine;
    bool Apart = false;
    ~TModelsApart() {
      if (Apart) Engine.LinkStructures();
    }
  } models_apart{*this};
  // A master read alongside (MasterReadyBeforeTarget) runs on a thread of its
  // own until its reports are handed on where a run one side after the other
  // reads it; leaving early waits for it (before the models are linked again)
  // and drops them.
  std::optional<TBackgroundRead> master_read;
  if (AllowExtractTarget) {
    Fire(OnBeforeExtractTarget);
    if (AllowExtractTarget) {
      if (!CheckSide(false)) {
        AllowCompare = false;
        return false;
      }
      if (CanReadMasterAlongside()) {
        // The master's side first, so that the engine holds the target's
        // settings while the target is read, as it does one side at a time.
        PrepareSide(true);
        PrepareSide(false);
        models_apart.Apart = true;
        MasterObjs()->SetLinkedObjs(nullptr);
        TargetObjs()->SetLinkedObjs(nullptr);
        master_read.emplace(*ExtractorMaster());
      } else {
        PrepareSide(false);
      }
      ExtractorTarget()->ExtractDatabase();
      TCustomObjs& target = *TargetObjs();
      MutableConnectionOptions().Assign(target.ConnectionOptions());
      IBServerOptions().SetIBDatabaseOptions(target.IBServerOptions().IBDatabaseOptions());
      MSSQLServerOptions().SetMSSQLDatabaseOptions(target.MSSQLServerOptions().MSSQLDatabaseOptions());
      MySQLServerOptions().Assign(target.MySQLServerOptions());
      ASAServerOptions().SetASADatabaseOptions(target.ASAServerOptions().ASADatabaseOptions());
      msg_mngr_.CopyFrom(&ExtractorTarget()->MsgManager());
      Fire(OnAfterExtractTarget);
    }
  }

  if (AllowExtractMaster) {
    Fire(OnBeforeExtractMaster);
    if (AllowExtractMaster) {
      if (master_read) {
        SetDatabaseType(ExtractorMaster()->DatabaseType());  // as PrepareSide(true) leaves it
      } else {
        if (!CheckSide(true)) {
          AllowCompare = false;
          return false;
        }
        PrepareSide(true);
      }
    }
  }
  // A target that could not be read leaves nothing to compare against.
  if (msg_mngr_.IsErr()) {
    AllowCompare = false;
  } else if (AllowExtractMaster) {
    if (master_read)
      master_read->Finish();
    else
      ExtractorMaster()->ExtractDatabase();
    msg_mngr_.CopyFrom(&ExtractorMaster()->MsgManager());
    Fire(OnAfterExtractMaster);
  }
  if (master_read) {
    master_read->Discard();  // nothing left after Finish
    LinkStructures();
    models_apart.Apart = false;
  }
  if (msg_mngr_.IsErr()) AllowCompare = false;

  // The script is written for the side that was read, the target by preference.
  TCustomExtract* side_extractor = nullptr;
  TCustomObjs* side_model = nullptr;
  if (AllowExtractTarget) {
    side_extractor = ExtractorTarget();
    side_model = TargetObjs();
  } else if (AllowExtractMaster) {
    side_extractor = ExtractorMaster();
    side_model = MasterObjs();
  }
  if (side_extractor != nullptr && side_model != nullptr) {
    SetDatabaseType(side_extractor->DatabaseType());
    MutableConnectionOptions().Assign(side_model->ConnectionOptions());
    if (DatabaseType() == dbInterBase) {
      const TIBServerOptions& side_ib = side_model->IBServerOptions();
      IBServerOptions().SetIBDatabaseOptions(side_ib.IBDatabaseOptions());
      IBServerOptions().SQLDialect = side_ib.SQLDialect;
      IBServerOptions().SetDBCharSet(side_ib.DBCharSet());
    }
  }

  TCustomObjs* master = MasterObjs();
  TCustomObjs* target = TargetObjs();
  if (!msg_mngr_.IsErr() && master != nullptr && target != nullptr &&
      target->DatabaseType() != master->DatabaseType())
    ConvertMaster();
  if (msg_mngr_.IsErr()) AllowCompare = false;

  CompleteModels();
  {
    TCompareRun run(master, target, RenderSettings(), nullptr);
    PairObjects();
    if (master != nullptr) master->SetSourceDefinition();
    if (target != nullptr) target->SetSourceDefinition();
    InitObjCreated();
    NormalizeModels();
  }
  extracted_ = CompletionNow();
  Fire(OnAfterExtract);
  return !msg_mngr_.IsErr();
}

TQuillon::TCompletion TQuillon::CompletionNow() {
  TCompletion now;
  now.Master = MasterObjs();
  now.Target = TargetObjs();
  now.MasterLists = now.Master != nullptr ? now.Master->ListsVersion() : 0;
  now.TargetLists = now.Target != nullptr ? now.Target->ListsVersion() : 0;
  now.Identities = TDbObj::IdentityChanges();
  now.TableLinks = TableLinks;
  now.FieldLinks = FieldLinks;
  return now;
}

void TQuillon::OnBothModels(const std::function<void(TCustomObjs& model, bool master)>& step) {
  TCustomObjs* master = MasterObjs();
  TCustomObjs* target = TargetObjs();
  if (master == nullptr || target == nullptr || master == target) {
    if (master != nullptr) step(*master, true);
    if (target != nullptr && target != master) step(*target, false);
    return;
  }
  // The target's step here, the master's on a thread of its own; the
  // target's failure first where both fail.
  ParallelRanges(2, 1, 2, [&](std::size_t begin, std::size_t end) {
    for (std::size_t side = begin; side < end; ++side) {
      if (side == 0)
        step(*target, false);
      else
        step(*master, true);
    }
  });
}

void TQuillon::CompleteModels() {
  // Each model's keys and links are its own.
  OnBothModels([](TCustomObjs& model, bool /*master*/) {
    model.CompleteKeys();
    // Its reader linked it last: again only where the model changed since.
    if (!model.StructureLinked()) LinkStructure(model);
  });
}

// ---- Pairing

namespace {

// The kind lists that take part in a comparison, in pairing order.
constexpr TModelList kPairLists[] = {
    TModelList::mlSch, TModelList::mlDmn, TModelList::mlTbl, TModelList::mlPrc, TModelList::mlTrg,
    TModelList::mlGnr, TModelList::mlExc, TModelList::mlUdf, TModelList::mlViw, TModelList::mlIdx,
    TModelList::mlRol, TModelList::mlGnt, TModelList::mlCtr, TModelList::mlPkg, TModelList::mlDef,
    TModelList::mlRul, TModelList::mlPbl, TModelList::mlOpr, TModelList::mlOpc, TModelList::mlCnv,
    TModelList::mlEvt};

void MakePair(TDbObj& a, TDbObj& b) {
  a.SetRefObj(&b);
  b.SetRefObj(&a);
}

// Pairs an object with its counterpart, and for tables and views each column
// with the counterpart's column of the same name.
void PairWithColumns(TModelList l, TDbObj& obj, TDbObj& counterpart) {
  MakePair(obj, counterpart);
  if (l == TModelList::mlTbl || l == TModelList::mlViw)
    obj.ForEachField([&counterpart](TDbObj& field) {
      if (TDbObj* other_field = counterpart.FindField(field.ObjName())) MakePair(field, *other_field);
    });
}

// Pairs the objects of one kind list with those of equal keys in `other`,
// hashed as `other` compares its keys: exactly, or with letter case folded
// (hashed folded, without folded copies of the keys). An object meets the
// first of `other`'s objects under its key.
void PairListHashed(TModelList l, const TObjList& mine, const TObjList& other) {
  std::unordered_map<std::string_view, TDbObj*, TObjList::TKeyHash, TObjList::TKeyEqual> by_key(
      other.Entries().size(), other.KeyHash(), other.KeyEqual());
  for (const TObjList::Entry& e : other.Entries()) by_key.emplace(e.Key, e.Obj.get());
  for (const TObjList::Entry& e : mine.Entries()) {
    const auto found = by_key.find(std::string_view(e.Key));
    if (found != by_key.end()) PairWithColumns(l, *e.Obj, *found->second);
  }
}

// The same pairing for two lists sorted under one collation: one walk along
// both, in order. On large models this touches each list once, front to back,
// where a hash of the other side's keys is a cache miss per object.
void PairListSorted(TModelList l, const TObjList& mine, const TObjList& other) {
  const std::vector<TObjList::Entry>& theirs = other.Entries();
  std::size_t j = 0;
  for (const TObjList::Entry& e : mine.Entries()) {
    // j stays on the first of `other`'s entries not below this key.
    while (j < theirs.size() && other.CompareKeys(theirs[j].Key, e.Key) < 0) ++j;
    if (j == theirs.size()) break;
    if (other.CompareKeys(theirs[j].Key, e.Key) == 0) PairWithColumns(l, *e.Obj, *theirs[j].Obj);
  }
}

// Pairing goes by the keys the lists hold, complete since the models were read
// (TCustomObjs::CompleteKeys): no key is computed again here. Pairing is
// linear in the number of objects, whatever the keys are (an unnamed key's is
// its definition).
void PairModels(TCustomObjs& from, TCustomObjs& to) {
  for (TModelList l : kPairLists) {
    const TObjList& mine = *from.List(l);
    const TObjList& other = *to.List(l);
    if (other.Empty()) continue;
    if (mine.CaseSensitive() == other.CaseSensitive())
      PairListSorted(l, mine, other);
    else
      PairListHashed(l, mine, other);
  }
}

void Unpair(TCustomObjs& model) {
  auto forget = [](TDbObj& obj) { obj.SetRefObj(nullptr); };
  model.ForEachList([&](TObjList& list) {
    for (TDbObj* obj : list) {
      forget(*obj);
      obj->ForEachField(forget);
      obj->ForEachParam(forget);
    }
  });
}

constexpr std::string_view kCheckOption = "WITH CHECK OPTION";

}  // namespace

void TQuillon::PairObjects() {
  TCustomObjs* master = MasterObjs();
  TCustomObjs* target = TargetObjs();
  // Counterparts of an earlier run may belong to a model read again since, or
  // to another holder: nothing of them may survive into this pairing.
  if (master != nullptr) Unpair(*master);
  if (target != nullptr) Unpair(*target);
  if (master == nullptr || target == nullptr) return;
  PairModels(*master, *target);
  PairModels(*target, *master);
  for (const auto& [master_key, target_key] : TableLinks) {
    TDbObj* m = master->Tbl.Find(master_key);
    TDbObj* t = target->Tbl.Find(target_key);
    if (m == nullptr || t == nullptr || m->RefObj() == t) continue;
    const auto forget = [](TDbObj& obj) { obj.SetRefObj(nullptr); };
    for (TDbObj* obj : {m, t}) {
      if (TDbObj* old = obj->RefObj()) {
        forget(*old);
        old->ForEachField(forget);
      }
      obj->ForEachField(forget);
    }
    MakePair(*m, *t);
    m->ForEachField([t](TDbObj& field) {
      if (TDbObj* other_field = t->FindField(field.ObjName())) MakePair(field, *other_field);
    });
  }
  for (const TFieldLink& link : FieldLinks) {
    TDbObj* m_table = master->Tbl.Find(link.MasterTable);
    TDbObj* t_table = target->Tbl.Find(link.TargetTable);
    TDbObj* m = m_table != nullptr ? m_table->FindField(link.MasterField) : nullptr;
    TDbObj* t = t_table != nullptr ? t_table->FindField(link.TargetField) : nullptr;
    if (m == nullptr || t == nullptr || m->RefObj() == t) continue;
    for (TDbObj* field : {m, t})
      if (TDbObj* old = field->RefObj()) old->SetRefObj(nullptr);
    MakePair(*m, *t);
  }

  if (master->DatabaseType() != dbInterBase || target->DatabaseType() != dbInterBase) return;
  // The server gives the clause back in the letter case it was written in.
  const std::size_t n = kCheckOption.size();
  for (TDbObj* view : master->Viw) {
    TDbObj* other = view->RefObj();
    if (other == nullptr || view->Body.size() < n || other->Body.size() < n) continue;
    std::string_view mine = std::string_view(view->Body).substr(view->Body.size() - n);
    std::string_view theirs = std::string_view(other->Body).substr(other->Body.size() - n);
    if (SameTextAscii(mine, kCheckOption) && SameTextAscii(theirs, kCheckOption) && mine != theirs)
      other->Body.replace(other->Body.size() - n, n, mine);
  }
}

void TQuillon::InitObjCreated() {
  InitModelsForScript(false);
}

void TQuillon::InitModelsForScript(bool reset_links) {
  // Each walk writes its own model's objects only (SetOwnObjCreated, where
  // SetObjCreated would write into the other walk's model): a master object is
  // there where it has a counterpart, and every target object is, the
  // counterparts included. A model that is both sides is the target.
  const bool one_model = MasterObjs() == TargetObjs();
  OnBothModels([one_model, reset_links](TCustomObjs& model, bool master) {
    const bool by_counterpart = master && !one_model;
    auto created = [by_counterpart](TDbObj& obj) {
      obj.SetOwnObjCreated(!by_counterpart || obj.RefObj() != nullptr);
    };
    auto reset = [](TDbObj& obj) {
      for (const auto& link : obj.UseOf()) link->Active = true;
      for (const auto& link : obj.UseIn()) link->Active = true;
    };
    // One walk over the model: both are bound by fetching its objects.
    for (TModelList l : TCustomObjs::kAllLists) {
      const bool pairs = std::find(std::begin(kPairLists), std::end(kPairLists), l) != std::end(kPairLists);
      if (!pairs && !reset_links) continue;
      const bool columns_pair = pairs && l == TModelList::mlTbl;
      auto field = [&](TDbObj& f) {
        if (columns_pair) created(f);
        if (reset_links) reset(f);
      };
      for (TDbObj* obj : *model.List(l)) {
        if (pairs) created(*obj);
        if (columns_pair || reset_links) obj->ForEachField(field);
        if (!reset_links) continue;
        reset(*obj);
        obj->ForEachParam(reset);
      }
    }
  });
}

void TQuillon::NormalizeModels() {
  TCustomObjs* master = MasterObjs();
  TCustomObjs* target = TargetObjs();
  if (master == nullptr || target == nullptr) return;

  if (DatabaseType() == dbMySQL) {
    // Everything else the server fills in the parser's normal form settles on
    // each side; the database's defaults need the pair.
    for (TDbObj* obj : master->Tbl) {
      auto* mine = dynamic_cast<TTblData*>(obj);
      auto* theirs = dynamic_cast<TTblData*>(obj->RefObj());
      if (mine != nullptr && theirs != nullptr) ShareUnstatedTableOptions(mine->MySQLOptions, theirs->MySQLOptions);
    }
  }

  if (DatabaseType() == dbOracle) {
    // The master's objects live in the schema the target connection works in.
    const TConnectionOptions& conn = target->ConnectionOptions();
    const std::string schema = conn.DatabaseName != conn.HostName ? conn.DatabaseName : std::string();
    if (!schema.empty()) {
      for (TObjList* list :
           {&master->Gnr, &master->Tbl, &master->Viw, &master->Ctr, &master->Idx, &master->Trg}) {
        for (TDbObj* obj : *list) obj->SetSchema(schema);
        list->Rekey();
      }
      // The keys changed: objects pair under the new ones before the tables
      // of a pair are evened out.
      PairObjects();
      InitObjCreated();
    }
    for (TDbObj* obj : master->Tbl) {
      auto* mine = dynamic_cast<TTblData*>(obj);
      auto* theirs = dynamic_cast<TTblData*>(obj->RefObj());
      if (mine == nullptr || theirs == nullptr) continue;
      mine->TblSpace.AssignDiffs(theirs->TblSpace);
      for (auto member : {&TTblData::Storage, &TTblData::TableSpace})
        if ((mine->*member).empty() != (theirs->*member).empty()) {
          (mine->*member).clear();
          (theirs->*member).clear();
        }
    }
  }
}

// ---- Comparing

void TQuillon::CompareDatabases() {
  if (!AllowCompare) return;
  if (DBStructureTarget() == nullptr || TargetObjs() == nullptr) {
    DoErrorMessage(MessagePrefix() + "property DBStructureTarget not assigned.");
    return;
  }
  if (DBStructureMaster() == nullptr || MasterObjs() == nullptr) {
    DoErrorMessage(MessagePrefix() + "property DBStructureMaster not assigned.");
    return;
  }
  TCustomObjs& master = *MasterObjs();
  TCustomObjs& target = *TargetObjs();

  // Everything a previous comparison left in the models is set again, so a
  // comparison can be repeated on the models of one extraction.
  WrnScript().Clear();
  for (const std::string& line : conversion_warnings_) WrnScript().Add(line);
  msg_mngr_.Clear();
  for (TCustomObjs* model : {&master, &target}) {
    model->CurrentSchema.clear();
    model->CurrentSchemaPath.clear();
  }
  // Once: a comparison run again completes and pairs the models again.
  const bool as_extracted = extracted_.has_value() && *extracted_ == CompletionNow();
  extracted_.reset();
  if (!as_extracted) CompleteModels();
  {
    // Every text of both models is written for the target from here on, and
    // what the script does is recorded for the passes that follow.
    TCompareRun run(&master, &target, RenderSettings(), &WrnScript());
    ScopedValue<TCompareRun*> current(run_, &run);
    if (!as_extracted) PairObjects();
    master.SetSourceDefinition();
    target.SetSourceDefinition();
    InitModelsForScript(true);
    Fire(OnBeforeCompare);
    WriteScript(master, target);
  }
  Fire(OnAfterCompare);
}

void TQuillon::WriteScript(TCustomObjs& master, TCustomObjs& target) {
  TCustomSQLExec& exec = *EnsureSQLExec();
  exec.Clear();
  if (auto* plain = dynamic_cast<TPlainSQLExec*>(&exec)) {
    plain->IBServerOptions().Assign(target.IBServerOptions());
    // The passes write for the engine's server version; the list's own
    // statements (the reconnect points) follow the same one.
    plain->IBServerOptions().SQLServerVersion = IBServerOptions().SQLServerVersion;
    plain->MSSQLServerOptions().Assign(target.MSSQLServerOptions());
    plain->MySQLServerOptions().Assign(target.MySQLServerOptions());
    plain->ConnectionOptions().Assign(target.ConnectionOptions());
  }
  master.IBServerOptions().SetIBCompareOptions(IBServerOptions().IBCompareOptions());
  target.IBServerOptions().SetIBCompareOptions(IBServerOptions().IBCompareOptions());
  master.SetSQLExec(&exec);
  target.SetSQLExec(&exec);
  MutableConnectionOptions().Assign(target.ConnectionOptions());

  DoLogNextLine("Comparing databases...");
  RunComparePasses(*this);
}

// ---- Script header

namespace {

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A character-set name that Firebird's DDL takes as it stands.
bool PlainName(std::string_view name) {
  if (name.empty() || !IsLetter(name.front())) return false;
  for (char c : name)
    if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$') return false;
  return true;
}

}  // namespace

void TQuillon::AddScriptHeader() {
  TCustomSQLExec* exec = SQLExec();
  TCustomObjs* master = MasterObjs();
  TCustomObjs* target = TargetObjs();
  if (exec == nullptr || master == nullptr || target == nullptr) return;
  const TConnectionOptions& conn = ConnectionOptions();
  using enum TStatType;

  switch (DatabaseType()) {
    case dbInterBase: {
      const TIBServerOptions& ib = target->IBServerOptions();
      if (std::string info = ib.DBInfoDef(); !Trim(info).empty()) exec->AddComment(info + std::string(kCrLf));
      if (std::string names = ib.DBCharSetDef(); !Trim(names).empty())
        exec->Add(names, stSetNames, ib.DBCharSet(), TDbObject::dboUnknown, TDbOperation::odbSet);
      if (ib.SQLDialect == 2 || ib.SQLDialect == 3)
        exec->Add(ib.SQLDialectDef(), stSqlDialect, std::to_string(ib.SQLDialect), TDbObject::dboUnknown,
                  TDbOperation::odbSet);
      if (std::string connect = IBServerOptions().ConnectDatabaseDef(target->ConnectionOptions());
          !connect.empty())
        exec->Add(connect, stConnect);
      if (!IBServerOptions().IBCompareOptions().GenerateCOMMIT) exec->Add("SET AUTODDL ON", stSet);
      break;
    }
    case dbMySQL: {
      const TMySQLServerOptions& my = MySQLServerOptions();
      if (!my.CharSet.empty()) exec->Add("SET CHARACTER SET " + my.CharSet, stCharSet);
      if (!my.Names.empty()) exec->Add("SET NAMES " + my.Names, stSetNames);
      if (!conn.DatabaseName.empty()) exec->Add("USE " + conn.DatabaseName, stConnect);
      break;
    }
    case dbOracle:
      // The password never goes into a script.
      if (!conn.UserName.empty())
        exec->AddComment("-- CONNECT " + conn.UserName + "/*****" + "@" + conn.DatabaseName + ";");
      if (!conn.DatabaseName.empty() && conn.DatabaseName != conn.HostName)
        exec->Add("ALTER SESSION SET CURRENT_SCHEMA = " + conn.DatabaseName, stSet);
      break;
    case dbMSSQL: {
      const TMSSQLServerOptions& ms = target->MSSQLServerOptions();
      if (!ms.DBCharSet.empty())
        exec->Add("-- Default character set: " + ms.DBCharSet + std::string(kCrLf), stComment);
      if (!ms.Collation.empty())
        exec->Add("-- Default collation: " + ms.Collation + std::string(kCrLf), stComment);
      if (!conn.DatabaseName.empty()) exec->Add("USE " + conn.DatabaseName, stConnect);
      if (master->MSSQLServerOptions().MSSQLDatabaseOptions().RecursiveTriggersEnabled &&
          !ms.MSSQLDatabaseOptions().RecursiveTriggersEnabled)
        exec->Add("ALTER DATABASE " + QuoteIdent(conn.DatabaseName) + " SET RECURSIVE_TRIGGERS ON",
                  stStatement, conn.DatabaseName, TDbObject::dboDatabase, TDbOperation::odbAlter);
      break;
    }
    case dbSybaseASE: {
      const TASEDatabaseOptions& db = target->ASEServerOptions().ASEDatabaseOptions();
      auto comment = [exec](std::string_view label, const std::string& value) {
        if (!value.empty()) exec->AddComment(std::string(label) + value);
      };
      comment("-- ", db.ServerVersion);
      comment("-- Database: ", conn.DatabaseName);
      comment("-- Size    : ", db.Db_Size);
      comment("-- Owner   : ", db.DbOwner);
      comment("-- Created : ", db.DbCreated);
      comment("-- Options : ", db.DbOptions);
      if (!db.ServerVersion.empty()) exec->AddComment(kCrLf);
      if (!conn.DatabaseName.empty()) exec->Add("use " + conn.DatabaseName, stConnect);
      const TASEDBOptions& mine = master->ASEServerOptions().ASEDatabaseOptions().ASEDBOptions;
      const TASEDBOptions& theirs = db.ASEDBOptions;
      if (ASEServerOptions().ASECompareOptions().CompareDBOptions && !conn.DatabaseName.empty() &&
          mine != theirs) {
        for (unsigned i = 0; i < kASEDBOptionCount; ++i) {
          const auto option = static_cast<TASEDBOption>(i);
          if (mine.Contains(option) == theirs.Contains(option)) continue;
          exec->Add("exec master.dbo.sp_dboption " + conn.DatabaseName + ", " +
                        DBQuotedStr(TASEDatabaseOptions::DBOptionStr(option), dbSybaseASE) + ", " +
                        (mine.Contains(option) ? "True" : "False"),
                    stStatement, {}, TDbObject::dboDatabase, TDbOperation::odbAlter);
        }
        exec->Add("checkpoint", stStatement, {}, TDbObject::dboDatabase, TDbOperation::odbUnknown);
      }
      break;
    }
    default: break;
  }
}

void TQuillon::AlterDBCharSet() {
  TCustomSQLExec* exec = SQLExec();
  TCustomObjs* master = MasterObjs();
  TCustomObjs* target = TargetObjs();
  if (exec == nullptr || master == nullptr || target == nullptr) return;
  if (DatabaseType() != dbInterBase || !IBServerOptions().IBCompareOptions().DbCharsetCompare) return;
  const std::string charset = master->IBServerOptions().DBCharSetName();
  if (charset == target->IBServerOptions().DBCharSetName()) return;
  if (IBServerOptions().SQLServerVersion == TIBSQLServerVersionType::st_Firebird_30) {
    // Firebird 3 refuses updates of system tables; it has a statement for it.
    exec->Add(
        "ALTER DATABASE SET DEFAULT CHARACTER SET " + (PlainName(charset) ? charset : QuoteIdent(charset)),
        TStatType::stStatement);
  } else if (master->IBServerOptions().DBCharSet().empty()) {
    exec->Add("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = Null", TStatType::stStatement);
  } else {
    exec->Add("UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = " + IBQuotedString(charset),
              TStatType::stStatement);
  }
  exec->Add("SET NAMES " + charset, TStatType::stCharSet);
  exec->AddReConnect();
}

}  // namespace qln
