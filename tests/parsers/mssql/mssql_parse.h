// A T-SQL script read into a model of its own, with what the parser reported:
// batches, messages, log lines.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/options/ase_options.h"
#include "core/model/rule.h"
#include "core/model/table.h"
#include "parsers/ase/ase_parser.h"
#include "parsers/mssql/mssql_parser.h"
#include "rtl/text.h"

namespace qln::test {

// Runs a T-SQL script through one of the two parsers and keeps what came out as plain values a
// test can compare. The constructor sets the database type and the case rule, ties the parser's
// callbacks to vectors and parses last, so that batches, events and log lines are caught while the
// model fills. Messages are read afterwards from the parser's own manager. The lookups search the
// model by key and give null when no object of the wanted type is found.
struct TMSBatch {
  std::string Text;
  TStatType Type;
  std::string ObjName;
  TDbObject ObjType;
  TDbOperation Operation;
};

// The defaulted equality lets a test compare whole vectors of messages at once, and GoogleTest
// calls PrintTo to show those that differ.
struct TMSMessage {
  std::string Text;
  int Line;
  TMsgType Type;
  bool operator==(const TMSMessage&) const = default;
  friend void PrintTo(const TMSMessage& m, std::ostream* os) {
    *os << "{" << m.Line << ": \"" << m.Text << "\" " << static_cast<int>(m.Type) << "}";
  }
};

// A member of the T-SQL family: TMSSQLParser or TASEParser.
template <class TParser>
class TTSqlParse {
 public:
  // Parses `script` (lines split at "\n") into Model; the second pass and
  // the links run at the end, as they do for a script without reader.
  explicit TTSqlParse(std::string_view script = {}, bool case_sensitive = false) {
    // The dialects keep their case rule in different option objects. It is set before Parse below,
    // since names are folded by it as they are read.
    if constexpr (std::is_same_v<TParser, TASEParser>) {
      Model.SetDatabaseType(TDatabaseType::dbSybaseASE);
      Model.ASEServerOptions().ASECompareOptions().CaseSensitiveIdentifiers = case_sensitive;
    } else {
      Model.SetDatabaseType(TDatabaseType::dbMSSQL);
      Model.MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = case_sensitive;
    }
    // The callbacks hold this object's address, so a copy of it would still report into the
    // original.
    Parser.OnErrorMessage = [this](TObject*, const std::string& text) { Events.push_back(text); };
    Parser.OnLogNextLine = [this](TObject*, const std::string& text) { Log.push_back(text); };
    Parser.OnAddStatement = [this](TObject*, const std::string& text, TStatType type, const std::string& name,
                                   TDbObject kind, TDbOperation op, const std::string&, TObject*& st) {
      Batches.push_back({text, type, name, kind, op});
      st = nullptr;
    };
    // Without a script nothing is parsed, so a test can first set options or drive the parser by
    // hand.
    if (!script.empty()) Parse(script);
  }

  void Parse(std::string_view script) { Parser.ParseScript(SplitLines(script), &Model); }

  std::vector<TMSMessage> Messages(TMsgType type) const {
    std::vector<TMSMessage> out;
    for (const TMsgData& m : Parser.MsgManager().Messages())
      if (m.MsgType == type) out.push_back({m.Msg, m.PosY, m.MsgType});
    return out;
  }
  std::vector<std::string> Texts(TMsgType type) const {
    std::vector<std::string> out;
    for (const TMSMessage& m : Messages(type)) out.push_back(m.Text);
    return out;
  }
  std::vector<std::string> Errors() const { return Texts(TMsgType::mt_Err); }
  std::vector<std::string> Warnings() const { return Texts(TMsgType::mt_Wrn); }

  TTblData* Table(std::string_view key) const { return dynamic_cast<TTblData*>(Model.GetTable(key)); }
  TFldData* Column(std::string_view table, std::string_view column) const {
    TTblData* t = Table(table);
    return t != nullptr ? t->FindFld(column) : nullptr;
  }
  TIdxData* Index(std::string_view key) const { return dynamic_cast<TIdxData*>(Model.GetIndex(key)); }
  TDmnData* Domain(std::string_view key) const { return dynamic_cast<TDmnData*>(Model.GetDomain(key)); }
  TRulData* Rule(std::string_view key) const { return dynamic_cast<TRulData*>(Model.Rul.Find(key)); }
  // The constraints of a table, of one type, in model order.
  std::vector<TCtrData*> Constraints(std::string_view table, TConstraintType type) const {
    // The table is matched by its bare name without a schema, so "T" finds the constraints of A.T
    // and B.T alike, unlike the keys of Table() and Constraint().
    std::vector<TCtrData*> out;
    for (TDbObj* obj : Model.Ctr)
      if (auto* c = dynamic_cast<TCtrData*>(obj);
          c != nullptr && c->TblName() == table && c->ctType() == type)
        out.push_back(c);
    return out;
  }
  TCtrData* Constraint(std::string_view key) const {
    return dynamic_cast<TCtrData*>(Model.GetConstraint(key));
  }

  // Declared before Parser, so it is destroyed after the parser that was given its address.
  TObjs Model;
  TParser Parser{nullptr};
  std::vector<TMSBatch> Batches;
  std::vector<std::string> Events;
  std::vector<std::string> Log;
};

using TMSParse = TTSqlParse<TMSSQLParser>;
using TASEParse = TTSqlParse<TASEParser>;

// Whether `obj` uses `used` (a dependency link from obj to it).
inline bool Uses(const TDbObj& obj, const TDbObj* used) {
  // Links are compared by address and only direct ones count, not those reached through another
  // object.
  for (const auto& link : obj.UseOf())
    if (link->Obj == used) return true;
  return false;
}

}  // namespace qln::test
