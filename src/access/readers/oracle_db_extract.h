// The Oracle catalogue reader: reads the objects the connected user owns
// from the USER_ dictionary views into a model, so an Oracle database can be
// either side of a comparison.
//
// The reader builds from catalogue rows the sequences, the indexes with their
// columns and the primary, unique and foreign keys with theirs. Of object
// types, tables, views, procedures and functions, packages and triggers it
// files the object with its name and stores the definition the server writes
// for it (DBMS_METADATA.GET_DDL, in the same query; a routine's lines from
// USER_SOURCE) in the object's Text; the Oracle parser reads those texts in
// the closing step, as it reads a script: columns with their types, defaults
// and nullability, checks and named NOT NULL constraints, view columns and
// queries, routine and trigger bodies, package headers and bodies,
// type definitions. The reader therefore has no type map of its own.
//
// Left out: the recycle bin (BIN$ names), the sequences the server keeps for
// identity columns (ISEQ$$_), the indexes that back keys or carry system
// names, and triggers on the schema or the database (with a warning); an
// index on expressions is left out with a warning.
#pragma once

#include <string>
#include <string_view>

#include "access/readers/custom_db_extract.h"

namespace qln {

class TQLNQuery;

class TOracleDBExtract : public TCustomDBExtract {
 public:
  TOracleDBExtract();
  ~TOracleDBExtract() override;

  std::string_view ClassName() const override { return "TOracleDBExtract"; }

 protected:
  void ReadCatalogue() override;
  // The definition texts, read into their objects: types, tables, views,
  // procedures, triggers, packages, in that order.
  void ParseStoredTexts(TCustomParser& aParser) override;

 private:
  void ReadTypes();
  void ReadSequences();
  void ReadTables();
  void ReadViews();
  void ReadProcedures();
  void ReadPackages();
  void ReadTriggers();
  void ReadIndexes();
  // Primary keys ('P'), unique constraints ('U') and foreign keys ('R').
  void ReadKeys(char aType);
  // The lines of a routine's source, joined.
  std::string RoutineSource(std::string_view aName, std::string_view aType);
};

}  // namespace qln
