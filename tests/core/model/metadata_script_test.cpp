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
#include "core/model/database_obj.h"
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

std::vector<std::string> Script(TObjs& m) {
  m.ExtractMetadata();
  return m.MetaData;
}

std::string Joined(const std::vector<std::string>& lines) {
  return JoinLines(lines, "\n");
}

// The index of the first entry that begins with `head` (-1 when none).
int IndexOf(const std::vector<std::string>& lines, std::string_view head) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].starts_with(head)) return static_cast<int>(i);
  return -1;
}

// Collects the log lines for the life of the object.
struct TLogCapture {
  TLogCapture() {
    SetLogNextLineProc([this](std::string_view line) { Lines.emplace_back(line); });
  }
  ~TLogCapture() { SetLogNextLineProc({}); }
  std::vector<std::string> Lines;
};

// A folder of this test, removed afterwards.
struct TScratchDir {
  TScratchDir()
      : Path((std::filesystem::temp_directory_path() /
              ("qln-metadata-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                 .string()) {
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path + "/out");
  }
  ~TScratchDir() { std::filesystem::remove_all(Path); }
  std::string Path;
};

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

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
  int bodies = 0;
  for (int i = open + 1; i < close; ++i) {
    if (lines[i].empty()) continue;
    EXPECT_TRUE(lines[i].ends_with("\r\n^")) << lines[i];
    if (lines[i].starts_with("ALTER PROCEDURE")) ++bodies;
  }
  EXPECT_EQ(bodies, 2) << Joined(lines);
  EXPECT_EQ(b.Objs().TermString, ";");
}

TEST(MetadataScript, ObjectsFollowWhatTheyUse) {
  TModelBuilder b;
  TObjs& m = b.Objs();
  AddTable(m, "T", {"ID"});
  TViwData& second = AddView(m, "B_V", "SELECT ID FROM T", {"ID"});
  m.LinkDepend(&AddView(m, "A_V", "SELECT ID FROM B_V", {"ID"}), &second, "ID");
  TPrcData& rows = AddProcedure(m, "Z_ROWS", "BEGIN N = 1; SUSPEND; END", {}, {"N"});
  m.LinkDepend(&AddView(m, "C_V", "SELECT N FROM Z_ROWS", {"N"}), &rows);
  const auto lines = Script(m);
  EXPECT_LT(IndexOf(lines, "CREATE VIEW B_V"), IndexOf(lines, "CREATE VIEW A_V")) << Joined(lines);
  // The procedure exists, empty, before the view that reads it; its body comes after the views.
  EXPECT_LT(IndexOf(lines, "CREATE PROCEDURE Z_ROWS"), IndexOf(lines, "CREATE VIEW C_V")) << Joined(lines);
  EXPECT_GT(IndexOf(lines, "ALTER PROCEDURE Z_ROWS"), IndexOf(lines, "CREATE VIEW C_V")) << Joined(lines);
}

TEST(MetadataScript, TerminatorAfterATrailingLineCommentGetsALineOfItsOwn) {
  TModelBuilder b;
  AddTable(b.Objs(), "T", {"ID"});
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
  for (const TCase& c : {TCase{TIBSQLServerVersionType::st_Firebird_30, "COMMENT ON TABLE T IS"},
                         TCase{TIBSQLServerVersionType::st_Firebird_25, "COMMENT ON TABLE T IS"},
                         TCase{TIBSQLServerVersionType::st_InterBase_75, "DESCRIBE TABLE T"}}) {
    TModelBuilder b;
    b.Objs().IBServerOptions().SQLServerVersion = c.Version;
    AddTable(b.Objs(), "T", {"ID"}).Description = "rows";
    const auto lines = Script(b.Objs());
    EXPECT_GE(IndexOf(lines, c.Head), 0) << ToString(c.Version) << "\n" << Joined(lines);
    EXPECT_EQ(b.Objs().IBServerOptions().IBCompareOptions().UpdateDescriptionMode,
              TUpdateDescriptionType::udSysTables);
  }
}

TEST(MetadataScript, WritingLeavesTheStatementListAlone) {
  TModelBuilder b(dbPostgreSQL);
  b.Exec.SetCurrentSchema("app");
  AddRole(b.Objs(), "r1");
  AddTable(b.Objs(), "t", {"id"}).SetSchema("public");
  std::vector<std::string> out{"-- before"};
  b.Objs().ExtractMetadata(out);
  EXPECT_EQ(b.Exec.CurrentSchema(), "app");
  EXPECT_EQ(b.Exec.StatementsCount(), 0);
  EXPECT_EQ(b.Objs().SQLExec(), &b.Exec);
  EXPECT_EQ(out.front(), "-- before");
  EXPECT_GE(IndexOf(out, "CREATE ROLE"), 1);
  EXPECT_TRUE(b.Objs().MetaData.empty());
}

TEST(MetadataScript, MSSQLStatesOnlyTheSettingsThatChange) {
  TModelBuilder b(dbMSSQL);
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
  for (int i = 2; i < a - 1; ++i) EXPECT_EQ(lines[i], "") << Joined(lines);
  EXPECT_EQ(lines[bt - 1], "SET ANSI_NULLS ON\r\ngo\r\n") << Joined(lines);
}

TEST(MetadataScript, HeaderNamesTheDatabaseQuoted) {
  TModelBuilder ms(dbMSSQL);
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

TEST(MetadataScript, PerObjectFilesStayInTheirFolder) {
  TScratchDir dir;
  TModelBuilder b;
  TObjs& m = b.Objs();
  m.MetadataSaveDir = dir.Path + "/out";
  AddTable(m, "T", {"ID"});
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
  AddTable(m, "a/b", {"ID"});
  AddTable(m, "a_b", {"ID"});
  {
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
  m.ExtractTable(out, "t", TCmpObjSetType::All(), false);
  const std::string text = Joined(out);
  EXPECT_NE(text.find("CREATE TABLE T"), std::string::npos) << text;
  EXPECT_NE(text.find("ADD CONSTRAINT PK_T PRIMARY KEY"), std::string::npos) << text;
  EXPECT_NE(text.find("CREATE INDEX IX_T"), std::string::npos) << text;
  EXPECT_NE(text.find("CREATE TRIGGER T_BI"), std::string::npos) << text;
  EXPECT_GE(IndexOf(out, "SET TERM ; ^"), 0) << text;

  std::vector<std::string> missing;
  m.ExtractTable(missing, "X", TCmpObjSetType::All(), true);
  EXPECT_EQ(missing, std::vector<std::string>{"/* Table \"X\" not found */"});
}

TEST(SplitIBDatabaseName, ReadsEachForm) {
  struct TCase {
    std::string_view Text;
    TQLNProtocol Protocol;
    std::string_view Host;
    std::string_view File;
  };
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
  EXPECT_EQ(db.Caption(), "Database");
  db.ConnectionOptions().DatabaseName = "/db/x.fdb";
  db.ConnectionOptions().UserName = "SYSDBA";
  db.ConnectionOptions().Password = "a'b";
  db.IBServerOptions().SQLDialect = 1;
  EXPECT_EQ(db.Def(), "CREATE DATABASE '/db/x.fdb'\r\nUSER 'SYSDBA' PASSWORD 'a''b';\r\n");
  db.IBServerOptions().SQLDialect = 3;
  db.IBServerOptions().SetDBCharSet("UTF8");
  EXPECT_EQ(db.Def(), "SET NAMES UTF8;\r\nSET SQL DIALECT 3;\r\nCREATE DATABASE '/db/x.fdb'\r\n"
                      "USER 'SYSDBA' PASSWORD 'a''b'  DEFAULT CHARACTER SET UTF8;\r\n");
  EXPECT_EQ(db.Caption(), "/db/x.fdb");

  TModelBuilder pg(dbPostgreSQL);
  TDataBaseObj other(&pg.Objs());
  other.ConnectionOptions().DatabaseName = "x";
  EXPECT_EQ(other.Def(), "");
}

}  // namespace
}  // namespace qln::test
