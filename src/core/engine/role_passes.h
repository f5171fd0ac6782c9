// The compare passes of roles, logins and database users. A role, login or
// user the user excluded from the comparison is never created, changed or
// dropped.
#pragma once

namespace qln {

class TQuillon;

// ---- Roles, logins and users
// The master's roles, then logins, then users the target lacks. On an MS SQL
// target a user is its login and its access to the database. A login made
// with the placeholder password is listed as a warning with its statement.
void CreateRoles(TQuillon& Quillon);
// A role's changed description.
void UpdateRoleDescriptions(TQuillon& Quillon);
// The target's users the master lacks, then (except on MS SQL and ASE, where
// logins and roles are kept) its logins and roles.
void DropRoles(TQuillon& Quillon);

}  // namespace qln
