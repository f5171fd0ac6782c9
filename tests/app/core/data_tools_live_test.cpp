// The InterBase/Firebird data tools: the statements they build, and each tool
// on real databases built by isql-fb, reached through the embedded engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "access/drivers/fb_session.h"
#include "access/fib/isql_database.h"
#include "access/live_env.h"
#include "app/core/data_tools.h"
#include "app/core/shell_fixture.h"
#include "app/core/tool_data_mod.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// ---- What the tools build

TEST(DataToolBuildersTest, StatementsAndNames) {
  struct Case {
    std::string Name;
    Lines Got, Want;
  };
  // A quote in a table name is doubled for the SQL literal, and names already in double quotes
  // pass unchanged. Parameters are numbered from P0, so they do not depend on the column names.
  // Only the first % of a mask is replaced: "%_%" for T gives T_%, and a mask without one is
  // returned as it is.
  const Case cases[] = {
      {"field list without computed columns",
       TableFieldsSelection("O'Brien"),
       {"Select R.Rdb$Field_Name, F.Rdb$Field_Type", "from rdb$relation_fields R, rdb$fields F",
        "where R.rdb$relation_name = 'O''Brien'", "and F.Rdb$Field_name = R.Rdb$field_Source",
        "and F.Rdb$Computed_BLR is Null", "Order by R.Rdb$Field_Position, R.Rdb$Field_Name"}},
      {"sync data insert", SyncTablesInsertLines("T", {"A", "\"b\""}), {"Insert into T(A,\"b\")", "values(:P0,:P1)"}},
      {"move data insert",
       CopyTableInsertLines("\"Orders\"", {"ID", "NOTE", "B"}),
       {"Insert into \"Orders\"", "(ID,NOTE,B)", "Values(", ":P0,", ":P1,", ":P2)"}},
      {"generator masks",
       {GeneratorNameFromMask("GEN_%", "CUSTOMER"), GeneratorNameFromMask("%_ID", "CUSTOMER"),
        GeneratorNameFromMask("G_ALL", "CUSTOMER"), GeneratorNameFromMask("%_%", "T")},
       {"GEN_CUSTOMER", "CUSTOMER_ID", "G_ALL", "T_%"}},
      {"selections",
       {std::string(kDropPrk.Selection), std::string(kDropChk.Selection), kShowTablesSQL},
       {"Select * from Rdb$Relation_Constraints where Rdb$Constraint_Type='PRIMARY KEY' Order by rdb$relation_name",
        "select C.Rdb$Constraint_Name, C.Rdb$Trigger_Name, T.Rdb$Trigger_Source, T.Rdb$Relation_Name from "
        "Rdb$Check_Constraints C, Rdb$Triggers T where T.Rdb$Trigger_Name=C.Rdb$Trigger_Name and "
        "T.Rdb$Trigger_Type=1 Order by C.Rdb$Constraint_Name ",
        " select * from rdb$relations where (rdb$system_flag <> 1 or Rdb$System_Flag is null) and Rdb$View_BLR is "
        "null order by rdb$relation_name "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Got, c.Want);
  }
  EXPECT_EQ(kDropFrk.TableColumn, "FK_RELATION_NAME");
  EXPECT_EQ(kDropUnq.Title, "Drop Unique's...");
}

// A prompter that answers the confirmation as the test says.
class TAnsweringPrompter final : public TPrompter {
 public:
  // Installs itself for its lifetime. The destructor leaves no prompter installed, so two of them
  // must not overlap: the end of the first would remove the second.
  explicit TAnsweringPrompter(bool yes) : yes_(yes) { InstallPrompter(this); }
  ~TAnsweringPrompter() override { InstallPrompter(nullptr); }
  void ShowMessage(std::string_view text) override { Shown.emplace_back(text); }
  bool Confirm(std::string_view text) override {
    Asked.emplace_back(text);
    return yes_;
  }
  Lines Shown, Asked;

 private:
  bool yes_;
};

// Gives each test a folder for its databases, a shell without the spy, and the tools under test
// over one data module. The databases are built by isql-fb and read back through separate
// sessions, so a result is checked by what was committed and not just by what the tool reports.
class DataToolsLive : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // GTEST_SKIP leaves SetUp here, but TearDown still runs, so it has to cope with no tools and
    // an empty dir_.
    if (!test::IsqlInstalled()) GTEST_SKIP() << "isql-fb is not installed";
    MakeShell(/*spy=*/false);  // "Sync data..." ends with a real comparison and update
    dir_ = testing_live::FirebirdDir() + "/" + testing_live::CurrentTestDatabaseName();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    tools = std::make_unique<TDataTools>(shell->Context, data_mod, *shell->Commands);
  }
  void TearDown() override {
    // A hook set by a test may refer to its local variables, which are gone by now, so it is
    // cleared first. The connections are closed before their files are removed.
    SetProcessMessagesProc({});
    tools.reset();
    data_mod.MDB.SetConnected(false);
    data_mod.TDB.SetConnected(false);
    if (!dir_.empty()) fs::remove_all(dir_);
    ShellTest::TearDown();
  }

  // Adds an alias for a database file that need not exist yet; Build makes it. Tests keep the
  // returned reference while they add further aliases, so it has to stay valid.
  TDBInfoData& FileAlias(const std::string& name) {
    TDBInfoData& data = AddAlias(name);
    data.DbPath = dir_ + "/" + name + ".fdb";
    data.ServerVersion = static_cast<int>(TIBSQLServerVersionType::st_Firebird_30);  // as the server here is
    return data;
  }
  // Returns the error text of the isql run, empty on success, which is why callers compare it with
  // "".
  std::string Build(const TDBInfoData& alias, const std::string& statements) {
    const std::string script = alias.DbPath + ".sql";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before isql reads it.
    std::ofstream(script, std::ios::binary) << statements;
    std::string error = test::BuildDatabaseWithIsql(script, alias.DbPath);
    fs::remove(script);
    return error;
  }
  // A missing corpus file reads as empty text and is reported as a failure here. The commit at the
  // end lets a caller append its own rows after the schema.
  static std::string PairScript(const std::string& pair, const std::string& side) {
    std::ifstream in(testing_live::CorpusDir() + "/firebird-pairs/" + pair + "/" + side + ".sql", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << "no " << side << ".sql of " << pair << " in " << testing_live::CorpusDir();
    return text.str() + "\ncommit;\n";
  }
  // Every row of a query through the embedded engine, values as read (BLOBs as bytes).
  static std::vector<std::vector<TQLNValue>> Rows(const TDBInfoData& alias, const std::string& sql) {
    // A new session each time sees what is committed and not the state of the tools' own
    // connections.
    FbAttachParams p;
    p.Database = alias.DbPath;
    p.UserName = "SYSDBA";
    auto session = FbSession::Attach(p);
    TResultSet rs;
    session->Execute(sql, {}, rs);
    session->Close();
    return rs.Rows;
  }
  static std::string Scalar(const TDBInfoData& alias, const std::string& sql) {
    const auto rows = Rows(alias, sql);
    return rows.empty() ? "<none>" : Trim(rows[0][0].AsString());
  }
  bool Logged(std::string_view text) const { return view.Logged(text); }

  std::string dir_;
  TDataMod data_mod;
  std::unique_ptr<TDataTools> tools;
};

// ---- "Move Data"

TEST_F(DataToolsLive, MoveDataCopiesRowsAndBlobsOfChosenTables) {
  // ORDERS and "Orders" differ only in case, so a name sent unquoted would reach the wrong table.
  // CHILD refers to T, so the target's old row 1 of T is held by a foreign key when the rows of T
  // are replaced.
  const std::string schema =
      "create table T (ID integer not null primary key, S varchar(20), B blob sub_type 0);\n"
      "create table ORDERS (ID integer);\n"
      "create table \"Orders\" (ID integer, \"Note\" varchar(10));\n"
      "create table CHILD (ID integer not null primary key, T_ID integer references T(ID));\ncommit;\n";
  TDBInfoData& master = FileAlias("master");
  TDBInfoData& target = FileAlias("target");
  // 2500 rows pass the 1000-row progress step twice. Each seventh BLOB is null; the others are 16
  // + 2 + 16 = 34 bytes and hold a zero byte, so one handled as text that ends at zero would be
  // cut.
  ASSERT_EQ(Build(master, schema +
                              "set term ^;\n"
                              "execute block as declare i int = 1; begin while (i <= 2500) do begin "
                              "insert into T values (:i, 'row ' || :i, "
                              "iif(mod(:i, 7) = 0, null, gen_uuid() || x'00FF' || gen_uuid())); i = i + 1; end end^\n"
                              "set term ;^\n"
                              "insert into \"Orders\" values (1, 'mixed');\ninsert into ORDERS values (99);\ncommit;\n"),
            "");
  ASSERT_EQ(Build(target, schema +
                              "insert into T values (1, 'old', null);\ninsert into CHILD values (1, 1);\n"
                              "insert into ORDERS values (5);\ninsert into ORDERS values (6);\ncommit;\n"),
            "");
  ASSERT_TRUE(data_mod.MDbConnect(&master));
  ASSERT_TRUE(data_mod.TDbConnect(&target));
  EXPECT_EQ(tools->ShowTables(&master, &target), (Lines{"CHILD", "ORDERS", "Orders", "T"}));
  EXPECT_TRUE(tools->MoveData({"T", "Orders"}));
  data_mod.MDB.SetConnected(false);
  data_mod.TDB.SetConnected(false);

  EXPECT_TRUE(Logged("Move to table: T > 1000"));
  EXPECT_TRUE(Logged("Move to table: T > 2000"));
  EXPECT_FALSE(Logged("Move to table: T > 3000"));
  EXPECT_TRUE(Logged("Table T: 2500 records."));
  EXPECT_TRUE(Logged("Table Orders: 1 records."));
  EXPECT_TRUE(Logged("< Process finished! >"));

  const std::string rows = "select ID, S, B from T order by ID";
  const auto copied = Rows(target, rows);
  ASSERT_EQ(copied.size(), 2500u);
  EXPECT_TRUE(copied == Rows(master, rows));  // BLOBs byte for byte
  EXPECT_TRUE(copied[6][2].IsNull());         // ID 7: a null BLOB stays null
  EXPECT_EQ(copied[0][2].AsString().size(), 34u);
  EXPECT_EQ(Scalar(target, "select \"Note\" from \"Orders\""), "mixed");
  // Still the target's rows 5 and 6; the master's single 99 would have given 1.
  EXPECT_EQ(Scalar(target, "select count(*) from ORDERS"), "2");  // untouched
}

TEST_F(DataToolsLive, MoveDataStopsAtAFailureAndSaysSo) {
  TDBInfoData& master = FileAlias("master");
  TDBInfoData& target = FileAlias("target");
  ASSERT_EQ(Build(master, "create table T (ID integer);\ninsert into T values (1);\ncommit;\n"), "");
  ASSERT_EQ(Build(target, "create table U (ID integer);\ncommit;\n"), "");
  TAnsweringPrompter answers(true);
  ASSERT_TRUE(data_mod.MDbConnect(&master));
  ASSERT_TRUE(data_mod.TDbConnect(&target));
  EXPECT_FALSE(tools->MoveData({"T"}));  // no table T in the target
  ASSERT_EQ(answers.Shown.size(), 1u);
  EXPECT_NE(answers.Shown[0].find("T"), std::string::npos);
  EXPECT_TRUE(Logged("< Process finished! >"));
}

// ---- "Sync data..."

class SyncDataLive : public DataToolsLive {
 protected:
  // The two sides share no row: the target's 7 is not in the master, so a row left behind shows.
  // The master's generator stands at 3000000000, above the signed 32-bit limit of 2147483647. The
  // function returns nothing because ASSERT_EQ can be used only in void functions.
  void MakePair() {
    const std::string pair = "Changing/DomainUsedInPKThatsUsedInFK";
    master = &FileAlias("m");
    target = &FileAlias("t");
    ASSERT_EQ(Build(*master, PairScript(pair, "master") +
                                 "insert into b values (1);\ninsert into b values (2);\ninsert into b values (3);\n"
                                 "insert into a values (1);\ninsert into a values (3);\n"
                                 "create generator G;\nset generator G to 3000000000;\ncommit;\n"),
              "");
    ASSERT_EQ(Build(*target, PairScript(pair, "target") +
                                 "insert into b values (7);\ninsert into a values (7);\n"
                                 "create generator G;\nset generator G to 5;\ncommit;\n"),
              "");
    // CmdSyncData takes no arguments; the two sides are set here, by alias name.
    shell->State.Master = AliasSide("m");
    shell->State.Target = AliasSide("t");
  }
  TDBInfoData* master = nullptr;
  TDBInfoData* target = nullptr;
};

TEST_F(SyncDataLive, CopiesRowsAndGeneratorsThenBringsTheSchemaUpToDate) {
  MakePair();
  TAnsweringPrompter answers(true);
  EXPECT_TRUE(tools->CmdSyncData()) << JoinLines(view.LogLines) << JoinLines(view.Script);
  ASSERT_EQ(answers.Asked.size(), 1u);
  EXPECT_EQ(answers.Asked[0],
            "Move ALL DATA from Master-DataBase(m) to Target-DataBase(t)?\r\n All data into Target-DataBase will be loss!!!");
  EXPECT_TRUE(Logged("Set Generator G To 3000000000;"));
  EXPECT_TRUE(Logged("< Process finished! >"));

  for (const char* table : {"A", "B"}) {
    const std::string rows = std::string("select I from ") + table + " order by I";
    EXPECT_TRUE(Rows(*target, rows) == Rows(*master, rows)) << table;
  }
  // A step of 0 reads the generator without moving it.
  EXPECT_EQ(Scalar(*target, "select gen_id(G, 0) from rdb$database"), "3000000000");
  std::string error;
  const std::string want = test::MetadataExtract(master->DbPath, error);
  const std::string got = test::MetadataExtract(target->DbPath, error);
  ASSERT_EQ(error, "");
  // The extract can name the database file, so each side's path is taken out before the texts are
  // compared.
  EXPECT_EQ(ReplaceAll(got, target->DbPath, ""), ReplaceAll(want, master->DbPath, ""));

  // A second comparison finds nothing to do.
  ASSERT_TRUE(shell->Commands->CompareDataBase());
  EXPECT_FALSE(shell->DataMod->Quillon.SQLExec()->IsUpdateScript()) << JoinLines(view.Script);
}

TEST_F(SyncDataLive, ChangesNothingWhenNotConfirmedOrTheMasterCannotOpen) {
  MakePair();
  const std::string rows = "select I from B order by I";
  const auto before = Rows(*target, rows);
  {
    TAnsweringPrompter no(false);
    EXPECT_FALSE(tools->CmdSyncData());
    EXPECT_EQ(no.Asked.size(), 1u);
  }
  EXPECT_TRUE(Rows(*target, rows) == before);

  // This time the answer is yes but the master's file is missing. The old rows must still be there
  // afterwards, so the master has to open before anything in the target is removed.
  master->DbPath = dir_ + "/missing.fdb";
  {
    TAnsweringPrompter yes(true);
    EXPECT_FALSE(tools->CmdSyncData());
    ASSERT_FALSE(yes.Shown.empty());
    EXPECT_NE(yes.Shown.back().find("nothing was changed"), std::string::npos);
  }
  EXPECT_TRUE(Rows(*target, rows) == before);
  EXPECT_EQ(Scalar(*target, "select gen_id(G, 0) from rdb$database"), "5");

  // With a script as the master the command refuses before it asks. The path is made good again so
  // that the missing file cannot be the reason.
  shell->State.Master = ScriptSide("m.sql");
  master->DbPath = dir_ + "/m.fdb";
  {
    TAnsweringPrompter yes(true);
    EXPECT_FALSE(tools->CmdSyncData());
    EXPECT_TRUE(yes.Asked.empty());
  }
  EXPECT_TRUE(Rows(*target, rows) == before);
}

TEST_F(DataToolsLive, AGeneratorTheTargetLacksIsLoggedAsAFailure) {
  TDBInfoData& master = FileAlias("master");
  TDBInfoData& target = FileAlias("target");
  ASSERT_EQ(Build(master, "create generator G;\nset generator G to 42;\ncommit;\n"), "");
  ASSERT_EQ(Build(target, "create table T (ID integer);\ncommit;\n"), "");
  TAnsweringPrompter answers(true);
  ASSERT_TRUE(data_mod.MDbConnect(&master));
  ASSERT_TRUE(data_mod.TDbConnect(&target));
  // The target has no generator G, so setting it fails: the call returns false, the log line
  // carries the error and one message is shown.
  EXPECT_FALSE(tools->SyncGenerators());
  EXPECT_TRUE(Logged("Error: Set Generator G To 42; failed: "));
  for (const std::string& line : view.LogLines)  // never logged as if it had been set
    if (line.find("Set Generator G To 42;") != std::string::npos) {
      EXPECT_NE(line.find("Error: "), std::string::npos) << line;
    }
  EXPECT_EQ(answers.Shown.size(), 1u);
}

// ---- "Update generator values (IB/FB)..."

TEST_F(DataToolsLive, GeneratorToolChecksAndSetsSixtyFourBitValues) {
  TDBInfoData& db = FileAlias("gens");
  // CUSTOMER holds the IDs 3000000005 and 7, so the maximum needs 64 bits and is not the last row
  // inserted. NOID has neither an ID column nor a generator GEN_NOID, and each lack gets its own
  // log line.
  ASSERT_EQ(Build(db,
                  "create table CUSTOMER (ID bigint not null, NAME varchar(10));\n"
                  "create table NOID (X integer);\n"
                  "create generator GEN_CUSTOMER;\nset generator GEN_CUSTOMER to 1;\n"
                  "insert into CUSTOMER values (3000000005, 'a');\ninsert into CUSTOMER values (7, 'b');\n"
                  "commit;\n"),
            "");
  // Check only: the log says what would change, and the value read back is still 1.
  ASSERT_TRUE(tools->GenUpdate(&db, "GEN_%", /*updateValues=*/false));
  EXPECT_TRUE(Logged("Table CUSTOMER: MAX(ID) = 3000000005"));
  EXPECT_TRUE(Logged("Generator: GEN_CUSTOMER = 1 must be update to 3000000005"));
  EXPECT_TRUE(Logged("Table NOID: field ID not found."));
  EXPECT_TRUE(Logged("Generator: GEN_NOID not exists."));
  EXPECT_TRUE(Logged("< Process finished >"));
  // The tool's connection is closed so that the value is read by a separate session; the second
  // call below has to open it again.
  data_mod.TDB.SetConnected(false);
  EXPECT_EQ(Scalar(db, "select gen_id(GEN_CUSTOMER, 0) from rdb$database"), "1");

  ASSERT_TRUE(tools->GenUpdate(&db, "GEN_%", /*updateValues=*/true));
  EXPECT_TRUE(Logged("Set Generator GEN_CUSTOMER to 3000000005"));
  data_mod.TDB.SetConnected(false);
  EXPECT_EQ(Scalar(db, "select gen_id(GEN_CUSTOMER, 0) from rdb$database"), "3000000005");
}

// ---- "Drop constraints..."

class DropConstraintsLive : public DataToolsLive {
 protected:
  // Makes 3 primary keys, 2 foreign keys, 2 checks and 1 unique key. Both foreign keys point to P,
  // whose primary key cannot be dropped while they exist.
  void MakeDatabase() {
    db = &FileAlias("keys");
    ASSERT_EQ(Build(*db,
                    "create table P (ID integer not null primary key, CODE varchar(5) not null unique,\n"
                    "  check (ID > 0));\n"
                    "create table C1 (ID integer not null primary key, P_ID integer references P(ID),\n"
                    "  check (ID < 1000));\n"
                    "create table C2 (ID integer not null primary key, P_ID integer references P(ID));\n"
                    "commit;\n"),
              "");
  }
  std::string Count(const std::string& type) {
    return Scalar(*db, "select count(*) from rdb$relation_constraints where rdb$constraint_type = '" + type +
                           "' and rdb$relation_name in ('P', 'C1', 'C2')");
  }
  TDBInfoData* db = nullptr;
};

TEST_F(DropConstraintsLive, ChecksAloneDropsOnlyChecks) {
  MakeDatabase();
  TDropKinds kinds;
  // Checks is left at its default, which is on; the other three kinds are turned off by hand.
  kinds.PrimaryKeys = kinds.Uniques = kinds.ForeignKeys = false;
  tools->DropConstraints(db, kinds);
  EXPECT_TRUE(Logged("Drop Checks..."));
  EXPECT_FALSE(Logged("Drop Foreign Keys..."));
  EXPECT_TRUE(Logged("< Process finished! >"));
  EXPECT_EQ(Count("CHECK"), "0");
  EXPECT_EQ(Count("FOREIGN KEY"), "2");
  EXPECT_EQ(Count("UNIQUE"), "1");
  EXPECT_EQ(Count("PRIMARY KEY"), "3");
}

TEST_F(DropConstraintsLive, TerminateAtTheSecondForeignKeyKeepsUniqueAndPrimaryKeys) {
  MakeDatabase();
  int foreign_keys_dropped = 0;
  bool in_foreign_keys = false;
  // "Terminate" chosen while the window processes its messages after a drop.
  SetProcessMessagesProc([&] {
    if (!in_foreign_keys && Logged("Drop Foreign Keys...")) in_foreign_keys = true;
    // Counts calls of the hook, not drops. Nothing is counted until the foreign keys heading is in
    // the log; the call that first sees it is number 1, and the next one raises the flag.
    if (in_foreign_keys && ++foreign_keys_dropped == 2) TerminateRequested = true;
  });
  TDropKinds kinds;
  kinds.Checks = false;
  tools->DropConstraints(db, kinds);
  EXPECT_TRUE(Logged("< !!! Process terminated... >"));
  // The tool takes the flag down once it has stopped, so that a later run does not end at once.
  EXPECT_FALSE(TerminateRequested);
  EXPECT_FALSE(Logged("Drop Unique's..."));
  // The stop falls between statements: the second foreign key is gone as well, and the unique and
  // primary keys are not started.
  EXPECT_EQ(Count("FOREIGN KEY"), "0");
  EXPECT_EQ(Count("UNIQUE"), "1");
  EXPECT_EQ(Count("PRIMARY KEY"), "3");
  EXPECT_EQ(Count("CHECK"), "2");
}

}  // namespace
}  // namespace qln
