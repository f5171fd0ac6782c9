// The MS Access reader on real Access files (Jackcess's test data beside the
// project): each read through a Jet provider string and through an MDBTools
// driver string, checked against what the files hold and against what the
// MDBTools ODBC driver lists of them; a missing and a damaged file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "access/ado/ado_bridge.h"
#include "access/ado/adox_catalog.h"
#include "access/bridges.h"
#include "access/connection/data_set.h"
#include "access/drivers/odbc_session.h"
#include "access/live_env.h"
#include "access/readers/oledb_db_extract.h"
#include "access/readers/reader_test_support.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/field.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/model/view.h"

namespace qln::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using enum TDBFieldType;

// Only joins the path and does not look at the disk; the tests check for the files themselves, by
// QLN_NEED_ACCESS_FILES, before they read one.
std::string AccessFile(const std::string& name) {
  return testing_live::CorpusDir() + "/access-jackcess/" + name;
}

// The files lie beside the project; without them the tests are skipped (and
// fail where live tests are required).
#define QLN_NEED_ACCESS_FILES()                                                           \
  do {                                                                                    \
    if (!std::filesystem::exists(AccessFile("indexTestV2003.mdb"))) {                     \
      if (testing_live::RequireLive()) FAIL() << "the Access files are missing";          \
      GTEST_SKIP() << "the Access files are missing: " << AccessFile("indexTestV2003.mdb"); \
    }                                                                                     \
  } while (0)

// The two ways a user names an Access file.
enum class TNaming { Provider, Driver };

// For "a.mdb", Provider gives "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb" and Driver
// gives "Driver={MDBTools};DBQ=a.mdb". Both must lead to the same model, which is why the fixture
// below runs its tests once with each.
std::string ConnectionString(TNaming naming, const std::string& file) {
  return naming == TNaming::Provider ? "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file
                                     : "Driver={MDBTools};DBQ=" + file;
}

// One read of one file, with the connection, the structure it fills and the reader kept together.
// The reader is given pointers to conn_ and holder_, and its handlers capture this, so an object
// must stay where it was built: hold it by unique_ptr or as a local, and build a new one for
// another file.
class TAccessRead {
 public:
  explicit TAccessRead(const std::string& aConnectionString) {
    RegisterStandardBridges();
    conn_.Name = "Access";
    conn_.SetDatabaseType(TDatabaseType::dbMSAccess);
    conn_.SetConnectionType(TconnectionType::cnADO);
    // The whole connection string goes in as the database name; no server, user or password is set
    // apart from it.
    conn_.ConnectionOptions().DatabaseName = aConnectionString;
    reader_.SetQLNConnection(&conn_);
    reader_.SetDBStructure(&holder_);
    reader_.OnLogNextLine = [this](TObject*, const std::string& t) { log_.push_back(t); };
    reader_.OnErrorMessage = [this](TObject*, const std::string& t) { errors_.push_back(t); };
    // Messages of the connection land in errors_ beside the reader's, so a file that cannot be
    // opened is seen there too. This must come after the reader's handler is set, since it takes
    // that handler over.
    conn_.OnErrorMessage = reader_.OnErrorMessage;
  }
  bool Read() { return reader_.ExtractDatabase(); }

  TObjs& Model() { return *holder_.Metadata(); }
  // Throws where the table is missing, so a test stops with the name in its message instead of
  // reading through a null pointer. The cast gives null both for no object and for one that is not
  // a TTblData.
  TTblData& Table(const std::string& name) {
    auto* t = dynamic_cast<TTblData*>(Model().GetTable(name));
    if (t == nullptr) throw std::runtime_error("no table " + name);
    return *t;
  }
  // Goes through Table, so a missing table is reported as such before the column is looked for.
  const TFldData& Field(const std::string& table, const std::string& name) {
    const TFldData* f = Table(table).FindFld(name);
    if (f == nullptr) throw std::runtime_error("no column " + table + "." + name);
    return *f;
  }
  // The keys and indexes of a table, as "name|sysname|columns|unique".
  std::vector<std::string> Keys(const std::string& table) {
    // Walks the constraints of the whole model and keeps those of this table, in model order. An
    // entry reads "key name|sysname|columns": Access's unnamed key on id gives "key
    // |PrimaryKey|id", with nothing before the first bar. The cast is not checked, so Ctr must
    // hold TCtrData only.
    std::vector<std::string> out;
    for (TDbObj* o : Model().Ctr) {
      const auto* c = dynamic_cast<const TCtrData*>(o);
      if (c->TblName() == table)
        out.push_back("key " + c->ObjName() + "|" + c->SysName + "|" + Joined(c->Flds.Names()));
    }
    return out;
  }
  // Has no system name, unlike Keys, and adds the last part only for a unique index:
  // "I_PROJ_NAME|PROJ_NAME|unique" against "id|id". A plain index is thus told from a unique one
  // by the missing suffix.
  std::vector<std::string> Indexes(const std::string& table) {
    std::vector<std::string> out;
    for (TDbObj* o : Model().Idx) {
      const auto* i = dynamic_cast<const TIdxData*>(o);
      if (i->TblName == table) out.push_back(i->ObjName() + "|" + Joined(i->Flds.Names()) + (i->Unique ? "|unique" : ""));
    }
    return out;
  }
  // Puts the comma before each name but the first: "a" and "b" give "a,b", a single name stands
  // alone and an empty list gives an empty string.
  static std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
  }

  // The order matters at the end of life: members go in reverse, so the reader is destroyed before
  // the structure and the connection it points to.
  TQLNConnection conn_;
  TDBStructure holder_;
  TMSAccessDBExtract reader_;
  std::vector<std::string> log_, errors_;
};

// The parameter is the way the file is named, so each TEST_P below runs once through the Jet
// string and once through the MDBTools string with the same expectations.
class AccessFileTest : public ::testing::TestWithParam<TNaming> {
 protected:
  // The macro leaves the function it stands in. In SetUp, a skip or a fatal failure also keeps the
  // test body from running; in a helper called by the test it would only leave the helper.
  void SetUp() override { QLN_NEED_ACCESS_FILES(); }
  // The file read; the run must succeed.
  TAccessRead& Read(const std::string& name) {
    // Replaces the read before it, so a reference got from an earlier call is dead after the next
    // one. A test that reads several files must finish with one before it asks for another.
    read_ = std::make_unique<TAccessRead>(ConnectionString(GetParam(), AccessFile(name)));
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and this function
    // has to return a reference.
    EXPECT_TRUE(read_->Read()) << ::testing::PrintToString(read_->errors_);
    // Checked apart from the result, so a run that returns true but reported an error still fails
    // the test.
    EXPECT_THAT(read_->errors_, IsEmpty());
    return *read_;
  }
  std::unique_ptr<TAccessRead> read_;
};

TEST_P(AccessFileTest, KeysAndIndexesInBothJetFormats) {
  for (const char* file : {"indexTestV2003.mdb", "indexTestV1997.mdb"}) {
    SCOPED_TRACE(file);
    // Valid for this turn of the loop only; the next Read destroys the object behind it.
    TAccessRead& r = Read(file);
    EXPECT_THAT(Names(r.Model().Tbl), ElementsAre("Table1", "Table2", "Table3"));
    for (const char* table : {"Table1", "Table2", "Table3"}) {
      // Access's unnamed key; the two relationships give no index.
      EXPECT_THAT(r.Keys(table), ElementsAre("key |PrimaryKey|id")) << table;
      // The index on id has no "|unique" after it, and the key does not show up as a second index:
      // the list holds this one entry.
      EXPECT_THAT(r.Indexes(table), ElementsAre("id|id")) << table;
      EXPECT_FALSE(r.Field(table, "id").Nullable);
    }
    EXPECT_EQ(r.Field("Table1", "data").FieldType, iftNVarChar);
    EXPECT_EQ(r.Field("Table1", "data").CharLength, 50);
    EXPECT_TRUE(r.Field("Table1", "data").Nullable);
  }
}

TEST_P(AccessFileTest, FixedLengthTextANamedKeyAndFiveIndexes) {
  TAccessRead& r = Read("fixedTextTestV2003.mdb");
  // The counterpart of the unnamed key: a key with a name of its own keeps it as the object name
  // and leaves the system name empty, hence the two bars in a row.
  EXPECT_THAT(r.Keys("users"), ElementsAre("key Users2CID_0||i_user_id"));
  EXPECT_FALSE(r.Field("users", "i_user_id").Nullable);
  // Compared without regard to order, but completely: a sixth index, such as one standing for the
  // key, would fail the match.
  EXPECT_THAT(r.Indexes("users"),
              UnorderedElementsAre("Users2_1_idx|c_user_login", "Users2_3_idx|c_user_session",
                                   "Users2_4_idx|c_user_name", "Users2_8_idx|c_flag_", "Users2_9_idx|d_stamp_"));
  EXPECT_EQ(r.Field("users", "c_user_name").FieldType, iftNVarChar);
  EXPECT_EQ(r.Field("users", "c_user_name").CharLength, 200);
  // A fixed-length text column becomes iftNChar, while the variable one above becomes iftNVarChar;
  // the length is kept for both.
  EXPECT_EQ(r.Field("users", "c_flag_").FieldType, iftNChar);
  EXPECT_EQ(r.Field("users", "c_flag_").CharLength, 1);
  EXPECT_EQ(r.Field("users", "d_stamp_").FieldType, iftDate);
}

TEST_P(AccessFileTest, NoKeyUniqueIndexesMemoAndYesNo) {
  TAccessRead& r = Read("test2V2003.mdb");
  // Two unique indexes do not make a key: the table has no primary key, and the reader must not
  // promote one of them.
  EXPECT_THAT(r.Keys("MSP_PROJECTS"), IsEmpty());
  EXPECT_THAT(r.Indexes("MSP_PROJECTS"),
              UnorderedElementsAre("I_MSP_PROJECTS|PROJ_ID|unique", "I_PROJ_NAME|PROJ_NAME|unique"));
  EXPECT_EQ(r.Field("MSP_PROJECTS", "PROJ_PROP_AUTHOR").FieldType, iftNVarChar);  // Memo
  // A memo shares its type with ordinary text, so the length of 0 is what tells it from a column
  // like c_user_name with its 200.
  EXPECT_EQ(r.Field("MSP_PROJECTS", "PROJ_PROP_AUTHOR").CharLength, 0);
  EXPECT_EQ(r.Field("MSP_PROJECTS", "PROJ_IS_RES_POOL").FieldType, iftBoolean);   // Yes/No
}

TEST_P(AccessFileTest, AnAccess2007File) {
  TAccessRead& r = Read("testV2007.accdb");
  const TTblData& t1 = r.Table("Table1");
  // Type and length are gathered in pairs, so that one match checks the number of columns, their
  // order, their types and their lengths. Columns that are not text are expected with a length of
  // 0.
  std::vector<std::pair<TDBFieldType, int>> types;
  for (const auto& f : t1.Flds) types.emplace_back(f->FieldType, f->CharLength);
  EXPECT_THAT(types, ElementsAre(std::pair{iftNVarChar, 50}, std::pair{iftNVarChar, 100}, std::pair{iftTinyInt, 0},
                                 std::pair{iftSmallInt, 0}, std::pair{iftInteger, 0}, std::pair{iftDouble, 0},
                                 std::pair{iftDate, 0}, std::pair{iftMoney, 0}, std::pair{iftBoolean, 0}));
  EXPECT_THAT(r.Keys("Table1"), ElementsAre("key |PrimaryKey|A"));
  EXPECT_EQ(r.Table("Table2").FldCount(), 89);
  EXPECT_EQ(r.Field("Table4", "data").FieldType, iftGuid);
  EXPECT_THAT(r.Keys("Table4"), ElementsAre("key |PrimaryKey|data"));
}

TEST_P(AccessFileTest, NumericPrecisionAndScale) {
  TAccessRead& r = Read("fixedNumericTestV2003.mdb");
  for (const char* column : {"col2", "col3", "col4", "col5", "col6", "col7"}) {
    const TFldData& f = r.Field("test", column);
    EXPECT_EQ(f.FieldType, iftNumeric) << column;
    EXPECT_EQ(f.Precision, 18) << column;
    EXPECT_EQ(f.Scale, 0) << column;
  }
}

TEST_P(AccessFileTest, ALinkedTableIsNoTable) {
  TAccessRead& r = Read("linkerTestV2007.accdb");
  // An exact match, so the linked table must not appear under any name.
  EXPECT_THAT(Names(r.Model().Tbl), ElementsAre("Table1"));
}

TEST_P(AccessFileTest, OnlyThePlainSelectIsAView) {
  TAccessRead& r = Read("queryTestV2003.mdb");
  // Must be fatal, because the next statement reads through the pointer GetView returns. The exact
  // match also shows that the file's other queries were left out.
  ASSERT_THAT(Names(r.Model().Viw), ElementsAre("SelectQuery"));
  // The text is compared character by character, with its line ends as carriage return and line
  // feed and its closing semicolon, so a reader that reformats the SQL fails here.
  EXPECT_EQ(r.Model().GetView("SelectQuery")->Body,
            "SELECT DISTINCT Table1.*, Table2.col1, Table2.col2, Table3.col3\r\n"
            "FROM (Table1 LEFT JOIN Table3 ON Table1.col1 = Table3.col1) INNER JOIN Table2 ON "
            "(Table3.col1 = Table2.col2) AND (Table3.col1 = Table2.col1)\r\n"
            "WHERE (((Table2.col2)=\"foo\" Or (Table2.col2) In (\"buzz\",\"bazz\")))\r\n"
            "ORDER BY Table2.col1;");
}

TEST_P(AccessFileTest, TypesAccessKnowsAndADONotAreLoggedNotFailed) {
  TAccessRead& r = Read("unsupportedFieldsTestV2007.accdb");
  // The unknown columns are collected in table order, and the list is then used for the log check,
  // so both checks speak of the same columns.
  std::vector<std::string> unknown;
  for (const auto& f : r.Table("Test").Flds)
    if (f->FieldType == iftUnknown) unknown.push_back(f->ObjName());
  EXPECT_THAT(unknown, ElementsAre("UnknownVar", "UnknownFix", "UnknownComplex"));
  // Exactly one line for each column: a second one would be as wrong as none. For UnknownVar the
  // line is "Unknown datatype: Test / UnknownVar: 0", the last part being the type number the
  // catalogue gave. Read has already checked that no error was reported.
  for (const std::string& column : unknown)
    EXPECT_EQ(std::count(r.log_.begin(), r.log_.end(), "Unknown datatype: Test / " + column + ": 0"), 1);
}

// The generator turns the parameter into a readable suffix, as in
// Files/AccessFileTest.AnAccess2007File/Jet, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Files, AccessFileTest, ::testing::Values(TNaming::Provider, TNaming::Driver),
                         [](const auto& info) { return info.param == TNaming::Provider ? "Jet" : "MDBTools"; });

// What the MDBTools driver lists, its tables of type "TABLE" and their
// columns, is what the reader read, in the same order.
TEST(AccessDriverAgreementTest, TheDriverListsTheModelsTablesAndColumnsInOrder) {
  // No fixture here, so the macro stands in the test body, where its return ends the test.
  QLN_NEED_ACCESS_FILES();
  for (const char* file : {"indexTestV2003.mdb", "indexTestV1997.mdb", "fixedTextTestV2003.mdb", "test2V2003.mdb",
                           "testV2007.accdb", "fixedNumericTestV2003.mdb", "linkerTestV2007.accdb",
                           "queryTestV2003.mdb", "unsupportedFieldsTestV2007.accdb"}) {
    SCOPED_TRACE(file);
    TAccessRead r(ConnectionString(TNaming::Provider, AccessFile(file)));
    ASSERT_TRUE(r.Read()) << ::testing::PrintToString(r.errors_);
    std::unique_ptr<OdbcSession> driver = OdbcSession::Connect("Driver={MDBTools};DBQ=" + AccessFile(file));
    TResultSet tables;
    driver->Tables(tables);
    std::vector<std::string> driver_tables;
    // The rows have the layout of ODBC's SQLTables: catalogue, schema, name, type. Index 3 is
    // therefore the type and index 2 the table's name.
    for (const auto& row : tables.Rows)
      if (row[3].AsString() == "TABLE") driver_tables.push_back(row[2].AsString());
    // The model keeps its tables by name; the catalogue keeps the file's order.
    std::unique_ptr<TAdoxCatalog> catalog = MakeAccessAdoxCatalog(AccessFile(file));
    std::vector<std::string> catalogue_tables;
    for (const TAdoxTable& t : catalog->Tables())
      if (t.Type == "TABLE") catalogue_tables.push_back(t.Name);
    // Comparing the vectors checks the order too, which the model below cannot do for tables.
    EXPECT_EQ(driver_tables, catalogue_tables);
    std::vector<std::string> model_tables = Names(r.Model().Tbl);
    std::vector<std::string> sorted_driver = driver_tables;
    // Sorting both sides removes the order from the comparison, so what remains is that the same
    // names are there the same number of times.
    std::sort(model_tables.begin(), model_tables.end());
    std::sort(sorted_driver.begin(), sorted_driver.end());
    EXPECT_EQ(model_tables, sorted_driver);
    for (const std::string& table : driver_tables) {
      TResultSet columns;
      driver->Columns("", table, columns);
      std::vector<std::string> driver_columns, model_columns;
      // In the layout of ODBC's SQLColumns the column name is the fourth field, hence index 3.
      // Nothing is sorted here: columns must agree in order as well.
      for (const auto& row : columns.Rows) driver_columns.push_back(row[3].AsString());
      for (const auto& f : r.Table(table).Flds) model_columns.push_back(f->ObjName());
      EXPECT_EQ(driver_columns, model_columns) << table;
    }
  }
}

// The one column listing the table-data comparer asks for a named table: the
// model's columns, in order, with their sizes.
TEST(AccessCatalogueTest, OneTablesColumnsAreTheModels) {
  QLN_NEED_ACCESS_FILES();
  TAccessRead r(ConnectionString(TNaming::Driver, AccessFile("fixedTextTestV2003.mdb")));
  ASSERT_TRUE(r.Read());
  std::unique_ptr<TAdoxCatalog> catalog = MakeAccessAdoxCatalog(AccessFile("fixedTextTestV2003.mdb"));
  const std::vector<TAdoxColumn> columns = catalog->Columns({"users", "TABLE", {}});
  const TTblData& users = r.Table("users");
  // Fatal, because the loop indexes both lists with one counter and would run past the shorter
  // one.
  ASSERT_EQ(columns.size(), users.Flds.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i].Name, users.Flds[i]->ObjName());
    // The size in the catalogue and the length in the model must be the same number, so a comparer
    // that uses one can be set beside the other: 200 for c_user_name in both.
    EXPECT_EQ(columns[i].DefinedSize, users.Flds[i]->CharLength) << columns[i].Name;
  }
  EXPECT_EQ(catalog->ColumnNames({"users", "TABLE", {}}).front(), "i_user_id");
}

// A file that is missing or no Access database is named in a plain message,
// and the run fails with nothing read.
TEST(AccessFileErrorsTest, AMissingOrDamagedFileIsNamed) {
  QLN_NEED_ACCESS_FILES();
  // A directory of its own under a unique name, so runs side by side do not touch each other's
  // files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    testing_live::UniqueName("qln-access-errors");
  std::filesystem::create_directories(dir);
  const std::string garbage = (dir / "garbage.mdb").string();
  // The stream is a temporary and closes at the end of the statement, so all 5000 bytes are on
  // disk before the reader opens the file.
  std::ofstream(garbage) << std::string(5000, 'x');
  const std::string truncated = (dir / "truncated.mdb").string();
  {
    // Takes the first 20000 bytes of a real database, so the file starts as Access files do but
    // ends too early. Binary mode on both sides keeps the bytes unchanged.
    std::ifstream in(AccessFile("indexTestV2003.mdb"), std::ios::binary);
    std::string head(20000, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(truncated, std::ios::binary) << head;
  }
  struct Case {
    std::string file;
    std::string complaint;
  };
  // Three different failures: no file at all, a file that is not of this format, and one that
  // begins correctly but is cut off. Each has a complaint of its own.
  for (const Case& c : {Case{(dir / "missing.mdb").string(), "the file does not exist."},
                        Case{garbage, "no MS Access database"}, Case{truncated, "damaged"}}) {
    for (TNaming naming : {TNaming::Provider, TNaming::Driver}) {
      SCOPED_TRACE(c.file);
      TAccessRead r(ConnectionString(naming, c.file));
      EXPECT_FALSE(r.Read());
      // Two separate matches, so the file's name and the complaint are each required but need not
      // stand in the same message.
      EXPECT_THAT(r.errors_, Contains(HasSubstr("MS Access database \"" + c.file + "\": ")));
      EXPECT_THAT(r.errors_, Contains(HasSubstr(c.complaint)));
      EXPECT_TRUE(r.Model().Tbl.Empty());
    }
  }
  // Runs after the loop, when the readers made in it are destroyed and no longer hold the files.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qln::test
