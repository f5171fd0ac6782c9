// Two MariaDB databases of one convergence case, master and target, built on
// the server of the tests; a comparison of the two as the catalogue reader
// reads them, with the update script in a TMySQLExec on the target; the
// server's dump of a schema, to see that two databases came out the same, or
// as a file for the script reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "access/exec/dialect_sql_exec.h"
#include "access/live_env.h"
#include "access/live_server.h"
#include "access/mysql_dump.h"
#include "access/readers/mysql_db_extract.h"
#include "core/engine/quillon.h"
#include "core/extract/db_structure.h"
#include "rtl/text.h"

namespace qln::test {

class TMySQLConvergenceTest : public TLiveServerTest {
 protected:
  void TearDown() override {
    for (const std::string& file : dumps_) std::remove(file.c_str());
    if (!target_db_.empty()) {
      auto admin = Make(TDatabaseType::dbMySQL, "");
      admin->SetConnected(true);
      if (admin->Connected()) Exec(*admin, "drop database if exists " + target_db_);
    }
    TLiveServerTest::TearDown();
  }

  // Both databases, made afresh, named after the case.
  void CreateBoth(const std::string& aCase) {
    db_name_ = AsciiLower(testing_live::UniqueName("myconv_" + aCase));
    CreateDatabase(TDatabaseType::dbMySQL);
    target_db_ = db_name_ + "_t";
    auto admin = Make(TDatabaseType::dbMySQL, "");
    admin->SetConnected(true);
    Exec(*admin, "drop database if exists " + target_db_);
    Exec(*admin, "create database " + target_db_);
  }

  // A script run by the server's own client into a database, with the
  // character set the program's connections use (the server records it with
  // views, routines and triggers); False when the client reports an error.
  bool Load(const std::string& database, const std::string& file) {
    const std::string command = "mariadb --default-character-set=utf8mb4 " + ClientArgs() + " " + database +
                                " < '" + file + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

  // mariadb-dump --no-data (routines and triggers too) of a database into a
  // file beside the test's others; its path, empty when the dump failed.
  std::string DumpToFile(const std::string& database) {
    const std::string file = "/tmp/qln-my-dump-" + database + ".sql";
    const std::string command =
        "mariadb-dump --no-data --routines --triggers " + ClientArgs() + " " + database + " > '" + file + "'";
    dumps_.push_back(file);
    return std::system(command.c_str()) == 0 ? file : std::string();
  }

  static std::string ClientArgs() {
    return "-h " + testing_live::Env("QLN_TEST_MY_HOST") + " -P " + testing_live::Env("QLN_TEST_MY_PORT") + " -u " +
           testing_live::Env("QLN_TEST_MY_USER");
  }

  void Build(const std::string& database, const std::vector<std::string>& ddl) {
    auto c = Make(TDatabaseType::dbMySQL, database);
    c->SetConnected(true);
    ASSERT_TRUE(c->Connected());
    for (const std::string& sql : ddl) Exec(*c, sql);
  }

  // One comparison of the master database against the target database; the
  // statements that are not comments, and the script's list in `exec`.
  struct TRun {
    std::unique_ptr<TQLNConnection> MasterConn, TargetConn, ExecConn;
    TDBStructure MasterHolder, TargetHolder;
    TMySQLDBExtract MasterReader, TargetReader;
    TMySQLExec Exec;
    TQuillon Engine;
    std::vector<std::string> Errors;
  };
  std::unique_ptr<TRun> Compare() {
    auto run = std::make_unique<TRun>();
    run->MasterConn = Make(TDatabaseType::dbMySQL, db_name_);
    run->TargetConn = Make(TDatabaseType::dbMySQL, target_db_);
    run->ExecConn = Make(TDatabaseType::dbMySQL, target_db_);
    run->MasterReader.SetQLNConnection(run->MasterConn.get());
    run->TargetReader.SetQLNConnection(run->TargetConn.get());
    run->Exec.SetQLNConnection(run->ExecConn.get());
    run->Engine.Name = "Quillon1";
    run->Engine.SetDBStructureMaster(&run->MasterHolder);
    run->Engine.SetDBStructureTarget(&run->TargetHolder);
    run->Engine.SetExtractorMaster(&run->MasterReader);
    run->Engine.SetExtractorTarget(&run->TargetReader);
    run->Engine.SetSQLExec(&run->Exec);
    TRun* r = run.get();
    const auto error = [r](TObject*, const std::string& text) { r->Errors.push_back(text); };
    run->Engine.OnErrorMessage = error;
    run->MasterReader.OnErrorMessage = error;
    run->TargetReader.OnErrorMessage = error;
    run->Exec.OnErrorMessage = error;
    run->Engine.ExtractAndCompareDatabases();
    return run;
  }

  // The server's dump of a schema, as two dumps are compared.
  std::string Dump(const std::string& database) {
    const std::string command =
        "mariadb-dump --no-data --routines --triggers --skip-comments " + ClientArgs() + " " + database + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "cannot start mariadb-dump";
    std::string raw;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) raw.append(buffer, n);
    ::pclose(pipe);
    return ComparableMySQLDump(raw);
  }

  std::string target_db_;
  std::vector<std::string> dumps_;  // files DumpToFile wrote, removed after the test
};

}  // namespace qln::test
