#include "core/model/grant.h"

#include <algorithm>
#include <span>

#include "core/model/objs.h"
#include "core/model/scoped_value.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;
using enum TDbObject;
using enum TGrantPrivilege;

namespace {

// A privilege and the words that name it in a GRANT or REVOKE.
struct TPrivilegeWord {
  TGrantPrivilege Privilege;
  std::string_view Text;
};

constexpr TPrivilegeWord kOracleObjectWords[] = {
    {gntDelete, "DELETE"}, {gntInsert, "INSERT"},         {gntSelect, "SELECT"},
    {gntUpdate, "UPDATE"}, {gntReferences, "REFERENCES"}, {gntExecute, "EXECUTE"},
};

constexpr TPrivilegeWord kOracleSystemWords[] = {
    {gntCreateDatabaseLink, "CREATE DATABASE LINK"},
    {gntCreateSession, "CREATE SESSION"},
    {gntCreatePublicSynonym, "CREATE PUBLIC SYNONYM"},
    {gntCreateSynonym, "CREATE SYNONYM"},
    {gntCreateType, "CREATE TYPE"},
    {gntCreateTable, "CREATE TABLE"},
    {gntCreateView, "CREATE VIEW"},
    {gntCreateTrigger, "CREATE TRIGGER"},
    {gntCreateProcedure, "CREATE PROCEDURE"},
    {gntCreateSequence, "CREATE SEQUENCE"},
    {gntCreateIndexType, "CREATE INDEXTYPE"},
    {gntDropPublicSynonym, "DROP PUBLIC SYNONYM"},
    {gntDropSynonym, "DROP SYNONYM"},
    {gntDropType, "DROP TYPE"},
    {gntDropTable, "DROP TABLE"},
    {gntDropView, "DROP VIEW"},
    {gntDropTrigger, "DROP TRIGGER"},
    {gntDropProcedure, "DROP PROCEDURE"},
    {gntDropSequence, "DROP SEQUENCE"},
    {gntDropIndexType, "DROP INDEXTYPE"},
    {gntUnlimitedTableSpace, "UNLIMITED TABLESPACE"},
    {gntForceAnyTransaction, "FORCE ANY TRANSACTION"},
};

// MS SQL and ASE statement privileges; a REVOKE names the first twelve.
constexpr TPrivilegeWord kStatementWords[] = {
    {gntCreateDatabase, "CREATE DATABASE"},
    {gntCreateDefault, "CREATE DEFAULT"},
    {gntCreateFunction, "CREATE FUNCTION"},
    {gntCreateProcedure, "CREATE PROCEDURE"},
    {gntCreateRule, "CREATE RULE"},
    {gntCreateTable, "CREATE TABLE"},
    {gntCreateView, "CREATE VIEW"},
    {gntBackupDatabase, "BACKUP DATABASE"},
    {gntBackupLog, "BACKUP LOG"},
    {gntDumpDatabase, "DUMP DATABASE"},
    {gntDumpTransaction, "DUMP TRANSACTION"},
    {gntViewAnyDatabase, "VIEW ANY DATABASE"},
    {gntTruncateTable, "TRUNCATE TABLE"},
    {gntUpdateStatistics, "UPDATE STATISTICS"},
};
constexpr std::span<const TPrivilegeWord> kRevokedStatementWords = std::span(kStatementWords).first(12);

constexpr TPrivilegeWord kMSSQLObjectWords[] = {
    {gntDelete, "DELETE"},
    {gntInsert, "INSERT"},
    {gntSelect, "SELECT"},
    {gntUpdate, "UPDATE"},
    {gntReferences, "REFERENCES"},
    {gntExecute, "EXECUTE"},
    {gntConnect, "CONNECT"},
    {gntTruncateTable, "TRUNCATE TABLE"},
    {gntUpdateStatistics, "UPDATE STATISTICS"},
    {gntDeleteStatistics, "DELETE STATISTICS"},
};

// The privileges on a table or view in the other dialects.
constexpr TPrivilegeWord kTableWords[] = {
    {gntDelete, "DELETE"},
    {gntInsert, "INSERT"},
    {gntSelect, "SELECT"},
    {gntUpdate, "UPDATE"},
    {gntReferences, "REFERENCES"},
    {gntTruncateTable, "TRUNCATE TABLE"},
    {gntUpdateStatistics, "UPDATE STATISTICS"},
    {gntDeleteStatistics, "DELETE STATISTICS"},
};

// Written after those of a table or view, and for every other kind of object.
constexpr TPrivilegeWord kAnyObjectWords[] = {{gntConnect, "CONNECT"}, {gntExecute, "EXECUTE"}};

// Exactly these five are written as ALL (except on ASE, whose ALL means more).
constexpr TGrantPrivilegeSet kAllFive = {gntInsert, gntUpdate, gntDelete, gntSelect, gntReferences};

void AppendWords(std::string& list, TGrantPrivilegeSet set, std::span<const TPrivilegeWord> words) {
  for (const TPrivilegeWord& w : words)
    if (set.Contains(w.Privilege)) list += std::string(list.empty() ? "" : ", ") + std::string(w.Text);
}

std::string Words(TGrantPrivilegeSet set, std::span<const TPrivilegeWord> words) {
  std::string list;
  AppendWords(list, set, words);
  return list;
}

bool TableOrView(TDbObject kind) {
  return kind == dboTable || kind == dboView;
}

}  // namespace

TGntData::TGntData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = dboGrant;
}

TGntData::~TGntData() = default;

std::string TGntData::FldsSeq() const {
  if (Flds.empty()) return {};
  std::string s;
  for (const std::string& f : Flds) s += (s.empty() ? "" : ", ") + QuoteIdent(f);
  return " (" + s + ")";
}

std::string TGntData::Grantee() const {
  switch (GntUserType) {
    case dboProcedure: return "PROCEDURE " + QuoteIdent(User);
    case dboTrigger: return "TRIGGER " + QuoteIdent(User);
    case dboView: return "VIEW " + QuoteIdent(User);
    default: return QuoteIdent(User);
  }
}

std::string TGntData::Def() const {
  const TDatabaseType db = DatabaseType();
  const bool ase = db == dbSybaseASE;
  const std::string grant_option = Option == 1 ? " WITH GRANT OPTION" : "";
  const std::string admin_option = Option == 1 ? " WITH ADMIN OPTION" : "";

  if (db == dbOracle) {
    // Oracle names go unquoted, without columns or option.
    if (!Body.empty()) return "GRANT " + Body;
    if (!GntObjName.empty() && !User.empty()) {
      if (Privilege.Empty()) return "GRANT " + GntObjName + " TO " + User;
      return "GRANT " + Words(Privilege, kOracleObjectWords) + " ON " + GntObjName + " TO " + User;
    }
    if (!User.empty() && !Privilege.Empty())
      return "GRANT " + Words(Privilege, kOracleSystemWords) + " TO " + User;
    return {};
  }

  if (db == dbMSSQL || ase) {
    if (!Body.empty()) return Body;
    if (Privilege == TGrantPrivilegeSet{gntConnect})
      return "GRANT CONNECT TO " + QuoteIdent(GntObjName) + " AS " + QuoteIdent(User);
    if (GntObjType == dboUnknown && GntObjName.empty())
      return "GRANT " + Words(Privilege, kStatementWords) + " TO " + QuoteIdent(User) + grant_option;
    if (GntObjType == dboRole)
      return std::string(ase ? "GRANT ROLE " : "GRANT ") + QuoteIdent(GntObjName) + " TO " +
             QuoteIdent(User) + admin_option;
    std::string privileges;
    if (Privilege.Contains(gntAll) || (TableOrView(GntObjType) && Privilege == kAllFive && !ase))
      privileges = "ALL";
    else
      privileges = Words(Privilege, kMSSQLObjectWords);
    std::string s = "GRANT " + privileges + FldsSeq();
    if (!GntObjName.empty()) s += " ON " + QuoteIdent(GntObjName);
    return s + " TO " + QuoteIdent(User) + grant_option;
  }

  if (GntObjType == dboRole)
    return "GRANT " + QuoteIdent(GntObjName) + " TO " + QuoteIdent(User) + admin_option;
  if (GntObjType == dboUnknown && !Body.empty()) return Body;
  std::string privileges;
  if (Privilege.Contains(gntAll))
    privileges = "ALL";
  else if (TableOrView(GntObjType) || GntObjType == dboUnknown)
    privileges = Privilege == kAllFive ? "ALL" : Words(Privilege, kTableWords);
  AppendWords(privileges, Privilege, kAnyObjectWords);
  std::string s = "GRANT " + privileges + FldsSeq();
  if (!GntObjName.empty())
    s += " ON " + std::string(GntObjType == dboProcedure ? "PROCEDURE " : "") + QuoteIdent(GntObjName);
  return s + " TO " + Grantee() + grant_option;
}

std::string TGntData::DropDef() const {
  const TDatabaseType db = DatabaseType();
  if (db == dbOracle && !Body.empty()) {
    // A grant kept as its text: the same words, FROM its grantee, without
    // the option it was given with (a REVOKE takes that along).
    std::string body = Trim(Body);
    for (char& c : body)
      if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    const std::string upper = AsciiUpper(body);
    for (std::string_view option : {" WITH GRANT OPTION", " WITH ADMIN OPTION", " WITH HIERARCHY OPTION"})
      if (upper.ends_with(option)) body.resize(body.size() - option.size());
    const std::size_t to = AsciiUpper(body).rfind(" TO ");
    if (to != std::string::npos) return "REVOKE " + body.substr(0, to) + " FROM " + Trim(body.substr(to + 4));
  }
  if (GntObjType == dboUnknown) {
    // Only an Oracle GRANT writes the system privileges; its REVOKE names them.
    if (db == dbOracle && !Words(Privilege, kOracleSystemWords).empty())
      return "REVOKE " + Words(Privilege, kOracleSystemWords) + " FROM " + User;
    return "REVOKE " + Words(Privilege, kRevokedStatementWords) + " FROM " + QuoteIdent(User);
  }
  if (GntObjType == dboRole) return "REVOKE " + QuoteIdent(GntObjName) + " FROM " + QuoteIdent(User);

  std::string s;
  if (Privilege.Contains(gntAll) || (GntObjType == dboTable && Privilege == kAllFive && db != dbSybaseASE))
    s = "ALL";
  else
    s = Words(Privilege, kTableWords);
  const bool execute = Privilege.Contains(gntExecute);
  if (execute)
    s += std::string(s.empty() ? "" : ", ") + (db == dbMSSQL ? "EXECUTE ON" : "EXECUTE ON PROCEDURE");
  s += (execute ? " " : " ON ") + QuoteIdent(GntObjName) + " FROM " + Grantee();
  // A plain REVOKE takes the option with the privilege where the server does
  // so; revoking only the option would leave the privilege granted.
  if (Option == 1 && db == dbMSSQL) return "REVOKE " + s + " CASCADE";  // the option goes with it
  if (Option == 1 && db != dbInterBase && db != dbPostgreSQL) s = "GRANT OPTION FOR " + s;
  return "REVOKE " + s;
}

std::string TGntData::ObjKeyDef() const {
  if (Objs() == nullptr) return Def();
  // Dialect 1 quotes nothing: the key of a grant is the same whatever the
  // quoting of the model's dialect.
  ScopedValue<TIBSQLDialectType> dialect1(Objs()->IBServerOptions().SQLDialect, 1);
  return Def();
}

std::string TGntData::GrantObjectName() const {
  if (GntObjType == dboRole || GntObjType == dboUnknown) return {};
  return GntObjName;
}

bool TGntData::AbsorbGrant(const TDbObj& other) {
  const auto* g = dynamic_cast<const TGntData*>(&other);
  if (g == nullptr || g == this) return false;
  // A grant to the procedure P and one to the user P are two grants, and so
  // are two grants kept only as their text.
  if (g->GntObjName != GntObjName || g->User != User || g->Option != Option ||
      g->GntUserType != GntUserType || g->GntObjType != GntObjType || g->Body != Body)
    return false;
  if (Flds.empty() && g->Flds.empty()) {
    Privilege += g->Privilege;
    return true;
  }
  if (!Flds.empty() && !g->Flds.empty() && Privilege == g->Privilege) {
    for (const std::string& f : g->Flds)
      if (std::find(Flds.begin(), Flds.end(), f) == Flds.end()) Flds.push_back(f);
    return true;
  }
  return false;
}

}  // namespace qln
