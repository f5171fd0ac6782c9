// The server's own sys schema script, a large script of views, functions and
// procedures with DELIMITER blocks: it reads without error, and what the
// script reader makes of it is exactly what the server makes of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "access/live_env.h"
#include "access/live_server.h"
#include "access/readers/dialect_script_extracts.h"
#include "core/extract/db_structure.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"

namespace qln::test {
namespace {

constexpr const char* kSysSchemaScript = "/usr/share/mysql/mysql_sys_schema.sql";

// The script creates a database with the fixed name sys, not one named for the test, so the
// fixture has to remove it by itself.
class MySQLSysSchemaLiveTest : public TLiveServerTest {
 protected:
  void TearDown() override {
    // Only a run that got as far as loading drops sys; a skipped or early failing one leaves the
    // server's own alone. The connection is a new one because the test's is local and already
    // gone.
    if (loaded_) {
      auto admin = Make(TDatabaseType::dbMySQL, "");
      admin->SetConnected(true);
      if (admin->Connected()) Exec(*admin, "drop database if exists sys");
    }
    TLiveServerTest::TearDown();
  }
  bool loaded_ = false;
};

TEST_F(MySQLSysSchemaLiveTest, TheScriptReaderMakesWhatTheServerMakes) {
  QLN_NEED_SERVER("QLN_TEST_MY_PORT");
  if (!std::filesystem::exists(kSysSchemaScript)) GTEST_SKIP() << kSysSchemaScript << " is not installed";
  TDBStructure holder;
  TMySQLScriptExtract reader;
  reader.SetDBStructure(&holder);
  reader.SetScriptFileName(kSysSchemaScript);
  reader.OnErrorMessage = [](TObject*, const std::string&) {};
  // The streamed part is evaluated only when the assertion fails, so the first message is not
  // asked for after a good read.
  ASSERT_TRUE(reader.ExtractDatabase()) << reader.MsgManager().Messages(0).Msg;
  int functions = 0, procedures = 0;
  for (TDbObj* obj : holder.Objs()->Prc) (dynamic_cast<TPrcData*>(obj)->Func ? functions : procedures)++;

  auto admin = Make(TDatabaseType::dbMySQL, "");
  admin->SetConnected(true);
  ASSERT_TRUE(admin->Connected());
  Exec(*admin, "drop database if exists sys");
  // Set before the load starts, so that a script failing halfway is cleaned up too.
  loaded_ = true;
  const std::string load = "mariadb -h " + testing_live::Env("QLN_TEST_MY_HOST") + " -P " +
                           testing_live::Env("QLN_TEST_MY_PORT") + " -u " + testing_live::Env("QLN_TEST_MY_USER") +
                           " < " + kSysSchemaScript;
  ASSERT_EQ(std::system(load.c_str()), 0);
  // The count arrives as text and is turned into a number to compare with the model's.
  const auto count = [&](const std::string& sql) { return std::stoi(Scalar(*admin, sql)); };
  EXPECT_EQ(holder.Objs()->Viw.Count(),
            count("select count(*) from information_schema.tables where table_schema = 'sys' and table_type = 'VIEW'"));
  EXPECT_EQ(holder.Objs()->Tbl.Count(),
            count("select count(*) from information_schema.tables where table_schema = 'sys' and "
                  "table_type = 'BASE TABLE'"));
  EXPECT_EQ(functions, count("select count(*) from information_schema.routines where routine_schema = 'sys' and "
                             "routine_type = 'FUNCTION'"));
  EXPECT_EQ(procedures, count("select count(*) from information_schema.routines where routine_schema = 'sys' and "
                              "routine_type = 'PROCEDURE'"));
  // A fixed number besides the comparison: two empty sides would agree with each other, but not
  // with 100.
  EXPECT_EQ(holder.Objs()->Viw.Count(), 100);
}

}  // namespace
}  // namespace qln::test
