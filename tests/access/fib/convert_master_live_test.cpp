// A master of another dialect converted for a real Firebird 3 database
// (embedded): the names cut to the bytes the server stores are created there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "core/engine/scripted_extract.h"
#include "core/model/column_setups.h"
#include "core/model/key_builder.h"
#include "core/model/table.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using ::testing::IsEmpty;

// 20 Cyrillic letters: 40 bytes of UTF-8, more than the 31 a name may have.
const std::string kCyrillic20 =
    "\u0417\u0430\u043a\u0430\u0437\u044b\u041f\u043e\u043a\u0443\u043f\u0430\u0442\u0435\u043b\u0435\u0439"
    "\u0413\u043e\u0434";

class ConvertMasterFirebirdLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardBridges();
    db_ = std::make_unique<TLiveDatabase>(
        testing_live::FirebirdDir() + "/" +
        testing_live::UniqueName(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".fdb");
    ASSERT_TRUE(db_->Create()) << db_->LastError();
  }

  std::unique_ptr<TLiveDatabase> db_;
};

TEST_F(ConvertMasterFirebirdLiveTest, Firebird3CreatesATableWhoseCyrillicNameWasCut) {
  // The server's own limit, which the conversion keeps to.
  EXPECT_THAT(db_->TryExec("CREATE TABLE \"" + kCyrillic20 + "\" (ID INTEGER)"),
              ::testing::HasSubstr("Name longer than database column size"));

  TEngineRig rig;
  rig.Engine.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  rig.Master.SetDialect(dbPostgreSQL);
  rig.Master.Fill = [](TObjs& m) {
    TTblData& t = AddTable(m, kCyrillic20);
    t.SetSchema("public");
    AddColumn(t, "id").Nullable = false;
    AddColumn(t, kCyrillic20, TDBFieldType::iftVarchar).CharLength = 20;
    AddConstraint(m, TConstraintType::ctPKey, "", kCyrillic20, {"id"}).SetSchema("public");
  };
  rig.Target.Fill = [](TObjs& m) { m.ConnectionOptions().UserName.clear(); };
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_THAT(rig.Errors, IsEmpty());
  EXPECT_THAT(rig.Engine.WrnScript().Texts(), IsEmpty());

  const std::string cut = kCyrillic20.substr(0, 30);  // the first 15 letters
  const std::vector<std::string> statements = RunnableStatements(rig);
  ASSERT_FALSE(statements.empty());
  for (const std::string& sql : statements) EXPECT_EQ(db_->TryExec(sql), "") << sql;
  EXPECT_EQ(db_->TryExec("INSERT INTO \"" + cut + "\" (\"id\", \"" + cut + "\") VALUES (1, 'x')"), "");
  EXPECT_EQ(db_->Scalar("SELECT \"" + cut + "\" FROM \"" + cut + "\""), "x");
  // The primary key came along on the cut names.
  EXPECT_THAT(db_->TryExec("INSERT INTO \"" + cut + "\" (\"id\") VALUES (1)"),
              ::testing::HasSubstr("PRIMARY or UNIQUE KEY"));
}

}  // namespace
}  // namespace qln::test
