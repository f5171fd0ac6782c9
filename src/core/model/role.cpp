/*
 * Builds the statements that create and drop roles, logins and database users, picked by dialect
 * first and UserType second. Def serves as the plain text; CreateDef asks the base class whether
 * anything is to be written and on ASE swaps in a text that also returns to the target database.
 * The MS SQL and ASE login texts carry the placeholder password, and SetsPlaceholderPassword has
 * to name the same cases.
 */
#include "core/model/role.h"

#include <array>

#include "core/model/objs.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;
using enum TUserType;

namespace {

std::string Literal(std::string_view text) {
  return DBQuotedStr(text, dbMSSQL);
}

// The users every MS SQL 2005 database has and none may drop.
bool MSSQLBuiltInUser(std::string_view name) {
  static constexpr std::array<std::string_view, 3> kUsers = {"SYS", "GUEST", "INFORMATION_SCHEMA"};
  // Upper-cased to match the list, so "guest" is found as "GUEST".
  const std::string upper = AsciiUpper(name);
  for (std::string_view user : kUsers)
    if (upper == user) return true;
  return false;
}

}  // namespace

TRolData::TRolData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboRole;
}

TRolData::~TRolData() = default;

std::string TRolData::ObjKeyDef() const {
  switch (UserType) {
    case usrLgn: return "Login: " + ObjName();
    case usrUsr: return "User: " + ObjName();
    default: return "Role: " + ObjName();
  }
}

std::string TRolData::EffectiveLoginName() const {
  return LoginName.empty() ? ObjName() : LoginName;
}

std::string TRolData::MSSQLAddLogin() const {
  return "exec sp_addlogin @loginame = N" + Literal(EffectiveLoginName()) + ", @passwd = N" +
         Literal(kLoginPasswordPlaceholder);
}

std::string TRolData::MSSQLGrantDbAccess() const {
  // Def does not include this text. For user ann with LoginName corp, corp goes to @loginame and
  // ann to @name_in_db.
  return "exec sp_grantdbaccess @loginame = N" + Literal(EffectiveLoginName()) + ", @name_in_db = N" +
         Literal(ObjName());
}

// Keep in step with Def: an MS SQL user counts because Def writes sp_addlogin for it, while an ASE
// user gets sp_adduser, which is given no password here.
bool TRolData::SetsPlaceholderPassword() const {
  switch (DatabaseType()) {
    case dbMSSQL: return UserType == usrUsr || UserType == usrLgn;
    case dbSybaseASE: return UserType == usrLgn;
    default: return false;
  }
}

std::string TRolData::ASEDef(bool back_to_database) const {
  const std::string name = Literal(ObjName());
  // A user is added in the current database, so there is no "use master" and back_to_database
  // plays no part.
  if (UserType == usrUsr)
    return "if (not exists(select name from dbo.sysusers where name = " + name + "))\r\n  exec sp_adduser " +
           QuoteIdent(EffectiveLoginName()) + ", " + QuoteIdent(ObjName());
  // Logins and roles live in the master database; the script goes back to
  // the database it updates (the target's) after making one.
  std::string back;
  // Without a model there is no database name to return to, and back stays empty.
  if (back_to_database && Objs() != nullptr)
    back = "    use " + Objs()->ScriptTarget().ConnectionOptions().DatabaseName + "\r\n";
  if (UserType == usrLgn)
    return "if (not exists(select name from master.dbo.syslogins where name = " + name +
           "))\r\n  begin\r\n    use master\r\n    exec sp_addlogin " + QuoteIdent(ObjName()) + ", " +
           Literal(kLoginPasswordPlaceholder) + "\r\n" + back + "  end";
  return "if (not exists(select name from master.dbo.syssrvroles where name = " + name +
         "))\r\n  begin\r\n    use master\r\n    create role " + QuoteIdent(ObjName()) + "\r\n" + back +
         "  end";
}

std::string TRolData::Def() const {
  switch (DatabaseType()) {
    case dbMSSQL:
      // A login is made by sp_addlogin too: sp_addrole would make a role of it.
      if (UserType == usrUsr || UserType == usrLgn) return MSSQLAddLogin();
      // Reached only for roles, since users and logins have returned above; DropDef tests in the
      // same order, so both pick the same kind.
      if (IsAppRole != 0) return "exec sp_addapprole N" + Literal(ObjName()) + ", N" + Literal("");
      return "exec sp_addrole N" + Literal(ObjName());
    case dbSybaseASE: return ASEDef(false);
    default: {
      std::string s;
      if (!OwnName.empty()) s = "/* " + CommentSafe("Role: " + ObjName() + ", Owner: " + OwnName) + " */\r\n";
      return s + "CREATE ROLE " + QuoteIdent(ObjName());
    }
  }
}

std::string TRolData::CreateDef() {
  // On ASE the base text serves only as a yes or no: empty stays empty, and anything else is
  // replaced by ASEDef(true).
  std::string def = TDbObj::CreateDef();
  if (def.empty() || DatabaseType() != dbSybaseASE) return def;
  return ASEDef(true);
}

std::string TRolData::DropDef() const {
  if (DatabaseType() != dbMSSQL) return "DROP ROLE " + QuoteIdent(ObjName());
  const std::string name = Literal(ObjName());
  if (UserType == usrUsr) {
    if (Objs() != nullptr &&
        Objs()->MSSQLServerOptions().SQLServerVersion >= TMSSQLServerVersionType::st_MSSQL2005 &&
        MSSQLBuiltInUser(ObjName()))
      return {};
    return "exec sp_revokedbaccess @name_in_db = N" + name;
  }
  if (UserType == usrLgn) return "exec sp_droplogin @loginame = N" + name;
  if (IsAppRole != 0) return "exec sp_dropapprole @rolename = N" + name;
  return "exec sp_droprole @rolename = N" + name;
}

}  // namespace qln
