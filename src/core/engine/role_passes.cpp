// The compare passes of roles, logins and database users.
#include "core/engine/role_passes.h"

#include <string>
#include <string_view>

#include "core/engine/pass_section.h"
#include "core/engine/quillon.h"
#include "core/model/objs.h"
#include "core/model/role.h"
#include "core/script/sql_exec.h"

namespace qln {

using enum TDatabaseType;
using enum TUserType;

namespace {

// Gives null both for a null pointer and for an object of another type, so callers test the result
// before they use it.
TRolData* AsRole(TDbObj* obj) {
  return dynamic_cast<TRolData*>(obj);
}

bool Describes(const TQuillon& Quillon) {
  return Quillon.CompareObjects().Contains(TCmpObjType::coDescription);
}

// The script creates a login whose password is the placeholder: the user must
// set the real one before the script runs.
void WarnPlaceholderPassword(TQuillon& Quillon, const TRolData& role, TStatement* statement) {
  const std::string login = role.EffectiveLoginName();
  const std::string text = "Login " + login + " is created with the placeholder password '" +
                           std::string(kLoginPasswordPlaceholder) +
                           "': set its password in the script before running it";
  Quillon.WrnScript().Add(text, statement);
  Quillon.MsgManager().AddMsg(text, TMsgType::mt_Wrn, &role);
  Quillon.DoLogNextLine("Warning: " + text);
}

// Adds the creating statements for one role, login or user, marks it created, then adds the
// warning and the description that go with it. CreateRoles decides beforehand whether the role is
// wanted; nothing is checked again here.
void CreateRole(TQuillon& Quillon, TCustomSQLExec& exec, TRolData& role) {
  TStatement* created = nullptr;
  if (Quillon.DatabaseType() == dbMSSQL && role.UserType == usrUsr) {
    // The login comes before the database access granted to it. Its statement is the one kept in
    // created, so a password warning points at the login and not at the grant.
    created = exec.Add(role.MSSQLAddLogin(), TStatType::stStatement, role.ObjName(), TDbObject::dboRole,
                       TDbOperation::odbCreate);
    exec.Add(role.MSSQLGrantDbAccess(), TStatType::stStatement, role.ObjName(), TDbObject::dboRole,
             TDbOperation::odbCreate);
  } else {
    created = exec.Add(role.CreateDef(), TStatType::stStatement, role.ObjName(), TDbObject::dboRole,
                       TDbOperation::odbCreate);
  }
  role.SetObjCreated(true);
  if (created != nullptr && role.SetsPlaceholderPassword()) WarnPlaceholderPassword(Quillon, role, created);
  if (Describes(Quillon) && !role.Description.empty()) exec.AddDescription(role);
}

struct TRoleGroup {
  TUserType Type;
  std::string_view Create;  // header of the creating pass
  std::string_view Drop;    // header of the dropping pass
};

// The order matters twice: CreateRoles walks the groups from first to last, and DropRoles uses the
// numeric value of a TUserType as the index. A new or moved entry must keep its place equal to its
// enum value.
constexpr TRoleGroup kRoleGroups[] = {
    {usrRol, "/* Creating roles */", "/* Dropping roles */"},
    {usrLgn, "/* Creating logins */", "/* Dropping logins */"},
    {usrUsr, "/* Creating users */", "/* Dropping users */"},
};

}  // namespace

void CreateRoles(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr) return;
  for (const TRoleGroup& group : kRoleGroups) {
    TPassSection section(*exec, group.Create);
    for (TDbObj* obj : master->Rol) {
      TRolData* role = AsRole(obj);
      if (role == nullptr || role->UserType != group.Type || role->CompExclude) continue;
      // A counterpart alone is not enough to skip the role: one whose ObjCreated() is false still
      // leads to a creation here.
      if (role->RefObj() != nullptr && role->RefObj()->ObjCreated()) continue;
      section.Item();
      CreateRole(Quillon, *exec, *role);
    }
  }
}

void UpdateRoleDescriptions(TQuillon& Quillon) {
  TCustomObjs* master = Quillon.MasterObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (master == nullptr || exec == nullptr || !Describes(Quillon)) return;
  TPassSection section(*exec);
  for (TDbObj* obj : master->Rol) {
    TRolData* role = AsRole(obj);
    const TDbObj* other = role != nullptr ? role->RefObj() : nullptr;
    // A null role leaves other null, so the first test also guards the uses of role after it.
    // Exclusion on either side is enough to leave the description alone.
    if (other == nullptr || role->UserType != usrRol || role->CompExclude || other->CompExclude) continue;
    // An empty master description that differs from the target's is passed on too, whereas
    // CreateRole adds only descriptions with text.
    if (role->Description != other->Description) exec->AddDescription(*role);
  }
}

void DropRoles(TQuillon& Quillon) {
  TCustomObjs* target = Quillon.TargetObjs();
  TCustomSQLExec* exec = Quillon.SQLExec();
  if (target == nullptr || exec == nullptr) return;
  // MS SQL and ASE keep logins and roles: they serve the whole server.
  const bool users_only = Quillon.DatabaseType() == dbMSSQL || Quillon.DatabaseType() == dbSybaseASE;
  // The reverse of the creating order: users go before logins, and logins before roles.
  for (TUserType type : {usrUsr, usrLgn, usrRol}) {
    // Leaving the loop is enough because users come first: on ASE the first turn handles usrUsr,
    // the second meets usrLgn and ends the pass, so usrRol is not reached.
    if (users_only && type != usrUsr) break;
    const TRoleGroup& group = kRoleGroups[static_cast<int>(type)];
    TPassSection section(*exec, group.Drop);
    for (TDbObj* obj : target->Rol) {
      TRolData* role = AsRole(obj);
      if (role == nullptr || role->UserType != type || role->CompExclude || role->RefObj() != nullptr ||
          !role->ObjCreated())
        continue;
      // A user every database has (MS SQL) has no drop statement: it stays.
      if (role->DropDef().empty()) continue;
      // Counted only after the empty drop statement is ruled out, so a user that stays is no item
      // of the section.
      section.Item();
      role->DropDependDef();
    }
  }
}

}  // namespace qln
