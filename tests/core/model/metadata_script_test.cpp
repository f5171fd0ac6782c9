// The whole-database script and the one-table script of a model, the database
// node and the database-string splitter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/model/column_setups.h"
#include "core/model/constraint.h"
#include "core/model/conversion.h"
#include "core/model/database_obj.h"
#include "core/model/generator.h"
#include "core/model/key_builder.h"
#include "core/model/kind_builders.h"
#include "core/model/model_builder.h"
#include "core/model/objs.h"
#include "rtl/encoding.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using enum TConstraintType;
using enum TQLNProtocol;

// Runs the extraction that fills the model's own MetaData and hands back a copy, so a later run on
// the same model leaves earlier results intact. An entry is a whole statement with its terminator,
// often several lines long, or an empty spacer.
std::vector<std::string> Script(TObjs& m) {
  m.ExtractMetadata();
  return m.MetaData;
}

// Serves mainly as the failure message, so a broken order shows the whole script. The one-table
// test also searches this text, where the position of an entry does not matter.
std::string Joined(const std::vector<std::string>& lines) {
  return JoinLines(lines, "\n");
}

// The index of the first entry that begins with `head` (-1 when none).
int IndexOf(const std::vector<std::string>& lines, std::string_view head) {
  // Only the beginning is compared, so a short head also matches longer names: "CREATE VIEW V"
  // would find "CREATE VIEW V2". Pick object names that are not prefixes of one another within a
  // test.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].starts_with(head)) return static_cast<int>(i);
  // -1 lies below every real index, so "less than" holds for an absent left side while "greater
  // than" fails for it. That is why several tests assert that an index is at least 0 before they
  // compare positions.
  return -1;
}

// Collects the log lines for the life of the object.
struct TLogCapture {
  // The hook keeps a pointer to this object, so the capture must stay where it was built; copying
  // or moving it would leave the hook writing to the old one.
  TLogCapture() {
    SetLogNextLineProc([this](std::string_view line) { Lines.emplace_back(line); });
  }
  // The hook is cleared while Lines still exists, since members are destroyed after this body. It
  // is set to empty, not to what was installed before, so an outer capture would stop receiving
  // lines once an inner one ends.
  ~TLogCapture() { SetLogNextLineProc({}); }
  std::vector<std::string> Lines;
};

// A folder of this test, removed afterwards.
struct TScratchDir {
  // The path joins the process id and the name of the running test, so parallel test processes do
  // not share a folder. It has to be built inside a test body, because current_test_info() is null
  // elsewhere.
  TScratchDir()
      : Path((std::filesystem::temp_directory_path() /
              ("qln-metadata-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .string()) {
    // Clears what an aborted run with the same process id and test name may have left. The "out"
    // subfolder gives the tests a level to escape from: a file written one step above it still
    // lands in Path and goes away with it.
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path + "/out");
  }
  ~TScratchDir() { std::filesystem::remove_all(Path); }
  std::string Path;
};

// Directory iteration has no defined order, so the names are sorted by byte value to compare with
// a fixed list. Capitals therefore come before the underscore: "table_T" precedes "table__".
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One model is scripted twice, first with a table alone and then with two procedures, so the
// missing and the present terminator block come from the same setup.
TEST(MetadataScript, FirebirdProceduresSitInOneTerminatorBlock) {
  TModelBuilder b;
  AddTable(b.Objs(), "T", {"ID"});
  EXPECT_EQ(IndexOf(Script(b.Objs()), "SET TERM"), -1) << "no procedures, no SET TERM";

  AddProcedure(b.Objs(), "P", "BEGIN Y = X; SUSPEND; END", {"X"}, {"Y"});
  AddProcedure(b.Objs(), "Q", "BEGIN EXIT; END");
  const auto lines = Script(b.Objs());
  const int open = IndexOf(lines, "SET TERM ^ ;");
  const int close = IndexOf(lines, "SET TERM ; ^");
  ASSERT_GE(open, 0) << Joined(lines);
  ASSERT_GT(close, open);
  // Between the two SET TERM entries, each entry that is not a spacer must end with the caret on
  // its own line. The stubs and the bodies both pass this check, but only the ALTER PROCEDURE
  // entries are counted, hence 2 for P and Q.
  int bodies = 0;
  for (int i = open + 1; i < close; ++i) {
    if (lines[i].empty()) continue;
    EXPECT_TRUE(lines[i].ends_with("\r\n^")) << lines[i];
    if (lines[i].starts_with("ALTER PROCEDURE")) ++bodies;
  }
  EXPECT_EQ(bodies, 2) << Joined(lines);
  // The caret is in force only while the block is written; the model must have its own terminator
  // back afterwards, or the next script would end its statements with the wrong one.
  EXPECT_EQ(b.Objs().TermString, ";");
}

// The names are chosen against the alphabet: A_V reads B_V, and C_V reads Z_ROWS. Sorting by name
// would therefore fail, and only the links can give the expected order.
TEST(MetadataScript, ObjectsFollowWhatTheyUse) {
  TModelBuilder b;
  TObjs& m = b.Objs();
  AddTable(m, "T", {"ID"});
  TViwData& second = AddView(m, "B_V", "SELECT ID FROM T", {"ID"});
  // LinkDepend takes the user first and the used object second; the third argument narrows the
  // link to a column, here ID of B_V.
  m.LinkDepend(&AddView(m, "A_V", "SELECT ID FROM B_V", {"ID"}), &second, "ID");
  TPrcData& rows = AddProcedure(m, "Z_ROWS", "BEGIN N = 1; SUSPEND; END", {}, {"N"});
  m.LinkDepend(&AddView(m, "C_V", "SELECT N FROM Z_ROWS", {"N"}), &rows);
  const auto lines = Script(m);
  EXPECT_LT(IndexOf(lines, "CREATE VIEW B_V"), IndexOf(lines, "CREATE VIEW A_V")) << Joined(lines);
  // The procedure exists, empty, before the view that reads it; its body comes after the views.
  EXPECT_LT(IndexOf(lines, "CREATE PROCEDURE Z_ROWS"), IndexOf(lines, "CREATE VIEW C_V")) << Joined(lines);
  EXPECT_GT(IndexOf(lines, "ALTER PROCEDURE Z_ROWS"), IndexOf(lines, "CREATE VIEW C_V")) << Joined(lines);
}

// Whatever kind an object is, what it uses is written before it: a column
// computed by a procedure, a check reading a view, a view over a procedure.
TEST(MetadataScript, EveryKindFollowsWhatItUses) {
  TModelBuilder b;
  TObjs& m = b.Objs();
  TPrcData& rows = AddProcedure(m, "P_ROWS", "BEGIN N = 1; SUSPEND; END", {}, {"N"});
  TTblData& t = AddTable(m, "T", {"ID"});
  TFldData& computed = AddColumn(t, "C");
  computed.Body = "((SELECT N FROM P_ROWS))";
  // The link starts at the column, not at its table. The table test below passes only if the use
  // made by a column also holds back the CREATE TABLE that contains it.
  m.LinkDepend(&computed, &rows);
  TViwData& v = AddView(m, "V", "SELECT ID FROM T", {"ID"});
  m.LinkDepend(&v, &t);
  TCtrData& check = AddConstraint(m, ctCheck, "CK_T", "T");
  check.Body = "(ID IN (SELECT ID FROM V))";
  // This closes a chain in which CK_T reads V and V reads T. The check cannot be part of CREATE
  // TABLE T, because the view it needs does not exist until the table does, so it has to arrive
  // later as ALTER TABLE.
  m.LinkDepend(&check, &v);
  const auto lines = Script(m);
  const int stub = IndexOf(lines, "CREATE PROCEDURE P_ROWS");
  const int table = IndexOf(lines, "CREATE TABLE T");
  ASSERT_GE(stub, 0) << Joined(lines);
  EXPECT_LT(stub, table) << Joined(lines);
  // The early stub sits in a terminator block of its own, closed before the table.
  EXPECT_EQ(lines[IndexOf(lines, "SET TERM ^ ;")], "SET TERM ^ ;\r\n");
  // IndexOf returns the first closing entry, which belongs to the stub's block. The body of P_ROWS
  // comes after the table in a later block, so this does not look at the last close.
  EXPECT_LT(IndexOf(lines, "SET TERM ; ^"), table) << Joined(lines);
  EXPECT_LT(IndexOf(lines, "CREATE VIEW V"), IndexOf(lines, "ALTER TABLE T ADD CONSTRAINT CK_T")) << Joined(lines);
  EXPECT_GT(IndexOf(lines, "ALTER PROCEDURE P_ROWS"), table) << Joined(lines);
  // Each object once.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("CREATE VIEW V"); }), 1);
  // Every block that opens is closed.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SET TERM ^ ;\r\n"), std::count(lines.begin(), lines.end(), "SET TERM ; ^\r\n"));
}

// The kinds only some dialects have are written too, each after what it names.
TEST(MetadataScript, PostgreSQLOperatorsClassesConversionsAndRulesAreWritten) {
  TModelBuilder b(dbPostgreSQL);
  TObjs& m = b.Objs();
  AddTable(m, "Orders", {"id"}).SetSchema("public");
  AddPGRule(m, "r_ins", "public", "Orders", "new.id < 0");
  TOprData& op = AddOperator(m, "<<<", "integer", "integer", "int_lt");
  op.SetOwnUser("app");
  TOpcData& opc = AddOperatorClass(m, "c1", "integer", "btree");
  opc.AddOperator(1, "<<<", "integer", "integer");
  opc.SetOwnUser("app");
  m.LinkDepend(&opc, &op);
  // The function is filed after the operator and the operator class that depend on it. Filing
  // order alone would put it last; the links must bring it first: int_lt, then <<<, then c1.
  TPrcData& fn = AddProcedure(m, "int_lt", "SELECT $1 < $2", {"a", "b"});
  fn.SetSchema("public");
  fn.Func = true;
  m.LinkDepend(&op, &fn);
  auto cnv = std::make_unique<TCnvData>(&m);
  cnv->SetObjName("my_conv");
  cnv->SetSchema("public");
  cnv->ForSource = "LATIN1";
  cnv->ToDest = "UTF8";
  cnv->ConvFunc = "int_lt";
  // AddObj takes ownership and returns the filed object, which is the one to link; the local
  // pointer is empty after the move.
  m.LinkDepend(m.AddObj(std::move(cnv)), &fn);
  const auto lines = Script(m);
  const int function = IndexOf(lines, "CREATE FUNCTION");
  const int oper = IndexOf(lines, "CREATE OPERATOR public.<<<");
  const int opclass = IndexOf(lines, "CREATE OPERATOR CLASS");
  ASSERT_GE(function, 0) << Joined(lines);
  EXPECT_LT(function, oper) << Joined(lines);
  EXPECT_LT(oper, opclass) << Joined(lines);
  EXPECT_LT(function, IndexOf(lines, "CREATE CONVERSION public.my_conv")) << Joined(lines);
  // The rule has no explicit link, only its schema and table name. "Greater than" also fails when
  // the rule is absent, as -1 can never exceed the table's index. The table name is quoted because
  // of its capital letter.
  EXPECT_GT(IndexOf(lines, "CREATE RULE r_ins AS ON INSERT TO public.\"Orders\""), IndexOf(lines, "CREATE TABLE"))
      << Joined(lines);
  EXPECT_GE(IndexOf(lines, "ALTER OPERATOR public.<<<(integer, integer) OWNER TO app;"), 0) << Joined(lines);
  EXPECT_GE(IndexOf(lines, "ALTER OPERATOR CLASS public.c1 USING btree OWNER TO app;"), 0) << Joined(lines);
}

// A PostgreSQL script replays as a dump does: a sequence before the table
// whose default reads it and owned by its column once that exists, a
// function before the view that calls it, bodies unchecked until they run.
TEST(MetadataScript, PostgreSQLSequencesAndFunctionsComeBeforeTheirReaders) {
  // No dependency link is made in this test. The sequence, the function and the view must fall
  // into place without one, although the default and the view mention their sources only in text.
  TModelBuilder b(dbPostgreSQL);
  TObjs& m = b.Objs();
  TTblData& t = AddTable(m, "t", {"id"});
  t.SetSchema("public");
  t.Flds.front()->SetDefValue("nextval('public.t_seq'::regclass)");
  auto seq = std::make_unique<TGnrData>(&m);
  seq->SetObjName("t_seq");
  seq->SetSchema("public");
  seq->OwnedBy = "public.t.id";
  m.AddObj(std::move(seq));
  AddView(m, "v", "SELECT f() AS x", {"x"}).SetSchema("public");
  TPrcData& fn = AddProcedure(m, "f", "SELECT 1");
  fn.SetSchema("public");
  fn.Func = true;
  const auto lines = Script(m);
  const int create_seq = IndexOf(lines, "CREATE SEQUENCE public.t_seq");
  const int table = IndexOf(lines, "CREATE TABLE public.t");
  ASSERT_GE(create_seq, 0) << Joined(lines);
  EXPECT_LT(create_seq, table) << Joined(lines);
  // OWNED BY names a column, and the table is not there yet when the sequence is created. The
  // clause must be absent here and follow as an ALTER SEQUENCE after the table.
  EXPECT_EQ(lines[create_seq].find("OWNED BY"), std::string::npos) << lines[create_seq];
  EXPECT_GT(IndexOf(lines, "ALTER SEQUENCE public.t_seq OWNED BY public.t.id;"), table) << Joined(lines);
  EXPECT_LT(IndexOf(lines, "SET check_function_bodies = false;"), IndexOf(lines, "CREATE FUNCTION")) << Joined(lines);
  EXPECT_LT(IndexOf(lines, "CREATE FUNCTION"), IndexOf(lines, "CREATE VIEW")) << Joined(lines);
  // The model keeps its owner.
  EXPECT_EQ(static_cast<TGnrData*>(m.GetGenerator("public.t_seq"))->OwnedBy, "public.t.id");
}

// A rule or default left out of comparisons is still part of the database.
TEST(MetadataScript, MSSQLRulesAndBoundDefaultsAreWrittenQuoted) {
  TModelBuilder b(dbMSSQL);
  // The closing bracket inside the name is doubled, so A]B becomes [A]]B]. CompExclude is set on
  // the rule alone, which makes this entry the one that shows exclusion does not drop an object
  // from the script.
  AddRule(b.Objs(), "A]B", "@v > 0").CompExclude = true;
  AddDefault(b.Objs(), "D_ZERO", "0");
  const auto lines = Script(b.Objs());
  EXPECT_GE(IndexOf(lines, "CREATE RULE [A]]B] AS @v > 0\r\ngo"), 0) << Joined(lines);
  EXPECT_GE(IndexOf(lines, "CREATE DEFAULT [D_ZERO] AS 0\r\ngo"), 0) << Joined(lines);
}

TEST(MetadataScript, TerminatorAfterATrailingLineCommentGetsALineOfItsOwn) {
  TModelBuilder b;
  AddTable(b.Objs(), "T", {"ID"});
  // V ends in a line comment, so a semicolon on the same line would become part of it and the
  // statement would never end. W has the same two dashes inside a string literal, where the
  // terminator may follow directly.
  AddView(b.Objs(), "V", "SELECT ID FROM T -- all rows", {"ID"});
  AddView(b.Objs(), "W", "SELECT '--' AS ID FROM T", {"ID"});
  const auto lines = Script(b.Objs());
  EXPECT_TRUE(lines[IndexOf(lines, "CREATE VIEW V")].ends_with("-- all rows\r\n;")) << Joined(lines);
  EXPECT_TRUE(lines[IndexOf(lines, "CREATE VIEW W")].ends_with("FROM T;")) << "a -- inside a string is no comment";
}

TEST(MetadataScript, DescriptionsOfAScriptUseStatementsTheServerTakes) {
  struct TCase {
    TIBSQLServerVersionType Version;
    std::string_view Head;
  };
  // The same described table is scripted for each server version, with a fresh model each time so
  // that no option carries over from one case to the next.
  for (const TCase& c : {TCase{TIBSQLServerVersionType::st_Firebird_30, "COMMENT ON TABLE T IS"},
                         TCase{TIBSQLServerVersionType::st_Firebird_25, "COMMENT ON TABLE T IS"},
                         TCase{TIBSQLServerVersionType::st_InterBase_75, "DESCRIBE TABLE T"}}) {
    TModelBuilder b;
    b.Objs().IBServerOptions().SQLServerVersion = c.Version;
    AddTable(b.Objs(), "T", {"ID"}).Description = "rows";
    const auto lines = Script(b.Objs());
    EXPECT_GE(IndexOf(lines, c.Head), 0) << ToString(c.Version) << "\n" << Joined(lines);
    // The statement form used for the script must not leak into the comparison options: the mode
    // still reads udSysTables after COMMENT ON or DESCRIBE was written.
    EXPECT_EQ(b.Objs().IBServerOptions().IBCompareOptions().UpdateDescriptionMode,
              TUpdateDescriptionType::udSysTables);
  }
}

TEST(MetadataScript, WritingLeavesTheStatementListAlone) {
  TModelBuilder b(dbPostgreSQL);
  b.Exec.SetCurrentSchema("app");
  AddRole(b.Objs(), "r1");
  AddTable(b.Objs(), "t", {"id"}).SetSchema("public");
  // This overload appends to the caller's list. The entry placed here must stay at index 0, so
  // CREATE ROLE can be found at 1 at the earliest, and the model's own MetaData stays empty.
  std::vector<std::string> out{"-- before"};
  b.Objs().ExtractMetadata(out);
  EXPECT_EQ(b.Exec.CurrentSchema(), "app");
  EXPECT_EQ(b.Exec.StatementsCount(), 0);
  // The model must point at the builder's statement list again, with nothing added to it and its
  // current schema unchanged, since later code goes on writing through it.
  EXPECT_EQ(b.Objs().SQLExec(), &b.Exec);
  EXPECT_EQ(out.front(), "-- before");
  EXPECT_GE(IndexOf(out, "CREATE ROLE"), 1);
  EXPECT_TRUE(b.Objs().MetaData.empty());
}

TEST(MetadataScript, MSSQLStatesOnlyTheSettingsThatChange) {
  TModelBuilder b(dbMSSQL);
  // A wants QUOTED_IDENTIFIER ON and ANSI_NULLS OFF, B wants both ON. Starting from OFF and OFF, A
  // changes the first setting and B only the second, so one SET before each table is enough.
  TTblData& first = AddTable(b.Objs(), "A", {"ID"});
  first.MsQuotedIdent = true;
  first.MsAnsiNulls = false;
  TTblData& second = AddTable(b.Objs(), "B", {"ID"});
  second.MsQuotedIdent = true;
  second.MsAnsiNulls = true;
  const auto lines = Script(b.Objs());
  const int a = IndexOf(lines, "CREATE TABLE A");
  const int bt = IndexOf(lines, "CREATE TABLE B");
  ASSERT_GE(a, 1) << Joined(lines);
  // The header states both OFF; the first table needs only QUOTED_IDENTIFIER changed.
  EXPECT_EQ(lines[0], "SET QUOTED_IDENTIFIER OFF\r\ngo\r\n") << Joined(lines);
  EXPECT_EQ(lines[1], "SET ANSI_NULLS OFF\r\ngo\r\n") << Joined(lines);
  EXPECT_EQ(lines[a - 1], "SET QUOTED_IDENTIFIER ON\r\ngo\r\n") << Joined(lines);
  // Between the two header entries and the one SET before A there may be only spacers, which
  // proves that ANSI_NULLS was not stated a second time. The assertion that a is at least 1 keeps
  // the index a - 1 valid.
  for (int i = 2; i < a - 1; ++i) EXPECT_EQ(lines[i], "") << Joined(lines);
  EXPECT_EQ(lines[bt - 1], "SET ANSI_NULLS ON\r\ngo\r\n") << Joined(lines);
}

TEST(MetadataScript, HeaderNamesTheDatabaseQuoted) {
  TModelBuilder ms(dbMSSQL);
  // Quoting doubles the character that would end the name: the bracket in my]db gives [my]]db]
  // here, and the apostrophe in the password below gives 'a''b'.
  ms.Objs().ConnectionOptions().DatabaseName = "my]db";
  EXPECT_EQ(Script(ms.Objs()).front(), "USE [my]]db]\r\ngo\r\n");

  TModelBuilder fb;
  fb.Objs().ConnectionOptions().DatabaseName = "/db/x.fdb";
  fb.Objs().ConnectionOptions().UserName = "SYSDBA";
  fb.Objs().ConnectionOptions().Password = "a'b";
  const auto lines = Script(fb.Objs());
  EXPECT_EQ(lines[IndexOf(lines, "CREATE DATABASE")],
            "CREATE DATABASE '/db/x.fdb'\r\n USER 'SYSDBA' PASSWORD 'a''b';\r\n");
}

// The ASE header: what is known of the database as comments, then a script
// that makes the database afresh with its options.
TEST(MetadataScript, ASEHeaderRebuildsTheDatabaseWithItsOptions) {
  TModelBuilder b(dbSybaseASE);
  TObjs& m = b.Objs();
  m.ConnectionOptions().DatabaseName = "my shop";
  TASEDatabaseOptions& ase = m.ASEServerOptions().ASEDatabaseOptions();
  ase.ServerVersion = "Adaptive Server Enterprise/12.5";
  ase.DbOwner = "sa";
  // The options are included as read only, then ddl in tran, but expected the other way round
  // below, so the output order does not follow the order of the calls.
  ase.ASEDBOptions.Include(TASEDBOption::asedboReadOnly).Include(TASEDBOption::asedboDdlInTran);
  std::vector<std::string> header;
  // The header is written here by a direct call, so the test sets the batch terminator itself.
  // Each expected statement then ends in "\r\ngo\r\n", while the comment lines and the blank one
  // carry no terminator.
  m.TermString = "\r\ngo";
  m.ExtractScriptHeader(header);
  // The order matters to the server: a database in use cannot be dropped, so the script moves to
  // master before the drop, and it returns to the new database before the checkpoint that follows
  // the option changes.
  const std::vector<std::string> expected = {
      "-- Adaptive Server Enterprise/12.5",
      "-- Database: my shop",
      "-- Owner   : sa",
      "",
      "use [my shop]\r\ngo\r\n",
      "use master\r\ngo\r\n",
      "if exists( select 1 from master.dbo.sysdatabases where name = 'my shop')\r\n  drop database [my shop]\r\ngo\r\n",
      "create database [my shop]\r\ngo\r\n",
      "use [my shop]\r\ngo\r\n",
      "exec master.dbo.sp_dboption 'my shop', 'ddl in tran', True\r\ngo\r\n",
      "exec master.dbo.sp_dboption 'my shop', 'read only', True\r\ngo\r\n",
      "checkpoint\r\ngo\r\n",
  };
  EXPECT_EQ(header, expected) << Joined(header);

  // Without options: no sp_dboption and no checkpoint; without Connect: comments only.
  ase.ASEDBOptions = {};
  header.clear();
  m.ExtractScriptHeader(header);
  EXPECT_EQ(header.back(), "use [my shop]\r\ngo\r\n") << Joined(header);
  m.ScriptOptions().Connect = false;
  header.clear();
  m.ExtractScriptHeader(header);
  EXPECT_EQ(header.back(), "") << Joined(header);
  // The four entries are the three comment lines for version, name and owner, and the blank line
  // after them.
  EXPECT_EQ(header.size(), 4u) << Joined(header);
}

TEST(MetadataScript, PerObjectFilesStayInTheirFolder) {
  TScratchDir dir;
  TModelBuilder b;
  TObjs& m = b.Objs();
  m.MetadataSaveDir = dir.Path + "/out";
  AddTable(m, "T", {"ID"});
  // A name with path parts must not lead out of the folder. Each of the two dots and the slash
  // turns into an underscore, so ../x gives table____x_body.sql: one underscore after the kind and
  // three from the name.
  AddTable(m, "../x", {"ID"});
  AddProcedure(m, "P", "BEGIN EXIT; END");
  AddIndex(m, "I", "T", {"ID"});
  TLogCapture log;
  m.ExtractMetadata();
  EXPECT_EQ(FilesIn(m.MetadataSaveDir),
            (std::vector<std::string>{"index_I_body.sql", "procedure_P_body.sql", "procedure_P_header.sql",
                                      "table_T_body.sql", "table____x_body.sql"}));
  EXPECT_TRUE(log.Lines.empty()) << log.Lines.front();
  // UTF-16LE, no byte-order mark, no terminator.
  const auto bytes = ReadFileBytes(m.MetadataSaveDir + "/index_I_body.sql");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(DecodeText(*bytes, TextEncoding::Utf16LE), "CREATE INDEX I ON T(ID)");
}

TEST(MetadataScript, FileClashesAndUnwritableFoldersAreLogged) {
  TScratchDir dir;
  TModelBuilder b;
  TObjs& m = b.Objs();
  m.MetadataSaveDir = dir.Path + "/out";
  // Both names map to table_a_b_body.sql, since the slash becomes an underscore. The table filed
  // first gets the file, and the second is reported in a single log line instead of overwriting
  // it.
  AddTable(m, "a/b", {"ID"});
  AddTable(m, "a_b", {"ID"});
  {
    // The inner block ends this capture before the folder changes, so its count of one covers the
    // name clash alone and the later failures go to a capture of their own.
    TLogCapture log;
    m.ExtractMetadata();
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_NE(log.Lines[0].find("table_a_b_body.sql"), std::string::npos) << log.Lines[0];
    EXPECT_NE(log.Lines[0].find("not written"), std::string::npos) << log.Lines[0];
  }
  const auto bytes = ReadFileBytes(m.MetadataSaveDir + "/table_a_b_body.sql");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_NE(DecodeText(*bytes, TextEncoding::Utf16LE).find("a/b"), std::string::npos) << "the first one kept";

  // A "folder" that is a file: nothing can be written below it.
  m.MetadataSaveDir = dir.Path + "/out/table_a_b_body.sql";
  TLogCapture log;
  const auto lines = Script(m);
  EXPECT_FALSE(log.Lines.empty());
  // File errors affect only the files. The second table, whose file was refused above, must still
  // be in the script; its name is quoted because it is in lower case.
  EXPECT_GE(IndexOf(lines, "CREATE TABLE \"a_b\""), 0) << "the script is complete";
}

TEST(MetadataScript, ExtractTableFindsTheTableAndWhatBelongsToIt) {
  TModelBuilder b;
  TObjs& m = b.Objs();
  AddTable(m, "T", {"ID"});
  AddConstraint(m, ctPKey, "PK_T", "T", {"ID"});
  AddIndex(m, "IX_T", "T", {"ID"});
  AddTrigger(m, "T_BI", "T", 1, "AS\r\nBEGIN\r\nEND");
  std::vector<std::string> out;
  // The table is asked for as "t" and found as T, so the lookup ignores case here. Its key, index
  // and trigger are expected without any link, as they name the table only by text.
  m.ExtractTable(out, "t", TCmpObjSetType::All(), false);
  const std::string text = Joined(out);
  EXPECT_NE(text.find("CREATE TABLE T"), std::string::npos) << text;
  EXPECT_NE(text.find("ADD CONSTRAINT PK_T PRIMARY KEY"), std::string::npos) << text;
  EXPECT_NE(text.find("CREATE INDEX IX_T"), std::string::npos) << text;
  EXPECT_NE(text.find("CREATE TRIGGER T_BI"), std::string::npos) << text;
  EXPECT_GE(IndexOf(out, "SET TERM ; ^"), 0) << text;

  std::vector<std::string> missing;
  m.ExtractTable(missing, "X", TCmpObjSetType::All(), true);
  // A table that is not found yields exactly one entry, a SQL comment that repeats the requested
  // name, so the output can still be run as a script.
  EXPECT_EQ(missing, std::vector<std::string>{"/* Table \"X\" not found */"});
}

TEST(SplitIBDatabaseName, ReadsEachForm) {
  struct TCase {
    std::string_view Text;
    TQLNProtocol Protocol;
    std::string_view Host;
    std::string_view File;
  };
  // A colon ends a host only in the right place: one letter before it is a drive (C:\db), and
  // after a slash it belongs to the file name (odd:name.fdb). In srv:C:\db\x.fdb the first colon
  // splits and the second stays in the path. For the pipe form the host ends at the next
  // backslash, and the share remains part of the file.
  const TCase cases[] = {
      {"C:\\db\\x.fdb", ptLocal, "", "C:\\db\\x.fdb"},
      {"srv:C:\\db\\x.fdb", ptTCP, "srv", "C:\\db\\x.fdb"},
      {"\\\\srv\\share\\x.fdb", ptNamedPipe, "srv", "share\\x.fdb"},
      {"srv:/var/db/x.fdb", ptTCP, "srv", "/var/db/x.fdb"},
      {"/var/db/x.fdb", ptLocal, "", "/var/db/x.fdb"},
      {"/var/db/odd:name.fdb", ptLocal, "", "/var/db/odd:name.fdb"},
      {"srv@x.fdb", ptSPX, "srv", "x.fdb"},
  };
  for (const TCase& c : cases) {
    const TIBDatabaseName n = SplitIBDatabaseName(c.Text);
    EXPECT_EQ(n.Protocol, c.Protocol) << c.Text;
    EXPECT_EQ(n.HostName, c.Host) << c.Text;
    EXPECT_EQ(n.FileName, c.File) << c.Text;
  }
}

TEST(DataBaseObj, DefQuotesNameUserAndPassword) {
  TModelBuilder b;
  TDataBaseObj db(&b.Objs());
  // With no database name set, the caption falls back to a fixed word; once the name is known, the
  // caption is the path, as checked further down.
  EXPECT_EQ(db.Caption(), "Database");
  db.ConnectionOptions().DatabaseName = "/db/x.fdb";
  db.ConnectionOptions().UserName = "SYSDBA";
  db.ConnectionOptions().Password = "a'b";
  db.IBServerOptions().SQLDialect = 1;
  EXPECT_EQ(db.Def(), "CREATE DATABASE '/db/x.fdb'\r\nUSER 'SYSDBA' PASSWORD 'a''b';\r\n");
  // Dialect 3 and a character set add three parts to the plain statement: SET NAMES and SET SQL
  // DIALECT in front, and DEFAULT CHARACTER SET before the terminator. With dialect 1 and no
  // character set, none of them appears.
  db.IBServerOptions().SQLDialect = 3;
  db.IBServerOptions().SetDBCharSet("UTF8");
  EXPECT_EQ(db.Def(), "SET NAMES UTF8;\r\nSET SQL DIALECT 3;\r\nCREATE DATABASE '/db/x.fdb'\r\n"
                      "USER 'SYSDBA' PASSWORD 'a''b'  DEFAULT CHARACTER SET UTF8;\r\n");
  EXPECT_EQ(db.Caption(), "/db/x.fdb");

  TModelBuilder pg(dbPostgreSQL);
  TDataBaseObj other(&pg.Objs());
  other.ConnectionOptions().DatabaseName = "x";
  // For a PostgreSQL model the definition is empty even though a name is set, so callers must be
  // ready for a database node without a statement.
  EXPECT_EQ(other.Def(), "");
}

}  // namespace
}  // namespace qln::test
