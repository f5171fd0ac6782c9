// The procedure passes through whole comparisons of models built in code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/model/procedure.h"
#include "core/model/trigger.h"
#include "core/script/statement.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using enum TDatabaseType;
using Strings = std::vector<std::string>;

// What the passes wrote after the script header, comments included.
Strings ScriptAfterHeader(const TEngineRig& rig) {
  Strings out;
  // Only the leading run of dialect and SET statements counts as header. The first statement of
  // another type ends it for good, so a SET further down the script is kept.
  bool header = true;
  for (int i = 0; i < rig.Exec.StatementsCount(); ++i) {
    const TStatement* st = rig.Exec.GetStatement(i);
    if (header && (st->Typ == TStatType::stSqlDialect || st->Typ == TStatType::stSet)) continue;
    header = false;
    // The lines of a statement are joined with CR LF, hence the \r\n in the expected texts. A
    // statement with empty text stays in the list as an empty string, which is the "" that closes
    // a section in the tests below.
    out.push_back(JoinLines(st->Text));
  }
  return out;
}

// Uses the parameter X and the result Y, so a procedure given this body must be declared with
// both.
constexpr const char* kBodyP = "BEGIN Y = X; SUSPEND; END";

TEST(ProcedurePassesTest, ANewProcedureIsAStubFirstAndGetsItsBodyOnce) {
  TEngineRig rig;
  // With an empty target P is new. The stub already carries the full parameter list and result, so
  // that the later ALTER changes nothing but the body.
  rig.Master.Fill = [](TObjs& m) { AddProcedure(m, "P", kBodyP, {"X"}, {"Y"}); };
  rig.Target.Fill = [](TObjs&) {};
  rig.Engine.ExtractAndCompareDatabases();
  // The restore is the first run's; the second run finds nothing left.
  EXPECT_THAT(
      ScriptAfterHeader(rig),
      ElementsAre("/* Create Procedure... */",
                  "CREATE PROCEDURE P(X INTEGER)\r\n RETURNS(Y INTEGER)\r\n AS\r\n BEGIN SUSPEND; END", "",
                  "/* Restore proc. body: P */",
                  std::string("ALTER PROCEDURE P(X INTEGER)\r\n RETURNS(Y INTEGER)\r\n AS\r\n") + kBodyP));
  // One caption for each of the two steps: a second restore by the second run would show up here
  // as a third entry.
  EXPECT_THAT(rig.Captions(), ElementsAre("P: create empty", "P: restore body"));
}

// P gets a second parameter; Q and the trigger on T call it.
void CallersOfP(TObjs& m, bool master) {
  TTblData& t = AddTable(m, "T", {"ID", "A"});
  // The master's P takes X and K, the target's only X. The bodies of Q and the trigger follow
  // suit: P(:X, 2) against P(:X), and P(NEW.ID, 3) against P(NEW.ID).
  TPrcData& p = master ? AddProcedure(m, "P", "BEGIN Y = X * K; SUSPEND; END", {"X", "K"}, {"Y"})
                       : AddProcedure(m, "P", kBodyP, {"X"}, {"Y"});
  TPrcData& q = AddProcedure(m, "Q",
                             master ? "BEGIN SELECT Y FROM P(:X, 2) INTO :Y; SUSPEND; END"
                                    : "BEGIN SELECT Y FROM P(:X) INTO :Y; SUSPEND; END",
                             {"X"}, {"Y"});
  TTrgData& trg = AddTrigger(m, "T_BI", "T", 1,
                             master ? "AS BEGIN SELECT Y FROM P(NEW.ID, 3) INTO NEW.A; END"
                                    : "AS BEGIN SELECT Y FROM P(NEW.ID) INTO NEW.A; END");
  // The dependent object comes first and the one it uses second. These links are how the passes
  // learn that Q and T_BI call P; the model is built in code, and the links are set by hand beside
  // the body texts.
  m.LinkDepend(&q, &p);
  m.LinkDepend(&trg, &p);
  m.LinkDepend(&trg, &t);
}

TEST(ProcedurePassesTest, ACallersBodyIsEmptiedBeforeTheParameterListChangesAndRestoredAfter) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) { CallersOfP(m, true); };
  rig.Target.Fill = [](TObjs& m) { CallersOfP(m, false); };
  rig.Engine.ExtractAndCompareDatabases();
  // Both callers let go of P before its parameter list changes, and get their new bodies only once
  // P has its second parameter. T_BI is listed twice as "alter": the first writes an empty body,
  // the second the master's.
  EXPECT_THAT(rig.Captions(), ElementsAre("Q: empty body", "T_BI: alter", "P: empty body", "P: alter",
                                          "Q: alter", "T_BI: alter"));
  const Strings script = ScriptAfterHeader(rig);
  EXPECT_THAT(script, ::testing::Contains(
                          "ALTER TRIGGER T_BI\r\n AS Declare variable I integer;\r\nBEGIN I = 0; END"));
  // Q keeps its own parameters and result while emptied; only the body that called P is gone.
  EXPECT_THAT(script, ::testing::Contains("ALTER PROCEDURE Q(X INTEGER)\r\n RETURNS(Y INTEGER)\r\n AS\r\n "
                                          "BEGIN SUSPEND; END"));
  // The trigger's restore closes the script, with the call that passes the new second argument.
  EXPECT_EQ(script.back(), "ALTER TRIGGER T_BI\r\nAS BEGIN SELECT Y FROM P(NEW.ID, 3) INTO NEW.A; END");
}

TEST(ProcedurePassesTest, AProcedureOnlyTheTargetHasIsEmptiedBeforeItsDropExceptOnASE) {
  // The same pair of models is run on both servers, so the difference in captions comes from the
  // dialect alone.
  for (TDatabaseType db : {dbInterBase, dbSybaseASE}) {
    TEngineRig rig(db);
    rig.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
    rig.Target.Fill = [](TObjs& m) {
      TTblData& t = AddTable(m, "T", {"ID"});
      // P is linked to the table its body deletes from. T itself is equal on both sides and must
      // not appear in the script.
      m.LinkDepend(&AddProcedure(m, "P", "BEGIN DELETE FROM T; END"), &t);
    };
    rig.Engine.ExtractAndCompareDatabases();
    if (db == dbInterBase) {
      // Two sections are written, each with its heading and closing empty comment: P's body is cut
      // to an EXIT first, then P is dropped.
      EXPECT_THAT(rig.Captions(), ElementsAre("P: empty body", "P: drop"));
      EXPECT_THAT(ScriptAfterHeader(rig), ElementsAre("/* Alter Procedure (Before Drop)... */",
                                                      "ALTER PROCEDURE P AS\r\n BEGIN EXIT; END", "",
                                                      "/* Drop Procedure... */", "DROP PROCEDURE P", ""));
    } else {
      // ASE goes straight to the drop, with no emptying step before it.
      EXPECT_THAT(rig.Captions(), ElementsAre("P: drop"));
    }
  }
}

TEST(ProcedurePassesTest, OnMySQLARestoreIsADropAndACreate) {
  TEngineRig rig(dbMySQL);
  rig.Master.Fill = [](TObjs& m) { AddProcedure(m, "P", "BEGIN SELECT 1; END"); };
  rig.Target.Fill = [](TObjs&) {};
  rig.Engine.ExtractAndCompareDatabases();
  // The stub from the first step is still there when the body is to be restored, so it is dropped
  // and P is created with its real body.
  EXPECT_THAT(rig.Captions(), ElementsAre("P: create empty", "P: drop", "P: restore body"));
  const Strings script = ScriptAfterHeader(rig);
  // The two spaces before IF EXISTS are part of the text the script holds, and Contains compares
  // whole statements, so they must stay.
  EXPECT_THAT(script, ::testing::Contains("DROP PROCEDURE  IF EXISTS P"));
  EXPECT_THAT(script, ::testing::Contains("CREATE PROCEDURE P()\r\nBEGIN SELECT 1; END"));
}

// MySQL alters no routine body and ASE rebuilds every changed routine: the
// routine is dropped and created once, and no ALTER follows.
TEST(ProcedurePassesTest, AChangedRoutineIsMadeAnewOnceWhereNoAlterCanWriteIt) {
  for (TDatabaseType db : {dbMySQL, dbSybaseASE}) {
    TEngineRig rig(db);
    rig.Master.Fill = [](TObjs& m) { AddProcedure(m, "P", "BEGIN SELECT 2; END"); };
    rig.Target.Fill = [](TObjs& m) { AddProcedure(m, "P", "BEGIN SELECT 1; END"); };
    rig.Engine.ExtractAndCompareDatabases();
    // The list is exact: an ALTER, a stub or a second creation of P would make it fail. The
    // server's name is added to the message because both share this check.
    EXPECT_THAT(rig.Captions(), ElementsAre("P: drop", "P: create")) << ToString(db);
  }
}

TEST(ProcedurePassesTest, ExcludedProceduresAreNeverTouched) {
  // Only in the target, using a table: neither emptied nor dropped.
  TEngineRig gone;
  gone.Master.Fill = [](TObjs& m) { AddTable(m, "T", {"ID"}); };
  gone.Target.Fill = [](TObjs& m) {
    TTblData& t = AddTable(m, "T", {"ID"});
    TPrcData& p = AddProcedure(m, "P", "BEGIN DELETE FROM T; END");
    // Without this flag the setup is that of the drop test above, where InterBase first empties P
    // and then drops it.
    p.CompExclude = true;
    m.LinkDepend(&p, &t);
  };
  gone.Engine.ExtractAndCompareDatabases();
  // The result must be empty of comments too, so no section heading is written for work that was
  // skipped.
  EXPECT_THAT(ScriptAfterHeader(gone), IsEmpty());

  // Only in the master: no stub, and no ALTER for a procedure never created.
  TEngineRig fresh;
  // The flag is set on the master's copy, the only one there is.
  fresh.Master.Fill = [](TObjs& m) { AddProcedure(m, "P", kBodyP, {"X"}, {"Y"}).CompExclude = true; };
  fresh.Target.Fill = [](TObjs&) {};
  fresh.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(ScriptAfterHeader(fresh), IsEmpty());

  // In both and changed: left as the target has it.
  TEngineRig changed;
  // Here only the master's copy is left out while the target's is not; one flagged side is enough
  // to protect the pair.
  changed.Master.Fill = [](TObjs& m) { AddProcedure(m, "P", kBodyP, {"X"}, {"Y"}).CompExclude = true; };
  changed.Target.Fill = [](TObjs& m) { AddProcedure(m, "P", "BEGIN SUSPEND; END", {"X"}, {"Y"}); };
  changed.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(ScriptAfterHeader(changed), IsEmpty());

  // A caller of a procedure that is dropped keeps its body when excluded.
  TEngineRig caller;
  caller.Master.Fill = [](TObjs& m) {
    AddProcedure(m, "Q", "BEGIN EXECUTE PROCEDURE P; END").CompExclude = true;
  };
  caller.Target.Fill = [](TObjs& m) {
    TPrcData& p = AddProcedure(m, "P", "BEGIN EXIT; END");
    TPrcData& q = AddProcedure(m, "Q", "BEGIN EXECUTE PROCEDURE P; END");
    // Q is left out on both sides, though its link to P below would otherwise mark it as a caller
    // to be emptied.
    q.CompExclude = true;
    m.LinkDepend(&q, &p);
  };
  caller.Engine.ExtractAndCompareDatabases();
  // P still goes, since it is not left out itself, but there is no "Q: empty body" before it.
  EXPECT_THAT(caller.Captions(), ElementsAre("P: drop"));
}

// Written once, though the pass runs twice.
TEST(ProcedurePassesTest, SQLAnywhereDescriptionIsALiteral) {
  TEngineRig rig(dbSybaseASA);
  rig.Engine.SetCompareObjects(TCmpObjSetType::All());
  // The bodies are equal on both sides, so the description is the only change. Its apostrophe has
  // to be doubled in the SQL literal: it's becomes 'it''s'.
  rig.Master.Fill = [](TObjs& m) { AddProcedure(m, "P", " BEGIN END").Description = "it's"; };
  rig.Target.Fill = [](TObjs& m) { AddProcedure(m, "P", " BEGIN END").Description = "old"; };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(), ElementsAre("COMMENT ON PROCEDURE P IS 'it''s'"));
  EXPECT_EQ(rig.Exec.GetStatement(0)->Operation, TDbOperation::odbDescription);
}

TEST(ProcedurePassesTest, ACallerTheTargetCannotFindIsAnErrorAndTheRunGoesOn) {
  // A routine linked to P that the target's list does not hold (a model no
  // reader would make): the pass reports it and writes the rest.
  std::unique_ptr<TPrcData> ghost;
  // The rig is declared after ghost and so destroyed before it, which keeps the routine the
  // target's model links to alive for as long as the rig is.
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) { AddProcedure(m, "P", kBodyP, {"X"}, {"Y"}); };
  rig.Target.Fill = [&ghost](TObjs& m) {
    TPrcData& p = AddProcedure(m, "P", "BEGIN SUSPEND; END", {"X"}, {"Y"});
    // The object is built for this model but held by the test, and it is never added to the
    // model's list of procedures. Only the link below leads to it.
    ghost = std::make_unique<TPrcData>(&m);
    ghost->SetObjName("GHOST");
    m.LinkDepend(ghost.get(), &p);
  };
  rig.Engine.ExtractAndCompareDatabases();
  // Exactly one message, naming the missing caller, and P is still altered: the failed lookup does
  // not stop the pass.
  ASSERT_EQ(rig.Engine.MsgManager().ErrCount(), 1);
  EXPECT_EQ(rig.Engine.MsgManager().Messages(0).Msg, "Procedure not found: GHOST");
  EXPECT_THAT(rig.Captions(), ElementsAre("P: alter"));
}

TEST(ProcedurePassesTest, PostgresCreatesNewRoutinesWhole) {
  TEngineRig rig(dbPostgreSQL);
  rig.Master.Fill = [](TObjs& m) {
    // The function is in the master only. Unlike the InterBase and MySQL cases above, no stub
    // comes first: one CREATE FUNCTION carries the real body.
    TPrcData& f = AddProcedure(m, "f", " select 1 ");
    f.Func = true;
    f.RetValue = "integer";
    f.Language = "sql";
  };
  rig.Target.Fill = [](TObjs&) {};
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(rig.Statements(),
              ElementsAre("CREATE FUNCTION f()\nRETURNS integer\nAS $$ select 1 $$\nLANGUAGE 'sql'"));
}

// PostgreSQL replaces a function in place only while its parameter names and
// result stay: a changed result is a drop and a create; a changed body alone
// is CREATE OR REPLACE.
TEST(ProcedurePassesTest, PostgresRemakesAFunctionWhoseResultChanges) {
  struct TCase {
    const char* MasterResult;
    const char* MasterBody;
    // The opening words of each expected statement, in order. Their number is also the number of
    // statements the script must have.
    std::vector<std::string> Starts;
  };
  const TCase cases[] = {
      {"bigint", "select 1", {"DROP FUNCTION", "CREATE FUNCTION"}},
      {"integer", "select 2", {"CREATE OR REPLACE FUNCTION"}},
  };
  for (const TCase& c : cases) {
    TEngineRig rig(dbPostgreSQL);
    // Builds the Fill of one side; the two sides differ only in the result type and body passed
    // in. The pointers are copied into the inner lambda, which is fine for string literals as they
    // live as long as the program.
    auto fill = [](const char* result, const char* body) {
      return [result, body](TObjs& m) {
        TPrcData& f = AddProcedure(m, "f", body);
        f.Func = true;
        f.RetValue = result;
        f.Language = "sql";
      };
    };
    rig.Master.Fill = fill(c.MasterResult, c.MasterBody);
    // The target is the same in both cases, integer and "select 1". So the first case changes the
    // result alone and the second the body alone.
    rig.Target.Fill = fill("integer", "select 1");
    rig.Engine.ExtractAndCompareDatabases();
    const std::vector<std::string> statements = rig.Statements();
    // Asserted before the loop, which indexes Starts by the place of each statement and would read
    // past its end if the script were longer.
    ASSERT_EQ(statements.size(), c.Starts.size()) << c.MasterResult;
    for (std::size_t i = 0; i < statements.size(); ++i)
      EXPECT_THAT(statements[i], ::testing::StartsWith(c.Starts[i])) << c.MasterResult;
  }
}

// A function's comment is written when it is created and when it changes.
TEST(ProcedurePassesTest, PostgresWritesAFunctionsComment) {
  auto function = [](const char* description) {
    return [description](TObjs& m) {
      TPrcData& f = AddProcedure(m, "f", "select 1");
      // The schema shows in the expected comments as public.f, where the tests above that set none
      // get plain f.
      f.SetSchema("public");
      f.Func = true;
      f.RetValue = "integer";
      f.Language = "sql";
      f.Description = description;
    };
  };
  TEngineRig created(dbPostgreSQL);
  created.Master.Fill = function("counts");
  created.Target.Fill = [](TObjs&) {};
  created.Engine.ExtractAndCompareDatabases();
  // Contains is enough here, as the script also has the statement that creates the function.
  EXPECT_THAT(created.Statements(), ::testing::Contains("COMMENT ON FUNCTION public.f() IS 'counts'"));

  TEngineRig changed(dbPostgreSQL);
  changed.Master.Fill = function("counts twice");
  changed.Target.Fill = function("counts");
  changed.Engine.ExtractAndCompareDatabases();
  // Only the description differs, so the comment must be the sole statement: the function is not
  // created again or replaced for it.
  EXPECT_THAT(changed.Statements(), ElementsAre("COMMENT ON FUNCTION public.f() IS 'counts twice'"));
}

}  // namespace
}  // namespace qln::test
