// The OLE DB schema reader on recorded catalogues, for what no real source here
// holds: key names, the type map's edges, the kinds of table skipped, the
// gates, the progress and the full log, and the errors of the frame.
#include "access/readers/oledb_db_extract.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/ado/adox_catalog.h"
#include "access/connection/connection.h"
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
using ::testing::Not;
using enum TCmpObjType;

// A catalogue as a test writes it: tables with their columns and indexes, views.
struct TRecordedTable {
  // Filled by braces in this order: table, columns, indexes. The tests write their tables that
  // way, so reordering the members breaks them.
  TAdoxTable Table;
  std::vector<TAdoxColumn> Columns;
  std::vector<TAdoxIndex> Indexes;
};

// Answers from lists fixed at construction and hands out copies, so the reader can ask in any
// order and as often as it likes.
class TRecordedCatalog final : public TAdoxCatalog {
 public:
  TRecordedCatalog(std::vector<TRecordedTable> tables, std::vector<TAdoxView> views)
      : tables_(std::move(tables)), views_(std::move(views)) {}
  std::vector<TAdoxTable> Tables() override {
    std::vector<TAdoxTable> out;
    for (const TRecordedTable& t : tables_) out.push_back(t.Table);
    return out;
  }
  std::vector<TAdoxColumn> Columns(const TAdoxTable& aTable) override { return Find(aTable).Columns; }
  std::vector<TAdoxIndex> Indexes(const TAdoxTable& aTable) override { return Find(aTable).Indexes; }
  std::vector<TAdoxView> Views() override { return views_; }

 private:
  // Matches by name only and ignores the type, so of two recorded tables with the same name the
  // first one answers. An unknown name throws, which shows a reader asking for a table it was not
  // given.
  const TRecordedTable& Find(const TAdoxTable& aTable) const {
    for (const TRecordedTable& t : tables_)
      if (t.Table.Name == aTable.Name) return t;
    throw std::runtime_error("no table " + aTable.Name);
  }
  std::vector<TRecordedTable> tables_;
  std::vector<TAdoxView> views_;
};

// A connection of the ADO layer that connects without a source.
class TADOLayerConnection final : public TQLNCustomConnection {
 public:
  // Carries the type the reader demands; one test changes it to cnZEOS afterwards to see the
  // refusal.
  TADOLayerConnection() { SetConnectionType(TconnectionType::cnADO); }
  bool Connected() const override { return connected_; }
  // Only sets the flag, so connecting cannot fail, and a test can see from it whether the reader
  // left the connection open.
  void SetConnected(bool value) override { connected_ = value; }
  std::unique_ptr<TQLNQuery> CreateQuery() override { return std::make_unique<TQLNQuery>(); }

 private:
  bool connected_ = false;
};

// The reader with the recorded catalogue standing in for the bridge's.
class TRecordedOLEDBExtract final : public TOLEDBExtract {
 public:
  // Filled by a test before it calls ExtractDatabase; recorded tables are added here and not to
  // the catalogue, which does not exist yet.
  std::vector<TRecordedTable> Tables;
  std::vector<TAdoxView> Views;

 protected:
  // The one step replaced; the rest of the extraction is the real reader's. The lists are copied
  // into the new catalogue, so a second ExtractDatabase on the same reader sees the same
  // recording.
  std::unique_ptr<TAdoxCatalog> OpenCatalog() override {
    return std::make_unique<TRecordedCatalog>(Tables, Views);
  }
};

// Size, precision and scale default to 0, the value a source gives where they do not apply. A
// numeric column must pass the size too: Column("Amount", adNumeric, 0, 10, 2) is precision 10,
// scale 2.
TAdoxColumn Column(std::string name, int type, int size = 0, int precision = 0, int scale = 0) {
  return {std::move(name), type, size, precision, scale};
}

// Marked as primary and as unique, while Index below is not primary and takes its uniqueness from
// the caller. The reader turns the first kind into a constraint and the second into an index.
TAdoxIndex Key(std::string name, std::vector<std::string> columns) {
  return {std::move(name), true, true, false, std::move(columns)};
}

TAdoxIndex Index(std::string name, bool unique, std::vector<std::string> columns) {
  return {std::move(name), false, unique, false, std::move(columns)};
}

// Joins the reader, the recorded catalogue and the handlers, so that a test only records tables
// and views, runs ExtractDatabase and looks at the model, the log, the errors or the progress.
class OLEDBExtractRecordedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reader_.SetQLNConnection(&conn_);
    reader_.SetDBStructure(&holder_);
    reader_.OnLogNextLine = [this](TObject*, const std::string& t) { log_.push_back(t); };
    reader_.OnErrorMessage = [this](TObject*, const std::string& t) { errors_.push_back(t); };
    // Keeps the first number of each call and drops the second.
    reader_.OnProgressUpdate = [this](TObject*, int v, int) { progress_.push_back(v); };
  }
  // An Orders table keyed by Access's unnamed key, with a unique and a plain index.
  void RecordOrders() {
    reader_.Tables.push_back({{"Orders", "TABLE", {}},
                              {Column("Id", adInteger), Column("Code", adVarWChar, 50),
                               Column("Amount", adNumeric, 0, 10, 2), Column("Note", adLongVarWChar)},
                              {Key("PrimaryKey", {"Id"}), Index("UX_Code", true, {"Code"}),
                               Index("IX_Amount", false, {"Amount"})}});
  }
  TObjs& Model() { return *holder_.Metadata(); }
  // Gives null for a missing table instead of throwing, because some tests need to show that a
  // table is absent.
  TTblData* Table(const std::string& name) { return dynamic_cast<TTblData*>(Model().GetTable(name)); }

  TTerminateGuard terminate_guard_;
  TADOLayerConnection conn_;
  TDBStructure holder_;
  TRecordedOLEDBExtract reader_;
  std::vector<std::string> log_, errors_;
  std::vector<int> progress_;
};

TEST_F(OLEDBExtractRecordedTest, ReadsTablesKeysIndexesAndViews) {
  RecordOrders();
  // The text is an optional string, so it is written out as std::string; a view without text is
  // recorded as std::nullopt.
  reader_.Views.push_back({"V_Orders", std::string("SELECT Id FROM Orders;")});
  ASSERT_TRUE(reader_.ExtractDatabase()) << ::testing::PrintToString(errors_);
  EXPECT_EQ(Model().DatabaseType(), TDatabaseType::dbCustomOLEDB);

  TTblData* orders = Table("Orders");
  ASSERT_NE(orders, nullptr);
  // Fatal, because the checks below index the four columns directly.
  ASSERT_EQ(orders->FldCount(), 4);
  EXPECT_EQ(orders->Flds[0]->FieldType, TDBFieldType::iftInteger);
  EXPECT_EQ(orders->Flds[1]->FieldType, TDBFieldType::iftNVarChar);
  EXPECT_EQ(orders->Flds[1]->CharLength, 50);
  EXPECT_EQ(orders->Flds[2]->FieldType, TDBFieldType::iftNumeric);
  EXPECT_EQ(orders->Flds[2]->Precision, 10);
  EXPECT_EQ(orders->Flds[2]->Scale, 2);
  EXPECT_EQ(orders->Flds[3]->FieldType, TDBFieldType::iftNVarChar);  // a memo
  EXPECT_EQ(orders->Flds[3]->CharLength, 0);
  // Key columns are not nullable; every other column is.
  EXPECT_FALSE(orders->Flds[0]->Nullable);
  EXPECT_TRUE(orders->Flds[1]->Nullable);

  // One constraint from three recorded indexes: only the one marked primary became a key, and the
  // other two are looked up as indexes below.
  ASSERT_EQ(Model().Ctr.Count(), 1);
  const auto* key = dynamic_cast<const TCtrData*>(*Model().Ctr.begin());
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ctType(), TConstraintType::ctPKey);
  // The name Access gives by itself is not taken as a name: it moves to SysName and the object
  // name stays empty. The next test shows the other side.
  EXPECT_EQ(key->ObjName(), "");
  EXPECT_EQ(key->SysName, "PrimaryKey");
  EXPECT_EQ(key->TblName(), "Orders");
  EXPECT_EQ(key->Flds.Names(), std::vector<std::string>{"Id"});

  const auto* unique = dynamic_cast<const TIdxData*>(Model().GetIndex("Orders.UX_Code"));
  const auto* plain = dynamic_cast<const TIdxData*>(Model().GetIndex("Orders.IX_Amount"));
  ASSERT_NE(unique, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(unique->Unique);
  EXPECT_FALSE(plain->Unique);
  EXPECT_EQ(plain->TblName, "Orders");
  EXPECT_EQ(plain->Flds.Names(), std::vector<std::string>{"Amount"});

  const auto* view = dynamic_cast<const TViwData*>(Model().GetView("V_Orders"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Body, "SELECT Id FROM Orders;");
}

// With "PK_Orders" the two fields trade places: the object name is "PK_Orders" and the system name
// is empty. Only the name "PrimaryKey" differs between the two recordings of the key.
TEST_F(OLEDBExtractRecordedTest, AKeyOfItsOwnNameKeepsIt) {
  reader_.Tables.push_back({{"Orders", "TABLE", {}}, {Column("Id", adInteger)}, {Key("PK_Orders", {"Id"})}});
  ASSERT_TRUE(reader_.ExtractDatabase());
  ASSERT_EQ(Model().Ctr.Count(), 1);
  EXPECT_EQ((*Model().Ctr.begin())->ObjName(), "PK_Orders");
  EXPECT_EQ((*Model().Ctr.begin())->SysName, "");
}

TEST_F(OLEDBExtractRecordedTest, TheTypeMapAndItsEdges) {
  struct Case {
    int ado_type;
    TDBFieldType model_type;
  };
  // The map is not one to one. Signed and unsigned tiny integers both become iftTinyInt, and
  // adDate and adDBDate both become iftDate, so the source type cannot be got back from the model.
  // The last two entries have no counterpart and end as iftUnknown.
  const Case cases[] = {
      {adSmallInt, TDBFieldType::iftSmallInt},      {adSingle, TDBFieldType::iftReal},
      {adDouble, TDBFieldType::iftDouble},          {adCurrency, TDBFieldType::iftMoney},
      {adDate, TDBFieldType::iftDate},              {adBoolean, TDBFieldType::iftBoolean},
      {adDecimal, TDBFieldType::iftDecimal},        {adTinyInt, TDBFieldType::iftTinyInt},
      {adUnsignedTinyInt, TDBFieldType::iftTinyInt}, {adGUID, TDBFieldType::iftGuid},
      {adBinary, TDBFieldType::iftBinary},          {adChar, TDBFieldType::iftChar},
      {adWChar, TDBFieldType::iftNChar},            {adDBDate, TDBFieldType::iftDate},
      {adDBTime, TDBFieldType::iftTime},            {adDBTimeStamp, TDBFieldType::iftTimeStamp},
      {adVarChar, TDBFieldType::iftVarchar},        {adLongVarChar, TDBFieldType::iftLongVarchar},
      {adLongVarWChar, TDBFieldType::iftNVarChar},  {adLongVarBinary, TDBFieldType::iftVarBinary},
      {adVariant, TDBFieldType::iftUnknown},        {adEmpty, TDBFieldType::iftUnknown},
  };
  TRecordedTable t{{"T", "TABLE", {}}, {}, {}};
  // The type's number makes the column name unique and lets the loop below find it again:
  // adVariant is 12, so its column is C12.
  for (const Case& c : cases) t.Columns.push_back(Column("C" + std::to_string(c.ado_type), c.ado_type));
  // A precision of 0 leaves precision and scale as they were after creation.
  t.Columns.push_back(Column("N", adNumeric, 0, 0, 2));
  reader_.Tables.push_back(t);
  ASSERT_TRUE(reader_.ExtractDatabase()) << ::testing::PrintToString(errors_);
  TTblData* table = Table("T");
  ASSERT_NE(table, nullptr);
  for (const Case& c : cases) {
    const TFldData* fld = table->FindFld("C" + std::to_string(c.ado_type));
    ASSERT_NE(fld, nullptr);
    EXPECT_EQ(fld->FieldType, c.model_type) << c.ado_type;
  }
  // A fresh field supplies the expected values, so the test holds even if the defaults of TFldData
  // change.
  const TFldData defaults(nullptr);
  EXPECT_EQ(table->FindFld("N")->Precision, defaults.Precision);
  // The recorded scale was 2, but with a precision of 0 it is not taken over either; the two are
  // set together or not at all.
  EXPECT_EQ(table->FindFld("N")->Scale, defaults.Scale);
  // An unknown type is a log line, not an error.
  EXPECT_THAT(log_, Contains("Unknown datatype: T / C12: 12"));
  EXPECT_THAT(log_, Contains("Unknown datatype: T / C0: 0"));
  EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(OLEDBExtractRecordedTest, OnlyTablesOfTypeTableAreRead) {
  // Each type gets a table and a key named after it, such as "T_LINK" with "PK_LINK", so a table
  // wrongly read, or a key left over from a skipped one, shows up by name.
  for (const char* type : {"SYSTEM TABLE", "VIEW", "LINK", "ACCESS TABLE", "TABLE"})
    reader_.Tables.push_back({{std::string("T_") + type, type, {}}, {Column("Id", adInteger)},
                              {Key("PK_" + std::string(type), {"Id"})}});
  reader_.AllowSystemTables = true;  // no effect
  ASSERT_TRUE(reader_.ExtractDatabase());
  EXPECT_THAT(Names(Model().Tbl), ElementsAre("T_TABLE"));
  EXPECT_THAT(Names(Model().Ctr), ElementsAre("PK_TABLE"));
}

TEST_F(OLEDBExtractRecordedTest, WithoutTablesNoKeyOrIndexIsRead) {
  RecordOrders();
  reader_.Views.push_back({"V", std::string("SELECT 1;")});
  // Only coTable is taken out; the other kinds, keys and indexes among them, are still asked for.
  // That they stay empty shows that they depend on the tables, while the view does not.
  reader_.SetExtractObjects(TCmpObjSetType::All() - TCmpObjSetType{coTable});
  ASSERT_TRUE(reader_.ExtractDatabase());
  EXPECT_TRUE(Model().Tbl.Empty());
  EXPECT_TRUE(Model().Ctr.Empty());
  EXPECT_TRUE(Model().Idx.Empty());
  EXPECT_THAT(Names(Model().Viw), ElementsAre("V"));
}

TEST_F(OLEDBExtractRecordedTest, ATableTheMasksRefuseLeavesNoKeyOrIndex) {
  RecordOrders();
  reader_.Tables.push_back({{"Kept", "TABLE", {}}, {Column("Id", adInteger)}, {Key("PK_Kept", {"Id"})}});
  // Excludes Orders, which has a key and two indexes, while Kept has only a key. One surviving
  // constraint and no index therefore mean that nothing of Orders came through.
  reader_.SetExcludeObjsNames({"Orders"});
  ASSERT_TRUE(reader_.ExtractDatabase());
  EXPECT_THAT(Names(Model().Tbl), ElementsAre("Kept"));
  EXPECT_THAT(Names(Model().Ctr), ElementsAre("PK_Kept"));
  EXPECT_TRUE(Model().Idx.Empty());
}

TEST_F(OLEDBExtractRecordedTest, ProgressAndFullLog) {
  RecordOrders();
  reader_.ShowFullLog = true;
  ASSERT_TRUE(reader_.ExtractDatabase());
  // The whole sequence is fixed, including the repeated last value, so a progress call added to or
  // dropped from the reader changes this line.
  EXPECT_THAT(progress_, ElementsAre(0, 1, 2, 3, 4, 5, 6, 16, 16));
  EXPECT_THAT(log_, Contains("---Orders"));
  // Built from the index's own Def, so the test does not depend on how the definition is worded.
  // The check on "IX_Amount" below makes sure that text is not empty or about something else.
  const std::string index_line = "--- Orders: " + Model().GetIndex("Orders.IX_Amount")->Def();
  EXPECT_THAT(log_, Contains(index_line));
  EXPECT_THAT(index_line, HasSubstr("IX_Amount"));
}

TEST_F(OLEDBExtractRecordedTest, AViewWithoutTextIsWarnedOf) {
  // No text at all is not the same as an empty text, yet both leave an empty Body; the warning is
  // what tells the user of it.
  reader_.Views.push_back({"V_NoText", std::nullopt});
  ASSERT_TRUE(reader_.ExtractDatabase());
  ASSERT_NE(Model().GetView("V_NoText"), nullptr);
  EXPECT_EQ(Model().GetView("V_NoText")->Body, "");
  // The warning goes two ways, to the message manager and to the log, and the run still succeeds
  // with the view in the model.
  EXPECT_THAT(MessageTexts(reader_.MsgManager()), Contains(HasSubstr("V_NoText")));
  EXPECT_THAT(log_, Contains(HasSubstr("Warning: ")));
}

TEST_F(OLEDBExtractRecordedTest, AConnectionOfAnotherLayerIsRefusedAndTheModelKept) {
  RecordOrders();
  ASSERT_TRUE(reader_.ExtractDatabase());
  // Changed after a successful read, so there is a model that the refused second run could lose.
  // The refusal has to come before the reader clears anything.
  conn_.SetConnectionType(TconnectionType::cnZEOS);
  EXPECT_FALSE(reader_.ExtractDatabase());
  EXPECT_THAT(errors_, Contains("Connection.ConnectionType must be: cnADO."));
  EXPECT_NE(Table("Orders"), nullptr);  // untouched
  // Holds only if the first run closed its connection and the refused one did not open it again.
  EXPECT_FALSE(conn_.Connected());
}

TEST_F(OLEDBExtractRecordedTest, AnADOConnectionWithoutCatalogueFails) {
  // The plain reader looks for the ADO bridge's database object, which this
  // connection has not.
  TOLEDBExtract reader;
  reader.SetQLNConnection(&conn_);
  reader.SetDBStructure(&holder_);
  // The fixture wired its handlers to reader_ only, so this local reader needs one of its own or
  // its message would be lost.
  reader.OnErrorMessage = [this](TObject*, const std::string& t) { errors_.push_back(t); };
  EXPECT_FALSE(reader.ExtractDatabase());
  EXPECT_THAT(errors_, Contains("ADOConnection not assigned."));
}

TEST_F(OLEDBExtractRecordedTest, TerminateAfterTheFirstTableStops) {
  RecordOrders();
  // Recorded after Orders, so it is the table that would be read next if the request to stop were
  // ignored.
  reader_.Tables.push_back({{"Second", "TABLE", {}}, {Column("Id", adInteger)}, {}});
  // Replaces the fixture's handler, so log_ stays empty here. The line "---Orders" serves as the
  // signal: it arrives while the run is under way and raises the flag between the two tables.
  reader_.OnLogNextLine = [](TObject*, const std::string& t) {
    if (t == "---Orders") TerminateRequested = true;
  };
  EXPECT_FALSE(reader_.ExtractDatabase());
  EXPECT_THAT(errors_, Contains(HasSubstr("Terminated by the user")));
  // Stopping counts as a failure with a message, and the table after the request must be missing
  // from the model.
  EXPECT_EQ(Table("Second"), nullptr);
}

// The two readers differ in OLEDBDatabaseType, where the plain one answers dbAbstract.
// DatabaseType still says dbCustomOLEDB for the Access reader, so code that must tell Access apart
// has to ask OLEDBDatabaseType.
TEST(MSAccessDBExtractTest, IsAnOLEDBReaderOfItsOwnKind) {
  TMSAccessDBExtract access;
  TOLEDBExtract oledb;
  EXPECT_EQ(access.OLEDBDatabaseType(), TDatabaseType::dbMSAccess);
  EXPECT_EQ(oledb.OLEDBDatabaseType(), TDatabaseType::dbAbstract);
  EXPECT_EQ(access.DatabaseType(), TDatabaseType::dbCustomOLEDB);
  EXPECT_EQ(access.ClassName(), "TMSAccessDBExtract");
}

}  // namespace
}  // namespace qln::test
