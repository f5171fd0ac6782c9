// The T-SQL scanner, the name readers and the batch loop.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "parsers/framework/test_parsers.h"
#include "parsers/mssql/mssql_parse.h"
#include "parsers/mssql/tsql_family_cases.h"

namespace qln::test {
namespace {

using enum TMsgType;
using Lines = std::vector<std::string>;

// ---- Symbols

class TSqlScanTest : public ::testing::TestWithParam<TSqlScanCase> {};

// The quoting mode is set before the text, as it decides how double quotes are scanned. Besides
// giving the right symbols, a case must leave no message, so one that scans well but complains
// still fails.
TEST_P(TSqlScanTest, GivesTheSymbols) {
  const TSqlScanCase& c = GetParam();
  TMSSQLParser p(nullptr);
  p.OnErrorMessage = [](TObject*, const std::string&) {};
  p.SetQuotedIdent(c.QuotedIdent);
  p.SetText(c.Text);
  EXPECT_EQ(ScanAll(p), c.Symbols);
  // The streamed text is evaluated only when the check fails, that is, when there is a message 0
  // to show.
  EXPECT_EQ(p.MsgManager().Count(), 0u) << p.MsgManager().Messages(0).Msg;
}

// The case name becomes the end of the test name, so GoogleTest needs it unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(TSql, TSqlScanTest, ::testing::ValuesIn(TSqlScanCases()),
                         [](const ::testing::TestParamInfo<TSqlScanCase>& info) {
                           return std::string(info.param.Name);
                         });

// The flag describes the current symbol only: N'abc' sets it, and the plain 'x' after it must
// clear it.
TEST(TSqlScanTest, AUnicodeStringIsMarked) {
  TMSSQLParser p(nullptr);
  p.SetText("N'abc' 'x'");
  p.NextSymbol();
  EXPECT_TRUE(p.UnicodeStr);
  p.NextSymbol();
  EXPECT_FALSE(p.UnicodeStr);
}

TEST(TSqlScanTest, UnclosedBracketAndCommentNameWhereTheyBegin) {
  TMSParse p("CREATE TABLE t (a int)\nGO\nSELECT 1 /* open");
  EXPECT_EQ(
      p.Messages(mt_Err),
      (std::vector<TMSMessage>{{"Comment beginning at line 3, column 10 is never closed.", 3, mt_Err}}));
  EXPECT_NE(p.Table("DBO.T"), nullptr);
  // The open bracket takes in the rest of the text, so only the first error is pinned and others
  // may follow it.
  TMSParse q("CREATE TABLE [abc (a int)");
  ASSERT_FALSE(q.Errors().empty());
  EXPECT_EQ(q.Errors().front(), "Unterminated bracket Identifier");
  EXPECT_EQ(q.Messages(mt_Err).front().Line, 1);
}

// ---- Names

TEST(TSqlNameTest, PartsShiftAndTheOwnerIsDboByDefault) {
  struct Case {
    const char* Text;
    TDbObject Kind;
    Lines Parts;  // server, database, owner, object, column
  };
  // Parts are assigned from the right. For a table the last part is the object, for a field it is
  // the column, so t.c gives table T and column C. The empty part in db..tbl leaves the owner at
  // DBO, and a template parameter in angle brackets counts as one part, commas included.
  const Case cases[] = {
      {"db..tbl", TDbObject::dboTable, {"", "DB", "DBO", "TBL", ""}},
      {"tbl", TDbObject::dboTable, {"", "", "DBO", "TBL", ""}},
      {"srv.db.[Own].t", TDbObject::dboTable, {"SRV", "DB", "OWN", "T", ""}},
      {"t.c", TDbObject::dboField, {"", "", "DBO", "T", "C"}},
      {"s.t.c", TDbObject::dboField, {"", "", "S", "T", "C"}},
      {"<Schema_Name, sysname, dbo>.t",
       TDbObject::dboTable,
       {"", "", "<SCHEMA_NAME, SYSNAME, DBO>", "T", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TMSParse p;
    // No script was parsed, so the model is handed over here and the first symbol is fetched by
    // hand; ReadObjectName starts at the current symbol.
    p.Parser.Objs = &p.Model;
    p.Parser.SetText(c.Text);
    p.Parser.NextSymbol();
    p.Parser.ReadObjectName(c.Kind);
    EXPECT_EQ((Lines{p.Parser.IdentRplName, p.Parser.IdentDb_Name, p.Parser.IdentUsrName,
                     p.Parser.IdentObjName, p.Parser.IdentFldName}),
              c.Parts);
    EXPECT_TRUE(p.Errors().empty());
  }
}

// With case kept, the default schema is "dbo" in lower case too, so the key must be written that
// way.
TEST(TSqlNameTest, CaseSensitiveIdentifiersKeepTheCaseWritten) {
  TMSParse p("CREATE TABLE MyTab (Col int, [Other Col] int)", true);
  EXPECT_TRUE(p.Errors().empty());
  TTblData* t = p.Table("dbo.MyTab");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ObjName(), "MyTab");
  EXPECT_EQ(t->Schema(), "dbo");
  EXPECT_NE(t->FindFld("Col"), nullptr);
  EXPECT_NE(t->FindFld("Other Col"), nullptr);
}

// ---- Batches

class TSqlBatchTest : public ::testing::TestWithParam<TBatchCase> {};

// Line ends inside a batch are folded to "\n" before comparing, so the cases can be written with
// "\n" alone.
TEST_P(TSqlBatchTest, SplitsTheScriptIntoItsBatches) {
  const TBatchCase& c = GetParam();
  TMSParse p(c.Script);
  Lines texts;
  for (const TMSBatch& b : p.Batches) texts.push_back(ReplaceAll(b.Text, "\r\n", "\n"));
  EXPECT_EQ(texts, c.Batches);
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(TSql, TSqlBatchTest, ::testing::ValuesIn(TSqlBatchCases()),
                         [](const ::testing::TestParamInfo<TBatchCase>& info) {
                           return std::string(info.param.Name);
                         });

// GO in brackets or quotes is a name and must not split the batch. The SET comes in an earlier
// batch, so that double quotes already mark a name when table u is read.
TEST(TSqlBatchTest, ABracketedGoIsAColumn) {
  TMSParse p("CREATE TABLE t ([GO] int)\nGO\nSET QUOTED_IDENTIFIER ON\nGO\nCREATE TABLE u (\"GO\" int)");
  EXPECT_NE(p.Column("DBO.T", "GO"), nullptr);
  EXPECT_NE(p.Column("DBO.U", "GO"), nullptr);
}

// The first batch ends with an INSERT, so it is reported with unknown kind and operation and no
// name, although the table created before it is in the model. The second ends with CREATE TABLE
// and carries the name in upper case.
TEST(TSqlBatchTest, ABatchIsReportedWithItsLastStatement) {
  TMSParse p("CREATE TABLE t (a int); INSERT INTO t VALUES (1)\nGO\nCREATE TABLE u (a int)");
  ASSERT_EQ(p.Batches.size(), 2u);
  EXPECT_EQ(p.Batches[0].Text, "CREATE TABLE t (a int); INSERT INTO t VALUES (1)");
  EXPECT_EQ(p.Batches[0].ObjType, TDbObject::dboUnknown);
  EXPECT_EQ(p.Batches[0].Operation, TDbOperation::odbUnknown);
  EXPECT_EQ(p.Batches[0].ObjName, "");
  EXPECT_EQ(p.Batches[1].ObjType, TDbObject::dboTable);
  EXPECT_EQ(p.Batches[1].Operation, TDbOperation::odbCreate);
  EXPECT_EQ(p.Batches[1].ObjName, "U");
  EXPECT_NE(p.Table("DBO.T"), nullptr);
}

// The bad first word costs its own batch two messages, and reading takes up again after GO, so T
// still exists.
TEST(TSqlBatchTest, AWordThatBeginsNoStatementRecordsBothMessages) {
  TMSParse p("FROM t\nGO\nCREATE TABLE t (a int)");
  EXPECT_EQ(p.Messages(mt_Err),
            (std::vector<TMSMessage>{{"Unknown statement: FROM", 1, mt_Err},
                                     {"Missing / unknown: DDL-statement: FROM", 1, mt_Err}}));
  EXPECT_EQ(p.Events.size(), 1u);  // only the first error of a run fires the event
  EXPECT_NE(p.Table("DBO.T"), nullptr);
}

// The first batch holds valid settings only. Each of the three after it gives one error, and their
// order shows that a failure ends no more than its own batch.
TEST(TSqlBatchTest, SetStatements) {
  TMSParse p(
      "SET QUOTED_IDENTIFIER ON\nSET ANSI_NULLS ON\nSET NOCOUNT ON\nSET DATEFORMAT mdy\nSET TEXTSIZE 100\n"
      "SET IDENTITY_INSERT dbo.t ON\nSET TRANSACTION ISOLATION LEVEL READ COMMITTED\n"
      "SET XACT_ABORT ON\nSET LOCK_TIMEOUT -1\nSET @x = @y + 1\nSET BLOBFILE 'data.lob'\nGO\n"
      "SET NOCOUNT MAYBE\nGO\nSET TRANSACTION ISOLATION LEVEL CHAOS\nGO\nSET TABLE");
  EXPECT_TRUE(p.Parser.QuotedIdent());
  EXPECT_TRUE(p.Parser.AnsiNulls);
  EXPECT_EQ(p.Errors(),
            (Lines{"Must be: ON / OFF", "Unknown transaction isolation level", "Unknown SET-statement."}));
  ASSERT_FALSE(p.Batches.empty());
  // SET BLOBFILE is the last statement of the first batch, so it gives the batch its type, and the
  // file name without quotes serves as the object name.
  EXPECT_EQ(p.Batches[0].Type, TStatType::stSetBlobFile);
  EXPECT_EQ(p.Batches[0].ObjName, "data.lob");
}

// The script has no GO, so each statement must stop where the next begins. That includes the
// label, the PRINT of an expression and the procedure called without EXEC.
TEST(TSqlBatchTest, OneLineStatementsReadWithoutMessages) {
  TMSParse p(
      "USE pubs\nCHECKPOINT\nRECONFIGURE WITH OVERRIDE\nTRUNCATE TABLE db.dbo.t\nDUMP TRAN pubs WITH no_log\n"
      "COMMIT TRAN t1\nROLLBACK WORK\nSAVE TRAN s1\nOPEN c\nCLOSE GLOBAL c\nDEALLOCATE CURSOR c\nPRINT 'a' + "
      "'b'\n"
      "lbl:\nGOTO lbl\nREVERT WITH COOKIE = @c\nsp_configure 'show advanced', 1\nSHUTDOWN WITH NOWAIT");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  EXPECT_TRUE(p.Warnings().empty()) << p.Warnings().front();
}

TEST(TSqlBatchTest, ServerObjectsPassAndASystemProcedureIsNamed) {
  TMSParse p(
      "CREATE CERTIFICATE c WITH SUBJECT = 'x'\nGO\nCREATE LOGIN l WITH PASSWORD = 'x'\nGO\nCREATE USER u "
      "FOR LOGIN l\nGO\n"
      "IF 1 = 1 CREATE TABLE inner_t (a int)\nGO\nEXEC sp_addrolemember 'r', 'u'\nGO\n"
      "INSERT INTO t VALUES (1)\nGO\nCREATE TABLE t (a int)");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  // A system procedure may change rights or settings the model does not hold.
  EXPECT_EQ(
      p.Messages(mt_Wrn),
      (std::vector<TMSMessage>{{"Statement not read into the model: EXEC SP_ADDROLEMEMBER", 9, mt_Wrn}}));
  // Six GO lines part seven batches, and those that add nothing to the model are reported as well.
  EXPECT_EQ(p.Batches.size(), 7u);
  // A statement under IF in the script runs as the script does.
  EXPECT_NE(p.Table("DBO.INNER_T"), nullptr);
  EXPECT_NE(p.Table("DBO.T"), nullptr);
}

// The stray character costs one error but does not end its batch, so u on the next line is
// created. The single GO still gives two batches.
TEST(TSqlBatchTest, AnInvalidCharacterIsReportedAndReadingGoesOn) {
  TMSParse p("CREATE TABLE t (a int) ?\nCREATE TABLE u (a int)\nGO\nCREATE TABLE w (a int)");
  EXPECT_EQ(p.Errors(), Lines{"Invalid char in source text: \"?\"."});
  EXPECT_EQ(p.Batches.size(), 2u);
  EXPECT_NE(p.Table("DBO.U"), nullptr);
  EXPECT_NE(p.Table("DBO.W"), nullptr);
}

}  // namespace
}  // namespace qln::test
