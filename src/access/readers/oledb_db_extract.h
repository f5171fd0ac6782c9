// The schema reader of OLE DB sources (any ODBC source here) and of MS Access
// databases. Instead of SQL against a system catalogue it walks the ADO
// bridge's catalogue (adox_catalog.h): the tables of type "TABLE" with their
// columns, primary keys and indexes, then the views. Foreign keys, checks,
// defaults, descriptions, routines and the other kinds are not read, and no
// parser runs: the model has no dependency links. Every column is nullable in
// the model but a primary key's, since the catalogue tells no more.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "access/readers/custom_db_extract.h"

namespace qln {

class TAdoxCatalog;
struct TAdoxTable;
class TTblData;

class TOLEDBExtract : public TCustomDBExtract {
 public:
  TOLEDBExtract();
  ~TOLEDBExtract() override;

  std::string_view ClassName() const override { return "TOLEDBExtract"; }

  // The kind of source, for its owner: dbAbstract here, dbMSAccess for the MS
  // Access reader. The reading does not depend on it, and the model's dialect
  // is dbCustomOLEDB either way.
  TDatabaseType OLEDBDatabaseType() const { return oledb_database_type_; }
  // Set from the alias; only tables of type "TABLE" are read whatever it says.
  bool AllowSystemTables = false;

 protected:
  explicit TOLEDBExtract(TDatabaseType aOLEDBDatabaseType);

  std::string ConnectionRefusal() const override;
  void ReadCatalogue() override;
  // The catalogue of the connected source: the ADO bridge's; null when the
  // connection has none.
  virtual std::unique_ptr<TAdoxCatalog> OpenCatalog();

 private:
  void ReadTables(TAdoxCatalog& aCatalog);
  void ReadTableIndexes(TAdoxCatalog& aCatalog, const TAdoxTable& aSource, TTblData& aTable);
  void ReadViews(TAdoxCatalog& aCatalog);
  void WarnNoViewText(const std::string& aView);

  TDatabaseType oledb_database_type_ = TDatabaseType::dbAbstract;
};

class TMSAccessDBExtract : public TOLEDBExtract {
 public:
  TMSAccessDBExtract();

  std::string_view ClassName() const override { return "TMSAccessDBExtract"; }
};

}  // namespace qln
