// Procedures and functions: their texts in each dialect, keys, stubs and the
// emptying of their bodies.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/model/model_builder.h"
#include "core/model/procedure.h"
#include "core/script/statement.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using enum TDBFieldType;

// Shared by the rows that check a given body is written back unchanged after the header.
constexpr const char* kProcBody = "BEGIN Y = 1; SUSPEND; END";

// Each row sets up a routine, asks it for one text and compares the whole result. The loop builds
// a new model for each row, so no setting carries over from one dialect to the next.
TEST(PrcDataTest, TextsByDialect) {
  struct Case {
    const char* What;
    TDatabaseType Db;
    // Plain function pointers, so the lambdas in the rows cannot capture anything. They can still
    // use kProcBody, which is a constant at namespace scope.
    void (*SetUp)(TTestProc&);
    std::string (*Text)(TTestProc&);
    // A std::string and not a literal, because some rows join their wanted text with kProcBody.
    std::string Want;
  };
  const Case cases[] = {
      {"InterBase without parameters", dbInterBase, [](TTestProc& p) { p.Body = kProcBody; },
       [](TTestProc& p) { return p.Def(); }, std::string("CREATE PROCEDURE P AS\r\n") + kProcBody},
      {"InterBase with a parameter and a return", dbInterBase,
       [](TTestProc& p) {
         p.Body = kProcBody;
         // Given only a name, a parameter or return is an INTEGER, as the wanted texts of these
         // rows show.
         p.AddParam("X");
         p.AddReturn("Y");
       },
       [](TTestProc& p) { return p.Def(); },
       std::string("CREATE PROCEDURE P(X INTEGER)\r\n RETURNS(Y INTEGER)\r\n AS\r\n") + kProcBody},
      {"InterBase alter", dbInterBase, [](TTestProc& p) { p.AddParam("X"); },
       [](TTestProc& p) { return p.AlterDef(); },
       "ALTER PROCEDURE P(X INTEGER)\r\n AS\r\nBEGIN SUSPEND; END"},
      {"stub with returns", dbInterBase, [](TTestProc& p) { p.AddReturn("Y"); },
       [](TTestProc& p) { return p.EmptyDef(); },
       "CREATE PROCEDURE P RETURNS(Y INTEGER)\r\n AS\r\n BEGIN SUSPEND; END"},
      {"stub without returns", dbInterBase, [](TTestProc& p) { p.AddParam("X"); },
       [](TTestProc& p) { return p.EmptyDef(); }, "CREATE PROCEDURE P(X INTEGER)\r\n AS\r\n BEGIN EXIT; END"},
      {"empty header for a new parameter list", dbInterBase, [](TTestProc& p) { p.AddParam("X"); },
       [](TTestProc& p) { return p.AlterEmptyDef(); },
       "ALTER PROCEDURE P(X INTEGER)\r\n AS\r\n BEGIN EXIT; END"},
      {"MySQL drop", dbMySQL, [](TTestProc&) {}, [](TTestProc& p) { return p.DropDef(); },
       "DROP PROCEDURE  IF EXISTS P"},
      {"MySQL stub", dbMySQL, [](TTestProc&) {}, [](TTestProc& p) { return p.EmptyDef(); },
       "CREATE PROCEDURE P()\r\n BEGIN END"},
      {"MySQL options and comment", dbMySQL,
       [](TTestProc& p) {
         p.Body = "BEGIN END";
         // The apostrophe is escaped with a backslash in the MySQL comment text: it's becomes
         // it\'s.
         p.Description = "it's";
         // The text has its own order: DETERMINISTIC comes before READS SQL DATA although it is
         // listed after it here. Of the two data access options only READS SQL DATA is written.
         p.MySqlOptions = {TMySQLProcOptions::mpReadsSqlData, TMySQLProcOptions::mpDeterministic,
                           TMySQLProcOptions::mpContainsSql};
       },
       [](TTestProc& p) { return p.Def(); },
       "CREATE PROCEDURE P()\r\n     COMMENT 'it\\'s'\r\n     DETERMINISTIC\r\n     READS SQL DATA\r\nBEGIN "
       "END"},
      {"MS SQL body read as a whole statement", dbMSSQL,
       [](TTestProc& p) { p.Body = "create procedure P as select 1"; },
       [](TTestProc& p) { return p.AlterDef(); }, "ALTER procedure P as select 1"},
      {"MS SQL body of another form", dbMSSQL, [](TTestProc& p) { p.Body = "AS select 1"; },
       [](TTestProc& p) { return p.AlterDef(); }, "ALTER PROCEDURE P \r\n AS select 1"},
      {"MS SQL function stub", dbMSSQL,
       [](TTestProc& p) {
         p.Func = true;
         p.AddParam("@X");
         // A return without a name leaves just its type after RETURNS.
         p.AddReturn("");
       },
       [](TTestProc& p) { return p.EmptyDef(); },
       "CREATE FUNCTION P (@X INTEGER)\r\n RETURNS INTEGER\r\nas\r\nbegin Return 0 end"},
      {"MS SQL table function stub body", dbMSSQL, [](TTestProc& p) { p.ReturnsTable = true; },
       [](TTestProc& p) { return p.EmptyBody(); }, "Return (select 0 as Result)"},
      {"MS SQL external routine", dbMSSQL,
       [](TTestProc& p) {
         p.Language = "java";
         p.Deterministic = true;
         p.ParameterStyle = "java";
         // The external name ends the statement, and no body text follows it.
         p.ExternalName = "a.b";
       },
       [](TTestProc& p) { return p.Def(); },
       "CREATE PROCEDURE P ()\r\n  deterministic\r\n  language java\r\n  parameter style java\r\n"
       "  external name 'a.b'"},
      {"PostgreSQL function", dbPostgreSQL,
       [](TTestProc& p) {
         p.Func = true;
         p.SetSchema("app");
         p.AddParam("x");
         // The return type comes from RetValue here, not from a field added with AddReturn. The
         // body is set between dollar signs exactly as given, with its outer spaces.
         p.RetValue = "integer";
         p.Body = " select x ";
         p.Language = "sql";
         p.Volatile = "IMMUTABLE";
         p.ProcStrict = true;
       },
       [](TTestProc& p) { return p.Def(); },
       "CREATE FUNCTION app.f(x integer)\r\nRETURNS integer\r\nAS $$ select x $$\r\nLANGUAGE 'sql' IMMUTABLE "
       "STRICT"},
      {"PostgreSQL drop names the argument types", dbPostgreSQL,
       [](TTestProc& p) {
         p.Func = true;
         p.SetSchema("app");
         p.AddParam("x");
         // AddParam returns the new field, so its mode can be set in place. A parameter without a
         // name is written as mode and type only, here VARIADIC text.
         p.AddParam("", iftText).InOut = TParamInOutType::ioVariadic;
       },
       [](TTestProc& p) { return p.DropDef(); }, "DROP FUNCTION app.f(x integer,\r\nVARIADIC text)"},
      {"SQL Anywhere procedure", dbSybaseASA,
       [](TTestProc& p) {
         // The prefix DBA comes from the owner, where the PostgreSQL rows take theirs from the
         // schema.
         p.SetOwnUser("DBA");
         p.AddParam("X").InOut = TParamInOutType::ioIn;
         p.AddReturn("Y");
         p.Body = " BEGIN END";
       },
       [](TTestProc& p) { return p.Def(); },
       "CREATE PROCEDURE DBA.P(In X INTEGER)\r\n Result(Y INTEGER)\r\n BEGIN END"},
      {"Oracle stub", dbOracle, [](TTestProc&) {}, [](TTestProc& p) { return p.EmptyDef(); },
       "CREATE OR REPLACE PROCEDURE P AS\r\n BEGIN EXIT; END;"},
  };
  for (const Case& c : cases) {
    TModelBuilder m(c.Db);
    // The PostgreSQL rows use a lower-case name because an upper-case one would be quoted, and
    // their wanted texts have no quotes.
    auto& p = m.Procedure(c.Db == dbPostgreSQL ? "f" : "P");
    c.SetUp(p);
    // A mismatch does not stop the loop, so the message has to say which row failed.
    EXPECT_EQ(c.Text(p), c.Want) << c.What;
  }
}

TEST(PrcDataTest, PostgresOverloadsAreObjectsOfTheirOwn) {
  TModelBuilder m(dbPostgreSQL);
  // Adds the parameter before the routine is filed. Its type is part of the key, and without it
  // both routines would come to the model with the same key.
  auto make = [&m](TDBFieldType type) -> TTestProc& {
    auto p = std::make_unique<TTestProc>(&m.Objs(), "f");
    p->SetSchema("public");
    p->AddParam("a", type);
    return m.Add(std::move(p));
  };
  auto& by_int = make(iftInteger);
  auto& by_text = make(iftText);
  EXPECT_EQ(by_int.ObjKeyDef(), "public.f(integer)");
  EXPECT_EQ(by_text.ObjKeyDef(), "public.f(text)");
  EXPECT_EQ(by_int.Caption(), by_int.ObjKeyDef());
  EXPECT_EQ(m.Objs().Prc.Count(), 2);
  // The key holds parameter types but not parameter names, so a does not appear in it.
  EXPECT_EQ(m.Objs().GetProcedure("public.f(text)"), &by_text);

  TModelBuilder ms(dbMSSQL);  // a procedure group's members
  auto& grouped = ms.Procedure("P");
  grouped.Number = 2;
  EXPECT_EQ(grouped.ObjKeyDef(), "P;2");
}

TEST(PrcDataTest, ReturnsTableAndLanguageQuestions) {
  TModelBuilder m(dbMSSQL);
  auto& p = m.Procedure("P");
  EXPECT_FALSE(p.HasReturnsTable());  // no return value at all: no table
  // The table is recognised by the type of the return field alone; ReturnsTable is not set here.
  // The stub body differs too: begin Return end, where that flag gives a return of a select.
  p.AddReturn("", iftTable);
  EXPECT_TRUE(p.HasReturnsTable());
  EXPECT_EQ(p.EmptyBody(), "begin Return end");

  TModelBuilder pg(dbPostgreSQL);
  auto& f = pg.Procedure("f");
  TFldData& x = f.AddParam("x");
  x.InOut = TParamInOutType::ioIn;
  EXPECT_FALSE(x.InLanguageRoutine());
  // The parameter answers from the language of its routine at the time of the call, so one and the
  // same field changes its answer.
  f.Language = "plpgsql";
  EXPECT_TRUE(x.InLanguageRoutine());
}

TEST(PrcDataTest, EmptyingMarksTheMasterAndWritesTheAlter) {
  TComparePair p;
  auto& master = p.Master.Procedure("P");
  auto& target = p.Target.Procedure("P");
  auto& q = p.Target.Procedure("Q");
  p.Target.Uses(target, q);
  // Must come before the emptying: the mark on the master can only be set once the two routines
  // know each other.
  p.Pair();

  target.AssignEmptyBody(true);
  EXPECT_TRUE(target.HasEmptyBody());
  EXPECT_TRUE(master.RestoreBody());
  EXPECT_FALSE(target.UseOf()[0]->Active);  // an empty body uses nothing
  // Ends the test if there is no statement, since the next line reads the first one.
  ASSERT_EQ(p.Exec.StatementsCount(), 1);
  EXPECT_EQ(p.Exec.GetStatement(0)->Operation, TDbOperation::odbEmpty);
  EXPECT_EQ(target.CurrentDefinition(), target.Def());

  target.AssignEmptyBody(true);  // empty already: nothing more
  EXPECT_EQ(p.Exec.StatementsCount(), 1);

  // Clearing the flag on the master clears it for the target as well, so a pair cannot disagree.
  master.SetRestoreBody(false);  // either side writes both
  EXPECT_FALSE(target.RestoreBody());

  // A routine left out of the comparison keeps its body.
  q.CompExclude = true;
  q.AssignEmptyBody(true);
  EXPECT_FALSE(q.HasEmptyBody());
  EXPECT_EQ(q.EmptyDef(), "");
  EXPECT_EQ(q.DropDef(), "");
}

TEST(PrcDataTest, AStubTextLeavesTheBodyAsItWas) {
  TModelBuilder m;
  auto& p = m.Procedure("P");
  // A copy taken before any stub text is asked for. Comparing Def with it afterwards shows that
  // the stub body was only used for writing and not kept.
  const std::string def = p.Def();
  EXPECT_NE(p.DefWithBody(p.EmptyBody()), def);
  EXPECT_NE(p.EmptyDef(), def);
  EXPECT_EQ(p.Def(), def);
  EXPECT_EQ(p.Body, "BEGIN SUSPEND; END");
}

TEST(PrcDataTest, ParametersAreFoundAndFreedWithTheRoutine) {
  TModelBuilder m;
  auto& t = m.Table("T", {"ID"});
  auto& p = m.Procedure("P");
  TFldData& x = p.AddParam("X");
  p.AddReturn("Y");
  EXPECT_EQ(p.FindParam("X"), &x);
  // Y is a return and not a parameter, yet the model's lookup by routine and name finds it too.
  EXPECT_EQ(m.Objs().GetProcParam("P", "Y"), p.Returns[0].get());
  m.Uses(x, t);  // a parameter typed after a column, say
  // Freeing the fields also has to take their links out of the table's list. Otherwise the table
  // would keep a link to a field that no longer exists.
  p.ClearParams();
  EXPECT_TRUE(t.UseIn().empty());
  EXPECT_EQ(p.FindParam("X"), nullptr);
}

TEST(PrcDataTest, MemberRoutineOfAnObjectType) {
  TModelBuilder m(dbOracle);
  // The member is never added to the model, so the test owns it. It is still given the model,
  // which is set up for Oracle.
  auto member = std::make_unique<TMemberPrcData>(&m.Objs());
  member->SetObjName("AREA");
  member->Func = true;
  // The parameter list is one ready text, written straight after the name with its parentheses.
  member->ParamText = "(SCALE NUMBER)";
  member->ProcDirective.Final = true;
  auto ret = std::make_unique<TFldData>(&m.Objs());
  ret->FieldType = iftNumber;
  member->AddReturn(std::move(ret));
  // The member is one line inside a type, so the text is indented and has no CREATE.
  EXPECT_EQ(member->Def(), "   FINAL MEMBER FUNCTION AREA(SCALE NUMBER) RETURN NUMBER");
}

}  // namespace
}  // namespace qln::test
