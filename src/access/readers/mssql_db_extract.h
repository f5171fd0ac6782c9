// The SQL Server catalogue reader: reads one SQL Server database into a model,
// so such a database can be either side of a comparison.
//
// Two query families: for a 2000 server the system tables (sysobjects,
// syscolumns, sysindexes, ...) and the server's help procedures; for 2005 and
// 2008 the sys.* catalog views. The server version is the model's (the alias
// sets it; it is never detected). Within 2005+, a database at compatibility
// level 90 or more gets its descriptions (the extended property
// MS_Description) inline with each row; below it, by one extra query per
// object. Tables, routines marked "microsoft_database_tools_support" are the
// server tools' own and are left out.
//
// Built from catalogue rows: schemas, user types and XML schema collections
// (as domains), rules, bound defaults, tables with all their columns, views,
// routines, triggers, indexes, keys, checks, default constraints, roles,
// users, grants and the links of sysdepends. The T-SQL parser reads the
// stored texts in the closing step: rules' and defaults' expressions, the
// bodies of views, routines and triggers, and the one-text column lists the
// 2000 help procedure gives.
//
// The pieces of the read live in two files: mssql_db_extract.cpp (driver,
// database facts, helpers, schemas to triggers) and mssql_db_extract_keys.cpp
// (indexes to dependencies and the parse step).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/readers/custom_db_extract.h"
#include "core/vocabulary/types.h"

namespace qln {

enum class TConstraintType : std::uint8_t;

class TDbObj;
class TFldData;
class TCtrData;

class TMSSQLDBExtract : public TCustomDBExtract {
 public:
  TMSSQLDBExtract();
  ~TMSSQLDBExtract() override;

  std::string_view ClassName() const override { return "TMSSQLDBExtract"; }

  // The privilege of a sysprotects action number; an unknown number is
  // reported and gives none.
  std::optional<TGrantPrivilege> DecodePrivilege(int aAction);

 protected:
  void ReadCatalogue() override;
  // Rules, defaults, indexes, constraints (re-keyed: their column lists may
  // change), views, routines, triggers, in that order.
  void ParseStoredTexts(TCustomParser& aParser) override;

 private:
  // ---- Which queries (mssql_db_extract.cpp)
  bool Is2000() const;
  // 2005+ at compatibility level 90 or more: descriptions inline.
  bool InlineDescriptions() const;
  bool CaseSensitive() const;
  // A name as the model stores it: upper-cased unless names keep their case.
  std::string Fold(std::string_view aName) const;
  // The lines of aLines, with those of aCl90 where they stand when the
  // compatibility level is 90 or more.
  void AddCl90(std::vector<std::string>& aLines, std::initializer_list<std::string> aCl90) const;

  // ---- Helpers of both files
  // The field's type from the catalogue's type name, with its length,
  // precision, scale and nullability (aWhere names the column or type for
  // a warning).
  void SetFieldType(TFldData& aFld, const std::string& aTypeName, int aLength, int aPrecision, int aScale,
                    bool aNullable, const std::string& aWhere = {});
  // The stored text of an object from syscomments into its Text (a table
  // column's into its Body).
  void ReadComments(TDbObj* aObj);
  std::string GetDescription(const std::string& aLevel0Type, const std::string& aLevel0Name,
                             const std::string& aLevel1Type, const std::string& aLevel1Name,
                             const std::string& aLevel2Type, const std::string& aLevel2Name);
  bool IsToolsObject(const std::string& aLevel0Type, const std::string& aLevel0Name,
                     const std::string& aLevel1Type, const std::string& aLevel1Name,
                     const std::string& aLevel2Type, const std::string& aLevel2Name);
  // The first value of "select value from ::fn_listextendedproperty(...)"; null
  // when there is no row.
  std::optional<std::string> ExtendedProperty(std::string_view aProperty,
                                              const std::vector<std::string>& aArgs);

  // ---- Schemas to triggers (mssql_db_extract.cpp)
  void ReadDatabaseInfo();
  void ReadSchemas();
  void ReadRules();
  void ReadDefaults();
  void ReadTypes();
  void ReadXmlCollections();
  void ReadTables();
  void ReadViews();
  void ReadProcedures();
  void ReadTriggers();

  // ---- Indexes to dependencies (mssql_db_extract_keys.cpp)
  void ReadIndices();
  void ReadPrimaryKeys();
  void ReadUniques();
  void ReadKeyRows(TConstraintType aType, const char* aNameColumn, bool aY2000);
  void ReadForeignKeys();
  void ReadChecks();
  void ReadDefaultConstraints();
  void ReadRoles();
  void ReadGrants();
  void ReadDependencies();
  // The key columns of index or constraint aIndexName from the server's help
  // procedure for table aTable (as the call names it), as one entry of aCtr's Flds.
  void ReadHelpIndexKeys(TCtrData& aCtr, const std::string& aTable, const std::string& aIndexName);
  // The object of a sysdepends id: only the kinds whose ObjID is an object id.
  TDbObj* FindObjectById(int aId) const;
};

}  // namespace qln
