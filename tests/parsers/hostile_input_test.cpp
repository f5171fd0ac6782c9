// Scripts built to exhaust a parser: nesting far past any real script, and
// strings and comments that never end. Every dialect's parser reports them
// with a message at a line and column and keeps what it read before them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parsers/asa/asa_parse.h"
#include "parsers/db2/db2_parse.h"
#include "parsers/ib/ib_parser_rig.h"
#include "parsers/mssql/mssql_parse.h"
#include "parsers/mysql/mysql_parse.h"
#include "parsers/oracle/oracle_parse.h"
#include "parsers/pg/pg_parse.h"

namespace qln::test {
namespace {

struct TParsed {
  std::vector<TMsgData> Errors;
  bool BeforeKept = false;  // the table of the statement before the hostile one
};

std::vector<TMsgData> ErrorsOf(const TMsgManager& messages) {
  std::vector<TMsgData> out;
  for (const TMsgData& m : messages.Messages())
    if (m.MsgType == TMsgType::mt_Err) out.push_back(m);
  return out;
}

// Each dialect's parser over a script that first creates table KEEP; the
// hostile text begins on line HostileLine.
struct TDialect {
  std::string Name;
  std::function<TParsed(const std::string&)> Parse;
  int HostileLine = 2;
};

std::vector<TDialect> Dialects() {
  return {
      {"InterBase/Firebird",
       [](const std::string& hostile) {
         TIbParserRig rig;
         rig.Script("CREATE TABLE KEEP (A INTEGER);\n" + hostile);
         return TParsed{ErrorsOf(rig.Parser.MsgManager()), rig.Model.GetTable("KEEP") != nullptr};
       }},
      {"PostgreSQL",
       [](const std::string& hostile) {
         TPGParse p;
         p.Parse("CREATE TABLE keep (a integer);\n" + hostile);
         return TParsed{ErrorsOf(p.Parser.MsgManager()), p.Table("public.keep") != nullptr};
       }},
      {"MySQL",
       [](const std::string& hostile) {
         TMySQLParse p;
         p.Parse("CREATE TABLE keep (a int);\n" + hostile);
         return TParsed{ErrorsOf(p.parser.MsgManager()), p.Table("keep") != nullptr};
       }},
      {"Oracle",
       [](const std::string& hostile) {
         TOracleParse p;
         p.Parse("CREATE TABLE keep (a NUMBER);\n" + hostile);
         return TParsed{ErrorsOf(p.parser.MsgManager()), p.Table("KEEP") != nullptr};
       }},
      {"MS SQL",
       [](const std::string& hostile) {
         TMSParse p("CREATE TABLE keep (a int)\nGO\n" + hostile);
         return TParsed{ErrorsOf(p.Parser.MsgManager()), p.Table("DBO.KEEP") != nullptr};
       },
       3},
      {"DB2",
       [](const std::string& hostile) {
         TDB2Parse p;
         p.Parse("CREATE TABLE keep (a INTEGER);\n" + hostile);
         return TParsed{ErrorsOf(p.parser.MsgManager()), p.Table("KEEP") != nullptr};
       }},
      {"SQL Anywhere",
       [](const std::string& hostile) {
         TASAParse p;
         p.Parse("CREATE TABLE keep (a INT)\ngo\n" + hostile);
         return TParsed{ErrorsOf(p.parser.MsgManager()), p.Table("keep") != nullptr};
       },
       3},
  };
}

std::string Repeat(std::string_view s, int n) {
  std::string out;
  out.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const int kDeep = 100000;

std::string Parens() { return Repeat("(", kDeep) + "1" + Repeat(")", kDeep); }

// A check nested 100,000 parentheses deep is read without exhausting the stack
// (kept as the text it is, or refused by a nesting limit) in every dialect, and
// the table before it stays.
TEST(HostileInputTest, DeeplyNestedCheckInEveryDialect) {
  const std::string script = "CREATE TABLE T (A INTEGER CHECK (A > " + Parens() + "));\n";
  for (const TDialect& d : Dialects()) {
    SCOPED_TRACE(d.Name);
    const TParsed parsed = d.Parse(script);
    EXPECT_TRUE(parsed.BeforeKept);
    for (const TMsgData& m : parsed.Errors) {
      EXPECT_EQ(m.PosY, d.HostileLine) << m.Msg;
      EXPECT_THAT(m.Msg, testing::HasSubstr("Nesting too deep"));
    }
  }
}

// Blocks nested 100,000 deep in a routine: the dialects that read routine
// bodies stop at their limit with the message at its line and column.
TEST(HostileInputTest, DeeplyNestedBlocksStopAtTheLimit) {
  struct Case {
    std::size_t Dialect;
    std::string Script;
    std::string Error;
  };
  const Case cases[] = {
      {0, "SET TERM ^ ;\nCREATE PROCEDURE P AS " + Repeat("BEGIN ", kDeep) + Repeat("END ", kDeep) + "^\n",
       "Procedure P: Nesting too deep."},
      {1, "CREATE FUNCTION f() RETURNS void LANGUAGE plpgsql AS $$" + Repeat("BEGIN ", kDeep) +
              Repeat("END; ", kDeep) + "$$;\n",
       "Procedure f: Nesting too deep: more than 200 levels of parentheses, blocks or subqueries"},
      // The parsers that read a body as text count its blocks to find its end.
      {5,
       "CREATE TRIGGER TR AFTER INSERT ON KEEP FOR EACH ROW " + Repeat("BEGIN ", kDeep) + Repeat("END ", kDeep) +
           ";\n",
       "Nesting too deep."},
      {6, "CREATE PROCEDURE p() " + Repeat("BEGIN ", kDeep) + Repeat("END ", kDeep) + "\ngo\n",
       "Nesting too deep."},
  };
  const std::vector<TDialect> dialects = Dialects();
  for (const Case& c : cases) {
    SCOPED_TRACE(dialects[c.Dialect].Name);
    const TParsed parsed = dialects[c.Dialect].Parse(c.Script);
    EXPECT_TRUE(parsed.BeforeKept);
    ASSERT_EQ(parsed.Errors.size(), 1u);
    EXPECT_EQ(parsed.Errors[0].Msg, c.Error);
    // Where in the script (a routine body read apart counts from its own start).
    EXPECT_GT(parsed.Errors[0].PosY, 0);
    EXPECT_GT(parsed.Errors[0].PosX, 0);
  }
}

// T-SQL calls, casts and windows nested past the limit (deep enough to
// overflow the test build's stack where they had none): the error, and the
// next batch read.
TEST(HostileInputTest, TSqlCallsCastsAndWindowsNestedPastTheLimit) {
  const int levels = 20000;
  const std::pair<std::string, std::string> cases[] = {
      {"CREATE VIEW v AS SELECT " + Repeat("f(", levels) + "1", "Nesting too deep."},
      {"CREATE VIEW v AS SELECT " + Repeat("CAST(", levels) + "1", "Nesting too deep."},
      {"CREATE VIEW v AS SELECT " + Repeat("x OVER (ORDER BY ", levels) + "1", "Nesting too deep."},
      // A type's size that is not a number is reported as such; what follows
      // it was read as calls nested without end.
      {"CREATE TABLE w (a " + Repeat("numeric(", levels) + ")",
       "Missing: <Integer value> (<Ident>: NUMERIC)"},
  };
  for (const auto& [batch, error] : cases) {
    SCOPED_TRACE(batch.substr(0, 40));
    TMSParse p(batch + "\nGO\nCREATE TABLE t (a int)\nGO\n");
    ASSERT_FALSE(p.Errors().empty());
    EXPECT_EQ(p.Errors().front(), error);
    EXPECT_NE(p.Table("DBO.T"), nullptr);
  }
}

// The parsers that keep a body as text file it up to the limit; one level
// more and the body is refused, not filed, and the next statement is read.
TEST(HostileInputTest, ABodyPastTheLimitIsNotFiled) {
  struct Case {
    int Levels;
    bool Filed;
  };
  for (const Case c : {Case{1000, true}, Case{1001, false}}) {
    SCOPED_TRACE(c.Levels);
    const std::string blocks = Repeat("BEGIN ", c.Levels) + Repeat("END ", c.Levels);
    TDB2Parse db2;
    db2.Parse("CREATE TRIGGER TR AFTER INSERT ON T FOR EACH ROW " + blocks + ";\nCREATE TABLE T2 (A INT);");
    EXPECT_EQ(db2.Trigger("TR") != nullptr, c.Filed);
    EXPECT_NE(db2.Table("T2"), nullptr);
    EXPECT_EQ(db2.Errors().size(), c.Filed ? 0u : 1u);
    TASAParse asa;
    asa.Parse("CREATE PROCEDURE p() " + blocks + "\ngo\nCREATE TABLE t2 (a INT)\ngo\n");
    EXPECT_EQ(asa.Routine("p") != nullptr, c.Filed);
    EXPECT_NE(asa.Table("t2"), nullptr);
    EXPECT_EQ(asa.Errors(), c.Filed ? 0 : 1);
  }
}

// A string or comment that never ends is one error at its start, in every
// dialect. One 50 MB string (through the framework's scanner, DB2's) and one
// 50 MB comment (through the PostgreSQL parser's own) show that size passes
// in bounded memory; the rest get 1 MB, which a rescan of what was passed
// would already turn into a hang. 50 MB cost some 40 s a parse under the
// sanitizers, so they are not repeated per scanner.
TEST(HostileInputTest, UnterminatedStringAndCommentNameWhereTheyBegin) {
  const std::string longest(50 << 20, 'x');
  const std::string shorter(1 << 20, 'x');
  const auto text = [&](const TDialect& d, std::string_view large) -> const std::string& {
    return d.Name == large ? longest : shorter;
  };
  for (const TDialect& d : Dialects()) {
    SCOPED_TRACE(d.Name);
    const std::string at = "line " + std::to_string(d.HostileLine) + ", column ";
    const TParsed string =
        d.Parse("CREATE TABLE T (A VARCHAR(10) DEFAULT 'x" + text(d, "DB2"));
    EXPECT_TRUE(string.BeforeKept);
    ASSERT_FALSE(string.Errors.empty());
    EXPECT_EQ(string.Errors[0].Msg, "String beginning at " + at + "39 is never closed.");
    const TParsed comment = d.Parse("CREATE TABLE T (A INTEGER) /* " + text(d, "PostgreSQL"));
    EXPECT_TRUE(comment.BeforeKept);
    ASSERT_FALSE(comment.Errors.empty());
    EXPECT_EQ(comment.Errors[0].Msg, "Comment beginning at " + at + "28 is never closed.");
  }
}

// Migrations that rename and alter, cut off after every byte: read to their
// end in the dialects whose renames find what names the renamed object, the
// table before them kept. (PostgreSQL, MySQL and Firebird cut theirs in their
// own tests.)
TEST(HostileInputTest, RenamesCutOffAnywhereAreReadToTheirEnd) {
  const std::pair<std::size_t, std::string> migrations[] = {
      {3,
       "CREATE TABLE p (id NUMBER CONSTRAINT p_pk PRIMARY KEY, q NUMBER CHECK (q > 0 AND q <> 'q'));\n"
       "CREATE TABLE c (pid NUMBER REFERENCES p (id));\n"
       "ALTER TABLE p RENAME COLUMN q TO \"Qty\";\n"
       "ALTER TABLE p RENAME TO parent;\nRENAME c TO child;\n"
       "ALTER TABLE parent RENAME CONSTRAINT p_pk TO parent_pk;\n"},
      {4,
       "CREATE TABLE [dbo].[p] ([id] int CONSTRAINT [p_pk] PRIMARY KEY, q int)\nGO\n"
       "EXEC sp_rename 'dbo.p.q', 'qty', 'COLUMN'\nGO\nEXEC sp_rename N'p_pk', N'parent_pk'\nGO\n"
       "EXEC sp_rename @objname = 'dbo.p', @newname = 'parent'\nGO\n"},
      {5,
       "CREATE TABLE p (id INTEGER NOT NULL PRIMARY KEY, q SMALLINT);\n"
       "ALTER TABLE p ALTER COLUMN q SET DATA TYPE INTEGER ALTER q SET NOT NULL ALTER q SET DEFAULT 1;\n"
       "ALTER TABLE p RENAME COLUMN q TO qty;\nRENAME TABLE p TO parent;\nRENAME INDEX i TO j;\n"},
      {6,
       "CREATE TABLE p (id INT PRIMARY KEY, q INT CONSTRAINT q_pos CHECK (q > 0))\ngo\n"
       "ALTER TABLE p RENAME q TO qty\ngo\nALTER TABLE p RENAME CONSTRAINT q_pos TO qty_pos\ngo\n"
       "ALTER TABLE p RENAME parent\ngo\n"},
  };
  const std::vector<TDialect> dialects = Dialects();
  for (const auto& [dialect, script] : migrations) {
    SCOPED_TRACE(dialects[dialect].Name);
    for (std::size_t n = 0; n <= script.size(); ++n) {
      SCOPED_TRACE("cut after " + std::to_string(n) + " bytes");
      EXPECT_TRUE(dialects[dialect].Parse(script.substr(0, n)).BeforeKept);
    }
  }
}

// An error on every word of one long line: each is reported, and reporting
// one does not count all the messages before it (a script of 100,000 stray
// END words once took minutes; 20,000 here keep the test short).
TEST(HostileInputTest, AnErrorOnEveryWordOfALongLine) {
  const int words = 20000;
  const TParsed parsed = Dialects()[0].Parse("CREATE PROCEDURE P IS " + Repeat("BEGIN ", words) + "NULL; " +
                                             Repeat("END; ", words) + "\n");
  EXPECT_TRUE(parsed.BeforeKept);
  EXPECT_GT(parsed.Errors.size(), std::size_t{words});
}

}  // namespace
}  // namespace qln::test
