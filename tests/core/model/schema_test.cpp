/*
 * Checks the CREATE and DROP texts of a schema per database type and that the model finds it by
 * name, with a fresh model for each case.
 */
#include "core/model/schema.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/model/model_builder.h"

namespace qln::test {
namespace {

// Add takes ownership of the object, so the returned reference must not be used once m is gone.
TSchData& Schema(TModelBuilder& m, std::string_view name, std::string_view owner = {}) {
  auto s = std::make_unique<TSchData>(&m.Objs());
  s->SetObjName(name);
  s->OwnName = owner;
  return m.Add(std::move(s));
}

TEST(SchemaTest, WritesCreateAndDrop) {
  struct Case {
    TDatabaseType Db;
    const char* Owner;
    const char* Create;
  };
  const Case cases[] = {
      {TDatabaseType::dbMSSQL, "BOB", "CREATE SCHEMA SALES AUTHORIZATION BOB"},
      {TDatabaseType::dbMSSQL, "SALES", "CREATE SCHEMA SALES"},  // owned by itself: no clause
      {TDatabaseType::dbMSSQL, "", "CREATE SCHEMA SALES"},
      {TDatabaseType::dbPostgreSQL, "bob", "CREATE SCHEMA \"SALES\""},  // AUTHORIZATION is MS SQL's only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Create);
    TModelBuilder m(c.Db);
    TSchData& s = Schema(m, "SALES", c.Owner);
    EXPECT_EQ(s.Def(), c.Create);
    // QuoteIdent builds the expected name because PostgreSQL quotes the upper-case SALES while MS
    // SQL writes it bare.
    EXPECT_EQ(s.DropDef(), "DROP SCHEMA " + s.QuoteIdent("SALES"));
    EXPECT_EQ(s.ObjType, TDbObject::dboSchema);
    EXPECT_EQ(m.Objs().GetSchema("SALES"), &s);
  }
}

}  // namespace
}  // namespace qln::test
