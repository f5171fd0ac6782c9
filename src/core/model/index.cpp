/*
 * Writes the CREATE INDEX and DROP INDEX statements of one index in the model's dialect, and the
 * key that tells indexes apart. Def builds one string from front to back: the keywords, the index
 * and table names, the columns or else the expression in Body, then the trailing options on lines
 * of their own. The Append methods add to that same string, and FieldsSeq, IncludeColsSeq and
 * TableRef wrap them for callers that want the piece alone.
 */
#include "core/model/index.h"

#include <cstddef>
#include <string>
#include <string_view>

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
  std::string s;
  AppendFieldsSeq(s);
  return s;
}

void TIdxData::AppendFieldsSeq(std::string& out) const {
  const bool mysql = DatabaseType() == dbMySQL;
  // Def passes a string that already holds the head of the statement, so the first column is
  // recognised by the length at entry, not by out being empty.
  const std::size_t start = out.size();
  for (const auto& c : Flds) {
    if (out.size() != start) out += ", ";
    out += QuoteIdent(c.Name);
    // A column without a field object has a name only: no prefix length and no order.
    if (c.Fld == nullptr) continue;
    // MySQL reads the prefix length before the order: "name(10) DESC".
    if (mysql && c.Fld->CharLength > 0) {
      out += '(';
      out += std::to_string(c.Fld->CharLength);
      out += ')';
    }
    if (c.Fld->IndexSortType == 2) out += " DESC";
  }
}

std::string TIdxData::IncludeColsSeq() const {
  std::string s;
  AppendIncludeColsSeq(s);
  return s;
}

void TIdxData::AppendIncludeColsSeq(std::string& out) const {
  const std::size_t start = out.size();
  for (const auto& c : IncludeCols) {
    if (out.size() != start) out += ", ";
    out += QuoteIdent(c.Name);
  }
}

// Two tables that each hold an index "id" get the keys "T1.id" and "T2.id" instead of sharing one.
std::string TIdxData::ObjKeyDef() const {
  // Index names are the table's own in MySQL and in MS Access (whose tables
  // each have an index "id" as often as not).
  if (DatabaseType() == dbMySQL || DatabaseType() == dbCustomOLEDB) return TblName + "." + ObjName();
  return TDbObj::ObjKeyDef();
}

std::string TIdxData::TableRef() const {
  std::string s;
  AppendTableRef(s);
  return s;
}

void TIdxData::AppendTableRef(std::string& out) const {
  std::string_view qualifier;
  switch (DatabaseType()) {
    case dbMSSQL:
    case dbPostgreSQL: qualifier = Schema(); break;
    case dbSybaseASA: qualifier = OwnUser(); break;
    default: break;
  }
  if (!qualifier.empty()) {
    out += QuoteIdent(qualifier);
    out += '.';
  }
  out += QuoteIdent(TblName);
}

std::string TIdxData::Def() const {
  const TDatabaseType db = DatabaseType();
  std::string s;
  // The fixed words, and every name once with its quotes.
  std::size_t size_hint = 64 + ObjName().size() + TblName.size() + 2 * Schema().size() + Body.size();
  // This is only a reservation: too small an estimate costs a reallocation and leaves the text
  // unchanged.
  for (const auto& c : Flds) size_hint += c.Name.size() + 4;
  s.reserve(size_hint);
  s += "CREATE ";
  if (Unique) s += "UNIQUE ";
  if (db == dbMSSQL) {
    if (Clustered) s += "CLUSTERED ";
    if (Primary) s += "PRIMARY ";
    if (Xml) s += "XML ";
  }
  if (FullText) s += "FULLTEXT ";
  if (Spatial) s += "SPATIAL ";
  // This direction stands before INDEX and covers the whole index; the one AppendFieldsSeq writes
  // belongs to a single column.
  if (Desc) s += "DESC ";

  // The index is written into the same schema as its table. With no schema Oracle takes the last
  // branch, where AppendTableRef adds no qualifier for it.
  if (db == dbOracle && !Schema().empty()) {
    const std::string schema = QuoteIdent(Schema());
    s += "INDEX ";
    s += schema;
    s += '.';
    s += QuoteIdent(ObjName());
    s += " ON ";
    s += schema;
    s += '.';
    s += QuoteIdent(TblName);
  } else if (db == dbMySQL) {
    s += "INDEX ";
    s += QuoteIdent(ObjName());
    if (!IndexOptions.Using.empty()) {
      s += " USING ";
      s += IndexOptions.Using;
    }
    s += " ON ";
    s += QuoteIdent(TblName);
  } else {
    s += "INDEX ";
    // PostgreSQL accepts no schema on the new index's name, as the index goes into its table's
    // schema, so only the table is qualified.
    s += QuoteIdent(ObjName());
    s += " ON ";
    AppendTableRef(s);
    // PostgreSQL's access method; btree, the default, is kept as none.
    if (db == dbPostgreSQL && !IndexType.empty()) {
      s += " USING ";
      s += IndexType;
    }
  }

  if (Body.empty()) {
    s += '(';
    AppendFieldsSeq(s);
    s += ')';
  } else {
    // Body takes the place of the column list and is appended with nothing in between, so it must
    // bring its own parentheses or leading space.
    if (db != dbOracle) s += " COMPUTED BY";
    s += Body;
  }

  if (!IncludeCols.Empty()) {
    s += kCrLf;
    s += "  INCLUDE (";
    AppendIncludeColsSeq(s);
    s += ')';
  }
  // One line each, after the columns.
  auto line = [&s](std::string_view head, std::string_view text) {
    s += kCrLf;
    s += head;
    s += text;
  };
  if (db == dbMSSQL) {
    if (!UsingIndex.empty()) line("   ", UsingIndex);
    if (!FileGroup.empty()) line("ON ", QuoteIdent(FileGroup));
  }
  if (db == dbOracle) {
    if (!IndexType.empty()) line("   INDEXTYPE IS ", IndexType);
    if (!Parameters.empty()) line("   PARAMETERS ", Parameters);
    if (Compress) line("COMPRESS", {});
    if (NoCompress) line("NOCOMPRESS", {});
    if (NoLogging) line("NOLOGGING", {});
    if (!TableSpace.empty()) line("TABLESPACE ", TableSpace);
  }
  if (std::string attrs = TblSpace.Def(); !attrs.empty()) line(attrs, {});
  if (db == dbDB2 && AllowReverseScans) line("  ALLOW REVERSE SCANS", {});
  return s;
}

// MS SQL and ASA reach an index through its table, as in schema.table.index or owner.table.index.
// In PostgreSQL the index is an object of the schema, so the table is left out, while MySQL wants
// it after ON.
std::string TIdxData::DropDef() const {
  const std::string name = QuoteIdent(ObjName());
  const std::string table = QuoteIdent(TblName);
  switch (DatabaseType()) {
    case dbMSSQL:
      return "DROP INDEX " + (Schema().empty() ? std::string() : QuoteIdent(Schema()) + ".") + table + "." +
             name;
    case dbSybaseASE: return "DROP INDEX " + table + "." + name;
    case dbSybaseASA:
      return "DROP INDEX " + (OwnUser().empty() ? std::string() : QuoteIdent(OwnUser()) + ".") + table + "." +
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

// The base's preparation runs on every dialect; the reconnect is asked for on dbInterBase only,
// and skipped when there is no executor.
void TIdxData::DoBeforeDrop() {
  TDbObj::DoBeforeDrop();
  // The server drops an index only once no connection still uses it.
  if (DatabaseType() == dbInterBase)
    if (TCustomSQLExec* exec = SQLExec()) exec->AddReConnect();
}

}  // namespace qln
