// Views, procedures, triggers, external functions, EXECUTE BLOCK, the Firebird 3
// routines the model has no kind for, and the bodies they carry.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/model/external_function.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/framework/script_text.h"
#include "parsers/ib/ib_parser.h"
#include "parsers/ib/ib_parser_texts.h"
#include "parsers/ib/ib_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TStatType;
using enum TDbObject;
using enum TDbOperation;
using enum TInsUpdDelType;
using namespace ib_sy;

// The words an external function's parameter may begin with.
constexpr TSymbol kUdfParamTypes[] = {kBlob,   kChar,   kCString,  kDate,     kDecimal, kDouble,
                                      kFloat,  kInteger, kNumeric, kReal,     kSmallInt, kTime,
                                      kTimeStamp, kVarchar, kNChar, kBigInt,  kBoolean};

bool BeginsUdfParam(TSymbol sy) {
  for (TSymbol t : kUdfParamTypes)
    if (sy == t) return true;
  return false;
}

// A parameter's description stays with the parameter of the same name when a
// routine's header is read again.
void TakeOverDescriptions(const std::vector<std::unique_ptr<TFldData>>& old_list,
                          std::vector<std::unique_ptr<TFldData>>& new_list) {
  for (auto& param : new_list)
    for (const auto& old : old_list)
      if (old->ObjName() == param->ObjName()) param->Description = old->Description;
}

}  // namespace

// ---- Bodies

void TIbParser::ReadObjBody(TDbObj* aObj, int aBegPos) {
  if (aBegPos == -1) aBegPos = ix - 1;
  if (!aObj->IsFieldObj()) NextSymbol();
  const TModelList home = aObj->HomeList();
  if (aObj->IsFieldObj() || home == TModelList::mlIdx || home == TModelList::mlCtr)
    ReadBalancedExpression();
  else
    SkipUntil({kSyTerm});
  aObj->Body = BodyTextFrom(*aObj, aBegPos);
}

std::string TIbParser::BodyTextFrom(const TDbObj& aObj, int aBegPos) {
  int end = SyBegPos;
  const TModelList home = aObj.HomeList();
  // The terminator's symbol begins before the comments that precede it. The
  // scanner stands after the terminator, or still on its end when the text
  // ends there.
  if (Sy == kSyTerm && (home == TModelList::mlViw || home == TModelList::mlPrc || home == TModelList::mlTrg))
    end = std::max(end, ix - (AtEnd() ? 0 : 1) - static_cast<int>(Utf8ToUtf16(TermStr()).size()));
  return Trim(GetText(aBegPos, end - aBegPos));
}

void TIbParser::ReadBalancedExpression() {
  if (!Check(kSyLParen)) return;
  int depth = 0;
  while (Sy != kSyEOF && Sy != kSyTerm) {
    if (Sy == kSyLParen) {
      ++depth;
    } else if (Sy == kSyRParen && --depth == 0) {
      NextSymbol();
      return;
    }
    NextSymbol();
  }
  Check(kSyRParen);
}

// ---- Views

void TIbParser::ParseView(bool aOrAlter) {
  NextSymbol();  // VIEW
  std::string name;
  if (!ReadName(name)) {
    SkipUntil({kSyTerm});
    return EndStatement(stStatement, {}, dboView, odbCreate);
  }
  if (LogsObjectLines()) DoLogNextLine(std::string(ib_text::kLogView) + name);
  // CREATE OR ALTER VIEW and ALTER VIEW change a view the model holds in place.
  auto* view = aOrAlter && Objs != nullptr ? dynamic_cast<TViwData*>(Objs->GetView(name)) : nullptr;
  std::unique_ptr<TViwData> made;
  if (view == nullptr) {
    made = std::make_unique<TViwData>(Objs);
    made->SetObjName(name);
    view = made.get();
  }
  view->Flds.clear();
  view->Body.clear();
  if (Sy == kSyLParen) {
    std::vector<std::string> columns;
    ReadNameList(columns);
    for (const std::string& column : columns) {
      auto fld = std::make_unique<TFldData>(Objs);
      fld->SetObjName(column);
      fld->Position = static_cast<int>(view->Flds.size());
      view->AddFld(std::move(fld));
    }
  }
  if (Check(kAs)) {
    const int body_begin = ix - 1;
    const TScannerState at_as = SaveScanner();
    NextSymbol();  // AS
    // Without a column list the server names the view's columns after its
    // outer select list; the model holds them as the catalogue gives them.
    std::vector<std::string> derived = ReadSelectListNames();
    RestoreScanner(at_as);
    RecheckQuoted();
    ReadObjBody(view, body_begin);
    if (view->Flds.empty()) {
      for (const std::string& column : derived) {
        auto fld = std::make_unique<TFldData>(Objs);
        fld->SetObjName(column);
        fld->Position = static_cast<int>(view->Flds.size());
        view->AddFld(std::move(fld));
      }
    }
  }
  if (made != nullptr) AddObj(std::move(made));
  EndStatement(stStatement, name, dboView, odbCreate);
}

// The names of a select's columns: an item's alias (with or without AS), else
// the column it reads; a star (* or relation.*) over the one table or view the
// FROM names stands for that relation's columns as the model holds them.
// Empty when one cannot be named from the text and the model (an expression
// without an alias, a star over a join or over a relation the script does not
// define): the scan stops after the FROM's relation or at the statement's end.
std::vector<std::string> TIbParser::ReadSelectListNames() {
  std::vector<std::string> names;
  if (Sy != kSelect) return names;
  NextSymbol();
  bool nameable = true;
  // Where each star stands among the names, and the relation it names (empty: any).
  std::vector<std::pair<std::size_t, std::string>> stars;
  while (Sy != kSyTerm && Sy != kSyEOF && Sy != kFrom) {
    // One item: its tokens up to the comma or FROM at depth 0. A lone column
    // or table.column is named after the column, anything longer by its
    // alias: either way by its last word (FIRST n, SKIP n and DISTINCT only
    // lead the first item).
    int depth = 0;
    std::string last_ident, qualifier;
    bool last_is_ident = false;
    bool star = false;
    std::vector<TSymbol> symbols;  // the item's, at depth 0
    while (Sy != kSyTerm && Sy != kSyEOF && !(depth == 0 && (Sy == kSyComma || Sy == kFrom))) {
      if (Sy == kSyLParen) ++depth;
      if (Sy == kSyRParen) --depth;
      if (depth == 0) {
        if (Sy == kSyStar) star = true;
        if (symbols.empty() && Sy == kSyIdent) qualifier = Ident;
        last_is_ident = Sy == kSyIdent;
        if (last_is_ident) last_ident = Ident;
        symbols.push_back(Sy);
      }
      NextSymbol();
    }
    const bool lone_star = symbols == std::vector<TSymbol>{kSyStar};
    if (lone_star || symbols == std::vector<TSymbol>{kSyIdent, kSyDot, kSyStar}) {
      stars.emplace_back(names.size(), lone_star ? std::string() : qualifier);
    } else if (last_is_ident && !star) {
      names.push_back(last_ident);
    } else {
      nameable = false;
    }
    if (Sy == kSyComma) NextSymbol();
  }
  if (nameable && !stars.empty()) {
    const std::vector<std::string> columns = SelectedRelationColumns(stars);
    if (columns.empty()) {
      nameable = false;
    } else {
      for (auto star = stars.rbegin(); star != stars.rend(); ++star)
        names.insert(names.begin() + static_cast<std::ptrdiff_t>(star->first), columns.begin(), columns.end());
    }
  }
  if (!nameable) names.clear();
  return names;
}

// At FROM: the columns of the one table or view it names, when every star
// names it (by its name or its alias) and the model holds it; empty otherwise.
std::vector<std::string> TIbParser::SelectedRelationColumns(
    const std::vector<std::pair<std::size_t, std::string>>& aStars) {
  std::vector<std::string> columns;
  if (Sy != kFrom || Objs == nullptr) return columns;
  NextSymbol();
  std::string relation, alias;
  if (Sy != kSyIdent || !ReadName(relation)) return columns;
  auto is_any = [this](std::initializer_list<std::string_view> aWords) {
    return std::any_of(aWords.begin(), aWords.end(), [this](std::string_view w) { return IsWord(w); });
  };
  const auto joins = {std::string_view("JOIN"), std::string_view("INNER"), std::string_view("LEFT"),
                      std::string_view("RIGHT"), std::string_view("FULL"), std::string_view("CROSS"),
                      std::string_view("NATURAL")};
  const auto clauses = {std::string_view("WHERE"), std::string_view("GROUP"), std::string_view("HAVING"),
                        std::string_view("ORDER"), std::string_view("UNION"), std::string_view("PLAN"),
                        std::string_view("ROWS"), std::string_view("WITH"), std::string_view("FOR")};
  if (Sy == kAs) NextSymbol();
  if (Sy == kSyIdent && !is_any(joins) && !is_any(clauses)) {
    alias = Ident;
    NextSymbol();
  }
  // A second relation (a list or a join) or a procedure's arguments: the
  // star's columns are not this relation's alone.
  if (Sy == kSyComma || Sy == kSyLParen || is_any(joins)) return columns;
  for (const auto& [at, qualifier] : aStars)
    if (!qualifier.empty() && qualifier != relation && qualifier != alias) return columns;
  TDbObj* source = Objs->GetTable(relation);
  if (source == nullptr) source = Objs->GetView(relation);
  if (source == nullptr) return columns;
  source->ForEachField([&columns](TDbObj& column) { columns.push_back(column.ObjName()); });
  return columns;
}

// ---- Procedures

void TIbParser::ParseProcedure(bool aAlter) {
  NextSymbol();  // PROCEDURE
  const TDbOperation operation = aAlter ? odbAlter : odbCreate;
  std::string name;
  if (!ReadName(name)) {
    SkipUntil({kSyTerm});
    return EndStatement(stProcedure, {}, dboProcedure, operation);
  }
  if (LogsObjectLines()) DoLogNextLine(std::string(ib_text::kLogProcedure) + name);
  auto* proc = aAlter && Objs != nullptr ? dynamic_cast<TPrcData*>(Objs->GetProcedure(name)) : nullptr;
  std::unique_ptr<TPrcData> made;
  if (proc == nullptr) {
    made = std::make_unique<TPrcData>(Objs);
    made->SetObjName(name);
    proc = made.get();
  }
  proc->Body.clear();
  std::vector<std::unique_ptr<TFldData>> old_params = std::move(proc->Params);
  std::vector<std::unique_ptr<TFldData>> old_returns = std::move(proc->Returns);
  proc->Params.clear();
  proc->Returns.clear();
  if (Sy == kSyLParen) ParseParams(*proc, false);
  if (Sy == kReturns) {
    NextSymbol();
    if (Check(kSyLParen)) ParseParams(*proc, true);
  }
  if (Sy == kExternal) {
    // Firebird 3: a procedure of an external engine.
    NotModelled(ib_text::kKindProcedure, name);
    if (made == nullptr) {
      proc->Params = std::move(old_params);
      proc->Returns = std::move(old_returns);
    }
    SkipUntil({kSyTerm});
    return EndStatement(stStatement, name, dboProcedure, operation);
  }
  if (Check(kAs)) ReadObjBody(proc, -1);
  TakeOverDescriptions(old_params, proc->Params);
  TakeOverDescriptions(old_returns, proc->Returns);
  if (made != nullptr) AddObj(std::move(made));
  EndStatement(stProcedure, name, dboProcedure, operation);
}

void TIbParser::ParseParams(TPrcData& aProc, bool aReturns) {
  // The current symbol is "(".
  NextSymbol();
  if (Sy != kSyRParen) {
    for (;;) {
      std::string name;
      if (!ReadName(name)) break;
      auto param = std::make_unique<TFldData>(Objs);
      param->ObjType = dboParam;
      param->SetObjName(name);
      param->OwnName = aProc.ObjName();
      param->Position = static_cast<int>(aReturns ? aProc.Returns.size() : aProc.Params.size());
      FieldName = name;
      ReadDataType(param.get(), nullptr);
      if (aReturns)
        aProc.AddReturn(std::move(param));
      else
        aProc.AddParam(std::move(param));
      if (Sy != kSyComma) break;
      NextSymbol();
    }
  }
  FieldName.clear();
  if (Check(kSyRParen)) NextSymbol();
}

// ---- Triggers

void TIbParser::ParseTrigger(TTriggerStatement aStatement) {
  const bool alters = aStatement != TTriggerStatement::tsCreate;
  NextSymbol();  // TRIGGER
  std::string name;
  if (!ReadName(name)) {
    SkipUntil({kSyTerm});
    return EndStatement(stTrigger, {}, dboTrigger, alters ? odbAlter : odbCreate);
  }
  auto* trigger = alters && Objs != nullptr ? dynamic_cast<TTrgData*>(Objs->GetTrigger(name)) : nullptr;
  std::unique_ptr<TTrgData> made;
  if (trigger == nullptr) {
    made = std::make_unique<TTrgData>(Objs);
    made->SetObjName(name);
    trigger = made.get();
  }
  const TDbOperation operation = alters && made == nullptr ? odbAlter : odbCreate;

  std::string table;
  std::string database_event;
  bool events_read = false;
  bool ddl_trigger = false;
  TBefAftType bef_aft = TBefAftType::baUnknown;
  TInsUpdDelSet events;
  int type = 0;
  for (bool header = true; header;) {
    switch (Sy) {
      case kFor:
        NextSymbol();
        ReadName(table);
        break;
      case kActive:
      case kInactive:
        trigger->Active = Sy == kActive;
        NextSymbol();
        break;
      case kBefore:
      case kAfter:
        if (NextWordIs("CREATE") || NextWordIs("ALTER") || NextWordIs("DROP") || NextWordIs("ANY")) {
          // Firebird 3: a trigger on DDL statements.
          ddl_trigger = true;
          while (Sy != kPosition && Sy != kAs && Sy != kExternal && Sy != kSyTerm && Sy != kSyEOF) NextSymbol();
          break;
        }
        events_read = true;
        bef_aft = Sy == kBefore ? TBefAftType::baBefore : TBefAftType::baAfter;
        type = Sy == kBefore ? 0 : 1;
        // The n-th event adds its code (1, 2, 3) shifted left by 2n - 1 bits.
        for (int n = 1;; ++n) {
          NextSymbol();
          int code = 0;
          if (Sy == kInsert) {
            code = 1;
            events.Include(iudInsert);
          } else if (Sy == kUpdate) {
            code = 2;
            events.Include(iudUpdate);
          } else if (Sy == kDelete) {
            code = 3;
            events.Include(iudDelete);
          } else {
            Check(kInsert);
            break;
          }
          if (n <= 3) type += code << (2 * n - 1);
          NextSymbol();
          if (Sy != kOr) break;
        }
        break;
      case kPosition:
        NextSymbol();
        if (Check(kSyInteger)) {
          trigger->Position = IntVal;
          NextSymbol();
        }
        break;
      case kOn:
        NextSymbol();
        if (events_read || ddl_trigger) {
          ReadName(table);  // Firebird 3: {BEFORE | AFTER} events ON table
        } else if (IsWord("CONNECT") || IsWord("DISCONNECT")) {
          database_event = AsciiUpper(Ident);
          NextSymbol();
        } else if (IsWord("TRANSACTION")) {
          NextSymbol();
          if (IsWord("START") || Sy == kCommit || IsWord("ROLLBACK")) {
            database_event = "TRANSACTION " + AsciiUpper(Ident);
            NextSymbol();
          } else {
            ErrMsg(ib_text::kUnknownDatabaseEvent);
            if (Sy != kSyTerm && Sy != kSyEOF) NextSymbol();  // the unknown word, so AS can follow
          }
        } else {
          ErrMsg(ib_text::kUnknownDatabaseEvent);
          if (Sy != kSyTerm && Sy != kSyEOF) NextSymbol();
        }
        break;
      default: header = false; break;
    }
  }

  if (ddl_trigger || Sy == kExternal) {
    // Firebird 3: DDL triggers and triggers of an external engine.
    NotModelled(ib_text::kKindTrigger, name);
    const bool body = Sy == kAs;
    SkipUntil({kSyTerm});
    return EndStatement(body ? stTrigger : stStatement, name, dboTrigger, operation);
  }
  // ALTER TRIGGER may change only the body or the state; an update script
  // read without its target model alters triggers the parser has not seen.
  if (made != nullptr && aStatement != TTriggerStatement::tsAlter && !events_read && database_event.empty() &&
      !ErrorsInStatement())
    ErrMsg(ib_text::kBeforeAfter);

  if (!table.empty()) {
    trigger->SetOwnName(table);
    if (Objs != nullptr) {
      TDbObj* owner = Objs->GetTable(table);
      AddDepend(trigger, owner != nullptr ? owner : Objs->GetView(table));
    }
  } else if (!database_event.empty() || made != nullptr) {
    // ALTER TRIGGER of a table trigger keeps its table.
    trigger->SetOwnName("DATABASE");
  }
  if (!database_event.empty()) trigger->EventType = database_event;
  if (events_read) {
    trigger->BefAft = bef_aft;
    trigger->InsUpdDel = events;
    trigger->Typ = type - 1;
  }
  if (LogsObjectLines()) DoLogNextLine(std::string(ib_text::kLogTrigger) + name);

  bool body = false;
  if (Sy == kAs) {
    // The stored body begins with AS.
    ReadObjBody(trigger, SyBegPos);
    body = true;
  } else if (made != nullptr) {
    Check(kAs);
  }
  if (made != nullptr) AddObj(std::move(made));
  EndStatement(body ? stTrigger : stStatement, name, dboTrigger, operation);
}

// ---- External functions

void TIbParser::ParseExternalFunction() {
  NextSymbol();  // FUNCTION
  std::string name;
  if (!ReadName(name)) {
    SkipUntil({kSyTerm});
    return EndStatement(stStatement, {}, dboFunction, odbCreate);
  }
  if (LogsObjectLines()) DoLogNextLine(std::string(ib_text::kLogExternalFunction) + name);
  auto udf = std::make_unique<TUdfData>(Objs);
  udf->SetObjName(name);
  while (BeginsUdfParam(Sy)) {
    ReadDataType(&udf->AddParam({}), nullptr);
    if (Sy == kSyComma) NextSymbol();
  }
  if (Check(kReturns)) {
    NextSymbol();
    if (Sy == kParameter) {
      NextSymbol();
      if (Check(kSyInteger)) {
        udf->RtnFld->SetFncParameter(IntVal);
        NextSymbol();
      }
    } else {
      ReadDataType(udf->RtnFld.get(), nullptr);
    }
    if (IsWord("FREE_IT")) {
      udf->FreeIt = true;
      NextSymbol();
    }
  }
  if (Check(kEntryPoint)) {
    NextSymbol();
    if (Check(kSyString)) {
      udf->EntryPoint = StrVal;
      NextSymbol();
    }
  }
  if (Check(kModuleName)) {
    NextSymbol();
    if (Check(kSyString)) {
      udf->ModuleName = StrVal;
      NextSymbol();
    }
  }
  AddObj(std::move(udf));
  EndStatement(stStatement, name, dboFunction, odbCreate);
}

// ---- EXECUTE BLOCK

void TIbParser::ParseExecuteBlock() {
  ReadExecuteBlock();
  EndStatement(stExecuteBlock, {}, dboUnknown, odbUnknown);
}

void TIbParser::ReadExecuteBlock() {
  NextSymbol();  // BLOCK
  // Its parameters and body are read like a procedure's, into one that is
  // never filed.
  TPrcData block(Objs);
  if (Sy == kSyLParen) ParseParams(block, false);
  if (Sy == kReturns) {
    NextSymbol();
    if (Check(kSyLParen)) ParseParams(block, true);
  }
  if (Check(kAs)) ReadObjBody(&block, -1);
}

// ---- Firebird 3 routines and packages

void TIbParser::ParseNotModelledRoutine(std::string_view aKind, TDbObject aObjKind, TDbOperation aOperation) {
  // The current symbol is FUNCTION or PACKAGE.
  std::string kind(aKind);
  if (aObjKind == dboPackage && NextWordIs("BODY")) {
    NextSymbol();
    kind = ib_text::kKindPackageBody;
  }
  NextSymbol();
  std::string name;
  ReadName(name);
  // A PSQL body holds terminators of its own; an external engine's routine
  // has none.
  bool body = false;
  while (Sy != kSyTerm && Sy != kSyEOF) {
    if (Sy == kAs) body = true;
    NextSymbol();
  }
  NotModelled(kind, name);
  EndStatement(body ? stProcedure : stStatement, name, aObjKind, aOperation);
}

}  // namespace qln
