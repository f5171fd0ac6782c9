// The T-SQL parser as the access layer's start-up registers it: the script
// reader reads MS SQL scripts with it, the executor loads them batch by
// batch, and a model written as a whole-database script reads back as itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/exec/dialect_sql_exec.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/model_compare.h"
#include "access/readers/script_folder.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/script/statement.h"
#include "parsers/framework/custom_parser.h"
#include "parsers/mssql/mssql_parser.h"
#include "rtl/text.h"

namespace qln {
namespace {

using Lines = std::vector<std::string>;

// Writes small T-SQL scripts to files and checks what becomes of them in the model, in the message
// list and in an executor's statement list. In the fixture a reader fills the model of one shared
// holder, which the tests then query through Model(). Two tests need no files and hand their lines
// straight to an executor. The last three compare pairs of readers: they take the change script
// from master and target, read it after the target's own file, and expect the master's schema. The
// bridges have to be registered before a script is read or loaded.
class MSSQLScriptExtractTest : public ::testing::Test {
 protected:
  // The reader is a member, so it already exists when the bridges are registered here; the first
  // test still expects it to have a parser. The holder is declared before the reader and so
  // outlives it.
  void SetUp() override {
    RegisterStandardBridges();
    reader.Name = "MSReader";
    reader.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    reader.SetDBStructure(&holder);
  }
  TObjs& Model() { return *holder.Metadata(); }

  test::TScriptFolder dir;
  TDBStructure holder;
  TMSSQLScriptExtract reader;
  Lines errors;
};

TEST_F(MSSQLScriptExtractTest, ReadsScriptFilesWithTheTSqlParser) {
  ASSERT_NE(reader.Parser(), nullptr);
  EXPECT_EQ(reader.Parser()->ClassName(), "TMSSQLParser");
  // A column typed by a user type of a later file is linked to it once all
  // files are read, and once only.
  const std::string a = dir.Write("a.sql", "SET QUOTED_IDENTIFIER ON\nGO\nCREATE TABLE \"T\" (c udt)\nGO\n");
  // The last batch has no closing GO and must be read all the same, as the lookup of DBO.UDT below
  // depends on it.
  const std::string b = dir.Write("b.sql", "CREATE TABLE u (x int)\nGO\nEXEC sp_addtype udt, 'int'\n");
  // The order matters: with a.sql first, the type udt is still unknown when the column that uses
  // it is read.
  reader.SetScriptFileNames({a, b});
  ASSERT_TRUE(reader.ExtractDatabase()) << reader.MsgManager().ErrSummary();
  EXPECT_TRUE(errors.empty());
  const TTblData* t = dynamic_cast<const TTblData*>(Model().GetTable("DBO.T"));
  ASSERT_NE(t, nullptr);
  // Each file starts with QUOTED_IDENTIFIER off, as a new connection does.
  const auto* parser = dynamic_cast<const TMSSQLParser*>(reader.Parser());
  ASSERT_NE(parser, nullptr);
  // a.sql switches the option on and b.sql never mentions it, so False here shows that the setting
  // did not carry over from one file to the next.
  EXPECT_FALSE(parser->QuotedIdent());
  const TDbObj* udt = Model().GetDomain("DBO.UDT");
  ASSERT_NE(udt, nullptr);
  int links = 0;
  // Counts only the links that lead to the type: a column left unlinked gives 0, one linked both
  // while reading and at the end gives 2.
  for (const auto& link : t->FindFld("C")->UseOf()) links += link->Obj == udt ? 1 : 0;
  EXPECT_EQ(links, 1);
}

TEST_F(MSSQLScriptExtractTest, MessagesNameTheirFileAndLine) {
  const std::string a = dir.Write("a.sql", "CREATE TABLE t (a int)\nGO\n\nCREATE SEQUENCE s START WITH 1\n");
  const std::string b = dir.Write("b.sql", "CREATE TABLE u (a int, b %)\n");
  reader.SetScriptFileNames({a, b});
  EXPECT_FALSE(reader.ExtractDatabase());
  const TMsgManager& msgs = reader.MsgManager();
  ASSERT_EQ(msgs.Count(), 2u);
  EXPECT_EQ(msgs.Messages(0).MsgType, TMsgType::mt_Wrn);
  EXPECT_EQ(msgs.Messages(0).FileName, a);
  EXPECT_EQ(msgs.Messages(0).PosY, 4);
  EXPECT_EQ(msgs.Messages(1).MsgType, TMsgType::mt_Err);
  EXPECT_EQ(msgs.Messages(1).FileName, b);
  // The count starts again with each file; running on from the four lines of a.sql would give 5.
  EXPECT_EQ(msgs.Messages(1).PosY, 1);
  // The manager holds two messages but the handler is expected to be called once, so the two
  // counts must not be taken for each other.
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(MSSQLScriptExtractTest, DynamicSqlOfTheScriptReachesTheModel) {
  const std::string a = dir.Write(
      "a.sql",
      "EXEC sp_executesql N'CREATE TABLE t2 (a int)'\nGO\n"
      "CREATE PROCEDURE p AS EXEC sp_executesql N'CREATE TABLE t3 (a int)'\nGO\n"
      "CREATE DATABASE sales COLLATE Latin1_General_CI_AS\nGO\n");
  reader.SetScriptFileName(a);
  ASSERT_TRUE(reader.ExtractDatabase()) << reader.MsgManager().ErrSummary();
  // This sp_executesql stands in the script itself, so its text counts as part of the script and
  // the table is created.
  EXPECT_NE(Model().GetTable("DBO.T2"), nullptr);
  EXPECT_EQ(Model().GetTable("DBO.T3"), nullptr);  // runs when the procedure runs
  // The collation is written in mixed case and kept in upper case, like the unquoted names.
  EXPECT_EQ(Model().MSSQLServerOptions().Collation, "LATIN1_GENERAL_CI_AS");
}

TEST(MSSQLLoadScriptTest, CreateDatabaseNamesTheExecutorsDatabase) {
  RegisterStandardBridges();
  TMSSQLExec exec;
  exec.OnErrorMessage = [](TObject*, const std::string&) {};
  // No connection is given to the executor, so the database name checked below can come only from
  // the script's text.
  exec.LoadScript({"CREATE DATABASE sales", "GO", "CREATE TABLE t (a int)", "GO"});
  EXPECT_EQ(exec.MsgManager().ErrCount(), 0) << exec.MsgManager().ErrSummary();
  EXPECT_EQ(exec.ConnectionOptions().DatabaseName, "SALES");
}

TEST(MSSQLLoadScriptTest, TheExecutorLoadsOneStatementPerBatch) {
  RegisterStandardBridges();
  TMSSQLExec exec;
  exec.Name = "Exec";
  Lines log;
  exec.OnLogNextLine = [&](TObject*, const std::string& t) { log.push_back(t); };
  exec.OnErrorMessage = [](TObject*, const std::string&) {};
  // Seven lines with three separators give three statements. The two INSERTs have no GO between
  // them and stay one statement of two lines; "go" in lower case with trailing blanks separates as
  // well, and no separator ends up in a statement's text.
  exec.LoadScript({"CREATE TABLE t (a int)", "GO", "INSERT INTO t VALUES (1)", "INSERT INTO t VALUES (2)",
                   "go  ", "CREATE INDEX i ON t (a)", "GO"});
  EXPECT_EQ(exec.MsgManager().ErrCount(), 0) << exec.MsgManager().ErrSummary();
  ASSERT_EQ(exec.StatementsCount(), 3);
  EXPECT_EQ(exec.GetStatement(0)->Text, Lines{"CREATE TABLE t (a int)"});
  EXPECT_EQ(exec.GetStatement(1)->Text, (Lines{"INSERT INTO t VALUES (1)", "INSERT INTO t VALUES (2)"}));
  EXPECT_EQ(exec.GetStatement(2)->ObjType, TDbObject::dboIndex);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "Script loaded: 3 statements");
}

// ---- A model read back from its whole-database script

constexpr const char* kFixture =
    "EXEC sp_addtype udt, 'varchar(10)', 'NOT NULL'\nGO\n"
    "CREATE TYPE dbo.ut FROM nvarchar(20) NULL\nGO\n"
    "CREATE RULE r1 AS @v > 0\nGO\n"
    "CREATE DEFAULT d1 AS 0\nGO\n"
    "CREATE TABLE dbo.u (id int NOT NULL PRIMARY KEY, code udt, name ut NULL, stamp timestamp)\nGO\n"
    "CREATE SCHEMA s2 AUTHORIZATION dbo\nGO\n"
    "CREATE TABLE s2.w (k int NOT NULL CONSTRAINT pk_w PRIMARY KEY NONCLUSTERED, x xml NULL,\n"
    "  m money DEFAULT 0 CONSTRAINT ck_m CHECK (m >= 0))\nGO\n"
    "CREATE TABLE dbo.t (id int IDENTITY(0,0) NOT NULL CONSTRAINT pk PRIMARY KEY CLUSTERED, a int DEFAULT "
    "((0)),\n"
    "  b int UNIQUE, s AS a * 2 PERSISTED, f FLOAT(10), g FLOAT(30), n NVARCHAR(MAX), v VARBINARY, c CHAR,\n"
    "  d datetime2(3), r int REFERENCES u(id) ON DELETE SET NULL, CHECK (a > 0), FOREIGN KEY (b) REFERENCES "
    "s2.w (k),\n"
    "  e decimal(10, 2) NOT NULL CONSTRAINT df_e DEFAULT 1.5, gid uniqueidentifier ROWGUIDCOL DEFAULT "
    "newid())\nGO\n"
    "CREATE UNIQUE NONCLUSTERED INDEX i ON dbo.t (a, b DESC) INCLUDE (c) WITH (FILLFACTOR = 80, PAD_INDEX = "
    "ON) "
    "ON [PRIMARY]\nGO\n"
    "CREATE CLUSTERED INDEX ix_code ON dbo.u (code)\nGO\n"
    "CREATE PRIMARY XML INDEX px ON s2.w (x)\nGO\n"
    "CREATE XML INDEX sx ON s2.w (x) USING XML INDEX px FOR PATH\nGO\n"
    "EXEC sp_bindrule 'r1', 'udt'\nGO\n";

// Routines, views on them, a trigger and grants over the fixture's tables.
constexpr const char* kFixtureCode =
    "CREATE FUNCTION dbo.twice (@v int) RETURNS int AS BEGIN RETURN @v * 2 END\nGO\n"
    "CREATE VIEW dbo.vt (id, a2) AS SELECT id, dbo.twice(a) FROM dbo.t\nGO\n"
    "CREATE VIEW dbo.vvt WITH SCHEMABINDING AS SELECT id FROM dbo.vt\nGO\n"
    "CREATE PROCEDURE dbo.get_t @id int, @n int = 5 OUTPUT WITH RECOMPILE AS\n"
    "  SELECT dbo.twice(a) FROM dbo.t WHERE id = @id\nGO\n"
    "CREATE TRIGGER dbo.t_ins ON dbo.t AFTER INSERT, UPDATE NOT FOR REPLICATION AS\n"
    "BEGIN\n  UPDATE dbo.u SET code = 'x' WHERE id IN (SELECT r FROM inserted)\nEND\nGO\n"
    "GRANT SELECT ON dbo.vt TO guest WITH GRANT OPTION\nGO\n"
    "GRANT EXECUTE ON dbo.get_t TO public\nGO\n";

TEST_F(MSSQLScriptExtractTest, AWholeDatabaseScriptReadsBackAsItsModel) {
  const std::string fixture = dir.Write("fixture.sql", std::string(kFixture) + kFixtureCode);
  reader.SetScriptFileName(fixture);
  ASSERT_TRUE(reader.ExtractDatabase()) << reader.MsgManager().ErrSummary();
  Model().ExtractMetadata();
  // The text is copied out and saved before the second reader reads into the same holder.
  const std::string text = JoinLines(Model().MetaData, "\r\n");
  const std::string whole = dir.Write("whole.sql", text);

  TMSSQLScriptExtract again;
  again.SetDBStructure(&holder);
  again.SetScriptFileName(whole);
  ASSERT_TRUE(again.ExtractDatabase()) << again.MsgManager().ErrSummary() << "\n" << text;
  for (const TMsgData& m : again.MsgManager().Messages())
    EXPECT_NE(m.Msg.find("DATETIME2"), std::string::npos) << m.Msg << "\n"
                                                          << text;  // the fixture's one warning
  // These counts are taken after the second reading into a holder that was already filled, so they
  // also rule out objects piled on top of the first ones: the tables are u, w and t, three and not
  // six.
  EXPECT_EQ(Model().Tbl.Count(), 3);
  // The four are i, ix_code, px and sx; the indexes behind PRIMARY KEY and UNIQUE are not counted
  // here.
  EXPECT_EQ(Model().Idx.Count(), 4);
  // The types udt and ut; the rule r1 and the default d1 are not counted among them.
  EXPECT_EQ(Model().Dmn.Count(), 2);
  EXPECT_EQ(Model().Viw.Count(), 2);
  // The function twice is counted together with the procedure get_t.
  EXPECT_EQ(Model().Prc.Count(), 2);
  EXPECT_EQ(Model().Trg.Count(), 1);
  EXPECT_EQ(Model().Gnt.Count(), 2);

  TMSSQLScriptExtract from_fixture, from_whole;
  from_fixture.SetScriptFileName(fixture);
  from_whole.SetScriptFileName(whole);
  // Compares the hand-written script with the generated one, which can show a lost column option
  // or key that the counts above would miss.
  test::ExpectOneSchemaEitherWay(from_fixture, from_whole, TDatabaseType::dbMSSQL);

  // The comparison sees a difference the script makes: a column less.
  const std::string smaller =
      dir.Write("smaller.sql", ReplaceAll(text, "STAMP TIMESTAMP NULL", "[X] INT NULL"));
  TMSSQLScriptExtract from_smaller;
  from_smaller.SetScriptFileName(smaller);
  const test::TCompareOutcome outcome =
      test::CompareReaders(from_fixture, from_smaller, TDatabaseType::dbMSSQL);
  EXPECT_TRUE(outcome.Errors.empty());
  // Were the replaced text not found in the script, smaller.sql would equal whole.sql and this
  // would fail, so the check also guards the wording of the replacement.
  EXPECT_FALSE(outcome.Changes.empty());
}

TEST_F(MSSQLScriptExtractTest, TheUpdateScriptReadAfterItsTargetGivesTheMaster) {
  // Either way round: the code over the tables created, then dropped.
  const std::string tables = dir.Write("tables.sql", kFixture);
  const std::string all = dir.Write("all.sql", std::string(kFixture) + kFixtureCode);
  // The first pass has to create the routines, views, trigger and grants, the second has to drop
  // them again; the tables are the same on both sides.
  for (const auto& [master, target] : {std::pair{all, tables}, std::pair{tables, all}}) {
    SCOPED_TRACE(master == all ? "adding the code" : "dropping the code");
    TMSSQLScriptExtract from_master, from_target;
    from_master.SetScriptFileName(master);
    from_target.SetScriptFileName(target);
    const test::TCompareOutcome outcome = test::CompareReaders(from_master, from_target, TDatabaseType::dbMSSQL);
    ASSERT_TRUE(outcome.Errors.empty()) << outcome.Errors.front();
    ASSERT_FALSE(outcome.Changes.empty());
    // Each change gets a batch of its own, since T-SQL wants CREATE VIEW, PROCEDURE, FUNCTION and
    // TRIGGER to be first in their batch. The join puts GO only between the changes, so the last
    // one is added by hand.
    const std::string update = dir.Write("update.sql", JoinLines(outcome.Changes, "\r\nGO\r\n") + "\r\nGO\r\n");
    TMSSQLScriptExtract wanted, updated;
    wanted.SetScriptFileName(master);
    // The target must come first: the update script drops or builds on objects that have to be in
    // the model by then.
    updated.SetScriptFileNames({target, update});
    test::ExpectOneSchemaEitherWay(wanted, updated, TDatabaseType::dbMSSQL);
  }
}

// The index of the first statement holding every word (compared upper-cased).
std::size_t StatementWith(const std::vector<std::string>& aScript, std::vector<std::string> aWords) {
  for (std::size_t i = 0; i < aScript.size(); ++i) {
    const std::string text = AsciiUpper(aScript[i]);
    bool all = true;
    // Only the statement is upper-cased, so the words must be passed in upper case. They match as
    // substrings, anywhere in the statement.
    for (const std::string& w : aWords) all = all && text.find(w) != std::string::npos;
    if (all) return i;
  }
  // The size stands for "not found"; callers must check for it before they use the result as a
  // position.
  return aScript.size();
}

TEST_F(MSSQLScriptExtractTest, CodeWrittenBeforeWhatItReadsIsCreatedAndDroppedInOrder) {
  // The code in the reverse order of what it reads, ahead of the tables.
  std::vector<std::string> batches;
  const std::string code = kFixtureCode;
  // The separator is four characters long, hence the step of 4. For "A\nGO\nB\nGO\n" it is found
  // at 1 and at 6, which gives "A" and "B"; text after the last separator would be dropped, but
  // kFixtureCode ends with one.
  for (std::size_t at = 0, end; (end = code.find("\nGO\n", at)) != std::string::npos; at = end + 4)
    batches.push_back(code.substr(at, end - at));
  std::string reversed;
  // The grants now come first and the function last, so each view stands before what it reads.
  for (auto it = batches.rbegin(); it != batches.rend(); ++it) reversed += *it + "\nGO\n";
  const std::string tables = dir.Write("tables.sql", kFixture);
  const std::string code_first = dir.Write("code_first.sql", reversed + kFixture);
  for (const bool adding : {true, false}) {
    SCOPED_TRACE(adding ? "adding the code" : "dropping the code");
    const std::string& master = adding ? code_first : tables;
    const std::string& target = adding ? tables : code_first;
    TMSSQLScriptExtract from_master, from_target;
    from_master.SetScriptFileName(master);
    from_target.SetScriptFileName(target);
    const test::TCompareOutcome outcome = test::CompareReaders(from_master, from_target, TDatabaseType::dbMSSQL);
    ASSERT_TRUE(outcome.Errors.empty()) << outcome.Errors.front();
    const std::vector<std::string>& script = outcome.Changes;
    const std::string verb = adding ? "CREATE " : "DROP ";
    const std::size_t twice = StatementWith(script, {verb + "FUNCTION", "TWICE"});
    const std::size_t vt = StatementWith(script, {verb + "VIEW", "DBO.VT"});
    const std::size_t vvt = StatementWith(script, {verb + "VIEW", "DBO.VVT"});
    // Without these checks a missing statement would pass for a late one: its index is the
    // script's size, which is greater than that of any statement found.
    ASSERT_LT(twice, script.size()) << JoinLines(script, "\n");
    ASSERT_LT(vt, script.size()) << JoinLines(script, "\n");
    ASSERT_LT(vvt, script.size()) << JoinLines(script, "\n");
    // A view comes after the function and the view it reads, and goes before them.
    if (adding) {
      EXPECT_LT(twice, vt) << JoinLines(script, "\n");
      // The CREATE of DBO.VVT also contains DBO.VT, which it reads. Were it written first, both
      // searches would stop at it and give the same index, and the strict comparison would still
      // fail.
      EXPECT_LT(vt, vvt) << JoinLines(script, "\n");
    } else {
      EXPECT_GT(twice, vt) << JoinLines(script, "\n");
      EXPECT_GT(vt, vvt) << JoinLines(script, "\n");
    }
    const std::string update = dir.Write("update.sql", JoinLines(script, "\r\nGO\r\n") + "\r\nGO\r\n");
    TMSSQLScriptExtract wanted, updated;
    wanted.SetScriptFileName(master);
    updated.SetScriptFileNames({target, update});
    SCOPED_TRACE(JoinLines(script, "\n"));
    // The positions above cover only the function and the two views; this comparison takes in the
    // procedure, the trigger and the grants too.
    test::ExpectOneSchemaEitherWay(wanted, updated, TDatabaseType::dbMSSQL);
  }
}

}  // namespace
}  // namespace qln
