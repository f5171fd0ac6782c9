// A Firebird schema written by hand, the database isql-fb builds from it and
// isql-fb's extract of that database are one schema: the script's model, the
// catalogue's and the extract's compare equal, each way round, and the update
// script between any two of them changes nothing. This is the comparison
// users make most (a schema file kept in version control against a database
// or its dump); each case holds what the server rewrites or names itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "access/bridges.h"
#include "access/fib/live_database.h"
#include "access/live_env.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/ib_db_extract.h"
#include "access/readers/model_compare.h"
#include "core/extract/db_structure.h"

namespace qln {
namespace {

struct TSchemaCase {
  const char* Name;
  const char* Script;  // after SET SQL DIALECT 3
};

void PrintTo(const TSchemaCase& c, std::ostream* os) {
  *os << c.Name;
}

const TSchemaCase kCases[] = {
    // The server names an unnamed key or check INTEG_n and stores a check's
    // text from CHECK on; a column-level key or check is a table's.
    {"UnnamedChecksAndKeys",
     "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10) NOT NULL UNIQUE,\n"
     "  QTY INTEGER CHECK (QTY > 0), NAME VARCHAR(20),\n"
     "  CHECK (NAME <> CODE), UNIQUE (NAME, QTY));\n"},
    // The server gives a computed column a type of its own and isql's extract
    // declares it COMPUTED BY (NULL) first, its expression later by ALTER.
    {"ComputedColumns",
     "CREATE TABLE T (A INTEGER, B NUMERIC(10, 2), C VARCHAR(5),\n"
     "  TOTAL COMPUTED BY (A * B), LABEL COMPUTED BY (C || '-' || A));\n"},
    // A column keeps its domain's default without repeating it; one of its own
    // overrides it.
    {"DomainWithADefault",
     "CREATE DOMAIN D_NOTE AS VARCHAR(20) DEFAULT 'none';\n"
     "CREATE DOMAIN D_QTY AS INTEGER DEFAULT 1 CHECK (VALUE >= 0);\n"
     "CREATE TABLE T (N D_NOTE, M D_NOTE DEFAULT 'own', Q D_QTY);\n"},
    // A key's column on a NOT NULL domain needs no NOT NULL of its own.
    {"NotNullDomain",
     "CREATE DOMAIN D_ID AS INTEGER NOT NULL;\n"
     "CREATE TABLE T (ID D_ID, PARENT D_ID, CONSTRAINT PK_T PRIMARY KEY (ID));\n"},
    {"GeneratorsWithAStartValue",
     "CREATE GENERATOR G_PLAIN;\n"
     "CREATE SEQUENCE S_FROM START WITH 50;\n"
     "CREATE SEQUENCE S_STEP START WITH 10 INCREMENT BY 5;\n"},
    // The server keeps a view's select as written and lists its columns.
    {"Views",
     "CREATE TABLE T (A INTEGER, B VARCHAR(10));\n"
     "CREATE VIEW V_ALL AS SELECT A, B FROM T;\n"
     "CREATE VIEW V_NAMED (X, Y) AS SELECT A, B FROM T WHERE A > 0 WITH CHECK OPTION;\n"},
    {"Procedures",
     "CREATE TABLE T (A INTEGER);\n"
     "SET TERM ^ ;\n"
     "CREATE PROCEDURE P_COUNT (LIMIT_A INTEGER = 10) RETURNS (N INTEGER) AS\n"
     "BEGIN\n"
     "  SELECT COUNT(*) FROM T WHERE A < :LIMIT_A INTO :N;\n"
     "  SUSPEND;\n"
     "END^\n"
     "SET TERM ; ^\n"},
    {"Triggers",
     "CREATE GENERATOR G_T;\n"
     "CREATE TABLE T (ID INTEGER, CHANGED TIMESTAMP);\n"
     "SET TERM ^ ;\n"
     "CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS\n"
     "BEGIN\n"
     "  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_T, 1);\n"
     "END^\n"
     "CREATE TRIGGER T_BIU FOR T BEFORE INSERT OR UPDATE POSITION 5 AS\n"
     "BEGIN\n"
     "  NEW.CHANGED = CURRENT_TIMESTAMP;\n"
     "END^\n"
     "SET TERM ; ^\n"},
    {"Indexes",
     "CREATE TABLE T (A INTEGER, B VARCHAR(10));\n"
     "CREATE DESCENDING INDEX IX_T_A ON T (A);\n"
     "CREATE UNIQUE INDEX IX_T_AB ON T (A, B);\n"
     "CREATE INDEX IX_T_UPPER ON T COMPUTED BY (UPPER(B));\n"},
    // The server names an unnamed foreign key and keeps its rules.
    {"ForeignKeys",
     "CREATE TABLE P (ID INTEGER NOT NULL PRIMARY KEY);\n"
     "CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, P_ID INTEGER, Q_ID INTEGER,\n"
     "  FOREIGN KEY (P_ID) REFERENCES P (ID) ON DELETE CASCADE,\n"
     "  CONSTRAINT FK_C_Q FOREIGN KEY (Q_ID) REFERENCES P ON UPDATE CASCADE ON DELETE SET NULL);\n"},
    {"ExceptionsAndDescriptions",
     "CREATE EXCEPTION E_LATE 'Too late';\n"
     "CREATE TABLE T (A INTEGER);\n"
     "COMMENT ON TABLE T IS 'The table';\n"
     "COMMENT ON COLUMN T.A IS 'The column';\n"},
};

// The compare options of a first run of the program: character sets and
// column positions count.
void ProgramCompareOptions(TQuillon& aEngine) {
  TIBCompareOptions& options = aEngine.IBServerOptions().IBCompareOptions();
  options.DbCharsetCompare = options.FldCharsetCompare = options.UpdateFieldPosition = true;
}

class IbSchemaScriptLiveTest : public ::testing::TestWithParam<TSchemaCase> {
 protected:
  static void SetUpTestSuite() { RegisterStandardBridges(); }
  void SetUp() override {
    if (!test::IsqlInstalled()) {
      if (testing_live::RequireLive()) FAIL() << "isql-fb is not installed";
      GTEST_SKIP() << "isql-fb is not installed (firebird3.0-utils)";
    }
    if (!test::IBScriptParserBuiltIn()) GTEST_SKIP() << "the Firebird script parser is not built in";
  }
  std::string File(const std::string& suffix) const {
    return testing_live::FirebirdDir() + "/" + testing_live::CurrentTestDatabaseName() + suffix;
  }
};

TEST_P(IbSchemaScriptLiveTest, ScriptDatabaseAndExtractAreOneSchema) {
  const std::string script = File(".sql"), extract = File("_extract.sql");
  std::ofstream(script, std::ios::binary) << "SET SQL DIALECT 3;\n" << GetParam().Script;
  test::TLiveDatabase db(File(".fdb"));
  ASSERT_EQ(test::BuildDatabaseWithIsql(script, db.Path), "");
  std::string extracted;
  ASSERT_TRUE(test::IsqlExtract(db.Path, extracted)) << extracted;
  std::ofstream(extract, std::ios::binary) << extracted;

  TDBStructure catalogue_model;
  TIBDBExtract catalogue;
  catalogue.SetDBStructure(&catalogue_model);
  catalogue.SetQLNConnection(&db.Conn);
  TIBScriptExtract by_hand, by_isql;
  const auto Expect = [](TCustomExtract& first, TCustomExtract& second) {
    test::ExpectOneSchemaEitherWay(first, second, TDatabaseType::dbInterBase, test::kNewestServerVersion,
                                   ProgramCompareOptions);
  };
  by_hand.SetScriptFileName(script);
  by_isql.SetScriptFileName(extract);
  {
    SCOPED_TRACE("the script and the database");
    Expect(catalogue, by_hand);
  }
  {
    SCOPED_TRACE("the extract and the database");
    Expect(catalogue, by_isql);
  }
  {
    SCOPED_TRACE("the script and the extract");
    Expect(by_isql, by_hand);
  }
  std::filesystem::remove(script);
  std::filesystem::remove(extract);
}

INSTANTIATE_TEST_SUITE_P(HandWritten, IbSchemaScriptLiveTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TSchemaCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace qln
