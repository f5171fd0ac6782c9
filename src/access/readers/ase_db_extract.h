// The Sybase ASE catalogue reader: reads one Adaptive Server Enterprise
// database into a model, so such a database can be either side of a
// comparison.
//
// One family of queries: the database's system tables (sysobjects,
// syscolumns, systypes, sysindexes, sysreferences, sysconstraints,
// sysprotects, ...), the server's master.dbo tables (sysdatabases, syslogins,
// sysloginroles, syssrvroles) and its database help procedure.
//
// Built from catalogue rows: the database facts, user types (as domains),
// rules, bound defaults, tables with their columns, views, routines,
// triggers, indexes, primary keys and unique constraints (both from
// sysindexes), foreign keys, checks, roles, logins, users, grants and the
// links of sysdepends. The ASE parser reads the stored texts in the closing
// step: rules, defaults, views, routines and triggers from their CREATE text,
// and each check's condition out of its CONSTRAINT ... CHECK text.
//
// The pieces of the read live in two files: ase_db_extract.cpp (driver,
// database facts, helpers, rules to triggers) and ase_db_extract_keys.cpp
// (indexes to dependencies and the parse step).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "access/readers/custom_db_extract.h"
#include "core/vocabulary/types.h"

namespace qln {

enum class TConstraintType : std::uint8_t;

class TDbObj;
class TFldData;
class TKeyColumns;

class TASEDBExtract : public TCustomDBExtract {
 public:
  TASEDBExtract();
  ~TASEDBExtract() override;

  std::string_view ClassName() const override { return "TASEDBExtract"; }

  // The privilege of a sysprotects action number; an unknown number is
  // reported and gives none.
  std::optional<TGrantPrivilege> DecodePrivilege(int aAction);

 protected:
  void ReadCatalogue() override;
  // Rules, defaults, constraints (re-keyed: parsing a check can change its
  // key), views, routines, triggers, in that order. Indexes are not parsed:
  // their columns are read one by one.
  void ParseStoredTexts(TCustomParser& aParser) override;

 private:
  // A key column name as the model stores it: upper-cased unless names keep
  // their case.
  std::string Fold(std::string_view aName) const;

  // ---- Helpers of both files
  // The field's type from the catalogue's type name (a user type's name
  // gives its domain when the model holds one), with its length, precision,
  // scale and nullability.
  void SetFieldType(TFldData& aFld, const std::string& aTypeName, int aLength, int aPrecision, int aScale,
                    bool aNullable);
  // The stored text of an object from syscomments, its rows joined in colid
  // order, into its Text.
  void ReadComments(TDbObj* aObj);

  // ---- Database facts to triggers (ase_db_extract.cpp)
  void ReadDatabaseInfo();
  void ReadRules();
  void ReadDefaults();
  void ReadTypes();
  void ReadTables();
  void ReadViews();
  void ReadProcedures();
  void ReadTriggers();

  // ---- Indexes to dependencies (ase_db_extract_keys.cpp)
  void ReadIndices();
  void ReadPrimaryKeys();
  void ReadUniques();
  void ReadKeyRows(TConstraintType aType);
  // The up to sixteen key columns of the current index row, in order.
  void ReadIndexColumns(TKeyColumns& aFlds);
  void ReadForeignKeys();
  void ReadChecks();
  void ReadRoles();
  void ReadGrants();
  void ReadDependencies();
  // The object of a sysdepends id: only the kinds whose ObjID is an object id.
  TDbObj* FindObjectById(int aId) const;
};

}  // namespace qln
