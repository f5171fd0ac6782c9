// The service manager on real databases: the embedded engine's version and
// implementation, a verbose backup and a restore with their lines as the
// service writes them, a failing service raised with all its lines, and, on
// the tests' Firebird server, a wrong password refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/connection/data_set.h"
#include "access/drivers/fb_service.h"
#include "access/drivers/fb_session.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"

namespace qln {
namespace {

class FbServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardBridges();  // the FIB bridge reads the restored copy
    // A folder named after the running test keeps the databases of different tests apart.
    dir_ = testing_live::FirebirdDir() + "/" + testing_live::CurrentTestDatabaseName();
    // A run that broke off can leave files behind, and the restore with res_create needs a target
    // that does not exist yet.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string dir_;
};

TEST_F(FbServiceTest, EmbeddedServiceManagerGivesVersionAndImplementation) {
  FbService service;
  // An empty server name selects the embedded engine, so no server has to be running.
  service.Attach({"", "SYSDBA", "masterkey"});
  // This ties the test to an engine of major version 3.
  EXPECT_NE(service.ServerVersion().find("Firebird 3"), std::string::npos) << service.ServerVersion();
  EXPECT_FALSE(service.ServerImplementation().empty());
  service.Detach();
  EXPECT_THROW(service.ServerVersion(), EDatabaseError);  // detached
}

TEST_F(FbServiceTest, BackupAndRestoreHandOverEveryLine) {
  const std::string db = dir_ + "/src.fdb", fbk = dir_ + "/src.fbk", restored = dir_ + "/restored.fdb";
  test::TLiveDatabase src(db);
  ASSERT_TRUE(src.Create()) << src.LastError();
  ASSERT_EQ(src.TryExec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20))"), "");
  ASSERT_EQ(src.TryExec("INSERT INTO T VALUES (1, 'one')"), "");
  // The source connection is closed before the service opens the same file.
  src.Conn.SetConnected(false);
  FbService service;
  service.Attach({"", "SYSDBA", "masterkey"});
  std::vector<std::string> lines;
  FbServiceRequest backup;
  backup.Action = FbServiceAction::Backup;
  backup.Database = db;
  backup.BackupFile = fbk;
  backup.Options = fb_spb::bkp_ignore_limbo | fb_spb::bkp_no_garbage_collect;
  backup.Verbose = true;
  // The lines are checked straight after Run, so it must not return before the last one has been
  // handed over.
  service.Run(backup, [&](const std::string& line) { lines.push_back(line); });
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().rfind("gbak:", 0), 0u) << lines.front();
  EXPECT_NE(lines.back().find("gbak:closing file, committing, and finishing."), std::string::npos) << lines.back();
  EXPECT_GT(std::filesystem::file_size(fbk), 0u);

  // Emptied so that the check after the restore sees only the restore's lines.
  lines.clear();
  FbServiceRequest restore;
  restore.Action = FbServiceAction::Restore;
  restore.Database = restored;
  restore.BackupFile = fbk;
  restore.Options = fb_spb::res_create;
  // Read back through DatabaseInfo below, which shows that the page size reached the service.
  restore.PageSize = 8192;
  service.Run(restore, [&](const std::string& line) { lines.push_back(line); });
  EXPECT_TRUE(lines.empty());  // not verbose: the service writes nothing
  FbAttachParams params;
  // No password is set, as the embedded engine does not check one.
  params.Database = restored;
  params.UserName = "SYSDBA";
  auto copy = FbSession::Attach(params);
  TResultSet rs;
  copy->Execute("SELECT ID, S FROM T", {}, rs);
  ASSERT_EQ(rs.Rows.size(), 1u);
  EXPECT_EQ(rs.Rows[0][1].AsString(), "one");
  EXPECT_EQ(copy->DatabaseInfo().PageSize, 8192);
  copy->Close();
}

TEST_F(FbServiceTest, AFailingServiceRaisesAllItsLines) {
  FbService service;
  service.Attach({"", "SYSDBA", "masterkey"});
  FbServiceRequest backup;
  backup.Action = FbServiceAction::Backup;
  backup.Database = dir_ + "/missing.fdb";
  backup.BackupFile = dir_ + "/missing.fbk";
  try {
    // An empty callback is allowed; the text of the failure has to arrive in the exception
    // instead.
    service.Run(backup, {});
    FAIL() << "a backup of a missing database succeeded";
  } catch (const EDatabaseError& e) {
    const std::string text = e.what();
    // The two texts come from different lines of the error, so finding both shows that the message
    // was not cut after the first.
    EXPECT_NE(text.find("I/O error"), std::string::npos) << text;
    EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
  }
  // A failed backup must leave no file that could be taken for a good one.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing.fbk"));
}

TEST_F(FbServiceTest, ServerRefusesAWrongPassword) {
  // Only a server checks passwords; the embedded engine would accept the wrong one.
  QLN_NEED_SERVER("QLN_TEST_FB_SERVER");
  FbService service;
  const std::string server = testing_live::Env("QLN_TEST_FB_SERVER");
  EXPECT_THROW(service.Attach({server, "SYSDBA", "not-the-password"}), EDatabaseError);
  // The same object attaches after the refusal, so a failed Attach must leave it usable.
  service.Attach({server, "SYSDBA", "masterkey"});
  EXPECT_NE(service.ServerVersion().find("Firebird"), std::string::npos);
}

}  // namespace
}  // namespace qln
