// Roles, logins and database users: their keys, their texts per dialect and
// the model's lookups.
#include <gtest/gtest.h>

#include <string>

#include "core/model/kind_builders.h"
#include "core/model/model_builder.h"

namespace qln::test {
namespace {

using enum TDatabaseType;
using enum TUserType;

// One row: the role's settings and the two texts they must give. An empty Login or Owner means the
// role has none.
struct TRoleTextCase {
  const char* What;
  TDatabaseType Db;
  TUserType Type;
  int IsAppRole;
  const char* Login;
  const char* Owner;
  const char* Create;
  const char* Drop;
};

// GoogleTest finds this function through the namespace of the type and uses it to show the
// parameter. Without it, a failure would print the raw bytes of the struct.
void PrintTo(const TRoleTextCase& c, std::ostream* os) {
  *os << c.What;
}

class RoleTextTest : public ::testing::TestWithParam<TRoleTextCase> {};

TEST_P(RoleTextTest, WritesTheDialectsCreateAndDrop) {
  const TRoleTextCase& c = GetParam();
  TModelBuilder m(c.Db);
  // Set for every row so that the texts do not hang on a default version. The MS SQL drop text
  // depends on it, as the test of the built-in users shows.
  m.Objs().MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2005;
  TRolData& r = AddRole(m.Objs(), "R", c.Type, c.Login);
  r.IsAppRole = c.IsAppRole;
  r.OwnName = c.Owner;
  EXPECT_EQ(r.Def(), c.Create);
  EXPECT_EQ(r.DropDef(), c.Drop);
  EXPECT_EQ(r.LoginName, c.Login);  // rendering changes nothing
}

// The lambda at the end makes the test name out of What, so each What must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Dialects, RoleTextTest,
    ::testing::Values(
        TRoleTextCase{"MSSQLRole", dbMSSQL, usrRol, 0, "", "", "exec sp_addrole N'R'",
                      "exec sp_droprole @rolename = N'R'"},
        TRoleTextCase{"MSSQLApplicationRole", dbMSSQL, usrRol, 1, "", "", "exec sp_addapprole N'R', N''",
                      "exec sp_dropapprole @rolename = N'R'"},
        // A login is made as a login, with a password the user must set.
        TRoleTextCase{"MSSQLLogin", dbMSSQL, usrLgn, 0, "", "",
                      "exec sp_addlogin @loginame = N'R', @passwd = N'CHANGE_ME_1'",
                      "exec sp_droplogin @loginame = N'R'"},
        TRoleTextCase{"MSSQLUserOfALogin", dbMSSQL, usrUsr, 0, "L", "",
                      "exec sp_addlogin @loginame = N'L', @passwd = N'CHANGE_ME_1'",
                      "exec sp_revokedbaccess @name_in_db = N'R'"},
        TRoleTextCase{"MSSQLUserWithoutLoginName", dbMSSQL, usrUsr, 0, "", "",
                      "exec sp_addlogin @loginame = N'R', @passwd = N'CHANGE_ME_1'",
                      "exec sp_revokedbaccess @name_in_db = N'R'"},
        TRoleTextCase{"ASERole", dbSybaseASE, usrRol, 0, "", "",
                      "if (not exists(select name from master.dbo.syssrvroles where name = 'R'))\r\n"
                      "  begin\r\n    use master\r\n    create role R\r\n  end",
                      "DROP ROLE R"},
        TRoleTextCase{"ASELogin", dbSybaseASE, usrLgn, 0, "", "",
                      "if (not exists(select name from master.dbo.syslogins where name = 'R'))\r\n"
                      "  begin\r\n    use master\r\n    exec sp_addlogin R, 'CHANGE_ME_1'\r\n  end",
                      "DROP ROLE R"},
        TRoleTextCase{
            "ASEUser", dbSybaseASE, usrUsr, 0, "L", "",
            "if (not exists(select name from dbo.sysusers where name = 'R'))\r\n  exec sp_adduser L, R",
            "DROP ROLE R"},
        TRoleTextCase{"FirebirdRoleWithOwner", dbInterBase, usrRol, 0, "", "SYSDBA",
                      "/* Role: R, Owner: SYSDBA */\r\nCREATE ROLE R", "DROP ROLE R"},
        TRoleTextCase{"PostgreSQLRole", dbPostgreSQL, usrRol, 0, "", "", "CREATE ROLE \"R\"",
                      "DROP ROLE \"R\""}),
    [](const auto& info) { return std::string(info.param.What); });

// The sort is part of the key. Three objects named X can therefore be filed in one model, and the
// count of three proves that none was refused or replaced.
TEST(RoleText, KeysTellTheThreeSortsApart) {
  TModelBuilder m;
  EXPECT_EQ(AddRole(m.Objs(), "X", usrRol).ObjKeyDef(), "Role: X");
  EXPECT_EQ(AddRole(m.Objs(), "X", usrLgn).ObjKeyDef(), "Login: X");
  EXPECT_EQ(AddRole(m.Objs(), "X", usrUsr).ObjKeyDef(), "User: X");
  EXPECT_EQ(m.Objs().Rol.Count(), 3);
}

TEST(RoleText, MSSQLUserLoginAndAccessUnderTheUsersNameWithoutLoginName) {
  TModelBuilder m(dbMSSQL);
  TRolData& u = AddRole(m.Objs(), "U", usrUsr);
  // The user's own name stands in for the missing login name in the text only; LoginName is still
  // empty afterwards.
  EXPECT_EQ(u.MSSQLAddLogin(), "exec sp_addlogin @loginame = N'U', @passwd = N'CHANGE_ME_1'");
  EXPECT_EQ(u.MSSQLGrantDbAccess(), "exec sp_grantdbaccess @loginame = N'U', @name_in_db = N'U'");
  EXPECT_EQ(u.LoginName, "");
  u.LoginName = "L";
  // With a login name set, the two arguments part: the login is L while the name in the database
  // stays U.
  EXPECT_EQ(u.MSSQLGrantDbAccess(), "exec sp_grantdbaccess @loginame = N'L', @name_in_db = N'U'");
  // The placeholder password is in the text for adding a login, which a user writes and a plain
  // role does not.
  EXPECT_TRUE(u.SetsPlaceholderPassword());
  EXPECT_FALSE(AddRole(m.Objs(), "R").SetsPlaceholderPassword());
}

TEST(RoleText, MSSQL2005KeepsItsBuiltInUsers) {
  TModelBuilder m(dbMSSQL);
  TRolData& guest = AddRole(m.Objs(), "guest", usrUsr);
  // The version is read when the text is asked for, so one object gives a drop text under 2000 and
  // an empty one under 2005.
  m.Objs().MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2000;
  EXPECT_EQ(guest.DropDef(), "exec sp_revokedbaccess @name_in_db = N'GUEST'");
  m.Objs().MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2005;
  EXPECT_EQ(guest.DropDef(), "");
  EXPECT_EQ(AddRole(m.Objs(), "sys", usrUsr).DropDef(), "");
  EXPECT_EQ(AddRole(m.Objs(), "information_schema", usrUsr).DropDef(), "");
  // An ordinary user is still dropped under 2005, so only the built-in names are held back. Its
  // name comes out in upper case, as GUEST did above.
  EXPECT_EQ(AddRole(m.Objs(), "app", usrUsr).DropDef(), "exec sp_revokedbaccess @name_in_db = N'APP'");
}

// On ASE a login or role is made in the master database; the script goes back
// to the database it updates, the target's, not the one the master was read from.
TEST(RoleText, ASEGoesBackToTheTargetDatabase) {
  TComparePair p(dbSybaseASE);
  // Two different names, so that a text taking the wrong one would show. The roles live in the
  // master model, yet devdb must not appear in their texts.
  p.Master.Objs().ConnectionOptions().DatabaseName = "devdb";
  p.Target.Objs().ConnectionOptions().DatabaseName = "sales";
  TRolData& login = AddRole(p.Master.Objs(), "L", usrLgn);
  TRolData& role = AddRole(p.Master.Objs(), "R", usrRol);
  TRolData& user = AddRole(p.Master.Objs(), "U", usrUsr, "L");
  // The closing use line sits inside the begin and end block. When the login exists already, the
  // script never leaves its database and needs no way back.
  EXPECT_EQ(login.CreateDef(),
            "if (not exists(select name from master.dbo.syslogins where name = 'L'))\r\n"
            "  begin\r\n    use master\r\n    exec sp_addlogin L, 'CHANGE_ME_1'\r\n    use sales\r\n  end");
  EXPECT_EQ(role.CreateDef(),
            "if (not exists(select name from master.dbo.syssrvroles where name = 'R'))\r\n"
            "  begin\r\n    use master\r\n    create role R\r\n    use sales\r\n  end");
  // A user is made in the current database and not in master, so its creation needs no change of
  // database and equals Def.
  EXPECT_EQ(user.CreateDef(), user.Def());
  // A whole schema written on its own goes back to its own database.
  TModelBuilder alone(dbSybaseASE);
  alone.Objs().ConnectionOptions().DatabaseName = "devdb";
  // With no pair there is no target, and the model's own database name is used. Only the end of
  // the text is searched, since the rest is checked above.
  EXPECT_NE(AddRole(alone.Objs(), "R").CreateDef().find("    use devdb\r\n  end"), std::string::npos);
  // Exclusion wins over everything else: the creation text is empty, without even the change of
  // database.
  role.CompExclude = true;
  EXPECT_EQ(role.CreateDef(), "");
}

TEST(RoleLookup, ByExactNameAndSort) {
  TModelBuilder m(dbMSSQL);  // a dialect whose lists fold letter case
  TRolData& role = AddRole(m.Objs(), "R");
  TRolData& login = AddRole(m.Objs(), "L", usrLgn);
  TRolData& user = AddRole(m.Objs(), "U", usrUsr);
  EXPECT_EQ(m.Objs().GetRole("R"), &role);
  // The list would fold r to R, but the lookup compares the name exactly and so finds nothing.
  EXPECT_EQ(m.Objs().GetRole("r"), nullptr);
  // L exists as a login. A lookup for one sort must not return an object of another, even when the
  // name fits.
  EXPECT_EQ(m.Objs().GetRole("L"), nullptr);
  EXPECT_EQ(m.Objs().GetLogin("L"), &login);
  EXPECT_EQ(m.Objs().GetLogin("U"), nullptr);
  EXPECT_EQ(m.Objs().GetUser("U"), &user);
  EXPECT_EQ(m.Objs().GetUser("R"), nullptr);
}

}  // namespace
}  // namespace qln::test
