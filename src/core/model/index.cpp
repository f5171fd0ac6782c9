#include "core/model/index.h"

#include <string>

#include "core/model/objs.h"
#include "core/script/sql_exec.h"
#include "rtl/text.h"

namespace qln {

using enum TDatabaseType;

TIdxData::TIdxData(TCustomObjs* Objs) : TDbObj(Objs) {
  ObjType = TDbObject::dboIndex;
}

TIdxData::~TIdxData() {
  ClearFlds();
}

void TIdxData::ClearFlds() {
  Flds.Clear();
  IncludeCols.Clear();
}

// ---- Texts

std::string TIdxData::FieldsSeq() const {
  const bool mysql = DatabaseType() == dbMySQL;
  std::string s;
  for (const auto& c : Flds) {
    if (!s.empty()) s += ", ";
    s += QuoteIdent(c.Name);
    if (c.Fld == nullptr) continue;
    // MySQL reads the prefix length before the order: "name(10) DESC".
    if (mysql && c.Fld->CharLength > 0) s += "(" + std::to_string(c.Fld->CharLength) + ")";
    if (c.Fld->IndexSortType == 2) s += " DESC";
  }
  return s;
}

std::string TIdxData::IncludeColsSeq() const {
  std::string s;
  for (const auto& c : IncludeCols) {
    if (!s.empty()) s += ", ";
    s += QuoteIdent(c.Name);
  }
  return s;
}

std::string TIdxData::ObjKeyDef() const {
  // Index names are the table's own in MySQL and in MS Access (whose tables
  // each have an index "id" as often as not).
  if (DatabaseType() == dbMySQL || DatabaseType() == dbCustomOLEDB) return TblName + "." + ObjName();
  return TDbObj::ObjKeyDef();
}

std::string TIdxData::TableRef() const {
  const std::string table = QuoteIdent(TblName);
  switch (DatabaseType()) {
    case dbMSSQL:
    case dbPostgreSQL: return Schema().empty() ? table : QuoteIdent(Schema()) + "." + table;
    case dbSybaseASA: return OwnUser.empty() ? table : QuoteIdent(OwnUser) + "." + table;
    default: return table;
  }
}

std::string TIdxData::Def() const {
  const TDatabaseType db = DatabaseType();
  const std::string crlf(kCrLf);
  std::string s = "CREATE ";
  if (Unique) s += "UNIQUE ";
  if (db == dbMSSQL) {
    if (Clustered) s += "CLUSTERED ";
    if (Primary) s += "PRIMARY ";
    if (Xml) s += "XML ";
  }
  if (FullText) s += "FULLTEXT ";
  if (Spatial) s += "SPATIAL ";
  if (Desc) s += "DESC ";

  if (db == dbOracle && !Schema().empty()) {
    s += "INDEX " + QuoteIdent(Schema()) + "." + QuoteIdent(ObjName()) + " ON " + QuoteIdent(Schema()) + "." +
         QuoteIdent(TblName);
  } else if (db == dbMySQL) {
    s += "INDEX " + QuoteIdent(ObjName());
    if (!IndexOptions.Using.empty()) s += " USING " + IndexOptions.Using;
    s += " ON " + QuoteIdent(TblName);
  } else {
    s += "INDEX " + QuoteIdent(ObjName()) + " ON " + TableRef();
    // PostgreSQL's access method; btree, the default, is kept as none.
    if (db == dbPostgreSQL && !IndexType.empty()) s += " USING " + IndexType;
  }

  if (Body.empty())
    s += "(" + FieldsSeq() + ")";
  else if (db == dbOracle)
    s += Body;
  else
    s += " COMPUTED BY" + Body;

  if (!IncludeCols.Empty()) s += crlf + "  INCLUDE (" + IncludeColsSeq() + ")";
  if (db == dbMSSQL) {
    if (!UsingIndex.empty()) s += crlf + "   " + UsingIndex;
    if (!FileGroup.empty()) s += crlf + "ON " + QuoteIdent(FileGroup);
  }
  if (db == dbOracle) {
    if (!IndexType.empty()) s += crlf + "   INDEXTYPE IS " + IndexType;
    if (!Parameters.empty()) s += crlf + "   PARAMETERS " + Parameters;
    if (Compress) s += crlf + "COMPRESS";
    if (NoCompress) s += crlf + "NOCOMPRESS";
    if (NoLogging) s += crlf + "NOLOGGING";
    if (!TableSpace.empty()) s += crlf + "TABLESPACE " + TableSpace;
  }
  if (std::string attrs = TblSpace.Def(); !attrs.empty()) s += crlf + attrs;
  if (db == dbDB2 && AllowReverseScans) s += crlf + "  ALLOW REVERSE SCANS";
  return s;
}

std::string TIdxData::DropDef() const {
  const std::string name = QuoteIdent(ObjName());
  const std::string table = QuoteIdent(TblName);
  switch (DatabaseType()) {
    case dbMSSQL:
      return "DROP INDEX " + (Schema().empty() ? std::string() : QuoteIdent(Schema()) + ".") + table + "." +
             name;
    case dbSybaseASE: return "DROP INDEX " + table + "." + name;
    case dbSybaseASA:
      return "DROP INDEX " + (OwnUser.empty() ? std::string() : QuoteIdent(OwnUser) + ".") + table + "." +
             name;
    case dbMySQL: {
      // IF EXISTS is known to the servers compared as version 5 (MariaDB
      // among them) only; an older one gets the plain drop.
      const bool if_exists = MayBeGone && Objs() != nullptr &&
                             Objs()->MySQLServerOptions().SQLServerVersion == TMySQLServerVersionType::st_MySQL_5x;
      return std::string("DROP INDEX ") + (if_exists ? "IF EXISTS " : "") + name + " ON " + table;
    }
    case dbPostgreSQL:
      return "DROP INDEX " + (Schema().empty() ? std::string() : QuoteIdent(Schema()) + ".") + name;
    default: return TDbObj::DropDef();
  }
}

void TIdxData::DoBeforeDrop() {
  TDbObj::DoBeforeDrop();
  // The server drops an index only once no connection still uses it.
  if (DatabaseType() == dbInterBase)
    if (TCustomSQLExec* exec = SQLExec()) exec->AddReConnect();
}

}  // namespace qln
