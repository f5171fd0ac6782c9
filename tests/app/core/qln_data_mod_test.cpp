/*
 * Drives the hub that connects the two sides, their readers, the comparison and the saved script.
 * A test fills shell->State, runs a command and then checks the reader's records, the view's log
 * and the script file. DBStructure1 holds the master and DBStructure2 the target. Both sides share
 * one connection and, when their dialects agree, one reader; the target is read first, so what the
 * master sets replaces what the target left there. Tests on the built-in readers call MakeShell
 * first and take the hub from the new shell.
 */
#include "app/core/qln_data_mod.h"

#include <gtest/gtest.h>

#include <QFile>

#include "access/live_env.h"
#include "app/core/profile_data.h"
#include "app/core/shell_fixture.h"
#include "core/model/objs.h"
#include "rtl/encoding.h"

namespace qln {
namespace {

using enum TDatabaseType;
using test::AddTable;

// Adds nothing to the shared fixture, which supplies the shell, hub, view, prompter and secrets;
// it only gives these tests a suite name of their own.
class DataModTest : public test::ShellTest {};

TEST_F(DataModTest, ACreateScriptNeverReadsTheTargetAndCreatesEveryMasterObject) {
  shell->State.Master = ScriptSide("m.sql");
  shell->State.Target = ScriptSide("");  // no target is needed
  shell->State.Cmp.Table = false;        // the mode compares everything
  shell->State.UpdateScript = PathOf("create.sql").toStdString();
  // The hook puts the objects straight into the master's structure, so the test writes no m.sql.
  hub->ScriptReader.FillMaster = [](TObjs& m) {
    AddTable(m, "T", {"A", "B"});
    AddTable(m, "U", {"X"});
  };
  EXPECT_TRUE(shell->Commands->CmdDBCreateScript());
  // One entry is the proof: had the target been read as well, DBStructure2 would be in the list.
  EXPECT_EQ(hub->ScriptReader.Sides, std::vector<std::string>{"DBStructure1"});
  const std::string script = ReadFile(PathOf("create.sql"));
  EXPECT_NE(script.find("CREATE TABLE T"), std::string::npos) << script;
  EXPECT_NE(script.find("CREATE TABLE U"), std::string::npos) << script;
  EXPECT_TRUE(view.Logged("< Extracting finished! >"));
  EXPECT_FALSE(shell->State.DBCreateScript);  // set for the one command only
  // Unlike the mode flag, the choice of object kinds is not put back: Table was false before the
  // command and is true after it.
  EXPECT_TRUE(shell->State.Cmp.Table);
}

TEST_F(DataModTest, DropObjectsNeverReadsTheMasterAndDropsEveryTargetObject) {
  shell->State.Master = ScriptSide("");
  shell->State.Target = ScriptSide("t.sql");
  shell->State.UpdateScript = PathOf("drop.sql").toStdString();
  hub->ScriptReader.FillTarget = [](TObjs& m) {
    AddTable(m, "T", {"A"});
    AddTable(m, "U", {"X"});
  };
  EXPECT_TRUE(shell->Commands->CmdDropObjects());
  // The mirror image of the create script: only the target's structure is filled, and the empty
  // master side is never opened.
  EXPECT_EQ(hub->ScriptReader.Sides, std::vector<std::string>{"DBStructure2"});
  const std::string script = ReadFile(PathOf("drop.sql"));
  EXPECT_NE(script.find("DROP TABLE T"), std::string::npos) << script;
  EXPECT_NE(script.find("DROP TABLE U"), std::string::npos) << script;
  EXPECT_TRUE(view.Logged("< Process finished! >"));
  EXPECT_FALSE(shell->State.DropDbObjects);
}

TEST_F(DataModTest, AnAliasSideConnectsThroughItsDialectsReader) {
  TDBInfoData& target = AddAlias("Test");
  // Only the target alias has masks and a prefix, so anything its pass leaves behind shows up once
  // the master has been read.
  target.InclObjsNames = "ORD%\r\nCUST%";
  target.db_prefix = "X_";
  AddAlias("Prod");
  shell->State.Master = AliasSide("Prod");
  shell->State.Target = AliasSide("Test");
  std::vector<std::string> databases;  // the connection's database as each side is read
  // The connection is shared, so its database name must be noted during each read; afterwards only
  // the master's would be left.
  hub->DBReader.OnRead = [&] { databases.push_back(hub->QLNConnection.ConnectionOptions().DatabaseName); };
  ASSERT_TRUE(shell->Commands->CompareDataBase());

  EXPECT_EQ(hub->DBAsked, (std::vector<TDatabaseType>{dbInterBase, dbInterBase}));
  EXPECT_EQ(hub->DBReader.Sides, (std::vector<std::string>{"DBStructure2", "DBStructure1"}));
  EXPECT_TRUE(view.Logged(R"(Extracting target database metadata: "/db/Test.fdb".)"));
  EXPECT_TRUE(view.Logged(R"(Extracting master database metadata: "/db/Prod.fdb".)"));
  // Only the target is the alias an update runs on.
  EXPECT_EQ(view.ScriptAliases, std::vector<std::string>{"Test"});
  // The master's masks and prefix were set last.
  EXPECT_TRUE(hub->DBReader.IncludeObjsNames().empty());
  // The prefix is kept in the structure and not in the shared reader, so the target's X_ outlives
  // the master's pass while the masks do not.
  EXPECT_EQ(hub->DBStructure2.db_prefix, "X_");
  EXPECT_EQ(hub->QLNConnection.ConnectionType(), TconnectionType::cnFIB);
  EXPECT_EQ(databases, (std::vector<std::string>{"/db/Test.fdb", "/db/Prod.fdb"}));
  EXPECT_TRUE(prompter.Logins().empty());  // user and password given: no login
}

TEST_F(DataModTest, AnInterBaseAliasWithoutAPasswordAsksForALogin) {
  AddAlias("Prod");
  // The empty password is what brings up the login. Prod has one, so in the first two runs only
  // the target side can ask.
  AddAlias("Test", dbInterBase, "");
  AddAlias("Pg", dbPostgreSQL, "");
  shell->State.Master = AliasSide("Prod");
  shell->State.Target = AliasSide("Test");
  // What the connection holds when each side is read (target first).
  std::vector<std::string> passwords, roles;
  hub->DBReader.OnRead = [&] {
    passwords.push_back(hub->QLNConnection.ConnectionOptions().DBPassword);
    roles.push_back(hub->QLNConnection.ConnectionOptions().DBRoleName);
  };

  // Cancelled: the run goes on with the alias's values.
  shell->Commands->CompareDataBase();
  // An ASSERT, because the next lines index the first login.
  ASSERT_EQ(prompter.Logins().size(), 1u);
  EXPECT_EQ(prompter.Logins()[0].DatabaseName, "/db/Test.fdb");
  EXPECT_EQ(prompter.Logins()[0].UserName, "SYSDBA");
  // After the cancelled login the target is still read, with its empty password; "masterkey"
  // belongs to the master, read second.
  EXPECT_EQ(passwords, (std::vector<std::string>{"", "masterkey"}));

  prompter.LoginAnswerGiven = test::ScriptedPrompter::LoginAnswer{"ALICE", "typed-pw", "R1"};
  shell->Commands->CompareDataBase();
  // The prompter's list runs on over both comparisons: one login from the cancelled run and one
  // from this run.
  EXPECT_EQ(prompter.Logins().size(), 2u);
  EXPECT_EQ(passwords, (std::vector<std::string>{"", "masterkey", "typed-pw", "masterkey"}));
  // Each run adds the target and then the master, so entries 0 and 1 are the first run's and entry
  // 2 is the target of the second.
  EXPECT_EQ(roles[2], "R1");
  // A password typed at the login joins the secrets during the run, so it is masked just as a
  // stored one is.
  EXPECT_EQ(secrets.Apply("PASSWORD 'typed-pw'"), "PASSWORD '*****'");

  // Other dialects never ask.
  shell->State.Target = AliasSide("Pg");
  shell->Commands->CompareDataBase();
  // Pg has an empty password too, so a count that stays at 2 shows that the dialect decides and
  // not the empty field alone.
  EXPECT_EQ(prompter.Logins().size(), 2u);
}

TEST_F(DataModTest, AProfileRunTakesBothSidesFromTheProfile) {
  TProfileData profile;
  profile.MasterDB.SetDatabaseType(dbInterBase);
  profile.MasterDB.DatabaseName = "/db/m.fdb";
  profile.TargetDB.SetDatabaseType(dbPostgreSQL);
  profile.TargetDB.DatabaseName = "shop";
  // The blanks around the masks must go: this text becomes the single mask ORD%, recorded below as
  // "shop ORD%".
  profile.TargetDB.InclObjsNames = "  ORD%  ";
  hub->fUseProfile = true;
  // The hub holds a pointer to the profile, so the profile must outlive the extraction.
  hub->fProfileData = &profile;
  shell->State.Master = ScriptSide("m.sql");  // the window's choices are not used
  std::vector<std::string> read;
  hub->DBReader.OnRead = [&] {
    std::string masks;
    // Masks are recorded with the database name at the moment of reading. The master's entry is a
    // bare "/db/m.fdb", so the target's mask did not carry over to it.
    for (const std::string& mask : hub->DBReader.IncludeObjsNames()) masks += " " + mask;
    read.push_back(hub->QLNConnection.ConnectionOptions().DatabaseName + masks);
  };
  hub->Quillon.ExtractDatabases();
  EXPECT_EQ(hub->DBAsked, (std::vector<TDatabaseType>{dbPostgreSQL, dbInterBase}));
  EXPECT_EQ(read, (std::vector<std::string>{"shop ORD%", "/db/m.fdb"}));
  // The script side set above would have left an entry here if the window's state had been used.
  EXPECT_TRUE(hub->ScriptReader.Sides.empty());
  EXPECT_TRUE(prompter.Logins().empty());  // no login on this path
}

TEST_F(DataModTest, PasswordsNeverReachTheLogOrTheLogFile) {
  AddAlias("Prod", dbInterBase, "s3cret-Pw");
  // With a file name set the run also writes a log file, so the search below covers the file and
  // not just the view.
  shell->Log.LogFileCmp.FileName = PathOf("compare.log");
  secrets.Add("s3cret-Pw");  // as the start-up does for every alias it loads
  shell->State.Master = ScriptSide("m.sql");
  shell->State.Target = AliasSide("Prod");
  hub->DBReader.OnRead = [this] {
    // A component that echoes what it sends or what it was told.
    LogNextLineProc("CONNECT '/db/Prod.fdb' USER 'SYSDBA' PASSWORD 's3cret-Pw'");
  };
  // A reader error ends the run as failed, which brings the error lines and the summary into the
  // search as well.
  hub->DBReader.Errors = {"login s3cret-Pw refused"};
  EXPECT_FALSE(shell->Commands->CompareDataBase());
  std::string everything = ReadFile(PathOf("compare.log"));
  for (const auto* lines : {&view.LogLines, &view.ErrorLines, &view.SummaryLines})
    for (const std::string& line : *lines) everything += line + "\n";
  EXPECT_EQ(everything.find("s3cret-Pw"), std::string::npos) << everything;
  // The masked forms must be present; otherwise the password could be absent simply because
  // nothing was logged.
  EXPECT_NE(everything.find("PASSWORD '*****'"), std::string::npos) << everything;
  EXPECT_NE(everything.find("Error: login ***** refused"), std::string::npos) << everything;
}

TEST_F(DataModTest, ADialectWithoutAReaderFailsTheRunAndSavesNothing) {
  MakeShell(/*spy=*/false);  // no Paradox catalogue reader is built in
  AddAlias("Prod", dbParadox);
  shell->State.Master = ScriptSide("m.sql");
  shell->State.Target = AliasSide("Prod");
  shell->State.UpdateScript = PathOf("result.sql").toStdString();
  EXPECT_FALSE(shell->Commands->CmdCompare());
  // Without a reader for the dialect the engine is left with no target extractor, and it stops
  // there with this message.
  EXPECT_TRUE(view.Logged("Error: TQuillon(Quillon): property ExtractorTarget not assigned."));
  EXPECT_TRUE(view.Logged("!!! < Comparing finished Abnormally... >"));
  // The target was not read, so a script saved here would treat it as a database with no objects.
  EXPECT_FALSE(QFile::exists(PathOf("result.sql")));
}

TEST_F(DataModTest, AnInterBaseAliasIsReadFromItsCatalogueThroughTheHubsConnection) {
  MakeShell(/*spy=*/false);
  // MakeShell builds a new shell, so the hub is taken from it here.
  TqlnDataMod& real = *shell->DataMod;
  ASSERT_EQ(real.GetDBExtract(dbInterBase), &real.IBDBExtract);
  EXPECT_EQ(real.IBDBExtract.QLNConnection(), &real.QLNConnection);
  // No side has been read yet, and the reader stands on the master's structure.
  EXPECT_EQ(real.IBDBExtract.DBStructure(), &real.DBStructure1);
  // A PostgreSQL alias has its own reader, on the same connection.
  ASSERT_EQ(real.GetDBExtract(dbPostgreSQL), &real.PGDBExtract);
  EXPECT_EQ(real.PGDBExtract.QLNConnection(), &real.QLNConnection);
  EXPECT_EQ(real.PGDBExtract.DBStructure(), &real.DBStructure1);
  // And a SQL Anywhere alias too.
  ASSERT_EQ(real.GetDBExtract(dbSybaseASA), &real.ASADBExtract);
  EXPECT_EQ(real.ASADBExtract.QLNConnection(), &real.QLNConnection);
  EXPECT_EQ(real.ASADBExtract.DBStructure(), &real.DBStructure1);
  // And an MS SQL alias.
  ASSERT_EQ(real.GetDBExtract(dbMSSQL), &real.MSSQLDBExtract);
  EXPECT_EQ(real.MSSQLDBExtract.QLNConnection(), &real.QLNConnection);
  EXPECT_EQ(real.MSSQLDBExtract.DBStructure(), &real.DBStructure1);
  // Raising the reader's event by hand tests the path to the view's log without a server.
  real.MSSQLDBExtract.OnLogNextLine(&real.MSSQLDBExtract, "Extracting indexes...");
  EXPECT_TRUE(view.Logged("Extracting indexes..."));
  // And an ASE alias.
  ASSERT_EQ(real.GetDBExtract(dbSybaseASE), &real.ASEDBExtract);
  EXPECT_EQ(real.ASEDBExtract.QLNConnection(), &real.QLNConnection);
  EXPECT_EQ(real.ASEDBExtract.DBStructure(), &real.DBStructure1);
  real.ASEDBExtract.OnLogNextLine(&real.ASEDBExtract, "Extracting logins/users...");
  EXPECT_TRUE(view.Logged("Extracting logins/users..."));
  // Its reports reach the hub's handlers.
  real.IBDBExtract.OnLogNextLine(&real.IBDBExtract, "Extracting tables...");
  EXPECT_TRUE(view.Logged("Extracting tables..."));
  real.IBDBExtract.OnErrorMessage(&real.IBDBExtract, "TIBDBExtract.ExtractDatabase(): refused");
  // The log events raised before this do not count as errors, so the one report makes the count
  // exactly 1.
  EXPECT_EQ(real.ErrorsReported(), 1);
}

TEST_F(DataModTest, AMySQLAliasIsReadFromItsCatalogueThroughTheHubsConnection) {
  MakeShell(/*spy=*/false);
  TqlnDataMod& real = *shell->DataMod;
  // The same wiring as for the other dialects: a reader of its own on the shared connection,
  // starting at the master's structure.
  ASSERT_EQ(real.GetDBExtract(TDatabaseType::dbMySQL), &real.MySQLDBExtract);
  EXPECT_EQ(real.MySQLDBExtract.QLNConnection(), &real.QLNConnection);
  EXPECT_EQ(real.MySQLDBExtract.DBStructure(), &real.DBStructure1);
  real.MySQLDBExtract.OnLogNextLine(&real.MySQLDBExtract, "Extracting triggers...");
  EXPECT_TRUE(view.Logged("Extracting triggers..."));
}

// An MS Access alias (its database name the provider string) is read by the
// MS Access reader on the hub's connection, which takes the alias's
// AllowSystemTables, and its tables, keys and indexes become a PostgreSQL
// script.
TEST_F(DataModTest, AnMSAccessAliasIsReadThroughTheADOLayerIntoAPostgreSQLScript) {
  MakeShell(/*spy=*/false);
  TqlnDataMod& real = *shell->DataMod;
  ASSERT_EQ(real.GetDBExtract(dbMSAccess), &real.MSAccessDBExtract);
  ASSERT_EQ(real.GetDBExtract(dbCustomOLEDB), &real.OLEDBExtract);
  EXPECT_EQ(real.OLEDBExtract.QLNConnection(), &real.QLNConnection);
  EXPECT_EQ(real.MSAccessDBExtract.DBStructure(), &real.DBStructure1);

  // The wiring checks above need no file, so they run even where the corpus is missing and the
  // rest is skipped.
  const std::string file = testing_live::CorpusDir() + "/access-jackcess/fixedTextTestV2003.mdb";
  if (!QFile::exists(QString::fromStdString(file))) {
    if (testing_live::RequireLive()) FAIL() << "the corpus is missing: " << file;
    GTEST_SKIP() << "the corpus is missing: " << file;
  }
  TDBInfoData& access = AddAlias("Access", dbMSAccess, "");
  access.DbPath = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file;
  // AddAlias fills in a user name, which this file-based source is to be read without.
  access.UserName.clear();
  access.AllowSystemTables = true;
  {
    // Opening the file for writing creates it, and the scope closes it. An empty target makes
    // every table, key and index of the master something to create.
    QFile empty(PathOf("t.sql"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  }
  shell->State.Master = AliasSide("Access");
  shell->State.Target = ScriptSide(PathOf("t.sql").toStdString());
  // The script is written in the target's dialect, so this choice is what turns the Access tables
  // into PostgreSQL statements.
  shell->State.Target.DBTypeItem = DatabaseTypeToComboIndex(dbPostgreSQL);
  shell->State.UpdateScript = PathOf("result.sql").toStdString();
  ASSERT_TRUE(shell->Commands->CmdCompare()) << ::testing::PrintToString(view.ErrorLines);
  EXPECT_TRUE(real.MSAccessDBExtract.AllowSystemTables);
  const std::string script = ReadFile(PathOf("result.sql"));
  EXPECT_NE(script.find("CREATE TABLE public.users(i_user_id integer not null,"), std::string::npos) << script;
  EXPECT_NE(script.find("c_user_name varchar(200),"), std::string::npos) << script;
  EXPECT_NE(script.find("PRIMARY KEY (i_user_id)"), std::string::npos) << script;
  std::size_t indexes = 0;
  // Each search starts one past the last hit; starting at the hit itself would find it again
  // without end.
  for (std::size_t at = script.find("CREATE INDEX"); at != std::string::npos; at = script.find("CREATE INDEX", at + 1))
    ++indexes;
  EXPECT_EQ(indexes, 5u) << script;
}

TEST(CompareOutcome, TheOutcomeLineSaysWhatTheScriptHolds) {
  struct Case {
    TDatabaseType Db;
    bool Changes;
    std::string Database;
    bool Warning;
    std::string Line;
  };
  // The database name appears only in the InterBase row that has one: "/db/t.fdb" is put in
  // brackets, while an empty name or PostgreSQL's "shop" gives the dots. In the rows without
  // changes, a warning is what separates unprocessed differences from none.
  const Case cases[] = {
      {dbInterBase, true, "/db/t.fdb", false, "Comparing: Need Update Target-DB (/db/t.fdb)"},
      {dbInterBase, true, "", false, "Comparing: Need Update Target-DB..."},
      {dbPostgreSQL, true, "shop", false, "Comparing: Need Update Target-DB..."},
      {dbInterBase, false, "/db/t.fdb", true,
       "Comparer found some differences, that could not be processed automatically."},
      {dbInterBase, false, "/db/t.fdb", false, "Comparing: No differences encountered..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    TQuillon engine;
    TIBSQLExec exec;
    engine.SetSQLExec(&exec);
    engine.SetDatabaseType(c.Db);
    exec.ConnectionOptions().DatabaseName = c.Database;
    // The SET line keeps the script from being empty without being a change, so the outcome has to
    // go by the statement's type and not by the number of entries.
    exec.Add(c.Changes ? "ALTER TABLE T ADD B INTEGER" : "SET AUTODDL ON",
             c.Changes ? TStatType::stStatement : TStatType::stSet);
    if (c.Warning) engine.WrnScript().Add("/* T.B: type cannot be changed */");
    EXPECT_EQ(CompareOutcomeLine(engine), c.Line);
  }
}

TEST_F(DataModTest, TheMSSQLScriptLoaderCutsLinesAtNulAndReportsAMissingFile) {
  QFile file(PathOf("ms.sql"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The length is given because a plain C string would stop at the inner NUL. The text has 19
  // characters, and the 20th is the literal's own terminator, so the last line is GO followed by a
  // NUL and is cut there too.
  const std::string bytes = std::string(ByteOrderMark(TextEncoding::Utf16LE)) +
                            EncodeText(std::string("select 1\r\nab\0cd\r\nGO", 20), TextEncoding::Utf16LE);
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  // Closing writes out the buffered bytes before the loader opens the file by name.
  file.close();

  // The old entry shows that loading replaces the list instead of adding to it.
  std::vector<std::string> lines{"old"};
  bool loaded = false;
  hub->MSSQLScriptExtractLoadScript(&hub->MSSQLExec, PathOf("ms.sql").toStdString(), lines, loaded);
  EXPECT_TRUE(loaded);
  // The cut at the NUL ends only its own line: "ab", NUL, "cd" becomes "ab", and GO still follows.
  EXPECT_EQ(lines, (std::vector<std::string>{"select 1", "ab", "GO"}));

  std::vector<std::string> errors;
  // A missing file is reported through the handler of the object passed as the first argument, so
  // the test listens there.
  hub->MSSQLExec.OnErrorMessage = [&](TObject*, const std::string& text) { errors.push_back(text); };
  // Cleared again because the first load set it to true, which would hide a call that leaves it
  // alone.
  loaded = false;
  hub->MSSQLScriptExtractLoadScript(&hub->MSSQLExec, PathOf("none.sql").toStdString(), lines, loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(errors, std::vector<std::string>{"File not found: " + PathOf("none.sql").toStdString()});
}

}  // namespace
}  // namespace qln
