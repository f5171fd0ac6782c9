// The program itself, started as a child process with no display, its
// settings and program folder in a folder of the test's own.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "access/fib/isql_database.h"
#include "access/live_env.h"
#include "app/core/alias_store.h"
#include "app/core/alias_tree.h"
#include "app/core/program_info.h"
#include "app/test_home.h"

namespace qln {
namespace {

struct TRun {
  int ExitCode = -1;
  std::string Out, Err;
};

class ProgramTest : public test::ProgramFolderTest {
 protected:
  // Runs a program in the test's folder, as a user would from a terminal.
  TRun Run(const char* program, const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", Folder() + "/config");
    env.insert("QLN_DATA_DIR", Folder() + "/data");
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(Folder());
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(120000));
    TRun run;
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput().toStdString();
    run.Err = process.readAllStandardError().toStdString();
    return run;
  }
  void Write(const QString& name, const std::string& text) {
    QFile f(PathOf(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
  }
  std::string Read(const QString& name) {
    QFile f(PathOf(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
  }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(ProgramTest, WithoutParametersItPrintsTheUsage) {
  const TRun run = Run(QLN_PROGRAM, {});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_TRUE(run.Out.starts_with("Compare databases.\n\nUsage:\n")) << run.Out;
  EXPECT_TRUE(Has(run.Out, "-r:FileName   - Result SQL-script filename\n"));
}

TEST_F(ProgramTest, AMissingMasterScriptEndsWithStatusTwoAndNoResult) {
  Write("t.sql", "TABLE T A;");
  const TRun run = Run(QLN_PROGRAM, {"none.sql", "t.sql", "out.sql"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_TRUE(Has(run.Err, "File not found (master script):\nnone.sql\n")) << run.Err;
  EXPECT_FALSE(QFile::exists(PathOf("out.sql")));
}

TEST_F(ProgramTest, AliasesComeFromTheAliasFileAndPasswordsStayHidden) {
  {
    // The alias file the child reads, written by the alias store.
    qputenv(kProgramFolderVariable, QFile::encodeName(Folder() + "/data"));
    TAliasTree tree;
    TDBInfoData alias;
    alias.ID = 1;
    alias.DbAlias = alias.Caption = "Prod";
    alias.DbPath = Folder().toStdString() + "/prod.fdb";
    alias.UserName = "SYSDBA";
    alias.Password = "Pw-9f3k";
    tree.Add(nullptr, alias);
    ASSERT_TRUE(QDir().mkpath(Folder() + "/data"));
    ASSERT_TRUE(TDbManager().SaveAliases(tree));
  }
  Write("m.sql", "TABLE T A;");
  TRun run = Run(QLN_PROGRAM, {"-m:m.sql", "-tdb:Nowhere"});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_TRUE(Has(run.Err, "Target database (alias): Nowhere not found.")) << run.Err;

  // The alias's database does not exist: the run fails and says why. (The
  // program with the stand-in parser carries the sanitizer settings that a
  // program opening Firebird needs.)
  run = Run(QLN_PROGRAM_WITH_TEST_PARSER, {"-m:m.sql", "-tdb:Prod", "-r:out.sql"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(Has(run.Out, "Extracting target database metadata: \"" + Folder().toStdString() + "/prod.fdb\"."));
  EXPECT_TRUE(Has(run.Err, "Error: TIBDBExtract.ExtractDatabase(): Cannot connect to database \"" +
                               Folder().toStdString() + "/prod.fdb\"."))
      << run.Err;
  EXPECT_FALSE(Has(run.Out + run.Err, "Pw-9f3k"));
  EXPECT_FALSE(QFile::exists(PathOf("out.sql")));
}

TEST_F(ProgramTest, AnAliasSideIsReadFromTheDatabaseCatalogue) {
  if (!test::IsqlAvailable()) {
    if (testing_live::RequireLive()) FAIL() << "isql-fb is not installed";
    GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
  }
  const std::string database = Folder().toStdString() + "/prod.fdb";
  Write("prod.sql", "create table T (A integer);\n");
  ASSERT_EQ(test::BuildDatabaseWithIsql(PathOf("prod.sql").toStdString(), database), "");
  {
    qputenv(kProgramFolderVariable, QFile::encodeName(Folder() + "/data"));
    TAliasTree tree;
    TDBInfoData alias;
    alias.ID = 1;
    alias.DbAlias = alias.Caption = "Prod";
    alias.DbPath = database;
    alias.UserName = "SYSDBA";
    alias.Password = "masterkey";
    tree.Add(nullptr, alias);
    ASSERT_TRUE(QDir().mkpath(Folder() + "/data"));
    ASSERT_TRUE(TDbManager().SaveAliases(tree));
  }
  Write("m.sql", "TABLE T A B;\n");
  const TRun run = Run(QLN_PROGRAM_WITH_TEST_PARSER, {"-m:m.sql", "-tdb:Prod", "-r:out.sql"});
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_TRUE(Has(run.Out, "Extracting tables...")) << run.Out;
  EXPECT_TRUE(Has(Read("out.sql"), "ALTER TABLE T ADD B INTEGER;")) << Read("out.sql");
}

TEST_F(ProgramTest, TwoScriptsCompareEndToEnd) {
  Write("master.sql", "TABLE T A B;\nTABLE U X;\n");
  Write("target.sql", "TABLE T A;\nTABLE U X;\n");

  TRun run = Run(QLN_PROGRAM_WITH_TEST_PARSER, {"master.sql", "target.sql", "result.sql"});
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_TRUE(Has(run.Out, "< Comparing finished! >")) << run.Out;
  EXPECT_TRUE(Has(run.Out, "Comparing: Need Update Target-DB..."));
  EXPECT_TRUE(Has(Read("result.sql"), "ALTER TABLE T ADD B INTEGER;")) << Read("result.sql");

  run = Run(QLN_PROGRAM_WITH_TEST_PARSER, {"-m:target.sql", "-t:master.sql", "-r:reverse.sql"});
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_TRUE(Has(Read("reverse.sql"), "ALTER TABLE T DROP B;")) << Read("reverse.sql");

  run = Run(QLN_PROGRAM_WITH_TEST_PARSER, {"master.sql", "master.sql", "same.sql"});
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_TRUE(Has(run.Out, "Comparing: No differences encountered..."));
  const std::string same = Read("same.sql");
  for (const char* word : {"ALTER", "CREATE", "DROP"}) EXPECT_FALSE(Has(same, word)) << same;

  // A script the parser rejects: the error with its place, no result.
  Write("broken.sql", "TABLE T A;\nBAD;\n");
  run = Run(QLN_PROGRAM_WITH_TEST_PARSER, {"broken.sql", "target.sql", "broken-result.sql"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(Has(run.Err, "Bad statement")) << run.Err;
  EXPECT_TRUE(Has(run.Out, "!!! < Comparing finished Abnormally... >"));
  EXPECT_FALSE(QFile::exists(PathOf("broken-result.sql")));
}

TEST(ProgramInfo, VersionAndFileDate) {
  EXPECT_EQ(GetFileVersionString(), QLN_VERSION_EXPECTED);
  const std::string date = GetFileDateString();  // of this test program's file
  ASSERT_EQ(date.size(), 19u) << date;
  EXPECT_EQ(date[2], '/');
  EXPECT_EQ(date[5], '/');
  EXPECT_EQ(date[13], ':');
}

}  // namespace
}  // namespace qln
