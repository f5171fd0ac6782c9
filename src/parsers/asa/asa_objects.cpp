// The SQL Anywhere parser's procedures and functions, triggers, views,
// domains, publications and events.
#include <string>

#include "core/model/domain.h"
#include "core/model/event.h"
#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/publication.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/asa/asa_parser.h"
#include "parsers/asa/asa_parser_texts.h"
#include "parsers/asa/asa_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace asa_sy;
using enum TDbObject;

}  // namespace

// ---- Procedures and functions

void TASAParser::ParseProcedure(TPrcData* aProc, bool aIsProcedure, bool aLookup) {
  ReadObjectName();
  stObjName = IdentObjName;
  std::unique_ptr<TPrcData> owned;
  TPrcData* proc = aProc;
  if (aLookup && Objs != nullptr) proc = dynamic_cast<TPrcData*>(Objs->GetProcedure(IdentObjName));
  TPrcData scratch(Objs);
  if (proc == nullptr) {
    if (aLookup) {
      proc = &scratch;
    } else {
      owned = std::make_unique<TPrcData>(Objs);
      proc = owned.get();
    }
  }
  proc->Func = !aIsProcedure;
  if (aProc == nullptr) proc->SetObjName(IdentObjName);
  if (!IdentUsrName.empty()) proc->SetOwnUser(IdentUsrName);
  if (IsWord("REPLICATE")) {
    NextSymbol();
    if (Sy != kOn && Sy != kOff) ErrMsg(asa_text::kMustBeOnOff);
    NextSymbol();
    return;
  }
  if (Sy == kSet) {
    NextSymbol();
    MustBe("HIDDEN");
    NextSymbol();
    return;
  }
  proc->ClearParams();
  ParseParameters(*proc);
  std::optional<std::string> body = ReadBodyText();
  if (!body) return;
  proc->Body = std::move(*body);
  if (owned == nullptr) return;
  if (Objs != nullptr && (or_replace_ || aLookup)) ReplaceHeld(Objs->Prc, owned->ObjKeyDef());
  AddObj(std::move(owned));
}

void TASAParser::ParseParameters(TPrcData& aProc) {
  using enum TParamInOutType;
  if (Sy == kSyLParen) {
    NextSymbol();
    while (Sy != kSyRParen && !AtStatementEnd()) {
      TParamInOutType io = ioUnknown;
      if (Sy == kIn) {
        io = ioIn;
        NextSymbol();
      } else if (Sy == kOut) {
        io = ioOut;
        NextSymbol();
      } else if (Sy == kInout) {
        io = ioInout;
        NextSymbol();
      }
      if (!AtName()) {
        Check(kSyIdent);
        break;
      }
      auto param = ParseColumn(&aProc, std::string(), std::string(), nullptr);
      param->InOut = io;
      if (Sy == kSyEqual) {
        NextSymbol();
        param->SetDefValue(ParseDefaultValue());
      }
      aProc.AddParam(std::move(param));
      if (Sy != kSyComma) break;
      NextSymbol();
    }
    CheckNext(kSyRParen);
  }
  if (IsWord("RETURNS")) {
    NextSymbol();
    auto ret = std::make_unique<TFldData>(Objs);
    ret->OwnObj = &aProc;
    ret->OwnName = aProc.ObjName();
    ParseDataType(*ret);
    aProc.AddReturn(std::move(ret));
  }
  if (IsWord("RESULT")) {
    NextCheck(kSyLParen);
    NextSymbol();
    while (AtName() || Sy == kSyString) {
      aProc.AddReturn(ParseColumn(&aProc, std::string(), std::string(), nullptr));
      if (Sy != kSyComma) break;
      NextSymbol();
    }
    CheckNext(kSyRParen);
  }
}

// ---- Triggers

void TASAParser::ParseTrigger(TTrgData* aTrigger) {
  using enum TInsUpdDelType;
  std::unique_ptr<TTrgData> owned;
  TTrgData* trigger = aTrigger;
  if (trigger == nullptr) {
    owned = std::make_unique<TTrgData>(Objs);
    trigger = owned.get();
  } else {
    // A filed trigger's text may name another table than the one it is held
    // under for a dropped table.
    table_parts_.Triggers.Clear();
  }
  ReadObjectName();
  if (aTrigger == nullptr) trigger->SetObjName(IdentObjName);
  if (!IdentUsrName.empty()) trigger->SetOwnUser(IdentUsrName);
  stObjName = trigger->ObjName();
  auto add_event = [&](TInsUpdDelType e) { trigger->InsUpdDel.Include(e); };
  if (Sy == kOn) {
    // Transact-SQL form: ON table FOR events AS body
    trigger->ASADialect = TASASQLDialect::asaTransactSQL;
    NextSymbol();
    ReadObjectName();
    trigger->SetOwnName(IdentObjName);
    trigger->SetOwnUser(IdentUsrName.empty() ? std::string("DBA") : IdentUsrName);
    CheckNext(kFor);
    for (;;) {
      if (Sy == kInsert)
        add_event(iudInsert);
      else if (Sy == kUpdate)
        add_event(iudUpdate);
      else if (Sy == kDelete)
        add_event(iudDelete);
      else
        break;
      NextSymbol();
      if (!SkipSy(kSyComma)) break;
    }
    // The body follows AS, which the trigger's text writes itself.
    if (Check(kAs)) NextSymbol();
  } else {
    if (IsWord("BEFORE")) {
      trigger->BefAft = TBefAftType::baBefore;
    } else if (IsWord("AFTER")) {
      trigger->BefAft = TBefAftType::baAfter;
    } else if (IsWord("RESOLVE")) {
      trigger->BefAft = TBefAftType::baResolve;
    } else {
      ErrMsg(asa_text::kMustBeTiming);
    }
    NextSymbol();
    for (;;) {
      if (Sy == kDelete) {
        add_event(iudDelete);
        NextSymbol();
      } else if (Sy == kInsert) {
        add_event(iudInsert);
        NextSymbol();
      } else if (Sy == kUpdate) {
        add_event(iudUpdate);
        NextSymbol();
        if (Sy == kOf) {
          trigger->Flds.clear();
          do {
            NextSymbol();
            ReadObjectName();
            trigger->Flds.push_back(IdentObjName);
          } while (Sy == kSyComma);
        }
      } else {
        ErrMsg(asa_text::kMustBeEvent);
        break;
      }
      if (!SkipSy(kSyComma)) break;
    }
    if (Sy == kOrder) {
      NextCheck(kSyInteger);
      trigger->Position = IntVal;
      NextSymbol();
    }
    CheckNext(kOn);
    trigger->SetOwnName(ReadQualifiedName(false));
    trigger->SetOwnUser(OwnerOf(trigger->OwnName()));
    if (IsWord("REFERENCING")) {
      NextSymbol();
      for (;;) {
        std::string* ref = IsWord("OLD") ? &trigger->RefOld
                           : IsWord("NEW") ? &trigger->RefNew
                           : Sy == kRemote ? &trigger->RefRem
                                           : nullptr;
        if (ref == nullptr) break;
        NextCheck(kAs);
        NextSymbol();
        *ref = Word();
        NextSymbol();
      }
    }
    if (Sy == kFor) {
      NextSymbol();
      MustBe("EACH");
      NextSymbol();
      if (IsWord("ROW")) {
        trigger->ForEachRow = true;
      } else if (IsWord("STATEMENT")) {
        trigger->ForEachStatement = true;
      } else {
        ErrMsg(asa_text::kMustBeForEach);
      }
      NextSymbol();
    }
  }
  std::optional<std::string> body = ReadBodyText();
  if (!body) return;
  trigger->Body = std::move(*body);
  if (owned == nullptr) return;
  if (Objs != nullptr) ReplaceHeld(Objs->Trg, owned->ObjKeyDef());
  AddObj(std::move(owned));
}

// ---- Views

void TASAParser::ParseCreateView(TViwData* aView) {
  CheckNext(kView);
  std::unique_ptr<TViwData> owned;
  TViwData* view = aView;
  if (view == nullptr) {
    owned = std::make_unique<TViwData>(Objs);
    view = owned.get();
  }
  ReadObjectName();
  if (aView == nullptr) view->SetObjName(IdentObjName);
  if (!IdentUsrName.empty()) view->SetOwnUser(IdentUsrName);
  stObjName = view->ObjName();
  if (Sy == kSyLParen) {
    TKeyColumns cols;
    ParseColumnList(&cols);
    for (const std::string& name : cols.Names()) {
      auto fld = std::make_unique<TFldData>(Objs);
      fld->SetObjName(name);
      fld->OwnObj = view;
      fld->OwnName = view->ObjName();
      view->AddFld(std::move(fld));
    }
  }
  if (!Check(kAs)) return;
  NextSymbol();
  std::optional<std::string> body = ReadBodyText();
  if (!body) return;
  view->Body = std::move(*body);
  if (owned == nullptr) return;
  if (Objs != nullptr) ReplaceHeld(Objs->Viw, owned->ObjKeyDef());
  AddObj(std::move(owned));
}

// ---- Domains

void TASAParser::ParseCreateDomain() {
  stDbObj = dboDomain;
  if (!IsWord("DATATYPE") && !IsWord("DOMAIN")) ErrMsg(asa_text::kMustBeDomain);
  NextSymbol();
  SkipSy(kAs);
  auto domain = std::make_unique<TDmnData>(Objs);
  ReadObjectName();
  domain->SetObjName(IdentObjName);
  if (!IdentUsrName.empty()) domain->SetOwnUser(IdentUsrName);
  stObjName = domain->ObjName();
  SkipSy(kAs);
  if (domain->fData == nullptr) domain->fData = std::make_unique<TFldData>(Objs);
  ParseDataType(*domain->fData);
  ParseColumnAttributes(*domain->fData, {}, {}, nullptr);
  if (Objs != nullptr) ReplaceHeld(Objs->Dmn, domain->ObjKeyDef());
  AddObj(std::move(domain));
}

// ---- Publications

void TASAParser::ParseCreatePublication() {
  stDbObj = dboPublication;
  CheckNext(kPublication);
  auto pbl = std::make_unique<TPblData>(Objs);
  ReadObjectName();
  pbl->SetObjName(IdentObjName);
  if (!IdentUsrName.empty()) pbl->SetOwnUser(IdentUsrName);
  stObjName = pbl->ObjName();
  if (Sy != kSyLParen) return;
  do {
    NextSymbol();
    CheckNext(kTable);
    auto article = std::make_unique<TPblArtData>(pbl.get());
    article->TblName = ReadQualifiedName(false);
    article->OwnUser = OwnerOf(article->TblName);
    if (Sy == kSyLParen) {
      TKeyColumns cols;
      ParseColumnList(&cols);
      for (const std::string& name : cols.Names()) article->Flds.push_back({name, nullptr});
    }
    if (IsWord("WHERE")) {
      const int from = sy_start_;
      while (Sy != kSyComma && Sy != kSyRParen && !AtStatementEnd()) NextSymbol();
      article->WhereClause = Trim(GetText(from, SyBegPos - from));
    }
    const std::string key = article->OwnUser + "." + article->TblName;
    pbl->AddArticle(key, std::move(article));
  } while (Sy == kSyComma);
  CheckNext(kSyRParen);
  if (Objs != nullptr) ReplaceHeld(Objs->Pbl, pbl->ObjKeyDef());
  AddObj(std::move(pbl));
}

// ---- Events

void TASAParser::ParseCreateEvent() {
  MustBe("EVENT");
  stDbObj = dboEvent;
  auto event = std::make_unique<TEvtData>(Objs);
  NextSymbol();
  ReadObjectName();
  event->SetObjName(IdentObjName);
  if (!IdentUsrName.empty()) event->SetOwnUser(IdentUsrName);
  stObjName = IdentObjName;
  if (IsWord("TYPE")) {
    NextSymbol();
    event->EventType = Word();
    NextSymbol();
    if (IsWord("WHERE")) {
      const int from = sy_start_;
      while (!IsWord("HANDLER") && !IsWord("ENABLE") && !IsWord("DISABLE") && !IsWord("AT") &&
             !AtStatementEnd())
        NextSymbol();
      event->WhereCondition = Trim(GetText(from + 5, SyBegPos - from - 5));
    }
  }
  if (IsWord("SCHEDULE")) {
    do {
      NextSymbol();
      std::string name;
      if (Sy == kSyIdent && !IsWord("EVERY")) {
        name = Ident;
        NextSymbol();
      }
      ParseSchedule(event->AddSchedule(name));
    } while (Sy == kSyComma);
  }
  if (IsWord("ENABLE")) {
    event->Enabled = true;
    NextSymbol();
  } else if (IsWord("DISABLE")) {
    event->Enabled = false;
    NextSymbol();
  }
  if (IsWord("AT")) {
    NextSymbol();
    if (!IsWord("CONSOLIDATED") && Sy != kRemote && Sy != kAll) ErrMsg(asa_text::kMustBeLocation);
    event->EnableAt = Word();
    NextSymbol();
  }
  if (IsWord("HANDLER")) {
    NextSymbol();
    std::optional<std::string> body = ReadBodyText();
    if (!body) return;
    event->Body = std::move(*body);
  }
  if (Objs != nullptr) ReplaceHeld(Objs->Evt, event->ObjKeyDef());
  AddObj(std::move(event));
}

void TASAParser::ParseSchedule(TEvtSdlData& aSchedule) {
  if (Sy == kStart) {
    NextCheck(kTime);
    NextCheck(kSyString);
    aSchedule.StartTime = StrVal;
    NextSymbol();
  } else if (Sy == kBetween) {
    NextCheck(kSyString);
    aSchedule.StartTime = StrVal;
    NextCheck(kAnd);
    NextCheck(kSyString);
    aSchedule.EndTime = StrVal;
    NextSymbol();
  } else {
    ErrMsg(asa_text::kMustBeStart);
    NextSymbol();
  }
  if (IsWord("EVERY")) {
    NextCheck(kSyInteger);
    const int amount = IntVal;
    NextSymbol();
    if (IsWord("HOURS") || IsWord("HOUR")) {
      aSchedule.EveryHours = amount;
    } else if (IsWord("MINUTES") || IsWord("MINUTE")) {
      aSchedule.EveryMinutes = amount;
    } else if (IsWord("SECONDS") || IsWord("SECOND")) {
      aSchedule.EverySeconds = amount;
    } else {
      ErrMsg(asa_text::kMustBeUnits);
    }
    NextSymbol();
  }
  if (Sy == kOn) {
    NextCheck(kSyLParen);
    do {
      NextSymbol();
      if (Sy == kSyInteger) {
        if (IntVal >= 1 && IntVal <= 31)
          aSchedule.DaysOfMonth |= 1u << (IntVal - 1);
        else if (IntVal == 0)
          aSchedule.DaysOfMonth |= kLastDayOfMonthBit;
      } else {
        for (const auto& day : kEventWeekDays)
          if (SameTextAscii(Sy == kSyString ? StrVal : Ident, day.Name)) aSchedule.DaysOfWeek |= day.Bit;
      }
      NextSymbol();
    } while (Sy == kSyComma);
    CheckNext(kSyRParen);
  }
  if (Sy == kStart) {
    NextCheck(kDate);
    NextCheck(kSyString);
    aSchedule.StartDate = StrVal;
    NextSymbol();
  }
}

void TASAParser::ParseAlterEvent() {
  MustBe("EVENT");
  NextSymbol();
  ReadObjectName();
  TEvtData scratch(Objs);
  TEvtData* event = Objs != nullptr ? dynamic_cast<TEvtData*>(Objs->GetEvent(IdentObjName)) : nullptr;
  if (event == nullptr) event = &scratch;
  for (;;) {
    if (Sy == kDelete) {
      NextSymbol();
      if (IsWord("TYPE")) {
        event->EventType.clear();
      } else if (IsWord("HANDLER")) {
        event->Body.clear();
      } else {
        ErrMsg(asa_text::kMustBeTypeHandler);
      }
      NextSymbol();
    } else if (IsWord("TYPE")) {
      NextSymbol();
      Check(kSyIdent);
      NextSymbol();
    } else if (Sy == kAdd) {
      NextSymbol();
      MustBe("SCHEDULE");
      NextSymbol();
      std::string name;
      if (Sy == kSyIdent && !IsWord("EVERY")) {
        name = Ident;
        NextSymbol();
      }
      ParseSchedule(event->AddSchedule(name));
    } else {
      break;
    }
  }
}

}  // namespace qln
