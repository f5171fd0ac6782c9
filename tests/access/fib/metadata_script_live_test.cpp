// The whole-database script of a Firebird 3 model, run by isql into a fresh
// database: every kind the writer writes, and the orders a server refuses
// (a view before the view it reads, a procedure before the one it calls, a
// procedure header typed by a view's column, a view over a selectable
// procedure, a view ending in a comment, a column computed by a procedure, a
// check reading a view); and the script read back by the script reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "access/bridges.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/model_compare.h"
#include "core/engine/scripted_extract.h"
#include "core/model/column_setups.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/exception.h"
#include "core/model/external_function.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/grant.h"
#include "core/model/key_builder.h"
#include "core/model/kind_builders.h"
#include "core/model/model_builder.h"
#include "core/model/objs.h"
#include "core/model/structural_links.h"
#include "rtl/text.h"

namespace qln::test {
namespace {

using enum TDBFieldType;
using enum TConstraintType;
using enum TGrantPrivilege;

// Every kind the writer writes, with the traps.
void FillEveryKind(TObjs& m, const std::string& database) {
  m.SetDatabaseType(TDatabaseType::dbInterBase);
  m.IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  m.IBServerOptions().SQLDialect = 3;
  m.ConnectionOptions().DatabaseName = database;
  m.ConnectionOptions().UserName = "SYSDBA";
  m.ConnectionOptions().Password = "it's";

  auto udf = std::make_unique<TUdfData>(&m);
  udf->SetObjName("F_ABS");
  udf->AddParam("").FieldType = iftDoublePrecision;
  udf->RtnFld->FieldType = iftDoublePrecision;
  udf->RtnFld->ObjType = TDbObject::dboParam;
  udf->EntryPoint = "IB_UDF_abs";
  udf->ModuleName = "ib_udf";
  m.AddObj(std::move(udf));

  auto dmn = MakeDomain(&m, "D_CODE", iftUnknown);
  Varchar(10)(*dmn->fData);
  dmn->Description = "a short code";
  m.AddObj(std::move(dmn));

  TTblData& parent = AddTable(m, "T_PARENT");
  With(Type(iftInteger), NotNull())(AddColumn(parent, "ID"));
  Domain("D_CODE")(AddColumn(parent, "CODE"));
  parent.Description = "the parents";
  parent.FindField("CODE")->Description = "the parent's code";
  AddConstraint(m, ctPKey, "PK_T_PARENT", "T_PARENT", {"ID"});
  AddConstraint(m, ctUnique, "UQ_T_PARENT_CODE", "T_PARENT", {"CODE"});

  TTblData& child = AddTable(m, "T_CHILD");
  NotNull()(AddColumn(child, "ID"));
  AddColumn(child, "PARENT_ID");
  AddColumn(child, "AMOUNT");
  AddConstraint(m, ctPKey, "PK_T_CHILD", "T_CHILD", {"ID"});
  AddForeignKey(m, "FK_T_CHILD_PARENT", "T_CHILD", {"PARENT_ID"}, "T_PARENT", {"ID"});
  AddConstraint(m, ctCheck, "CK_T_CHILD_AMOUNT", "T_CHILD").Body = "(AMOUNT >= 0)";
  AddIndex(m, "IX_T_CHILD_AMOUNT", "T_CHILD", {"AMOUNT"});

  auto exc = std::make_unique<TExcData>(&m);
  exc->SetObjName("E_BAD");
  exc->Msg = "it's bad";
  m.AddObj(std::move(exc));
  auto gnr = std::make_unique<TGnrData>(&m);
  gnr->SetObjName("G_ID");
  m.AddObj(std::move(gnr));

  // A_V reads B_V, which the list puts after it.
  TViwData& b_v = AddView(m, "B_V", "SELECT ID, CODE FROM T_PARENT", {"ID", "CODE"});
  m.LinkDepend(&AddView(m, "A_V", "SELECT ID FROM B_V", {"ID"}), &b_v);
  // A view whose text ends in a comment.
  AddView(m, "C_V", "SELECT ID FROM T_CHILD -- last", {"ID"});
  // P_A calls P_B, which the list puts after it.
  TPrcData& p_b = AddProcedure(m, "P_B", "BEGIN Y = X + 1; SUSPEND; END", {"X"}, {"Y"});
  TPrcData& p_a = AddProcedure(m, "P_A", "BEGIN SELECT Y FROM P_B(:X) INTO :Y; SUSPEND; END", {"X"}, {"Y"});
  m.LinkDepend(&p_a, &p_b);
  p_a.Description = "calls P_B";
  p_a.FindParam("X")->Description = "the input";
  // A procedure whose parameter takes its type from a view's column.
  AddView(m, "V_SRC", "SELECT ID FROM T_PARENT", {"ID"});
  TPrcData& typed = AddProcedure(m, "P_TYPED", "BEGIN Y = X; SUSPEND; END", {"X"}, {"Y"});
  TFldData& x = *typed.Params.front();
  x.FieldType = iftDomain;
  x.TypeOf = true;
  x.SetTypeOfTbl("V_SRC");
  x.SetTypeOfFld("ID");
  // A view over a selectable procedure; views come before procedures in a script.
  TPrcData& rows = AddProcedure(m, "P_ROWS", "BEGIN N = 1; SUSPEND; END", {}, {"N"});
  m.LinkDepend(&AddView(m, "V_ROWS", "SELECT N FROM P_ROWS", {"N"}), &rows);
  // A column computed by that procedure, and a check that reads a view:
  // both come before the procedure and the views in kind order.
  TTblData& calc = AddTable(m, "T_CALC");
  With(Type(iftInteger), NotNull())(AddColumn(calc, "ID"));
  TFldData& counted = AddColumn(calc, "ROWS_N");
  counted.FieldType = iftInteger;
  counted.Body = "((SELECT N FROM P_ROWS))";
  m.LinkDepend(&counted, &rows);
  TCtrData& reads_view = AddConstraint(m, ctCheck, "CK_T_CALC_ID", "T_CALC");
  reads_view.Body = "(ID IN (SELECT ID FROM B_V))";
  m.LinkDepend(&reads_view, &b_v);

  AddTrigger(m, "T_CHILD_BI", "T_CHILD", 1, "AS\r\nBEGIN\r\n  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_ID, 1);\r\nEND");
  AddRole(m, "R_READ").Description = "readers";
  AddGrant(m, {.Privileges = {gntSelect}, .Object = "T_PARENT", .To = TDbObject::dboRole,
               .User = "R_READ"});
  LinkStructure(m);
}

TEST(MetadataScriptLive, WholeFirebirdModelReplaysUnderIsql) {
  if (!IsqlInstalled()) {
    if (testing_live::RequireLive()) FAIL() << "isql-fb is not installed";
    GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
  }
  const std::string dir = testing_live::FirebirdDir();
  const std::string path = dir + "/" + testing_live::UniqueName("whole_script") + ".fdb";
  const std::string script_file = dir + "/" + testing_live::UniqueName("whole_script") + ".sql";
  std::filesystem::remove(path);

  TObjs model;
  FillEveryKind(model, path);
  model.ExtractMetadata();
  const std::string script = JoinLines(model.MetaData, "\r\n");

  std::string output;
  const bool ok = IsqlRunScript("", script_file, script, output);
  EXPECT_TRUE(ok) << output << "\n---- script:\n" << script;
  EXPECT_EQ(output.find("Statement failed"), std::string::npos) << output << "\n---- script:\n" << script;

  std::string error;
  const std::string extract = MetadataExtract(path, error);
  EXPECT_EQ(error, "");
  for (const char* name : {"F_ABS", "D_CODE", "T_PARENT", "T_CHILD", "PK_T_PARENT", "UQ_T_PARENT_CODE",
                           "FK_T_CHILD_PARENT", "CK_T_CHILD_AMOUNT", "IX_T_CHILD_AMOUNT", "E_BAD", "G_ID",
                           "A_V", "B_V", "C_V", "V_SRC", "V_ROWS", "P_A", "P_B", "P_TYPED", "P_ROWS",
                           "T_CHILD_BI", "R_READ", "T_CALC", "COMPUTED BY ((SELECT N FROM P_ROWS))", "CK_T_CALC_ID", "GRANT SELECT ON T_PARENT TO ROLE R_READ",
                           "'calls P_B'", "'the input'", "'the parent''s code'", "'readers'",
                           "TYPE OF COLUMN V_SRC.ID"})
    EXPECT_NE(extract.find(name), std::string::npos) << name << " missing from:\n" << extract;
  // The procedures have their real bodies, not the empty ones they were created with.
  EXPECT_NE(extract.find("SELECT Y FROM P_B(:X) INTO :Y"), std::string::npos) << extract;
  std::filesystem::remove(path);
  std::filesystem::remove(script_file);
}

// The script, read back by the Firebird script reader, is the model it was
// written from: comparing the two either way round changes nothing.
TEST(MetadataScriptLive, WholeFirebirdScriptReadsBackAsItsModel) {
  RegisterStandardBridges();
  ASSERT_TRUE(IBScriptParserBuiltIn());
  const std::string dir = testing_live::FirebirdDir();
  const std::string path = dir + "/" + testing_live::UniqueName("read_back") + ".fdb";
  const std::string script_file = dir + "/" + testing_live::UniqueName("read_back") + ".sql";
  TObjs model;
  FillEveryKind(model, path);
  model.ExtractMetadata();
  std::ofstream(script_file, std::ios::binary) << JoinLines(model.MetaData, "\r\n");

  TIBScriptExtract script_reader;
  script_reader.SetScriptFileName(script_file);
  TScriptedExtract written;
  written.Fill = [&path](TObjs& m) { FillEveryKind(m, path); };
  for (bool script_is_master : {true, false}) {
    SCOPED_TRACE(script_is_master ? "script as master" : "written model as master");
    const TCompareOutcome outcome = script_is_master ? CompareReaders(script_reader, written)
                                                     : CompareReaders(written, script_reader);
    EXPECT_TRUE(outcome.Errors.empty()) << JoinLines(outcome.Errors, "\n");
    EXPECT_TRUE(outcome.Changes.empty()) << JoinLines(outcome.Changes, "\n");
  }
  std::filesystem::remove(script_file);
}

}  // namespace
}  // namespace qln::test
