// A PostgreSQL script read into a model of its own, with what the parser
// reported: statements, messages, log lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/schema.h"
#include "core/model/table.h"
#include "core/model/view.h"
#include "parsers/pg/pg_sql_parser.h"

namespace qln::test {

// Feeds PostgreSQL script text to the real parser and keeps what comes out, so that tests can
// compare it with plain values. Constructing a TPGParse sets the parser's handlers first and then
// parses, since statements, events and log lines are recorded only while parsing runs. The script
// is split into lines, read into Model and, if asked, linked by Link_Depend. Messages are instead
// fetched from the parser's message manager on request, and the lookups query Model as it stands
// at the call.
struct TPGStatement {
  std::string Text;
  TStatType Type;
  std::string ObjName;
  TDbObject ObjType;
  TDbOperation Operation;
  std::string OwnName;
};

struct TPGMessage {
  std::string Text;
  int Line;
  TMsgType Type;
  // GoogleTest finds this by argument-dependent lookup and uses it to print a message when an
  // expectation fails.
  friend void PrintTo(const TPGMessage& m, std::ostream* os) {
    *os << "{" << m.Line << ": \"" << m.Text << "\" " << static_cast<int>(m.Type) << "}";
  }
};

// Lines split at "\n", as a script reader hands them over.
inline std::vector<std::string> ScriptLines(std::string_view script) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  // The bound is inclusive so that the text after the last newline counts as a line even when
  // empty: "a;\n" gives "a;" and "", and an empty script gives one empty line.
  while (begin <= script.size()) {
    const std::size_t end = script.find('\n', begin);
    if (end == std::string_view::npos) {
      lines.emplace_back(script.substr(begin));
      break;
    }
    lines.emplace_back(script.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

class TPGParse {
 public:
  // Parses `script` into Model; with `link`, then the step a reader runs once
  // all input is read.
  explicit TPGParse(std::string_view script = {}, bool link = true) {
    Model.SetDatabaseType(TDatabaseType::dbPostgreSQL);
    // The handlers capture this, so the object must stay where it was built while its parser is in
    // use.
    Parser.OnErrorMessage = [this](TObject*, const std::string& text) { Events.push_back(text); };
    Parser.OnLogNextLine = [this](TObject*, const std::string& text) { Log.push_back(text); };
    Parser.OnAddStatement = [this](TObject*, const std::string& text, TStatType type, const std::string& name,
                                   TDbObject kind, TDbOperation op, const std::string& owner, TObject*& st) {
      // The braces fill TPGStatement by position, so this order must match its fields.
      Statements.push_back({text, type, name, kind, op, owner});
      // Hands no statement object back to the parser; the copy in Statements is the only record
      // made here.
      st = nullptr;
    };
    // With an empty script nothing is parsed or linked, whatever link says; a test can call Parse
    // later.
    if (!script.empty()) Parse(script, link);
  }

  // Nothing is cleared first, so a further call works on the same Model and appends to the same
  // records.
  void Parse(std::string_view script, bool link = true) {
    Parser.ParseScript(ScriptLines(script), &Model);
    if (link) Parser.Link_Depend();
  }

  std::vector<TPGMessage> Messages(TMsgType type) const {
    std::vector<TPGMessage> out;
    for (const TMsgData& m : Parser.MsgManager().Messages())
      if (m.MsgType == type) out.push_back({m.Msg, m.PosY, m.MsgType});
    return out;
  }
  std::vector<TPGMessage> Errors() const { return Messages(TMsgType::mt_Err); }
  std::vector<TPGMessage> Warnings() const { return Messages(TMsgType::mt_Wrn); }
  std::vector<std::string> ErrorTexts() const {
    std::vector<std::string> out;
    for (const TPGMessage& m : Errors()) out.push_back(m.Text);
    return out;
  }

  // The cast gives null both for a null result and for an object of another type.
  TTblData* Table(std::string_view key) const { return dynamic_cast<TTblData*>(Model.GetTable(key)); }
  TFldData* Column(std::string_view table, std::string_view column) const {
    TTblData* t = Table(table);
    return t != nullptr ? t->FindFld(column) : nullptr;
  }
  TGnrData* Sequence(std::string_view key) const { return dynamic_cast<TGnrData*>(Model.GetGenerator(key)); }
  TDmnData* Domain(std::string_view key) const { return dynamic_cast<TDmnData*>(Model.GetDomain(key)); }
  TViwData* View(std::string_view key) const { return dynamic_cast<TViwData*>(Model.GetView(key)); }
  TIdxData* Index(std::string_view key) const { return dynamic_cast<TIdxData*>(Model.GetIndex(key)); }
  // The constraints of the model, in list order.
  std::vector<TCtrData*> Constraints() const {
    std::vector<TCtrData*> out;
    // Unchecked cast: it relies on Ctr holding nothing but TCtrData.
    for (TDbObj* obj : Model.Ctr) out.push_back(static_cast<TCtrData*>(obj));
    return out;
  }
  std::vector<std::string> Keys(const TObjList& list) const {
    std::vector<std::string> out;
    for (const TObjList::Entry& e : list.Entries()) out.push_back(e.Key);
    return out;
  }
  // The names of a list's objects, sorted; an unnamed key or check by the
  // server's name, in parentheses.
  static std::vector<std::string> SortedNames(const TObjList& list) {
    std::vector<std::string> out;
    for (const TDbObj* obj : list)
      out.push_back(obj->ObjName().empty() && !obj->SysName.empty() ? "(" + obj->SysName.str() + ")"
                                                                    : obj->ObjName());
    // Sorting frees expectations from list order; duplicates stay, so two overloads named "uno"
    // appear twice.
    std::sort(out.begin(), out.end());
    return out;
  }

  // Declared before Parser, which receives its address in Parse, so it is destroyed after it.
  TObjs Model;
  TPGSQLParser Parser{nullptr};
  std::vector<TPGStatement> Statements;
  std::vector<std::string> Events;
  std::vector<std::string> Log;
};

// The warnings, each as "line: text".
inline std::vector<std::string> WarningTexts(const TPGParse& p) {
  std::vector<std::string> out;
  // The number counts from the start of the whole script: after an 18-line preamble, the first
  // statement's warning starts with "19: ".
  for (const TPGMessage& w : p.Warnings()) out.push_back(std::to_string(w.Line) + ": " + w.Text);
  return out;
}

}  // namespace qln::test
