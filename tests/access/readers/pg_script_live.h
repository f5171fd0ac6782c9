// The PostgreSQL script tests' fixture: a scratch database on the test server,
// statements run on it, its pg_dump, and a script read by the PostgreSQL
// script reader into a model.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "access/live_env.h"
#include "access/live_server.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/pg_catalog_lines.h"
#include "core/extract/db_structure.h"
#include "core/model/objs.h"

namespace qln::test {

// A script file read as a comparison reads one.
class TPGScriptRead {
 public:
  explicit TPGScriptRead(const std::string& file, const std::vector<std::string>& exclude = {}) {
    reader.Name = "PGReader";
    reader.OnErrorMessage = [](TObject*, const std::string&) {};
    reader.SetDBStructure(&holder);
    reader.SetExcludeObjsNames(exclude);
    reader.SetScriptFileName(file);
    Ok = reader.ExtractDatabase();
  }
  TObjs& Model() { return *holder.Metadata(); }
  std::vector<const TMsgData*> Messages(TMsgType type) {
    std::vector<const TMsgData*> out;
    for (const TMsgData& m : reader.MsgManager().Messages())
      if (m.MsgType == type) out.push_back(&m);
    return out;
  }
  std::string ErrorSummary() { return reader.MsgManager().ErrSummary(); }

  TDBStructure holder;
  TPGScriptExtract reader;
  bool Ok = false;
};

class TPGScriptLiveTest : public TLiveServerTest {
 protected:
  void SetUp() override {
    TLiveServerTest::SetUp();
    QLN_NEED_SERVER("QLN_TEST_PG");
    // Parameterized test names are too long (and hold "/") for a database name.
    static int run = 0;
    db_name_ = "qln_pgscript_" + std::to_string(::getpid()) + "_" + std::to_string(++run);
    CreateDatabase(TDatabaseType::dbPostgreSQL);
    conn_ = Make(TDatabaseType::dbPostgreSQL, db_name_);
    conn_->SetConnected(true);
    ASSERT_TRUE(conn_->Connected()) << (errors_.empty() ? "" : errors_.back());
    dir_ = std::filesystem::temp_directory_path() / ("qln-pg-script-" + db_name_);
    std::filesystem::create_directories(dir_);
  }

  void TearDown() override {
    conn_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    TLiveServerTest::TearDown();
  }

  // Runs one statement on the test's database; false (with the server's
  // message in last_error_) when the server refuses it.
  bool Run(const std::string& sql) { return RunOn(*conn_, sql, last_error_); }

  // The same on any connection; the server's message in aError.
  static bool RunOn(TQLNConnection& c, const std::string& sql, std::string& aError) {
    try {
      auto q = c.CreateQuery();
      q->SetParamCheck(false);
      q->SetSQLText(sql);
      q->ExecSQL();
      return true;
    } catch (const std::exception& e) {
      aError = e.what();
      return false;
    }
  }

  std::string Conninfo() const {
    const std::string pg = testing_live::Env("QLN_TEST_PG");
    return "host=" + testing_live::ConninfoValue(pg, "host") +
           " port=" + testing_live::ConninfoValue(pg, "port") +
           " user=" + testing_live::ConninfoValue(pg, "user") + " dbname=" + db_name_;
  }

  // pg_dump --schema-only of the test's database into a file; its path.
  std::string Dump() {
    const std::string file = (dir_ / "dump.sql").string();
    const std::string cmd = "pg_dump --schema-only -f '" + file + "' '" + Conninfo() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return file;
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string file = (dir_ / name).string();
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  // The line of a file on which a text first stands; 0 when it does not.
  static int LineOf(const std::string& file, const std::string& text) {
    std::ifstream in(file);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
      if (line.find(text) != std::string::npos) return n;
    return 0;
  }

  std::vector<std::string> Catalogue(TSchemaLines what = {}) {
    auto c = Make(TDatabaseType::dbPostgreSQL, db_name_);
    c->SetConnected(true);
    return TCatalogueLines(*c, what).Read();
  }

  std::unique_ptr<TQLNConnection> conn_;
  std::filesystem::path dir_;
  std::string last_error_;
};

}  // namespace qln::test
