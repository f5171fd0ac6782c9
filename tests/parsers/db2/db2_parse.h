// A DB2 model read from script text, with the statements the parser reported
// and its messages, for the DB2 parser tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/db2/db2_parser.h"
#include "rtl/text.h"

namespace qln::test {

// Runs script text through a parser into a model the harness holds, and turns each reported
// statement into a flat record that tests can compare field by field. The callbacks set in the
// constructor fill the records while Parse runs. Afterwards the lookups read the model and the
// message queries read the parser's own list, so Parse has to come first.
struct TDB2Reported {
  std::string Text;
  TStatType Typ;
  std::string Name;
  TDbObject Kind;
  TDbOperation Operation;
};

// The statement handler holds the address of this object, so a harness has to stay where it was
// built for as long as it parses.
class TDB2Parse {
 public:
  TDB2Parse() {
    model.SetDatabaseType(TDatabaseType::dbDB2);
    // Errors are read from the message list through Messages, so the event itself does nothing.
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
    parser.OnAddStatement = [this](TObject*, const std::string& text, TStatType typ, const std::string& name,
                                   TDbObject kind, TDbOperation op, const std::string&, TObject*& st) {
      reported.push_back({text, typ, name, kind, op});
      // st is passed by reference; null tells the parser that no statement object was made.
      st = nullptr;
    };
  }

  // Parses the text (lines joined by line breaks) as one run.
  TDB2Parse& Parse(std::string_view text) {
    // reported is not emptied here, so a second call on the same harness appends to the records of
    // the first.
    parser.ParseScript(SplitLines(text), &model);
    return *this;
  }

  // The cast gives null both for an unknown key and for an object of another class.
  TTblData* Table(std::string_view key) const { return dynamic_cast<TTblData*>(model.GetTable(key)); }
  TViwData* View(std::string_view key) const { return dynamic_cast<TViwData*>(model.GetView(key)); }
  TTrgData* Trigger(std::string_view key) const { return dynamic_cast<TTrgData*>(model.GetTrigger(key)); }
  TIdxData* Index(std::string_view key) const { return dynamic_cast<TIdxData*>(model.GetIndex(key)); }
  TFldData* Column(std::string_view table, std::string_view name) const {
    TTblData* t = Table(table);
    return t != nullptr ? t->FindFld(name) : nullptr;
  }
  // The constraints of a table, of one type, in model order.
  std::vector<TCtrData*> Constraints(std::string_view table, TConstraintType type) const {
    std::vector<TCtrData*> out;
    for (TDbObj* obj : model.Ctr)
      if (auto* c = dynamic_cast<TCtrData*>(obj); c != nullptr && c->TblName() == table && c->ctType() == type)
        out.push_back(c);
    return out;
  }
  std::vector<std::string> Messages(TMsgType type) const {
    std::vector<std::string> out;
    for (const TMsgData& m : parser.MsgManager().Messages())
      if (m.MsgType == type) out.push_back(m.Msg);
    return out;
  }
  std::vector<std::string> Errors() const { return Messages(TMsgType::mt_Err); }
  std::vector<std::string> Warnings() const { return Messages(TMsgType::mt_Wrn); }

  // Declared before the parser, so the parser is destroyed first, while the model it was given
  // still exists.
  TObjs model;
  TDB2Parser parser{nullptr};
  std::vector<TDB2Reported> reported;
};

}  // namespace qln::test
