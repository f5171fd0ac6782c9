/*
 * Drives the statement list of a SQL script through its public calls: adding statements, captions,
 * descriptions, commits and reconnects, index access, reports and script loading. Add turns a text
 * into a TStatement that belongs to the list, picks its terminator from the dialect, lets
 * OnStatementAdd refuse it and counts its lines. Comments, commits and reconnects end up as
 * ordinary entries of the same list. Loading decodes the bytes of a file or stream, splits them
 * into lines and hands them to LoadScript, which a test subclass catches.
 */
#include "core/script/sql_exec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/model_builder.h"
#include "core/script/plain_sql_exec.h"
#include "rtl/encoding.h"
#include "rtl/hooks.h"

namespace qln {
namespace {

using enum TStatType;
using enum TDbOperation;
using enum TDbObject;
using enum TDatabaseType;

// ---- Add and terminators

struct TermCase {
  TDatabaseType Db;
  TStatType Typ;
  std::string_view Term;      // given
  std::string_view Expected;  // stored
};

TEST(SQLExecAdd, TerminatorComesFromTheDialectUnlessGiven) {
  // An empty Term asks for the dialect's own: GO on a separate line for MSSQL, lower-case go for
  // both Sybase dialects and a semicolon for the other two. A given terminator is stored
  // unchanged, even for a comment.
  const TermCase cases[] = {
      {dbMSSQL, stStatement, "", "\r\nGO\r\n"},
      {dbMSSQL, stStatement, "^", "^"},  // inside a SET TERM block
      {dbSybaseASA, stStatement, "", "\r\ngo\r\n"},
      {dbSybaseASE, stProcedure, "", "\r\ngo\r\n"},
      {dbInterBase, stStatement, "", ";\r\n"},
      {dbAbstract, stSet, "", ";\r\n"},
      {dbMSSQL, stComment, "", ""},  // a comment has no terminator of its own
      {dbMSSQL, stComment, "\r\n", "\r\n"},
  };
  for (const TermCase& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.Db)) + " " + std::string(ToString(c.Typ)) + " '" +
                 std::string(c.Term) + "'");
    TPlainSQLExec exec(c.Db);
    TStatement* st = exec.Add("X", c.Typ, "", dboUnknown, odbUnknown, "", c.Term);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->Term, c.Expected);
  }
}

TEST(SQLExecAdd, FillsTheStatementAndCountsLines) {
  TPlainSQLExec exec;
  TStatement* st =
      exec.Add("CREATE TABLE T1 (\r\n  A INTEGER\n)\r\n", stStatement, "T1", dboTable, odbCreate, "OWN");
  ASSERT_NE(st, nullptr);
  // The text is split at \r\n and at a bare \n alike, and its final line break adds no empty
  // fourth line, so Len is 3.
  EXPECT_EQ(st->Text, (std::vector<std::string>{"CREATE TABLE T1 (", "  A INTEGER", ")"}));
  EXPECT_EQ(st->Len, 3);
  EXPECT_EQ(st->ObjName, "T1");
  EXPECT_EQ(st->OwnName, "OWN");
  EXPECT_EQ(st->ObjType, dboTable);
  EXPECT_EQ(st->Operation, odbCreate);
  EXPECT_EQ(st->SQLExec(), &exec);
  EXPECT_EQ(exec.LineCount(), 4);  // its lines and the separator line
  EXPECT_EQ(exec.StatementsCount(), 1);
}

TEST(SQLExecAdd, EmptyTextIsRefusedExceptForAComment) {
  TPlainSQLExec exec(dbMSSQL);
  // A refused text gives null and leaves the list as it was, so a caller must check the result
  // before using it.
  EXPECT_EQ(exec.Add("", stStatement), nullptr);
  EXPECT_EQ(exec.StatementsCount(), 0);

  TStatement* st = exec.Add("", stComment);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->Len, 0);
  EXPECT_TRUE(st->Text.empty());
  EXPECT_EQ(st->Term, "");
  // The empty comment has no lines of its own; the one counted here is the separator line.
  EXPECT_EQ(exec.LineCount(), 1);
}

TEST(SQLExecAdd, OnStatementAddCanRefuse) {
  TPlainSQLExec exec;
  std::vector<std::string> offered;
  // The handler gets the statement with its name already filled in, so it can decide by name.
  // After a refusal Add returns null and the totals cover A alone: one line plus the separator,
  // which gives 2.
  exec.OnStatementAdd = [&](TStatement* st, bool& Accept) {
    offered.push_back(st->ObjName);
    Accept = st->ObjName != "NO";
  };
  EXPECT_NE(exec.Add("CREATE TABLE A (X INTEGER)", stStatement, "A"), nullptr);
  EXPECT_EQ(exec.Add("CREATE TABLE NO (X INTEGER)", stStatement, "NO"), nullptr);
  EXPECT_EQ(offered, (std::vector<std::string>{"A", "NO"}));
  EXPECT_EQ(exec.StatementsCount(), 1);
  EXPECT_EQ(exec.LineCount(), 2);

  // A refused DROP TABLE must not mark the list as an update script or add to its line count, so
  // both depend on the handler's answer.
  TPlainSQLExec vetoing;
  vetoing.OnStatementAdd = [](TStatement*, bool& Accept) { Accept = false; };
  EXPECT_EQ(vetoing.Add("DROP TABLE T", stStatement, "T"), nullptr);
  EXPECT_FALSE(vetoing.IsUpdateScript());
  EXPECT_EQ(vetoing.LineCount(), 0);
}

TEST(SQLExecAdd, OnStatementCreateMaySupplyTheStatement) {
  class TTaggedStatement : public TStatement {
   public:
    using TStatement::TStatement;
  };
  TPlainSQLExec exec;
  // The handler passes its own object out through the reference. Add uses and returns that same
  // object, which the cast below proves by its dynamic type.
  exec.OnStatementCreate = [&exec](TObject*, TStatement*& st) { st = new TTaggedStatement(&exec); };
  TStatement* st = exec.Add("SELECT 1", stSelect);
  EXPECT_NE(dynamic_cast<TTaggedStatement*>(st), nullptr);
}

TEST(SQLExecAdd, OnlyStatementsThatChangeTheDatabaseMakeAnUpdateScript) {
  TPlainSQLExec exec;
  // Comments, session settings, connections and commits leave the flag false. The first
  // description raises it, and Clear lowers it again together with the counts.
  exec.AddComment("/* header */");
  exec.Add("SET AUTODDL ON", stSet);
  exec.Add("CONNECT 'x'", stConnect);
  exec.Add("SET NAMES WIN1252", stSetNames);
  exec.Add_Commit();
  EXPECT_FALSE(exec.IsUpdateScript());
  exec.Add("COMMENT ON TABLE T IS 'x'", stDescription, "T", dboTable, odbDescription);
  EXPECT_TRUE(exec.IsUpdateScript());
  exec.Clear();
  EXPECT_FALSE(exec.IsUpdateScript());
  EXPECT_EQ(exec.StatementsCount(), 0);
  EXPECT_EQ(exec.LineCount(), 0);

  for (TStatType t : {stStatement, stExecuteBlock, stProcedure, stTrigger, stInsert, stUpdate, stDelete}) {
    // Each type gets a new list, because the flag stays up once one statement has raised it.
    TPlainSQLExec one;
    one.Add("X", t);
    EXPECT_TRUE(one.IsUpdateScript()) << ToString(t);
  }
}

// A text the model wrote is a comment, an EXECUTE BLOCK or a plain statement:
// a comment alone must never reach the server as a statement.
TEST(DDLStatementType, TellsCommentsAndBlocksFromStatements) {
  // Leading comments and blanks are skipped, then the first words decide. EXECUTE BLOCK is
  // recognised in lower case and across a line break, but the two words need a gap: EXECUTEBLOCK
  // is a plain statement. If nothing is left, even after an unclosed comment, the text counts as a
  // comment. A comment after the statement changes nothing.
  const std::pair<std::string_view, TStatType> cases[] = {
      {"/* drop constraint: ALTER TABLE T ADD CHECK(A > 0) */\r\n", stComment},
      {"/* Drop: X (TDbObj) */\r\n/* two */  \r\n-- and a line\r\n", stComment},
      {"", stComment},
      {"/* unclosed", stComment},
      {"/* drop */\r\nALTER TABLE T DROP CONSTRAINT C", stStatement},
      {"/* drop */\r\nexecute\r\n  block AS BEGIN END", stExecuteBlock},
      {"EXECUTE PROCEDURE P", stStatement},
      {"EXECUTEBLOCK", stStatement},
      {"DROP TABLE T /* gone */", stStatement},
  };
  for (const auto& [text, type] : cases) EXPECT_EQ(DDLStatementType(text), type) << text;
}

// ---- Captions

TEST(StatementCaption, NamesObjectAndOperation) {
  TPlainSQLExec exec;
  EXPECT_EQ(exec.Add("DROP TABLE T1", stStatement, "T1", dboTable, odbDrop)->Caption(), "T1: drop");
  EXPECT_EQ(exec.Add("ALTER PROCEDURE P", stProcedure, "P", dboProcedure, odbEmpty)->Caption(),
            "P: empty body");
  // A column's statement always reads as a change of its table.
  EXPECT_EQ(exec.Add("ALTER TABLE T DROP F", stStatement, "F", dboField, odbDrop, "T")->Caption(),
            "T (F): alter");
  // Settings and commits are added without an object name here, so the caption falls back to the
  // statement's own line.
  EXPECT_EQ(exec.Add("SET AUTODDL ON", stSet, "", dboUnknown, odbSet)->Caption(), "SET AUTODDL ON");
  EXPECT_EQ(exec.Add("COMMIT", stStatement, "", dboUnknown, odbCommit)->Caption(), "COMMIT");
  // A comment without object name shows its first line.
  TStatement* c = exec.Add("/* Create Table... */\r\nmore", stComment);
  EXPECT_EQ(c->Caption(), "/* Create Table... */");
  // With neither a name nor a first line the caption is empty, so Caption must not assume that
  // Text has an entry.
  EXPECT_EQ(exec.Add("", stComment)->Caption(), "");
}

TEST(StatementCaption, ASettingShowsItsLineAndAConnectionItsDatabase) {
  const struct {
    const char* Text;
    TStatType Typ;
    const char* ObjName;
    TDbObject Kind;
    const char* Expected;
  } cases[] = {
      // A setting is named by its value ("3"): its line says what it sets.
      {"SET SQL DIALECT 3", stSqlDialect, "3", dboUnknown, "SET SQL DIALECT 3"},
      {"SET NAMES WIN1252", stSetNames, "WIN1252", dboUnknown, "SET NAMES WIN1252"},
      {"SET STATISTICS INDEX IX_T1", stStatement, "IX_T1", dboIndex, "SET STATISTICS INDEX IX_T1"},
      // A connection keeps the database's name: its line carries the password.
      {"CONNECT 'db.fdb' USER 'SYSDBA' PASSWORD 'secret'", stConnect, "db.fdb", dboUnknown, "db.fdb"},
      {"CREATE DATABASE 'db.fdb' USER 'SYSDBA' PASSWORD 'secret'", stCreateDb, "db.fdb", dboUnknown,
       "db.fdb"},
  };
  for (const auto& c : cases) {
    TPlainSQLExec exec(dbInterBase);
    // All rows pass odbSet, so the operation cannot decide the caption. The type has to tell a
    // connection, which shows its name, from a setting, which shows its text.
    const TStatement* st = exec.Add(c.Text, c.Typ, c.ObjName, c.Kind, odbSet);
    ASSERT_NE(st, nullptr) << c.Text;
    EXPECT_EQ(st->Caption(), c.Expected) << c.Text;
  }
}

// ---- Description statements

// A column whose dialect writes a description statement.
class TDescribedField : public test::TTestField {
 public:
  using TTestField::TTestField;
  std::string DescriptionDef() const override { return "COMMENT ON COLUMN " + ObjName() + " IS 'x'"; }
};

TEST(SQLExecAddDescription, NamesTheOwnerOfAColumnOfATableViewOrRoutine) {
  test::TModelBuilder m;
  auto& t = m.Table("T");
  TDescribedField col(&m.Objs(), &t, "F");
  col.Description = "the f";
  TStatement* st = m.Exec.AddDescription(col);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->Typ, stDescription);
  EXPECT_EQ(st->Operation, odbDescription);
  EXPECT_EQ(st->ObjName, "F");
  EXPECT_EQ(st->OwnName, "T");
  EXPECT_EQ(st->Description, "the f");
  EXPECT_EQ(st->Term, ";\r\n");

  // A data type of a domain (no table, view or routine owner) names none.
  TDescribedField free_standing(&m.Objs(), nullptr, "G");
  // OwnName is filled with D, yet the statement's owner stays empty: without an owning table, view
  // or routine the field's OwnName is not used.
  free_standing.OwnName = "D";
  EXPECT_EQ(m.Exec.AddDescription(free_standing)->OwnName, "");
  // An object left out of the comparison has no description text: nothing is added.
  t.CompExclude = true;
  EXPECT_EQ(m.Exec.AddDescription(t), nullptr);
}

// ---- The plain list the engine makes for itself

TEST(PlainSQLExec, CommentsCommitsAndReconnects) {
  TPlainSQLExec ib(dbInterBase);
  // The name of a comment stays on one line: a bare line break as text gives the comment marks
  // with two blanks between them.
  TStatement* c = ib.AddComment("\r\n");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Typ, stComment);
  EXPECT_EQ(c->ObjName, "/*  */");
  EXPECT_EQ(c->Operation, odbComment);
  EXPECT_EQ(c->Term, "");

  ib.Add_Commit();
  TStatement* commit = ib.GetStatement(1);
  // The semicolon is part of the commit's text, while ObjName goes without it.
  EXPECT_EQ(commit->Text, std::vector<std::string>{"COMMIT WORK;"});
  EXPECT_EQ(commit->ObjName, "COMMIT WORK");
  EXPECT_EQ(commit->Typ, st_Commit);
  EXPECT_EQ(commit->Operation, odbCommit);

  ib.AddReConnect();  // UseRECONNECT is on by default
  EXPECT_EQ(ib.GetStatement(2)->Text, std::vector<std::string>{"RECONNECT"});
  EXPECT_EQ(ib.GetStatement(2)->Typ, stReconnect);

  ib.IBServerOptions().IBCompareOptions().UseRECONNECT = false;
  ib.AddReConnect();  // no database name: no CONNECT text, nothing added
  EXPECT_EQ(ib.StatementsCount(), 3);
  ib.ConnectionOptions().DatabaseName = "/db/a.fdb";
  ib.AddReConnect();
  // With RECONNECT switched off and a database name known, the reconnect point becomes a CONNECT,
  // stored as the fourth entry.
  ASSERT_EQ(ib.StatementsCount(), 4);
  EXPECT_EQ(ib.GetStatement(3)->Typ, stConnect);
  EXPECT_EQ(ib.GetStatement(3)->Text.front(), "CONNECT '/db/a.fdb'");

  // Firebird 3 shows committed metadata at once and its isql has no
  // RECONNECT: the point is a commit there, whichever way it is configured.
  for (bool use_reconnect : {true, false}) {
    TPlainSQLExec fb3(dbInterBase);
    fb3.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    fb3.IBServerOptions().IBCompareOptions().UseRECONNECT = use_reconnect;
    fb3.ConnectionOptions().DatabaseName = "/db/a.fdb";
    fb3.AddReConnect();
    ASSERT_EQ(fb3.StatementsCount(), 1);
    EXPECT_EQ(fb3.GetStatement(0)->Typ, st_Commit);
    EXPECT_EQ(fb3.GetStatement(0)->Text, std::vector<std::string>{"COMMIT WORK;"});
  }

  TPlainSQLExec asa(dbSybaseASA);
  asa.Add_Commit();
  // For ASA the go is a second line of the text itself, so this commit is two lines long.
  EXPECT_EQ(asa.GetStatement(0)->Text, (std::vector<std::string>{"Commit Work", "go"}));
  EXPECT_EQ(asa.GetStatement(0)->ObjName, "Commit Work");

  TPlainSQLExec ms(dbMSSQL);
  ms.AddReConnect();  // reconnect points exist on InterBase/Firebird only
  EXPECT_EQ(ms.StatementsCount(), 0);
}

TEST(PlainSQLExec, FactoryMakesThePlainListUntilAnotherIsInstalled) {
  EXPECT_NE(dynamic_cast<TPlainSQLExec*>(CreateDefaultSQLExec().get()), nullptr);
  class TOtherExec : public TCustomSQLExec {};
  SetSQLExecFactory([](TDatabaseType) { return std::make_unique<TOtherExec>(); });
  EXPECT_NE(dynamic_cast<TOtherExec*>(CreateDefaultSQLExec().get()), nullptr);
  // The installed factory outlives the call that sets it. The empty function brings the plain list
  // back; without it later callers would still get TOtherExec.
  SetSQLExecFactory({});
  EXPECT_NE(dynamic_cast<TPlainSQLExec*>(CreateDefaultSQLExec().get()), nullptr);
  // The list speaks the dialect it is made for.
  EXPECT_EQ(CreateDefaultSQLExec(dbInterBase)->DatabaseType(), dbInterBase);
}

// ---- Index access

class SQLExecListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : {"A", "B", "C"}) exec.Add(std::string("CREATE TABLE ") + n, stStatement, n);
  }
  // Joins the object names in list order, so the one-letter names show the whole order as a single
  // string, ABC at the start.
  std::string Names() const {
    std::string s;
    for (int i = 0; i < exec.StatementsCount(); ++i) s += exec.GetStatement(i)->ObjName;
    return s;
  }
  TPlainSQLExec exec;
};

TEST_F(SQLExecListTest, OutOfRangeIndexesChangeNothing) {
  EXPECT_EQ(exec.GetStatement(-1), nullptr);
  // The list holds three entries, so 3 is the first index past the end.
  EXPECT_EQ(exec.GetStatement(3), nullptr);
  EXPECT_FALSE(exec.Delete(3));
  EXPECT_FALSE(exec.Exchange(0, 3));
  auto st = std::make_unique<TStatement>(&exec);
  TStatement* raw = st.get();
  auto back = exec.SetStatement(7, std::move(st));
  EXPECT_EQ(back.get(), raw);  // handed back, not lost
  EXPECT_EQ(Names(), "ABC");
}

TEST_F(SQLExecListTest, ExchangeAndSetStatementMoveOwnership) {
  TStatement* a = exec.GetStatement(0);
  EXPECT_TRUE(exec.Exchange(0, 2));
  EXPECT_EQ(Names(), "CBA");
  // The pointer was taken before the swap and is still found: Exchange moves the statements'
  // positions, not their addresses.
  EXPECT_EQ(exec.IndexOf(a), 2);

  auto d = std::make_unique<TStatement>(&exec);
  d->ObjName = "D";
  std::unique_ptr<TStatement> old = exec.SetStatement(1, std::move(d));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->ObjName, "B");  // the caller owns the statement that stood there
  EXPECT_EQ(Names(), "CDA");
  // The replaced statement has left the list but is still alive, because old owns it until the end
  // of the test.
  EXPECT_EQ(exec.IndexOf(old.get()), -1);

  EXPECT_TRUE(exec.Delete(0));
  EXPECT_EQ(Names(), "DA");
  exec.SelectAll(true);
  EXPECT_TRUE(exec.GetStatement(0)->Select && exec.GetStatement(1)->Select);
}

// ---- Reports

TEST(SQLExecReports, ErrorsAndWarningsReachEventAndMessageList) {
  TPlainSQLExec exec;
  std::vector<std::string> errors, log;
  exec.OnErrorMessage = [&](TObject* sender, const std::string& t) {
    EXPECT_EQ(sender, &exec);
    errors.push_back(t);
  };
  exec.OnLogNextLine = [&](TObject*, const std::string& t) { log.push_back(t); };
  exec.DoMsgErr("bad", nullptr);
  exec.DoMsgWrn("odd", &exec);
  EXPECT_EQ(errors, std::vector<std::string>{"bad"});
  EXPECT_EQ(log, std::vector<std::string>{"Warning: odd"});
  // The warning is not counted as an error. The message list stores both reports, the warning
  // without the prefix that the log line carries.
  EXPECT_EQ(exec.Errors, 1);
  ASSERT_EQ(exec.MsgManager().Count(), 2u);
  EXPECT_EQ(exec.MsgManager().Messages(1).Msg, "odd");
  EXPECT_EQ(exec.MsgManager().Messages(1).Obj, &exec);
  // Running the script starts a new error count, so the error reported above is gone. With an
  // empty list the run returns true.
  EXPECT_TRUE(exec.ExecuteScript());
  EXPECT_EQ(exec.Errors, 0);
}

// ---- Loading script files

class TLoadingExec : public TPlainSQLExec {
 public:
  // Stores the lines it is given, so the loading tests can compare exactly what LoadFromFile and
  // LoadFromStream hand over.
  void LoadScript(const std::vector<std::string>& aScript) override { Loaded = aScript; }
  std::vector<std::string> Loaded;
};

class SQLExecLoadTest : public ::testing::Test {
 protected:
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::filesystem::path p = dir / name;
    // Binary mode writes the encoded bytes and the \r\n as they are; text mode may translate line
    // ends on some platforms.
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return p.string();
  }
  void SetUp() override {
    // The test name keeps the directories of these tests apart, so TearDown can remove the whole
    // tree without touching another test's files.
    dir = std::filesystem::temp_directory_path() /
          ("qln_sql_exec_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  TLoadingExec exec;
};

TEST_F(SQLExecLoadTest, DecodesByByteOrderMarkElseWindows1252) {
  // The ü and the € have different bytes in each of the three encodings, so decoding with the
  // wrong one changes the loaded line.
  const std::string text = "SELECT 'Zürich €' FROM T;\r\nGO";  // UTF-8
  const std::vector<std::string> lines = {"SELECT 'Zürich €' FROM T;", "GO"};
  struct FileCase {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"utf8.sql", "\xEF\xBB\xBF" + text},
      {"utf16.sql", "\xFF\xFE" + EncodeText(text, TextEncoding::Utf16LE)},
      {"ansi.sql", EncodeText(text, TextEncoding::Windows1252)},  // ü = FC, € = 80
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string path = WriteFile(c.Name, c.Bytes);
    exec.LoadFromFile(path);
    EXPECT_EQ(exec.Loaded, lines);
    EXPECT_EQ(exec.ScriptFileName(), path);
  }
}

TEST_F(SQLExecLoadTest, MissingFileIsReported) {
  std::vector<std::string> errors;
  exec.OnErrorMessage = [&](TObject*, const std::string& t) { errors.push_back(t); };
  std::string path = (dir / "none.sql").string();
  exec.LoadFromFile(path);
  EXPECT_EQ(errors, std::vector<std::string>{"File not found: " + path});
  EXPECT_EQ(exec.Errors, 1);
  // A failed load records no file name and hands no lines to LoadScript; the error count and the
  // event are its sole traces here.
  EXPECT_EQ(exec.ScriptFileName(), "");
  EXPECT_TRUE(exec.Loaded.empty());
}

TEST_F(SQLExecLoadTest, StreamsLoadLikeFiles) {
  std::istringstream in(
      "\xEF\xBB\xBF"
      "A\r\nB\n");
  exec.LoadFromStream(in);
  // The byte order mark is gone, \r\n and \n both end a line, and the final break adds no empty
  // line.
  EXPECT_EQ(exec.Loaded, (std::vector<std::string>{"A", "B"}));
}

TEST_F(SQLExecLoadTest, OnLoadScriptSuppliesTheLines) {
  exec.OnLoadScript = [](TObject*, const std::string& name, std::vector<std::string>& script, bool& Loaded) {
    script = {"-- from " + name};
    Loaded = false;  // not consulted
  };
  // The handler is enough to load a name that was never written to disk, and that name is recorded
  // as for a real file.
  exec.LoadFromFile("virtual.sql");
  EXPECT_EQ(exec.Loaded, std::vector<std::string>{"-- from virtual.sql"});
  EXPECT_EQ(exec.ScriptFileName(), "virtual.sql");
}

}  // namespace
}  // namespace qln
