// A role, a login or a database user: the security objects a database keeps
// beside its schema, in one list of the model (Rol) and told apart by UserType.
#pragma once

#include <string>
#include <string_view>

#include "core/model/db_object.h"

namespace qln {

// The password a script gives a login it creates where the model has none to
// give (none is read, and none would be written back): plainly not a real one,
// so the user sets it before running the script; the compare run warns of it.
inline constexpr std::string_view kLoginPasswordPlaceholder = "CHANGE_ME_1";

class TRolData : public TDbObj {
 public:
  explicit TRolData(TCustomObjs* aObjs);
  ~TRolData() override;

  std::string_view ClassName() const override { return "TRolData"; }
  TModelList HomeList() const override { return TModelList::mlRol; }

  std::string OwnName;            // owner (written as a comment), or a user's group
  int IsAppRole = 0;              // not 0: an MS SQL application role
  std::string LoginName;          // the login of a database user
  std::string Password;           // read with the object; never written
  std::string EncryptedPassword;  // read with the object; never written
  TUserType UserType = TUserType::usrRol;

  // "Role: ", "Login: " or "User: " and the name: a role and a user of one
  // name are two objects.
  std::string ObjKeyDef() const override;
  // The creating text of the dialect (MS SQL: sp_addlogin, sp_addapprole,
  // sp_addrole; ASE: guarded by a look into the system tables; elsewhere
  // CREATE ROLE).
  std::string Def() const override;
  // Def; on ASE the login and role texts switch back to the target database
  // after "use master".
  std::string CreateDef() override;
  // MS SQL: sp_revokedbaccess, sp_dropapprole, sp_droplogin, sp_droprole;
  // elsewhere DROP ROLE. Empty for the users MS SQL 2005 keeps in every database.
  std::string DropDef() const override;

  // MS SQL: the login of a user (or the login itself), with the placeholder
  // password, and the user's access to the database.
  std::string MSSQLAddLogin() const;
  std::string MSSQLGrantDbAccess() const;
  // The login a user is for: LoginName, or the user's own name without one.
  std::string EffectiveLoginName() const;
  // Whether the creating text of this dialect makes a login with
  // kLoginPasswordPlaceholder (MS SQL logins and users, ASE logins).
  bool SetsPlaceholderPassword() const;

 private:
  std::string ASEDef(bool back_to_database) const;
};

}  // namespace qln
