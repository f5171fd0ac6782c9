// Indexes, views and triggers of the DB2 parser, the stored texts of views and
// triggers, and what a DROP takes out of the model.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/key_columns.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/db2/db2_parser.h"
#include "parsers/db2/db2_parser_texts.h"
#include "parsers/db2/db2_symbols.h"
#include "parsers/framework/script_text.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace db2_sy;
using enum TDbObject;
using enum TStatType;

constexpr std::size_t kWrapWidth = 80;

// Whether a "--" comment stands in the text outside its string literals and
// quoted names.
bool HasLineComment(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      const std::size_t end = text.find(c, i + 1);
      if (end == std::string_view::npos) return false;
      i = end;
    } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string DB2WrapLongText(std::string_view aText) {
  if (CodePointCount(aText) < kWrapWidth || HasLineComment(aText)) return std::string(aText);
  const std::string t = ReplaceAll(aText, kCrLf, " ");
  std::string r;
  // Positions count bytes: a break falls on a blank, never inside a character.
  std::size_t from = 0, last = 0;
  bool has_last = false;
  for (std::size_t p = 0; p < t.size(); ++p) {
    if (t[p] != ' ') continue;
    if (p - from < kWrapWidth) {
      last = p;
      has_last = true;
    } else if (has_last && from < last) {
      r += t.substr(from, last - from);
      r += kCrLf;
      from = last + 1;
    } else {
      r += t.substr(from, p - from);
      r += kCrLf;
      from = p + 1;
      last = p;
      has_last = true;
    }
  }
  r += t.substr(std::min(from, t.size()));
  return Trim(r);
}

// ---- CREATE INDEX

void TDB2Parser::ParseCreateIndex() {
  auto idx = std::make_unique<TIdxData>(Objs);
  if (SkipSy(kUnique)) idx->Unique = true;
  CheckNext(kIndex);
  ReadObjectName();
  idx->SetObjName(IdentObjName);
  idx->SetSchema(SchemaOfName());
  report_.Name = IdentObjName;
  report_.Kind = dboIndex;
  CheckNext(kOn);
  ReadObjectName();
  idx->TblName = IdentObjName;
  report_.Owner = IdentObjName;
  ParseColumnList(idx->Flds, true);
  // Options, all read and dropped but the reverse scans.
  for (;;) {
    if (SkipWord("SPECIFICATION")) {
      MustBe("ONLY");
      NextSymbol();
    } else if (IsIdent("INCLUDE")) {
      NextSymbol();
      if (Sy == kNull) {  // INCLUDE NULL KEYS
        NextSymbol();
        MustBe("KEYS");
        NextSymbol();
      } else {
        SkipParenthesised();
      }
    } else if (SkipWord("EXCLUDE")) {
      CheckNext(kNull);
      MustBe("KEYS");
      NextSymbol();
    } else if (SkipSy(kCluster)) {
    } else if (SkipWord("PCTFREE") || SkipWord("MINPCTUSED")) {
      Check(kSyInteger);
      NextSymbol();
    } else if (SkipWord("LEVEL2")) {
      MustBe("PCTFREE");
      NextCheck(kSyInteger);
      NextSymbol();
    } else if (Sy == kAllow || Sy == kDisallow) {
      idx->AllowReverseScans = Sy == kAllow;
      NextSymbol();
      MustBe("REVERSE");
      NextSymbol();
      MustBe("SCANS");
      NextSymbol();
    } else if (SkipWord("PAGE")) {
      MustBe("SPLIT");
      NextSymbol();
      NextSymbol();
    } else if (SkipWord("COLLECT")) {
      SkipWord("SAMPLED");
      SkipWord("DETAILED");
      MustBe("STATISTICS");
      NextSymbol();
    } else if (SkipWord("COMPRESS")) {
      NextSymbol();  // YES or NO
    } else {
      break;
    }
  }
  AddObj(std::move(idx));
}

// ---- CREATE VIEW

void TDB2Parser::ParseCreateView(TViwData* aView, bool aOrReplace) {
  std::unique_ptr<TViwData> made;
  TViwData* view = aView;
  if (view == nullptr) {
    made = std::make_unique<TViwData>(Objs);
    view = made.get();
  }
  NextSymbol();  // VIEW
  ReadObjectName();
  view->SetObjName(IdentObjName);
  view->SetSchema(SchemaOfName());
  view->SetSchemaPath(Objs != nullptr ? Objs->CurrentSchemaPath : std::string());
  report_.Name = IdentObjName;
  report_.Kind = dboView;
  if (Sy == kSyLParen) {
    const std::vector<std::string> columns = ParseNameList();
    // A stored view has its columns from the catalogue already.
    if (made != nullptr)
      for (const std::string& column : columns) {
        auto fld = std::make_unique<TFldData>(Objs);
        fld->SetObjName(column);
        made->AddFld(std::move(fld));
      }
  } else if (made == nullptr) {
    // Written as its text has it, without a column list, as the script that
    // made it writes it: the catalogue's column names would make the two differ.
    view->Flds.clear();
  }
  CheckNext(kAs);
  const int start = SyBegPos;
  const bool whole = SkipToTerminator();
  view->Body = DB2WrapLongText(GetTextFrom(start));
  if (made != nullptr && whole) FileCreated(std::move(made), aOrReplace);
}

// ---- CREATE TRIGGER

void TDB2Parser::ParseCreateTrigger(TTrgData* aTrigger, bool aOrReplace) {
  std::unique_ptr<TTrgData> made;
  TTrgData* trigger = aTrigger;
  if (trigger == nullptr) {
    made = std::make_unique<TTrgData>(Objs);
    trigger = made.get();
  } else {
    // A filed trigger's text may name another table than the one it is held
    // under for a dropped table.
    table_parts_.Triggers.Clear();
  }
  NextSymbol();  // TRIGGER
  ReadObjectName();
  trigger->SetObjName(IdentObjName);
  trigger->SetSchema(SchemaOfName());
  report_.Name = IdentObjName;
  report_.Kind = dboTrigger;
  // Timing: NO CASCADE BEFORE, or BEFORE alone as current servers take it.
  if (Sy == kNo) {
    NextSymbol();
    MustBe("CASCADE");
    NextCheck(kBefore);
  }
  if (Sy == kBefore) {
    trigger->BefAft = TBefAftType::baBefore;
    NextSymbol();
  } else if (Sy == kAfter) {
    trigger->BefAft = TBefAftType::baAfter;
    NextSymbol();
  } else {
    ErrMsg(db2_text::kMustBeTiming);
    NextSymbol();
  }
  // Events, one or several joined by OR; UPDATE may name its columns.
  trigger->InsUpdDel = {};
  trigger->Flds.clear();
  do {
    if (Sy == kInsert) {
      trigger->InsUpdDel.Include(TInsUpdDelType::iudInsert);
    } else if (Sy == kUpdate) {
      trigger->InsUpdDel.Include(TInsUpdDelType::iudUpdate);
    } else if (Sy == kDelete) {
      trigger->InsUpdDel.Include(TInsUpdDelType::iudDelete);
    } else {
      ErrMsg(db2_text::kMustBeEvent);
    }
    NextSymbol();
    if (SkipSy(kOf)) trigger->Flds = ParseNameList();
  } while (SkipWord("OR"));
  CheckNext(kOn);
  ReadObjectName();
  trigger->SetOwnName(IdentObjName);
  report_.Owner = IdentObjName;
  if (SkipSy(kReferencing)) ParseTriggerReferencing(*trigger);
  CheckNext(kFor);
  CheckNext(kEach);
  trigger->ForEachRow = Sy == kRow;
  trigger->ForEachStatement = IsIdent("STATEMENT");
  if (!trigger->ForEachRow && !trigger->ForEachStatement) Check(kRow);
  NextSymbol();
  // MODE DB2SQL is the only mode and may be left out.
  trigger->Mode = "DB2SQL";
  if (SkipSy(kMode)) {
    Check(kDb2Sql);
    trigger->Mode = AsciiUpper(Ident);
    NextSymbol();
  }
  if (Sy == kWhen) {
    trigger->WhenExpr = ReadParenthesised();
  } else {
    trigger->WhenExpr.clear();
  }
  const int start = SyBegPos;
  const bool whole = SkipToTerminator();
  trigger->Body = GetTextFrom(start);
  // Refused for its nesting: the model keeps what it held.
  if (made != nullptr && whole) FileCreated(std::move(made), aOrReplace);
}

void TDB2Parser::ParseTriggerReferencing(TTrgData& aTrigger) {
  // OLD [ROW] [AS] name, NEW [ROW] [AS] name, OLD TABLE / OLD_TABLE [AS]
  // name, NEW TABLE / NEW_TABLE [AS] name, in any order.
  for (;;) {
    std::string* target = nullptr;
    if (Sy == kOld || Sy == kNew) {
      const bool old = Sy == kOld;
      NextSymbol();
      if (SkipSy(kTable))
        target = old ? &aTrigger.RefOldTbl : &aTrigger.RefNewTbl;
      else {
        SkipSy(kRow);
        target = old ? &aTrigger.RefOld : &aTrigger.RefNew;
      }
    } else if (Sy == kOldTable || Sy == kNewTable) {
      target = Sy == kOldTable ? &aTrigger.RefOldTbl : &aTrigger.RefNewTbl;
      NextSymbol();
    } else {
      return;
    }
    SkipSy(kAs);
    if (!AtName()) Check(kSyIdent);
    *target = Ident;
    NextSymbol();
  }
}

std::string TDB2Parser::ReadParenthesised() {
  // The scanner stands after the current symbol: the text is read from there.
  while (SkipBlanksAndComments()) {
  }
  if (ch != u'(') {
    NextSymbol();
    Check(kSyLParen);
    return {};
  }
  std::string text;
  ReadExpression(text);
  NextSymbol();
  return text;
}

void TDB2Parser::SkipParenthesised() {
  int depth = 0;
  while (Sy != kSyEOF && Sy != kSyTerm) {
    if (Sy == kSyLParen) ++depth;
    if (Sy == kSyRParen) --depth;
    NextSymbol();
    if (depth <= 0) return;
  }
}

// ---- Stored texts

void TDB2Parser::ParseObjText(TDbObj* aObj) {
  if (aObj == nullptr || aObj->Text.empty()) return;
  auto* view = dynamic_cast<TViwData*>(aObj);
  auto* trigger = dynamic_cast<TTrgData*>(aObj);
  if (view == nullptr && trigger == nullptr) return;
  ParsedObj = aObj;
  if (Objs != nullptr) {
    Objs->CurrentSchema = aObj->Schema();
    // The path the catalogue keeps with a view stays its own.
    Objs->CurrentSchemaPath = aObj->SchemaPath();
  }
  SetText(aObj->Text);
  StBegPos = 1;
  NextSymbol();
  CheckNext(kCreate);
  const bool or_replace = ReadOrReplace();
  if (view != nullptr) {
    Check(kView);
    ParseCreateView(view, or_replace);
  } else {
    Check(kTrigger);
    ParseCreateTrigger(trigger, or_replace);
  }
  SetText("");
  ParsedObj = nullptr;
}

// ---- The model

TTblData* TDB2Parser::FindTable(const std::string& aSchema, const std::string& aName) const {
  if (Objs == nullptr) return nullptr;
  return dynamic_cast<TTblData*>(Objs->GetTable(JoinSchemaName(aSchema, aName)));
}

void TDB2Parser::Forget(TDbObj* aObj) {
  if (Objs == nullptr || aObj == nullptr) return;
  RemoveObjects({aObj});  // freed here
}

void TDB2Parser::FileCreated(std::unique_ptr<TDbObj> aObj, bool aOrReplace) {
  if (aOrReplace && Objs != nullptr)
    if (TObjList* list = Objs->List(aObj->HomeList()))
      if (TDbObj* old = list->Find(aObj->ObjKeyDef())) Forget(old);
  AddObj(std::move(aObj));
}

std::string TDB2Parser::TableKeysKey(std::string_view aSchema, std::string_view aTable) {
  return LookupKey(aSchema, aTable);
}

std::string TDB2Parser::TableNameKey(std::string_view aTable) {
  // Never empty, so that the parts of a table read with errors into no name
  // are held too.
  return LookupKey({}, aTable);
}

std::string TDB2Parser::TablePartKey(const TDbObj& aPart) {
  const std::optional<std::string_view> table = TableOfPart(aPart);
  if (!table) return {};
  return aPart.HomeList() == TModelList::mlCtr ? TableKeysKey(aPart.Schema(), *table) : TableNameKey(*table);
}

std::string TDB2Parser::ForeignKeyTargetKey(const TDbObj& aForeignKey) {
  const auto& ctr = static_cast<const TCtrData&>(aForeignKey);
  if (ctr.ctType() != TConstraintType::ctFKey) return {};
  return TableKeysKey(ctr.Schema(), ctr.RefTblName());
}

void TDB2Parser::ParseRename() {
  NextSymbol();  // RENAME
  report_.Operation = TDbOperation::odbAlter;
  if (Sy == kTableSpace || IsIdent("STOGROUP")) {
    NotModelled("RENAME " + (Sy == kSyIdent ? UpperText(Ident) : GetSymbolName(Sy)));
    return;
  }
  const bool index = SkipSy(kIndex);
  if (!index) SkipSy(kTable);
  ReadObjectName();
  const std::string schema = SchemaOfName(), name = IdentObjName;
  report_.Name = name;
  report_.Kind = index ? dboIndex : dboTable;
  if (Check(kTo)) NextSymbol();
  const std::string new_name = ReadNamePart();
  if (Objs == nullptr || name.empty() || new_name.empty()) return;
  if (index) {
    // A name another index of the schema holds: the server refuses it.
    if (TDbObj* obj = Objs->Idx.Find(JoinSchemaName(schema, name))) RenameFiled(*obj, new_name);
    return;
  }
  TTblData* table = FindTable(schema, name);
  // The server refuses a name a table or view of the schema holds.
  if (table == nullptr || FindTable(schema, new_name) != nullptr ||
      Objs->GetView(JoinSchemaName(schema, new_name)) != nullptr)
    return;
  // The table's keys, indexes and triggers go with it, and the foreign keys
  // of other tables follow it.
  const std::string old_name = table->ObjName();
  const std::string keys = TableKeysKey(schema, old_name);
  std::vector<TDbObj*> parts = table_parts_.Constraints.Find(Objs->Ctr, keys);
  for (TDbObj* part : table_parts_.Indexes.Find(Objs->Idx, TableNameKey(old_name))) parts.push_back(part);
  for (TDbObj* part : table_parts_.Triggers.Find(Objs->Trg, TableNameKey(old_name))) parts.push_back(part);
  std::vector<TDbObj*> referencing = parts_referencing_.Find(Objs->Ctr, keys);
  std::erase_if(referencing, [&](const TDbObj* k) { return std::ranges::find(parts, k) != parts.end(); });
  RenameTableWithParts(*table, new_name, parts, referencing,
                       [&](const TCtrData& aKey) { return aKey.RefTblName() == old_name; });
}

void TDB2Parser::DropTable(const std::string& aSchema, const std::string& aName) {
  if (Objs == nullptr) return;
  TDbObj* table = FindTable(aSchema, aName);
  if (table == nullptr) return;
  const auto add_all = [](std::vector<TDbObj*>& to, const std::vector<TDbObj*>& objs) {
    to.insert(to.end(), objs.begin(), objs.end());
  };
  // The table's own keys, and the foreign keys of other tables of its schema
  // that reference it (a table's key on itself is one of both).
  std::vector<TDbObj*> gone = table_parts_.Constraints.Find(Objs->Ctr, TableKeysKey(aSchema, aName));
  add_all(gone, parts_referencing_.Find(Objs->Ctr, TableKeysKey(aSchema, aName)));
  add_all(gone, table_parts_.Indexes.Find(Objs->Idx, TableNameKey(aName)));
  add_all(gone, table_parts_.Triggers.Find(Objs->Trg, TableNameKey(aName)));
  gone.push_back(table);
  RemoveObjects(gone);
}

void TDB2Parser::DropColumn(TTblData& aTable, const std::string& aColumn) {
  std::vector<TDbObj*> gone;
  for (TDbObj* obj :
       table_parts_.Constraints.Find(Objs->Ctr, TableKeysKey(aTable.Schema(), aTable.ObjName())))
    if (static_cast<TCtrData*>(obj)->Flds.Has(aColumn)) gone.push_back(obj);
  for (TDbObj* obj : table_parts_.Indexes.Find(Objs->Idx, TableNameKey(aTable.ObjName())))
    if (static_cast<TIdxData*>(obj)->Flds.Has(aColumn)) gone.push_back(obj);
  RemoveObjects(gone);
  std::erase_if(aTable.Flds, [&](const std::unique_ptr<TFldData>& f) { return f->ObjName() == aColumn; });
}

}  // namespace qln
