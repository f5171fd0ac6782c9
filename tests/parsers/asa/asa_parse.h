// A SQL Anywhere model read from script lines, with the statements the parser
// reported and its messages, for the SQL Anywhere parser tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/grant.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/event.h"
#include "core/model/publication.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/asa/asa_parser.h"
#include "rtl/text.h"

namespace qln::test {

struct TASAReported {
  std::string Text;
  TStatType Typ;
  std::string Name;
  TDbObject Kind;
  TDbOperation Operation;
  std::string Owner;
};

class TASAParse {
 public:
  TASAParse() {
    model.SetDatabaseType(TDatabaseType::dbSybaseASA);
    // The model catalogue texts are read into (a script's run sets it too).
    parser.Objs = &model;
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
    parser.OnAddStatement = [this](TObject*, const std::string& text, TStatType typ, const std::string& name,
                                   TDbObject kind, TDbOperation op, const std::string& owner, TObject*& st) {
      reported.push_back({text, typ, name, kind, op, owner});
      st = nullptr;
    };
  }

  // Parses the text (lines joined by line breaks).
  TASAParse& Parse(std::string_view text) {
    parser.ParseScript(SplitLines(text), &model);
    return *this;
  }

  // Parses a text as it stands (its own line breaks), as a catalogue text or
  // a loaded file is read.
  TASAParse& ParseRaw(std::string_view text) {
    parser.SetText(text);
    parser.ParseText();
    return *this;
  }

  TTblData* Table(std::string_view name) const { return dynamic_cast<TTblData*>(model.GetTable(name)); }
  TViwData* View(std::string_view name) const { return dynamic_cast<TViwData*>(model.GetView(name)); }
  TPrcData* Routine(std::string_view name) const { return dynamic_cast<TPrcData*>(model.GetProcedure(name)); }
  TTrgData* Trigger(std::string_view name) const { return dynamic_cast<TTrgData*>(model.GetTrigger(name)); }
  TEvtData* Event(std::string_view name) const { return dynamic_cast<TEvtData*>(model.GetEvent(name)); }
  TPblData* Publication(std::string_view name) const {
    return dynamic_cast<TPblData*>(model.GetPublication(name));
  }
  TDmnData* Type(std::string_view name) const { return dynamic_cast<TDmnData*>(model.GetDomain(name)); }
  TIdxData* Index(std::string_view name) const { return dynamic_cast<TIdxData*>(model.GetIndex(name)); }
  TFldData* Column(std::string_view table, std::string_view name) const {
    TTblData* t = Table(table);
    return t != nullptr ? t->FindFld(name) : nullptr;
  }
  // The constraints of a table, of one type, in model order.
  std::vector<TCtrData*> Constraints(std::string_view table, TConstraintType type) const {
    std::vector<TCtrData*> out;
    for (TDbObj* obj : model.Ctr)
      if (auto* c = dynamic_cast<TCtrData*>(obj);
          c != nullptr && c->TblName() == table && c->ctType() == type)
        out.push_back(c);
    return out;
  }
  TCtrData* Constraint(std::string_view name) const {
    return dynamic_cast<TCtrData*>(model.GetConstraint(name));
  }
  int Errors() const { return parser.MsgManager().ErrCount(); }
  std::vector<std::string> Messages(TMsgType type) const {
    std::vector<std::string> out;
    for (const TMsgData& m : parser.MsgManager().Messages())
      if (m.MsgType == type) out.push_back(m.Msg);
    return out;
  }
  std::string FirstError() const {
    const std::vector<std::string> errors = Messages(TMsgType::mt_Err);
    return errors.empty() ? std::string() : errors.front();
  }

  TObjs model;
  TASAParser parser{nullptr};
  std::vector<TASAReported> reported;
};

}  // namespace qln::test
