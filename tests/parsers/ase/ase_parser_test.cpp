// The Sybase ASE member of the T-SQL family: where its grammar and model
// differ from SQL Server's (owners, column defaults, Java types, implied
// referenced columns, roles, logins and users, USE, DISK, routine clauses),
// its bodies (no recorded dependencies, the message functions, blocks) and
// the ASE texts the compare writes (REPLACE ... DEFAULT, sp_droptype) read
// back into the model.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "core/model/grant.h"
#include "core/model/procedure.h"
#include "core/model/role.h"
#include "core/model/view.h"
#include "parsers/framework/test_parsers.h"
#include "parsers/mssql/mssql_parse.h"
#include "parsers/mssql/tsql_family_cases.h"

namespace qln::test {
namespace {

using enum TConstraintType;
using Lines = std::vector<std::string>;

// Every script is read twice: with LF and with CR LF line ends.
std::string WithCrLf(const std::string& aScript) {
  // The scripts in this file are written with bare LF; one that already held CR LF would come out
  // with a doubled CR, so the cases must stay LF only.
  return ReplaceAll(aScript, "\n", "\r\n");
}

// Name becomes part of the test's name through the generator at the end of the instantiation, so
// it must be unique in the list and hold only characters googletest accepts there. Expect is
// called once for each line-end form with a freshly parsed script, so its checks have to hold for
// both.
struct TASECase {
  const char* Name;
  std::string Script;
  std::function<void(const TASEParse&)> Expect;
};

// googletest finds this overload by argument lookup and prints the case by name when a test fails;
// without it the report would fall back to a dump of the object's bytes.
void PrintTo(const TASECase& c, std::ostream* os) {
  *os << c.Name;
}

class ASEModelTest : public ::testing::TestWithParam<TASECase> {};

TEST_P(ASEModelTest, ReadsIntoTheModel) {
  const TASECase& c = GetParam();
  // Each form gets its own parser and model, so nothing carries over from the LF pass to the CR LF
  // pass.
  for (const std::string& script : {c.Script, WithCrLf(c.Script)}) {
    // A script on a single line is the same text in both forms, so both of its passes are labelled
    // LF.
    SCOPED_TRACE(script == c.Script ? "LF" : "CR LF");
    TASEParse p(script);
    // The error check does not stop the test, so Expect still runs on a script that gave errors
    // and both failures show. An ASSERT inside Expect leaves only that lambda, so the CR LF pass
    // still follows a failed LF pass.
    EXPECT_EQ(p.Errors(), Lines{});
    c.Expect(p);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ASE, ASEModelTest,
    ::testing::Values(
        TASECase{"AnOwnerIsNoSchema", "CREATE TABLE t (a int)\nGO\nCREATE TABLE dbo.u (a int)",
                 [](const TASEParse& p) {
                   // Unquoted names are looked up in upper case here and in the cases below,
                   // because the parser folds them unless it is told to keep their case: "t" in
                   // the script is "T" in the model.
                   const TTblData* t = p.Table("T");
                   ASSERT_NE(t, nullptr);
                   EXPECT_EQ(t->OwnUser(), "");
                   EXPECT_EQ(t->Schema(), "");
                   const TTblData* u = p.Table("U");
                   ASSERT_NE(u, nullptr);
                   // The "dbo." prefix lands in OwnUser, folded like any other name, while Schema
                   // stays empty with or without a prefix.
                   EXPECT_EQ(u->OwnUser(), "DBO");
                   EXPECT_EQ(u->Schema(), "");
                 }},
        TASECase{"GoAtTheStartOfANameIsNoBatchEnd", "CREATE TABLE t (a int,\nGOODS int)",
                 [](const TASEParse& p) {
                   EXPECT_NE(p.Column("T", "GOODS"), nullptr);
                   // A GO matched by its first two letters would cut the CREATE TABLE after the
                   // comma and give two batches; only the whole word on its line may end one.
                   EXPECT_EQ(p.Batches.size(), 1u);
                 }},
        TASECase{"FloatTypes",
                 "CREATE TABLE t (a float, b double precision, c float(10), d java.lang.String, e float(30))",
                 [](const TASEParse& p) {
                   // A float without a length, a double precision and a float(30) all end up as
                   // the same type with precision 53, so the declared 30 is not kept. The
                   // float(10) below becomes a real instead.
                   for (const char* name : {"A", "B", "E"}) {
                     const TFldData* f = p.Column("T", name);
                     ASSERT_NE(f, nullptr) << name;
                     EXPECT_EQ(f->FieldType, TDBFieldType::iftFloat) << name;
                     EXPECT_EQ(f->Precision, 53) << name;
                   }
                   ASSERT_NE(p.Column("T", "C"), nullptr);
                   EXPECT_EQ(p.Column("T", "C")->FieldType, TDBFieldType::iftReal);
                   const TFldData* d = p.Column("T", "D");
                   ASSERT_NE(d, nullptr);
                   EXPECT_TRUE(d->JavaLang);
                   // Only the last part of java.lang.String is given back, in upper case; the
                   // java.lang prefix is expressed by the JavaLang flag.
                   EXPECT_EQ(d->JavaLangType(), "STRING");
                 }},
        TASECase{"ADefaultBelongsToItsColumn",
                 "CREATE TABLE t (c int DEFAULT 0 NOT NULL, d varchar(10) DEFAULT ('x'), e datetime DEFAULT "
                 "NULL NULL)",
                 [](const TASEParse& p) {
                   ASSERT_NE(p.Column("T", "C"), nullptr);
                   // The default is held as text on the column, and the NOT NULL that follows it
                   // must still be read as the column's own clause and not as part of the default.
                   EXPECT_EQ(p.Column("T", "C")->DefValue(), "0");
                   EXPECT_FALSE(p.Column("T", "C")->Nullable);
                   // The brackets and quotes stay as written; nothing is unwrapped while the
                   // script is read.
                   EXPECT_EQ(p.Column("T", "D")->DefValue(), "('x')");
                   EXPECT_EQ(p.Column("T", "E")->DefValue(), "");  // no default at all
                   // An inline default must not also appear as a constraint object of its own, or
                   // the table would carry the same default twice.
                   EXPECT_TRUE(p.Constraints("T", ctDefault).empty());
                 }},
        TASECase{"AForeignKeyWithoutColumnsTakesThePrimaryKey",
                 "CREATE TABLE t2 (k1 int, k2 int, CONSTRAINT pk PRIMARY KEY (k1, k2))\nGO\n"
                 "CREATE TABLE t3 (u int, CONSTRAINT uq UNIQUE (u))\nGO\n"
                 "CREATE TABLE t (a int, b int, CONSTRAINT x FOREIGN KEY (a, b) REFERENCES t2,\n"
                 "  CONSTRAINT y FOREIGN KEY (a) REFERENCES t3)",
                 [](const TASEParse& p) {
                   const TCtrData* x = p.Constraint("X");
                   ASSERT_NE(x, nullptr);
                   EXPECT_EQ(x->RefTblName(), "T2");
                   // REFERENCES t2 names no columns, so the list comes from t2's primary key, in
                   // key order: k1 then k2, matching a and b by position. The count is asserted
                   // first because the next lines index into the list.
                   ASSERT_EQ(x->RefFlds.Count(), 2);
                   EXPECT_EQ(x->RefFlds[0].Name, "K1");
                   EXPECT_EQ(x->RefFlds[1].Name, "K2");
                   const TCtrData* y = p.Constraint("Y");
                   ASSERT_NE(y, nullptr);
                   // Table t3 has no primary key, so its UNIQUE constraint on u supplies the
                   // referenced column.
                   ASSERT_EQ(y->RefFlds.Count(), 1);
                   EXPECT_EQ(y->RefFlds[0].Name, "U");
                 }},
        // The key the table has at that point of the script: none yet, then
        // one added later, then none once dropped.
        TASECase{"AForeignKeyWithoutColumnsTakesTheKeyTheTableHasThen",
                 "CREATE TABLE t2 (k int)\nGO\n"
                 "CREATE TABLE a (x int, CONSTRAINT fa FOREIGN KEY (x) REFERENCES t2)\nGO\n"
                 "ALTER TABLE t2 ADD CONSTRAINT pk2 PRIMARY KEY (k)\nGO\n"
                 "CREATE TABLE b (x int, CONSTRAINT fb FOREIGN KEY (x) REFERENCES t2)\nGO\n"
                 "ALTER TABLE t2 DROP CONSTRAINT pk2\nGO\n"
                 "CREATE TABLE c (x int, CONSTRAINT fc FOREIGN KEY (x) REFERENCES t2)",
                 [](const TASEParse& p) {
                   for (const char* name : {"FA", "FB", "FC"}) ASSERT_NE(p.Constraint(name), nullptr) << name;
                   // FA was read before t2 had a key, and adding pk2 later does not go back and
                   // fill it in.
                   EXPECT_EQ(p.Constraint("FA")->RefFlds.Count(), 0);
                   ASSERT_EQ(p.Constraint("FB")->RefFlds.Count(), 1);
                   // FB was resolved while pk2 existed and keeps K even though the key is dropped
                   // later in the script; FC, read after the drop, finds none.
                   EXPECT_EQ(p.Constraint("FB")->RefFlds[0].Name, "K");
                   EXPECT_EQ(p.Constraint("FC")->RefFlds.Count(), 0);
                 }},
        TASECase{"RoleGrant", "GRANT r1 TO u1\nGO\nGRANT ROLE r2 TO u2",
                 [](const TASEParse& p) {
                   ASSERT_EQ(p.Model.Gnt.Count(), 2);
                   Lines grants;
                   for (TDbObj* obj : p.Model.Gnt) {
                     const auto* g = static_cast<const TGntData*>(obj);
                     // The grant is recorded as a role grant whether or not the word ROLE is
                     // written, as r1 and r2 show.
                     EXPECT_EQ(g->GntObjType, TDbObject::dboRole);
                     grants.push_back(g->GntObjName + " to " + g->User);
                   }
                   // Sorting makes the comparison independent of the order in which the model
                   // lists its grants.
                   std::sort(grants.begin(), grants.end());
                   EXPECT_EQ(grants, (Lines{"R1 to U1", "R2 to U2"}));
                 }},
        TASECase{"LoginsUsersAndRoles",
                 "EXEC sp_addlogin l1, 'secret', mydb\nGO\nEXEC sp_adduser u1\nGO\n"
                 "EXEC sp_adduser u2, l1\nGO\nCREATE ROLE r1 WITH PASSWD 'pw'",
                 [](const TASEParse& p) {
                   const TRolData* login = p.Model.GetLogin("L1");
                   ASSERT_NE(login, nullptr);
                   // The password is stored without its quotes and, unlike the names, keeps its
                   // lower case.
                   EXPECT_EQ(login->Password, "secret");
                   const TRolData* u1 = p.Model.GetUser("U1");
                   ASSERT_NE(u1, nullptr);
                   // With a single argument to sp_adduser the login takes the user's own name,
                   // here U1, although the script adds no login called that. The second argument
                   // given for u2 names the login explicitly.
                   EXPECT_EQ(u1->LoginName, "U1");
                   const TRolData* u2 = p.Model.GetUser("U2");
                   ASSERT_NE(u2, nullptr);
                   EXPECT_EQ(u2->LoginName, "L1");
                   const TRolData* role = p.Model.GetRole("R1");
                   ASSERT_NE(role, nullptr);
                   EXPECT_EQ(role->Password, "pw");
                 }},
        TASECase{"UseNamesTheDatabase", "USE mydb\nGO\nCREATE TABLE t (a int)",
                 [](const TASEParse& p) {
                   // USE leaves its result in the parser's connection options and not in the
                   // model, with the name folded to upper case; the next batch is then read as
                   // usual.
                   EXPECT_EQ(p.Parser.ConnectionOptions().DatabaseName, "MYDB");
                   EXPECT_NE(p.Table("T"), nullptr);
                 }},
        TASECase{"WithRecompileIsNoParameter", "CREATE PROCEDURE p WITH RECOMPILE AS SELECT 1",
                 [](const TASEParse& p) {
                   const auto* prc = dynamic_cast<const TPrcData*>(p.Model.GetProcedure("P"));
                   ASSERT_NE(prc, nullptr);
                   // Parameters may follow a procedure's name without brackets, so WITH stands
                   // just where a first parameter could and must be recognised as the start of a
                   // clause.
                   EXPECT_TRUE(prc->Params.empty());
                 }},
        TASECase{"AJavaFunctionHasNoBody",
                 "CREATE FUNCTION f (x int) RETURNS int DETERMINISTIC LANGUAGE JAVA PARAMETER STYLE JAVA "
                 "EXTERNAL NAME 'C.m'",
                 [](const TASEParse& p) {
                   const auto* f = dynamic_cast<const TPrcData*>(p.Model.GetProcedure("F"));
                   ASSERT_NE(f, nullptr);
                   // The function has no AS part; its clauses go to fields of their own, checked
                   // below, and none of their text may spill into Body.
                   EXPECT_TRUE(f->Body.empty()) << f->Body;
                   EXPECT_TRUE(f->Deterministic);
                   EXPECT_EQ(f->Language, "JAVA");
                   EXPECT_EQ(f->ParameterStyle, "JAVA");
                   EXPECT_EQ(f->ExternalName, "C.m");
                   EXPECT_NE(f->FindParam("X"), nullptr);
                 }},
        TASECase{"DiskInit", "DISK INIT NAME = 'd1', PHYSNAME = '/x'\nGO\nCREATE TABLE t (a int)",
                 [](const TASEParse& p) { EXPECT_NE(p.Table("T"), nullptr); }},
        TASECase{"ReplaceDefaultChangesTheColumn",
                 "CREATE TABLE t (a int DEFAULT 1, b int)\nGO\nALTER TABLE t REPLACE a DEFAULT NULL\nGO\n"
                 "ALTER TABLE t REPLACE b DEFAULT 'x'",
                 [](const TASEParse& p) {
                   // DEFAULT NULL takes away the default of 1 that the table was created with,
                   // leaving the same empty value as a column that never had one.
                   EXPECT_EQ(p.Column("T", "A")->DefValue(), "");
                   // REPLACE also sets a default on a column that had none, with the quotes kept
                   // as in a CREATE TABLE.
                   EXPECT_EQ(p.Column("T", "B")->DefValue(), "'x'");
                 }},
        TASECase{"WhatTheCompareWritesToDrop",
                 "CREATE TABLE t (a int, b int, c int)\nGO\nCREATE INDEX i ON t (a)\nGO\n"
                 "CREATE INDEX j ON t (b)\nGO\nALTER TABLE t DROP b\nGO\nDROP INDEX t.i",
                 [](const TASEParse& p) {
                   // The script drops the column as "DROP b", without the word COLUMN; c must
                   // survive, so the statement may take no more than the one name.
                   EXPECT_EQ(p.Column("T", "B"), nullptr);
                   EXPECT_NE(p.Column("T", "C"), nullptr);
                   Lines indexes;
                   for (TDbObj* obj : p.Model.Idx) indexes.push_back(obj->ObjName());
                   // "DROP INDEX t.i" names the index through its table and removes only I. J
                   // stays listed although its column b was dropped before.
                   EXPECT_EQ(indexes, Lines{"J"});
                 }},
        TASECase{"DropTypeRemovesTheUserType",
                 "EXEC sp_addtype ssn, 'varchar(11)', 'not null'\nGO\nEXEC sp_addtype keep_me, 'int'\nGO\n"
                 "exec sp_droptype 'ssn'",
                 [](const TASEParse& p) {
                   // The type is added as a bare name and dropped as a quoted string; both must
                   // lead to the same folded name. KEEP_ME shows that only the named type goes.
                   EXPECT_EQ(p.Domain("SSN"), nullptr);
                   EXPECT_NE(p.Domain("KEEP_ME"), nullptr);
                 }},
        TASECase{"LockScheme",
                 "CREATE TABLE t (a int) LOCK DATAROWS\nGO\nCREATE TABLE u (a int) LOCK ALLPAGES",
                 [](const TASEParse& p) {
                   // The checks only require that the LOCK clause is read without error and the
                   // tables arrive; the scheme itself is not looked at.
                   EXPECT_NE(p.Table("T"), nullptr);
                   EXPECT_NE(p.Table("U"), nullptr);
                 }}),
    [](const ::testing::TestParamInfo<TASECase>& info) { return std::string(info.param.Name); });

// ---- The family's symbols and batches, with LF and with CR LF

std::vector<TSqlScanCase> SameScanCases() {
  // The list is shared with the SQL Server tests, and SameInASE marks the cases whose expected
  // symbols hold for this parser too. A case without the flag is skipped here.
  std::vector<TSqlScanCase> out;
  for (const TSqlScanCase& c : TSqlScanCases())
    if (c.SameInASE) out.push_back(c);
  return out;
}

// The bool selects CR LF. Combine crosses it with every case, so each line-end form is a test of
// its own and not a pass in a loop as in ASEModelTest.
class ASEScanTest : public ::testing::TestWithParam<std::tuple<TSqlScanCase, bool>> {};

TEST_P(ASEScanTest, GivesTheFamilysSymbols) {
  const auto& [c, crlf] = GetParam();
  TASEParser p(nullptr);
  // The message text is dropped here; the test relies on the message manager's count instead.
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  // The setting decides whether text in double quotes reads as a name or as a string, so it is
  // made before the first symbol is scanned.
  p.SetQuotedIdent(c.QuotedIdent);
  p.SetText(crlf ? WithCrLf(c.Text) : c.Text);
  EXPECT_EQ(ScanAll(p), c.Symbols);
  // The streamed part is evaluated only when the check fails, so Messages(0) is never asked for
  // while the list is empty.
  EXPECT_EQ(p.MsgManager().Count(), 0u) << p.MsgManager().Messages(0).Msg;
}

INSTANTIATE_TEST_SUITE_P(TSql, ASEScanTest,
                         ::testing::Combine(::testing::ValuesIn(SameScanCases()), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) +
                                  (std::get<1>(info.param) ? "_CrLf" : "_Lf");
                         });

TEST(ASEScanTest, NamesHaveNoLettersBeyondAscii) {
  // "#" starts a name only before a letter; 8-bit and Cyrillic letters are
  // no name's.
  TASEParser p(nullptr);
  Lines errors;
  p.OnErrorMessage = [&errors](TObject*, const std::string& text) { errors.push_back(text); };
  // The two escaped bytes are the UTF-8 form of an accented e; the "t" after them is no hex digit,
  // so it ends the second escape.
  p.SetText("#t #1 \xC3\xA9t");
  p.NextSymbol();
  EXPECT_EQ(p.Sy, kSyIdent);
  // The scanner gives the name as written, "#" and lower case included, whereas names in the model
  // are looked up in upper case.
  EXPECT_EQ(p.Ident, "#t");
  p.NextSymbol();
  EXPECT_NE(p.Sy, kSyIdent);
}

class ASEBatchTest : public ::testing::TestWithParam<std::tuple<TBatchCase, bool>> {};

TEST_P(ASEBatchTest, SplitsTheScriptIntoTheFamilysBatches) {
  const auto& [c, crlf] = GetParam();
  TASEParse p(crlf ? WithCrLf(c.Script) : c.Script);
  Lines texts;
  // Batch texts keep the line ends of the script they were cut from, so they are brought back to
  // LF and one expected list serves both forms.
  for (const TMSBatch& b : p.Batches) texts.push_back(ReplaceAll(b.Text, "\r\n", "\n"));
  EXPECT_EQ(texts, c.Batches);
  EXPECT_EQ(p.Errors(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(TSql, ASEBatchTest,
                         ::testing::Combine(::testing::ValuesIn(TSqlBatchCases()), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) +
                                  (std::get<1>(info.param) ? "_CrLf" : "_Lf");
                         });

// ---- Bodies

struct TASEBodyCase {
  // Errors is the complete list of messages in the order they are reported; an empty list means
  // that the script must be read without any.
  const char* Name;
  std::string Script;
  Lines Errors;
};

void PrintTo(const TASEBodyCase& c, std::ostream* os) {
  *os << c.Name;
}

class ASEBodyTest : public ::testing::TestWithParam<TASEBodyCase> {};

TEST_P(ASEBodyTest, GivesTheErrors) {
  const TASEBodyCase& c = GetParam();
  for (const std::string& script : {c.Script, WithCrLf(c.Script)}) {
    SCOPED_TRACE(script == c.Script ? "LF" : "CR LF");
    TASEParse p(script);
    EXPECT_EQ(p.Errors(), c.Errors);
  }
}

// Scripts with an empty list only have to be read without a message. The others also pin how the
// parser goes on after an error: the stray ";" is reported, ends the block early and leaves END to
// be reported as a statement, three messages in all. The leading WITH gives two messages, and AS
// gives two more once reading resumes.
INSTANTIATE_TEST_SUITE_P(
    ASE, ASEBodyTest,
    ::testing::Values(
        TASEBodyCase{"UnionOrderByIsOneQuery", "SELECT a FROM t UNION SELECT b FROM u ORDER BY 1", {}},
        TASEBodyCase{"MsgSendWithAHeader", "select msgsend('q', 'text', MESSAGE HEADER 'h')", {}},
        TASEBodyCase{
            "MsgFunctions",
            "select msgrecv('q', OPTION 'timeout=10', MESSAGE SELECTOR 'x', RETURNS varchar(100))\n"
            "select msgpublish('t', 'body', MESSAGE PROPERTY 'p=1')\nselect msgconsume('q', OPTION 'o')",
            {}},
        TASEBodyCase{"AnUnknownMessageClause",
                     "select msgsend('q', 'text', MESSAGE FOO 'h')",
                     {"Must be: HEADER / PROPERTY"}},
        TASEBodyCase{"IfElseReadsBothBranches", "IF @x = 1 PRINT 'a' ELSE PRINT 'b'", {}},
        // The block ends at the ";": its END is left over.
        TASEBodyCase{"AStraySemicolonEndsABlock",
                     "CREATE PROCEDURE p AS\nBEGIN ; SELECT 1 END",
                     {"Unknown Statement: <;>", "Must be: END", "Unknown statement: END"}},
        TASEBodyCase{
            "OneSemicolonAfterAStatement", "CREATE PROCEDURE p AS\nBEGIN SELECT 1; SELECT 2; END", {}},
        TASEBodyCase{"IsolationLevelByNumber", "SET TRANSACTION ISOLATION LEVEL 1", {}},
        TASEBodyCase{"DumpTran", "DUMP TRAN mydb WITH no_log", {}},
        TASEBodyCase{"UnknownDiskStatement", "DISK FOO NAME = 'x'", {"Unknown DISK statement"}},
        TASEBodyCase{"WithIsNoStatement",
                     "WITH c AS (SELECT 1 AS a) SELECT a FROM c",
                     {"Unknown statement: WITH", "Missing / unknown: DDL-statement: WITH",
                      "Unknown statement: AS", "Missing / unknown: DDL-statement: AS"}}),
    [](const ::testing::TestParamInfo<TASEBodyCase>& info) { return std::string(info.param.Name); });

TEST(ASEBodyTest, AViewRecordsNoDependency) {
  // Both tables are created before the view and the procedure, so an empty UseOf cannot be put
  // down to names the model did not know.
  TASEParse p(
      "CREATE TABLE t1 (a int)\nGO\nCREATE TABLE t2 (a int)\nGO\n"
      "CREATE VIEW v AS SELECT * FROM t1 JOIN t2 ON t1.a = t2.a\nGO\n"
      "CREATE PROCEDURE p AS SELECT * FROM t1 WHERE dbo.f(a) = 1");
  EXPECT_EQ(p.Errors(), Lines{});
  const TDbObj* v = p.Model.GetView("V");
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->UseOf().empty());
  const TDbObj* prc = p.Model.GetProcedure("P");
  ASSERT_NE(prc, nullptr);
  EXPECT_TRUE(prc->UseOf().empty());
}

TEST(ASEBodyTest, ABodyIsKeptAsWritten) {
  // Blanks at the ends of its lines included: the server keeps them so.
  TASEParse p("CREATE PROCEDURE p AS  \nSELECT 1   \n  RETURN\nGO\nCREATE VIEW v AS SELECT 1 AS a  \n  FROM t");
  EXPECT_EQ(p.Errors(), Lines{});
  const TDbObj* prc = p.Model.GetProcedure("P");
  ASSERT_NE(prc, nullptr);
  // A procedure's body starts with its AS, while the view's body below starts after it. The line
  // break before GO belongs to neither the body nor the next batch.
  EXPECT_EQ(ReplaceAll(prc->Body, "\r\n", "\n"), "AS  \nSELECT 1   \n  RETURN");
  const TDbObj* v = p.Model.GetView("V");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(ReplaceAll(v->Body, "\r\n", "\n"), "SELECT 1 AS a  \n  FROM t");
}

TEST(ASEBodyTest, AColumnUsesItsUserType) {
  TASEParse p("EXEC sp_addtype ssn, 'varchar(11)'\nGO\nCREATE TABLE t (a ssn)");
  EXPECT_EQ(p.Errors(), Lines{});
  const TFldData* a = p.Column("T", "A");
  ASSERT_NE(a, nullptr);
  // Bodies record no dependencies, but a column declared with a user type does: it must point to
  // the very domain object that sp_addtype put into the model.
  EXPECT_TRUE(Uses(*a, p.Domain("SSN")));
}

// ---- Stored texts of a catalogue

TEST(ASEObjTextTest, ACheckTakesItsBodyFromItsStoredText) {
  // Text is what the catalogue stores for the constraint, and Body is the bracketed condition
  // expected from it, without the CONSTRAINT and CHECK words or blanks outside the brackets.
  struct Case {
    const char* Text;
    const char* Body;
  };
  const Case cases[] = {
      {"CONSTRAINT c CHECK (a > 0)", "(a > 0)"},
      {"CHECK (a in ('x', 'y') and (b > 1))", "(a in ('x', 'y') and (b > 1))"},
      {"CONSTRAINT c\r\n  CHECK   (a > 0)  ", "(a > 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // No script is read here; the parser is used only for its ParseObjText on a constraint built
    // by hand.
    TASEParse p;
    p.Parser.Objs = &p.Model;
    TCtrData check(&p.Model);
    // The type is set before parsing because the same call treats a check and a default
    // differently: a check's body comes from Text, while the default further down has its Body
    // rewritten in place.
    check.SetctType(ctCheck);
    check.Text = c.Text;
    // The whole column list goes in as a single entry, so that the later check can tell whether
    // parsing left it alone or broke it into two names.
    check.Flds.Add("[a], [b]");
    p.Parser.ParseObjText(&check);
    EXPECT_EQ(check.Body, c.Body);
    EXPECT_EQ(check.Flds.Names(), Lines{"[a], [b]"});  // not split
    EXPECT_EQ(p.Errors(), Lines{});
  }
  TASEParse p;
  TCtrData def(&p.Model);
  def.SetctType(ctDefault);
  def.Body = "((0))";
  p.Parser.ParseObjText(&def);
  // One pair of brackets is taken off and the inner one stays: "((0))" becomes "(0)", not "0".
  EXPECT_EQ(def.Body, "(0)");
}

TEST(ASENameTest, NamesKeepTheirCaseWhenTheOptionSaysSo) {
  // The second argument turns the folding off, so the lookups below must use the exact case of the
  // script; by default this table would be found as "MYTAB".
  TASEParse p("CREATE TABLE MyTab (Col int)", true);
  EXPECT_EQ(p.Errors(), Lines{});
  ASSERT_NE(p.Table("MyTab"), nullptr);
  EXPECT_NE(p.Column("MyTab", "Col"), nullptr);
}

}  // namespace
}  // namespace qln::test
