// The PostgreSQL catalogue reader's queries for servers older than 10: the
// 7.x, 8.x and 9.x catalogues, which the model's server generation
// (TPGSQLServerOptions::SQLServerVersion) tells apart where their columns
// differ, and a probe of the catalogue where the owner tables and the
// parameter modes differ.
//
// Each kind is read with one query and built from its rows; the texts the
// server writes (CREATE FUNCTION, CREATE TRIGGER, CREATE RULE, a view's
// select) are read by the PostgreSQL parser at the end of the run, which then
// links the dependencies of the whole model. A query such a server refuses
// (pg_get_functiondef before 8.4, for one) ends the run with the server's text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qln {

class TDbObj;
class TFldData;
class TPGDBExtract;
class TPGSQLParser;
class TQLNQuery;

class TPGOlderCatalogue {
 public:
  explicit TPGOlderCatalogue(TPGDBExtract& aReader) : reader_(aReader) {}

  // The driver: the probe, every kind, progress 1 to 16, the parse step.
  void Read();
  // The stored texts of functions, triggers, rules and views, in that order.
  void ParseStoredTexts(TPGSQLParser& aParser);

 private:
  void Probe();
  void ReadSchemas();
  void ReadConversions();
  void ReadDomains();
  void ReadTypes();
  void ReadOperators();
  void ReadOperatorClasses();
  void ReadSequences();
  void ReadTables();
  void ReadViews();
  void ReadFunctions();
  void ReadTriggers();
  void ReadRules();
  void ReadIndexes();
  void ReadConstraints(char aKind);

  // The columns of relation aRelOid, on aQuery, as owned by aOwner (a table,
  // a view or a composite type).
  void ExtractFlds(TQLNQuery& aQuery, TDbObj& aOwner, std::int64_t aRelOid);
  // Parameter fields from blank-separated lists of type OIDs, names and modes.
  std::vector<std::unique_ptr<TFldData>> ExtractParams(TQLNQuery& aQuery, std::string aModes,
                                                       std::string aNames, std::string aTypes);
  std::unique_ptr<TFldData> ParamByTypeOID(TQLNQuery& aQuery, std::int64_t aTypeOid);

  // The recurring pieces of the queries, by what the probe found.
  bool OldGeneration() const;
  void AddOwnerColumn(std::vector<std::string>& aLines) const;
  void AddOwnerJoin(std::vector<std::string>& aLines, std::string_view aOwnerColumn,
                    std::string_view aIndent = {}) const;
  // The joins of the table and view queries, from pg_class c to its owner.
  void AddRelationJoins(std::vector<std::string>& aLines) const;
  // The owner of every kind but the sequences (whose query joins no owner
  // table): ROLNAME of the owner table the probe found; none without one.
  void TakeOwner(TDbObj& aObj, TQLNQuery& aRow) const;
  std::unique_ptr<TQLNQuery> SecondQuery() const;

  TPGDBExtract& reader_;
  std::int64_t pg_class_oid_ = 0, pg_type_oid_ = 0, pg_proc_oid_ = 0, pg_constraint_oid_ = 0,
               pg_namespace_oid_ = 0, pg_authid_oid_ = 0, pg_conversion_oid_ = 0, pg_operator_oid_ = 0,
               pg_opclass_oid_ = 0;
  bool is_pg_authid_ = false;
  bool is_pg_shadow_ = false;
  bool is_pg_proargmodes_ = false;
};

}  // namespace qln
