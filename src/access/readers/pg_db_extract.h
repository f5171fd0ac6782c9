// The PostgreSQL catalogue reader: reads the schema of a live PostgreSQL
// database from pg_catalog into a model, so a database can be either side of
// a comparison. This file reads servers of version 10 and newer; the older
// catalogues have their own queries (pg_older_catalogue.h). It runs in the catalogue-reader frame and
// reads schemas, domains, sequences, tables with their columns, views,
// indexes, primary, unique, foreign-key and check constraints, and the
// comments on them.
//
// What it reads must equal what the PostgreSQL parser reads from a pg_dump of
// the same database, or a comparison of catalogue against script would find
// differences where there are none. So it reads the way pg_dump does: the
// session's search path is emptied first, and the server then writes types,
// defaults and texts schema-qualified; and it applies the parser's rules for
// what the model holds (serial and identity columns own their sequence, keys
// the server named keep that name in SysName, indexes the model cannot write
// again are left out with a warning).
//
// Functions, triggers, rules, composite, base and shell types, operators,
// operator classes and conversions are read as definitions that the server
// writes (or the reader writes from the catalogue as pg_dump does), which
// the PostgreSQL parser reads as it reads a dump (pg_definitions.cpp).
//
// Objects that belong to an extension are left out, with one warning per
// extension.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "access/readers/custom_db_extract.h"

namespace qln {

class TDbObj;
class TPGSQLParser;
class TFldData;
class TGnrData;
class TQLNQuery;
class TPGOlderCatalogue;

class TPGDBExtract : public TCustomDBExtract {
 public:
  TPGDBExtract();
  ~TPGDBExtract() override;

  std::string_view ClassName() const override { return "TPGDBExtract"; }

  // The oldest server the queries of this file read (server_version_num);
  // older ones are read with the queries of their generation.
  static constexpr int kOldestServer = 100000;

 protected:
  // The session as pg_dump sets it, and the server's version checked.
  void CopyServerInfo() override;
  void ReadCatalogue() override;
  // The view selects, read again for what they use.
  void ParseStoredTexts(TCustomParser& aParser) override;

 private:
  friend class TPGOlderCatalogue;

  // ---- The kind steps, in the driver's order
  void WarnExtensions();
  void ReadSchemas();
  void ReadDomains();
  void ReadSequences();
  void ReadTables();
  void ReadViews();
  void ReadIndexes();
  void ReadConstraints(char aKind);
  // The queries of the steps above that run ahead of them (PrefetchQueries):
  // every table with its columns, the indexes, the constraints of a kind
  // ('p', 'u', 'f' or 'c').
  std::vector<std::string> TablesQuery() const;
  std::vector<std::string> IndexesQuery() const;
  std::vector<std::string> ConstraintsQuery(char aKind) const;
  // The settings CopyServerInfo makes once the server's version is known.
  std::vector<std::vector<std::string>> VersionSettings() const;
  // The statements that make a session the reader's (CopyServerInfo: the
  // empty search path, then VersionSettings), for the connections that run
  // queries ahead.
  std::vector<std::vector<std::string>> SessionSetup() const;
  // Each view's links to the tables, views, columns and functions its query
  // uses, as the server records them.
  void LinkViewUses();

  // ---- Definitions the parser reads (pg_definitions.cpp)
  // In the order a dump holds them: what a later one names comes first.
  enum class TDefinitionOrder { Shells, Functions, BaseTypes, Operators, Classes, Conversions, Triggers, Rules };
  void ReadTypes();
  void ReadFunctions();
  void ReadOperators();
  void ReadOperatorClasses();
  void ReadConversions();
  void ReadTriggers();
  void ReadRules();
  // "Extracting <kind>...", then the query's column def (one statement) and
  // comment (a COMMENT ON statement, or NULL) of every row, kept for the parser.
  void CollectDefinitions(std::string_view aKindPlural, TDefinitionOrder aOrder,
                          const std::vector<std::string>& aLines);
  // The parser reads the definitions kept, as one script, into the model.
  void ParseDefinitions(TPGSQLParser& aParser);

  // A column from the current row of the column query.
  std::unique_ptr<TFldData> ReadColumn(TQLNQuery& aRow, TDbObj& aOwner);
  // The serial or identity column's sequence from the current row, as the
  // parser holds it: the column's own, no object of the model.
  void TakeColumnSequence(TFldData& aFld, TQLNQuery& aRow);
  // While the tables are read: the sequences the sequence step filed, by
  // schema and name, and those a column has taken as its own, which then
  // leave the model's list together.
  void CollectSequences();
  void DropTakenSequences();

  int server_version_ = 0;
  // While a server older than 10 is read: its queries.
  std::unique_ptr<TPGOlderCatalogue> older_;
  std::array<std::vector<std::string>, 8> definitions_;
  std::map<std::pair<std::string, std::string>, TGnrData*> read_sequences_;
  std::unordered_set<const TDbObj*> taken_sequences_;
};

}  // namespace qln
