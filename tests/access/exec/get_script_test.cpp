/*
 * Compares the text GetScript makes of a statement list with the expected lines, first for
 * InterBase/Firebird in detail and then with one list for each of four dialects. A test fills an
 * executor through Add, AddComment or Add_Commit, lets GetScript append to a vector of lines and
 * compares the whole vector, so empty lines count as well. No connection is set, since nothing is
 * executed. After GetScript, each statement's Line gives the zero-based index in that vector where
 * its text starts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/exec/dialect_sql_exec.h"
#include "access/exec/ib_sql_exec.h"

namespace qln {
namespace {

using enum TStatType;
using enum TDbObject;
using enum TDbOperation;
using Lines = std::vector<std::string>;

// The four statements of an InterBase/Firebird update script that need every
// rendering rule: a table, a procedure, a trigger and a one-line view.
void AddTableRoutinesAndView(TSQLExec& exec) {
  // The table passes its ending explicitly and the view below leaves it out; both must come out
  // with ";" on the text's last line and an empty line after it.
  exec.Add("create table A (ID integer)", stStatement, "A", dboTable, odbCreate, {}, ";\r\n");
  exec.Add("create procedure P\r\nas\r\nbegin\r\nend", stProcedure, "P", dboProcedure, odbCreate);
  exec.Add("create trigger T for A\r\nbefore insert\r\nas\r\nbegin\r\nend", stTrigger, "T", dboTrigger,
           odbCreate);
  exec.Add("create view V as select ID from A", stStatement, "V", dboView, odbCreate);
}

// The routine bodies as GetScript splits them at CR LF. They have to match the texts added above
// line for line, because the expected scripts are put together from them.
const Lines kProcedure = {"create procedure P", "as", "begin", "end"};
const Lines kTrigger = {"create trigger T for A", "before insert", "as", "begin", "end"};

Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(GetScriptTest, InterBaseRoutinesRunUnderSetTermAndTheRestEndsInItsTerminator) {
  TIBSQLExec exec;
  AddTableRoutinesAndView(exec);
  Lines script;
  exec.GetScript(script, true);
  EXPECT_EQ(script, Concat({{"create table A (ID integer);", "", "SET TERM ^ ;", ""},
                            kProcedure,
                            {"^", ""},
                            kTrigger,
                            {"^", "", "SET TERM ; ^", "", "create view V as select ID from A;", ""}}));
  // Each statement's Line is where its own text begins.
  EXPECT_EQ(exec.GetStatement(0)->Line, 0);
  EXPECT_EQ(exec.GetStatement(1)->Line, 4);
  EXPECT_EQ(exec.GetStatement(2)->Line, 10);
  EXPECT_EQ(exec.GetStatement(3)->Line, 19);
}

TEST(GetScriptTest, GenerateCommitWritesTheCommitOfTheRunsTerminator) {
  TIBSQLExec exec;
  exec.IBServerOptions().IBCompareOptions().GenerateCOMMIT = true;
  AddTableRoutinesAndView(exec);
  Lines script;
  exec.GetScript(script, false);
  // A commit ends in whichever terminator is in force where it stands: ";" after the table, before
  // SET TERM opens the run, "^" after each routine, and ";" again after the view. The trigger's
  // commit therefore has to come before the line that restores ";".
  EXPECT_EQ(script, Concat({{"create table A (ID integer);", "", "COMMIT WORK;", "SET TERM ^ ;", ""},
                            kProcedure,
                            {"^", "", "COMMIT WORK ^"},
                            kTrigger,
                            {"^", "", "COMMIT WORK ^", "SET TERM ; ^", "",
                             "create view V as select ID from A;", "", "COMMIT WORK;"}}));
}

TEST(GetScriptTest, ACommentKeepsTheRunOpenAndADisabledStatementIsLeftOut) {
  TIBSQLExec exec;
  exec.Add("create procedure P\r\nas\r\nbegin\r\nend", stProcedure, "P", dboProcedure, odbCreate);
  exec.AddComment("/* between */");
  exec.Add("drop table X", stStatement, "X", dboTable, odbDrop)->Disabled = true;
  exec.Add("create procedure Q\r\nas\r\nbegin\r\nend", stProcedure, "Q", dboProcedure, odbCreate);
  Lines script = {"/* header */"};
  exec.GetScript(script, true);
  EXPECT_EQ(script, Concat({{"/* header */", "SET TERM ^ ;", ""},
                            kProcedure,
                            {"^", "", "/* between */", "create procedure Q", "as", "begin", "end", "^", "",
                             "SET TERM ; ^", ""}}));
  // Line numbers count the lines sList held already; a disabled statement is numbered too.
  EXPECT_EQ(exec.GetStatement(0)->Line, 3);
  EXPECT_EQ(exec.GetStatement(1)->Line, 9);
  EXPECT_EQ(exec.GetStatement(2)->Line, 10);
  EXPECT_EQ(exec.GetStatement(3)->Line, 10);
}

TEST(GetScriptTest, EachDialectWritesItsOwnTerminators) {
  // Holds its executor by unique_ptr, so a Case can only be moved; that is why the lists are moved
  // in below and the loop takes a reference.
  struct Case {
    std::unique_ptr<TSQLExec> Exec;
    Lines Expected;
  };
  std::vector<Case> cases;
  {
    auto ms = CreateDialectSQLExec(TDatabaseType::dbMSSQL);
    ms->Add("insert into t values (1)", stInsert);
    ms->Add("create view V as\r\nselect 1 as X", stStatement, "V", dboView, odbCreate);
    // This text ends in a line break and gets GO right after its last line, while the view above,
    // which has none, gets an empty line before GO.
    ms->Add("create procedure P as\r\nselect 1\r\n", stProcedure, "P", dboProcedure, odbCreate);
    cases.push_back({std::move(ms),
                     {"insert into t values (1)", "GO", "", "create view V as", "select 1 as X", "", "GO", "",
                      "create procedure P as", "select 1", "GO", ""}});
  }
  {
    auto ora = CreateDialectSQLExec(TDatabaseType::dbOracle);
    ora->Add("create procedure P is\r\nbegin\r\n  null;\r\nend;", stProcedure, "P", dboProcedure, odbCreate);
    // Added as a plain stStatement, yet it must end in "/" like the procedure, because its body
    // holds semicolons of its own.
    ora->Add("create package body K is\r\nend;", stStatement, "K", dboPackage, odbCreate);
    ora->Add_Commit();
    cases.push_back({std::move(ora),
                     {"create procedure P is", "begin", "  null;", "end;", "/", "",
                      "create package body K is", "end;", "/", "", "COMMIT WORK;"}});
  }
  {
    auto asa = CreateDialectSQLExec(TDatabaseType::dbSybaseASA);
    asa->Add("create table T (ID integer)", stStatement, "T", dboTable, odbCreate);
    // The description ends in ";" although the table before it ends in a "go" line, so the ending
    // differs between statements of one dialect.
    asa->Add("comment on table T is 'x'", stDescription, "T", dboTable, odbDescription);
    asa->Add_Commit();
    cases.push_back(
        {std::move(asa),
         {"create table T (ID integer)", "go", "", "comment on table T is 'x';", "", "Commit Work", "go"}});
  }
  {
    // The InterBase header: SET NAMES and the dialect end in their own terminator.
    auto ib = CreateDialectSQLExec(TDatabaseType::dbInterBase);
    ib->Add("SET NAMES WIN1251", stSetNames, "WIN1251");
    ib->Add("SET SQL DIALECT 3", stSqlDialect, "3");
    ib->Add("RECONNECT", stReconnect);
    // A view of two lines gets its ";" on a line of its own, unlike the one-line view of the first
    // test.
    ib->Add("create view V (X) as\r\nselect 1 from rdb$database", stStatement, "V", dboView, odbCreate);
    cases.push_back({std::move(ib),
                     {"SET NAMES WIN1251;", "", "SET SQL DIALECT 3;", "", "RECONNECT;", "",
                      "create view V (X) as", "select 1 from rdb$database", ";", ""}});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.Exec->ClassName());
    // A new vector for each case, since GetScript appends to what the vector already holds.
    Lines script;
    c.Exec->GetScript(script, false);
    EXPECT_EQ(script, c.Expected);
  }
}

}  // namespace
}  // namespace qln
