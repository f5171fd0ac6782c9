// The SQL Server catalogue reader through the two bridges that reach a SQL
// Server (ADO on unixODBC with the FreeTDS driver, ZEOS on FreeTDS's own
// library) where no server listens: the read ends with False and one error
// naming the connection that failed, and the model stays empty.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/connection/connection.h"
#include "access/readers/mssql_db_extract.h"
#include "core/extract/db_structure.h"
#include "core/model/objs.h"
#include "core/options/mssql_options.h"

namespace qln {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(MSSQLDBExtractConnection, AReadWithoutAServerEndsWithFalseAndOneErrorNamingTheDatabase) {
  RegisterStandardBridges();
  for (const TconnectionType type : {TconnectionType::cnADO, TconnectionType::cnZEOS}) {
    SCOPED_TRACE(static_cast<int>(type));
    TQLNConnection conn;
    conn.SetDatabaseType(TDatabaseType::dbMSSQL);
    conn.SetConnectionType(type);
    conn.ConnectionOptions().DatabaseName = "shop";
    conn.ConnectionOptions().HostName = "127.0.0.1";
    conn.ConnectionOptions().Port = 1;  // nothing listens there
    conn.ConnectionOptions().UserName = "sa";
    conn.ConnectionOptions().Password = "secret";
    TDBStructure holder;
    holder.Metadata()->MSSQLServerOptions().SQLServerVersion = TMSSQLServerVersionType::st_MSSQL2008;
    TMSSQLDBExtract reader;
    reader.SetQLNConnection(&conn);
    reader.SetDBStructure(&holder);
    std::vector<std::string> errors, log;
    reader.OnErrorMessage = [&errors](TObject*, const std::string& t) { errors.push_back(t); };
    reader.OnLogNextLine = [&log](TObject*, const std::string& t) { log.push_back(t); };
    EXPECT_FALSE(reader.ExtractDatabase());
    EXPECT_THAT(
        errors,
        ElementsAre(HasSubstr("TMSSQLDBExtract.ExtractDatabase(): Cannot connect to database \"shop\".")));
    // Nothing was asked of the catalogue.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(holder.Metadata()->Tbl.Count(), 0);
    EXPECT_FALSE(conn.Connected());
  }
}

}  // namespace
}  // namespace qln
