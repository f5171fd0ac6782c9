// One schema read two ways (a database's catalogue and the script that built
// it, a script and the whole-database script written from it, ...) must
// compare equal: the update script between the two models, either way round,
// changes nothing. The comparison is made for a target of a given dialect and
// server version, by default the newest one the model knows.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "access/exec/script_load_parser.h"
#include "core/engine/quillon.h"
#include "core/engine/scripted_extract.h"
#include "core/extract/custom_extract.h"
#include "core/extract/db_structure.h"
#include "core/vocabulary/server_versions.h"
#include "rtl/text.h"

namespace qln::test {

// Whether the dialect's script parser is built in (registered at start-up);
// the comparisons with a script's model need it.
inline bool ScriptParserBuiltIn(TDatabaseType aDialect) {
  return FindScriptLoadParser(aDialect) != nullptr;
}
inline bool IBScriptParserBuiltIn() {
  return ScriptParserBuiltIn(TDatabaseType::dbInterBase);
}

// A server version of a dialect, as the item of its version list (the
// settings keep it so); kNewestServerVersion stands for the newest server the
// list knows.
inline constexpr int kNewestServerVersion = -1;

// Sets the server version of aDialect on a holder of dialect options (a
// model, the engine, a connection).
template <class THolder>
void SetServerVersion(THolder& aHolder, TDatabaseType aDialect, int aItem = kNewestServerVersion) {
  const int item = aItem < 0 ? NewestServerVersionItem(aDialect) : aItem;
  if (item < 0) return;
  auto set = [item]<class TVersion>(TVersion& version) { version = static_cast<TVersion>(item); };
  switch (aDialect) {
    case TDatabaseType::dbInterBase: set(aHolder.IBServerOptions().SQLServerVersion); break;
    case TDatabaseType::dbMSSQL: set(aHolder.MSSQLServerOptions().SQLServerVersion); break;
    case TDatabaseType::dbMySQL: set(aHolder.MySQLServerOptions().SQLServerVersion); break;
    case TDatabaseType::dbSybaseASA: set(aHolder.ASAServerOptions().SQLServerVersion); break;
    case TDatabaseType::dbSybaseASE: set(aHolder.ASEServerOptions().SQLServerVersion); break;
    case TDatabaseType::dbOracle: set(aHolder.OracleServerOptions().SQLServerVersion); break;
    case TDatabaseType::dbPostgreSQL: set(aHolder.PGSQLServerOptions().SQLServerVersion); break;
    case TDatabaseType::dbDB2: set(aHolder.DB2ServerOptions().SQLServerVersion); break;
    default: break;
  }
}

struct TCompareOutcome {
  std::vector<std::string> Errors;   // of the engine and both readers
  std::vector<std::string> Changes;  // statements that would change the target's schema
};

// The statements of an update script that change something: all but the
// script's header (connect, set, dialect, names, commit) and comments.
inline std::vector<std::string> SchemaChanges(const TCustomSQLExec& aExec) {
  std::vector<std::string> out;
  for (int i = 0; i < aExec.StatementsCount(); ++i) {
    const TStatement* st = aExec.GetStatement(i);
    switch (st->Typ) {
      case TStatType::stConnect:
      case TStatType::stReconnect:
      case TStatType::stCreateDb:
      case TStatType::stSet:
      case TStatType::stSetBlobFile:
      case TStatType::st_Commit:
      case TStatType::stComment:
      case TStatType::stSetNames:
      case TStatType::stCharSet:
      case TStatType::stSqlDialect:
        continue;
      default:
        break;
    }
    if (st->Operation == TDbOperation::odbSet || st->Operation == TDbOperation::odbCommit) continue;
    out.push_back(JoinLines(st->Text, "\n"));
  }
  return out;
}

// What a test sets on the engine before the comparison (its compare options).
using TEngineSetUp = std::function<void(TQuillon&)>;

// Compares what aMaster reads with what aTarget reads, for a target of aDialect
// at server version item aVersion.
inline TCompareOutcome CompareReaders(TCustomExtract& aMaster, TCustomExtract& aTarget,
                                      TDatabaseType aDialect = TDatabaseType::dbInterBase,
                                      int aVersion = kNewestServerVersion, const TEngineSetUp& aSetUp = {}) {
  TEngineRig rig(aDialect);
  for (TObjs* model : {&rig.MasterModel(), &rig.TargetModel()}) SetServerVersion(*model, aDialect, aVersion);
  SetServerVersion(rig.Engine, aDialect, aVersion);
  if (aSetUp) aSetUp(rig.Engine);
  rig.Engine.SetExtractorMaster(&aMaster);
  rig.Engine.SetExtractorTarget(&aTarget);
  aMaster.OnErrorMessage = rig.Engine.OnErrorMessage;
  aTarget.OnErrorMessage = rig.Engine.OnErrorMessage;
  rig.Engine.ExtractAndCompareDatabases();

  TCompareOutcome outcome;
  outcome.Errors = rig.Errors;
  for (const TMsgData& m : rig.Engine.MsgManager().Messages())
    if (m.MsgType == TMsgType::mt_Err) outcome.Errors.push_back(m.Msg);
  outcome.Changes = SchemaChanges(rig.Exec);
  return outcome;
}

// The two readers' models compared either way round: no error, nothing to
// change.
inline void ExpectOneSchemaEitherWay(TCustomExtract& aFirst, TCustomExtract& aSecond,
                                     TDatabaseType aDialect = TDatabaseType::dbInterBase,
                                     int aVersion = kNewestServerVersion, const TEngineSetUp& aSetUp = {}) {
  for (bool first_is_master : {true, false}) {
    SCOPED_TRACE(first_is_master ? "first reader as master" : "second reader as master");
    const TCompareOutcome outcome = first_is_master ? CompareReaders(aFirst, aSecond, aDialect, aVersion, aSetUp)
                                                    : CompareReaders(aSecond, aFirst, aDialect, aVersion, aSetUp);
    EXPECT_TRUE(outcome.Errors.empty()) << outcome.Errors.front();
    EXPECT_TRUE(outcome.Changes.empty()) << JoinLines(outcome.Changes, "\n");
  }
}

// The update script that turns aTarget's model into aMaster's, as the program
// saves it for a target of aDialect (TExec: that dialect's executor).
template <class TExec>
std::vector<std::string> SavedUpdateScript(TDatabaseType aDialect, TCustomExtract& aMaster,
                                           TCustomExtract& aTarget, std::vector<std::string>& aErrors) {
  TDBStructure master_holder, target_holder;
  TExec exec;
  TQuillon engine;
  engine.Name = "Quillon1";
  engine.SetDBStructureMaster(&master_holder);
  engine.SetDBStructureTarget(&target_holder);
  engine.SetExtractorMaster(&aMaster);
  engine.SetExtractorTarget(&aTarget);
  engine.SetSQLExec(&exec);
  for (TObjs* model : {master_holder.Metadata(), target_holder.Metadata()})
    SetServerVersion(*model, aDialect);
  SetServerVersion(engine, aDialect);
  engine.OnErrorMessage = [&aErrors](TObject*, const std::string& t) { aErrors.push_back(t); };
  aMaster.OnErrorMessage = engine.OnErrorMessage;
  aTarget.OnErrorMessage = engine.OnErrorMessage;
  engine.ExtractAndCompareDatabases();
  std::vector<std::string> script;
  exec.GetScript(script, false);
  return script;
}

}  // namespace qln::test
