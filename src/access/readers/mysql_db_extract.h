// The MySQL catalogue reader. It lists the tables, views, routines and
// triggers of the connection's database and has the MySQL parser read the
// CREATE text the server gives for each (SHOW CREATE, SHOW TRIGGERS): columns,
// keys, indexes, checks, options, parameters and bodies all come from there.
// Domains, sequences, generators, exceptions, roles, users and grants are not
// read: the MySQL model has none (a MariaDB sequence is left out with a
// warning naming it). Procedures, functions and triggers are read from
// servers of version 5 and newer only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "access/readers/custom_db_extract.h"

namespace qln {

class TMySQLParser;

class TMySQLDBExtract : public TCustomDBExtract {
 public:
  TMySQLDBExtract();
  ~TMySQLDBExtract() override;

  std::string_view ClassName() const override { return "TMySQLDBExtract"; }

 protected:
  void ReadCatalogue() override;

 private:
  void ReadTables();
  void ReadProcedures();
  void ReadTriggers();
  void LinkDependencies();
  // The first row of a SHOW CREATE statement for the name as listed, the
  // name back-quoted; the text in the given column.
  std::string ShowCreate(std::string_view aWhat, std::string_view aName, int aColumn);
  // A listed name as the model stores it: upper-cased unless identifiers are
  // case-sensitive.
  std::string StoredName(std::string_view aName) const;
  bool ReadsRoutines() const;

  std::unique_ptr<TMySQLParser> parser_;  // one per run: made after connecting, freed when the driver returns
};

}  // namespace qln
