// The ASE catalogue reader as a new user meets it: an ASE alias through ADO
// (unixODBC with the FreeTDS driver, TDS 5.0) to a host where no server
// listens. The read ends at once with False and FreeTDS's reason, and the
// password appears in no message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "access/readers/ase_db_extract.h"
#include "access/readers/unreachable_server.h"
#include "core/model/objs.h"

namespace qln {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(ASEDBExtractConnection, AReadWithoutAServerFailsAtOnceWithFreeTDSsReason) {
  test::TUnreachableRead run(TDatabaseType::dbSybaseASE, TconnectionType::cnADO);
  TASEDBExtract reader;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(run.Run(reader));
  // A guard against a hang on the refused port, not a measure of speed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  EXPECT_THAT(
      run.errors,
      ElementsAre(AllOf(HasSubstr("TASEDBExtract.ExtractDatabase(): Cannot connect to database \"shop\"."),
                        HasSubstr("Unable to connect"))));
  for (const std::string& line : run.errors)
    EXPECT_THAT(line, Not(HasSubstr(test::TUnreachableRead::kPassword)));
  for (const std::string& line : run.log)
    EXPECT_THAT(line, Not(HasSubstr(test::TUnreachableRead::kPassword)));
  EXPECT_TRUE(run.log.empty()) << run.log.front();
  EXPECT_EQ(run.holder.Metadata()->Tbl.Count(), 0);
  EXPECT_FALSE(run.conn.Connected());
}

}  // namespace
}  // namespace qln
