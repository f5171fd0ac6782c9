// The DB2 catalogue reader. It reads tables with their columns (types,
// defaults, identity and generated columns), views with their column names
// (kept by the parser only where the view's text names them), procedures
// (name and schema only), triggers, indexes and primary, unique and foreign
// keys from the SYSCAT views of a DB2 database, in the catalogue reader
// frame; the DB2 parser then reads the CREATE texts SYSCAT keeps of views and
// triggers. Check constraints, roles, distinct types, sequences, functions,
// grants and descriptions of tables, views and columns are not read.
// Catalogue objects of the system schemas are left out.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "access/readers/custom_db_extract.h"

namespace qln {

class TCtrData;
class TFldData;
class TQLNQuery;
class TTblData;

class TDB2DBExtract : public TCustomDBExtract {
 public:
  TDB2DBExtract();
  ~TDB2DBExtract() override;

  std::string_view ClassName() const override { return "TDB2DBExtract"; }

 protected:
  void ReadCatalogue() override;
  // The CREATE texts of the views and triggers.
  void ParseStoredTexts(TCustomParser& aParser) override;

 private:
  void ReadTables();
  void ReadViews();
  void ReadProcedures();
  void ReadTriggers();
  void ReadIndices();
  void ReadPrimaryKeys();
  void ReadUniques();
  void ReadForeignKeys();
  // Primary or unique keys: the catalogue's constraint type P or U.
  void ReadKeys(std::string_view aKindPlural, char aType);
  // A column of a table from the current row of the column query.
  std::unique_ptr<TFldData> MakeColumn(TQLNQuery& aColumns, TTblData& aTable);
  // Files a key read whole (its columns with it): it is filed here, not by the
  // row loop, since its full-log line shows its definition, not its name.
  void FileKey(std::unique_ptr<TCtrData> aKey);
};

// The condition that keeps the catalogue's own schemas out, on a schema column.
std::string DB2SystemSchemaFilter(std::string_view aColumn);

// A column's type from the catalogue's type name, LENGTH and SCALE: the type
// name lower-cased is mapped; a name the map lacks is a domain of the model
// when it has one of that name, else an error of the reader naming the
// column (aTable.aColumn in the message) and the type stays unknown.
void DB2SetFieldType(TCustomExtract& aReader, TFldData& aField, std::string_view aTypeName, bool aNullable,
                     int aScale, int aPrecision, int aCharLength);

}  // namespace qln
