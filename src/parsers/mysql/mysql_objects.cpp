// Views, triggers, procedures and functions of the MySQL parser. Their bodies
// are kept as the source wrote them.
#include <string>

#include "core/model/field.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/mysql/mysql_parser.h"
#include "parsers/mysql/mysql_parser_texts.h"
#include "parsers/mysql/mysql_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace mysql_sy;
using enum TDbObject;
using enum TDbOperation;
using enum TStatType;
using enum TMySQLProcOptions;

}  // namespace

// Reads from the word VIEW to the terminator. With aView given (ParseObjTxt) that object is filled
// in place and the model's lists stay as they are; with null, as for CREATE and ALTER ... VIEW, a
// new view is built and filed under its name at the end.
void TMySQLParser::ParseView(TViwData* aView, const TCreatePrefix& aPrefix) {
  NextSymbol();  // VIEW
  if (SkipSy(kIf)) {
    CheckNext(kNot);
    CheckNext(kExists);
  }
  const std::string name = ReadName();
  std::unique_ptr<TViwData> owned;
  TViwData* view = aView;
  if (view == nullptr) {
    owned = std::make_unique<TViwData>(Objs);
    view = owned.get();
  }
  view->SetObjName(name);
  view->Algorithm = aPrefix.Algorithm;
  view->Definer = aPrefix.Definer;
  view->SqlSecurity = aPrefix.SqlSecurity;
  if (Sy == kSyLParen) {
    // An earlier column list is dropped before the new one is read. When the text has no list, the
    // columns the view already holds stay.
    view->Flds.clear();
    NextSymbol();
    while (AtName()) {
      auto fld = std::make_unique<TFldData>(Objs);
      // An identifier was folded by the scanner, but a keyword used as a name still has the
      // letters of the source and is folded here.
      fld->SetObjName(Sy == kSyIdent ? Ident : FoldName(Ident));
      view->AddFld(std::move(fld));
      NextSymbol();
      if (!SkipSy(kSyComma)) break;
    }
    CheckNext(kSyRParen);
  }
  CheckNext(kAs);
  view->Body = ReadBodyToTerm();
  Report(stStatement, name, dboView, odbCreate);
  if (LogsObjectLines()) DoLogNextLine(std::string(mysql_text::kLogView) + name);
  if (owned == nullptr) return;
  // CREATE OR REPLACE VIEW, and a dump's stand-in view made again: the later
  // one holds.
  if (Objs != nullptr)
    if (TDbObj* old = Objs->Viw.Find(name)) Objs->Viw.Extract(old);
  AddObj(std::move(owned));
}

// Takes two kinds of input: a definition from the word TRIGGER on, or, when the current word is
// another and aTrigger is given, the bare body, with name, timing, events and table left as the
// object has them. With neither there is nothing to fill, and it returns without reading.
void TMySQLParser::ParseTrigger(TTrgData* aTrigger) {
  std::unique_ptr<TTrgData> owned;
  TTrgData* trigger = aTrigger;
  TDbOperation operation = odbCreate;
  std::string name;
  if (IsIdent("TRIGGER")) {
    NextSymbol();
    if (SkipSy(kIf)) {
      CheckNext(kNot);
      CheckNext(kExists);
    }
    name = ReadName();
    if (trigger == nullptr && Objs != nullptr) {
      if (TDbObj* old = Objs->Trg.Find(name)) {
        // The same name again replaces the trigger: the later text holds.
        RemoveObjects({old});
        operation = odbAlter;
      }
    }
    if (trigger == nullptr) {
      owned = std::make_unique<TTrgData>(Objs);
      trigger = owned.get();
    }
    trigger->SetObjName(name);
    if (IsIdent("BEFORE")) {
      trigger->BefAft = TBefAftType::baBefore;
    } else if (IsIdent("AFTER")) {
      trigger->BefAft = TBefAftType::baAfter;
    } else {
      ErrMsg(mysql_text::kMustBeBeforeAfter);
    }
    NextSymbol();
    // Emptied first, so that reading an existing trigger again does not add its new events to the
    // old ones.
    trigger->InsUpdDel.Clear();
    for (;;) {
      if (Sy == kInsert) {
        trigger->InsUpdDel.Include(TInsUpdDelType::iudInsert);
      } else if (Sy == kUpdate) {
        trigger->InsUpdDel.Include(TInsUpdDelType::iudUpdate);
      } else if (Sy == kDelete) {
        trigger->InsUpdDel.Include(TInsUpdDelType::iudDelete);
      } else {
        break;
      }
      NextSymbol();
      if (!SkipSy(kOr)) break;
    }
    CheckNext(kOn);
    // A filed trigger's text may name another table than the one it is held
    // under for a dropped table.
    if (owned == nullptr) table_parts_.Triggers.Clear();
    trigger->SetOwnName(ReadName());
    MustBe("FOR");
    NextSymbol();
    MustBe("EACH");
    NextSymbol();
    MustBe("ROW");
    NextSymbol();
    trigger->ForEachRow = true;
    // FOLLOWS / PRECEDES another trigger: the order the server keeps.
    if (SkipWord("FOLLOWS") || SkipWord("PRECEDES")) ReadName();
  } else if (trigger != nullptr) {
    name = trigger->ObjName();
  }
  if (trigger == nullptr) return;
  // Worked out once timing and events are settled; for a bare body it comes from those the object
  // already held.
  trigger->Typ = MySQLTriggerType(*trigger);
  // A body of one statement or a BEGIN ... END block, to the terminator.
  trigger->Body = ReadBodyToTerm();
  if (LogsObjectLines()) DoLogNextLine(std::string(mysql_text::kLogTrigger) + name);
  Report(stStatement, name, dboTrigger, operation);
  if (owned != nullptr) AddObj(std::move(owned));
}

// The routine to fill comes from ParsedObj, not from a parameter: a stored text gets here through
// ParseText and ParseCreate, which do not pass the object on. Such a routine keeps the name it
// has; otherwise a new one is made and takes the place of a routine of that name in the model.
void TMySQLParser::ParseRoutine(bool aIsProcedure) {
  NextSymbol();  // PROCEDURE or FUNCTION
  if (SkipSy(kIf)) {
    CheckNext(kNot);
    CheckNext(kExists);
  }
  const std::string name = ReadName();
  std::unique_ptr<TPrcData> owned;
  auto* prc = dynamic_cast<TPrcData*>(ParsedObj);
  TDbOperation operation = odbCreate;
  if (prc == nullptr && Objs != nullptr) {
    if (TDbObj* old = Objs->Prc.Find(name)) {
      Objs->Prc.Extract(old);
      operation = odbAlter;
    }
  }
  if (prc == nullptr) {
    owned = std::make_unique<TPrcData>(Objs);
    prc = owned.get();
    prc->SetObjName(name);
  }
  prc->Func = !aIsProcedure;
  // Parameters and result are cleared so that a second reading of the same object does not double
  // them.
  prc->ClearParams();
  prc->Returns.clear();
  if (Sy == kSyLParen) ReadRoutineParams(*prc);
  if (prc->Func) {
    if (IsIdent("RETURNS")) {
      // The result type is held as a field, so that ReadColumnType can read it like a parameter's
      // type.
      auto ret = std::make_unique<TFldData>(Objs);
      ret->SetObjName(Ident);
      ret->OwnName = prc->ObjName();
      ret->OwnObj = prc;
      NextSymbol();
      ReadColumnType(*ret);
      prc->Returns.push_back(std::move(ret));
    } else {
      MustBe("RETURNS");
    }
  }
  ReadRoutineOptions(*prc);
  prc->Body = ReadBodyToTerm();
  if (LogsObjectLines()) DoLogNextLine(std::string(prc->Func ? mysql_text::kLogFunction : mysql_text::kLogProcedure) + name);
  Report(stStatement, name, dboProcedure, operation);
  if (owned != nullptr) AddObj(std::move(owned));
}

void TMySQLParser::ReadRoutineParams(TPrcData& aPrc) {
  NextSymbol();  // (
  // The end of input and the terminator stop the loop too, so a list without its closing
  // parenthesis does not run on into the next statement.
  while (Sy != kSyRParen && Sy != kSyEOF && Sy != kSyTerm) {
    TParamInOutType mode = TParamInOutType::ioUnknown;
    // A back-quoted name is no keyword to SkipWord, so a parameter called `out` is read as a name.
    // Without a mode word the mode stays ioUnknown, which keeps it apart from a written IN.
    if (SkipWord("IN")) {
      mode = TParamInOutType::ioIn;
    } else if (SkipWord("OUT")) {
      mode = TParamInOutType::ioOut;
    } else if (SkipWord("INOUT")) {
      mode = TParamInOutType::ioInout;
    }
    if (!AtName()) {
      Check(kSyIdent);
      break;
    }
    auto param = std::make_unique<TFldData>(Objs);
    param->SetObjName(Sy == kSyIdent ? Ident : FoldName(Ident));
    param->InOut = mode;
    NextSymbol();
    ReadColumnType(*param);
    aPrc.AddParam(std::move(param));
    if (!SkipSy(kSyComma)) break;
  }
  CheckNext(kSyRParen);
}

// Takes the characteristics in whatever order they stand and returns at the first symbol that is
// none of them, which ParseRoutine takes for the start of the body.
void TMySQLParser::ReadRoutineOptions(TPrcData& aPrc) {
  for (;;) {
    if (Sy == kNot) {
      NextSymbol();
      MustBe("DETERMINISTIC");
      NextSymbol();
      aPrc.MySqlOptions.Include(mpNotDeterministic);
    } else if (SkipWord("DETERMINISTIC")) {
      aPrc.MySqlOptions.Include(mpDeterministic);
    } else if (IsIdent("COMMENT")) {
      NextSymbol();
      if (Sy == kSyString) aPrc.Description = StrVal;
      NextSymbol();
    } else if (SkipWord("LANGUAGE")) {
      CheckNext(kSql);
      aPrc.MySqlOptions.Include(mpLanguageSql);
    } else if (IsIdent("NO")) {
      NextSymbol();
      CheckNext(kSql);
      aPrc.MySqlOptions.Include(mpNoSql);
    } else if (SkipWord("CONTAINS")) {
      CheckNext(kSql);
      aPrc.MySqlOptions.Include(mpContainsSql);
    } else if (SkipWord("READS")) {
      CheckNext(kSql);
      MustBe("DATA");
      NextSymbol();
      aPrc.MySqlOptions.Include(mpReadsSqlData);
    } else if (SkipWord("MODIFIES")) {
      CheckNext(kSql);
      MustBe("DATA");
      NextSymbol();
      aPrc.MySqlOptions.Include(mpModifiesSqlData);
    } else if (Sy == kSql) {
      NextSymbol();
      MustBe("SECURITY");
      NextSymbol();
      if (IsIdent("DEFINER")) {
        aPrc.MySqlOptions.Include(mpSqlSecurityDefiner);
      } else if (IsIdent("INVOKER")) {
        aPrc.MySqlOptions.Include(mpSqlSecurityInvoker);
      } else {
        ErrMsg(mysql_text::kMissingDefinerInvoker);
      }
      // Passes over the word after an error as well, so that it is not taken for the start of the
      // body.
      NextSymbol();
    } else {
      return;
    }
  }
}

}  // namespace qln
