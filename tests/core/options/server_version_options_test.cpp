// The dialects whose server options carry only a version.
#include <gtest/gtest.h>

#include "core/options/db2_options.h"
#include "core/options/oracle_options.h"
#include "core/options/pg_options.h"

namespace qln {
namespace {

// Empty fixture: a typed suite needs a class template to instantiate once per row, and the test
// body reaches the row as TypeParam.
template <typename T>
class VersionOnlyOptions : public ::testing::Test {};

// Joins an options class with the version it starts with and the one to assign. A typed suite is
// parameterised by types alone, so the two values travel as template arguments and are read back
// as static constants.
template <typename T, auto Default, auto Other>
struct Row {
  using Options = T;
  static constexpr auto kDefault = Default;
  static constexpr auto kOther = Other;
};

using Rows = ::testing::Types<
    Row<TOracleServerOptions, TOracleServerVersionType::st_Oracle_10x,
        TOracleServerVersionType::st_Oracle_8x>,
    Row<TPGSQLServerOptions, TPGSQLServerVersionType::st_PostgreSQL_8x,
        TPGSQLServerVersionType::st_PostgreSQL_9x>,
    Row<TDB2ServerOptions, TDB2ServerVersionType::st_DB2_8x, TDB2ServerVersionType::st_DB2_8x>>;
TYPED_TEST_SUITE(VersionOnlyOptions, Rows);

TYPED_TEST(VersionOnlyOptions, DefaultClearAndAssign) {
  typename TypeParam::Options o;
  EXPECT_EQ(o.SQLServerVersion, TypeParam::kDefault);
  o.SQLServerVersion = TypeParam::kOther;
  typename TypeParam::Options copy;
  copy.Assign(o);
  EXPECT_EQ(copy.SQLServerVersion, TypeParam::kOther);
  o.Clear();
  EXPECT_EQ(o.SQLServerVersion, TypeParam::kDefault);
}

}  // namespace
}  // namespace qln
