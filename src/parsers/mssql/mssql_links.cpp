// Messages, the second pass over views, the stored texts of catalogue objects
// and the dialect's dependency links.
#include <string>
#include <utility>
#include <vector>

#include "core/model/bound_default.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/grant.h"
#include "core/model/index.h"
#include "core/model/key_columns.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/rule.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/mssql/mssql_parser.h"
#include "parsers/mssql/mssql_parser_texts.h"
#include "parsers/mssql/mssql_symbols.h"
#include "rtl/hooks.h"

namespace qln {

namespace {

using namespace tsql_sy;
using enum TDbObject;

}  // namespace

// ---- Messages

TMsgManager& TMSSQLParser::Messages() {
  // A child parser reports into its owner's list: its statements are the owner's.
  return owner_ != nullptr ? owner_->MsgManager() : MsgManager();
}

void TMSSQLParser::Warn(std::string_view aText, int aLine, int aCol) {
  if (quiet_) return;
  Messages().AddScriptMsg(aText, ScriptFileName(), aCol, aLine, TMsgType::mt_Wrn);
}

std::string TMSSQLParser::ObjectPrefix() const {
  std::string prefix;
  if (dynamic_cast<const TPrcData*>(ParsedObj) != nullptr) {
    prefix = tsql_text::kPrefixProcedure;
  } else if (dynamic_cast<const TTrgData*>(ParsedObj) != nullptr) {
    prefix = tsql_text::kPrefixTrigger;
  } else if (dynamic_cast<const TViwData*>(ParsedObj) != nullptr) {
    prefix = tsql_text::kPrefixView;
  } else if (dynamic_cast<const TIdxData*>(ParsedObj) != nullptr) {
    prefix = tsql_text::kPrefixIndex;
  } else if (const auto* ctr = dynamic_cast<const TCtrData*>(ParsedObj);
             ctr != nullptr && ctr->ctType() == TConstraintType::ctCheck) {
    prefix = tsql_text::kPrefixCheck;
  } else if (const auto* fld = dynamic_cast<const TFldData*>(ParsedObj);
             fld != nullptr && !fld->Body.empty()) {
    prefix = std::string(tsql_text::kPrefixField) + fld->OwnName + "/";
  }
  return prefix + ParsedObj->ObjName() + ": ";
}

void TMSSQLParser::ErrMsg(std::string_view msg) {
  // Past the nesting limit the readers unwind without reading: what they
  // miss then is no error of the script.
  if (quiet_ || too_deep_) return;
  TMsgManager& list = Messages();
  const std::string text = ParsedObj != nullptr ? ObjectPrefix() + std::string(msg) : std::string(msg);
  // Only the first error of a run goes to the error event.
  if (!list.IsErr()) DoErrorMessage(text + GetScriptInfo());
  if (ParsedObj == nullptr || !ScriptFileName().empty())
    list.AddScriptMsg(text, ScriptFileName(), PosX(), PosY(), TMsgType::mt_Err);
  else
    list.AddObjMsg(text, ParsedObj, PosX(), PosY(), TMsgType::mt_Err);
}

// ---- Second pass and stored texts

void TMSSQLParser::ReparseBodies() {
  if (Objs == nullptr) return;
  // What a body reads may be defined later in the script, or in a later file.
  std::vector<TDbObj*> bodies(Objs->Viw.begin(), Objs->Viw.end());
  bodies.insert(bodies.end(), Objs->Prc.begin(), Objs->Prc.end());
  bodies.insert(bodies.end(), Objs->Trg.begin(), Objs->Trg.end());
  for (TDbObj* obj : bodies) {
    ParseObjBody(obj);
    DoProcessMessages();
  }
}

void TMSSQLParser::ParseObjBody(TDbObj* aObj) {
  const bool view = dynamic_cast<TViwData*>(aObj) != nullptr;
  if (aObj == nullptr || aObj->Body.empty() ||
      (!view && dynamic_cast<TPrcData*>(aObj) == nullptr && dynamic_cast<TTrgData*>(aObj) == nullptr))
    return;
  SetTerm("\r\nGO");
  ForgetUses(*aObj);
  ParsedObj = aObj;
  quiet_ = true;
  too_deep_ = false;
  SetText(aObj->Body);
  NextSymbol();
  if (view) {
    ParseQuery(*aObj);
  } else {
    if (Sy == kAs) NextSymbol();
    if (!IsIdent("EXTERNAL")) ParseBodyStatements(*aObj);
  }
  SetText({});
  quiet_ = false;
  too_deep_ = false;
  ParsedObj = nullptr;
}

void TMSSQLParser::SplitObjTextList(TKeyColumns& aList) {
  // The catalogue gives a key's or index's columns as one text.
  if (aList.Count() != 1) return;
  const std::string text = aList[0].Name;
  SetText(text);
  NextSymbol();
  aList.Clear();
  ReadColumnList(&aList);
  SetText({});
}

void TMSSQLParser::ParseObjText(TDbObj* aObj) {
  if (aObj == nullptr) return;
  too_deep_ = false;
  SetTerm("\r\nGO");
  ParsedObj = aObj;
  if (auto* index = dynamic_cast<TIdxData*>(aObj)) {
    SplitObjTextList(index->Flds);
  } else if (auto* ctr = dynamic_cast<TCtrData*>(aObj)) {
    // The server keeps a default in doubled parentheses: ((0)) is (0).
    if (ctr->ctType() == TConstraintType::ctDefault) ctr->Body = StripDoubleParens(ctr->Body);
    SplitObjTextList(ctr->Flds);
    SplitObjTextList(ctr->RefFlds);
  } else if (!aObj->Text.empty()) {
    SetText(aObj->Text);
    NextSymbol();
    if (Check(kCreate)) {
      NextSymbol();
      if (auto* rule = dynamic_cast<TRulData*>(aObj); rule != nullptr && Sy == kRule) {
        ParseCreateRule(rule);
      } else if (auto* bound_default = dynamic_cast<TDefData*>(aObj);
                 bound_default != nullptr && Sy == kDefault) {
        ParseCreateDefault(bound_default);
      } else if (auto* view = dynamic_cast<TViwData*>(aObj); view != nullptr && Sy == kView) {
        ParseCreateView(view, false);
      } else if (auto* routine = dynamic_cast<TPrcData*>(aObj);
                 routine != nullptr && (Sy == kProc || Sy == kFunction)) {
        ParseCreateProcedure(routine, Sy == kFunction, false);
      } else if (auto* trigger = dynamic_cast<TTrgData*>(aObj); trigger != nullptr && Sy == kTrigger) {
        ParseCreateTrigger(trigger, false);
      }
    }
    SetText({});
  }
  too_deep_ = false;
  ParsedObj = nullptr;
}

// ---- Dependency links

void TMSSQLParser::Link_Depend() {
  if (bodies_pending_) {
    // Once per run, after its last script: a view reading a table of a
    // later file finds it.
    bodies_pending_ = false;
    if (traits_.SecondPass) ReparseBodies();
  }
  ResolveGrantObjects();
  TCustomSQLParser::Link_Depend();
  if (Objs == nullptr) return;
  LinkColumnBindings();
  if (!traits_.BodyDependencies) return;
  for (TDbObj* obj : Objs->Trg)
    if (const auto* trigger = dynamic_cast<const TTrgData*>(obj))
      AddDepend(obj, Objs->GetTable(JoinSchemaName(trigger->Schema(), trigger->OwnName())));
  // An index on a view makes the view an indexed view.
  for (TDbObj* obj : Objs->Idx)
    if (const auto* index = dynamic_cast<const TIdxData*>(obj))
      AddDepend(obj, Objs->GetView(JoinSchemaName(index->Schema(), index->TblName)));
}

void TMSSQLParser::ResolveGrantObjects() {
  // A grant read before the script created its object (GRANT first, CREATE
  // later, or in a later file) learns the object's kind now: the update
  // script revokes it before the object goes and grants it after it comes.
  if (Objs == nullptr) return;
  for (TDbObj* obj : Objs->Gnt) {
    auto* grant = dynamic_cast<TGntData*>(obj);
    if (grant == nullptr || grant->GntObjType != dboUnknown || grant->GntObjName.empty() ||
        grant->Privilege == TGrantPrivilegeSet{TGrantPrivilege::gntConnect})
      continue;
    for (const auto& [list, kind] : {std::pair{&Objs->Tbl, dboTable}, std::pair{&Objs->Viw, dboView},
                                     std::pair{&Objs->Prc, dboProcedure}}) {
      for (TDbObj* candidate : *list)
        if (candidate->ObjName() == grant->GntObjName) {
          grant->GntObjType = kind;
          break;
        }
      if (grant->GntObjType != dboUnknown) break;
    }
  }
}

void TMSSQLParser::LinkColumnBindings() {
  // A column uses its user type, the rule bound to it and the default object
  // bound to it: those are created before the column and dropped after it.
  for (TDbObj* obj : Objs->Tbl) {
    auto* table = dynamic_cast<TTblData*>(obj);
    if (table == nullptr) continue;
    for (const auto& column : table->Flds) {
      if (!column->DomainName.empty())
        LinkDepend(column.get(), JoinSchemaName(column->DomainSchema(), column->DomainName), {dboDomain});
      if (!column->RuleName().empty()) LinkDepend(column.get(), column->RuleName(), {dboRule});
      if (const std::string bound = column->DefValue(); !bound.empty())
        LinkDepend(column.get(), bound, {dboDefault});
    }
  }
}

}  // namespace qln
