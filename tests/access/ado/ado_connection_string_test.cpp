/*
 * Pins down the exact text of the connection strings built from separate settings and of the ODBC
 * strings translated from ADO ones. One test runs a table of dialects through the builder; the
 * next passes built strings on to the ODBC translator and the password masker, so the three have
 * to agree on quoting. The remaining tests give the translator and the attribute writers
 * hand-written input. Most comparisons take the whole string, so attribute order and the closing
 * semicolon count too.
 */
#include "access/ado/ado_connection_string.h"

#include <gtest/gtest.h>

#include "access/connection/sql_text.h"

namespace qln {
namespace {

using enum TDatabaseType;
using enum TQLNProtocol;

// The fields before Expected stand in the order of the builder's parameters. Port 0 means that
// none was given: the dbDB2 row with 0 gets "db2h:50000", the one with 50001 keeps its own number.
struct BuildCase {
  TDatabaseType Db;
  std::string Host, Database, User, Password;
  bool WinAuth, Mask;
  int Port;
  TQLNProtocol Protocol;
  std::string Expected;
};

TEST(BuildADOConnectionStringTest, ProviderAndCredentialsByDialect) {
  // Several rows differ in one setting to show a choice. WinAuth drops the given sa and pw in
  // favour of SSPI. An empty password is left out for dbDB2 but written as "" for dbSybaseASE. For
  // dbSybaseASA a plain name becomes DBN and a file path DBF. Without a host, dbOracle uses the
  // database name as Data Source. For dbCustomOLEDB the database field is already the full string
  // and comes back unchanged, without u and p.
  const BuildCase cases[] = {
      {dbMSSQL, "SRV", "Sales", "sa", "pw", false, false, 0, ptTCP,
       "Provider=SQLOLEDB;Initial Catalog=Sales;Data Source=SRV;Network Library=DBMSSOCN;Persist Security "
       "Info=True;User ID=sa;Password=pw;"},
      {dbMSSQL, "SRV", "Sales", "sa", "pw", true, false, 0, ptTCP,
       "Provider=SQLOLEDB;Initial Catalog=Sales;Data Source=SRV;Network Library=DBMSSOCN;Integrated "
       "Security=SSPI;Persist Security Info=False;"},
      {dbMSSQL, "", "", "sa", "pw", false, true, 0, ptLocal,
       "Provider=SQLOLEDB;Initial Catalog=;Data Source=;Persist Security Info=True;User "
       "ID=sa;Password=*******;"},
      {dbDB2, "db2h", "SAMPLE", "u", "", false, false, 0, ptTCP,
       "Provider=IBMDADB2;Location=db2h:50000;Persist Security Info=True;Data Source=SAMPLE;User ID=u;"},
      {dbDB2, "db2h", "", "", "", false, false, 50001, ptTCP,
       "Provider=IBMDADB2;Location=db2h:50001;Persist Security Info=True;"},
      {dbSybaseASA, "", "demo", "", "", false, false, 0, ptTCP, "Provider=ASAProv;DBN=demo;"},
      {dbSybaseASA, "asa1", R"(C:\data\demo.db)", "", "", false, false, 0, ptTCP,
       R"(Provider=ASAProv;Extended Properties="ServerName=asa1";DBF=C:\data\demo.db;)"},
      {dbSybaseASE, "ase", "pubs2", "sa", "", false, false, 5000, ptTCP,
       "Provider=Sybase.ASEOLEDBProvider;Server Name=ase,5000;Initial Catalog=pubs2;Optimize Prepare=Partial;"
       "Select Method=Direct;Raise Error Behavior=MS Compatible;Print Statement Behavior=MS Compatible;"
       "Extended ErrorInfo=FALSE;Stored Proc Row Count=Last Statement Only;User ID=sa;Password=\"\";"},
      {dbOracle, "orcl", "HR", "scott", "tiger", false, false, 0, ptTCP,
       "Provider=OraOLEDB.Oracle;Data Source=orcl;User ID=scott;Password=tiger;"},
      {dbOracle, "", "HR", "", "", false, false, 0, ptTCP, "Provider=OraOLEDB.Oracle;Data Source=HR;"},
      {dbPostgreSQL, "pg", "db", "", "", false, false, 0, ptTCP,
       "Provider=PostgreSQL;Data Source=pg;Location=db;"},
      {dbPervasiveSQL, "pv", "DEMODATA", "", "", false, false, 0, ptTCP,
       "Provider=PervasiveOLEDB;Location=pv;Data Source=DEMODATA;Persist Security Info=False;"},
      {dbCustomOLEDB, "h", "Provider=X;Data Source=y", "u", "p", false, false, 0, ptTCP,
       "Provider=X;Data Source=y"},
      {dbMySQL, "h", "d", "u", "p", false, false, 0, ptTCP, "User ID=u;Password=p;"},
  };
  for (const auto& c : cases) {
    // All rows share one assertion, so the trace tells which of them failed.
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(BuildADOConnectionString(c.Db, c.Host, c.Database, c.User, c.Password, c.WinAuth, c.Mask,
                                       c.Port, c.Protocol),
              c.Expected);
  }
}

TEST(BuildADOConnectionStringTest, ValuesThatWouldBreakTheStringStayOneValue) {
  // A password holding ";" must neither be cut short nor add attributes: here it
  // would otherwise name an ODBC driver and have the whole string passed through.
  const std::string password = "x;Driver={MariaDB Unicode};a\"b";
  std::string ado =
      BuildADOConnectionString(dbPostgreSQL, "pg", "my db;x", "u", password, false, false, 0, ptTCP);
  // On the ADO side a value holding a semicolon is put in double quotes and a quote inside it is
  // doubled, so a"b ends as a""b. The plain values pg and u stay bare.
  EXPECT_EQ(ado,
            "Provider=PostgreSQL;Data Source=pg;Location=\"my db;x\";User ID=u;"
            "Password=\"x;Driver={MariaDB Unicode};a\"\"b\";");
  std::string error;
  // The ODBC side quotes by other rules: braces enclose the value and a closing brace inside is
  // doubled, while the quote of a"b is single again. The value must therefore be unquoted before
  // it is quoted anew. Port 5432 comes from the argument, as the ADO string has none.
  EXPECT_EQ(ADOToODBCConnectionString(ado, 5432, error),
            "Driver={PostgreSQL Unicode};Server=pg;Port=5432;Database={my db;x};Uid=u;"
            "Pwd={x;Driver={MariaDB Unicode}};a\"b};");
  // The mask has to replace everything up to the real end of the quoted value; stopping at the
  // first semicolon would leave "Driver={MariaDB Unicode}" and the rest of the password readable.
  EXPECT_EQ(MaskConnectionStringPassword(ado),
            "Provider=PostgreSQL;Data Source=pg;Location=\"my db;x\";User ID=u;Password=*******;");
  std::string tds = ADOToODBCConnectionString(
      BuildADOConnectionString(dbMSSQL, "SRV", "Sales", "sa", "Secret;1", false, false, 0, ptTCP), 0, error);
  EXPECT_NE(tds.find("PWD={Secret;1};"), std::string::npos) << tds;
}

TEST(ADOToODBCConnectionStringTest, KnownProvidersBecomeODBCStringsAndODBCPassesThrough) {
  std::string error;
  // Strings that already name a driver or a DSN come back untouched; the DSN one does not even
  // gain a closing semicolon.
  EXPECT_EQ(ADOToODBCConnectionString("Driver={MariaDB Unicode};Server=h;Uid=root;", 0, error),
            "Driver={MariaDB Unicode};Server=h;Uid=root;");
  EXPECT_EQ(ADOToODBCConnectionString("DSN=mydsn;UID=u", 0, error), "DSN=mydsn;UID=u");
  // "SRV,1444" is split into server and port, although the port argument is 0. The password is not
  // quoted here, so it ends at the first semicolon: p is kept and the stray "w}d" is dropped.
  EXPECT_EQ(
      ADOToODBCConnectionString(
          "Provider=SQLOLEDB;Initial Catalog=Sales;Data Source=SRV,1444;Persist Security Info=True;User "
          "ID=sa;Password=p;w}d;",
          0, error),
      "Driver={FreeTDS};Server=SRV;Port=1444;Database=Sales;UID=sa;PWD=p;TDS_Version=7.4;"
      "ClientCharset=UTF-8;");
  // The same kind of password in quotes survives whole: a;b} is enclosed in braces and its own
  // brace doubled, giving {a;b}}}.
  EXPECT_EQ(ADOToODBCConnectionString(
                "Provider=PostgreSQL;Data Source=pg;Location=db;User ID=u;Password=\"a;b}\";", 5433, error),
            "Driver={PostgreSQL Unicode};Server=pg;Port=5433;Database=db;Uid=u;Pwd={a;b}}};");
  EXPECT_EQ(ADOToODBCConnectionString("Provider=Sybase.ASEOLEDBProvider;Server Name=ase,5000;User ID=sa;", 0,
                                      error),
            "Driver={FreeTDS};Server=ase;Port=5000;UID=sa;TDS_Version=5.0;ClientCharset=UTF-8;");
  EXPECT_EQ(ADOToODBCConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/x.mdb", 0, error),
            "Driver={MDBTools};DBQ=/data/x.mdb;");
  // For these providers the result is an empty string and the reason is in error, so a caller has
  // to test for the empty result.
  for (const char* unavailable :
       {"Provider=OraOLEDB.Oracle;Data Source=orcl;", "Provider=IBMDADB2;Location=h:1;",
        "Provider=ASAProv;DBN=demo;", "Provider=PervasiveOLEDB;Location=pv;"}) {
    SCOPED_TRACE(unavailable);
    EXPECT_EQ(ADOToODBCConnectionString(unavailable, 0, error), "");
    EXPECT_NE(error.find("No ODBC driver for the provider"), std::string::npos);
  }
}

TEST(ODBCAttributeTest, BracesKeepSemicolonsAndBracesInsideTheValue) {
  // Braces are used when a value needs them, and a leading blank is enough; a plain value such as
  // sa is written bare.
  EXPECT_EQ(ODBCAttribute("PWD", "a;b}c"), "PWD={a;b}}c};");
  EXPECT_EQ(ODBCAttribute("PWD", " lead"), "PWD={ lead};");
  EXPECT_EQ(ODBCAttribute("UID", "sa"), "UID=sa;");
  // Port 0 turns into 1433 and the empty database name leaves its attribute out, so the
  // "Database=master" inside the password must not be taken for one.
  EXPECT_EQ(FreeTDSConnectionString(false, "h", 0, "", "sa", "x;Database=master"),
            "Driver={FreeTDS};Server=h;Port=1433;UID=sa;PWD={x;Database=master};TDS_Version=7.4;"
            "ClientCharset=UTF-8;");
}

}  // namespace
}  // namespace qln
