// A MySQL model read from script lines, with the statements the parser
// reported, for the MySQL parser tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/mysql/mysql_parser.h"
#include "rtl/text.h"

namespace qln::test {

// Feeds script text to a TMySQLParser that fills an in-memory TObjs, and keeps a copy of what the
// parser announces for each statement. Parse splits the text and runs the parser, whose hook
// appends to the reported list. The lookup methods then read the model, and the error methods read
// the parser's message manager. Parse clears nothing itself, so a second call works on the same
// model and list.
struct TReported {
  std::string Text;
  TStatType Typ;
  std::string Name;
  TDbObject Kind;
  TDbOperation Operation;
};

class TMySQLParse {
 public:
  // The statement hook captures this, so the object has to stay at the address where it was built.
  explicit TMySQLParse(bool aCaseSensitive = true) {
    model.SetDatabaseType(TDatabaseType::dbMySQL);
    model.MySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers = aCaseSensitive;
    parser.OnErrorMessage = [](TObject*, const std::string&) {};
    parser.OnAddStatement = [this](TObject*, const std::string& text, TStatType typ, const std::string& name,
                                   TDbObject kind, TDbOperation op, const std::string&, TObject*& st) {
      reported.push_back({text, typ, name, kind, op});
      // The parser gets no statement object back; the entry in reported is the whole record.
      st = nullptr;
    };
  }

  // Parses the text (lines joined by line breaks).
  TMySQLParse& Parse(std::string_view text) {
    std::vector<std::string> lines = SplitLines(text);
    parser.ParseScript(lines, &model);
    return *this;
  }

  // A missing name gives null, since dynamic_cast passes null through, so callers test the pointer
  // first.
  TTblData* Table(std::string_view name) const { return dynamic_cast<TTblData*>(model.GetTable(name)); }
  TViwData* View(std::string_view name) const { return dynamic_cast<TViwData*>(model.GetView(name)); }
  TPrcData* Routine(std::string_view name) const { return dynamic_cast<TPrcData*>(model.GetProcedure(name)); }
  TTrgData* Trigger(std::string_view name) const { return dynamic_cast<TTrgData*>(model.GetTrigger(name)); }
  TFldData* Column(std::string_view table, std::string_view name) const {
    TTblData* t = Table(table);
    return t != nullptr ? t->FindFld(name) : nullptr;
  }
  // The constraints of a table, of one type, in model order.
  std::vector<TCtrData*> Constraints(std::string_view table, TConstraintType type) const {
    std::vector<TCtrData*> out;
    // Table names are compared exactly here, even when the model's table list ignores case.
    for (TDbObj* obj : model.Ctr)
      if (auto* c = dynamic_cast<TCtrData*>(obj); c != nullptr && c->TblName() == table && c->ctType() == type)
        out.push_back(c);
    return out;
  }
  std::vector<TIdxData*> Indexes(std::string_view table) const {
    std::vector<TIdxData*> out;
    for (TDbObj* obj : model.Idx)
      if (auto* x = dynamic_cast<TIdxData*>(obj); x != nullptr && x->TblName == table) out.push_back(x);
    return out;
  }
  int Errors() const { return parser.MsgManager().ErrCount(); }
  std::string FirstError() const {
    for (int i = 0; i < parser.MsgManager().MsgCount(); ++i)
      if (parser.MsgManager().Messages(i).MsgType == TMsgType::mt_Err) return parser.MsgManager().Messages(i).Msg;
    return {};
  }

  // Declared before the parser, so it is destroyed after the parser that was given its address.
  TObjs model;
  TMySQLParser parser{nullptr};
  std::vector<TReported> reported;
};

}  // namespace qln::test
