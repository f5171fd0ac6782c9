// Firebird scripts of the kind people keep in version control, which make
// objects and later change or drop them, against the database isql-fb builds
// from them: the script's model and the database's catalogue are one schema,
// either way round. A drop or revoke the script reader passed over left the
// object in the script's model, and the update script then dropped, or
// failed to make, what the database did or did not have.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "access/bridges.h"
#include "access/fib/isql_database.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/ib_db_extract.h"
#include "access/readers/model_compare.h"
#include "access/readers/reader_test_support.h"
#include "core/extract/db_structure.h"

namespace qln {
namespace {

// One migration case: a script that makes objects and then alters or drops them. The same text is
// run by isql-fb to build a database and read by the script reader to build a model, so each entry
// must be valid for both.
struct TMigration {
  // Becomes the last part of the gtest name and part of the names of the case's files, so it must
  // be unique in the table and hold only letters, digits or underscores.
  const char* Name;
  const char* Script;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of TMigration.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const TMigration& c, std::ostream* os) {
  *os << c.Name;
}

// Statement order matters, since Firebird refuses to drop what is still in use: in DroppedObjects
// P_GONE goes before S_GONE, which its body uses, and column CODE before D_CODE, its domain.
// IX_GONE and T_GONE have no DROP of their own; they must go with table GONE, which is then made
// again with one plain column, so that anything left over would hang on the new table. In
// AlteredColumns QTY is set NOT NULL and then released, so it must end nullable. SET TERM
// surrounds the bodies because they contain semicolons.
const TMigration kMigrations[] = {
    {"DroppedObjects",
     "CREATE DOMAIN D_CODE VARCHAR(10);\n"
     "CREATE EXCEPTION E_GONE 'gone';\n"
     "CREATE SEQUENCE S_GONE;\n"
     "CREATE TABLE KEEP (ID INTEGER NOT NULL PRIMARY KEY, CODE D_CODE);\n"
     "CREATE TABLE GONE (ID INTEGER NOT NULL PRIMARY KEY, K INTEGER REFERENCES KEEP (ID),\n"
     "  N INTEGER CHECK (N > 0), CONSTRAINT U_GONE UNIQUE (N));\n"
     "CREATE INDEX IX_GONE ON GONE (K, N);\n"
     "CREATE VIEW V_GONE AS SELECT ID FROM GONE;\n"
     "SET TERM ^ ;\n"
     "CREATE TRIGGER T_GONE FOR GONE BEFORE INSERT AS BEGIN NEW.N = 1; END ^\n"
     "CREATE PROCEDURE P_GONE RETURNS (N INTEGER) AS BEGIN N = GEN_ID(S_GONE, 1); SUSPEND; END ^\n"
     "SET TERM ; ^\n"
     "GRANT SELECT ON GONE TO PUBLIC;\n"
     "GRANT SELECT ON V_GONE TO USER READER;\n"
     "GRANT EXECUTE ON PROCEDURE P_GONE TO READER;\n"
     "GRANT SELECT ON KEEP TO PROCEDURE P_GONE;\n"
     "COMMENT ON TABLE GONE IS 'made and dropped';\n"
     "DROP VIEW V_GONE;\n"
     "DROP PROCEDURE P_GONE;\n"
     "DROP TABLE GONE;\n"
     "DROP SEQUENCE S_GONE;\n"
     "DROP EXCEPTION E_GONE;\n"
     "ALTER TABLE KEEP DROP CODE;\n"
     "DROP DOMAIN D_CODE;\n"
     "CREATE TABLE GONE (ID INTEGER);\n"},
    {"Recreated",
     "CREATE TABLE KEEP (ID INTEGER NOT NULL PRIMARY KEY);\n"
     "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, K INTEGER REFERENCES KEEP (ID), N INTEGER);\n"
     "CREATE INDEX IX_T ON T (N);\n"
     "CREATE EXCEPTION E 'one';\n"
     "CREATE SEQUENCE S;\n"
     "CREATE VIEW V AS SELECT ID FROM KEEP;\n"
     "SET TERM ^ ;\n"
     "CREATE PROCEDURE P RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END ^\n"
     "SET TERM ; ^\n"
     "GRANT SELECT ON T TO PUBLIC;\n"
     "GRANT EXECUTE ON PROCEDURE P TO READER;\n"
     "GRANT SELECT ON KEEP TO PROCEDURE P;\n"
     "GRANT SELECT ON V TO READER;\n"
     "COMMENT ON TABLE T IS 'made again';\n"
     "COMMIT;\n"
     "RECREATE TABLE T (ID INTEGER NOT NULL, NOTE VARCHAR(20));\n"
     "RECREATE EXCEPTION E 'two';\n"
     "RECREATE SEQUENCE S;\n"
     "RECREATE GENERATOR G;\n"
     "RECREATE VIEW V AS SELECT ID, ID AS TWICE FROM KEEP;\n"
     "SET TERM ^ ;\n"
     "RECREATE PROCEDURE P RETURNS (N INTEGER) AS BEGIN N = 2; SUSPEND; END ^\n"
     "RECREATE TRIGGER TR_T FOR T BEFORE INSERT AS BEGIN NEW.NOTE = 'x'; END ^\n"
     "SET TERM ; ^\n"},
    {"DroppedColumnsAndKeys",
     "CREATE TABLE PARENT (ID INTEGER NOT NULL, CODE INTEGER NOT NULL, NOTE VARCHAR(20), OLD INTEGER,\n"
     "  CONSTRAINT PK_PARENT PRIMARY KEY (ID), CONSTRAINT U_CODE UNIQUE (CODE), CHECK (OLD > 0));\n"
     "CREATE TABLE CHILD (ID INTEGER NOT NULL, PARENT_ID INTEGER, OTHER_ID INTEGER,\n"
     "  CONSTRAINT FK_PARENT FOREIGN KEY (PARENT_ID) REFERENCES PARENT (ID),\n"
     "  CONSTRAINT FK_OTHER FOREIGN KEY (OTHER_ID) REFERENCES PARENT (ID));\n"
     "CREATE INDEX IX_NOTE ON PARENT (NOTE);\n"
     "ALTER TABLE CHILD DROP CONSTRAINT FK_PARENT;\n"
     "ALTER TABLE CHILD DROP OTHER_ID, ADD EXTRA VARCHAR(5);\n"
     "ALTER TABLE PARENT DROP OLD;\n"
     "ALTER TABLE PARENT DROP CONSTRAINT U_CODE;\n"
     "DROP INDEX IX_NOTE;\n"
     "ALTER TABLE PARENT DROP NOTE;\n"
     "ALTER TABLE PARENT ADD NOTE INTEGER;\n"},
    {"AlteredColumns",
     "CREATE DOMAIN D_NAME VARCHAR(40);\n"
     "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10) CHARACTER SET UTF8 COLLATE "
     "UNICODE_CI,\n"
     "  CODE CHAR(3), QTY INTEGER DEFAULT 5, PRICE NUMERIC(9, 2), NOTE VARCHAR(20), OLD_NAME VARCHAR(30),\n"
     "  DOUBLED COMPUTED BY (QTY * 2));\n"
     "CREATE INDEX IX_CODE ON T (CODE, QTY);\n"
     "ALTER TABLE T DROP NOTE;\n"
     "ALTER TABLE T ALTER COLUMN NAME TYPE VARCHAR(30), ALTER CODE TO CODE3;\n"
     "ALTER TABLE T ALTER COLUMN QTY DROP DEFAULT, ALTER COLUMN PRICE SET DEFAULT 0;\n"
     "ALTER TABLE T ALTER COLUMN PRICE TYPE NUMERIC(15, 2), ALTER COLUMN PRICE SET NOT NULL;\n"
     "ALTER TABLE T ALTER COLUMN OLD_NAME TYPE D_NAME;\n"
     "ALTER TABLE T ALTER COLUMN DOUBLED COMPUTED BY (QTY * 3);\n"
     "ALTER TABLE T ALTER COLUMN PRICE POSITION 2, ALTER COLUMN ID POSITION 99;\n"
     "ALTER TABLE T ALTER COLUMN QTY SET NOT NULL, ALTER COLUMN CODE3 SET NOT NULL;\n"
     "ALTER TABLE T ALTER COLUMN QTY DROP NOT NULL;\n"},
    {"AlteredDomains",
     "CREATE DOMAIN D_CODE VARCHAR(10) DEFAULT 'a' CHECK (VALUE > '');\n"
     "CREATE DOMAIN D_QTY INTEGER DEFAULT 1;\n"
     "CREATE DOMAIN D_OLD SMALLINT NOT NULL;\n"
     "CREATE TABLE T (CODE D_CODE, QTY D_QTY, OLD D_OLD);\n"
     "ALTER DOMAIN D_CODE TYPE VARCHAR(20);\n"
     "ALTER DOMAIN D_CODE SET DEFAULT 'b';\n"
     "ALTER DOMAIN D_CODE DROP CONSTRAINT ADD CHECK (VALUE <> 'x');\n"
     "ALTER DOMAIN D_QTY SET NOT NULL;\n"
     "ALTER DOMAIN D_QTY DROP DEFAULT;\n"
     "ALTER DOMAIN D_OLD DROP NOT NULL;\n"
     "ALTER DOMAIN D_OLD TO D_NEW;\n"},
    {"Revoked",
     "CREATE TABLE T1 (A INTEGER, B INTEGER, C INTEGER);\n"
     "CREATE TABLE T2 (A INTEGER);\n"
     "CREATE ROLE R_READ;\n"
     "CREATE ROLE R_GONE;\n"
     "GRANT SELECT, INSERT, UPDATE (A, B) ON T1 TO U1 WITH GRANT OPTION;\n"
     "GRANT UPDATE ON T1 TO U2;\n"
     "GRANT UPDATE (A, C) ON T1 TO U3;\n"
     "GRANT SELECT ON T2 TO U1, U2, R_READ;\n"
     "GRANT R_READ TO U4 WITH ADMIN OPTION;\n"
     "GRANT R_READ TO U5;\n"
     "GRANT R_GONE TO U5;\n"
     "GRANT SELECT ON T1 TO R_GONE;\n"
     "REVOKE UPDATE (A) ON T1 FROM U1;\n"
     "REVOKE GRANT OPTION FOR INSERT ON T1 FROM U1;\n"
     "REVOKE UPDATE ON T1 FROM U2;\n"
     "REVOKE UPDATE ON T1 FROM U3;\n"
     "REVOKE SELECT ON T2 FROM U2, R_READ;\n"
     "REVOKE ADMIN OPTION FOR R_READ FROM U4;\n"
     "REVOKE R_READ FROM U5;\n"
     "DROP ROLE R_GONE;\n"
     "GRANT SELECT ON T2 TO U6;\n"
     "REVOKE ALL ON ALL FROM U6;\n"},
    // CREATE OR ALTER and ALTER of views, exceptions, procedures, triggers and
    // functions, and the states of indexes, triggers, sequences and identities.
    {"CreateOrAlterAndStates",
     "CREATE TABLE T (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, NAME VARCHAR(20), QTY INTEGER);\n"
     "CREATE DESCENDING INDEX IX_QTY ON T (QTY);\n"
     "ALTER INDEX IX_QTY INACTIVE;\n"
     "CREATE SEQUENCE S;\n"
     "ALTER SEQUENCE S RESTART WITH 10;\n"
     "CREATE OR ALTER VIEW V AS SELECT ID FROM T;\n"
     "CREATE OR ALTER VIEW V AS SELECT ID, NAME FROM T;\n"
     "ALTER VIEW V AS SELECT ID, NAME, QTY FROM T;\n"
     "CREATE EXCEPTION E 'one';\n"
     "CREATE OR ALTER EXCEPTION E 'two';\n"
     "ALTER EXCEPTION E 'three';\n"
     "SET TERM ^ ;\n"
     "CREATE OR ALTER PROCEDURE P RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END ^\n"
     "ALTER PROCEDURE P RETURNS (N INTEGER, M INTEGER) AS BEGIN N = 2; M = 3; SUSPEND; END ^\n"
     "CREATE OR ALTER TRIGGER TR FOR T BEFORE INSERT AS BEGIN NEW.QTY = 1; END ^\n"
     "CREATE OR ALTER FUNCTION F (A INTEGER) RETURNS INTEGER AS BEGIN RETURN A; END ^\n"
     "ALTER FUNCTION F (A INTEGER) RETURNS INTEGER AS BEGIN RETURN A + 1; END ^\n"
     "SET TERM ; ^\n"
     "ALTER TRIGGER TR INACTIVE POSITION 5;\n"
     "ALTER TABLE T ADD CONSTRAINT UQ_NAME UNIQUE (NAME);\n"
     "ALTER TABLE T ADD NOTE VARCHAR(10) DEFAULT 'x' NOT NULL;\n"
     "ALTER TABLE T DROP CONSTRAINT UQ_NAME;\n"
     "COMMENT ON COLUMN T.NAME IS 'the name';\n"
     "COMMENT ON VIEW V IS 'the view';\n"
     "CREATE GLOBAL TEMPORARY TABLE GT (A INTEGER) ON COMMIT PRESERVE ROWS;\n"
     "ALTER TABLE T ALTER COLUMN ID RESTART WITH 100;\n"},
};

// Each entry of kMigrations runs as a test of its own with its own fixture object, so one failing
// script does not stop the others.
class IBMigrationLiveTest : public ::testing::TestWithParam<TMigration> {
 protected:
  // Runs once, before the first case, while SetUp runs before every case.
  static void SetUpTestSuite() { RegisterStandardBridges(); }
  // A fatal failure or a skip raised here keeps gtest from running the test body, so the body can
  // take isql-fb for granted.
  void SetUp() override {
    if (!test::IsqlInstalled()) {
      // FAIL returns from SetUp, so the skip below is reached only when live tests are not
      // required. A run that requires them thus cannot pass by skipping.
      if (testing_live::RequireLive()) FAIL() << "isql-fb is not installed";
      GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
    }
  }
};

// Writes the script to disk, lets isql-fb build a database from it, then points one reader at the
// database and the other at the same file and compares what they read.
TEST_P(IBMigrationLiveTest, TheScriptAndItsDatabaseAreOneSchema) {
  // The common stem of both files: the script gets .sql and the database .fdb.
  const std::string base = testing_live::FirebirdDir() + "/" + testing_live::UniqueName(GetParam().Name);
  const std::string script = base + ".sql";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before isql-fb opens it. Binary mode keeps the line ends as they are in the literal.
  std::ofstream(script, std::ios::binary) << GetParam().Script;
  // Declared before the readers, and so destroyed after them: the catalogue reader keeps working
  // through a pointer to this object's connection.
  test::TLiveDatabase db(base + ".fdb");
  // An empty result means the build succeeded; otherwise gtest prints the returned text and the
  // test ends here, as there is no database worth comparing.
  ASSERT_EQ(test::BuildDatabaseWithIsql(script, db.Path), "");

  // One holder for each reader, declared ahead of them so that the holders outlive the readers
  // given their addresses.
  TDBStructure catalogue_holder, script_holder;
  TIBDBExtract catalogue;
  catalogue.SetDBStructure(&catalogue_holder);
  catalogue.SetQLNConnection(&db.Conn);
  TIBScriptExtract script_reader;
  script_reader.SetDBStructure(&script_holder);
  // The very file isql-fb has just run, so a difference can only come from how the two sides
  // understood it.
  script_reader.SetScriptFileName(script);
  test::TTerminateGuard terminate_guard;
  // Compares twice with the roles exchanged. Were D_CODE still in the script's model after its
  // DROP, the script as master would ask for a CREATE DOMAIN and the catalogue as master for a
  // DROP DOMAIN. A statement counts as a change when it begins with CREATE, ALTER, DROP, RECREATE
  // or DECLARE.
  test::ExpectOneSchemaEitherWay(catalogue, script_reader);
  // Reached after a mismatch too, because the comparison reports with EXPECT, which records a
  // failure and carries on.
  std::filesystem::remove(script);
}

// A new entry in kMigrations becomes a test without further registration. The entry Revoked, for
// instance, runs as Scripts/IBMigrationLiveTest.TheScriptAndItsDatabaseAreOneSchema/Revoked.
INSTANTIATE_TEST_SUITE_P(Scripts, IBMigrationLiveTest, ::testing::ValuesIn(kMigrations),
                         [](const ::testing::TestParamInfo<TMigration>& info) { return info.param.Name; });

}  // namespace
}  // namespace qln
