// The program itself, started as a child process with no display, its
// settings and program folder in a folder of the test's own.
#include <cstdio>
#include <cstdlib>
#include <utility>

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
#include "test_paths.h"

extern "C" const char* __lsan_default_suppressions();

namespace qln {
namespace {

struct TRun {
  int ExitCode = -1;
  std::string Out, Err;
};

class ProgramTest : public test::ProgramFolderTest {
 protected:
  // Runs a program in the test's folder, as a user would from a terminal;
  // `extra` adds to or overrides its environment.
  TRun Run(const QString& program, const QStringList& args, const QList<QPair<QString, QString>>& extra = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", Folder() + "/config");
    env.insert("QLN_DATA_DIR", Folder() + "/data");
    // Without a display a start that names no comparison cannot open the window.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    // A sanitizer build of the program that opens a Firebird database needs the
    // settings the access test program builds in (access/sanitizer_options.cpp).
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", asan.isEmpty() ? "intercept_tls_get_addr=0" : asan + ":intercept_tls_get_addr=0");
    env.insert("LSAN_OPTIONS", "suppressions=" + SuppressionsFile());
    for (const auto& [name, value] : extra) env.insert(name, value);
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
  QString SuppressionsFile() {
    const QString path = PathOf("lsan.supp");
    if (!QFile::exists(path)) Write("lsan.supp", __lsan_default_suppressions());
    return path;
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

  // The alias file the child reads, written by the alias store: M and T on
  // two Firebird 3 database files.
  void SaveFirebird3Aliases(const std::string& master, const std::string& target) {
    qputenv(kProgramFolderVariable, QFile::encodeName(Folder() + "/data"));
    TAliasTree tree;
    int id = 0;
    for (const auto& [name, path] : {std::pair{"M", master}, {"T", target}}) {
      TDBInfoData alias;
      alias.ID = ++id;
      alias.DbAlias = alias.Caption = name;
      alias.DbPath = path;
      alias.UserName = "SYSDBA";
      alias.Password = "masterkey";
      // The version the user picks for the alias decides the script's forms.
      alias.ServerVersion = static_cast<std::int32_t>(TIBSQLServerVersionType::st_Firebird_30);
      tree.Add(nullptr, alias);
    }
    ASSERT_TRUE(QDir().mkpath(Folder() + "/data"));
    ASSERT_TRUE(TDbManager().SaveAliases(tree));
  }
};

TEST_F(ProgramTest, WithoutParametersItPrintsTheUsage) {
  const TRun run = Run(QLN_PROGRAM, {});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_TRUE(run.Out.starts_with("Compare databases.\n\nUsage:\n")) << run.Out;
  EXPECT_TRUE(Has(run.Out, "-r:FileName   - Result SQL-script filename\n"));
  EXPECT_TRUE(Has(run.Err, "No display: the window cannot open.\n")) << run.Err;
}

// A comparison from a script or a scheduler loads Qt Core and nothing of the
// window; the database clients come only with a connection of their kind.
TEST_F(ProgramTest, TheCommandLineLoadsNoWindowLibraryAndNoDatabaseClient) {
  const std::string examples = QLN_EXAMPLES_DIR;
  for (const QStringList& args : {QStringList{"-?"},
                                  QStringList{QString::fromStdString(examples + "/master.sql"),
                                              QString::fromStdString(examples + "/target.sql"), "out.sql"}}) {
    const TRun run = Run(QLN_PROGRAM, args, {{"LD_DEBUG", "libs"}});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    // The loader names each library it maps on a "calling init" line.
    EXPECT_TRUE(Has(run.Err, "calling init: ")) << "LD_DEBUG gave no library lines";
    EXPECT_TRUE(Has(run.Err, "libQt6Core")) << "the check would pass vacuously";
    for (const char* library : {"libQt6Gui", "libQt6Widgets", "libqscintilla2", "libfbclient", "libpq.so",
                                "libmariadb", "libodbc", "libsybdb", "libmdb"}) {
      EXPECT_FALSE(Has(run.Err, library)) << library << " loaded by quillon " << args.join(' ').toStdString();
    }
  }
}

// With a display and no comparison named, quillon hands over to the window
// program installed beside it, with its arguments; a missing one is said.
TEST_F(ProgramTest, AWindowStartHandsOverToTheWindowProgramBesideIt) {
  ASSERT_TRUE(QDir().mkpath(Folder() + "/bin"));
  const QString program = Folder() + "/bin/quillon";
  ASSERT_TRUE(QFile::copy(QLN_PROGRAM, program));
  const QList<QPair<QString, QString>> display{{"QT_QPA_PLATFORM", "offscreen"}};

  TRun run = Run(program, {"-?"}, display);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(Has(run.Err, "Cannot start the window: " + (Folder() + "/bin/quillon-window").toStdString() +
                               ": No such file or directory"))
      << run.Err;

  Write("bin/quillon-window", "#!/bin/sh\necho \"window $*\"\nexit 7\n");
  ASSERT_TRUE(QFile::setPermissions(PathOf("bin/quillon-window"), QFile::ReadOwner | QFile::ExeOwner));
  run = Run(program, {"-?", "-r:out.sql"}, display);
  EXPECT_EQ(run.ExitCode, 7);
  EXPECT_EQ(run.Out, "window -? -r:out.sql\n");

  // Both sides named: the command line, display or not.
  run = Run(program, {"none.sql", "t.sql", "out.sql"}, display);
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_FALSE(Has(run.Out, "window")) << run.Out;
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

  // The alias's database does not exist: the run fails and says why.
  run = Run(QLN_PROGRAM, {"-m:m.sql", "-tdb:Prod", "-r:out.sql"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(Has(run.Out, "Extracting target database metadata: \"" + Folder().toStdString() + "/prod.fdb\"."));
  EXPECT_TRUE(Has(run.Err, "Error: TIBDBExtract.ExtractDatabase(): Cannot connect to database \"" +
                               Folder().toStdString() + "/prod.fdb\"."))
      << run.Err;
  EXPECT_FALSE(Has(run.Out + run.Err, "Pw-9f3k"));
  EXPECT_FALSE(QFile::exists(PathOf("out.sql")));
}

// Two SQL Server aliases on a host where no server listens: the run reads
// each side through the SQL Server catalogue reader, which cannot connect;
// the target, read first, cannot connect: the run ends with status 1, says
// which database, and writes no result.
TEST_F(ProgramTest, SqlServerAliasesWithoutAServerEndTheRunWithStatusOne) {
  {
    qputenv(kProgramFolderVariable, QFile::encodeName(Folder() + "/data"));
    TAliasTree tree;
    int id = 0;
    for (const char* name : {"M", "T"}) {
      TDBInfoData alias;
      alias.ID = ++id;
      alias.DbAlias = alias.Caption = name;
      alias.SetDatabaseType(TDatabaseType::dbMSSQL);
      alias.DbPath = std::string("shop_") + name;
      alias.HostName = "127.0.0.1";
      alias.Port = 1;  // nothing listens there
      alias.UserName = "sa";
      alias.Password = "Pw-4u7q";
      alias.ServerVersion = static_cast<std::int32_t>(TMSSQLServerVersionType::st_MSSQL2008);
      tree.Add(nullptr, alias);
    }
    ASSERT_TRUE(QDir().mkpath(Folder() + "/data"));
    ASSERT_TRUE(TDbManager().SaveAliases(tree));
  }
  const TRun run = Run(QLN_PROGRAM, {"-mdb:M", "-tdb:T", "-r:out.sql"});
  EXPECT_EQ(run.ExitCode, 1) << run.Out << run.Err;
  EXPECT_TRUE(Has(run.Err, "TMSSQLDBExtract.ExtractDatabase(): Cannot connect to database \"shop_T\".")) << run.Err;
  EXPECT_FALSE(Has(run.Out + run.Err, "ExtractorTarget not assigned")) << run.Err;
  EXPECT_FALSE(Has(run.Out + run.Err, "Pw-4u7q"));
  EXPECT_FALSE(QFile::exists(PathOf("out.sql")));
}

TEST_F(ProgramTest, AnAliasSideIsReadFromTheDatabaseCatalogue) {
  if (!test::IsqlInstalled()) {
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
  Write("m.sql", "SET SQL DIALECT 3;\nCREATE TABLE T (A INTEGER, B INTEGER);\n");
  const TRun run = Run(QLN_PROGRAM, {"-m:m.sql", "-tdb:Prod", "-r:out.sql"});
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_TRUE(Has(run.Out, "Extracting tables...")) << run.Out;
  EXPECT_TRUE(Has(Read("out.sql"), "ALTER TABLE T ADD B INTEGER;")) << Read("out.sql");
}

// Two aliases on databases built from a corpus pair: the update brings the
// target to the master, so a second comparison finds nothing.
TEST_F(ProgramTest, AnUpdateBetweenTwoAliasesConverges) {
  if (!test::IsqlInstalled()) {
    if (testing_live::RequireLive()) FAIL() << "isql-fb is not installed";
    GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
  }
  const std::string pair = testing_live::CorpusDir() + "/firebird-pairs/Changing/ColumnNullable";
  if (!QFile::exists(QString::fromStdString(pair + "/master.sql"))) {
    if (testing_live::RequireLive()) FAIL() << "the corpus is missing: " << pair;
    GTEST_SKIP() << "the corpus is missing: " << pair;
  }
  const std::string master = Folder().toStdString() + "/m.fdb", target = Folder().toStdString() + "/t.fdb";
  ASSERT_EQ(test::BuildDatabaseWithIsql(pair + "/master.sql", master), "");
  ASSERT_EQ(test::BuildDatabaseWithIsql(pair + "/target.sql", target), "");
  SaveFirebird3Aliases(master, target);

  TRun run = Run(QLN_PROGRAM, {"-mdb:M", "-tdb:T", "-u", "-r:out.sql"});
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_TRUE(Has(run.Out, "Comparing: Need Update Target-DB")) << run.Out;
  EXPECT_TRUE(Has(Read("out.sql"), "NOT NULL")) << Read("out.sql");

  run = Run(QLN_PROGRAM, {"-mdb:M", "-tdb:T", "-r:again.sql"});
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_TRUE(Has(run.Out, "Comparing: No differences encountered...")) << run.Out << Read("again.sql");
}

// An update the target refuses half-way (a column cannot become NOT NULL
// while it holds NULLs): the program names the failed statement and what of
// the script is in the database; with "Break on error" nothing after it runs.
TEST_F(ProgramTest, AnUpdateThatFailsHalfWaySaysWhatFailedAndWhatWasApplied) {
  if (!test::IsqlInstalled()) {
    if (testing_live::RequireLive()) FAIL() << "isql-fb is not installed";
    GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
  }
  const std::string master = Folder().toStdString() + "/m.fdb", target = Folder().toStdString() + "/t.fdb";
  Write("m.sql", "create table T (A integer not null, B integer not null);\ncreate table U (X integer);\n");
  Write("t.sql", "create table T (A integer, B integer);\ninsert into T values (null, null);\ncommit;\n");
  ASSERT_EQ(test::BuildDatabaseWithIsql(PathOf("m.sql").toStdString(), master), "");
  ASSERT_EQ(test::BuildDatabaseWithIsql(PathOf("t.sql").toStdString(), target), "");
  SaveFirebird3Aliases(master, target);
  ASSERT_TRUE(QDir().mkpath(Folder() + "/config/Tessaly"));
  Write("config/Tessaly/Quillon.ini", "[Common]\nBreakOnError=true\n[Compare]\nRepeatCompareUpdate=false\n");

  const TRun run = Run(QLN_PROGRAM, {"-mdb:M", "-tdb:T", "-u", "-r:out.sql"});
  EXPECT_EQ(run.ExitCode, 1) << run.Out << run.Err;
  EXPECT_TRUE(Has(run.Err, "Failed statement ")) << run.Err;
  EXPECT_TRUE(Has(run.Err, "NOT NULL")) << run.Err;
  EXPECT_TRUE(Has(run.Err, "stopped there (Break on error)")) << run.Err;
  EXPECT_TRUE(Has(run.Out, "< Break on Error! >")) << run.Out;
}

// With the settings of a first start (no "Break on error", repeated passes) a
// statement the target refuses still ends the run with status 1 and says so.
TEST_F(ProgramTest, AnUpdateTheTargetRefusesFailsTheRunWithTheDefaultSettings) {
  if (!test::IsqlInstalled()) {
    if (testing_live::RequireLive()) FAIL() << "isql-fb is not installed";
    GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
  }
  const std::string master = Folder().toStdString() + "/m.fdb", target = Folder().toStdString() + "/t.fdb";
  Write("m.sql", "create table T (A integer not null);\n");
  Write("t.sql", "create table T (A integer);\ninsert into T values (null);\ncommit;\n");
  ASSERT_EQ(test::BuildDatabaseWithIsql(PathOf("m.sql").toStdString(), master), "");
  ASSERT_EQ(test::BuildDatabaseWithIsql(PathOf("t.sql").toStdString(), target), "");
  SaveFirebird3Aliases(master, target);

  const TRun run = Run(QLN_PROGRAM, {"-mdb:M", "-tdb:T", "-u"});
  EXPECT_EQ(run.ExitCode, 1) << run.Out << run.Err;
  EXPECT_TRUE(Has(run.Err, "Failed statement ")) << run.Err;
  EXPECT_TRUE(Has(run.Err, "ALTER TABLE T ALTER COLUMN A SET NOT NULL")) << run.Err;
}

// What a shell command prints on its standard output.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    ::pclose(pipe);
  }
  return out;
}

// An MS Access file as the master of an empty PostgreSQL database, as a new
// user tries it: the update builds its table with the key and the indexes,
// and a second run finds nothing to do.
TEST_F(ProgramTest, AnMSAccessMasterBuildsItsTablesInPostgreSQL) {
  QLN_NEED_SERVER("QLN_TEST_PG");
  const std::string file = testing_live::CorpusDir() + "/access-jackcess/fixedTextTestV2003.mdb";
  if (!QFile::exists(QString::fromStdString(file))) {
    if (testing_live::RequireLive()) FAIL() << "the corpus is missing: " << file;
    GTEST_SKIP() << "the corpus is missing: " << file;
  }
  const std::string pg = testing_live::Env("QLN_TEST_PG");
  const std::string host = testing_live::ConninfoValue(pg, "host"), port = testing_live::ConninfoValue(pg, "port"),
                    user = testing_live::ConninfoValue(pg, "user");
  const std::string psql = "psql -h " + host + " -p " + port + " -U " + user + " -X -q ";
  const std::string database = testing_live::CurrentTestDatabaseName();
  ASSERT_EQ(std::system((psql + "-d postgres -c 'create database " + database + "' >/dev/null").c_str()), 0);
  {
    qputenv(kProgramFolderVariable, QFile::encodeName(Folder() + "/data"));
    TAliasTree tree;
    TDBInfoData access;
    access.ID = 1;
    access.DbAlias = access.Caption = "M";
    access.SetDatabaseType(TDatabaseType::dbMSAccess);
    access.DbPath = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file;
    tree.Add(nullptr, access);
    TDBInfoData target;
    target.ID = 2;
    target.DbAlias = target.Caption = "T";
    target.SetDatabaseType(TDatabaseType::dbPostgreSQL);
    target.DbPath = database;
    target.HostName = host;
    target.Port = std::atoi(port.c_str());
    target.UserName = user;
    target.ServerVersion = static_cast<std::int32_t>(TPGSQLServerVersionType::st_PostgreSQL_9x);
    tree.Add(nullptr, target);
    ASSERT_TRUE(QDir().mkpath(Folder() + "/data"));
    ASSERT_TRUE(TDbManager().SaveAliases(tree));
  }

  TRun run = Run(QLN_PROGRAM, {"-mdb:M", "-tdb:T", "-u", "-r:out.sql"});
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  const std::string dump = CommandOutput("pg_dump -h " + host + " -p " + port + " -U " + user +
                                         " --schema-only -d " + database);
  EXPECT_TRUE(Has(dump, "CREATE TABLE public.users")) << dump << Read("out.sql");
  EXPECT_TRUE(Has(dump, "PRIMARY KEY (i_user_id)")) << dump;
  std::size_t indexes = 0;
  for (std::size_t at = dump.find("CREATE INDEX"); at != std::string::npos; at = dump.find("CREATE INDEX", at + 1))
    ++indexes;
  EXPECT_EQ(indexes, 5u) << dump;

  run = Run(QLN_PROGRAM, {"-mdb:M", "-tdb:T", "-r:again.sql"});
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_TRUE(Has(run.Out, "Comparing: No differences encountered...")) << run.Out << Read("again.sql");
  std::system((psql + "-d postgres -c 'drop database if exists " + database + " with (force)' >/dev/null").c_str());
}

TEST_F(ProgramTest, TwoFirebirdScriptsCompareEndToEnd) {
  Write("master.sql",
        "SET SQL DIALECT 3;\n"
        "CREATE TABLE T (A INTEGER NOT NULL, B VARCHAR(10), CONSTRAINT PK_T PRIMARY KEY (A));\n"
        "CREATE TABLE U (X INTEGER);\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END^\n"
        "SET TERM ; ^\n");
  Write("target.sql",
        "SET SQL DIALECT 3;\n"
        "CREATE TABLE T (A INTEGER NOT NULL, CONSTRAINT PK_T PRIMARY KEY (A));\n"
        "CREATE TABLE U (X INTEGER);\n");

  TRun run = Run(QLN_PROGRAM, {"master.sql", "target.sql", "result.sql"});
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_TRUE(Has(run.Out, "< Comparing finished! >")) << run.Out;
  EXPECT_TRUE(Has(run.Out, "Comparing: Need Update Target-DB..."));
  const std::string result = Read("result.sql");
  EXPECT_TRUE(Has(result, "ALTER TABLE T ADD B VARCHAR(10);")) << result;
  EXPECT_TRUE(Has(result, "CREATE PROCEDURE P")) << result;

  // The same scripts the other way round: what the master added goes.
  run = Run(QLN_PROGRAM, {"-m:target.sql", "-t:master.sql", "-r:reverse.sql"});
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_TRUE(Has(run.Out, "Comparing: Need Update Target-DB..."));
  const std::string reverse = Read("reverse.sql");
  EXPECT_TRUE(Has(reverse, "ALTER TABLE T DROP B;")) << reverse;
  EXPECT_TRUE(Has(reverse, "DROP PROCEDURE P")) << reverse;

  run = Run(QLN_PROGRAM, {"master.sql", "master.sql", "same.sql"});
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_TRUE(Has(run.Out, "Comparing: No differences encountered..."));
  const std::string same = Read("same.sql");
  for (const char* word : {"ALTER", "CREATE", "DROP"}) EXPECT_FALSE(Has(same, word)) << same;

  // A script the parser rejects: the error with its place, no result.
  Write("broken.sql", "CREATE TABLE T (A INTEGER);\nCREATE TABEL U (A INTEGER);\n");
  run = Run(QLN_PROGRAM, {"broken.sql", "target.sql", "broken-result.sql"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(Has(run.Err, "Unknown CREATE statement.")) << run.Err;
  EXPECT_TRUE(Has(run.Out, "!!! < Comparing finished Abnormally... >"));
  EXPECT_FALSE(QFile::exists(PathOf("broken-result.sql")));
}

TEST_F(ProgramTest, TheBundledExamplesGiveTheirUpdateScript) {
  const QString examples = QLN_EXAMPLES_DIR;
  const TRun run = Run(QLN_PROGRAM, {examples + "/master.sql", examples + "/target.sql", "examples.sql"});
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_TRUE(Has(run.Out, "Comparing: Need Update Target-DB..."));
  const std::string result = Read("examples.sql");
  for (const char* part : {"CREATE DOMAIN D_MONEY", "CREATE GENERATOR GEN_ORDER_ID", "CREATE TABLE ORDERS",
                           "CREATE INDEX IX_ORDERS_ORDERED_AT", "CREATE PROCEDURE PLACE_ORDER",
                           "DROP EXCEPTION E_OLD_RULE", "ALTER TABLE CUSTOMER ADD EMAIL VARCHAR(120)"})
    EXPECT_TRUE(Has(result, part)) << part << "\n" << result;
}

// What a new user gets from `scripts/run` without arguments: the examples'
// update script, written with no settings file, runs in isql-fb as saved and
// makes the target's database the master's; compared again, nothing is left.
TEST_F(ProgramTest, TheExamplesUpdateScriptRunsInIsqlAndConverges) {
  if (!test::IsqlInstalled()) {
    if (testing_live::RequireLive()) FAIL() << "isql-fb is not installed";
    GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
  }
  const std::string examples = QLN_EXAMPLES_DIR;
  ASSERT_FALSE(QFile::exists(Folder() + "/config/Tessaly/Quillon.ini"));
  TRun run = Run(QLN_PROGRAM, {QString::fromStdString(examples + "/master.sql"),
                               QString::fromStdString(examples + "/target.sql"), "update.sql"});
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  const std::string update = Read("update.sql");
  // Firebird 3's isql knows no RECONNECT, and the server refuses writes to its tables.
  EXPECT_FALSE(Has(update, "RECONNECT")) << update;
  EXPECT_FALSE(Has(update, "RDB$")) << update;

  const std::string master = Folder().toStdString() + "/m.fdb", target = Folder().toStdString() + "/t.fdb";
  ASSERT_EQ(test::BuildDatabaseWithIsql(examples + "/master.sql", master), "");
  ASSERT_EQ(test::BuildDatabaseWithIsql(examples + "/target.sql", target), "");
  std::string output;
  EXPECT_TRUE(test::IsqlRunScript(target, PathOf("bail.sql").toStdString(), "SET BAIL ON;\n" + update, output))
      << output;
  std::string master_error, target_error;
  const std::string master_extract = test::MetadataExtract(master, master_error);
  const std::string target_extract = test::MetadataExtract(target, target_error);
  ASSERT_EQ(master_error + target_error, "");
  EXPECT_EQ(target_extract, master_extract);

  SaveFirebird3Aliases(master, target);
  run = Run(QLN_PROGRAM, {QString::fromStdString("-m:" + examples + "/master.sql"), "-tdb:T", "-r:again.sql"});
  EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_TRUE(Has(run.Out, "Comparing: No differences encountered...")) << run.Out << Read("again.sql");
}

// With the default settings the saved script is UTF-8 without a mark and
// names and texts in any script reach it unchanged; an encoding that lacks a
// character is an error that names it, and the earlier file stays as it was.
TEST_F(ProgramTest, TheDefaultEncodingKeepsEveryCharacterAndAnotherSaysWhatItLacks) {
  const std::string table = "\xE3\x83\x86\xE3\x83\xBC\xE3\x83\x96\xE3\x83\xAB";  // テーブル
  const std::string column = "\xD0\x98\xD0\xBC\xD1\x8F";                           // Имя
  const std::string text = "\xD0\xBF\xD1\x80\xD0\xB8 \xF0\x9F\x98\x80";           // при 😀
  struct Case {
    const char* Dialect;
    int TypeItem;  // of the database-type list
    std::string Master, Target;
  };
  const Case cases[] = {
      {"Firebird", 0,
       "SET SQL DIALECT 3;\nCREATE TABLE \"" + table + "\" (\"" + column + "\" VARCHAR(20) DEFAULT '" + text +
           "');\nCOMMENT ON TABLE \"" + table + "\" IS '" + text + "';\n",
       "SET SQL DIALECT 3;\nCREATE TABLE T (A INTEGER);\n"},
      {"MySQL", 2, "CREATE TABLE `" + table + "` (`" + column + "` varchar(20) DEFAULT '" + text + "');\n",
       "CREATE TABLE t (a int);\n"},
      {"PostgreSQL", 5,
       "CREATE TABLE \"" + table + "\" (\"" + column + "\" varchar(20) DEFAULT '" + text +
           "');\nCOMMENT ON TABLE \"" + table + "\" IS '" + text + "';\n",
       "CREATE TABLE t (a integer);\n"},
  };
  ASSERT_TRUE(QDir().mkpath(Folder() + "/config/Tessaly"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Dialect);
    Write("m.sql", c.Master);
    Write("t.sql", c.Target);
    const std::string dialect = "[Database]\nDatabaseTypeM=" + std::to_string(c.TypeItem) +
                                "\nDatabaseTypeT=" + std::to_string(c.TypeItem) + "\n";
    Write("config/Tessaly/Quillon.ini", dialect);
    TRun run = Run(QLN_PROGRAM, {"m.sql", "t.sql", "out.sql"});
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    const std::string saved = Read("out.sql");
    EXPECT_FALSE(saved.starts_with("\xEF\xBB\xBF"));
    EXPECT_TRUE(Has(saved, table)) << saved;
    EXPECT_TRUE(Has(saved, column)) << saved;
    EXPECT_TRUE(Has(saved, "'" + text + "'")) << saved;
    EXPECT_FALSE(Has(saved, "??")) << saved;

    // "ANSI" (Windows-1252) has none of these characters.
    Write("config/Tessaly/Quillon.ini", dialect + "[Common]\nEncode=1\n");
    run = Run(QLN_PROGRAM, {"m.sql", "t.sql", "out.sql"});
    EXPECT_EQ(run.ExitCode, 1) << run.Out << run.Err;
    EXPECT_TRUE(Has(run.Err, "Update-script not saved to: ")) << run.Err;
    EXPECT_TRUE(Has(run.Err, "out.sql: the text encoding \"ANSI\" cannot hold the character \"")) << run.Err;
    EXPECT_TRUE(Has(run.Err, table)) << run.Err;
    EXPECT_EQ(Read("out.sql"), saved);
  }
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
