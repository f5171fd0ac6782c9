// One schema read two ways, from a Firebird 3 database's catalogue and from
// the script that built it, must compare equal: the update script between the
// two models, either way round, changes nothing.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/exec/script_load_parser.h"
#include "core/engine/scripted_extract.h"
#include "core/extract/custom_extract.h"
#include "core/vocabulary/server_versions.h"
#include "rtl/text.h"

namespace qln::test {

// Whether the InterBase/Firebird script parser is built in (registered at
// start-up); the comparisons with a script's model need it.
inline bool IBScriptParserBuiltIn() {
  return FindScriptLoadParser(TDatabaseType::dbInterBase) != nullptr;
}

struct TCompareOutcome {
  std::vector<std::string> Errors;   // of the engine and both readers
  std::vector<std::string> Changes;  // statements that would change the target's schema
};

// Compares what aMaster reads with what aTarget reads, as a Firebird 3 target.
inline TCompareOutcome CompareReaders(TCustomExtract& aMaster, TCustomExtract& aTarget) {
  TEngineRig rig;
  for (TObjs* model : {&rig.MasterModel(), &rig.TargetModel()})
    model->IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  rig.Engine.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  rig.Engine.SetExtractorMaster(&aMaster);
  rig.Engine.SetExtractorTarget(&aTarget);
  aMaster.OnErrorMessage = rig.Engine.OnErrorMessage;
  aTarget.OnErrorMessage = rig.Engine.OnErrorMessage;
  rig.Engine.ExtractAndCompareDatabases();

  TCompareOutcome outcome;
  outcome.Errors = rig.Errors;
  for (const TMsgData& m : rig.Engine.MsgManager().Messages())
    if (m.MsgType == TMsgType::mt_Err) outcome.Errors.push_back(m.Msg);
  for (const std::string& statement : rig.Statements()) {
    const std::string text = TrimLeft(statement);
    for (const char* verb : {"CREATE", "ALTER", "DROP", "RECREATE", "DECLARE"})
      if (StartsWithText(text, verb)) outcome.Changes.push_back(statement);
  }
  return outcome;
}

// The catalogue's and the script's model compared either way round: no error,
// nothing to change.
inline void ExpectOneSchemaEitherWay(TCustomExtract& aCatalogue, TCustomExtract& aScript) {
  for (bool catalogue_is_master : {true, false}) {
    SCOPED_TRACE(catalogue_is_master ? "catalogue as master" : "script as master");
    const TCompareOutcome outcome =
        catalogue_is_master ? CompareReaders(aCatalogue, aScript) : CompareReaders(aScript, aCatalogue);
    EXPECT_TRUE(outcome.Errors.empty()) << outcome.Errors.front();
    EXPECT_TRUE(outcome.Changes.empty()) << JoinLines(outcome.Changes, "\n");
  }
}

}  // namespace qln::test
