// The SQL Server catalogue reader through the two bridges that reach a SQL
// Server (ADO on unixODBC with the FreeTDS driver, ZEOS on FreeTDS's own
// library) where no server listens: the read ends with False and one error
// naming the connection that failed, and the model stays empty.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "access/readers/mssql_db_extract.h"
#include "access/readers/unreachable_server.h"
#include "core/model/objs.h"
#include "core/options/mssql_options.h"

namespace qln {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(MSSQLDBExtractConnection, AReadWithoutAServerEndsWithFalseAndOneErrorNamingTheDatabase) {
  for (const TconnectionType type : {TconnectionType::cnADO, TconnectionType::cnZEOS}) {
    SCOPED_TRACE(static_cast<int>(type));
    test::TUnreachableRead run(TDatabaseType::dbMSSQL, type);
    run.holder.Metadata()->MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2008;
    TMSSQLDBExtract reader;
    EXPECT_FALSE(run.Run(reader));
    EXPECT_THAT(
        run.errors,
        ElementsAre(HasSubstr("TMSSQLDBExtract.ExtractDatabase(): Cannot connect to database \"shop\".")));
    // Nothing was asked of the catalogue.
    EXPECT_TRUE(run.log.empty()) << run.log.front();
    EXPECT_EQ(run.holder.Metadata()->Tbl.Count(), 0);
    EXPECT_FALSE(run.conn.Connected());
  }
}

}  // namespace
}  // namespace qln
