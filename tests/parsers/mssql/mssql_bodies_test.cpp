// T-SQL bodies read as statements: which forms pass, which errors name
// their line and column, what a body records when its objects come later in
// the script, and that statements in a body leave the model alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/domain.h"
#include "core/model/procedure.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "parsers/mssql/mssql_parse.h"

namespace qln::test {
namespace {

using Lines = std::vector<std::string>;

// Gives bare names, without the schema, in the order the links were recorded. Repeated links are
// not merged, so a link recorded twice shows up as a repeated name.
Lines UsedObjectNames(const TDbObj& aObj) {
  Lines used;
  for (const auto& link : aObj.UseOf()) used.push_back(link->Obj->ObjName());
  return used;
}

// ---- Statement forms

struct TFormCase {
  // This becomes the last part of the gtest name, so it must be unique and made of letters and
  // digits.
  const char* Name;
  const char* Body;       // a procedure's statements, after "CREATE PROCEDURE p AS\n"
  const char* Error;      // the one error expected, or "" for none
  int Line = 0, Col = 0;  // where it is reported: the line (the body starts on line 2) and the
                          // column after the symbol
};

// Holds no state; it just gives TEST_P its parameter type.
class TSqlBodyFormTest : public ::testing::TestWithParam<TFormCase> {};

// Each form is wrapped in a procedure and followed by a second batch. The test then checks the
// messages, and that both the procedure and the table of the second batch reached the model,
// whether or not the body had an error.
TEST_P(TSqlBodyFormTest, ReadsAsStatements) {
  const TFormCase& c = GetParam();
  TMSParse p(std::string("CREATE PROCEDURE p AS\n") + c.Body + "\nGO\nCREATE TABLE after_it (a int)\nGO\n");
  const std::vector<TMSMessage> errors = p.Messages(TMsgType::mt_Err);
  if (std::string(c.Error).empty()) {
    EXPECT_TRUE(errors.empty()) << errors.front().Text << " at line " << errors.front().Line;
  } else {
    // The streamed text is built only if the count is not 1. A list that is not empty then holds
    // at least two errors, so errors[1] exists; it is the surplus one.
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[1].Text);
    EXPECT_EQ(errors[0].Text, c.Error);
    EXPECT_EQ(errors[0].Line, c.Line);
    // The column is taken from the first message of any type, so the expected error must also be
    // the first thing reported.
    const TMsgData& m = p.Parser.MsgManager().Messages().front();
    EXPECT_EQ(m.PosX, c.Col);
  }
  EXPECT_TRUE(p.Warnings().empty()) << p.Warnings().front();
  // The body ended at its batch: the next batch is read as it should be.
  EXPECT_NE(p.Table("DBO.AFTER_IT"), nullptr);
  // An error inside the body does not cost the procedure its place in the model.
  EXPECT_NE(p.Model.GetProcedure("DBO.P"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    TSql, TSqlBodyFormTest,
    ::testing::Values(
        TFormCase{"TryAndCatchAreTwoBlocks",
                  "BEGIN TRY\n  SELECT 1/0\nEND TRY\nBEGIN CATCH\n  SELECT ERROR_MESSAGE()\nEND CATCH", ""},
        TFormCase{"BeginWithoutEnd", "BEGIN\n  SELECT 1", "Must be: END", 4, 3},  // at GO
        TFormCase{"ForXmlForms",
                  "SELECT * FROM t FOR XML AUTO\nSELECT * FROM t FOR XML RAW('r'), TYPE\n"
                  "SELECT * FROM t FOR XML PATH(''), ROOT('x')\nSELECT 1 AS Tag FROM t FOR XML EXPLICIT\n"
                  "SELECT * FROM t FOR XML RAW, ELEMENTS XSINIL\nSELECT a FROM t FOR JSON PATH",
                  ""},
        TFormCase{"QueryHints", "SELECT * FROM t OPTION (MERGE JOIN, MAXDOP 1)", ""},
        TFormCase{"UnknownQueryHint", "SELECT * FROM t\nOPTION (FOO)", "Unknown <query_hint>", 3, 12},
        TFormCase{"Raiserror", "RAISERROR('x', 16, 1) WITH NOWAIT\nRAISERROR 50001 'old style'", ""},
        TFormCase{"MethodAfterAFactor",
                  "DECLARE @x xml\nSELECT @x.value('(/r)[1]', 'int'), "
                  "(SELECT a FROM t FOR XML PATH(''), TYPE).value('.', 'nvarchar(max)')",
                  ""},
        TFormCase{"ProceduralStatements",
                  "DECLARE @i int = 0, @s nvarchar(20), @t TABLE (a int PRIMARY KEY)\n"
                  "SET NOCOUNT ON\nSET @i += 1\n"
                  "WHILE @i < 10 BEGIN SET @i = @i + 1; IF @i = 5 BREAK ELSE CONTINUE END\n"
                  "IF EXISTS (SELECT 1 FROM t WHERE a IS NOT NULL) PRINT 'yes' ELSE PRINT 'no'\n"
                  "BEGIN TRAN; SAVE TRAN s1; ROLLBACK TRAN s1; COMMIT TRAN\n"
                  "WAITFOR DELAY '00:00:01'\nRETURN @i",
                  ""},
        TFormCase{"Cursors",
                  "DECLARE c CURSOR LOCAL FAST_FORWARD FOR SELECT a FROM t ORDER BY a\n"
                  "DECLARE d CURSOR FOR SELECT a FROM t FOR UPDATE OF a\n"
                  "OPEN c\nFETCH NEXT FROM c INTO @a\nWHILE @@FETCH_STATUS = 0 FETCH NEXT FROM c INTO @a\n"
                  "UPDATE t SET a = 1 WHERE CURRENT OF d\nCLOSE c\nDEALLOCATE c",
                  ""},
        TFormCase{"DataStatements",
                  "WITH c (a) AS (SELECT a FROM t UNION ALL SELECT a + 1 FROM c WHERE a < 3)\n"
                  "SELECT TOP (10) PERCENT a, COUNT(*) AS n, ROW_NUMBER() OVER (PARTITION BY a ORDER BY a DESC) r\n"
                  "  FROM c LEFT OUTER JOIN t x WITH (NOLOCK) ON x.a = c.a CROSS APPLY dbo.f(c.a) AS f\n"
                  "  WHERE c.a BETWEEN 1 AND 2 AND x.a NOT IN (1, 2) OR c.a LIKE '%a%' ESCAPE '!'\n"
                  "  GROUP BY a HAVING COUNT(*) > 1 ORDER BY 1 OFFSET 0 ROWS FETCH NEXT 5 ROWS ONLY;\n"
                  "INSERT INTO t (a) OUTPUT inserted.a INTO @log (a) VALUES (1), (2)\n"
                  "INSERT t DEFAULT VALUES\nINSERT t EXEC dbo.q 1\n"
                  "UPDATE x SET a += 1, @v = a = 2 FROM t x JOIN u ON u.a = x.a WHERE x.a > 0\n"
                  "DELETE TOP (5) FROM t OUTPUT deleted.* WHERE a = CASE WHEN 1 = 1 THEN 2 ELSE 3 END\n"
                  "MERGE t AS d USING (SELECT 1 AS a) AS s ON d.a = s.a\n"
                  "  WHEN MATCHED THEN UPDATE SET a = s.a WHEN NOT MATCHED BY TARGET THEN INSERT (a) VALUES (s.a)\n"
                  "  WHEN NOT MATCHED BY SOURCE THEN DELETE;\n"
                  "SELECT CAST(a AS varchar(10)) + CONVERT(varchar, GETDATE(), 112) COLLATE Latin1_General_CI_AS "
                  "FROM t\n"
                  "THROW 50000, 'no', 1",
                  ""},
        TFormCase{"ExecForms",
                  "EXEC p2\nEXEC @r = dbo.p2 @a = 1, @b = @c OUTPUT\nEXEC ('SELECT 1')\nEXECUTE sp_who\n"
                  "EXEC p2 DEFAULT, 'x'",
                  ""},
        TFormCase{"UnknownFactor", "SELECT 1 +\n  FROM t", "Unknown/Invalid factor in expression (FROM)", 3, 7},
        TFormCase{"UnknownTableSource", "SELECT * FROM\n  1", "Unknown <table-source> in FROM-clause", 3, 4},
        TFormCase{"IsWithoutNull", "SELECT 1 WHERE a IS 2", "Must be: NULL/DISTINCT FROM.", 2, 22},
        TFormCase{"UnknownStatementInABlock", "BEGIN\n  SELECT 1\n  ) END", "Unknown Statement: <)>", 4, 4}),
    [](const ::testing::TestParamInfo<TFormCase>& info) { return std::string(info.param.Name); });

// ---- Nesting

TEST(TSqlBodyNestingTest, NestingPastTheLimitIsReportedWithItsPosition) {
  // The parentheses are balanced, so depth is the one thing wrong with this query.
  const std::string deep = "SELECT " + std::string(1200, '(') + "1" + std::string(1200, ')');
  TMSParse p("CREATE VIEW v AS\n" + deep + "\nGO\nCREATE TABLE t (a int)\nGO\n");
  const std::vector<TMSMessage> errors = p.Messages(TMsgType::mt_Err);
  // Leaving hundreds of open levels must not add an error for each of them.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Text, "Nesting too deep.");
  EXPECT_EQ(errors[0].Line, 2);
  // SELECT and its space fill columns 1 to 7 and the parentheses follow from column 8, so a
  // position past 900 means that nearly 900 levels were accepted first. The check sets a lower
  // bound and does not pin the exact limit.
  EXPECT_GT(p.Parser.MsgManager().Messages().front().PosX, 900);
  // The batch after it is read.
  EXPECT_NE(p.Table("DBO.T"), nullptr);

  // The other side of the bound: 300 levels must pass without any error.
  const std::string fine = "SELECT " + std::string(300, '(') + "1" + std::string(300, ')');
  TMSParse q("CREATE VIEW v AS\n" + fine + "\nGO\n");
  EXPECT_TRUE(q.Errors().empty()) << q.Errors().front();
}

TEST(TSqlBodyNestingTest, DeepBlocksAndConditionsStopAtTheLimit) {
  std::string blocks;
  // Each round opens both an IF and a block, and none is closed, so the nesting comes from
  // statements here and not from an expression.
  for (int i = 0; i < 1100; ++i) blocks += "IF 1 = 1 BEGIN\n";
  TMSParse p("CREATE PROCEDURE p AS\n" + blocks + "\nGO\nCREATE TABLE t (a int)\nGO\n");
  ASSERT_FALSE(p.Errors().empty());
  // Just the first error is compared, since the unclosed blocks may lead to more.
  EXPECT_EQ(p.Errors().front(), "Nesting too deep.");
  EXPECT_NE(p.Table("DBO.T"), nullptr);
}

// ---- Dependencies of objects defined later

TEST(TSqlBodyOrderTest, BodiesRecordWhatTheScriptDefinesAfterThem) {
  // The order is deliberate: v2, p and tr come before the view, function and tables they use, so
  // no name can be resolved at the moment its body is read. The links have to be made once the
  // whole script is known.
  TMSParse p(
      "CREATE VIEW v2 AS SELECT a FROM v1\nGO\n"
      "CREATE PROCEDURE p AS SELECT dbo.f(a) FROM t; EXEC p2\nGO\n"
      "CREATE TRIGGER tr ON t FOR INSERT AS INSERT INTO log SELECT a FROM inserted JOIN v1 ON 1 = 1\nGO\n"
      "CREATE VIEW v1 AS SELECT a FROM t\nGO\n"
      "CREATE FUNCTION f (@x int) RETURNS int AS BEGIN RETURN @x END\nGO\n"
      "CREATE TABLE t (a int)\nGO\nCREATE TABLE log (a int)\nGO\n");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  const TDbObj* v2 = p.Model.GetView("DBO.V2");
  const TDbObj* proc = p.Model.GetProcedure("DBO.P");
  const TDbObj* trigger = p.Model.GetTrigger("DBO.TR");
  ASSERT_NE(v2, nullptr);
  ASSERT_NE(proc, nullptr);
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(UsedObjectNames(*v2), Lines{"V1"});
  // Names come in the order the body mentions them. The called p2 is not defined in the script, so
  // it leaves neither a link nor an error.
  EXPECT_EQ(UsedObjectNames(*proc), (Lines{"F", "T"}));
  // The trigger reads v1 through its join. The other source, inserted, is the trigger's own row
  // set and needs no definition in the script.
  EXPECT_TRUE(Uses(*trigger, p.Model.GetView("DBO.V1")));
  EXPECT_FALSE(Uses(*trigger, p.Model.GetTable("DBO.LOG")));  // written, not read
  // A second run of the links records nothing twice.
  p.Parser.Link_Depend();
  // A link added again would show here as V1 twice, because UsedObjectNames keeps repeats.
  EXPECT_EQ(UsedObjectNames(*v2), Lines{"V1"});
}

// ---- Statements in a body

TEST(TSqlBodyEffectTest, StatementsInABodyChangeNothingInTheModel) {
  // Everything from AS to the next GO belongs to the trigger's body, including the SET. The OFF
  // set in a batch of its own stays in force after the trigger, so by T-SQL rules the quoted text
  // in the last batch is a string.
  TMSParse p(
      "CREATE TABLE t (a int)\nGO\nSET QUOTED_IDENTIFIER OFF\nGO\n"
      "CREATE TRIGGER tr ON t FOR INSERT AS\n"
      "  CREATE TABLE x (a int)\n  CREATE INDEX i ON x (a)\n  ALTER TABLE t ADD b int\n"
      "  EXEC sp_addtype u1, 'int'\n  GRANT SELECT ON t TO u\n  DROP TABLE t\n"
      "  EXEC sp_addextendedproperty N'MS_Description', N'x', N'SCHEMA', N'dbo', N'TABLE', N't'\n"
      "  SET QUOTED_IDENTIFIER ON\nGO\n"
      "SELECT \"text\" FROM t\nGO\n");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  EXPECT_TRUE(p.Warnings().empty()) << p.Warnings().front();
  // The body's DROP TABLE must not remove t. ASSERT guards the checks below, which dereference the
  // table.
  ASSERT_NE(p.Table("DBO.T"), nullptr);
  EXPECT_EQ(p.Table("DBO.X"), nullptr);
  EXPECT_EQ(p.Model.Idx.Count(), 0);
  // One column means that the ALTER TABLE in the body did not add b.
  EXPECT_EQ(p.Table("DBO.T")->Flds.size(), 1u);
  // A type made by sp_addtype would be counted among the domains.
  EXPECT_EQ(p.Model.Dmn.Count(), 0);
  EXPECT_EQ(p.Model.Gnt.Count(), 0);
  // The extended property names t, so if it were applied its text would land in this description.
  EXPECT_TRUE(p.Table("DBO.T")->Description.empty());
  // The trigger itself is recorded, as its CREATE stands outside any body.
  EXPECT_NE(p.Model.GetTrigger("DBO.TR"), nullptr);
}

TEST(TSqlBodyEffectTest, DefaultsAndComputedColumnsUseTheExpressionReaders) {
  // The defaults cover a CASE, a function call and a signed number; for them it is enough that no
  // error comes up.
  TMSParse p(
      "CREATE TABLE t (a int DEFAULT (CASE WHEN 1 = 1 THEN 2 ELSE 3 END), "
      "b AS CONVERT(varchar(10), a) + 'x', c datetime DEFAULT (getdate()), d int DEFAULT -1)\nGO\n");
  EXPECT_TRUE(p.Errors().empty()) << p.Errors().front();
  ASSERT_NE(p.Column("DBO.T", "B"), nullptr);
  // The text starts after AS and runs to the comma that separates the columns. The comma inside
  // CONVERT lies within parentheses and does not end it.
  EXPECT_EQ(p.Column("DBO.T", "B")->Body, "CONVERT(varchar(10), a) + 'x'");
}

// ---- The server's objects

TEST(TSqlServerObjectTest, LoginsUsersAndMessagingObjectsPassWithoutMessage) {
  TMSParse p(
      "CREATE LOGIN l WITH PASSWORD = 'x' MUST_CHANGE, CHECK_POLICY = OFF, DEFAULT_DATABASE = [master]\nGO\n"
      "CREATE LOGIN [dom\\u] FROM WINDOWS WITH DEFAULT_LANGUAGE = [us_english]\nGO\n"
      "ALTER LOGIN l DISABLE\nGO\n"
      "CREATE USER u FOR LOGIN l WITH DEFAULT_SCHEMA = dbo\nCREATE USER v WITHOUT LOGIN\nGO\n"
      "CREATE ASSEMBLY a AUTHORIZATION dbo FROM 'c:\\a.dll' WITH PERMISSION_SET = SAFE\nGO\n"
      "ALTER ASSEMBLY a DROP FILE ALL ADD FILE FROM 'c:\\b.dll'\nGO\n"
      "CREATE MESSAGE TYPE m VALIDATION = WELL_FORMED_XML\nGO\n"
      "CREATE CONTRACT c (m SENT BY INITIATOR, [DEFAULT] SENT BY ANY)\nGO\n"
      "CREATE QUEUE q WITH STATUS = ON, ACTIVATION (PROCEDURE_NAME = dbo.p, MAX_QUEUE_READERS = 1, "
      "EXECUTE AS SELF) ON [DEFAULT]\nGO\n"
      "CREATE SERVICE s ON QUEUE q (c)\nGO\n"
      "CREATE CERTIFICATE cert ENCRYPTION BY PASSWORD = 'p' WITH SUBJECT = 's', EXPIRY_DATE = '20300101'\nGO\n"
      "CREATE XML SCHEMA COLLECTION dbo.xc AS N'<xsd:schema/>'\nGO\n"
      "CREATE TABLE t (a int)\nGO\n");
  // The whole message list must be empty, so warnings count here as well as errors.
  EXPECT_TRUE(p.Parser.MsgManager().Messages().empty()) << p.Parser.MsgManager().Messages().front().Msg;
  EXPECT_NE(p.Table("DBO.T"), nullptr);
  // Of all these server objects the XML schema collection alone ends up among the domains, where a
  // flag tells it apart from an ordinary one.
  ASSERT_EQ(p.Model.Dmn.Count(), 1);
  const TDmnData* xc = p.Domain("DBO.XC");
  ASSERT_NE(xc, nullptr);
  EXPECT_TRUE(xc->XmlSchemaCollection());
  // The body is the content of the literal, without the N prefix and the quotes.
  EXPECT_EQ(xc->Body, "<xsd:schema/>");
}

TEST(TSqlServerObjectTest, MalformedServerStatementsNameWhatIsMissing) {
  // Each faulty statement has its own batch, so the parser can start afresh at every GO and one
  // error does not hide the next.
  TMSParse p("CREATE LOGIN l PASSWORD = 'x'\nGO\nCREATE USER u FOR ROLE r\nGO\nCREATE XML FOO\nGO\n");
  // One error per statement, in script order, each listing the words that could have stood there.
  // The first statement, for example, goes from the login name straight to PASSWORD, where WITH or
  // FROM has to come.
  EXPECT_EQ(p.Errors(), (Lines{"Must be: WITH / FROM", "Must be: LOGIN / CERTIFICATE / ASYMMETRIC KEY",
                               "Must be: SCHEMA COLLECTION / INDEX"}));
}

}  // namespace
}  // namespace qln::test
