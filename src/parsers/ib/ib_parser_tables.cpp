// Tables, their columns and constraints, ALTER TABLE, indexes and domains.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/scoped_value.h"
#include "core/model/table.h"
#include "parsers/ib/ib_parser.h"
#include "parsers/ib/ib_parser_texts.h"
#include "parsers/ib/ib_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TStatType;
using enum TDbObject;
using enum TDbOperation;
using enum TConstraintType;
using namespace ib_sy;

constexpr std::string_view kIBEPrefix = "IBE$";

bool StartsConstraint(TSymbol sy) {
  return sy == kCheck || sy == kForeign || sy == kPrimary || sy == kUnique;
}

}  // namespace

// ---- CREATE TABLE

void TIbParser::ParseCreateTable(bool aGlobalTemporary) {
  NextSymbol();  // TABLE
  std::string name;
  if (!ReadName(name)) {
    SkipUntil({kSyTerm});
    return EndStatement(stStatement, {}, dboTable, odbCreate);
  }
  TableName = name;
  waiting_bodies_.clear();
  waiting_refused_.clear();
  if (LogsObjectLines()) DoLogNextLine(std::string(ib_text::kLogTable) + name);
  auto table = std::make_unique<TTblData>(Objs);
  table->SetObjName(name);
  table->GlobalTemporary = aGlobalTemporary;
  if (Sy == kExternal) {
    NextSymbol();
    if (Sy == kFile) NextSymbol();
    if (Check(kSyString)) {
      table->ExternalFile = StrVal;
      NextSymbol();
    }
  }
  if (Check(kSyLParen)) {
    ScopedValue wait(bodies_wait_, true);
    do {
      NextSymbol();
      ParseTableElement(*table);
    } while (Sy == kSyComma);
    if (Sy == kSyRParen)
      NextSymbol();
    else if (!ErrorsInStatement())
      Check(kSyRParen);
  }
  if (aGlobalTemporary && Sy == kOn) {
    NextSymbol();
    if (Check(kCommit)) NextSymbol();
    if (Sy == kDelete || IsWord("PRESERVE")) {
      table->TblOnCommit = Sy == kDelete ? TTblOnCommit::tocDelete : TTblOnCommit::tocPreserve;
      NextSymbol();
      if (IsWord("ROWS"))
        NextSymbol();
      else
        ErrMsg(ib_text::kDeleteOrPreserveRows);
    } else {
      ErrMsg(ib_text::kDeleteOrPreserveRows);
    }
  }
  TableName.clear();
  FieldName.clear();
  // The columns' bodies are read with the table in the model; one the model
  // turns away still has them read (their errors are the script's), then goes.
  std::unique_ptr<TDbObj> refused;
  if (AddObj(std::move(table), &refused) == nullptr && refused == nullptr)
    std::erase_if(waiting_bodies_, [](const TWaitingBody& b) { return b.Obj->IsFieldObj(); });
  ReadWaitingBodies();
  EndStatement(stStatement, name, dboTable, odbCreate);
}

void TIbParser::ParseTableElement(TTblData& aTable) {
  if (StartsConstraint(Sy)) {
    // A table-level key or check, named or not, reads as ALTER TABLE ADD reads it.
    ParseConstraint(aTable.ObjName(), {}, {});
  } else if (Sy == kConstraint) {
    NextSymbol();
    std::string name;
    if (!ReadName(name)) return;
    if (StartsConstraint(Sy))
      ParseConstraint(aTable.ObjName(), name, {});
    else
      ErrMsg(ib_text::kPrimaryOrUnique);
  } else if (Check(kSyIdent)) {
    aTable.AddFld(ParseColumnDef(aTable.ObjName(), aTable.FldCount()));
  }
}

std::unique_ptr<TFldData> TIbParser::ParseColumnDef(const std::string& aTable, int aPosition) {
  auto fld = std::make_unique<TFldData>(Objs);
  fld->SetObjName(Ident);
  fld->OwnName = aTable;
  fld->Position = aPosition;
  FieldName = Ident;
  NextSymbol();
  {
    ScopedValue table_column(reading_table_column_, true);
    ReadDataType(fld.get(), nullptr);
  }
  if (fld->FieldType == TDBFieldType::iftDomain && Objs != nullptr)
    AddDepend(fld.get(), Objs->GetDomain(fld->DomainName));
  return fld;
}

// ---- Keys and checks

TIbParser::TClauseReport TIbParser::ParseConstraint(const std::string& aTable, const std::string& aName,
                                                    const std::string& aColumn) {
  auto key = std::make_unique<TCtrData>(Objs);
  key->SetObjName(aName);
  key->SetTblName(aTable);
  if (!aColumn.empty()) key->Flds.Add(aColumn);
  TClauseReport report;
  report.Name = aName;
  report.Operation = odbCreate;
  switch (Sy) {
    case kCheck:
      key->SetctType(ctCheck);
      ReadObjBody(key.get(), -1);
      if (LogsObjectLines()) DoLogNextLine(std::string(ib_text::kLogCheck) + key->Def());
      report.Kind = dboCheck;
      break;
    case kForeign:
      NextSymbol();
      if (Check(kKey)) NextSymbol();
      ReadColumnList(key->Flds);
      if (Check(kReferences)) ParseReferences(*key);
      report.Kind = dboFKey;
      break;
    case kReferences:  // a column's foreign key
      ParseReferences(*key);
      report.Kind = dboFKey;
      break;
    case kPrimary:
    case kUnique:
      key->SetctType(Sy == kPrimary ? ctPKey : ctUnique);
      report.Kind = Sy == kPrimary ? dboPKey : dboUnique;
      NextSymbol();
      if (report.Kind == dboPKey && Check(kKey)) NextSymbol();
      if (Sy == kSyLParen) ReadColumnList(key->Flds);
      ParseUsingIndex(*key);
      if (LogsObjectLines()) DoLogNextLine(std::string(report.Kind == dboPKey ? ib_text::kLogPrimaryKey : ib_text::kLogUnique) +
                    key->Def());
      if (report.Kind == dboPKey && !AcceptPrimaryKey(*key)) return report;
      break;
    default: Check(kPrimary); return report;
  }
  if (report.Kind == dboFKey && Objs != nullptr) {
    if (LogsObjectLines()) DoLogNextLine(std::string(ib_text::kLogForeignKey1) + key->Caption());
    if (TDbObj* same = Objs->Ctr.Find(key->ObjKeyDef())) {
      WrnMsg(ib_text::kDuplicateForeignKey);
      WrnMsg(same->Def());
      WrnMsg("");
    }
    if (LogsObjectLines()) DoLogNextLine(std::string(ib_text::kLogForeignKey2) + key->Def());
  }
  const bool ibe = StartsWithText(key->ObjName(), kIBEPrefix) || StartsWithText(key->TblName(), kIBEPrefix);
  const TDbObj* read = key.get();
  if (ibe && Objs != nullptr && Objs->IBServerOptions().IBCompareOptions().IgnoreIBEObjects) {
    ObjectFiled(read, nullptr, std::move(key));
    return report;
  }
  std::unique_ptr<TDbObj> refused;
  const TDbObj* filed = AddObj(std::move(key), &refused);
  ObjectFiled(read, filed, std::move(refused));
  return report;
}

void TIbParser::ParseReferences(TCtrData& aKey) {
  aKey.SetctType(ctFKey);
  NextSymbol();  // REFERENCES
  std::string table;
  if (ReadName(table)) aKey.SetRefTblName(table);
  if (Sy == kSyLParen) ReadColumnList(aKey.RefFlds);
  while (Sy == kOn) {
    NextSymbol();
    if (Sy != kDelete && Sy != kUpdate) {
      ErrMsg(ib_text::kUpdateOrDelete);
      return;
    }
    TUDAction& rule = Sy == kDelete ? aKey.OnDelete : aKey.OnUpdate;
    NextSymbol();
    if (Sy == kNo) {
      NextSymbol();
      if (!IsWord("ACTION")) {
        ErrMsg(ib_text::kMustBeAction);
        return;
      }
      rule = TUDAction::udaNoAction;
    } else if (IsWord("CASCADE")) {
      rule = TUDAction::udaCascade;
    } else if (Sy == kSet) {
      NextSymbol();
      if (Sy == kDefault) {
        rule = TUDAction::udaDefault;
      } else if (Sy == kNull) {
        rule = TUDAction::udaNull;
      } else {
        ErrMsg(ib_text::kDefaultOrNull);
        return;
      }
    } else {
      ErrMsg(ib_text::kUnknownRuleAction);
      return;
    }
    NextSymbol();
  }
  ParseUsingIndex(aKey);
}

void TIbParser::ParseUsingIndex(TCtrData& aKey) {
  if (!IsWord("USING")) return;
  NextSymbol();
  if (Sy == kAsc) {
    NextSymbol();
  } else if (Sy == kDesc) {
    aKey.UsingDescIndex = true;
    NextSymbol();
  }
  if (!Check(kIndex)) return;
  NextSymbol();
  std::string index;
  // The server names a key's index after the key by itself: an ascending
  // index of that name says nothing the key does not (as the catalogue reads it).
  if (ReadName(index) && (index != aKey.ObjName() || aKey.UsingDescIndex)) aKey.UsingIndex = index;
}

void TIbParser::ReadColumnList(TKeyColumns& aColumns) {
  std::vector<std::string> names;
  ReadNameList(names);
  for (const std::string& name : names) aColumns.Add(name);
}

const TCtrData* TIbParser::FindPrimaryKey(const std::string& aTable) {
  const auto primary_key_of = [&aTable](const TDbObj* obj) {
    const auto* key = dynamic_cast<const TCtrData*>(obj);
    return key != nullptr && key->ctType() == ctPKey && key->TblName() == aTable ? key : nullptr;
  };
  if (primary_keys_model_ != Objs) {
    primary_keys_.clear();
    for (TDbObj* obj : Objs->Ctr)
      if (const auto* key = dynamic_cast<const TCtrData*>(obj); key != nullptr && key->ctType() == ctPKey)
        primary_keys_.emplace(key->TblName(), key->ObjKeyDef());  // the first in list order stays
    primary_keys_model_ = Objs;
  }
  const auto entry = primary_keys_.find(aTable);
  if (entry == primary_keys_.end()) return nullptr;
  if (const TCtrData* key = primary_key_of(Objs->Ctr.Find(entry->second))) return key;
  // The key filed under that name is gone or another now: look through the list.
  for (TDbObj* obj : Objs->Ctr) {
    if (const TCtrData* key = primary_key_of(obj)) {
      entry->second = key->ObjKeyDef();
      return key;
    }
  }
  primary_keys_.erase(entry);
  return nullptr;
}

bool TIbParser::AcceptPrimaryKey(TCtrData& aKey) {
  if (Objs == nullptr) return true;
  const TCtrData* first = FindPrimaryKey(aKey.TblName());
  if (first == nullptr) {
    // Filed now; should the model refuse it, the entry is found stale when used.
    primary_keys_.emplace(aKey.TblName(), aKey.ObjKeyDef());
    return true;
  }
  // The first key stays; the second is shown as the unique key it could be.
  WrnMsg(std::string(ib_text::kDuplicatePrimaryKey) + QuoteIdent(aKey.TblName()) +
         std::string(ib_text::kConvertToUnique));
  WrnMsg(first->Def());
  WrnMsg(aKey.Def());
  aKey.SetctType(ctUnique);
  WrnMsg(aKey.Def());
  WrnMsg("");
  return false;
}

// ---- ALTER TABLE

void TIbParser::ParseAlterTable() {
  NextSymbol();  // TABLE
  const std::string table_text = SymbolText();
  std::string table;
  if (!ReadName(table)) {
    SkipUntil({kSyTerm});
    return EndStatement(stStatement, {}, dboTable, odbAlter);
  }
  struct TClause {
    TClauseReport Report;
    std::string Text;
  };
  std::vector<TClause> clauses;
  waiting_bodies_.clear();
  waiting_refused_.clear();
  for (;;) {
    const int begin = SyBegPos;
    TClauseReport report = ParseAlterTableClause(table);
    if (Sy != kSyComma && Sy != kSyTerm) {
      // What is left of a clause that did not read cleanly.
      if (!ErrorsInStatement()) Check(kSyTerm);
      SkipUntil({kSyComma, kSyTerm});
    }
    clauses.push_back({report, GetTextFrom(begin)});
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  FieldName.clear();
  ReadWaitingBodies();
  if (Sy != kSyTerm) return;
  // Each clause is a statement of its own, so that an executor runs every
  // change once; a single clause keeps the text as written.
  if (clauses.size() == 1) {
    const TClauseReport& r = clauses.front().Report;
    Report(stStatement, r.Name, r.Kind, r.Operation, r.Owner);
  } else {
    for (const TClause& c : clauses) {
      fStatement = nullptr;
      AddStatementText("ALTER TABLE " + table_text + " " + c.Text, stStatement, c.Report.Name, c.Report.Kind,
                       c.Report.Operation, c.Report.Owner, fStatement);
    }
  }
  NextSymbol();
}

TIbParser::TClauseReport TIbParser::ParseAlterTableClause(const std::string& aTable) {
  TClauseReport report;
  if (Sy == kAdd) {
    // What the clause adds is read at the statement's end, with every column
    // the statement adds in the table.
    ScopedValue wait(bodies_wait_, true);
    NextSymbol();
    if (Sy == kConstraint) {
      NextSymbol();
      std::string name;
      if (!ReadName(name)) return report;
      if (StartsConstraint(Sy)) return ParseConstraint(aTable, name, {});
      ErrMsg(ib_text::kPrimaryOrUnique);
      return report;
    }
    if (StartsConstraint(Sy)) return ParseConstraint(aTable, {}, {});
    if (!Check(kSyIdent)) return report;
    report = {dboField, odbCreate, Ident, aTable};
    auto* table = Objs != nullptr ? dynamic_cast<TTblData*>(Objs->GetTable(aTable)) : nullptr;
    std::unique_ptr<TFldData> column = ParseColumnDef(aTable, table != nullptr ? table->FldCount() : 0);
    const TDbObj* read = column.get();
    if (table != nullptr)
      ObjectFiled(read, table->AddFld(std::move(column)), nullptr);
    else
      ObjectFiled(read, nullptr, std::move(column));  // of a table the model lacks
    return report;
  }
  if (Sy == kAlter) {
    NextSymbol();
    // Firebird takes the word COLUMN or leaves it out.
    if (IsWord("COLUMN")) NextSymbol();
    std::string column;
    if (!ReadName(column)) return report;
    report = {dboField, odbAlter, column, aTable};
    ReadAlterColumnClause(aTable, column);
    return report;
  }
  if (Sy == kDrop) {
    NextSymbol();
    std::string name;
    if (Sy == kConstraint) {
      NextSymbol();
      if (ReadName(name) && ClauseReadWhole()) DropConstraint(aTable, name);
      return {dboConstraint, odbDrop, name, aTable};
    }
    if (Sy == kSyIdent) {
      if (ReadName(name) && ClauseReadWhole() && Objs != nullptr)
        if (auto* table = dynamic_cast<TTblData*>(Objs->GetTable(aTable))) DropColumn(*table, name);
      return {dboField, odbDrop, name, aTable};
    }
    ErrMsg(ib_text::kUnknownAlterTableDrop);
    return report;
  }
  ErrMsg(ib_text::kUnknownSymbol);
  return report;
}

bool TIbParser::ClauseReadWhole() const {
  return (Sy == kSyComma || Sy == kSyTerm) && !ErrorsInStatement();
}

void TIbParser::ReadAlterColumnClause(const std::string& aTable, const std::string& aColumn) {
  // What the clause changes reaches the column the model holds; of a table or
  // column the model lacks it is read into a scratch column that goes.
  auto* table = Objs != nullptr ? dynamic_cast<TTblData*>(Objs->GetTable(aTable)) : nullptr;
  TFldData* column = table != nullptr ? table->FindFld(aColumn) : nullptr;
  std::unique_ptr<TFldData> scratch;
  if (column == nullptr) {
    scratch = std::make_unique<TFldData>(Objs);
    scratch->OwnName = aTable;
    scratch->SetObjName(aColumn);
  }
  TFldData& into = column != nullptr ? *column : *scratch;
  if (Sy == kTo) {
    NextSymbol();
    std::string name;
    if (ReadName(name) && ClauseReadWhole() && column != nullptr) RenameColumn(*table, *column, name);
    return;
  }
  if (Sy == kPosition) {
    NextSymbol();
    const int position = IntVal;
    if (Check(kSyInteger)) NextSymbol();
    // Counted from 1; past the last column is the last place.
    if (ClauseReadWhole() && column != nullptr && position >= 1)
      table->MoveFld(*column, static_cast<std::size_t>(position - 1));
    return;
  }
  // A computed column's new expression: the model keeps what the database
  // will compute.
  const auto read_computed_by = [&] {
    NextSymbol();
    if (Sy == kBy) NextSymbol();
    if (Sy == kSyLParen) ReadObjBody(&into, SyBegPos);
  };
  if (Sy == kType || IsWord("TYPE")) {
    NextSymbol();
    TFldData type(Objs);
    type.OwnName = aTable;
    ReadDataType(&type, nullptr);
    // TYPE ... COMPUTED BY, as isql's extract writes computed columns.
    if (Sy == kComputed) read_computed_by();
    if (ClauseReadWhole()) ChangeColumnType(into, type);
    return;
  }
  if (ReadDefaultOrNullChange(into, [this] { return ClauseReadWhole(); })) return;
  if (Sy == kComputed) {
    read_computed_by();
    return;
  }
  // A form the model keeps nothing of (RESTART of an identity, the identity
  // options of later servers) is passed over.
  int depth = 0;
  while (Sy != kSyTerm && Sy != kSyEOF && !(depth == 0 && Sy == kSyComma)) {
    if (Sy == kSyLParen) ++depth;
    if (Sy == kSyRParen) --depth;
    NextSymbol();
  }
}

void TIbParser::RenameColumn(TTblData& aTable, TFldData& aColumn, const std::string& aName) {
  if (aTable.FindFld(aName) != nullptr) return;  // the server refuses a name the table holds
  // The server renames the column in the table's indexes (those of its keys
  // it refuses to touch).
  const std::string old = aColumn.ObjName();
  for (TDbObj* part : table_parts_.Of(*Objs, aTable.ObjName())) {
    if (auto* key = dynamic_cast<TCtrData*>(part))
      key->Flds.Rename(old, aName);
    else if (auto* index = dynamic_cast<TIdxData*>(part))
      index->Flds.Rename(old, aName);
  }
  aColumn.SetObjName(aName);
}

bool TIbParser::ReadDefaultOrNullChange(TFldData& aInto, const std::function<bool()>& aApply) {
  if ((Sy == kSet || Sy == kDrop) && NextWordIs("NOT")) {
    const bool set = Sy == kSet;
    NextSymbol();
    NextSymbol();
    if (Check(kNull)) NextSymbol();
    if (aApply()) aInto.Nullable = !set;
    return true;
  }
  if ((Sy == kSet || Sy == kDrop) && NextWordIs("DEFAULT")) {
    const bool set = Sy == kSet;
    NextSymbol();
    NextSymbol();
    std::string value;
    if (set) ReadDefaultValue(&aInto, value);
    if (aApply()) aInto.SetDefValue(value);
    return true;
  }
  return false;
}

void TIbParser::TakeType(TFldData& aField, const TFldData& aType, bool aKeepsCharSet) {
  const bool keeps_charset = aKeepsCharSet && aType.CharSet.empty() && aType.Collation.empty() &&
                             !aField.CharSet.empty() && aType.FieldType != TDBFieldType::iftDomain;
  const std::string charset = aField.CharSet, collation = aField.Collation;
  const std::string body = aField.Body;
  aField.AssignDataType(aType);
  aField.Body = body;  // a type given to a computed column keeps its expression
  if (keeps_charset) {
    aField.CharSet = charset;
    aField.Collation = collation;
  }
}

void TIbParser::ChangeColumnType(TFldData& aColumn, const TFldData& aType) {
  // A character column keeps its character set and collation where the new
  // type names none, as the server keeps them.
  const bool was_domain = aColumn.FieldType == TDBFieldType::iftDomain;
  TakeType(aColumn, aType, true);
  if (Objs == nullptr) return;
  if (was_domain && aColumn.Body.empty()) Objs->RemoveUses(&aColumn);  // the old domain
  if (aColumn.FieldType == TDBFieldType::iftDomain) AddDepend(&aColumn, Objs->GetDomain(aColumn.DomainName));
}

// ---- Bodies that wait for their table

bool TIbParser::WaitsForItsTable(const TDbObj& aObj) const {
  if (!bodies_wait_) return false;
  const auto* key = dynamic_cast<const TCtrData*>(&aObj);
  return aObj.IsFieldObj() || (key != nullptr && key->ctType() == ctCheck);
}

void TIbParser::WaitForTable(TDbObj* aObj, int aBegPos) {
  TWaitingBody waiting{aObj, SaveScanner(), TableName, FieldName};
  const int errors_before = MsgManager().ErrCount();
  TIbParser::ReadObjBody(aObj, aBegPos);
  // A body whose text does not close has its error already, and nothing to parse.
  if (MsgManager().ErrCount() == errors_before) waiting_bodies_.push_back(std::move(waiting));
}

void TIbParser::ObjectFiled(const TDbObj* aRead, const TDbObj* aFiled, std::unique_ptr<TDbObj> aRefused) {
  const auto waits = std::find_if(waiting_bodies_.begin(), waiting_bodies_.end(),
                                  [aRead](const TWaitingBody& b) { return b.Obj == aRead; });
  if (waits == waiting_bodies_.end() || aFiled == aRead) return;
  if (aRefused != nullptr)
    waiting_refused_.push_back(std::move(aRefused));
  else
    waiting_bodies_.erase(waits);  // freed: the extractor took it and turned it away
}

void TIbParser::ReadWaitingBodies() {
  if (!waiting_bodies_.empty()) {
    const TScannerState end = SaveScanner();
    ScopedValue reading(bodies_wait_, false);
    for (const TWaitingBody& body : std::exchange(waiting_bodies_, {})) {
      RestoreScanner(body.At);
      RecheckQuoted();
      ScopedValue table(TableName, body.Table);
      ScopedValue field(FieldName, body.Field);
      ParseBodyInScript(body.Obj);
    }
    RestoreScanner(end);
    RecheckQuoted();
  }
  waiting_refused_.clear();
}

// ---- Indexes

void TIbParser::ParseCreateIndex() {
  auto index = std::make_unique<TIdxData>(Objs);
  bool bad = false;
  while (Sy != kIndex && Sy != kSyTerm && Sy != kSyEOF) {
    if (Sy == kUnique) {
      index->Unique = true;
    } else if (Sy == kDesc) {
      index->Desc = true;
    } else if (Sy != kAsc && !bad) {
      ErrMsg(ib_text::kBadIndex);
      bad = true;
    }
    NextSymbol();
  }
  std::string name;
  if (Check(kIndex)) {
    NextSymbol();
    ReadName(name);
  }
  index->SetObjName(name);
  if (Check(kOn)) {
    NextSymbol();
    std::string table;
    if (ReadName(table)) index->TblName = table;
  }
  if (Sy == kComputed) {
    if (NextWordIs("BY")) NextSymbol();
    ReadObjBody(index.get(), -1);
  } else if (Check(kSyLParen)) {
    ReadColumnList(index->Flds);
  }
  if (LogsObjectLines()) DoLogNextLine(std::string(ib_text::kLogIndex) + index->Def());
  if (!name.empty()) AddObj(std::move(index));
  EndStatement(stStatement, name, dboIndex, odbCreate);
}

void TIbParser::ParseAlterIndex() {
  NextSymbol();  // INDEX
  std::string name;
  if (ReadName(name)) {
    if (Sy == kActive || Sy == kInactive) {
      if (auto* index = Objs != nullptr ? dynamic_cast<TIdxData*>(Objs->GetIndex(name)) : nullptr) {
        index->Active = Sy == kActive;
        if (LogsObjectLines()) DoLogNextLine(std::string(ib_text::kLogAlterIndex) + index->Def());
      }
      NextSymbol();
    } else {
      ErrMsg(ib_text::kActiveInactive);
    }
  }
  EndStatement(stStatement, name, dboIndex, odbAlter);
}

// ---- Domains

void TIbParser::ParseCreateDomain() {
  NextSymbol();  // DOMAIN
  std::string name;
  if (ReadName(name)) {
    if (LogsObjectLines()) DoLogNextLine(std::string(ib_text::kLogDomain) + name);
    auto domain = std::make_unique<TDmnData>(Objs);
    domain->SetObjName(name);
    if (Sy == kAs) NextSymbol();
    try {
      ReadDataType(domain->fData.get(), domain.get());
    } catch (const std::exception& e) {
      // What the model refused is an error of the script; the domain stays.
      ErrMsg(e.what());
    }
    AddObj(std::move(domain));
  }
  EndStatement(stStatement, name, dboDomain, odbCreate);
}

void TIbParser::ParseAlterDomain() {
  NextSymbol();  // DOMAIN
  std::string name;
  ReadName(name);
  auto* domain = Objs != nullptr ? dynamic_cast<TDmnData*>(Objs->GetDomain(name)) : nullptr;
  TFldData scratch(Objs);  // what is said of a domain the model lacks is read all the same
  TFldData& type = domain != nullptr ? *domain->fData : scratch;
  while (Sy != kSyTerm && Sy != kSyEOF) {
    if (Sy == kAdd) {
      NextSymbol();
      if (Sy == kConstraint || Sy == kCheck) ReadDomainCheck(&type);
    } else if (Sy == kDrop && NextWordIs("CONSTRAINT")) {
      NextSymbol();
      NextSymbol();
      type.SetCheckDef({});
    } else if (ReadDefaultOrNullChange(type, [] { return true; })) {
    } else if (Sy == kType || IsWord("TYPE")) {
      // A domain's new type takes its character set and collation from what
      // it names, as the server does.
      NextSymbol();
      TFldData new_type(Objs);
      ReadDataType(&new_type, nullptr);
      TakeType(type, new_type, false);
    } else if (Sy == kTo) {
      NextSymbol();
      std::string new_name;
      if (ReadName(new_name) && domain != nullptr) RenameDomain(*domain, new_name);
    } else {
      NextSymbol();
    }
  }
  EndStatement(stStatement, name, dboDomain, odbAlter);
}

void TIbParser::RenameDomain(TDmnData& aDomain, const std::string& aName) {
  // The columns on the domain (each uses it) follow it; the server refuses a
  // name another domain holds.
  const std::string old = aDomain.ObjName();
  std::vector<TFldData*> columns;
  for (const auto& link : aDomain.UseIn())
    if (auto* column = dynamic_cast<TFldData*>(link->Obj);
        column != nullptr && column->FieldType == TDBFieldType::iftDomain && column->DomainName == old)
      columns.push_back(column);
  if (!RenameFiled(aDomain, aName)) return;
  for (TFldData* column : columns) column->DomainName = aName;
}

}  // namespace qln
