// What ADOX's catalogue gives of an OLE DB source, standing in for it where
// there is none: the source's tables and the columns of one of them in their
// order. The ADO bridge's database object gives one while it is connected.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qln {

class OdbcSession;

struct TAdoxTable {
  std::string Name;
  std::string Type;    // as the source names it: "TABLE", "VIEW", "SYSTEM TABLE", "LINK", ...
  std::string Schema;  // empty where the source has none
};

class TAdoxCatalog {
 public:
  virtual ~TAdoxCatalog() = default;
  // The connected database's tables, views and the rest.
  virtual std::vector<TAdoxTable> Tables() = 0;
  // The names of a table's columns, in their order.
  virtual std::vector<std::string> ColumnNames(const TAdoxTable& aTable) = 0;
};

// The catalogue of an ODBC source, read through the driver's catalogue
// functions. The session must outlive it.
std::unique_ptr<TAdoxCatalog> MakeOdbcAdoxCatalog(OdbcSession& aSession);

}  // namespace qln
