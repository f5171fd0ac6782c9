// The table-data comparer on recorded servers, for the dialects with no server
// here: the catalogue statements that find a table's columns, the ordered
// selects, the values as each dialect writes them, and the statements a run
// gives from recorded rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "access/connection/connection.h"
#include "access/datacmp/table_data_comparer.h"
#include "access/exec/dialect_sql_exec.h"
#include "access/recording_bridge.h"
#include "core/script/statement.h"
#include "rtl/text.h"

namespace qln {
namespace {

using enum TDatabaseType;
using enum TFieldType;
using test::Recorder;
using ::testing::Contains;
using ::testing::HasSubstr;

// Selecting the recording layer is what sends this connection's statements to Recorder() instead
// of to a server. The one name serves as connection name and as database name, so expected texts
// such as "USE TargetDB" carry the name passed here.
std::unique_ptr<TQLNConnection> RecordedConnection(TDatabaseType db, const std::string& name) {
  auto c = std::make_unique<TQLNConnection>();
  c->Name = name;
  c->SetDatabaseType(db);
  c->SetConnectionType(test::kRecordingLayer);
  c->ConnectionOptions().DatabaseName = name;
  return c;
}

// A result of typed columns and rows.
void Rows(TResultSet& rs, const std::vector<std::pair<std::string, TFieldType>>& columns,
          const std::vector<std::vector<TQLNValue>>& rows) {
  // The columns are appended while the rows are replaced, so the result set has to arrive without
  // columns. Each column gets the kind fkString whatever its type; it is the field type that
  // differs between columns.
  for (const auto& [name, type] : columns) rs.Columns.push_back({name, TFieldKind::fkString, type});
  rs.Rows = rows;
  rs.HasRows = true;
}

class RecordedComparerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Recorder() is not a member of the fixture, so the recording is started for each test. Checks
    // that nothing ran, such as the one on Recorder().events, depend on that.
    test::StartRecording();
    cmp_.OnErrorMessage = [this](TObject*, const std::string& t) { errors_.push_back(t); };
    cmp_.OnLogNextLine = [this](TObject*, const std::string& t) { log_.push_back(t); };
    // The process id keeps test processes running at the same time apart. Tests within one process
    // share the folder name, which is why TearDown removes the folder.
    folder_ = std::filesystem::temp_directory_path() / ("qln-datacmp-rec-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    // The base name reaches the output: data.sql leads to the line SET BLOBFILE 'data.LOB'
    // expected from the recorded rows.
    cmp_.SetScriptFileName((folder_ / "data.sql").string());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Assigning to master_ and target_ frees the connections of an earlier call while the comparer
  // may still hold them. The two setters then hand it the new ones, and the fixture stays the
  // owner.
  void Connect(TDatabaseType master, TDatabaseType target) {
    master_ = RecordedConnection(master, "MasterDB");
    target_ = RecordedConnection(target, "TargetDB");
    cmp_.SetQLNConnectionMaster(master_.get());
    cmp_.SetQLNConnectionTarget(target_.get());
  }

  // Gives the collected script one string per statement, its lines joined by CR LF, which is why
  // the expected texts contain \r\n.
  std::vector<std::string> Statements() const {
    std::vector<std::string> out;
    for (int i = 0; i < exec_.StatementsCount(); ++i) out.push_back(JoinLines(exec_.GetStatement(i)->Text));
    return out;
  }

  // Declared first and so destroyed last: exec_ and both connections are freed while the comparer
  // still exists. This relies on the comparer dropping objects that are freed, which the last test
  // here checks.
  TTableDataComparer cmp_;
  std::unique_ptr<TQLNConnection> master_, target_;
  TPlainSQLExec exec_;
  std::vector<std::string> errors_, log_;
  std::filesystem::path folder_;
};

// The catalogue statements of each dialect, as its catalogue reader writes them.
struct DiscoveryCase {
  TDatabaseType Db;
  // Each text must be among the recorded statements in full. Their order, and other statements
  // beside them, are not checked.
  std::vector<std::string> Statements;
};

// The table is named in lower case and the catalogue statements must ask for 'CUSTOMER'. MS SQL
// and both Sybase dialects need two steps, the table's id first and then the columns of that id;
// Oracle's column query goes by the table name, and Pervasive needs a single call.
TEST_F(RecordedComparerTest, FindsTheColumnsInEachDialectsCatalogue) {
  const std::vector<DiscoveryCase> cases = {
      {dbMSSQL,
       {"Select o.id, o.name,\r\nobjectproperty(o.id, 'ExecIsQuotedIdentOn') QI,\r\n"
        "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN\r\nfrom sysobjects o\r\nwhere o.xtype = 'U '\r\n"
        "and isnull(objectproperty(o.id, 'ISMSShipped'), 1) <> 1\r\nand o.name = 'CUSTOMER'",
        "select c.name COLUMN_NAME\r\nfrom syscolumns c\r\nwhere c.id = 42\r\norder by c.colorder"}},
      {dbSybaseASE,
       {"Select o.id, o.name\r\nfrom sysobjects o\r\nwhere o.type = 'U '\r\nand o.name = 'CUSTOMER'",
        "select c.name COLUMN_NAME\r\nfrom syscolumns c\r\nwhere c.id = 42\r\norder by c.colid"}},
      {dbOracle,
       {"Select t.table_name as name, t.tablespace_name\r\nfrom user_tables t\r\nwhere t.table_name = "
        "'CUSTOMER'",
        "select c.column_name, c.data_type, c.data_length,\r\nc.data_precision, c.data_scale, "
        "c.column_id,\r\n"
        "c.character_set_name, c.char_col_decl_length,\r\nc.char_length, c.Nullable\r\nfrom user_tab_columns "
        "c\r\n"
        "where c.table_name = 'CUSTOMER'\r\norder by c.column_id"}},
      {dbSybaseASA,
       {"Select table_name, table_id\r\nfrom SYS.SYSTABLE\r\nwhere table_name = 'CUSTOMER'",
        "Select c.column_id, c.column_name\r\nfrom SYS.SYSCOLUMN c\r\nwhere c.table_id = 42\r\n"
        "order by c.column_id, c.column_name"}},
      {dbPervasiveSQL, {"call psp_columns (null, 'CUSTOMER', null)"}},
  };
  for (const DiscoveryCase& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.Db)));
    // Without a new recording in each pass, Contains could be satisfied by a statement left over
    // from the dialect before.
    test::StartRecording();
    errors_.clear();
    Recorder().answer = [](const std::string& sql, TResultSet& rs) {
      // Both spellings are needed: MS SQL and ASE write the alias COLUMN_NAME, Oracle and ASA
      // select column_name, and Pervasive's call has neither. The test must come before the last
      // answer, which takes whatever is left and would give a column query the table's row.
      if (sql.find("COLUMN_NAME") != std::string::npos || sql.find("column_name") != std::string::npos ||
          sql.find("psp_columns") != std::string::npos)
        return test::FillResult(rs, {"COLUMN_NAME"},
                                {{{"COLUMN_NAME", test::S("ID")}}, {{"COLUMN_NAME", test::S("NAME")}}});
      // Master and target send the same select and so get the same single row, which is why one
      // equal record is expected.
      if (StartsWithText(sql, "select ID, NAME"))
        return Rows(rs, {{"ID", ftInteger}, {"NAME", ftString}},
                    {{TQLNValue::Integer(1), TQLNValue::String("a")}});
      // One row answers the table query of every dialect, so it carries both the NAME/ID and the
      // TABLE_NAME/TABLE_ID spelling. The id 42 must turn up again in the column query, as in
      // "where c.id = 42".
      test::FillResult(rs, {"NAME", "ID", "TABLE_NAME", "TABLE_ID"},
                       {{{"NAME", test::S("CUSTOMER")},
                         {"ID", test::I(42)},
                         {"TABLE_NAME", test::S("CUSTOMER")},
                         {"TABLE_ID", test::I(42)}}});
    };
    Connect(c.Db, c.Db);
    cmp_.SetTableNameMaster("customer");
    cmp_.SetTableNameTarget("customer");
    ASSERT_TRUE(cmp_.CompareData());
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    for (const std::string& statement : c.Statements) EXPECT_THAT(Recorder().statements, Contains(statement));
    // Keys are every column; the select orders by them.
    EXPECT_THAT(Recorder().statements, Contains(HasSubstr(" Order by ID, NAME")));
    EXPECT_EQ(cmp_.RecEqual(), 1);
  }
}

TEST_F(RecordedComparerTest, DB2DiscoversNothingAndSaysSo) {
  Connect(dbDB2, dbDB2);
  cmp_.SetTableNameMaster("CUSTOMER");
  cmp_.SetTableNameTarget("CUSTOMER");
  // Finding no columns does not make the run fail: CompareData still returns true, and the trouble
  // shows only in the error messages.
  ASSERT_TRUE(cmp_.CompareData());
  // ASSERT ends the test here, as the next check reads errors_[0].
  ASSERT_FALSE(errors_.empty());
  EXPECT_EQ(errors_[0], "Error: There are no data-fields for comparison. Table: CUSTOMER Database: TargetDB");
  EXPECT_TRUE(Recorder().statements.empty());
}

// Their columns come from the ADO layer's catalogue, which a connection of
// another layer has not.
TEST_F(RecordedComparerTest, AccessAndOleDbColumnsOutsideTheADOLayerAreNotDiscovered) {
  Connect(dbMSAccess, dbMSAccess);
  cmp_.SetTableNameMaster("Customer");
  cmp_.SetTableNameTarget("Customer");
  ASSERT_TRUE(cmp_.CompareData());
  ASSERT_FALSE(errors_.empty());
  EXPECT_THAT(errors_[0], HasSubstr("cannot be discovered for the dialect dbMSAccess outside the ADO layer"));
}

// Paradox and dBASE tables need a layer this system has not: choosing it
// says so, and a comparison over a connection without it says why it stops.
TEST_F(RecordedComparerTest, ParadoxAndDBaseHaveNoDriverAndSaySo) {
  for (TDatabaseType db : {dbParadox, dbDBASE}) {
    SCOPED_TRACE(std::string(ToString(db)));
    // Built by hand because RecordedConnection would give it a layer, and this test needs a
    // connection without one.
    auto local = std::make_unique<TQLNConnection>();
    local->Name = "Local";
    local->SetDatabaseType(db);
    try {
      // This has to throw; reaching the next line is the failure. The connection is then used
      // further with no layer selected.
      local->SetConnectionType(DefaultConnectionType(db));
      ADD_FAILURE() << "a layer was chosen";
    } catch (const EConnectionError& e) {
      EXPECT_THAT(e.what(), HasSubstr("Not supported connection select."));
    }
    // One connection serves both sides. It is freed at the end of each pass while the comparer
    // still holds it, and the next pass assigns a new one.
    cmp_.SetQLNConnectionMaster(local.get());
    cmp_.SetQLNConnectionTarget(local.get());
    cmp_.SetTableNameMaster("CUSTOMER");
    cmp_.SetTableNameTarget("CUSTOMER");
    EXPECT_FALSE(cmp_.CompareData());
    ASSERT_FALSE(errors_.empty());
    // errors_ is not cleared between the two dialects, so the newest message is the one to look
    // at.
    EXPECT_EQ(errors_.back(), "Error: TQLNConnection(Local): Connection type not selected.");
  }
}

TEST_F(RecordedComparerTest, PreconditionsRefuseBeforeAnythingRuns) {
  EXPECT_FALSE(cmp_.CompareData());
  EXPECT_EQ(errors_.back(), "Error: TTableDataComparer: Master connection not assigned...");
  master_ = RecordedConnection(dbMSSQL, "M");
  cmp_.SetQLNConnectionMaster(master_.get());
  // Naming a target table is what makes the missing target connection an error here. Once the name
  // is emptied again, the refusal comes from UpdateImmediately instead.
  cmp_.SetTableNameTarget("T");
  EXPECT_FALSE(cmp_.CompareData());
  EXPECT_EQ(errors_.back(), "Error: TTableDataComparer: Target connection not assigned...");
  cmp_.SetTableNameTarget("");
  cmp_.SetUpdateImmediately(true);
  EXPECT_FALSE(cmp_.CompareData());
  EXPECT_THAT(errors_.back(), HasSubstr("UpdateImmediately needs a target connection"));
  cmp_.SetUpdateImmediately(false);
  // With UpdateImmediately off and no target table, the run gets as far as the key check, where
  // one master key stands against no target key.
  cmp_.TableOptionsMaster().KeyFields = {"ID"};
  EXPECT_FALSE(cmp_.CompareData());
  EXPECT_EQ(errors_.back(),
            "Error: The number of key fields in Master and Target do not match.\r\n"
            "Please correct: TableOptionsMaster.KeyFields, TableOptionsTarget.KeyFields properties.");
  // Four runs have been refused by now, yet the count is 1: it belongs to the last run and is not
  // a running total.
  EXPECT_EQ(cmp_.Errors(), 1);
  EXPECT_TRUE(Recorder().events.empty());  // nothing connected
}

TEST_F(RecordedComparerTest, OrdersTheCustomerExampleAndPlacesNullAsTheTargetDoes) {
  Connect(dbInterBase, dbInterBase);
  TCmpTableOptions& m = cmp_.TableOptionsMaster();
  TCmpTableOptions& t = cmp_.TableOptionsTarget();
  // OrderedSelectSQL is called here without a comparison, so nothing has looked up the columns and
  // both field lists are set by hand.
  for (TCmpTableOptions* side : {&m, &t}) {
    side->TableName = "CUSTOMER";
    side->dFlds = {"ID", "NAME"};
    side->kFlds = {"ID"};
  }
  // Both sides have the same dialect and place NULL alike, so the order needs no extra term.
  EXPECT_EQ(SplitLines(m.OrderedSelectSQL()),
            (std::vector<std::string>{"select ID, NAME", "from CUSTOMER", " Order by ID"}));
  // A Firebird master sorts NULL first, its PostgreSQL target last: the
  // master's select asks for the target's order.
  target_ = RecordedConnection(dbPostgreSQL, "T");
  // Changing only the target connection changes the master's select, because the text is built
  // from both dialects at each call.
  cmp_.SetQLNConnectionTarget(target_.get());
  t.TableName = "customer";
  t.dFlds = {"id", "name"};
  t.kFlds = {"id"};
  EXPECT_EQ(SplitLines(m.OrderedSelectSQL()).back(), " Order by ID NULLS LAST");
  EXPECT_EQ(SplitLines(t.OrderedSelectSQL()).back(), " Order by id");
  // Only a string key gets a collation. "C" orders by bytes, so the result does not depend on the
  // database's own collation.
  t.SetKeyTypes({{"id", ftString}});
  EXPECT_EQ(SplitLines(t.OrderedSelectSQL()).back(), " Order by id COLLATE \"C\"");
  // MySQL has no NULLS LAST: an IS NULL term first.
  master_ = RecordedConnection(dbMySQL, "M");
  cmp_.SetQLNConnectionMaster(master_.get());
  // IS NULL gives 0 for a value and 1 for NULL, so NULLs come last as on the PostgreSQL target.
  // The key is converted first because utf8mb4_bin can only be applied to utf8mb4 text.
  m.SetKeyTypes({{"ID", ftString}});
  EXPECT_EQ(SplitLines(m.OrderedSelectSQL()).back(),
            " Order by ID IS NULL, CONVERT(ID USING utf8mb4) COLLATE utf8mb4_bin");
  master_ = RecordedConnection(dbMSSQL, "M");
  cmp_.SetQLNConnectionMaster(master_.get());
  // The string type left from the MySQL step is removed, so the MS SQL order shows the NULL term
  // alone: 1 for NULL and 0 for a value puts NULLs last.
  m.SetKeyTypes({});
  EXPECT_EQ(SplitLines(m.OrderedSelectSQL()).back(), " Order by CASE WHEN ID IS NULL THEN 1 ELSE 0 END, ID");
  // No data fields: every column.
  m.dFlds.clear();
  EXPECT_EQ(SplitLines(m.OrderedSelectSQL()).front(), "select *");
}

TEST_F(RecordedComparerTest, WritesEachValueInTheTargetsDialect) {
  struct Case {
    TDatabaseType Db;
    TQLNValue Value;
    TFieldType Type;
    std::string Text;
  };
  const std::vector<Case> cases = {
      {dbInterBase, TQLNValue::Null(), ftString, "Null"},
      {dbInterBase, TQLNValue::String("it's"), ftString, "'it''s'"},
      {dbMySQL, TQLNValue::String("it's"), ftString, "'it\\'s'"},
      {dbPostgreSQL, TQLNValue::String("a\\b"), ftString, "E'a\\\\b'"},
      {dbPostgreSQL, TQLNValue::Boolean(true), ftBoolean, "TRUE"},
      {dbInterBase, TQLNValue::Boolean(true), ftBoolean, "TRUE"},
      {dbMSSQL, TQLNValue::Boolean(true), ftBoolean, "-1"},
      {dbInterBase, TQLNValue::DateTime("2024-12-31 23:59:00.1234"), ftDateTime,
       "'2024-12-31 23:59:00.1234'"},
      {dbMySQL, TQLNValue::DateTime("2024-12-31"), ftDate, "'2024-12-31'"},
      {dbOracle, TQLNValue::DateTime("2024-12-31"), ftDate, "'2024-12-31'"},
      {dbInterBase, TQLNValue::Integer(7), ftInteger, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    target_ = RecordedConnection(c.Db, "T");
    // The dialect of a literal comes from the target connection, so each case swaps that
    // connection and leaves the options object alone.
    cmp_.SetQLNConnectionTarget(target_.get());
    // The kind comes from the value and the type from the case, so one date-time value can be
    // written as ftDate or as ftDateTime.
    TField f("F", c.Value.Kind(), c.Type);
    f.Value = c.Value;
    EXPECT_EQ(cmp_.TableOptionsTarget().FieldValueSQL(f), c.Text);
  }
  // Without a script every value but NULL is a parameter.
  cmp_.SetUpdateImmediately(true);
  TField name("NAME", TFieldKind::fkString, ftString);
  name.Value = TQLNValue::String("x");
  TStatementValues values;
  // The placeholder is made from the field name, and the bare value x, without quotes, is added to
  // values.Params.
  EXPECT_EQ(cmp_.TableOptionsTarget().FieldValueSQL(name, &values), ":NAME");
  ASSERT_EQ(values.Params.size(), 1u);
  EXPECT_EQ(values.Params[0].AsString(), "x");
}

// Recorded rows of two MS SQL tables: a master row the target lacks (with an
// empty BLOB, which MS SQL keeps as NULL), a changed row, and a target row the
// master lacks.
TEST_F(RecordedComparerTest, WritesTheStatementsOfRecordedRows) {
  Connect(dbMSSQL, dbMSSQL);
  Recorder().answer = [](const std::string& sql, TResultSet& rs) {
    // The two tables have different names so that the answer can tell the master's select from the
    // target's.
    if (sql.find("from CUSTOMER_M") != std::string::npos)
      return Rows(rs, {{"ID", ftInteger}, {"NAME", ftString}, {"DATA", ftBlob}},
                  {{TQLNValue::Integer(1), TQLNValue::String("new"), TQLNValue::Bytes("")},
                   {TQLNValue::Integer(2), TQLNValue::String("same"), TQLNValue::Null()}});
    if (sql.find("from CUSTOMER_T") != std::string::npos)
      return Rows(rs, {{"ID", ftInteger}, {"NAME", ftString}, {"DATA", ftBlob}},
                  {{TQLNValue::Integer(2), TQLNValue::String("old"), TQLNValue::Null()},
                   {TQLNValue::Integer(3), TQLNValue::String("gone"), TQLNValue::Null()}});
  };
  std::vector<std::string> seen;
  // The value arrives as finished literal text, quotes included, and by a reference through which
  // a handler could change it.
  cmp_.OnGetDataValue = [&seen](TObject*, const TField& f, std::string& value) {
    seen.push_back(f.FieldName + "=" + value);
  };
  cmp_.SetSQLExec(&exec_);
  cmp_.SetTableNameMaster("CUSTOMER_M");
  cmp_.SetTableNameTarget("CUSTOMER_T");
  // Data and key fields are given because the answer above knows only the two selects and has no
  // rows for a catalogue query.
  for (TCmpTableOptions* side : {&cmp_.TableOptionsMaster(), &cmp_.TableOptionsTarget()}) {
    side->DataFields = {"ID", "NAME", "DATA"};
    side->KeyFields = {"ID"};
  }
  // The rows pair up by ID. Master 1 against target 2 gives the insert; 2 against 2 gives an
  // update of NAME alone, as DATA is NULL on both sides; target 3 has no master row left and gives
  // the delete.
  ASSERT_TRUE(cmp_.CompareData());
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  // ElementsAre fixes the whole script and its order, with the USE and SET BLOBFILE lines ahead of
  // the row statements.
  EXPECT_THAT(Statements(),
              ::testing::ElementsAre("USE TargetDB", "SET BLOBFILE 'data.LOB'",
                                     "INSERT INTO CUSTOMER_T (ID, NAME, DATA)\r\nVALUES(1, 'new', Null)",
                                     "UPDATE CUSTOMER_T SET \r\nNAME='same'\r\nWHERE ID = 2",
                                     "DELETE FROM CUSTOMER_T WHERE ID = 3"));
  EXPECT_THAT(log_, Contains("Equal: 0, Inserted: 1, Updated: 1, Deleted: 1, All: 3."));
  // The master's values pass the event; the WHERE's target values never do.
  EXPECT_EQ(seen, (std::vector<std::string>{"ID=1", "NAME='new'", "DATA=Null", "NAME='same'"}));
  // Selects ran in the order of the key, forward-only reads on the recorded server.
  EXPECT_THAT(Recorder().statements, Contains("select ID, NAME, DATA\r\nfrom CUSTOMER_M\r\n Order by ID"));
}

TEST_F(RecordedComparerTest, ForgetsConnectionsAndTheStatementListThatAreFreed) {
  Connect(dbMSSQL, dbMSSQL);
  {
    // The list dies at the end of this block while the comparer still points to it.
    TPlainSQLExec list;
    cmp_.SetSQLExec(&list);
  }
  EXPECT_EQ(cmp_.SQLExec(), nullptr);
  // Freeing this one connection must clear both sides, not just the first one found.
  cmp_.SetQLNConnectionTarget(master_.get());  // one connection for both sides
  master_.reset();
  EXPECT_EQ(cmp_.QLNConnectionMaster(), nullptr);
  EXPECT_EQ(cmp_.QLNConnectionTarget(), nullptr);
  // With both pointers cleared, the run is refused as for a connection never assigned, instead of
  // using a freed one.
  EXPECT_FALSE(cmp_.CompareData());
}

}  // namespace
}  // namespace qln
