// An ODBC session over unixODBC: the ADO bridge's sources and the TDS servers
// (MS SQL, Sybase) through the FreeTDS driver.
#pragma once

#include <memory>
#include <string>

#include "access/drivers/sql_session.h"

namespace qln {

struct OdbcTableArgs;

class OdbcSession final : public SqlSession {
 public:
  // Raises EDatabaseError with the driver's diagnostics when the connection fails.
  static std::unique_ptr<OdbcSession> Connect(const std::string& connection_string);
  ~OdbcSession() override;

  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  void Execute(const std::string& sql, const std::vector<TQLNValue>& params, TResultSet& result) override;
  // A forward-only statement of its own, fetched a row at a time; the close of
  // the session ends it.
  std::unique_ptr<TRowCursor> OpenCursor(const std::string& sql,
                                         const std::vector<TQLNValue>& params) override;
  void Close() override;

  // The rows of the driver's catalogue functions, their columns in the
  // standard's order (names differ between ODBC versions). SQLTables: the
  // connected database's tables, views and the rest, in every schema.
  void Tables(TResultSet& result);
  // SQLColumns of one table of the connected database, its columns in their
  // order (an empty schema: any). Names are matched exactly, not as patterns.
  void Columns(const std::string& schema, const std::string& table, TResultSet& result);
  // SQLStatistics of one table: its indexes, a row per index column (the
  // table's statistics row left out); every index, unique or not.
  void Statistics(const std::string& schema, const std::string& table, TResultSet& result);
  // SQLPrimaryKeys of one table: a row per key column. A driver that refuses
  // the call gives no rows.
  void PrimaryKeys(const std::string& schema, const std::string& table, TResultSet& result);
  // The connected database's name, as the catalogue functions' rows give it;
  // empty when the driver keeps none.
  std::string CurrentCatalog() const;

 private:
  struct Impl;
  explicit OdbcSession(std::unique_ptr<Impl> impl);
  // A catalogue function (its answer, or kRefused for no rows) called on a
  // statement of its own with one table's arguments; its rows narrowed to
  // that table of the connected database, whose names it takes as patterns.
  static constexpr int kRefused = -1000;
  using TableCatalogueCall = int (*)(void* statement, OdbcTableArgs& args);
  void TableCatalogue(const std::string& schema, const std::string& table, TResultSet& result,
                      TableCatalogueCall call);
  std::unique_ptr<Impl> impl_;  // owned
};

}  // namespace qln
