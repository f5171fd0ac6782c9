// Roles and grants on a real PostgreSQL 15 server: the engine compares two
// models built in code, its script runs on the test's database, and the
// catalogue shows who holds which privilege afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "access/exec/pg_engine_live.h"
#include "core/model/kind_builders.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using enum TDbObject;
using enum TGrantPrivilege;

class PGRolesGrantsLiveTest : public TPGEngineLiveTest {
 protected:
  void SetUp() override {
    TPGEngineLiveTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Roles belong to the whole server: their names carry this process's id.
    const std::string suffix = "_" + std::to_string(::getpid());
    kept_ = "qln_kept" + suffix;
    old_ = "qln_old_r" + suffix;
    new_ = "qln_new_r" + suffix;
    user_ = "qln_u" + suffix;
    DropRoles();
  }

  void TearDown() override {
    TPGEngineLiveTest::TearDown();
    // The test's database is gone, and with it every privilege on its tables.
    if (!kept_.empty()) DropRoles();
  }

  void DropRoles() {
    auto admin = Make(dbPostgreSQL, "postgres");
    admin->SetConnected(true);
    if (!admin->Connected()) return;
    for (const std::string& role : {kept_, old_, new_, user_}) Exec(*admin, "drop role if exists " + role);
  }

  std::string Privileged(const std::string& role, const std::string& privilege) {
    return Value("select has_table_privilege('" + role + "', 'public.t', '" + privilege + "')");
  }

  std::string kept_, old_, new_, user_;
};

// A new role with a grant to it; a grant WITH GRANT OPTION and a role that
// only the target has, both taken away; a grant both have stays.
TEST_F(PGRolesGrantsLiveTest, GrantsAndRolesConverge) {
  Exec(*conn_, "create table public.t (c integer)");
  for (const std::string& role : {kept_, old_, user_}) Exec(*conn_, "create role " + role);
  Exec(*conn_, "grant insert on t to " + kept_);
  Exec(*conn_, "grant select on t to " + user_ + " with grant option");
  Exec(*conn_, "grant delete on t to " + old_);
  ASSERT_EQ(Privileged(user_, "SELECT WITH GRANT OPTION"), "True");

  const std::string kept = kept_, old_r = old_, new_r = new_, user = user_;
  auto common = [kept](TObjs& m) {
    AddRole(m, kept);
    AddGrant(m, {.Privileges = {gntInsert}, .Object = "t", .To = dboRole, .User = kept});
  };
  ASSERT_TRUE(Update(
      [&](TObjs& m) {
        common(m);
        AddRole(m, new_r);
        AddGrant(m, {.Privileges = {gntSelect, gntUpdate}, .Object = "t", .To = dboRole, .User = new_r});
      },
      [&](TObjs& m) {
        common(m);
        AddRole(m, old_r);
        AddGrant(m, {.Privileges = {gntSelect}, .Object = "t", .User = user, .Option = 1});
        AddGrant(m, {.Privileges = {gntDelete}, .Object = "t", .To = dboRole, .User = old_r});
      }))
      << ::testing::PrintToString(script_errors_) << ::testing::PrintToString(script_);

  // The plain REVOKE took the privilege along with its grant option.
  EXPECT_EQ(Privileged(user_, "SELECT"), "False") << ::testing::PrintToString(script_);
  EXPECT_EQ(Privileged(new_, "SELECT"), "True");
  EXPECT_EQ(Privileged(new_, "UPDATE"), "True");
  EXPECT_EQ(Privileged(kept_, "INSERT"), "True");
  EXPECT_EQ(Value("select count(*) from pg_roles where rolname = '" + old_ + "'"), "0");
  EXPECT_EQ(Value("select count(*) from pg_roles where rolname = '" + new_ + "'"), "1");
}

}  // namespace
}  // namespace qln::test
