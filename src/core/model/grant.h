// One grant: privileges on an object, system or statement privileges, or the
// membership in a role, given to a user, role or routine. Grants pair between
// the models by their GRANT text, so a grant changed in any way is revoked and
// given again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/model/db_object.h"

namespace qln {

class TGntData : public TDbObj {
 public:
  explicit TGntData(TCustomObjs* aObjs);
  ~TGntData() override;

  std::string_view ClassName() const override { return "TGntData"; }
  TModelList HomeList() const override { return TModelList::mlGnt; }

  // Body (the base's): the grant text as read, for a grant without a
  // structured form.
  TGrantPrivilegeSet Privilege;
  std::string User;                                 // the grantee
  TDbObject GntUserType = TDbObject::dboUnknown;    // procedure, trigger, view, role, user, ...
  std::string GntObjName;                           // the object granted on, or the role granted
  TDbObject GntObjType = TDbObject::dboUnknown;     // dboUnknown: system or statement privileges
  int Option = 0;                                   // 1: WITH GRANT OPTION (WITH ADMIN OPTION for a role)
  std::vector<std::string> Flds;                    // the columns the privileges are limited to
  TCmpObjType CmpGrantType = TCmpObjType::coGrant;  // the compare-set member that governs the grant

  // The GRANT text as written in SQL dialect 1 (names unquoted), whatever the
  // model's dialect: the key does not change with quoting.
  std::string ObjKeyDef() const override;
  // The GRANT text of the dialect.
  std::string Def() const override;
  // The REVOKE text. InterBase/Firebird and PostgreSQL revoke a grant given
  // WITH GRANT OPTION by the plain REVOKE, which takes the option with the
  // privilege, MS SQL by REVOKE ... CASCADE; "REVOKE GRANT OPTION FOR" would
  // leave the privilege in place.
  std::string DropDef() const override;
  // " (A, B)" for the columns, quoted; empty without columns.
  std::string FldsSeq() const;

  // The object the privileges are on; empty for a role membership and for
  // system or statement privileges.
  std::string GrantObjectName() const override;
  // A grant of the same object, grantee (name and kind), option and text:
  // without columns on either side the privileges are joined; with columns on
  // both sides and equal privileges the columns are joined.
  bool AbsorbGrant(const TDbObj& other) override;

 private:
  // "PROCEDURE P", "TRIGGER T", "VIEW V" or the quoted name.
  std::string Grantee() const;
};

}  // namespace qln
