// The PostgreSQL catalogue reader's live fixture: a scratch database (and a
// second one for convergence) on the test server, read by the reader, and
// the engine comparing any two readers' models.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/exec/dialect_sql_exec.h"
#include "access/readers/pg_db_extract.h"
#include "access/readers/pg_script_live.h"
#include "core/engine/quillon.h"
#include "core/engine/scripted_extract.h"
#include "core/script/plain_sql_exec.h"

namespace qln::test {

// A database read as a comparison reads one, leaving out the objects of the
// names aExcluded.
class TPGCatalogueRead {
 public:
  explicit TPGCatalogueRead(TQLNConnection& c, const std::vector<std::string>& aExcluded = {}) {
    reader.Name = "PGDBExtract";
    reader.OnErrorMessage = [](TObject*, const std::string&) {};
    reader.SetQLNConnection(&c);
    reader.SetDBStructure(&holder);
    reader.SetExcludeObjsNames(aExcluded);
    Ok = reader.ExtractDatabase();
  }
  TObjs& Model() { return *holder.Metadata(); }
  std::vector<std::string> Messages(TMsgType type) {
    std::vector<std::string> out;
    for (const TMsgData& m : reader.MsgManager().Messages())
      if (m.MsgType == type) out.push_back(m.Msg);
    return out;
  }
  std::string ErrorSummary() { return reader.MsgManager().ErrSummary(); }

  TDBStructure holder;
  TPGDBExtract reader;
  bool Ok = false;
};

// The engine between two readers of any kind, writing its script into a
// statement list of PostgreSQL, or into an executor that then runs it
// (Executed tells how that went).
class TPGCompare {
 public:
  TPGCompare(TCustomExtract& master, TCustomExtract& target, TCustomSQLExec* exec = nullptr) {
    Engine.Name = "Quillon1";
    master.SetDBStructure(&MasterHolder);
    target.SetDBStructure(&TargetHolder);
    Engine.SetDBStructureMaster(&MasterHolder);
    Engine.SetDBStructureTarget(&TargetHolder);
    Engine.SetExtractorMaster(&master);
    Engine.SetExtractorTarget(&target);
    Engine.SetSQLExec(exec != nullptr ? exec : &Plain);
    Engine.OnErrorMessage = [this](TObject*, const std::string& text) { Errors.push_back(text); };
    master.OnErrorMessage = Engine.OnErrorMessage;
    target.OnErrorMessage = Engine.OnErrorMessage;
    Engine.IBServerOptions().IBCompareOptions().UpdateFieldPosition = false;
    Engine.ExtractAndCompareDatabases();
    Statements = TEngineRig::StatementsOf(exec != nullptr ? *exec : Plain);
    if (exec != nullptr && Errors.empty()) Executed = exec->ExecuteScript();
    Engine.SetSQLExec(nullptr);
  }

  TDBStructure MasterHolder;
  TDBStructure TargetHolder;
  TPlainSQLExec Plain{TDatabaseType::dbPostgreSQL};
  TQuillon Engine;
  std::vector<std::string> Errors;
  std::vector<std::string> Statements;
  bool Executed = false;
};

class TPGCatalogueLiveTest : public TPGScriptLiveTest {
 protected:
  void TearDown() override {
    if (!second_.empty()) {
      auto admin = Make(TDatabaseType::dbPostgreSQL, "postgres");
      admin->SetConnected(true);
      if (admin->Connected()) Exec(*admin, "drop database if exists " + second_ + " with (force)");
    }
    TPGScriptLiveTest::TearDown();
  }

  // A second database beside the test's own; a connection to it.
  std::unique_ptr<TQLNConnection> SecondDatabase() {
    second_ = db_name_ + "_2";
    auto admin = Make(TDatabaseType::dbPostgreSQL, "postgres");
    admin->SetConnected(true);
    Exec(*admin, "drop database if exists " + second_);
    Exec(*admin, "create database " + second_);
    auto c = Make(TDatabaseType::dbPostgreSQL, second_);
    c->SetConnected(true);
    return c;
  }

  // pg_dump --schema-only of a database as text, without the lines that vary
  // from run to run or name the database.
  std::string DumpText(const std::string& database) {
    const std::string pg = testing_live::Env("QLN_TEST_PG");
    const std::string cmd =
        "pg_dump --schema-only --no-owner 'host=" + testing_live::ConninfoValue(pg, "host") +
        " port=" + testing_live::ConninfoValue(pg, "port") +
        " user=" + testing_live::ConninfoValue(pg, "user") + " dbname=" + database + "'";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (pipe == nullptr) return "<cannot run pg_dump>";
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
    std::string kept;
    std::size_t begin = 0;
    while (begin < out.size()) {
      std::size_t end = out.find('\n', begin);
      if (end == std::string::npos) end = out.size();
      const std::string line = out.substr(begin, end - begin);
      // Comments, and the random key of the \restrict guard of newer pg_dump.
      if (!line.starts_with("--") && !line.starts_with("\\restrict") && !line.starts_with("\\unrestrict") &&
          !line.empty())
        kept += line + "\n";
      begin = end + 1;
    }
    return kept;
  }

  std::string second_;
};

}  // namespace qln::test
