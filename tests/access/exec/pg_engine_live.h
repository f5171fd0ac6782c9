// PostgreSQL tests that run the engine's update script: two models built in
// code are compared, the script runs on the test's database, and the
// catalogue is read afterwards.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/exec/dialect_sql_exec.h"
#include "access/live_server.h"
#include "core/engine/scripted_extract.h"

namespace qln::test {

class TPGEngineLiveTest : public TPGDatabaseTest {
 protected:
  // The script that turns the target's model into the master's, run on the
  // test's database; false when a statement failed (script_errors_ says why).
  bool Update(const std::function<void(TObjs&)>& master, const std::function<void(TObjs&)>& target) {
    TPGSQLExec exec;
    exec.Name = "Exec";
    exec.SetQLNConnection(conn_.get());
    exec.OnErrorMessage = [this](TObject*, const std::string& t) { script_errors_.push_back(t); };
    TEngineRig rig(TDatabaseType::dbPostgreSQL);
    rig.Engine.SetSQLExec(&exec);
    rig.Master.Fill = master;
    rig.Target.Fill = target;
    rig.Engine.ExtractAndCompareDatabases();
    EXPECT_THAT(rig.Errors, ::testing::ElementsAre());
    script_ = TEngineRig::StatementsOf(exec);
    const bool ok = exec.ExecuteScript();
    rig.Engine.SetSQLExec(nullptr);
    return ok;
  }

  // One value read on a connection of its own, after the script's commit.
  std::string Value(const std::string& sql) {
    auto c = Make(TDatabaseType::dbPostgreSQL, db_name_);
    c->SetConnected(true);
    if (!c->Connected()) return "<not connected>";
    return Scalar(*c, sql);
  }

  std::vector<std::string> script_;
  std::vector<std::string> script_errors_;
};

}  // namespace qln::test
