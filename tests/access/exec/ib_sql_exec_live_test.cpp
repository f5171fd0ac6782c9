// The InterBase/Firebird executor on an embedded Firebird 3 database.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/exec/ib_sql_exec.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "core/engine/scripted_extract.h"
#include "core/model/key_builder.h"
#include "rtl/text.h"

namespace qln {
namespace {

using enum TStatType;
using enum TDbObject;
using enum TDbOperation;
using Lines = std::vector<std::string>;

// Gives each test its own new database with a GOODS table and an executor attached to it. exec_ is
// declared after db_ and so is destroyed first, while the connection it points to still exists.
class IBExecLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardBridges();
    db_ = std::make_unique<test::TLiveDatabase>(testing_live::FirebirdDir() + "/" +
                                                testing_live::CurrentTestDatabaseName() + ".fdb");
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an
    // existing database.
    ASSERT_TRUE(db_->Create()) << db_->LastError();
    ASSERT_EQ(db_->TryExec("create table GOODS (ID integer, PRICE numeric(9,2))"), "");
    exec_.Name = "Exec";
    exec_.SetQLNConnection(&db_->Conn);
    exec_.OnErrorMessage = [this](TObject*, const std::string& t) { errors_.push_back(t); };
    exec_.OnLogNextLine = [this](TObject*, const std::string& t) { log_.push_back(t); };
  }

  std::unique_ptr<test::TLiveDatabase> db_;
  TIBSQLExec exec_;
  Lines errors_, log_;
};

TEST_F(IBExecLiveTest, OnFirebird3ADescriptionReachesTheCatalogueInEitherMode) {
  for (TUpdateDescriptionType mode :
       {TUpdateDescriptionType::udSysTables, TUpdateDescriptionType::udComment}) {
    // The text differs between the modes, so the second pass cannot succeed on the value the first
    // one left in the catalogue.
    const std::string text = mode == TUpdateDescriptionType::udComment ? "Net price (comment)" : "Net price";
    SCOPED_TRACE(text);
    // Drops the statement of the previous mode, so that the run holds only the one added below.
    exec_.Clear();
    exec_.IBServerOptions().IBCompareOptions().UpdateDescriptionMode = mode;
    TStatement* st = exec_.Add("COMMENT ON COLUMN GOODS.PRICE IS '" + text + "'", stDescription, "PRICE",
                               dboField, odbDescription, "GOODS");
    // The plain text is stored beside the SQL and has to be set before the run.
    st->Description = text;
    EXPECT_TRUE(exec_.ExecuteScript()) << st->ErrMsg;
    EXPECT_EQ(
        db_->Scalar("select rdb$description from rdb$relation_fields where rdb$relation_name = 'GOODS' and "
                    "rdb$field_name = 'PRICE'"),
        text);
  }
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(IBExecLiveTest, SingleStatementsAreCommittedEachAndAFailureCountsOnce) {
  ASSERT_TRUE(db_->Conn.Connected());
  TStatement* good = exec_.Add("create table T (ID integer)", stStatement, "T", dboTable, odbCreate);
  // The misspelled keyword makes the server reject the statement, and the error text is expected
  // to quote it.
  TStatement* bad = exec_.Add("create tabel U (ID integer)", stStatement, "U", dboTable, odbCreate);
  exec_.ExecuteStatement(good);
  // Success sets Disabled, the flag that makes GetScript leave a statement out. The failed
  // statement below keeps it false and so stays in the list, with the server's message in ErrMsg.
  EXPECT_TRUE(good->Disabled);
  EXPECT_EQ(exec_.Errors, 0);
  exec_.ExecuteStatement(bad);
  EXPECT_EQ(exec_.Errors, 1);
  EXPECT_FALSE(bad->Disabled);
  EXPECT_NE(bad->ErrMsg.find("tabel"), std::string::npos) << bad->ErrMsg;
  // The transaction goes on after the failure: the next statement runs.
  TStatement* next = exec_.Add("insert into T values (1)", stInsert);
  exec_.ExecuteStatement(next);
  EXPECT_TRUE(next->Disabled);
  EXPECT_EQ(db_->Scalar("select count(*) from T"), "1");
}

TEST_F(IBExecLiveTest, ConnectStatementsConnectAndTheEarlierStateComesBack) {
  // Closed first, so that the CONNECT statement has to open the connection and the state to be
  // restored afterwards is "not connected".
  db_->Conn.SetConnected(false);
  // A quote inside an SQL string is doubled: a path such as /tmp/a'b is written '/tmp/a''b'.
  exec_.Add("CONNECT '" + ReplaceAll(db_->Path, "'", "''") + "' USER 'SYSDBA'", stConnect);
  exec_.Add("SET NAMES UTF8", stSetNames, "UTF8");
  // Firebird takes the connection character set when attaching, so SET NAMES on an open connection
  // needs a reconnect to take effect.
  exec_.Add("RECONNECT", stReconnect);
  exec_.Add("insert into GOODS (ID) values (1)", stInsert);
  EXPECT_TRUE(exec_.ExecuteScript()) << (errors_.empty() ? "" : errors_.front());
  EXPECT_FALSE(db_->Conn.Connected());
  EXPECT_EQ(db_->Conn.IBServerOptions().DBCharSet(), "UTF8");
  EXPECT_EQ(log_[1], "Connect: \"" + db_->Path + "\"");
  // Reading the row over a new connection shows that the insert was committed before the run
  // disconnected.
  db_->Conn.SetConnected(true);
  EXPECT_EQ(db_->Scalar("select count(*) from GOODS"), "1");
}


TEST_F(IBExecLiveTest, TheEnginesOwnListRunsItsScript) {
  // A table with rows and an unnamed primary key: the master drops the key and
  // adds a NOT NULL column, so the script holds an EXECUTE BLOCK that finds the
  // key's server name, and a fill of the new column committed before SET NOT NULL.
  ASSERT_EQ(db_->TryExec("create table T (ID integer not null primary key)"), "");
  ASSERT_EQ(db_->TryExec("insert into T (ID) values (1)"), "");
  // The run further down has to open the connection itself; the comparison works on the two models
  // filled below and not on this database.
  db_->Conn.SetConnected(false);
  // Applied to both models so that they agree on server version and dialect, leaving only the key
  // and the new column as differences.
  auto on_firebird3 = [](TObjs& m) {
    m.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
    m.IBServerOptions().SQLDialect = 3;
  };
  test::TEngineRig rig;
  // Takes away the rig's executor so that the engine supplies its own, which the cast below
  // expects to be a TIBSQLExec.
  rig.Engine.SetSQLExec(nullptr);
  rig.Engine.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  rig.Master.Fill = [&](TObjs& m) {
    on_firebird3(m);
    auto& t = test::AddTable(m, "T", {"ID"});
    // The existing row has no value for A, which is why the script must fill the column before it
    // can become NOT NULL.
    test::AddColumn(t, "A").Nullable = false;
  };
  rig.Target.Fill = [&](TObjs& m) {
    on_firebird3(m);
    test::AddTable(m, "T", {"ID"});
    test::AddConstraint(m, TConstraintType::ctPKey, "", "T", {"ID"});  // a key read from a script: no name
  };
  rig.Engine.ExtractAndCompareDatabases();
  ASSERT_TRUE(rig.Errors.empty()) << rig.Errors.front();
  auto* exec = dynamic_cast<TIBSQLExec*>(rig.Engine.SQLExec());
  ASSERT_NE(exec, nullptr);
  bool has_block = false, has_commit = false;
  for (int i = 0; i < exec->StatementsCount(); ++i) {
    has_block = has_block || exec->GetStatement(i)->Typ == TStatType::stExecuteBlock;
    has_commit = has_commit || exec->GetStatement(i)->Typ == TStatType::st_Commit;
  }
  EXPECT_TRUE(has_block);
  EXPECT_TRUE(has_commit);
  std::vector<std::string> text;
  // Taken before the run, because executing a statement can set Disabled and GetScript leaves such
  // statements out.
  exec->GetScript(text, false);
  const std::string script = JoinLines(text);
  EXPECT_NE(script.find("SET TERM ^ ;"), std::string::npos) << script;  // the block runs under its own terminator
  // The engine's executor is not the fixture's exec_, so it needs the connection and the callbacks
  // set again here.
  exec->SetQLNConnection(&db_->Conn);
  exec->OnLogNextLine = [this](TObject*, const std::string& t) { log_.push_back(t); };
  exec->OnErrorMessage = [this](TObject*, const std::string& t) { errors_.push_back(t); };
  EXPECT_TRUE(exec->ExecuteScript()) << (errors_.empty() ? "" : errors_.front());
  EXPECT_EQ(exec->Errors, 0);
  db_->Conn.SetConnected(true);
  // The three queries check the outcome step by step: the unnamed key is gone, the one row
  // inserted at the start has a value in A, and the column's null flag of 1 marks it NOT NULL.
  EXPECT_EQ(db_->Scalar("select count(*) from rdb$relation_constraints where rdb$relation_name = 'T' and "
                        "rdb$constraint_type = 'PRIMARY KEY'"),
            "0");
  EXPECT_EQ(db_->Scalar("select count(*) from T where A is not null"), "1");
  EXPECT_EQ(db_->Scalar("select rdb$null_flag from rdb$relation_fields where rdb$relation_name = 'T' and "
                        "rdb$field_name = 'A'"),
            "1");
}

}  // namespace
}  // namespace qln
