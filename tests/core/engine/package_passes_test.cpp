// Oracle packages through whole comparisons.
#include "core/engine/package_passes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "core/engine/scripted_extract.h"
#include "core/model/kind_builders.h"

namespace qln::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using enum TDatabaseType;

constexpr const char* kSpec1 = "AS\r\n  PROCEDURE RUN;\r\nEND;";
constexpr const char* kSpec2 = "AS\r\n  PROCEDURE RUN;\r\n  PROCEDURE STOP;\r\nEND;";
constexpr const char* kBody1 = "AS\r\n  PROCEDURE RUN IS BEGIN NULL; END;\r\nEND;";

// An Oracle engine whose script holds no header: the target is read without
// a user name, which the header would name.
class TOracleRig : public TEngineRig {
 public:
  TOracleRig() : TEngineRig(dbOracle) {}
  void Sides(std::function<void(TObjs&)> master, std::function<void(TObjs&)> target) {
    Master.Fill = std::move(master);
    Target.Fill = [target](TObjs& m) {
      target(m);
      m.ConnectionOptions().UserName.clear();
    };
    Engine.ExtractAndCompareDatabases();
  }
};

TEST(PackagePassesTest, ChangedPackageIsReplacedHeaderAndBody) {
  TOracleRig rig;
  rig.Sides([](TObjs& m) { AddPackage(m, "P", kSpec2, kBody1); },
            [](TObjs& m) { AddPackage(m, "P", kSpec1, kBody1); });
  EXPECT_THAT(
      rig.Dump(),
      ElementsAre("stComment|/* Alter package... */",
                  "stStatement|CREATE OR REPLACE PACKAGE P|AS|  PROCEDURE RUN;|  PROCEDURE STOP;|END;",
                  "stStatement|CREATE OR REPLACE PACKAGE BODY P|AS|  PROCEDURE RUN IS BEGIN NULL; END;|END;",
                  "stComment|"));
  for (int i : {1, 2}) {
    EXPECT_EQ(rig.Exec.GetStatement(i)->ObjType, TDbObject::dboPackage);
    EXPECT_EQ(rig.Exec.GetStatement(i)->Operation, TDbOperation::odbCreate);
  }
}

TEST(PackagePassesTest, BodyTheMasterLacksIsDropped) {
  TOracleRig rig;
  rig.Sides([](TObjs& m) { AddPackage(m, "P", kSpec1); },
            [](TObjs& m) { AddPackage(m, "P", kSpec1, kBody1); });
  EXPECT_THAT(rig.Statements(),
              ElementsAre("CREATE OR REPLACE PACKAGE P\nAS\n  PROCEDURE RUN;\nEND;", "DROP PACKAGE BODY P"));
}

TEST(PackagePassesTest, NewAndOldPackages) {
  TOracleRig rig;
  rig.Sides(
      [](TObjs& m) {
        AddPackage(m, "KEEP", kSpec1, kBody1);
        AddPackage(m, "NEW", kSpec1, kBody1);
      },
      [](TObjs& m) {
        AddPackage(m, "KEEP", kSpec1, kBody1);
        AddPackage(m, "OLD", kSpec1);
      });
  // Drops come first; a package on both sides with equal texts is left alone.
  EXPECT_THAT(
      rig.Statements(),
      ElementsAre("DROP PACKAGE OLD", "CREATE OR REPLACE PACKAGE NEW\nAS\n  PROCEDURE RUN;\nEND;",
                  "CREATE OR REPLACE PACKAGE BODY NEW\nAS\n  PROCEDURE RUN IS BEGIN NULL; END;\nEND;"));

  // The same packages on both sides write nothing, not even a header.
  TOracleRig same;
  const auto keep = [](TObjs& m) { AddPackage(m, "KEEP", kSpec1, kBody1); };
  same.Sides(keep, keep);
  EXPECT_THAT(same.Dump(), IsEmpty());
}

}  // namespace
}  // namespace qln::test
