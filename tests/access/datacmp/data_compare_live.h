// The live table-data comparer tests: a fresh database of a dialect (a Firebird
// file through the embedded engine, a PostgreSQL or MariaDB database of the
// test servers), a comparer over it writing into a folder of the test's own,
// and each server's own client to print a table, so that "the tables are equal"
// is judged by the server's tool, not by the code under test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "access/connection/connection.h"
#include "access/datacmp/table_data_comparer.h"
#include "access/exec/dialect_sql_exec.h"
#include "access/fib/isql_database.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "access/live_server.h"
#include "rtl/text.h"

namespace qln::test {

class TDataCompareLiveTest : public TLiveServerTest {
 protected:
  void TearDown() override {
    cmp_.reset();
    own_.reset();
    fb_.reset();
    std::filesystem::remove_all(folder_);
    TLiveServerTest::TearDown();
  }

  // The database and the comparer, both sides on its one connection.
  void Open(TDatabaseType db) {
    dialect_ = db;
    if (db == TDatabaseType::dbPostgreSQL) QLN_NEED_SERVER("QLN_TEST_PG");
    if (db == TDatabaseType::dbMySQL) QLN_NEED_SERVER("QLN_TEST_MY_HOST");
    folder_ = std::filesystem::temp_directory_path() / ("qln-datacmp-" + db_name_);
    std::filesystem::create_directories(folder_);
    if (db == TDatabaseType::dbInterBase) {
      fb_ = std::make_unique<TLiveDatabase>(testing_live::FirebirdDir() + "/" + db_name_ + ".fdb");
      fb_->Conn.IBServerOptions().SetDBCharSet("UTF8");
      ASSERT_TRUE(fb_->Create()) << fb_->LastError();
      conn_ = &fb_->Conn;
    } else {
      CreateDatabase(db);
      own_ = Make(db, db_name_);
      own_->SetConnected(true);
      ASSERT_TRUE(own_->Connected()) << (errors_.empty() ? "" : errors_.back());
      conn_ = own_.get();
    }
    NewComparer();
  }

  void NewComparer() {
    cmp_ = std::make_unique<TTableDataComparer>();
    cmp_->OnErrorMessage = [this](TObject*, const std::string& t) { cmp_errors_.push_back(t); };
    cmp_->OnLogNextLine = [this](TObject*, const std::string& t) { cmp_log_.push_back(t); };
    cmp_->SetQLNConnectionMaster(conn_);
    cmp_->SetQLNConnectionTarget(conn_);
    cmp_->SetScriptFileName(ScriptFile());
    cmp_->Encode = TqlnEncode::encUTF8;
  }

  std::string ScriptFile() const { return (folder_ / "data.sql").string(); }
  std::string BlobFile() const { return (folder_ / "data.LOB").string(); }

  // A table name in the letter case the dialect keeps unquoted names in.
  std::string Name(const std::string& upper) const {
    return dialect_ == TDatabaseType::dbInterBase ? upper : AsciiLower(upper);
  }

  // Runs a statement and commits it (Firebird DDL must be committed before use).
  void Run(const std::string& sql) {
    auto q = conn_->CreateQuery();
    q->SetParamCheck(false);
    q->SetSQLText(sql);
    q->ExecSQL();
    if (conn_->InTransaction()) conn_->Commit();
  }

  // Inserts a row: the values by column name, in the columns' order.
  void Insert(const std::string& table, const std::vector<std::pair<std::string, TQLNValue>>& row) {
    std::string columns, marks;
    for (const auto& [name, value] : row) {
      columns += (columns.empty() ? "" : ", ") + Name(name);
      marks += (marks.empty() ? ":" : ", :") + Name(name);
    }
    auto q = conn_->CreateQuery();
    q->SetSQLText("insert into " + Name(table) + " (" + columns + ") values (" + marks + ")");
    for (int i = 0; i < q->Params().Count(); ++i)
      q->Params()[i].Value = row[static_cast<std::size_t>(i)].second;
    q->ExecSQL();
    if (conn_->InTransaction()) conn_->Commit();
  }

  // One comparison; its summary line ("Equal: ...") or "<none>".
  std::string Compare() {
    cmp_errors_.clear();
    cmp_log_.clear();
    EXPECT_TRUE(cmp_->CompareData());
    for (const std::string& line : cmp_log_)
      if (StartsWithText(line, "Equal: ")) return line;
    return "<none>";
  }

  std::string Errors() const {
    std::string all;
    for (const std::string& e : cmp_errors_) all += e + "\n";
    return all;
  }

  // The dialect's executor for a data script of this database.
  std::unique_ptr<TSQLExec> Executor() {
    std::unique_ptr<TSQLExec> exec = CreateDialectSQLExec(dialect_);
    exec->Name = "Exec";
    exec->SetQLNConnection(conn_);
    // As the program sets its executor up: the target's connection parameters,
    // which a script's CONNECT or USE names only the database of.
    exec->ConnectionOptions().Assign(conn_->ConnectionOptions());
    exec->OnErrorMessage = [this](TObject*, const std::string& t) { exec_errors_.push_back(t); };
    return exec;
  }

  // Runs the data script: loaded from its file by the dialect's parser, or
  // from the statement list it was written to (PostgreSQL: its parser takes
  // INSERT, UPDATE and DELETE for schema statements, which run unbound). The
  // executor's errors.
  std::string RunScript(TSQLExec* written = nullptr) {
    exec_errors_.clear();
    std::unique_ptr<TSQLExec> loaded;
    TSQLExec* exec = written;
    if (dialect_ != TDatabaseType::dbPostgreSQL || !written) {
      loaded = Executor();
      loaded->LoadFromFile(ScriptFile());
      exec = loaded.get();
    } else {
      exec->OnErrorMessage = [this](TObject*, const std::string& t) { exec_errors_.push_back(t); };
    }
    EXPECT_GT(exec->StatementsCount(), 0);
    exec->ExecuteScript();
    std::string all;
    for (const std::string& e : exec_errors_) all += e + "\n";
    return all;
  }

  // The table printed by the server's own client, ordered by `order`: the
  // columns as given, BLOBs as their length and digest.
  std::string NativeDump(const std::string& table, const std::string& columns, const std::string& order) {
    std::string output;
    const std::string select = "select " + columns + " from " + Name(table) + " order by " + order;
    if (dialect_ == TDatabaseType::dbInterBase) {
      // isql opens the file in a process of its own (through the tests'
      // server where one runs): ours lets go of it first.
      conn_->SetConnected(false);
      const std::string script = (folder_ / "dump.sql").string();
      std::ofstream(script) << "SET LIST ON;\n" << select << ";\n";
      RunCommand(kIsql + " -ch UTF8 " + ShellQuoted(testing_live::FirebirdServed(fb_->Path)) + " -i " +
                     ShellQuoted(script),
                 output);
      conn_->SetConnected(true);
    } else if (dialect_ == TDatabaseType::dbPostgreSQL) {
      const std::string pg = testing_live::Env("QLN_TEST_PG");
      RunCommand("psql -X -A -t -v ON_ERROR_STOP=1 " +
                     ShellQuoted("host=" + testing_live::ConninfoValue(pg, "host") +
                                 " port=" + testing_live::ConninfoValue(pg, "port") +
                                 " user=" + testing_live::ConninfoValue(pg, "user") + " dbname=" + db_name_) +
                     " -c " + ShellQuoted(select),
                 output);
    } else {
      RunCommand("mariadb --no-defaults --batch -h " + testing_live::Env("QLN_TEST_MY_HOST") + " -P " +
                     testing_live::Env("QLN_TEST_MY_PORT") + " -u " + testing_live::Env("QLN_TEST_MY_USER") +
                     " --default-character-set=utf8mb4 " + db_name_ + " -e " + ShellQuoted(select),
                 output);
    }
    return output;
  }

  TDatabaseType dialect_ = TDatabaseType::dbAbstract;
  TQLNConnection* conn_ = nullptr;  // not owned
  std::unique_ptr<TQLNConnection> own_;
  std::unique_ptr<TLiveDatabase> fb_;
  std::unique_ptr<TTableDataComparer> cmp_;
  std::filesystem::path folder_;
  std::vector<std::string> cmp_errors_, cmp_log_, exec_errors_;
};

}  // namespace qln::test
