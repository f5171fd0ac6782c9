// The Sybase ASE catalogue reader from the indexes on: indexes and keys (all
// from sysindexes), foreign keys, checks, roles, logins and users, grants,
// the links of sysdepends and the parse step.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "access/connection/connection.h"
#include "access/readers/ase_db_extract.h"
#include "access/readers/mssql_catalogue_rows.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/grant.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/role.h"
#include "parsers/ase/ase_parser.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

using TLines = std::vector<std::string>;
using mssql_rows::Int;
using mssql_rows::Str;

constexpr std::string_view kUnknownPrivilege = "Unknown privige value on grant decode: ";
constexpr std::string_view kColumnGrantLeftOut =
    "Grant on single columns left out (the model would widen it to the whole object): ";

// The key columns a sysindexes row names.
constexpr int kIndexKeys = 16;

// sysprotects' protect types: 0 grants with grant option, 1 grants, 2 revokes.
constexpr int kGrantWithGrant = 0;
constexpr int kRevoke = 2;

// The select list of the index, primary-key and unique queries: up to
// sixteen key columns and their order.
TLines IndexSelectList() {
  TLines lines = {"select i.name idx_name, o.name tbl_name, i.status2, i.keys1,"};
  for (int n = 1; n <= kIndexKeys; ++n)
    lines.push_back("c" + std::to_string(n) + " = index_col(o.name, i.indid, " + std::to_string(n) + "),");
  for (int n = 1; n <= kIndexKeys; ++n)
    lines.push_back("o" + std::to_string(n) + " = index_colorder(o.name, i.indid, " + std::to_string(n) +
                    "),");
  lines.insert(lines.end(), {"i.indid, i.status", " from dbo.sysindexes i",
                             "join dbo.sysobjects o on o.id = i.id and (o.type = 'U ')"});
  return lines;
}

// A sysprotects column list names single columns when it has a column's bit
// set and not bit 0, which stands for all of them. Empty (NULL) is the
// whole object.
bool NamesSingleColumns(const std::string& aColumns) {
  if (aColumns.empty() || (static_cast<unsigned char>(aColumns[0]) & 1) != 0) return false;
  for (char c : aColumns)
    if (c != 0) return true;
  return false;
}

TDbObject GrantObjectType(const std::string& aType) {
  if (aType == "P ") return TDbObject::dboProcedure;
  if (aType == "U ") return TDbObject::dboTable;
  if (aType == "V ") return TDbObject::dboView;
  if (aType == "TR") return TDbObject::dboTrigger;
  return TDbObject::dboUnknown;
}

}  // namespace

// ---- Indexes and keys

void TASEDBExtract::ReadIndexColumns(TKeyColumns& aFlds) {
  for (int n = 1; n <= kIndexKeys; ++n) {
    const std::string column = Str(Query(), "C" + std::to_string(n));
    if (column.empty()) continue;
    auto fld = std::make_unique<TFldData>(&Model());
    const std::string name = Fold(column);
    fld->SetObjName(name);
    if (Str(Query(), "O" + std::to_string(n)) == "DESC") fld->IndexSortType = 2;
    aFlds.Add(name, std::move(fld));
  }
}

void TASEDBExtract::ReadIndices() {
  LogExtracting("indexes");
  TLines lines = IndexSelectList();
  lines.push_back("where i.indid > 0 and i.indid < 255 and ((i.status2 & 0x03) = 0)");
  OpenQuery(lines);
  for (; !Query().Eof(); Query().Next()) {
    auto index = std::make_unique<TIdxData>(&Model());
    index->SetObjName(Str(Query(), "IDX_NAME"));
    index->TblName = Str(Query(), "TBL_NAME");
    index->Clustered = Int(Query(), "INDID") == 1;
    index->Unique = (Int(Query(), "STATUS") & 2) != 0;
    ReadIndexColumns(index->Flds);
    FullLog(index->ObjName());
    AddObj(std::move(index));
    DoProcessMessages();
  }
  CloseQuery();
}

// One primary-key or unique constraint per row of the open query.
void TASEDBExtract::ReadKeyRows(TConstraintType aType) {
  for (; !Query().Eof(); Query().Next()) {
    auto key = std::make_unique<TCtrData>(&Model());
    key->SetctType(aType);
    key->SetObjName(Str(Query(), "IDX_NAME"));
    key->SetTblName(Str(Query(), "TBL_NAME"));
    key->Clustered = Int(Query(), "INDID") == 1;
    ReadIndexColumns(key->Flds);
    key->ASECheckSysName();
    FullLog(key->Def());
    AddObj(std::move(key));
    DoProcessMessages();
  }
}

void TASEDBExtract::ReadPrimaryKeys() {
  LogExtracting("primary keys");
  TLines lines = IndexSelectList();
  lines.insert(lines.end(), {"where i.indid > 0 and i.indid < 255",
                             "and (i.status2 & 0x2 = 0x02) and i.status & 2048 = 2048"});
  OpenQuery(lines);
  ReadKeyRows(TConstraintType::ctPKey);
  CloseQuery();
}

void TASEDBExtract::ReadUniques() {
  LogExtracting("unique constraints");
  TLines lines = IndexSelectList();
  lines.insert(lines.end(), {"where i.indid > 0 and i.indid < 255",
                             "and (i.status2 & 0x2 = 0x02) and i.status & 2048 = 0"});
  OpenQuery(lines);
  ReadKeyRows(TConstraintType::ctUnique);
  CloseQuery();
}

void TASEDBExtract::ReadForeignKeys() {
  LogExtracting("foreign keys");
  TLines lines = {"select id = r.constrid, r.indexid, fkname = o1.name,",
                  "tblname = t1.name, reftblname = t2.name,"};
  for (int n = 1; n <= kIndexKeys; ++n)
    lines.push_back("f" + std::to_string(n) + " = col_name(r.tableid, r.fokey" + std::to_string(n) + "),");
  for (int n = 1; n <= kIndexKeys; ++n)
    lines.push_back("r" + std::to_string(n) + " = col_name(r.reftabid, r.refkey" + std::to_string(n) + ")" +
                    (n < kIndexKeys ? "," : ""));
  lines.insert(lines.end(), {"from sysreferences r", "join sysobjects o1 on o1.id = r.constrid",
                             "join sysobjects t1 on t1.id = r.tableid and t1.type = 'U ' ",
                             "join sysobjects t2 on t2.id = r.reftabid"});
  OpenQuery(lines);
  for (; !Query().Eof(); Query().Next()) {
    auto key = std::make_unique<TCtrData>(&Model());
    key->SetctType(TConstraintType::ctFKey);
    key->ObjID = Int(Query(), "ID");
    key->SetObjName(Str(Query(), "FKNAME"));
    key->SetTblName(Str(Query(), "TBLNAME"));
    key->SetRefTblName(Str(Query(), "REFTBLNAME"));
    // As the server names them: the parser keeps a foreign key's columns as written.
    for (int n = 1; n <= kIndexKeys; ++n) {
      if (const std::string f = Str(Query(), "F" + std::to_string(n)); !f.empty()) key->Flds.Add(f);
      if (const std::string r = Str(Query(), "R" + std::to_string(n)); !r.empty()) key->RefFlds.Add(r);
    }
    key->ASECheckSysName();
    FullLog(key->Def());
    AddObj(std::move(key));
    DoProcessMessages();
  }
  CloseQuery();
}

// ---- Checks

void TASEDBExtract::ReadChecks() {
  LogExtracting("check constraints");
  OpenQuery({"select o.id, cname = o.name, tname = t.name, cc.text", "from sysobjects o",
             "join sysconstraints c on c.constrid = o.id", "join sysobjects t on t.id = c.tableid",
             "join syscomments cc on cc.id = o.id",
             "where o.type = 'R ' and t.type = 'U ' and ((c.status & 0x80) <> 0)"});
  // A long check text is stored in several syscomments rows, and the query
  // gives one row for each: the check is made once, from all its rows in
  // colid order.
  std::set<int> read;
  for (; !Query().Eof(); Query().Next()) {
    const int id = Int(Query(), "ID");
    if (!read.insert(id).second) continue;
    auto check = std::make_unique<TCtrData>(&Model());
    check->SetctType(TConstraintType::ctCheck);
    check->ObjID = id;
    check->SetObjName(Str(Query(), "CNAME"));
    check->SetTblName(Str(Query(), "TNAME"));
    ReadComments(check.get());
    check->ASECheckSysName();
    FullLog(check->Def());
    AddObj(std::move(check));
    DoProcessMessages();
  }
  CloseQuery();
}

// ---- Roles, logins, users

void TASEDBExtract::ReadRoles() {
  LogExtracting("roles");
  OpenQuery({"select u.name, r.id srid, u.suid, sr.password", "from sysusers u",
             "join sysroles r on r.lrid = u.uid", "join master.dbo.syssrvroles sr on sr.srid = r.id",
             "where sr.srid >= 32 and u.uid = u.gid", "union", "select r.name, lr.srid, lr.suid, r.password",
             "from master.dbo.sysloginroles lr", "join master.dbo.syssrvroles r on r.srid = lr.srid",
             "join master.dbo.syslogins l on l.suid = lr.suid", "join sysusers u on u.suid = lr.suid",
             "where lr.srid >= 32"});
  for (; !Query().Eof(); Query().Next()) {
    auto role = std::make_unique<TRolData>(&Model());
    role->SetObjName(Str(Query(), "NAME"));
    AddObj(std::move(role));
  }
  CloseQuery();

  LogExtracting("logins/users");
  OpenQuery({"SELECT sl.name lname, su.name uname, sg.name gname",
             "FROM sysusers su, sysusers sg, master.dbo.syslogins sl",
             "WHERE su.uid  <= 16383 AND su.uid   > 1", "AND su.suid *= sl.suid AND su.gid  *= sg.uid"});
  for (; !Query().Eof(); Query().Next()) {
    const std::string login_name = Str(Query(), "LNAME");
    auto login = std::make_unique<TRolData>(&Model());
    login->UserType = TUserType::usrLgn;
    login->SetObjName(login_name);
    FullLog(login->ObjName());
    AddObj(std::move(login));
    auto user = std::make_unique<TRolData>(&Model());
    user->UserType = TUserType::usrUsr;
    user->SetObjName(Str(Query(), "UNAME"));
    user->OwnName = Str(Query(), "GNAME");
    user->LoginName = login_name;
    FullLog(user->ObjName());
    AddObj(std::move(user));
    DoProcessMessages();
  }
  CloseQuery();
}

// ---- Grants

std::optional<TGrantPrivilege> TASEDBExtract::DecodePrivilege(int aAction) {
  using enum TGrantPrivilege;
  switch (aAction) {
    case 151: return gntReferences;
    case 193: return gntSelect;
    case 195: return gntInsert;
    case 196: return gntDelete;
    case 197: return gntUpdate;
    case 198: return gntCreateTable;
    case 203: return gntCreateDatabase;
    case 207: return gntCreateView;
    case 222: return gntCreateProcedure;
    case 224: return gntExecute;
    case 228: return gntDumpDatabase;
    case 233: return gntCreateDefault;
    case 235: return gntDumpTransaction;
    case 236: return gntCreateRule;
    case 282: return gntDeleteStatistics;
    case 320: return gntTruncateTable;
    case 326: return gntUpdateStatistics;
    default:
      // A privilege nobody granted must not be written: no grant at all.
      DoErrorMessage(std::string(kUnknownPrivilege) + std::to_string(aAction));
      return std::nullopt;
  }
}

void TASEDBExtract::ReadGrants() {
  LogExtracting("privileges");
  const auto file = [this](std::unique_ptr<TGntData> aGrant) {
    FullLog(aGrant->Def());
    std::unique_ptr<TDbObj> obj = std::move(aGrant);
    Model().AddGrant(obj);  // merged into a grant already held: obj is freed here
  };
  // The privilege of the current sysprotects row to a grantee of aUserType.
  // None for a revoke (it takes away, the model holds what is granted), for
  // single columns (granted on the whole object it would give more) and for
  // an unknown action.
  const auto object_grant = [this](TDbObject aUserType) -> std::unique_ptr<TGntData> {
    const int protect = Int(Query(), "PROTECTTYPE");
    if (protect == kRevoke) return nullptr;
    const std::optional<TGrantPrivilege> privilege = DecodePrivilege(Int(Query(), "ACTION"));
    if (!privilege) return nullptr;
    auto grant = std::make_unique<TGntData>(&Model());
    grant->User = Str(Query(), "UNAME");
    grant->GntObjName = Str(Query(), "ONAME");
    grant->GntObjType = GrantObjectType(Str(Query(), "OTYPE"));
    grant->GntUserType = aUserType;
    grant->Privilege = TGrantPrivilegeSet{*privilege};
    // Read as a plain grant, each comparison would revoke and grant it again.
    grant->Option = protect == kGrantWithGrant ? 1 : 0;
    if (NamesSingleColumns(Str(Query(), "COLUMNS"))) {
      Warn(std::string(kColumnGrantLeftOut) + grant->Def());
      return nullptr;
    }
    return grant;
  };

  // Role memberships of logins.
  OpenQuery({"select lr.srid, lr.suid, r.name rname, l.name lname, u.name uname",
             "from master.dbo.sysloginroles lr", "join master.dbo.syssrvroles r on r.srid = lr.srid",
             "join master.dbo.syslogins l on l.suid = lr.suid", "join sysusers u on u.suid = lr.suid",
             "where lr.srid >= 32"});
  for (; !Query().Eof(); Query().Next()) {
    auto grant = std::make_unique<TGntData>(&Model());
    grant->User = Str(Query(), "UNAME");
    grant->GntObjName = Str(Query(), "RNAME");
    grant->GntObjType = TDbObject::dboRole;
    grant->GntUserType = TDbObject::dboUser;
    file(std::move(grant));
    DoProcessMessages();
  }
  CloseQuery();

  // Privileges of groups (roles).
  OpenQuery({"select p.id, p.uid, u.gid, r.id srid, p.action, p.protecttype, p.columns, p.grantor,",
             "u.name uname, o.name oname, o.type otype, ug.name ugname", "from sysprotects p",
             "join sysusers u on u.uid = p.uid", "join sysroles r on r.lrid = u.uid and r.id >= 32",
             "left join sysobjects o on o.id = p.id", "left join sysusers ug on ug.uid = p.grantor",
             "where u.uid = u.gid"});
  for (; !Query().Eof(); Query().Next()) {
    if (auto grant = object_grant(TDbObject::dboRole)) file(std::move(grant));
    DoProcessMessages();
  }
  CloseQuery();

  // Privileges of users.
  OpenQuery({"select p.id, p.uid, u.suid, u.name uname, p.action, p.protecttype, p.columns,",
             "p.grantor, ug.name ugname, o.name oname, o.type otype", "from dbo.sysprotects p",
             "join dbo.sysusers u on u.uid = p.uid", "join master.dbo.syslogins sl on sl.suid = u.suid",
             "left join dbo.sysusers ug on ug.uid = p.grantor", "left join dbo.sysobjects o on o.id = p.id",
             "where u.uid > 1 and u.uid <= 16383"});
  for (; !Query().Eof(); Query().Next()) {
    if (auto grant = object_grant(TDbObject::dboUser)) file(std::move(grant));
    DoProcessMessages();
  }
  CloseQuery();
  Model().SortGrants();
}

// ---- Dependencies

TDbObj* TASEDBExtract::FindObjectById(int aId) const {
  if (aId == 0) return nullptr;
  for (const TObjList* list : {&Model().Rul, &Model().Def, &Model().Dmn, &Model().Tbl, &Model().Idx,
                               &Model().Viw, &Model().Prc, &Model().Trg, &Model().Ctr})
    for (TDbObj* obj : *list)
      if (obj->ObjID == aId) return obj;
  return nullptr;
}

void TASEDBExtract::ReadDependencies() {
  LogExtracting("dependencies");
  OpenQuery({"select d.id, d.depid, o1.type, o2.type, o1.name o1name, o2.name o2name", "from sysdepends d",
             "join sysobjects o1 on o1.id = d.id and o1.type in('U ', 'V ','TR', 'P ')",
             "join sysobjects o2 on o2.id = d.depid and o2.type in('U ', 'V ','TR', 'P ')"});
  for (; !Query().Eof(); Query().Next()) {
    TDbObj* user = FindObjectById(Int(Query(), "ID"));
    TDbObj* used = FindObjectById(Int(Query(), "DEPID"));
    if (user != nullptr && used != nullptr) Model().LinkDepend(user, used);
  }
  CloseQuery();
}

// ---- Parse step

void TASEDBExtract::ParseStoredTexts(TCustomParser& aParser) {
  auto& parser = static_cast<TASEParser&>(aParser);
  const auto parse_all = [this, &parser](const TObjList& aList) {
    std::vector<TDbObj*> objects(aList.begin(), aList.end());
    for (TDbObj* obj : objects) {
      parser.ParseObjText(obj);
      DoProcessMessages();
    }
  };
  parse_all(Model().Rul);
  parse_all(Model().Def);
  // An index's columns come one per entry, already split: parsing a single
  // one again would lose its DESC (and split a name holding a comma).
  // Every constraint, foreign keys included; a check's key can change with
  // its body, so the list is re-keyed and sorted once they are all parsed.
  parse_all(Model().Ctr);
  Model().Ctr.Rekey();
  parse_all(Model().Viw);
  parse_all(Model().Prc);
  parse_all(Model().Trg);
}

}  // namespace qln
