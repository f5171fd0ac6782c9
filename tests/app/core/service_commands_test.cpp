// The service tasks on a scripted service manager: the lines each task writes,
// a failed login, a failed database probe, a refused alias, a batch of tasks
// at once, a task refused while another uses its database, the login asked
// before a task starts, and a backup that never loses the last good file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/service_commands.h"
#include "app/core/shell_fixture.h"
#include "app/core/scripted_service.h"
#include "app/pump_events.h"
#include "rtl/text.h"

namespace qln {
namespace {

// Runs TServiceCommands against a scripted service manager and checks what each task leaves
// behind: its lines in services_view, the summary in the shell's view, and the requests and logins
// kept by the script. A test builds aliases in its own folder, sets the script or the settings,
// starts a task, and pumps events until no task runs before it reads results. The script is shared
// by every service the factory makes, so HoldRuns, Failure and Lines are set before the task
// starts.
class ServiceCommandsTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // A fixed clock lets the stamped lines be compared whole: these values appear as "12/03/2025
    // 10:15:02".
    shell->Log.Clock = [] { return QDateTime(QDate(2025, 3, 12), QTime(10, 15, 2)); };
    // Needs the shell built by the base SetUp. CheckedAliases is the shell's own set, so a test
    // fills it there and sees a batch empty it.
    commands = std::make_unique<TServiceCommands>(shell->Context, services_view, service_settings,
                                                  shell->Commands->CheckedAliases, script.Factory());
  }
  void TearDown() override {
    // A test that stopped at a failed ASSERT may leave a run held, which would otherwise wait up
    // to 30 seconds. The commands then go before the shell whose Context they were given.
    script.Release.Set();
    commands.reset();
    ShellTest::TearDown();
  }

  // An alias whose database and files lie in the test's folder; the database
  // does not exist, so its probe fails and is only reported.
  TDBInfoData& ServiceAlias(const std::string& name, const std::string& password = "masterkey") {
    TDBInfoData& data = AddAlias(name, TDatabaseType::dbInterBase, password);
    data.DbPath = Dir() + "/" + name + ".fdb";
    data.BkpFile = Dir() + "/" + name + ".fbk";
    // A separate name from BkpFile, so that a backup and a restore share a file only where a test
    // makes them.
    data.RstFile = Dir() + "/" + name + "-in.fbk";
    return data;
  }
  std::string Dir() const { return Folder().toStdString(); }

  bool WaitForTasks() {
    // Callers assert the result before they read lines or files, since a task still running could
    // change them.
    return test::PumpUntil([&] { return commands->RunningTasks() == 0; });
  }
  // A file that cannot be opened reads as an empty string, so comparing with "old backup" also
  // fails when the file is gone.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Summarised(std::string_view text) const {
    // Matches part of a line, because some summary lines begin with a time stamp.
    for (const std::string& line : view.SummaryLines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // Declared before commands, so it is destroyed after it: each scripted service holds a bare
  // pointer to this script.
  test::TServiceScript script;
  test::TRecordingServiceView services_view;
  TServiceSettings service_settings;
  std::unique_ptr<TServiceCommands> commands;
};

TEST_F(ServiceCommandsTest, BackupWritesItsLinesInOrderAndKeepsTheNewFile) {
  TDBInfoData& a = ServiceAlias("a");
  // An earlier backup is in place, so the check of the contents below shows that a good run
  // replaces it.
  std::ofstream(a.BkpFile) << "old backup";
  ASSERT_TRUE(commands->DatabaseBackup(&a));
  ASSERT_TRUE(WaitForTasks());

  const auto lines = services_view.Lines();
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "12/03/2025 10:15:02> Backup database: " + a.DbPath + " started.");
  EXPECT_EQ(lines[1], "   Server version: LI-V3.0.11.33637 Firebird 3.0");
  EXPECT_EQ(lines[2], "   Server implementation: Firebird/Linux/AMD/Intel/x64");
  EXPECT_NE(lines[3].find("I/O error"), std::string::npos) << lines[3];  // the database probe, reported only
  // The default backup options are 10, that is 2 + 8: bits 1 and 3, which name these two texts and
  // send the flags 0x02 and 0x08 checked below.
  EXPECT_EQ(lines[4], "   [Ignore limbo, No garbage collection]");
  EXPECT_EQ(lines[5], "gbak:line one");
  EXPECT_EQ(lines[6], "gbak:line two");
  EXPECT_EQ(lines[7], "Backup database: \"" + a.DbPath + "\" finished Successfully.");
  EXPECT_EQ(lines[8], "12/03/2025 10:15:02> Backup database: " + a.DbPath + " finished.\r\n");

  const auto requests = script.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Action, FbServiceAction::Backup);
  EXPECT_EQ(requests[0].Database, a.DbPath);
  EXPECT_EQ(requests[0].Options, 0x02u | 0x08u);
  EXPECT_TRUE(requests[0].Verbose);
  // The service wrote these bytes to the ".part" file named in its request; after success they are
  // found under the real name and the work file is gone.
  EXPECT_EQ(Contents(a.BkpFile), "new backup");
  EXPECT_FALSE(std::filesystem::exists(a.BkpFile + ".part"));

  EXPECT_TRUE(Summarised("Backup database: \"" + a.DbPath + "\" to \"" + a.BkpFile + "\" started..."));
  EXPECT_TRUE(Summarised("Backup database: \"" + a.DbPath + "\" finished Successfully."));
  EXPECT_EQ(services_view.Statuses.back(), "Backup to file: " + a.BkpFile + " (DB: " + a.DbPath + ") finished.");
  // The actions are disabled once at the start and enabled once at the end, with no other change
  // between.
  EXPECT_EQ(services_view.Enabled, (std::vector<bool>{false, true}));
}

TEST_F(ServiceCommandsTest, WrongPasswordEndsAbnormallyWithoutTouchingTheBackup) {
  TDBInfoData& a = ServiceAlias("a", "wrong");
  std::ofstream(a.BkpFile) << "old backup";
  ASSERT_TRUE(commands->DatabaseBackup(&a));
  ASSERT_TRUE(WaitForTasks());

  const auto lines = services_view.Lines();
  // Attach throws before the version is asked, so only the start line, the error, the abnormal end
  // and the closing line remain.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[1].find("Your user name and password are not defined"), std::string::npos);
  EXPECT_EQ(lines[2], "-- Backup database: \"" + a.DbPath + "\" finished Abnormally!!!");
  EXPECT_EQ(lines[3], "12/03/2025 10:15:02> Backup database: " + a.DbPath + " finished.\r\n");
  // Run records its request first, so an empty list shows that Run was never reached.
  EXPECT_TRUE(script.Requests().empty());
  EXPECT_EQ(Contents(a.BkpFile), "old backup");
  EXPECT_FALSE(std::filesystem::exists(a.BkpFile + ".part"));
  EXPECT_TRUE(Summarised("-- Backup database: \"" + a.DbPath + "\" finished Abnormally!!!"));
}

TEST_F(ServiceCommandsTest, BackupFailingMidwayKeepsTheLastGoodFile) {
  TDBInfoData& a = ServiceAlias("a");
  std::ofstream(a.BkpFile) << "old backup";
  // The scripted service writes the backup bytes and both lines before it raises this, so a work
  // file does exist when the task fails.
  script.Failure = "gbak: ERROR:Error while trying to write to file";
  ASSERT_TRUE(commands->DatabaseBackup(&a));
  ASSERT_TRUE(WaitForTasks());

  EXPECT_TRUE(services_view.Has("gbak: ERROR:Error while trying to write to file"));
  EXPECT_TRUE(services_view.Has("-- Backup database: \"" + a.DbPath + "\" finished Abnormally!!!"));
  EXPECT_EQ(script.Requests().at(0).BackupFile, a.BkpFile + ".part");
  EXPECT_EQ(Contents(a.BkpFile), "old backup");
  EXPECT_FALSE(std::filesystem::exists(a.BkpFile + ".part"));
}

TEST_F(ServiceCommandsTest, RestoreRunsWhenTheDatabaseProbeFails) {
  TDBInfoData& a = ServiceAlias("a");
  // 48 is 16 + 32, bits 4 and 5, which become the flags 0x1000 and 0x2000 in the request.
  service_settings.CurRestoreOptions = 48;
  ASSERT_TRUE(commands->DatabaseRestore(&a));
  ASSERT_TRUE(WaitForTasks());

  EXPECT_TRUE(services_view.Has("I/O error"));
  EXPECT_TRUE(services_view.Has("   [Replace old database, Create new database]"));
  EXPECT_TRUE(services_view.Has("Restore database: \"" + a.DbPath + "\" finished Successfully."));
  const auto requests = script.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Action, FbServiceAction::Restore);
  EXPECT_EQ(requests[0].Database, a.DbPath);
  // A restore names the alias's file itself; the ".part" name belongs to backups.
  EXPECT_EQ(requests[0].BackupFile, a.RstFile);
  EXPECT_EQ(requests[0].PageSize, 1024);
  EXPECT_EQ(requests[0].Options, 0x1000u | 0x2000u);
  EXPECT_EQ(services_view.Statuses.back(), "Restore from file: " + a.RstFile + " (DB: " + a.DbPath + ") finished.");
}

TEST_F(ServiceCommandsTest, ValidationSendsTheRepairFlagsAndReportsTheServicesError) {
  TDBInfoData& a = ServiceAlias("a");
  // With no ordinary lines, the report can only come from the text of the exception.
  script.Lines.clear();
  script.Failure = "Summary of validation errors\n-\tNumber of record level errors\t: 39";
  ASSERT_TRUE(commands->DatabaseValidate(&a));
  ASSERT_TRUE(WaitForTasks());

  EXPECT_TRUE(services_view.Has("   [Check DB, Validate DB, Validate Full]"));
  EXPECT_TRUE(services_view.Has("Number of record level errors"));
  EXPECT_TRUE(services_view.Has("-- Validate database: \"" + a.DbPath + "\" finished Abnormally!!!"));
  // The default 194 is 2 + 64 + 128, bits 1, 6 and 7. Validation flags do not follow the bit
  // positions: those bits send 0x10, 0x01 and 0x80.
  EXPECT_EQ(script.Requests().at(0).Options, 0x10u | 0x01u | 0x80u);
  EXPECT_TRUE(Summarised("Validate database: \"" + a.DbPath + "\"  started..."));
  EXPECT_EQ(services_view.Statuses.back(), "Validate for database: " + a.DbPath + " started.");
}

TEST_F(ServiceCommandsTest, AnAliasOfAnotherDialectStartsNoTask) {
  TDBInfoData& my = AddAlias("my", TDatabaseType::dbMySQL);
  EXPECT_FALSE(commands->DatabaseBackup(&my));
  EXPECT_FALSE(commands->DatabaseValidate(&my));
  EXPECT_EQ(commands->RunningTasks(), 0u);
  EXPECT_EQ(services_view.Lines(), (std::vector<std::string>{
                                       "Backup implemented only for Interbase/Firebird databases.",
                                       "Validate implemented only for Interbase/Firebird databases."}));
  // The refusal comes before the actions are touched, so they were neither disabled nor enabled.
  EXPECT_TRUE(services_view.Enabled.empty());
}

TEST_F(ServiceCommandsTest, BatchStartsEveryCheckedAliasAtOnce) {
  // Held runs keep every started task alive, so the counts below do not depend on timing.
  script.HoldRuns = true;
  for (const char* name : {"a", "b", "c"}) ServiceAlias(name);
  ServiceAlias("unchecked");
  auto& checked = shell->Commands->CheckedAliases;
  for (TAliasNode* node : shell->Aliases.PreOrder())
    if (node->Data.DbAlias != "unchecked") checked.insert(node);

  commands->CmdDatabaseBackup(nullptr);
  EXPECT_TRUE(checked.empty());
  EXPECT_EQ(commands->RunningTasks(), 3u);
  // Each request is recorded before its run waits on Release, so three requests while all are held
  // prove that no task waits for another to end.
  ASSERT_TRUE(test::PumpUntil([&] { return script.Requests().size() == 3; }));  // all three run together
  ASSERT_FALSE(view.SummaryLines.empty());
  EXPECT_EQ(view.SummaryLines.front(), "12/03/2025 10:15:02 ## Batch Backup started.");
  // This line ends the starting of the batch, not its work: all three tasks are still held, so the
  // summary has no successful end yet.
  EXPECT_EQ(view.SummaryLines.back(), "12/03/2025 10:15:02 ## Batch Backup finished.");
  EXPECT_FALSE(Summarised("finished Successfully."));

  EXPECT_FALSE(commands->CanClose());
  EXPECT_EQ(prompter.Shown(), (std::vector<std::string>{"Service thread(s) active! Wait for finish..."}));

  script.Release.Set();
  ASSERT_TRUE(WaitForTasks());
  int ended = 0;
  for (const std::string& line : view.SummaryLines)
    if (line.find("finished Successfully.") != std::string::npos) ++ended;
  EXPECT_EQ(ended, 3);
  EXPECT_TRUE(commands->CanClose());
}

TEST_F(ServiceCommandsTest, ATaskOverADatabaseOrFileInUseIsRefused) {
  script.HoldRuns = true;
  TDBInfoData& a = ServiceAlias("a");
  TDBInfoData& same_db = ServiceAlias("same_db");
  same_db.DbPath = a.DbPath;
  TDBInfoData& same_file = ServiceAlias("same_file");
  // This alias has a database of its own; it clashes only because it would restore from the file
  // that the backup is writing.
  same_file.RstFile = a.BkpFile;

  ASSERT_TRUE(commands->DatabaseBackup(&a));
  EXPECT_FALSE(commands->DatabaseRestore(&same_db));
  EXPECT_FALSE(commands->DatabaseRestore(&same_file));
  EXPECT_TRUE(services_view.Has("-- Restore error: \"" + a.DbPath + "\" is in use by a running service task (Backup)."));
  EXPECT_TRUE(services_view.Has("-- Restore error: \"" + a.BkpFile + "\" is in use by a running service task (Backup)."));
  EXPECT_TRUE(Summarised("-- Restore error: \"" + a.DbPath + "\""));
  // Refused tasks are not counted; only the held backup is.
  EXPECT_EQ(commands->RunningTasks(), 1u);

  script.Release.Set();
  ASSERT_TRUE(WaitForTasks());
  // HoldRuns is still true, but Release is a manual-reset event and stays set, so this run does
  // not wait.
  EXPECT_TRUE(commands->DatabaseRestore(&same_db));  // free again once the backup ended
  ASSERT_TRUE(WaitForTasks());
}

TEST_F(ServiceCommandsTest, AMissingPasswordIsAskedOnceBeforeTheTaskStarts) {
  TDBInfoData& a = ServiceAlias("a", "");
  // Without a scripted answer the prompter returns false, as if the user had pressed Cancel.
  prompter.LoginAnswerGiven = test::ScriptedPrompter::LoginAnswer{"SYSDBA", "masterkey", ""};
  ASSERT_TRUE(commands->DatabaseValidate(&a));
  // Asked on this (the main) thread, before DatabaseValidate returned.
  ASSERT_EQ(prompter.Logins().size(), 1u);
  EXPECT_EQ(prompter.Logins()[0].DatabaseName, a.DbPath);
  ASSERT_TRUE(WaitForTasks());
  // Still one after the end: the task used the answer it was started with and did not ask again.
  EXPECT_EQ(prompter.Logins().size(), 1u);
  const auto logins = script.Logins();
  // Guards the loop below, which would pass without checking anything if no login had been
  // recorded.
  ASSERT_FALSE(logins.empty());
  for (const FbServiceLogin& login : logins) EXPECT_EQ(login.Password, "masterkey");
  EXPECT_TRUE(services_view.Has("finished Successfully."));
  EXPECT_TRUE(a.Password.empty());  // the alias itself is not changed
}

TEST_F(ServiceCommandsTest, SaveLogToFileWritesEveryLine) {
  TDBInfoData& a = ServiceAlias("a");
  service_settings.LogFileNameSrv = Dir() + "/qlnService.Log";
  ASSERT_TRUE(commands->DatabaseBackup(&a));
  ASSERT_TRUE(WaitForTasks());
  const std::string log = Contents(service_settings.LogFileNameSrv);
  EXPECT_NE(log.find("gbak:line two"), std::string::npos);
  EXPECT_NE(log.find("finished Successfully."), std::string::npos);
}

}  // namespace
}  // namespace qln
