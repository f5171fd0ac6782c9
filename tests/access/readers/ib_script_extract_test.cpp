// The InterBase/Firebird script reader with the Firebird script parser the
// access layer registers at start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/script_folder.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "parsers/ib/employee_script.h"

namespace qln {
namespace {

using Lines = std::vector<std::string>;

// Gives each test a fresh reader, model holder and script folder. Errors are seen in two ways: as
// text passed to the callback, gathered in errors, and as typed messages kept by the reader's
// message manager.
class IbScriptExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardBridges();
    reader.OnErrorMessage = [this](TObject*, const std::string& t) { errors.push_back(t); };
    reader.SetDBStructure(&holder);
  }
  // Detaches the reader while the holder and the error list are still alive; members are destroyed
  // only after TearDown.
  void TearDown() override { reader.SetDBStructure(nullptr); }
  // Also used before a read, to set the server version, so the holder must have its model before
  // extraction starts.
  TObjs& Model() { return *holder.Metadata(); }
  // Keeps the order of the messages but only their text; a test that needs the file or line asks
  // the message manager itself.
  Lines Messages(TMsgType type) {
    Lines out;
    for (const TMsgData& m : reader.MsgManager().Messages())
      if (m.MsgType == type) out.push_back(m.Msg);
    return out;
  }

  test::TScriptFolder dir;
  TDBStructure holder;
  TIBScriptExtract reader;
  Lines errors;
};

TEST_F(IbScriptExtractTest, ReadsEmployeeScriptWhole) {
  const std::string script = test::EmployeeScript();
  QLN_NEED_EMPLOYEE_SCRIPT(script);
  reader.SetScriptFileName(dir.Write("employee.sql", script));
  EXPECT_TRUE(reader.ExtractDatabase());
  // The streamed part is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(Model().Tbl.Count(), 10);
  EXPECT_EQ(Model().Prc.Count(), 10);
  EXPECT_EQ(Model().Ctr.Count(), 40);
  // The script's own dialect reaches the model.
  EXPECT_EQ(Model().IBServerOptions().SQLDialect, 3);
  // The dependency pass ran: keys use their tables.
  for (TDbObj* key : Model().Ctr) EXPECT_FALSE(key->UseOf().empty()) << key->Def();
}

TEST_F(IbScriptExtractTest, EachFileStartsWithTheSemicolonWhateverTheLastOneLeft) {
  // The first file ends inside SET TERM; the second is read with ";" all the same.
  const std::string a = dir.Write("a.sql", "SET TERM ^ ;\nCREATE EXCEPTION E 'text'^\n");
  // Every statement here ends with a semicolon, so a "^" carried over from a.sql would leave them
  // unseparated.
  const std::string b = dir.Write("b.sql",
                                  "SET NAMES WIN1251;\nCREATE TABLE T (A VARCHAR(5) CHARACTER SET WIN1251);\n"
                                  "CREATE DATABASE 'x.fdb' PAGE_SIZE 16384;\n");
  // The order is the point of the test: a.sql must come first to leave its terminator changed.
  reader.SetScriptFileNames({a, b});
  EXPECT_TRUE(reader.ExtractDatabase());
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_NE(Model().Exc.Find("E"), nullptr);
  auto* table = dynamic_cast<TTblData*>(Model().Tbl.Find("T"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Flds[0]->CharSet, "");
  // CREATE DATABASE names no character set here; the script-wide one is given by SET NAMES.
  EXPECT_EQ(Model().IBServerOptions().DBCharSet(), "WIN1251");
  EXPECT_EQ(Model().IBServerOptions().IBDatabaseOptions().PageSize, 16384);
}

TEST_F(IbScriptExtractTest, WhatTheModelHasNoKindForIsAWarningAndTheReadSucceeds) {
  // Set before the read because packages exist only from Firebird 3 on.
  Model().IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  reader.SetScriptFileName(dir.Write("p.sql",
                                     "set term ^;\n"
                                     "create package p as begin procedure q; end^\n"
                                     "create table t (i int)^\n"));
  EXPECT_TRUE(reader.ExtractDatabase());
  EXPECT_TRUE(errors.empty()) << errors.front();
  // The whole list is compared, so a second warning would fail too. The unquoted name p is
  // reported in upper case.
  EXPECT_EQ(Messages(TMsgType::mt_Wrn), Lines{"Not read into the model: package P"});
  EXPECT_NE(Model().Tbl.Find("T"), nullptr);
}

TEST_F(IbScriptExtractTest, AnErrorFailsTheReadWithItsFileAndLine) {
  const std::string file = dir.Write("bad.sql", "CREATE TABLE T (A INTEGER);\nCREATE TABLE U (A INTEGER;\n");
  reader.SetScriptFileName(file);
  EXPECT_FALSE(reader.ExtractDatabase());
  // Must stop the test on a mismatch, since the next line takes message 0 without checking that
  // there is one.
  ASSERT_EQ(Messages(TMsgType::mt_Err), Lines{"Missing: <)> (<Terminator>)"});
  const TMsgData& m = reader.MsgManager().Messages(0);
  EXPECT_EQ(m.FileName, file);
  EXPECT_EQ(m.PosY, 2);
}

TEST_F(IbScriptExtractTest, ScriptLinesWithDomainsAndBodiesReadWithoutErrors) {
  // Read from lines, each domain is handed to the parser after the script's
  // end: there is nothing more to read, and nothing to report.
  reader.SetScriptFileName("lines.sql");
  // The text comes from these lines; lines.sql is only a name and is not written to the folder.
  EXPECT_TRUE(reader.ExtractDatabase(Lines{
      "SET SQL DIALECT 3;", "CREATE DOMAIN DM AS INTEGER CHECK (VALUE > 0);", "CREATE TABLE T (A DM);",
      "SET TERM ^ ;", "CREATE PROCEDURE P AS BEGIN DELETE FROM T WHERE A = 1; END^", "SET TERM ; ^"}));
  EXPECT_TRUE(errors.empty()) << errors.front();
  TDbObj* proc = Model().GetProcedure("P");
  ASSERT_NE(proc, nullptr);
  // The body deletes from T, so the procedure must be recorded as using something.
  EXPECT_FALSE(proc->UseOf().empty());
}

}  // namespace
}  // namespace qln
