#include "access/ado/adox_catalog.h"

#include "access/connection/data_set.h"
#include "access/drivers/odbc_session.h"

namespace qln {

namespace {

// The catalogue functions' columns by position, as every ODBC version has them.
constexpr std::size_t kSchemaColumn = 1;
constexpr std::size_t kTableNameColumn = 2;
constexpr std::size_t kTableTypeColumn = 3;
constexpr std::size_t kColumnNameColumn = 3;

std::string Text(const std::vector<TQLNValue>& row, std::size_t column) {
  return column < row.size() && !row[column].IsNull() ? row[column].AsString() : std::string();
}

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

  std::vector<std::string> ColumnNames(const TAdoxTable& aTable) override {
    TResultSet rs;
    session_.Columns(aTable.Schema, aTable.Name, rs);
    std::vector<std::string> names;
    for (const std::vector<TQLNValue>& row : rs.Rows) names.push_back(Text(row, kColumnNameColumn));
    return names;
  }

 private:
  OdbcSession& session_;  // not owned
};

}  // namespace

std::unique_ptr<TAdoxCatalog> MakeOdbcAdoxCatalog(OdbcSession& aSession) {
  return std::make_unique<TOdbcAdoxCatalog>(aSession);
}

}  // namespace qln
