// The InterBase/Firebird parser the system creates (the script parser with its
// body parser) with a model to fill, recording what it reports, logs and lists. Reported statements read as "type operation kind
// name[ / owner]" ("stStatement odbCreate dboTable T"), texts are kept apart.
//
//   TIbParserRig rig;                  // Firebird 3, SQL dialect 3
//   rig.Read("CREATE TABLE T (A INTEGER);");
//   EXPECT_EQ(rig.Reports, Lines{"stStatement odbCreate dboTable T"});
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/objs.h"
#include "core/script/statement.h"
#include "parsers/ib/ib_ex_parser.h"
#include "rtl/text.h"

namespace qln::test {

using Lines = std::vector<std::string>;

class TIbParserRig {
 public:
  explicit TIbParserRig(TIBSQLServerVersionType version = TIBSQLServerVersionType::st_Firebird_30,
                        int sql_dialect = 3) {
    Model.SetDatabaseType(TDatabaseType::dbInterBase);
    Model.IBServerOptions().SQLServerVersion = version;
    Parser.IBServerOptions().SQLServerVersion = version;
    Parser.IBServerOptions().SQLDialect = sql_dialect;
    Parser.OnErrorMessage = [this](TObject*, const std::string& text) { Events.push_back(text); };
    Parser.OnLogNextLine = [this](TObject*, const std::string& text) { Log.push_back(text); };
    Parser.OnAddStatement = [this](TObject*, const std::string& text, TStatType typ, const std::string& name,
                                   TDbObject kind, TDbOperation op, const std::string& owner,
                                   TObject*& statement) {
      std::string r = std::string(ToString(typ)) + " " + std::string(ToString(op)) + " " +
                      std::string(ToString(kind)) + " " + name;
      if (!owner.empty()) r += " / " + owner;
      Reports.push_back(r);
      Texts.push_back(text);
      Statements.push_back(std::make_unique<TStatement>(nullptr));
      statement = Statements.back().get();
    };
  }

  // The statement loop over a text, in the rig's SQL dialect and terminator.
  void Read(std::string_view text) {
    Parser.Objs = &Model;
    Parser.SetText(text);
    Parser.ParseText();
  }
  // As an executor loads a script: SQL dialect 1 until the script sets one.
  void Script(std::string_view text) { Parser.ParseScript(SplitLines(text), &Model); }

  Lines Messages(TMsgType type) const {
    Lines out;
    for (const TMsgData& m : Parser.MsgManager().Messages())
      if (m.MsgType == type) out.push_back(m.Msg);
    return out;
  }
  Lines Errors() const { return Messages(TMsgType::mt_Err); }
  Lines Warnings() const { return Messages(TMsgType::mt_Wrn); }
  const TStatement& LastStatement() const { return *Statements.back(); }

  TObjs Model;
  TIbExParser Parser{nullptr};
  Lines Reports, Texts, Log, Events;
  std::vector<std::unique_ptr<TStatement>> Statements;
};

}  // namespace qln::test
