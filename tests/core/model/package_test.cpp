/*
 * Checks the texts an Oracle package writes for creating and dropping its header and its body. Def
 * joins the two parts, and BodyDef, HeaderDef and the drop texts give the single ones. The helper
 * files a package with a header only, and tests then set the body on the returned reference.
 */
#include "core/model/package.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/model/model_builder.h"

namespace qln::test {
namespace {

TPkgData& Package(TModelBuilder& m, std::string_view name) {
  auto p = std::make_unique<TPkgData>(&m.Objs());
  p->SetObjName(name);
  p->HeaderBody = "AS\r\n  PROCEDURE RUN;\r\nEND;";
  return m.Add(std::move(p));
}

TEST(PackageTest, WritesTheHeaderAndTheBody) {
  TModelBuilder m(TDatabaseType::dbOracle);
  TPkgData& p = Package(m, "P");
  // With no body set, Def ends after the header and writes no slash.
  EXPECT_EQ(p.Def(), "CREATE OR REPLACE PACKAGE P\r\nAS\r\n  PROCEDURE RUN;\r\nEND;");
  p.Body = "AS\r\n  PROCEDURE RUN IS BEGIN NULL; END;\r\nEND;";
  // The slash on a line of its own ends the header statement, so the body can follow as a second
  // one.
  EXPECT_EQ(p.Def(),
            "CREATE OR REPLACE PACKAGE P\r\nAS\r\n  PROCEDURE RUN;\r\nEND;\r\n/\r\n\r\n"
            "CREATE OR REPLACE PACKAGE BODY P\r\nAS\r\n  PROCEDURE RUN IS BEGIN NULL; END;\r\nEND;");
  EXPECT_EQ(p.BodyDef(),
            "CREATE OR REPLACE PACKAGE BODY P\r\nAS\r\n  PROCEDURE RUN IS BEGIN NULL; END;\r\nEND;");
  EXPECT_EQ(p.DropDef(), "DROP PACKAGE P");
  EXPECT_EQ(p.DropBodyDef(), "DROP PACKAGE BODY P");
}

// Unquoted, a lower-case name would name another package.
TEST(PackageTest, QuotesANameTheServerWouldFold) {
  TModelBuilder m(TDatabaseType::dbOracle);
  TPkgData& p = Package(m, "pkg");
  EXPECT_EQ(p.HeaderDef(), "CREATE OR REPLACE PACKAGE \"pkg\"\r\nAS\r\n  PROCEDURE RUN;\r\nEND;");
  EXPECT_EQ(p.DropDef(), "DROP PACKAGE \"pkg\"");
}

}  // namespace
}  // namespace qln::test
