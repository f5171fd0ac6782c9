/*
 * Presents an ODBC source's catalogue in the shape of ADOX. Each method asks the session for a
 * catalogue result set and reads its rows by fixed column position through Text and Number, which
 * turn absent cells into empty values. Indexes merges two such results, the primary key and the
 * statistics, and Views filters Tables and then queries the select of each view. Nothing is
 * cached, so each call goes to the source again.
 */
#include "access/ado/adox_catalog.h"

// The SQL type codes only: every ODBC call stays in the driver's own unit.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <map>

#include "access/connection/data_set.h"
#include "access/drivers/odbc_session.h"

namespace qln {

std::vector<std::string> TAdoxCatalog::ColumnNames(const TAdoxTable& aTable) {
  std::vector<std::string> names;
  for (const TAdoxColumn& c : Columns(aTable)) names.push_back(c.Name);
  return names;
}

namespace {

// The catalogue functions' columns by position, as every ODBC version has them.
constexpr std::size_t kSchemaColumn = 1;
// Positions count from zero because they index the row directly.
constexpr std::size_t kTableNameColumn = 2;
constexpr std::size_t kTableTypeColumn = 3;
// The same number recurs for different columns because each group belongs to another result set:
// tables, columns, statistics and primary keys.
constexpr std::size_t kColumnNameColumn = 3;
constexpr std::size_t kDataTypeColumn = 4;
constexpr std::size_t kColumnSizeColumn = 6;
constexpr std::size_t kDecimalDigitsColumn = 8;
constexpr std::size_t kNonUniqueColumn = 3;
constexpr std::size_t kIndexNameColumn = 5;
constexpr std::size_t kIndexTypeColumn = 6;
constexpr std::size_t kIndexColumnNameColumn = 8;
constexpr std::size_t kKeyColumnNameColumn = 3;
constexpr std::size_t kKeyNameColumn = 5;

// A row shorter than expected or a null cell gives "", so callers need no checks of their own.
std::string Text(const std::vector<TQLNValue>& row, std::size_t column) {
  return column < row.size() && !row[column].IsNull() ? row[column].AsString() : std::string();
}

// Missing, null and unreadable numbers all become 0, so a caller cannot tell them from a real
// zero.
int Number(const std::vector<TQLNValue>& row, std::size_t column) {
  if (column >= row.size() || row[column].IsNull()) return 0;
  try {
    return static_cast<int>(row[column].AsInteger());
  } catch (const std::exception&) {
    return 0;  // a driver that gives no number here gives no size either
  }
}

// The code ADOX gives a column of this SQL type (through the OLE DB provider
// for ODBC sources); adEmpty where ADO has none.
int AdoTypeOfSqlType(int sql_type) {
  switch (sql_type) {
    case SQL_CHAR: return adChar;
    case SQL_VARCHAR: return adVarChar;
    case SQL_LONGVARCHAR: return adLongVarChar;
    case SQL_WCHAR: return adWChar;
    case SQL_WVARCHAR: return adVarWChar;
    case SQL_WLONGVARCHAR: return adLongVarWChar;
    case SQL_NUMERIC: return adNumeric;
    case SQL_DECIMAL: return adDecimal;
    case SQL_TINYINT: return adTinyInt;
    case SQL_SMALLINT: return adSmallInt;
    case SQL_INTEGER: return adInteger;
    case SQL_BIGINT: return adBigInt;
    case SQL_REAL: return adSingle;
    // SQL_FLOAT is a double-precision type in ODBC, unlike SQL_REAL, and so belongs with
    // SQL_DOUBLE.
    case SQL_FLOAT:
    case SQL_DOUBLE: return adDouble;
    case SQL_BIT: return adBoolean;
    // Dates and times have two codes each, the older one from ODBC 2 and the newer from ODBC 3;
    // drivers may report either.
    case SQL_TYPE_DATE:
    case SQL_DATE: return adDBDate;
    case SQL_TYPE_TIME:
    case SQL_TIME: return adDBTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return adDBTimeStamp;
    case SQL_BINARY: return adBinary;
    case SQL_VARBINARY: return adVarBinary;
    case SQL_LONGVARBINARY: return adLongVarBinary;
    case SQL_GUID: return adGUID;
    default: return adEmpty;
  }
}

// Holds no state but the borrowed session, so its results reflect the source at the time of each
// call.
class TOdbcAdoxCatalog final : public TAdoxCatalog {
 public:
  explicit TOdbcAdoxCatalog(OdbcSession& aSession) : session_(aSession) {}

  std::vector<TAdoxTable> Tables() override {
    TResultSet rs;
    session_.Tables(rs);
    std::vector<TAdoxTable> tables;
    for (const std::vector<TQLNValue>& row : rs.Rows)
      tables.push_back({Text(row, kTableNameColumn), Text(row, kTableTypeColumn), Text(row, kSchemaColumn)});
    return tables;
  }

  std::vector<TAdoxColumn> Columns(const TAdoxTable& aTable) override {
    TResultSet rs;
    session_.Columns(aTable.Schema, aTable.Name, rs);
    std::vector<TAdoxColumn> columns;
    for (const std::vector<TQLNValue>& row : rs.Rows) {
      // The reference stays valid for this pass, as the vector does not grow again until the next
      // row.
      TAdoxColumn& c = columns.emplace_back();
      c.Name = Text(row, kColumnNameColumn);
      c.Type = AdoTypeOfSqlType(Number(row, kDataTypeColumn));
      // The column size means different things by type: a length for texts and binaries, the
      // precision for numbers. NUMERIC(10,2) gives Precision 10 and NumericScale 2, while a
      // VARCHAR(40) gives DefinedSize 40.
      switch (c.Type) {
        case adChar:
        case adVarChar:
        case adWChar:
        case adVarWChar:
        case adBinary:
        case adVarBinary: c.DefinedSize = Number(row, kColumnSizeColumn); break;
        case adNumeric:
        case adDecimal:
          c.Precision = Number(row, kColumnSizeColumn);
          c.NumericScale = Number(row, kDecimalDigitsColumn);
          break;
        default: break;  // long texts and binaries have no size worth keeping
      }
    }
    return columns;
  }

  // Reads the primary key first, then gathers the statistics rows into indexes, and last marks the
  // index that serves the key. A key without such an index gets an entry made for it.
  std::vector<TAdoxIndex> Indexes(const TAdoxTable& aTable) override {
    TResultSet keys;
    session_.PrimaryKeys(aTable.Schema, aTable.Name, keys);
    std::string key_name;
    std::vector<std::string> key_columns;
    for (const std::vector<TQLNValue>& row : keys.Rows) {
      // The key's name is repeated on each of its rows, one row per column, so overwriting it
      // loses nothing.
      key_name = Text(row, kKeyNameColumn);
      key_columns.push_back(Text(row, kKeyColumnNameColumn));
    }

    TResultSet rs;
    session_.Statistics(aTable.Schema, aTable.Name, rs);
    std::vector<TAdoxIndex> indexes;
    // Keeps positions rather than pointers, which would dangle when the vector grows.
    std::map<std::string, std::size_t> by_name;
    for (const std::vector<TQLNValue>& row : rs.Rows) {
      const std::string name = Text(row, kIndexNameColumn);
      // The size before adding is the position a new index will get. Rows ix(a), ix(b), pk(id)
      // give ix at 0 with columns a and b, then pk at 1.
      auto [it, added] = by_name.try_emplace(name, indexes.size());
      if (added) {
        TAdoxIndex& index = indexes.emplace_back();
        index.Name = name;
        // The source's flag says non-unique, so 0 means unique.
        index.Unique = Number(row, kNonUniqueColumn) == 0;
        index.Clustered = Number(row, kIndexTypeColumn) == SQL_INDEX_CLUSTERED;
      }
      indexes[it->second].Columns.push_back(Text(row, kIndexColumnNameColumn));
    }
    if (!key_columns.empty()) {
      // The key's own index, found by its name or else by its columns (the
      // drivers name a key and its index alike, MariaDB's both "PRIMARY").
      auto own = std::find_if(indexes.begin(), indexes.end(), [&](const TAdoxIndex& i) {
        // Columns are compared, order included, just when the driver gives the key no name; a
        // non-unique index is not accepted either way.
        return i.Unique && (i.Name == key_name || (key_name.empty() && i.Columns == key_columns));
      });
      if (own == indexes.end()) {
        // The insert invalidates earlier iterators, hence the reassignment of own. It also shifts
        // the positions in by_name, which is no longer used by now. The values follow the field
        // order of TAdoxIndex.
        own = indexes.insert(indexes.begin(), TAdoxIndex{key_name, false, true, false, key_columns});
      }
      own->PrimaryKey = true;
    }
    return indexes;
  }

  // Runs one further query per view, so the cost grows with the number of views.
  std::vector<TAdoxView> Views() override {
    std::vector<TAdoxView> views;
    for (const TAdoxTable& t : Tables())
      if (t.Type == "VIEW") views.push_back({t.Name, ViewText(t)});
    return views;
  }

 private:
  // The select of a view from the standard's information schema, where the
  // source has one (PostgreSQL, MariaDB); none elsewhere.
  std::optional<std::string> ViewText(const TAdoxTable& aView) {
    // A source that reports no schema, as MariaDB does, lists its views under the database name
    // instead.
    const std::string schema = aView.Schema.empty() ? session_.CurrentCatalog() : aView.Schema;
    // A failing query, for instance where there is no information schema, costs the view its text
    // but keeps it in the list.
    try {
      TResultSet rs;
      // The names are passed as parameters, so quotes in them need no escaping.
      session_.Execute(
          "select view_definition from information_schema.views where table_schema = ? and table_name = ?",
          {TQLNValue::String(schema), TQLNValue::String(aView.Name)}, rs);
      // No row and a null definition are treated alike, as a view whose text is unknown.
      if (rs.Rows.empty() || rs.Rows.front().empty() || rs.Rows.front().front().IsNull()) return std::nullopt;
      return rs.Rows.front().front().AsString();
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  OdbcSession& session_;  // not owned
};

}  // namespace

// The catalogue keeps a reference to aSession, so the session must outlive it.
std::unique_ptr<TAdoxCatalog> MakeOdbcAdoxCatalog(OdbcSession& aSession) {
  return std::make_unique<TOdbcAdoxCatalog>(aSession);
}

}  // namespace qln
