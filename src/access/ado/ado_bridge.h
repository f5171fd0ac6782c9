// The OLE DB bridge, registered as "ADO". Its provider connection strings are
// kept as users know them and translated to ODBC strings for unixODBC and the
// platform's drivers; an ODBC string is used as it stands.
#pragma once

#include <memory>
#include <string>

#include "access/ado/adox_catalog.h"
#include "access/connection/connection.h"
#include "access/drivers/session_database.h"

namespace qln {

class TConnectionADO : public TQLNAbstractConnection {
 public:
  TConnectionADO();
  std::string_view ClassName() const override { return "TConnectionADO"; }
  std::unique_ptr<TQLNDatabase> CreateDatabase() override;
  std::unique_ptr<TQLNQuery> CreateQuery() override;
};

class TQLNADODatabase : public TSessionDatabase {
 public:
  std::string_view ClassName() const override { return "TQLNADODatabase"; }
  void SetConnected(bool value) override;
  // The catalogue of the connected source, as ADOX would give it: an MS
  // Access file's own, else the ODBC driver's; null while disconnected.
  std::unique_ptr<TAdoxCatalog> Catalog() const;

 protected:
  std::unique_ptr<SqlSession> OpenSession() override;

 private:
  std::string access_file_;  // the MS Access file of the session; empty for other sources
};

class TQLNADOQuery : public TQLNQuery {
 public:
  std::string_view ClassName() const override { return "TQLNADOQuery"; }
};

}  // namespace qln
