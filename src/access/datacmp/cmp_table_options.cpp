/*
 * Settles which columns of a table take part in a data comparison and writes the SQL that reads
 * and carries them. ResolveFieldLists comes first: it fills the working lists dFlds, kFlds and
 * eFlds from the table's own settings or the owner's, and calls DiscoverFields to read fFlds from
 * the database when data or key columns are not given. OrderedSelectSQL then builds the sorted
 * select from those lists, and RecordValuesSQL turns a row into literals or parameters. owner_ and
 * connection_ may both be null; errors are reported through the owner, while the boolean results
 * tell of failure even without one.
 */
#include "access/datacmp/cmp_table_options.h"

#include <algorithm>
#include <functional>

#include "access/ado/ado_bridge.h"
#include "access/connection/connection.h"
#include "access/connection/sql_text.h"
#include "access/datacmp/datacmp_texts.h"
#include "access/datacmp/table_data_comparer.h"
#include "access/datacmp/value_literals.h"
#include "core/keywords/quoting.h"
#include "core/keywords/res_word.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDatabaseType;
namespace text = datacmp_text;

// Names are matched without regard to ASCII letter case, so excluding "notes" also removes NOTES.
void RemoveNames(TFieldNames& list, const TFieldNames& names) {
  std::erase_if(list, [&](const std::string& n) { return HasFieldName(names, n); });
}

// Blank items at either end of the list go, and the blanks around its text:
// the list trimmed as one text, its inner items as they are.
void TrimList(TFieldNames& list) {
  while (!list.empty() && Trim(list.front()).empty()) list.erase(list.begin());
  while (!list.empty() && Trim(list.back()).empty()) list.pop_back();
  if (list.empty()) return;
  // With a single item front and back are the same string, which is then trimmed on both sides.
  list.front() = TrimLeft(list.front());
  list.back() = TrimRight(list.back());
}

std::string FieldText(TQLNQuery& q, std::string_view name) {
  // A field the result does not have reads as "", the same as an empty value, so callers test the
  // text alone.
  const TField* f = q.Fields().FindField(name);
  return f ? f->AsString() : std::string();
}

// The first row's value of a field; a result without rows reads as "".
std::string FirstRowText(TQLNQuery& q, std::string_view name) {
  return q.Eof() ? std::string() : FieldText(q, name);
}

// Clears the statement as well as the result, so no lines of a catalogue query are left for the
// next user of the query.
void CloseQuery(TQLNQuery& q) {
  q.Close();
  q.SQL().clear();
}

// Where a catalogue's names hold a table asked for in any letter case: the
// name itself, else the first that differs only in case; none when absent.
std::optional<std::size_t> CatalogueName(const std::vector<std::string>& names, std::string_view name) {
  // An exact match wins even when it comes later: with {"ORDERS", "orders"}, asking for "orders"
  // gives 1, while "Orders" gives 0, the first that differs only in case.
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
    if (!found && SameTextAscii(names[i], name)) found = i;
  }
  return found;
}

}  // namespace

// A name that is not plain must be quoted, or the parameter scan would end it at its first blank
// or operator. ReadParamName takes the outer quotes off again.
std::string ParamReference(std::string_view aFieldName) {
  return ":" + (IsPlainIdentifier(aFieldName) ? std::string(aFieldName) : DoubleQuoted(aFieldName));
}

bool HasFieldName(const TFieldNames& aList, std::string_view aName) {
  return std::ranges::any_of(aList, [&](const std::string& n) { return SameTextAscii(n, aName); });
}

// Copies the table name and the lists, both the configured and the working ones; the target keeps
// its own owner_ and connection_.
void TCmpTableOptions::Assign(const TCmpTableOptions& aSource) {
  if (&aSource == this) return;
  TableName = aSource.TableName;
  KeyFields = aSource.KeyFields;
  DataFields = aSource.DataFields;
  ExcludeFields = aSource.ExcludeFields;
  fFlds = aSource.fFlds;
  dFlds = aSource.dFlds;
  kFlds = aSource.kFlds;
  eFlds = aSource.eFlds;
}

// owner_ and connection_ stay, so the object can be set up for another table at once.
void TCmpTableOptions::Clear() {
  TableName.clear();
  KeyFields.clear();
  DataFields.clear();
  ExcludeFields.clear();
  fFlds.clear();
  dFlds.clear();
  kFlds.clear();
  eFlds.clear();
  key_types_.clear();
}

std::string TCmpTableOptions::DatabaseName() const {
  return connection_ ? connection_->ConnectionOptions().DatabaseName : std::string();
}

std::string TCmpTableOptions::QuoteIdent(std::string_view aIdent) const {
  // Without a connection no dialect is known, so the name is returned as it is.
  if (!connection_) return std::string(aIdent);
  const TIBServerOptions& ib = connection_->IBServerOptions();
  return DialectQuoteIdent(aIdent, connection_->DatabaseType(), ib.SQLServerVersion, ib.SQLDialect);
}

std::string TCmpTableOptions::QuoteFieldName(std::string_view aName) const {
  // Local SQL takes a quoted column only behind its table: with TableName ORDERS, the field Order
  // No becomes ORDERS."Order No". Reserved words are written the same way.
  if (connection_ && (connection_->DatabaseType() == dbParadox || connection_->DatabaseType() == dbDBASE)) {
    if (LocalSQLFindResWord(aName) == kSyIdent && IsPlainIdentifier(aName)) return std::string(aName);
    return TableName + ".\"" + std::string(aName) + "\"";
  }
  return QuoteIdent(aName);
}

std::string TCmpTableOptions::JoinFieldNames(const TFieldNames& aList) const {
  std::string out;
  for (const std::string& name : aList) {
    if (!out.empty()) out += ", ";
    // A name that begins with a double quote is taken as already quoted and is not quoted again.
    out += name.empty() || name.front() == '"' ? name : QuoteFieldName(name);
  }
  return out;
}

// Picks the first form that fits: Null, what the owner makes of a BLOB, a parameter when
// statements are run rather than scripted, else a literal. values may be null; otherwise it
// collects the bound values in the order their references appear in the text, an order the calls
// must keep.
std::string TCmpTableOptions::FieldValueSQL(const TField& aField, TStatementValues* values) {
  std::string result;
  // A value that becomes a parameter: its place in the text and its value.
  std::string param;
  if (aField.IsNull()) {
    result = "Null";
  } else if (IsBlobFieldType(aField.DataType)) {
    // The count before the call shows afterwards whether BlobValueSQL bound a parameter or wrote
    // the value into the text.
    const std::size_t params_before = values ? values->Params.size() : 0;
    result = owner_ ? owner_->BlobValueSQL(aField, values) : "Null";
    if (values && values->Params.size() > params_before) param = result;
  } else if (owner_ && !owner_->ScriptOptions().GenerateScript) {
    result = param = ParamReference(aField.FieldName);
    if (values) values->Params.push_back(aField.Value);
  } else {
    TLiteralStyle style;
    style.Db = owner_ ? owner_->DatabaseType() : dbAbstract;
    style.Options = owner_ ? &owner_->ScriptOptions() : nullptr;
    style.TrimText = owner_ && owner_->TrimCharFields;
    // A value with no literal form leaves the result empty. LeftOut keeps the message for the
    // first such field only, so a caller can tell the statement is incomplete.
    if (!ValueLiteral(aField.Value, aField.DataType, style, result)) {
      result.clear();
      if (values && values->LeftOut.empty())
        values->LeftOut = std::string(text::kNoLiteralBegin) + aField.FieldName +
                          std::string(text::kNoLiteralType) + std::string(ToString(aField.DataType));
    }
  }
  // The handler runs last, so it sees the finished text and can replace it, but only when these
  // options are the owner's master table.
  if (owner_ && owner_->OnGetDataValue && &owner_->TableOptionsMaster() == this) {
    owner_->OnGetDataValue(owner_, aField, result);
    // A parameter the handler wrote over is no longer in the text to be bound.
    if (!param.empty() && result != param && values && !values->Params.empty()) values->Params.pop_back();
  }
  return result;
}

// Values follow the query's own field order, so a column list set beside them must have that order
// too. In a script a row of 7 and null gives "7, Null".
std::string TCmpTableOptions::RecordValuesSQL(TQLNQuery& aQuery, TStatementValues* values) {
  std::string out;
  for (int i = 0; i < aQuery.Fields().Count(); ++i) {
    if (i > 0) out += ", ";
    out += FieldValueSQL(aQuery.Fields()[i], values);
  }
  return out;
}

// Replaces any earlier statement and leaves the query open on its first row; the caller reads it
// and closes it.
void TCmpTableOptions::OpenLines(TQLNQuery& aQuery, const std::vector<std::string>& aLines) const {
  CloseQuery(aQuery);
  aQuery.SQL() = aLines;
  aQuery.Open();
}

namespace {

// How a catalogue gives a table's columns: a statement that finds the table
// (a row naming it, with its id), then the columns' statement for that id.
struct TCatalogueLookup {
  std::vector<std::string> Exists;
  std::string FoundField;  // empty in the row: no such table
  // Empty where the columns are found by table name alone; Columns then gets an empty id and
  // ignores it.
  std::string IdField;     // what identifies the table to the columns' statement
  // Built now but called after the first query has run, so it holds copies of what it needs, not
  // references.
  std::function<std::vector<std::string>(const std::string& id)> Columns;
  std::string ColumnField;
  // Set for catalogues whose names may come padded with blanks, which would otherwise become part
  // of the column name.
  bool TrimNames = false;
};

// The two statements of the dialects that have them; `table` is the name as a
// literal, `pg_version` PostgreSQL's server_version_num.
std::optional<TCatalogueLookup> CatalogueLookup(TDatabaseType db, const std::string& table, bool computed_out,
                                                int pg_version) {
  // Each entry names the result columns that DiscoverFields reads, so an alias in a statement and
  // its FoundField, IdField or ColumnField have to change together.
  switch (db) {
    case dbInterBase: {
      std::vector<std::string> columns = {"Select rf.rdb$field_position, rf.rdb$field_name",
                                          "from rdb$relation_fields rf",
                                          "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source",
                                          "where rf.rdb$relation_name = " + table};
      // rdb$computed_blr is null for an ordinary column, so this condition leaves out the computed
      // ones.
      if (computed_out) columns.push_back("and f.rdb$computed_blr is Null");
      columns.push_back("order by rf.rdb$field_position, rf.rdb$field_name");
      return TCatalogueLookup{
          {"Select rdb$relation_name", "from rdb$relations", "where rdb$relation_name = " + table},
          "RDB$RELATION_NAME",
          {},
          [columns](const std::string&) { return columns; },
          "RDB$FIELD_NAME",
          true};
    }
    case dbSybaseASA:
      return TCatalogueLookup{
          {"Select table_name, table_id", "from SYS.SYSTABLE", "where table_name = " + table},
          "TABLE_NAME",
          "TABLE_ID",
          [](const std::string& id) {
            return std::vector<std::string>{"Select c.column_id, c.column_name", "from SYS.SYSCOLUMN c",
                                            "where c.table_id = " + id,
                                            "order by c.column_id, c.column_name"};
          },
          "COLUMN_NAME",
          true};
    // Only user tables count. An object whose ISMSShipped property reads as null is taken as 1 by
    // isnull and so is passed over like a system table.
    case dbMSSQL:
      return TCatalogueLookup{
          {"Select o.id, o.name,",
           "objectproperty(o.id, " + SQLQuotedLiteral("ExecIsQuotedIdentOn") + ") QI,",
           "objectproperty(o.id, " + SQLQuotedLiteral("ExecIsAnsiNullsOn") + ") AN", "from sysobjects o",
           "where o.xtype = " + SQLQuotedLiteral("U "),
           "and isnull(objectproperty(o.id, " + SQLQuotedLiteral("ISMSShipped") + "), 1) <> 1",
           "and o.name = " + table},
          "NAME",
          "ID",
          [](const std::string& id) {
            // The alias gives the name column the heading that ColumnField asks for; colorder
            // keeps the table's column order.
            return std::vector<std::string>{"select c.name COLUMN_NAME", "from syscolumns c",
                                            "where c.id = " + id, "order by c.colorder"};
          },
          "COLUMN_NAME"};
    case dbSybaseASE:
      return TCatalogueLookup{{"Select o.id, o.name", "from sysobjects o",
                               "where o.type = " + SQLQuotedLiteral("U "), "and o.name = " + table},
                              "NAME",
                              "ID",
                              [](const std::string& id) {
                                return std::vector<std::string>{"select c.name COLUMN_NAME",
                                                                "from syscolumns c", "where c.id = " + id,
                                                                "order by c.colid"};
                              },
                              "COLUMN_NAME"};
    // user_tables lists only the tables the connected user owns, so a table of another schema is
    // reported as missing.
    case dbOracle:
      return TCatalogueLookup{{"Select t.table_name as name, t.tablespace_name", "from user_tables t",
                               "where t.table_name = " + table},
                              "NAME",
                              {},
                              [table](const std::string&) {
                                return std::vector<std::string>{
                                    "select c.column_name, c.data_type, c.data_length,",
                                    "c.data_precision, c.data_scale, c.column_id,",
                                    "c.character_set_name, c.char_col_decl_length,",
                                    "c.char_length, c.Nullable",
                                    "from user_tab_columns c",
                                    "where c.table_name = " + table,
                                    "order by c.column_id"};
                              },
                              "COLUMN_NAME"};
    // relkind 'r' admits ordinary tables only, so a view of the same name is reported as missing.
    case dbPostgreSQL:
      // The catalogue columns of the server at hand: reltriggers went in 8.4, adsrc in 12.
      return TCatalogueLookup{
          {" SELECT n.nspname AS schemaname, c.relname AS tablename, pg_get_userbyid(c.relowner) AS "
           "tableowner,",
           "        t.spcname AS \"tablespace\", c.relhasindex AS hasindexes, c.relhasrules AS hasrules,",
           pg_version >= 80400 ? "        c.relhastriggers AS hastriggers, c.oid"
                               : "        c.reltriggers > 0 AS hastriggers, c.oid",
           "   FROM pg_catalog.pg_class c",
           "   LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace",
           "   LEFT JOIN pg_catalog.pg_tablespace t ON t.oid = c.reltablespace", "  WHERE c.relkind = 'r'",
           "  AND n.nspname not in ('information_schema', 'pg_catalog', 'pg_toast', 'pg_temp_1')",
           "  and c.relname not like 'pg_%'", "  and c.relname = " + table},
          "TABLENAME",
          "OID",
          [pg_version](const std::string& oid) {
            // System columns have negative numbers and are cut off by attnum >= 1; dropped columns
            // keep their row in pg_attribute and need the attisdropped test.
            return std::vector<std::string>{
                "select a.attname AS column_name, a.atttypid, a.atttypmod,",
                "pg_catalog.format_type(a.atttypid, null) as data_type,",
                "information_schema._pg_char_max_length(a.atttypid, a.atttypmod) as char_length,",
                "information_schema._pg_numeric_precision(a.atttypid, a.atttypmod) as prec,",
                "information_schema._pg_numeric_scale(a.atttypid, a.atttypmod) as scale,",
                pg_version >= 120000
                    ? "pg_catalog.pg_get_expr(ad.adbin, ad.adrelid) as adsrc, a.attnotnull as is_notnull"
                    : "ad.adsrc, a.attnotnull as is_notnull",
                "from pg_attribute a",
                "join pg_type t on t.oid = a.atttypid",
                "left join pg_attrdef ad on ad.adrelid = a.attrelid and ad.adnum = a.attnum",
                "where a.attrelid = " + oid + " and a.attnum >= 1",
                "and not a.attisdropped",
                "order by a.attnum"};
          },
          "COLUMN_NAME"};
    // These dialects have no pair of statements here; DiscoverFields handles them in branches of
    // its own or finds nothing.
    default: return std::nullopt;
  }
}

}  // namespace

// Appends the table's columns to fFlds, which the caller must have emptied, and rewrites TableName
// in the catalogue's letter case. Without a query or connection it does nothing and returns true,
// so true alone does not promise any columns.
bool TCmpTableOptions::DiscoverFields(TQLNQuery* aQuery) {
  if (!aQuery || !connection_) return true;
  TQLNQuery& q = *aQuery;
  CloseQuery(q);
  const TDatabaseType db = connection_->DatabaseType();
  // The letter case the catalogue keeps an unquoted name in.
  switch (db) {
    case dbInterBase:
      // A name that needs quotes keeps its letter case, as Firebird stores quoted names exactly as
      // they were written.
      if (!IBNeedQuote(TableName, owner_ ? owner_->IBserverOptions.SQLServerVersion
                                         : connection_->IBServerOptions().SQLServerVersion))
        TableName = AsciiUpper(TableName);
      break;
    // Left as given: the case is settled below against the list of tables.
    case dbMySQL: break;
    case dbPostgreSQL: TableName = AsciiLower(TableName); break;
    default: TableName = AsciiUpper(TableName);
  }
  // Made after the folding above, because the catalogue statements compare names exactly.
  const std::string table_literal = SQLQuotedLiteral(TableName);
  bool result = true;
  // Failure is recorded even when there is no owner to receive the message.
  auto missing = [&] {
    if (owner_)
      owner_->DoErrMsg(std::string(text::kTable) + TableName + std::string(text::kNotExists) + "\r\n" +
                       std::string(text::kDatabaseLine) + DatabaseName());
    result = false;
  };
  try {
    int pg_version = 0;
    // The version is read first because the catalogue statements depend on it. A setting of 90624
    // selects relhastriggers and adsrc, 120004 relhastriggers and pg_get_expr; no row counts as 0
    // and gets the oldest forms.
    if (db == dbPostgreSQL) {
      OpenLines(q,
                {"select setting as version from pg_catalog.pg_settings where name = 'server_version_num'"});
      pg_version = q.Eof() ? 0 : static_cast<int>(q.Fields()[0].AsInteger());
      CloseQuery(q);
    }
    if (db == dbInterBase && TableName.empty()) {
      // Nothing to look for.
    } else if (const std::optional<TCatalogueLookup> lookup =
                   CatalogueLookup(db, table_literal, owner_ && owner_->IgnoreComputedFields, pg_version)) {
      // The first row is read without a test for the end: no row reads as no name.
      OpenLines(q, lookup->Exists);
      std::string found = FirstRowText(q, lookup->FoundField);
      // The id is copied out here because closing the query, needed before its next statement,
      // ends access to the row.
      const std::string id = lookup->IdField.empty() ? std::string() : FirstRowText(q, lookup->IdField);
      CloseQuery(q);
      // Firebird pads its names: the table exists when the name is the one asked for.
      if (db == dbInterBase && AsciiUpper(Trim(found)) != AsciiUpper(TableName)) found.clear();
      if (found.empty()) {
        missing();
      } else {
        // Columns come in the order the statement sorts them, which becomes the order of fFlds and
        // of the lists copied from it.
        OpenLines(q, lookup->Columns(id));
        for (; !q.Eof(); q.Next())
          fFlds.push_back(lookup->TrimNames ? Trim(FieldText(q, lookup->ColumnField))
                                            : FieldText(q, lookup->ColumnField));
        CloseQuery(q);
      }
    } else if (db == dbMySQL) {
      OpenLines(q, {"SHOW TABLES"});
      std::vector<std::string> tables;
      // Read by position, as the heading of SHOW TABLES contains the database's name.
      for (; !q.Eof(); q.Next())
        if (q.Fields().Count() > 0) tables.push_back(q.Fields()[0].AsString());
      CloseQuery(q);
      // The table is found whatever the letter case of its name; the server
      // may tell names by their case (its files' names on Linux), so the run
      // goes on with the catalogue's spelling.
      if (const std::optional<std::size_t> found = CatalogueName(tables, TableName); !found) {
        missing();
      } else {
        TableName = tables[*found];
        // The name quoted, as the server needs it; no rows: only the columns count.
        OpenLines(q, {"Select * from " + MySQLQuoteIdent(TableName) + " limit 0"});
        for (int i = 0; i < q.Fields().Count(); ++i) fFlds.push_back(q.Fields()[i].FieldName);
        CloseQuery(q);
      }
    } else if (db == dbPervasiveSQL) {
      // No test for the table comes first: a call that returns no rows leaves fFlds empty without
      // a message from here.
      OpenLines(q, {"call psp_columns (null, " + table_literal + ", null)"});
      for (; !q.Eof(); q.Next()) fFlds.push_back(FieldText(q, "COLUMN_NAME"));
      CloseQuery(q);
    } else if (db == dbMSAccess || db == dbCustomOLEDB) {
      // The columns as ADOX's catalogue lists them, which only the ADO
      // bridge's database object gives.
      const auto* connection = dynamic_cast<const TQLNConnection*>(connection_);
      // Either cast gives null when the object is of another kind, so any connection not made
      // through ADO ends in the message below.
      const auto* ado =
          connection ? dynamic_cast<const TQLNADODatabase*>(connection->QLNDatabase()) : nullptr;
      const std::unique_ptr<TAdoxCatalog> catalog = ado ? ado->Catalog() : nullptr;
      if (!catalog) {
        if (owner_)
          owner_->DoErrMsg(std::string(text::kNoDiscovery) + std::string(ToString(db)) +
                           std::string(text::kNoDiscoveryEnd));
        result = false;
      } else {
        // The name was upper-cased above: found in any letter case, the table
        // goes on under the catalogue's spelling.
        const std::vector<TAdoxTable> tables = catalog->Tables();
        // Kept parallel to tables, so the position found among the names also picks the table.
        std::vector<std::string> names;
        for (const TAdoxTable& t : tables) names.push_back(t.Name);
        if (const std::optional<std::size_t> found = CatalogueName(names, TableName); !found) {
          missing();
        } else {
          TableName = tables[*found].Name;
          fFlds = catalog->ColumnNames(tables[*found]);
        }
      }
    } else if (db == dbParadox || db == dbDBASE) {
      // Noted before the loop, since the loop itself fills kFlds: testing the list each time would
      // stop after the first key column.
      const bool keys_empty = kFlds.empty();
      OpenLines(q, {"Select * from " + TableName});
      for (int i = 0; i < q.Fields().Count(); ++i) {
        const TField& f = q.Fields()[i];
        fFlds.push_back(AsciiUpper(f.FieldName));
        // BLOB columns are left out because they cannot serve as sort keys.
        if (keys_empty && !IsBlobFieldType(f.DataType)) kFlds.push_back(AsciiUpper(f.FieldName));
      }
      CloseQuery(q);
    }
    // DB2: nothing is discovered.
  } catch (const std::exception& e) {
    // Columns added before the exception stay in fFlds; the false result is what marks the list as
    // incomplete.
    if (owner_) owner_->DoErrMsg(e.what());
    CloseQuery(q);
    result = false;
  }
  // Catalogue names alone do not say which columns are BLOBs, so the owner's select is opened and
  // its field types are read. This runs after a failed discovery too.
  if (owner_ && !owner_->IncludeBlobs) {
    try {
      owner_->BuildSelectSQL(false);
      q.SetUniDirectional(true);  // only the columns' types are read
      q.Open();
      for (int i = 0; i < q.Fields().Count(); ++i)
        if (IsBlobFieldType(q.Fields()[i].DataType))
          std::erase_if(fFlds,
                        [&](const std::string& n) { return SameTextAscii(n, q.Fields()[i].FieldName); });
      q.Close();
    } catch (const std::exception& e) {
      owner_->DoErrMsg(std::string(e.what()) + "\r\n" + q.SQLText());
      CloseQuery(q);
      result = false;
    }
    // Placed after the try block so the query gets its normal cursor mode back whether or not the
    // open failed.
    q.SetUniDirectional(false);
  }
  if (owner_) {
    // The line reads like "ORDERS: ID NAME", with just the columns left after the BLOBs were
    // removed.
    std::string line = TableName + ":";
    for (const std::string& n : fFlds) line += " " + n;
    owner_->DoLogNextLine(line);
  }
  return result;
}

// For each list the working copy wins if already filled, then the table's own setting, then the
// owner's default. fFlds alone is emptied at the start, so a second call keeps the lists the first
// one settled; Clear is what resets them.
bool TCmpTableOptions::ResolveFieldLists(TQLNQuery* aQuery) {
  fFlds.clear();
  if (dFlds.empty())
    dFlds = !DataFields.empty() ? DataFields : owner_ ? owner_->CustomDataFields : TFieldNames{};
  if (kFlds.empty())
    kFlds = !KeyFields.empty() ? KeyFields : owner_ ? owner_->CustomKeyFields : TFieldNames{};
  if (eFlds.empty())
    eFlds = !ExcludeFields.empty() ? ExcludeFields : owner_ ? owner_->ExcludeDataFields : TFieldNames{};
  // Trimming comes before the tests below, so a list of blank items counts as empty and leads to
  // discovery.
  TrimList(dFlds);
  TrimList(kFlds);
  TrimList(eFlds);
  bool result = true;
  if (dFlds.empty()) {
    result = DiscoverFields(aQuery);
    // A copy, so the exclusions leave fFlds whole for the key columns to be taken from.
    dFlds = fFlds;
    RemoveNames(dFlds, eFlds);
  }
  if (kFlds.empty()) {
    // Columns already discovered for the data list are used again; a query is needed only when
    // that list was given or came back empty.
    if (fFlds.empty()) result = DiscoverFields(aQuery);
    // Every discovered column: the table's keys are not consulted.
    kFlds = fFlds;
    RemoveNames(kFlds, eFlds);
  }
  if (connection_ && connection_->DatabaseType() == dbPostgreSQL) {
    // The table's name folded as its columns' are, whether or not discovery
    // ran: a name given in upper case would otherwise be quoted as written.
    TableName = AsciiLower(TableName);
    // PostgreSQL folds unquoted names to lower case, while a name that begins with a double quote
    // is kept exactly.
    for (std::string& n : dFlds)
      if (n.empty() || n.front() != '"') n = AsciiLower(n);
    for (std::string& n : kFlds)
      if (n.empty() || n.front() != '"') n = AsciiLower(n);
  }
  // Without a query discovery could not run, so empty lists are not reported as errors.
  if (!aQuery) return result;
  // Also reached when the exclusions removed every discovered column.
  if (dFlds.empty()) {
    if (owner_)
      owner_->DoErrMsg(std::string(text::kNoDataFields) + TableName + std::string(text::kDatabase) +
                       DatabaseName());
    result = false;
  }
  if (kFlds.empty()) {
    if (owner_)
      owner_->DoErrMsg(std::string(text::kNoKeyFields) + TableName + std::string(text::kDatabase) +
                       DatabaseName());
    result = false;
  }
  return result;
}

// An unknown key gives nullopt, not a default type, and OrderTerm then adds no collation or cast.
std::optional<TFieldType> TCmpTableOptions::KeyType(std::string_view aName) const {
  for (const auto& [name, type] : key_types_)
    if (SameTextAscii(name, aName)) return type;
  return std::nullopt;
}

// Builds one key's part of the ORDER BY, which may itself hold two terms. On PostgreSQL a text key
// name with nulls first gives: name COLLATE "C" NULLS FIRST.
std::string TCmpTableOptions::OrderTerm(const std::string& aName) const {
  std::string column = aName.empty() || aName.front() == '"' ? aName : QuoteFieldName(aName);
  const TDatabaseType db = connection_ ? connection_->DatabaseType() : dbAbstract;
  // Character keys in code-point order, as the merge compares them, whatever
  // the column's collation says (letter case, accents).
  std::string term = column;
  if (const std::optional<TFieldType> type = KeyType(aName)) {
    using enum TFieldType;
    const bool text_key = *type == ftString || *type == ftFixedChar || *type == ftWideString;
    const bool long_text = *type == ftMemo || *type == ftFmtMemo || *type == ftWideMemo;
    // The "C" collation compares bytes, and for UTF-8 text byte order is code-point order.
    if (db == dbPostgreSQL && text_key) term = column + " COLLATE \"C\"";
    // text, json and the types the session reads as their text: ordered by it.
    if (db == dbPostgreSQL && (long_text || *type == ftUnknown)) term = column + "::text COLLATE \"C\"";
    // The utf8mb4_bin collation applies only to utf8mb4 text, so a column in another character set
    // has to be converted first.
    if (db == dbMySQL && (text_key || long_text))
      term = "CONVERT(" + column + " USING utf8mb4) COLLATE utf8mb4_bin";
  }
  const std::optional<bool> nulls_first = owner_ ? owner_->ExplicitNullsFirst(*this) : std::nullopt;
  // With no explicit choice the server's own placing of nulls stands.
  if (!nulls_first) return term;
  switch (db) {
    case dbInterBase:
    case dbPostgreSQL:
    case dbOracle:
    case dbDB2: return term + (*nulls_first ? " NULLS FIRST" : " NULLS LAST");
    // MySQL has no NULLS FIRST. IS NOT NULL is 0 for a null and 1 for a value, so an ascending
    // sort puts nulls in front; IS NULL does the reverse.
    case dbMySQL: return column + (*nulls_first ? " IS NOT NULL, " : " IS NULL, ") + term;
    default:
      // The CASE sorts as a key of its own ahead of the column: 0 comes before 1, so the group
      // given 0 leads.
      return "CASE WHEN " + column +
             (*nulls_first ? " IS NULL THEN 0 ELSE 1 END, " : " IS NULL THEN 1 ELSE 0 END, ") + term;
  }
}

// Without key columns in the owner's count the rows are sorted by all data columns. With dFlds ID
// and NAME and kFlds ID, the text selects ID, NAME and ends in "Order by ID", each name quoted
// where the dialect needs it.
std::string TCmpTableOptions::OrderedSelectSQL() const {
  const TFieldNames& order_fields = owner_ && owner_->KeyFieldCount() == 0 ? dFlds : kFlds;
  std::string order;
  // The first term brings the "Order by" itself, so an empty list leaves the select without a
  // dangling clause.
  for (const std::string& name : order_fields)
    order += (order.empty() ? " Order by " : ", ") + OrderTerm(name);
  if (!dFlds.empty())
    return "select " + JoinFieldNames(dFlds) + "\r\nfrom " + QuoteIdent(TableName) + "\r\n" + order;
  return "select *\r\n from " + QuoteIdent(TableName) + "\r\n" + order;
}

}  // namespace qln
