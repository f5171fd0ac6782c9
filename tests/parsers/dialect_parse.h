// A model read by one dialect's parser from script lines, with the statements
// the parser reported and its messages: what the parser tests of the dialects
// share. A dialect's harness derives from it and adds the lookups of its own
// object kinds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "rtl/text.h"

namespace qln::test {

struct TReportedStatement {
  std::string Text;
  TStatType Typ;
  std::string Name;
  TDbObject Kind;
  TDbOperation Operation;
  std::string Owner;
};

// TSelf is the deriving harness, so Parse chains on it.
template <typename TParser, typename TSelf>
class TDialectParse {
 public:
  explicit TDialectParse(TDatabaseType dialect) {
    model.SetDatabaseType(dialect);
    // The model catalogue texts are read into (a script's run sets it too).
    parser.Objs = &model;
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
    parser.OnAddStatement = [this](TObject*, const std::string& text, TStatType typ, const std::string& name,
                                   TDbObject kind, TDbOperation op, const std::string& owner, TObject*& st) {
      reported.push_back({text, typ, name, kind, op, owner});
      st = nullptr;
    };
  }
  TDialectParse(const TDialectParse&) = delete;
  TDialectParse& operator=(const TDialectParse&) = delete;

  // Parses the text (lines joined by line breaks).
  TSelf& Parse(std::string_view text) {
    parser.ParseScript(SplitLines(text), &model);
    return static_cast<TSelf&>(*this);
  }

  TTblData* Table(std::string_view name) const { return dynamic_cast<TTblData*>(model.GetTable(name)); }
  TViwData* View(std::string_view name) const { return dynamic_cast<TViwData*>(model.GetView(name)); }
  TPrcData* Routine(std::string_view name) const { return dynamic_cast<TPrcData*>(model.GetProcedure(name)); }
  TTrgData* Trigger(std::string_view name) const { return dynamic_cast<TTrgData*>(model.GetTrigger(name)); }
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
  TParser parser{nullptr};
  std::vector<TReportedStatement> reported;
};

}  // namespace qln::test
