// Description statements on a real PostgreSQL 15 server: the statement the
// model writes runs through the executor and the catalogue reads the text back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/exec/dialect_sql_exec.h"
#include "access/live_env.h"
#include "access/live_server.h"
#include "core/engine/scripted_extract.h"
#include "core/model/model_builder.h"

namespace qln::test {
namespace {

using enum TDatabaseType;

class PGDescriptionLiveTest : public TPGDatabaseTest {
 protected:
  // Runs the description statements of the objects as an update script does;
  // false when one failed (script_errors_ says why).
  bool Describe(const std::vector<const TDbObj*>& objects) {
    TPGSQLExec exec;
    exec.Name = "Exec";
    exec.SetQLNConnection(conn_.get());
    exec.OnErrorMessage = [this](TObject*, const std::string& t) { script_errors_.push_back(t); };
    for (const TDbObj* obj : objects) {
      if (exec.AddDescription(*obj) == nullptr) return false;
      script_.push_back(obj->DescriptionDef());
    }
    return exec.ExecuteScript();
  }

  std::vector<std::string> script_;
  std::vector<std::string> script_errors_;
};

TEST_F(PGDescriptionLiveTest, FunctionAndColumnDescriptionsReadBack) {
  Exec(*conn_, "create function public.f(a integer) returns integer language sql as 'select a'");
  Exec(*conn_, "create table public.t (c integer)");

  TModelBuilder b(dbPostgreSQL);
  // The function as a reader files it: its argument and its result.
  TPrcData& f = AddProcedure(b.Objs(), "f", "select a", {"a"}, {"r"});
  f.SetSchema("public");
  f.Func = true;
  static_cast<TFldData*>(f.FindParam("a"))->InOut = TParamInOutType::ioIn;
  f.Description = "it's f";
  TTblData& t = AddTable(b.Objs(), "t", {"c"});
  t.SetSchema("public");
  TDbObj& c = *t.FindField("c");
  c.Description = "back\\slash";

  ASSERT_TRUE(Describe({&f, &c})) << ::testing::PrintToString(script_errors_)
                                  << ::testing::PrintToString(script_);
  EXPECT_EQ(Scalar(*conn_, "select obj_description('public.f(integer)'::regprocedure, 'pg_proc')"), "it's f");
  EXPECT_EQ(Scalar(*conn_, "select col_description('public.t'::regclass, 1)"), "back\\slash");
}

}  // namespace
}  // namespace qln::test
