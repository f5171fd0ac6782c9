// What ADOX's catalogue gives of an OLE DB source, standing in for it where
// there is none: the source's tables with their columns, keys and indexes, and
// its views. The ADO bridge's database object gives one while it is connected:
// over the ODBC driver's catalogue functions for any source, over libmdb for an
// MS Access file. It is the one column listing of such sources: the schema
// reader and the table-data comparer both ask it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qln {

class OdbcSession;

// The ADO data type codes a column's Type holds.
enum TAdoDataType : int {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBoolean = 11,
  adVariant = 12,
  adDecimal = 14,
  adTinyInt = 16,
  adUnsignedTinyInt = 17,
  adBigInt = 20,
  adGUID = 72,
  adBinary = 128,
  adChar = 129,
  adWChar = 130,
  adNumeric = 131,
  adDBDate = 133,
  adDBTime = 134,
  adDBTimeStamp = 135,
  adVarChar = 200,
  adLongVarChar = 201,
  adVarWChar = 202,
  adLongVarWChar = 203,
  adVarBinary = 204,
  adLongVarBinary = 205,
};

struct TAdoxTable {
  std::string Name;
  std::string Type;    // as the source names it: "TABLE", "VIEW", "SYSTEM TABLE", "LINK", ...
  std::string Schema;  // empty where the source has none
};

struct TAdoxColumn {
  std::string Name;
  int Type = adEmpty;   // a TAdoDataType code; adEmpty for a type ADO has no code for
  int DefinedSize = 0;  // characters of a text, bytes of a binary; 0 elsewhere
  int Precision = 0;    // of an exact numeric; 0 elsewhere
  int NumericScale = 0;
};

struct TAdoxIndex {
  std::string Name;
  bool PrimaryKey = false;
  bool Unique = false;
  bool Clustered = false;
  std::vector<std::string> Columns;  // in key order
};

struct TAdoxView {
  std::string Name;
  // The view's select as the source keeps it; none where the source gives no
  // text (the reader warns then).
  std::optional<std::string> Command;
};

class TAdoxCatalog {
 public:
  virtual ~TAdoxCatalog() = default;
  // The connected database's tables, views and the rest, in the catalogue's order.
  virtual std::vector<TAdoxTable> Tables() = 0;
  // A table's columns, in their order.
  virtual std::vector<TAdoxColumn> Columns(const TAdoxTable& aTable) = 0;
  // A table's primary key and indexes (a foreign key's reference is none).
  virtual std::vector<TAdoxIndex> Indexes(const TAdoxTable& aTable) = 0;
  // The views, with their text where the source keeps one.
  virtual std::vector<TAdoxView> Views() = 0;

  // The names of a table's columns, in their order.
  std::vector<std::string> ColumnNames(const TAdoxTable& aTable);
};

// The catalogue of an ODBC source, read through the driver's catalogue
// functions. The session must outlive it.
std::unique_ptr<TAdoxCatalog> MakeOdbcAdoxCatalog(OdbcSession& aSession);

// The catalogue of an MS Access file (.mdb, .accdb), opened read-only through
// libmdb. Raises EDatabaseError naming the file when it is missing, unreadable
// or no Access database.
std::unique_ptr<TAdoxCatalog> MakeAccessAdoxCatalog(const std::string& aFileName);

}  // namespace qln
