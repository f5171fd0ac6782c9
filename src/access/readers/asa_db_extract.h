// The SQL Anywhere catalogue reader: reads a SQL Anywhere 5 to 9 database
// from its SYS.SYS* tables (and the compatibility views sysobjects and
// sysoption) into a model, so such a database can be either side of a
// comparison.
//
// Tables with their columns, user types, publications, indexes, keys, checks
// and events are built from catalogue rows; views, procedures and triggers
// are filed with their stored text, which the SQL Anywhere parser reads in
// the closing step (parameters and results, a trigger's events, time and
// order, a view's columns and query).
//
// Two server versions decide the queries, each read where it always was: the
// model's decides whether routines and triggers come from their SOURCE
// column (from version 8 on) or from PROC_DEFN / TRIGGER_DEFN; the
// connection's whether keys, uniques and checks come through SYSCONSTRAINT
// (from version 9 on; before it no unique constraint is read).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "access/readers/custom_db_extract.h"
#include "core/model/key_columns.h"
#include "core/vocabulary/server_versions.h"

namespace qln {

class TFldData;
class TCtrData;

class TASADBExtract : public TCustomDBExtract {
 public:
  TASADBExtract();
  ~TASADBExtract() override;

  std::string_view ClassName() const override { return "TASADBExtract"; }

  // The value of a text of decimal digits; a character that is no digit
  // throws, which ends the read through the frame.
  static std::uint32_t DecimalTextToInt(std::string_view aText);

 protected:
  void ReadCatalogue() override;
  // The stored texts of views, procedures and triggers, with quoted
  // identifiers on.
  void ParseStoredTexts(TCustomParser& aParser) override;

 private:
  void ReadDatabaseInfo();
  void ReadRules();
  void ReadDefaults();
  void ReadTypes();
  void ReadTables();
  void ReadPublications();
  void ReadViews();
  void ReadProcedures();
  void ReadTriggers();
  void ReadIndices();
  void ReadPrimaryKeys();
  void ReadUniques();
  void ReadForeignKeys();
  void ReadChecks();
  void ReadEvents();
  // The type map: the field's type from the catalogue's type name (a domain
  // of the model for a name that is none of the server's types), its length,
  // precision, scale and nullability. An unknown name is reported and left
  // iftUnknown.
  void SetFieldType(TFldData& aFld, const std::string& aTypeName, int aLength, int aPrecision, int aScale,
                    bool aNullable);
  // The key columns of an index or unique constraint.
  void ReadIndexColumns(TKeyColumns& aList, const std::string& aTableId, const std::string& aIndexId);
  // A constraint name the server made (ASA...) goes to SysName.
  static void SetConstraintName(TCtrData& aCtr, const std::string& aName);
  // The server version deciding the constraint queries: the connection's.
  bool ConstraintCatalogue() const;
  // The server version deciding the routine texts: the model's.
  bool SourceColumn() const;
};

}  // namespace qln
