// Roles, logins, users and grants through whole comparisons of models built in
// code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/model/kind_builders.h"
#include "core/script/statement.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using enum TDatabaseType;
using enum TDbObject;
using enum TGrantPrivilege;
using enum TUserType;
using Strings = std::vector<std::string>;

// The statements after the script header ("SET ..."), comments included; the
// comment that closes a pass reads "".
Strings ScriptAfterSets(const TEngineRig& rig) {
  Strings out;
  for (int i = 0; i < rig.Exec.StatementsCount(); ++i) {
    const std::string text = JoinLines(rig.Exec.GetStatement(i)->Text);
    if (!text.starts_with("SET ")) out.push_back(text);
  }
  return out;
}

// The statements that change the target, in order.
Strings Changes(const TEngineRig& rig) {
  Strings out;
  for (int i = 0; i < rig.Exec.StatementsCount(); ++i) {
    const TStatement* st = rig.Exec.GetStatement(i);
    if (st->Typ == TStatType::stStatement || st->Typ == TStatType::stDescription ||
        st->Typ == TStatType::stProcedure)
      if (st->Operation != TDbOperation::odbSet) out.push_back(JoinLines(st->Text));
  }
  return out;
}

// ---- MS SQL

TEST(RolePassesTest, MSSQLKeepsRolesDropsUsersAndCreatesAUserWithItsLogin) {
  TEngineRig rig(dbMSSQL);
  rig.Master.Fill = [](TObjs& m) {
    AddRole(m, "R");
    AddRole(m, "U", usrUsr);
  };
  rig.Target.Fill = [](TObjs& m) {
    AddRole(m, "R");
    AddRole(m, "OLD_ROLE");
    AddRole(m, "OLD_LOGIN", usrLgn);
    AddRole(m, "OLD_USER", usrUsr, "OLD_LOGIN");
  };
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_THAT(rig.Errors, IsEmpty());
  EXPECT_THAT(Changes(rig), ElementsAre("exec sp_addlogin @loginame = N'U', @passwd = N'CHANGE_ME_1'",
                                        "exec sp_grantdbaccess @loginame = N'U', @name_in_db = N'U'",
                                        "exec sp_revokedbaccess @name_in_db = N'OLD_USER'"));
  EXPECT_THAT(ScriptAfterSets(rig), ::testing::Contains("/* Creating users */"));
  EXPECT_THAT(ScriptAfterSets(rig), ::testing::Contains("/* Dropping users */"));

  // The login's password is a placeholder: a warning line carries the
  // statement that sets it, and the run has a warning message.
  ASSERT_EQ(rig.Engine.WrnScript().Count(), 1u);
  const TWarningLine& line = rig.Engine.WrnScript()[0];
  EXPECT_THAT(line.Text, HasSubstr("CHANGE_ME_1"));
  EXPECT_THAT(line.Text, HasSubstr("Login U"));
  ASSERT_NE(line.Statement.Get(), nullptr);
  EXPECT_EQ(JoinLines(line.Statement.Get()->Text),
            "exec sp_addlogin @loginame = N'U', @passwd = N'CHANGE_ME_1'");
  EXPECT_EQ(rig.Engine.MsgManager().WrnCount(), 1);
  EXPECT_FALSE(rig.Engine.MsgManager().IsErr());
}

// Every login the script makes gets the placeholder and its warning: MS SQL
// makes a login by sp_addlogin (sp_addrole would make a role of it), ASE with
// its guarded text.
TEST(RolePassesTest, EveryLoginMadeWithThePlaceholderIsWarnedOf) {
  for (TDatabaseType db : {dbMSSQL, dbSybaseASE}) {
    SCOPED_TRACE(ToString(db));
    TEngineRig rig(db);
    rig.Master.Fill = [](TObjs& m) {
      AddRole(m, "L", usrLgn);
      AddRole(m, "R");
    };
    rig.Engine.ExtractAndCompareDatabases();
    ASSERT_THAT(rig.Errors, IsEmpty());
    ASSERT_EQ(rig.Engine.WrnScript().Count(), 1u);
    const TStatement* st = rig.Engine.WrnScript()[0].Statement.Get();
    ASSERT_NE(st, nullptr);
    EXPECT_THAT(JoinLines(st->Text), HasSubstr("sp_addlogin"));
    EXPECT_THAT(JoinLines(st->Text), HasSubstr("'CHANGE_ME_1'"));
  }
}

// A view the script drops and creates again loses its grants: they are given again.
TEST(GrantPassesTest, AGrantOnARecreatedViewIsGivenAgain) {
  TEngineRig rig(dbMSSQL);
  auto fill = [](const char* select) {
    return [select](TObjs& m) {
      AddRole(m, "U", usrUsr, "U");
      AddView(m, "V", select, {"A"});
      AddGrant(m, {.Privileges = {gntSelect}, .On = dboView, .Object = "V", .User = "U"});
    };
  };
  rig.Master.Fill = fill("SELECT 2 AS A");
  rig.Target.Fill = fill("SELECT 1 AS A");
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_THAT(rig.Errors, IsEmpty());
  const Strings changes = Changes(rig);
  ASSERT_EQ(changes.size(), 3u) << ::testing::PrintToString(changes);
  EXPECT_THAT(changes[0], HasSubstr("DROP VIEW"));
  EXPECT_THAT(changes[1], HasSubstr("SELECT 2 AS A"));
  EXPECT_EQ(changes[2], "GRANT SELECT ON V TO U");

  // An unchanged view keeps its grant: nothing to give.
  TEngineRig same(dbMSSQL);
  same.Master.Fill = fill("SELECT 1 AS A");
  same.Target.Fill = fill("SELECT 1 AS A");
  same.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(Changes(same), IsEmpty());
}

TEST(GrantPassesTest, ExcludedRolesAndGrantsGiveNoStatement) {
  for (TDatabaseType db : {dbMSSQL, dbInterBase}) {
    SCOPED_TRACE(ToString(db));
    TEngineRig rig(db);
    rig.Master.Fill = [](TObjs& m) {
      AddTable(m, "T", {"ID"});
      AddRole(m, "NEW_R").CompExclude = true;
      AddRole(m, "NEW_U", usrUsr).CompExclude = true;
      AddGrant(m, {.Privileges = {gntSelect}, .Object = "T", .User = "NEW_U"}).CompExclude = true;
    };
    rig.Target.Fill = [](TObjs& m) {
      AddTable(m, "T", {"ID"});
      AddRole(m, "OLD_R").CompExclude = true;
      AddRole(m, "OLD_U", usrUsr).CompExclude = true;
      AddGrant(m, {.Privileges = {gntInsert}, .Object = "T", .User = "OLD_U"}).CompExclude = true;
    };
    rig.Engine.ExtractAndCompareDatabases();
    ASSERT_THAT(rig.Errors, IsEmpty());
    EXPECT_THAT(Changes(rig), IsEmpty());
    EXPECT_TRUE(rig.Engine.WrnScript().Empty());
  }
}

// ---- InterBase/Firebird

TEST(GrantPassesTest, FirebirdGrantsRevokedAndGivenAroundTheRoles) {
  TEngineRig rig;
  rig.Master.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID"});
    AddRole(m, "NEW_R");
    AddGrant(m, {.Privileges = {gntSelect}, .Object = "T", .To = dboRole, .User = "NEW_R"});
    AddGrant(m, {.Privileges = {gntInsert}, .Object = "T", .User = "KEPT"});
  };
  rig.Target.Fill = [](TObjs& m) {
    AddTable(m, "T", {"ID"});
    AddRole(m, "OLD_R");
    AddGrant(m, {.Privileges = {gntInsert}, .Object = "T", .User = "KEPT"});
    AddGrant(m, {.Privileges = {gntSelect}, .Object = "T", .User = "U", .Option = 1});
    AddGrant(m, {.Privileges = {gntSelect}, .Object = "T", .To = dboRole, .User = "OLD_R"});
  };
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_THAT(rig.Errors, IsEmpty());
  // Roles first, then the revokes (a grant WITH GRANT OPTION loses its
  // privilege with the option), the new grants, and last the roles gone.
  EXPECT_THAT(ScriptAfterSets(rig),
              ElementsAre("/* Creating roles */", "CREATE ROLE NEW_R", "",
                          "/* DROP: -- GRANT SELECT ON T TO OLD_R */", "REVOKE SELECT ON T FROM OLD_R",
                          "/* DROP: -- GRANT SELECT ON T TO U WITH GRANT OPTION */",
                          "REVOKE SELECT ON T FROM U", "", "/* Create(Add) Crant */",
                          "GRANT SELECT ON T TO NEW_R", "", "/* Dropping roles */", "DROP ROLE OLD_R", ""));
}

// The compare set decides which kinds of grant take part: role, user and
// object grants each have a member of their own.
TEST(GrantPassesTest, GrantsOfAKindLeftOutOfTheCompareSetStay) {
  auto fill = [](bool master) {
    return [master](TObjs& m) {
      AddTable(m, "T", {"ID"});
      const std::string user = master ? "NEW" : "OLD";
      AddGrant(m, {.Privileges = {gntSelect}, .Object = "T", .User = user + "_U"}).CmpGrantType =
          TCmpObjType::coUserGrant;
      AddGrant(m, {.Privileges = {gntInsert}, .Object = "T", .User = user});
    };
  };
  TEngineRig rig;
  rig.Master.Fill = fill(true);
  rig.Target.Fill = fill(false);
  TCmpObjSetType compare = TCmpObjSetType::All();
  compare.Exclude(TCmpObjType::coUserGrant);
  rig.Engine.SetCompareObjects(compare);
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(Changes(rig), ElementsAre("REVOKE INSERT ON T FROM OLD", "GRANT INSERT ON T TO NEW"));
}

// A grant read from a database may hold "*/": its drop comment must still
// end where it was meant to.
TEST(GrantPassesTest, TheDropCommentOfAGrantCannotEndEarly) {
  TEngineRig rig;
  rig.Target.Fill = [](TObjs& m) {
    AddGrant(m, {.On = dboUnknown, .User = "U", .Body = "GRANT X TO U /* note */"});
  };
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(ScriptAfterSets(rig), ::testing::Contains("/* DROP: -- GRANT X TO U /* note * / */"));
}

TEST(RolePassesTest, RoleDescriptionsFollowWhenCompared) {
  auto fill = [](const char* description) {
    return [description](TObjs& m) {
      AddRole(m, "R").Description = description;
      if (std::string(description) == "new") AddRole(m, "S").Description = "made";
    };
  };
  TEngineRig rig;
  rig.Engine.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  rig.Master.Fill = fill("new");
  rig.Target.Fill = fill("old");
  rig.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(Changes(rig), ElementsAre("CREATE ROLE S", "COMMENT ON ROLE S IS\r\n'made'",
                                        "COMMENT ON ROLE R IS\r\n'new'"));

  TEngineRig without;
  TCmpObjSetType compare = TCmpObjSetType::All();
  compare.Exclude(TCmpObjType::coDescription);
  without.Engine.SetCompareObjects(compare);
  without.Master.Fill = fill("new");
  without.Target.Fill = fill("old");
  without.Engine.ExtractAndCompareDatabases();
  EXPECT_THAT(Changes(without), ElementsAre("CREATE ROLE S"));
}

}  // namespace
}  // namespace qln::test
