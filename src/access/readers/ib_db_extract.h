// The InterBase/Firebird catalogue reader: reads the RDB$ system tables of a
// live database into a model, so a database can be either side of a
// comparison. It runs in the catalogue-reader frame and adds:
//   - a probe of the optional system columns, right after connecting, so one
//     set of query texts serves every server generation: a column the probe
//     did not find is left out of every query, and the code that would read
//     it does not run;
//   - sixteen steps in a fixed order (domains before the tables and views
//     whose columns look them up, tables before the views and keys that link
//     to them, every kind before the parse step), with their names reported
//     through OnProgressUpdateEx, and per object for the longer steps;
//   - what Firebird 3 adds to the catalogue and the model cannot hold yet
//     (PSQL functions, packaged routines, DDL triggers, routines and triggers
//     of an external engine) left out with a warning each, and the constraints
//     and privileges of the system tables never read as the user's.
// The last step has the dialect's parser read the stored bodies, view selects,
// index, computed-column and check expressions for what they use.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "access/readers/custom_db_extract.h"

namespace qln {

class TFldData;
class TQLNQuery;
class TTblData;

class TIBDBExtract : public TCustomDBExtract {
 public:
  TIBDBExtract();
  ~TIBDBExtract() override;

  std::string_view ClassName() const override { return "TIBDBExtract"; }

  // What the probe found: each flag is set when the catalogue has that column
  // (fRdbRoles: the table RDB$ROLES). All False before the probe of a run.
  struct TProbeFlags {
    bool fRdbFldPrecision = false;                 // RDB$FIELDS.RDB$FIELD_PRECISION
    bool fRdbRelationType = false;                 // RDB$RELATIONS.RDB$RELATION_TYPE
    bool fRdbGnrDescription = false;               // RDB$GENERATORS.RDB$DESCRIPTION
    bool fRdbRolDescription = false;               // RDB$ROLES.RDB$DESCRIPTION
    bool fRdbRolSysFlag = false;                   // RDB$ROLES.RDB$SYSTEM_FLAG
    bool fRdbRoles = false;                        // the table RDB$ROLES
    bool fRdbUpdateRule = false;                   // RDB$REF_CONSTRAINTS.RDB$UPDATE_RULE
    bool fRdbDeleteRule = false;                   // RDB$REF_CONSTRAINTS.RDB$DELETE_RULE
    bool fRdbUdfPrecision = false;                 // RDB$FUNCTION_ARGUMENTS.RDB$FIELD_PRECISION
    bool fRdbProcParamParameterMechanism = false;  // RDB$PROCEDURE_PARAMETERS.RDB$PARAMETER_MECHANISM
    bool fRdbProcParamDefaultSource = false;       // RDB$PROCEDURE_PARAMETERS.RDB$DEFAULT_SOURCE
    bool fRdbProcParamCollationID = false;         // RDB$PROCEDURE_PARAMETERS.RDB$COLLATION_ID
    bool fRdbRelFldGeneratorName = false;          // RDB$RELATION_FIELDS.RDB$GENERATOR_NAME
    bool fRdbRelFldIdentityType = false;           // RDB$RELATION_FIELDS.RDB$IDENTITY_TYPE
    bool fRdbParamTableColumn = false;             // RDB$PROCEDURE_PARAMETERS.RDB$RELATION_NAME
    // Firebird 3: PSQL functions beside external ones, packages, external engines.
    bool fRdbFncLegacyFlag = false;        // RDB$FUNCTIONS.RDB$LEGACY_FLAG
    bool fRdbFncArgPackageName = false;    // RDB$FUNCTION_ARGUMENTS.RDB$PACKAGE_NAME
    bool fRdbPrcPackageName = false;       // RDB$PROCEDURES.RDB$PACKAGE_NAME
    bool fRdbPrcParamPackageName = false;  // RDB$PROCEDURE_PARAMETERS.RDB$PACKAGE_NAME
    bool fRdbPrcEngineName = false;        // RDB$PROCEDURES.RDB$ENGINE_NAME
    bool fRdbTrgEngineName = false;        // RDB$TRIGGERS.RDB$ENGINE_NAME
    bool fRdbGnrIncrement = false;         // RDB$GENERATORS.RDB$GENERATOR_INCREMENT (and RDB$INITIAL_VALUE)
    // Firebird 2.1: parameters declared NOT NULL.
    bool fRdbPrcParamNullFlag = false;  // RDB$PROCEDURE_PARAMETERS.RDB$NULL_FLAG
  };
  const TProbeFlags& ProbeFlags() const { return probe_; }

 protected:
  // The model takes what connecting settled: connection options, the
  // database's facts, character set and SQL dialect.
  void CopyServerInfo() override;
  // The probe, then the sixteen steps.
  void ReadCatalogue() override;
  // Domains, procedures, triggers, views, indices, computed columns and checks,
  // in this order.
  void ParseStoredTexts(TCustomParser& aParser) override;

 private:
  void ProbeSystemColumns();

  // ---- The kind steps, in the driver's order
  void ReadFunctions();
  void ReadDomains();
  void ReadTables();
  void ReadViews();
  void ReadGenerators();
  void ReadProcedures();
  void ReadTriggers();
  void ReadIndices();
  void ReadExceptions();
  void ReadUniques();
  void ReadPrimaryKeys();
  void ReadForeignKeys();
  void ReadChecks();
  void ReadRoles();
  void ReadGrants();
  // The main query of the foreign-key step, as one text.
  std::string ForeignKeySQL() const;

  // ---- Pieces the steps share
  // A column of a table from the current row of the column query.
  std::unique_ptr<TFldData> ReadTableColumn(TQLNQuery& aColumns, TTblData& aTable, int aPosition);
  // Fills aFld.ArrayBounds() from RDB$FIELD_DIMENSIONS of a field source, in
  // the reader's query (the tables step reads through queries of its own).
  void ReadArrayBounds(TFldData& aFld, const std::string& aFieldSource);
  // Runs a "Count(*)" query for the per-object progress of a step (only when
  // someone listens) and reports the step's start; the total, or 0.
  int CountForProgress(TQLNQuery& aQuery, const std::vector<std::string>& aLines, std::string_view aLabel);
  // The "IBE$" line of a query when the model leaves those objects out, else
  // nothing.
  std::vector<std::string> IBELine(std::string_view aLine) const;
  // Files an object read from a row: aFullLogLine under ShowFullLog, then the
  // accept test. The object as filed, or null.
  TDbObj* KeepObject(std::unique_ptr<TDbObj> aObj, const std::string& aFullLogLine);
  // A routine or trigger of the catalogue that the model cannot hold: a warning
  // in the message list and the log.
  void WarnSkipped(std::string_view aKind, const std::string& aName, std::string_view aReason);
  // After an object of a row loop: pending messages, and whether to stop.
  bool NextObjectStops();

  TProbeFlags probe_;
};

}  // namespace qln
