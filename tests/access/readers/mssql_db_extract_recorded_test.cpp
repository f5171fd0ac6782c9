// The SQL Server catalogue reader answered with recorded rows (no SQL Server
// runs here): the statements it sends for a 2000 server, a 2005 server with a
// database at compatibility level 80 and a 2008 server at level 100, what it
// makes of the rows, and how a failure ends the run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/bridges.h"
#include "access/connection/connection.h"
#include "access/readers/dialect_script_extracts.h"
#include "access/readers/model_compare.h"
#include "access/readers/mssql_db_extract.h"
#include "access/readers/mssql_recorded_catalogue.h"
#include "access/readers/reader_test_support.h"
#include "access/readers/script_folder.h"
#include "access/recording_bridge.h"
#include "core/extract/db_structure.h"
#include "core/model/constraint.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/grant.h"
#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/procedure.h"
#include "core/model/role.h"
#include "core/model/schema.h"
#include "core/model/table.h"
#include "core/model/trigger.h"
#include "core/model/view.h"
#include "core/options/mssql_options.h"
#include "rtl/text.h"

namespace qln {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Lines = std::vector<std::string>;
using test::I;
using test::Recorder;
using test::S;
using test::TCatalogueRow;
using test::With;
using enum TMSSQLServerVersionType;
using enum TDBFieldType;

// A built-in type's column row (system and user type ids equal).
TCatalogueRow MSSQLColumn(int aId, const std::string& aName, const std::string& aType, int aLength = 4,
                          int aPrec = 0, int aScale = 0) {
  // Both type ids are the same number whatever aType says, and equal ids mark a built-in type, so
  // the reader has to find the field type by TYPE_NAME: "nvarchar" carries 56/56 as well and still
  // comes out as iftNVarChar. NULLABLE starts as 1. A test that needs NOT NULL or a user type lays
  // the other values over this row with With, as not_null and user_type do further down.
  return {{"COLID", I(aId)},     {"COLUMN_NAME", S(aName)}, {"TYPE_NAME", S(aType)},
          {"NULLABLE", I(1)},    {"LENGTH", I(aLength)},    {"CPREC", I(aPrec)},
          {"CSCALE", I(aScale)}, {"SYSTEM_TYPE_ID", I(56)}, {"USER_TYPE_ID", I(56)}};
}

// Each test fills catalogue.Rows, calls Read, and then looks at two results: the objects in
// Model() and the statements kept by Recorder(). The rows have to be in place before Read, because
// the reader asks for them while it runs. The lists errors, log, progress and captions come from
// the base and gather what the reader reports on the way.
class MSSQLDBExtractRecordedTest : public ::testing::Test, protected test::TRecordedRead {
 protected:
  // Wiring comes before the test body, which is why a test can set options on Model() and then go
  // straight to Read. The database type given here has to match the reader class.
  void SetUp() override { Wire(reader, TDatabaseType::dbMSSQL); }
  // Recorder() is shared by the static helpers and is not a member of the fixture. Without a fresh
  // server here, the statements of one test would still be in the list when the next one in the
  // same process calls CountOf, and SentOf would find the old text first.
  void TearDown() override { Recorder() = test::TRecordingServer{}; }

  // Reads a server of aVersion whose database is at aLevel.
  bool Read(TMSSQLServerVersionType aVersion, int aLevel) {
    // The version is set on the model before the run since the statement texts depend on it: for
    // 2000 the tables come from dbo.sysobjects, for 2005 and 2008 from sys.objects.
    Model().MSSQLServerOptions().SQLServerVersion = aVersion;
    // The compatibility level is no option of the reader, it is a row the reader asks for with its
    // own statement. This assignment replaces whatever a test put under "level", so the level of a
    // test that goes through Read is the one in the argument.
    catalogue.Rows["level"] = {{{"CMPTLEVEL", I(aLevel)}}};
    // Called again on each Read, so a test that loops over cases can change Rows between two
    // rounds and have the new rows answered.
    catalogue.Install();
    // False means that an error was reported, not that nothing was read: after a refused query, or
    // a grant with an unknown action, the objects read until then are still in the model.
    return reader.ExtractDatabase();
  }
  // Options set through this before Read are seen by the run, which the filegroup test needs.
  // After a second Read the model holds the objects of that last run alone: the looping tests
  // expect a constraint count of 1 in every round.
  TObjs& Model() { return *holder.Metadata(); }
  // aNth counts from 0 among the statements of this kind only, in the order they were sent. The
  // text is split into lines so that a mismatch shows the line at fault and not one long string.
  static Lines SentOf(const std::string& kind, std::size_t aNth = 0) {
    // The order of the two conditions matters: && evaluates aNth-- only when the kind matches, so
    // other statements do not use up the count. With aNth = 1 the first "description" compares 1
    // with 0 and leaves 0 behind, and the second one compares 0 with 0 and is returned.
    for (const std::string& sql : Recorder().statements)
      if (test::TMSSQLRecordedCatalogue::KindOf(sql) == kind && aNth-- == 0) return SplitLines(sql);
    // No statement of the kind gives an empty list. ElementsAre with expected lines fails on it,
    // but Not(Contains(...)) holds for it, so a test that must know the statement was sent needs a
    // positive check or CountOf.
    return {};
  }
  // The parameter values of the first statement of the kind.
  static Lines ParamsOf(const std::string& kind) {
    // statements and params run in step: entry i of one belongs to entry i of the other. The loop
    // is by index for that reason.
    for (std::size_t i = 0; i < Recorder().statements.size(); ++i)
      if (test::TMSSQLRecordedCatalogue::KindOf(Recorder().statements[i]) == kind)
        return Recorder().params[i];
    // A kind that was not sent and a statement without parameters look the same here, both give an
    // empty list.
    return {};
  }
  // Passes KindOf as the classifier, so it counts by the same rule as SentOf and ParamsOf. The
  // cast to int keeps comparisons with plain literals free of signed and unsigned mixing.
  static int CountOf(const std::string& kind) {
    return static_cast<int>(test::StatementsOf(test::TMSSQLRecordedCatalogue::KindOf, kind).size());
  }
  // One table "t" (id 10, schema dbo) with the given column rows.
  void OneTable(const std::vector<TCatalogueRow>& aColumns) {
    // The 10 ties the rows together: the reader takes ID from the table row and asks for the
    // columns of that object, which the catalogue answers from "columns:10". A test that adds
    // indexes to this table gives them OBJECT_ID 10 for the same reason. Both lists are assigned,
    // not appended to, so a second call in one test replaces the table.
    catalogue.Rows["tables"] = {{{"ID", I(10)}, {"NAME", S("t")}, {"SCHEMANAME", S("dbo")}}};
    catalogue.Rows["columns:10"] = aColumns;
  }

  // Declared before the reader and the catalogue, so it is built before them and destroyed after
  // them: members go in reverse order of declaration.
  test::TTerminateGuard terminate_guard;
  // One reader serves every Read of a test. The tests that loop over versions therefore also show
  // that a run does not depend on what an earlier run on the same object left behind.
  TMSSQLDBExtract reader;
  // Rows is keyed by the kind of statement, and for statements sent once per object by the kind, a
  // colon and the arguments: "columns:10" for table 10, "index columns:10/2" for index 2 of table
  // 10, "helpindex:dbo.t" for a procedure call. A key that does not match the arguments exactly
  // leaves the statement without these rows.
  test::TMSSQLRecordedCatalogue catalogue;
};

// ---- The texts sent

TEST_F(MSSQLDBExtractRecordedTest, QueriesOf2008AtLevel100AsSent) {
  // One table, one index and one foreign key are the least that makes the reader send all its
  // follow-up statements, since columns, index columns and key columns are asked for per row of
  // the statement before.
  OneTable({MSSQLColumn(1, "a", "int")});
  // ID 2 and OBJECT_ID 10 come back in the text of the "index columns" statement as "ic.object_id
  // = 10" and "ic.index_id = 2".
  catalogue.Rows["indexes"] = {{{"IDX_NAME", S("ix")},
                                {"TBL_NAME", S("t")},
                                {"SCH_NAME", S("dbo")},
                                {"ID", I(2)},
                                {"OBJECT_ID", I(10)},
                                {"TYPE", I(2)},
                                {"OTYPE", S("U ")}}};
  // The key points from t to t, which saves a second table. Its ID 30 is what the "fk columns"
  // statement must carry.
  catalogue.Rows["foreign keys"] = {{{"ID", I(30)},
                                     {"FK_NAME", S("fk")},
                                     {"FT_NAME", S("t")},
                                     {"RT_NAME", S("t")},
                                     {"FK_SCHEMA", S("dbo")},
                                     {"FR_SCHEMA", S("dbo")}}};
  // An ASSERT and not an EXPECT: after a failed run the texts below would be missing and each
  // comparison would fail with a misleading message. FirstError puts the reader's own complaint
  // into the output.
  ASSERT_TRUE(Read(st_MSSQL2008, 100)) << FirstError();
  // At level 100 the description and the tool mark are subselects of the table statement, so one
  // round trip brings them for all tables. The two zero counts at the end of this test are the
  // other half of this check.
  EXPECT_THAT(SentOf("tables"),
              ElementsAre("Select o.object_id as id, o.name, s.name schemaname, o.schema_id,",
                          "(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,",
                          " 'TABLE', o.name, null, null)) as description,",
                          "(select value from [fn_listextendedproperty] ('microsoft_database_tools_support', "
                          "'SCHEMA', s.name,",
                          " 'TABLE', o.name, null, null)) as ms_tools,",
                          "objectproperty(o.object_id, 'ExecIsQuotedIdentOn') QI,",
                          "objectproperty(o.object_id, 'ExecIsAnsiNullsOn') AN,",
                          "objectproperty(o.object_id, 'TableHasRowGuidCol') RG", "from sys.objects o",
                          "left join sys.schemas s on s.schema_id = o.schema_id", "where o.type = 'U '",
                          "and o.is_ms_shipped = 0", "order by s.name, o.name"));
  // The type is joined by user_type_id and not by system_type_id, so a column of a user type gets
  // that type's own name and schema. Both ids are selected too, since the reader compares them to
  // tell a user type from a built-in one. Identity, XML collection and computed data come by left
  // joins, so a plain column keeps its row with nulls there.
  EXPECT_THAT(
      SentOf("columns"),
      ElementsAre(
          "select c.column_id as colid, c.name COLUMN_NAME, t.name TYPE_NAME, ",
          "cast(c.is_nullable as integer) NULLABLE, c.max_length as length,",
          "c.collation_name, c.is_rowguidcol, t.system_type_id, t.user_type_id, ts.name type_schema,",
          "(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', ?,",
          " 'TABLE', ?, 'COLUMN', c.name)) as description,",
          "cast(c.is_identity as integer) is_identity, c.is_computed,",
          "t.precision as t_prec, t.scale as t_scale, ic.is_not_for_replication,",
          "ic.seed_value as SEED, ic.increment_value as INCR,",
          "c.precision cprec, c.scale cscale, c.is_xml_document,",
          "c.xml_collection_id, x.name as xml_col_name, xs.name xml_schema,",
          "c.is_computed, cc.definition as computed_expr, cc.is_persisted,", "cc.uses_database_collation",
          "from sys.columns c", "left join sys.types t on t.user_type_id = c.user_type_id",
          "left join sys.schemas ts on ts.schema_id = t.schema_id",
          "left join sys.identity_columns ic on ic.object_id = c.object_id and ic.column_id = c.column_id",
          "left join sys.xml_schema_collections x on x.xml_collection_id = c.xml_collection_id",
          "left join sys.schemas xs on xs.schema_id = x.schema_id",
          "left join sys.computed_columns cc on cc.object_id = c.object_id and cc.column_id = c.column_id",
          "where c.object_id = ?", "order by c.column_id"));
  // :SNAME, :TNAME, :ID in the order they stand.
  EXPECT_THAT(ParamsOf("columns"), ElementsAre("dbo", "t", "10"));
  // The filegroup of the table's data: the row's index id tells heap and
  // clustered index from the other indexes.
  EXPECT_THAT(SentOf("filegroup"),
              ElementsAre("SELECT FILEGROUP_NAME( i.groupid ) AS FileGroupName,",
                          "       OBJECT_NAME( i.\"id\" ) AS TableName,",
                          "       i.\"name\" AS IndexName, i.indid AS IndId", "FROM sysindexes AS i",
                          "WHERE ( i.indid IN ( 0 , 1 ) Or i.indid < 255 ) And", "i.id = 10",
                          "ORDER BY FileGroupName , TableName , IndexName"));
  // The where clause leaves out three sorts of rows: the heap entry with index_id 0, the indexes
  // behind primary keys and unique constraints, which are read by statements of their own, and
  // shipped objects. The join to x1 finds the name of the primary XML index a secondary one is
  // built on. The description has two branches because an index can belong to a table or to a
  // view.
  EXPECT_THAT(
      SentOf("indexes"),
      ElementsAre(
          "select i.name idx_name, o.name tbl_name, s.name sch_name,",
          "i.index_id id, i.object_id, i.fill_factor as OrigFillFactor, i.type, o.type otype,",
          "objectproperty(o.object_id, 'ExecIsQuotedIdentOn') QI,",
          "objectproperty(o.object_id, 'ExecIsAnsiNullsOn') AN,",
          "cast(i.is_padded as integer) IsPadIndex, cast(i.is_unique as integer) is_unique,",
          "IndexProperty(o.object_id, i.name, 'IsStatistics') IsStatistics,",
          "IndexProperty(o.object_id, i.name, 'IsAutoStatistics') IsAutoStatistics,",
          "(select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,",
          " 'TABLE', o.name, 'INDEX', i.name) where o.type = 'U ' ", "union",
          "select value from [fn_listextendedproperty] ('MS_Description', 'SCHEMA', s.name,",
          " 'VIEW', o.name, 'INDEX', i.name) where o.type = 'V ' ) as description,",
          "g.name FileGroupName, i1.secondary_type, i1.using_xml_index_id, x1.name idx1_name,",
          "i.ignore_dup_key, i.is_disabled, i.allow_row_locks, i.allow_page_locks, i.is_hypothetical",
          "from sys.indexes i", "join sys.objects o on o.object_id = i.object_id and (o.type <> 'S ')",
          "left join sys.xml_indexes i1 on i1.object_id = i.object_id and i1.index_id = i.index_id",
          "                                and i.type = 3 and i1.type=3",
          "left join sys.indexes x1 on x1.object_id=i.object_id and x1.index_id = i1.using_xml_index_id",
          "                            and x1.type=3 and i1.type=3",
          "left join sys.schemas s on s.schema_id = o.schema_id",
          "left join sys.data_spaces g on g.data_space_id = i.data_space_id", "where i.index_id > 0",
          "and coalesce(i.is_primary_key, 0) = 0 and coalesce(i.is_unique_constraint, 0) = 0",
          "and coalesce(o.is_ms_shipped, 0) = 0", "order by o.name, i.name"));
  // The sort direction of each key column is read with it.
  EXPECT_THAT(
      SentOf("index columns"),
      ElementsAre("select ic.column_id, cast(ic.is_included_column as integer) is_included_column, "
                  "ic.key_ordinal, oc.name,",
                  "ic.is_descending_key", "from sys.index_columns ic",
                  "join sys.columns oc on oc.object_id = ic.object_id and oc.column_id = ic.column_id",
                  "where ic.object_id = 10", "and ic.index_id = 2",
                  "order by ic.is_included_column, ic.key_ordinal"));
  // Both ends must be user tables, and the two schemas are taken from the tables, not from the
  // key. coalesce(..., 0) makes a null shipped flag count as the user's own object.
  EXPECT_THAT(
      SentOf("foreign keys"),
      ElementsAre("select fk.object_id id, fk.name fk_name,", "fk.parent_object_id, fk.referenced_object_id,",
                  "ft.name ft_name, rt.name rt_name,", "fs.name fk_schema, fr.name fr_schema,",
                  "fk.update_referential_action, fk.delete_referential_action,",
                  "objectproperty(fk.object_id, 'ExecIsQuotedIdentOn') QI,",
                  "objectproperty(fk.object_id, 'ExecIsAnsiNullsOn') AN,",
                  "objectproperty(fk.object_id, 'CnstIsNotRepl') NR", "from sys.foreign_keys fk",
                  "join sys.objects ft on ft.object_id = fk.parent_object_id and ft.type = 'U ' ",
                  "join sys.objects rt on rt.object_id = fk.referenced_object_id and rt.type = 'U ' ",
                  "join sys.schemas fs on fs.schema_id = ft.schema_id",
                  "join sys.schemas fr on fr.schema_id = rt.schema_id",
                  "where coalesce(fk.is_ms_shipped, 0) <> 1", "order by ft.name, fk.name"));
  // One statement per key, with the key's id written into the text. The order by
  // constraint_column_id matters for keys of several columns: the reader gets pairs of names, and
  // their order is the order of the key.
  EXPECT_THAT(
      SentOf("fk columns"),
      ElementsAre(
          "select fk.constraint_column_id constid,", "fc.name fc_name, rc.name rc_name",
          "from sys.foreign_key_columns fk",
          "join sys.columns fc on fc.object_id = fk.parent_object_id and fc.column_id = fk.parent_column_id",
          "join sys.columns rc on rc.object_id = fk.referenced_object_id and rc.column_id = "
          "fk.referenced_column_id",
          "where fk.constraint_object_id = 30", "order by fk.constraint_column_id"));
  // Inline descriptions: no extended-property query of its own.
  EXPECT_EQ(CountOf("description"), 0);
  // The tool mark was read inside the table statement above, so there is nothing left to ask per
  // table.
  EXPECT_EQ(CountOf("tools"), 0);
}

// Version and level act separately. The version 2005 picks the sys.* views, while level 80 takes
// the fn_listextendedproperty subselects out of the statements, and descriptions and tool marks
// are then asked for one object at a time.
TEST_F(MSSQLDBExtractRecordedTest, QueriesOf2005AtLevel80LeaveTheInlineDescriptionsOut) {
  // Two columns here and one view below make the count of description queries telling: it differs
  // from the count of tables and from the count of columns.
  OneTable({MSSQLColumn(1, "a", "int"), MSSQLColumn(2, "b", "int")});
  catalogue.Rows["views"] = {{{"ID", I(20)}, {"NAME", S("v")}, {"SCH_NAME", S("dbo")}}};
  ASSERT_TRUE(Read(st_MSSQL2005, 80)) << FirstError();
  EXPECT_THAT(SentOf("tables"),
              ElementsAre("Select o.object_id as id, o.name, s.name schemaname, o.schema_id,",
                          "objectproperty(o.object_id, 'ExecIsQuotedIdentOn') QI,",
                          "objectproperty(o.object_id, 'ExecIsAnsiNullsOn') AN,",
                          "objectproperty(o.object_id, 'TableHasRowGuidCol') RG", "from sys.objects o",
                          "left join sys.schemas s on s.schema_id = o.schema_id", "where o.type = 'U '",
                          "and o.is_ms_shipped = 0", "order by s.name, o.name"));
  const Lines columns = SentOf("columns");
  // The absence of the subselect is checked on the lines, and the next check makes sure that the
  // statement was sent at all and still filters by the table's id.
  EXPECT_THAT(columns, Not(Contains(HasSubstr("fn_listextendedproperty"))));
  EXPECT_THAT(columns, Contains("where c.object_id = ?"));
  // The schema and table names were parameters of the description subselect only. With that gone
  // the id is the one parameter left, against three at level 100.
  EXPECT_THAT(ParamsOf("columns"), ElementsAre("10"));
  for (const char* kind : {"views", "procedures", "triggers", "indexes", "types", "xml collections"})
    EXPECT_THAT(SentOf(kind), Not(Contains(HasSubstr("fn_listextendedproperty")))) << kind;
  // No schemas below level 90; one description query per table, column and
  // view, and a tool mark query per table.
  EXPECT_EQ(CountOf("schemas"), 0);
  // The one table of the model, t, gives one query. The view has none.
  EXPECT_EQ(CountOf("tools"), 1);
  // One for table t, two for its columns a and b, one for view v: 1 + 2 + 1 = 4.
  EXPECT_EQ(CountOf("description"), 4);
  EXPECT_THAT(SentOf("tools"),
              ElementsAre("select value from ::fn_listextendedproperty('microsoft_database_tools_support', "
                          "'SCHEMA', 'dbo', 'TABLE', 't', null, null)"));
  // Index 1 is the second description sent. The table's own comes first, at index 0, and then the
  // columns follow in their order, so this is column a. The names stand in the text as quoted
  // literals, which is why no parameters go with it.
  EXPECT_THAT(SentOf("description", 1),
              ElementsAre("select value from ::fn_listextendedproperty('MS_Description', 'SCHEMA', 'dbo', "
                          "'TABLE', 't', 'COLUMN', 'a')"));
  // The text goes as written: "::" is no parameter.
  for (std::size_t i = 0; i < Recorder().statements.size(); ++i) {
    if (test::TMSSQLRecordedCatalogue::KindOf(Recorder().statements[i]) == "description") {
      EXPECT_THAT(Recorder().params[i], IsEmpty());
    }
  }
}

// The version 2000 has none of the sys.* catalogue views, so every statement is a text of its own
// over sysobjects, syscolumns, sysindexes and their relatives. The aliases stay close to the later
// ones, IDX_NAME or FK_SCHEMA for instance, so much of the row handling can be shared.
TEST_F(MSSQLDBExtractRecordedTest, QueriesOf2000AsSent) {
  // STATUS is added since the 2000 statement selects it and the reader finds identity columns by
  // it. Zero means a plain column.
  OneTable({With(MSSQLColumn(1, "a", "int"), {{"STATUS", I(0)}})});
  // No OBJECT_ID in this row, as the 2000 statement does not select one. The key columns are found
  // through sp_helpindex with the schema and table name instead.
  catalogue.Rows["indexes"] = {
      {{"IDX_NAME", S("ix")}, {"TBL_NAME", S("t")}, {"SCH_NAME", S("dbo")}, {"ID", I(2)}}};
  catalogue.Rows["foreign keys"] = {{{"ID", I(30)},
                                     {"FK_NAME", S("fk")},
                                     {"FT_NAME", S("t")},
                                     {"RT_NAME", S("t")},
                                     {"FK_SCHEMA", S("dbo")},
                                     {"FR_SCHEMA", S("dbo")}}};
  ASSERT_TRUE(Read(st_MSSQL2000, 80)) << FirstError();
  // isnull(..., 1) <> 1 treats an unknown answer as shipped and leaves the object out. That is the
  // opposite default to the coalesce(..., 0) of the later foreign key and index statements, so the
  // two forms are not interchangeable.
  EXPECT_THAT(SentOf("tables"),
              ElementsAre("Select o.id, o.name, u.name as schemaname, u.uid schema_id,",
                          "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,",
                          "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN,",
                          "objectproperty(o.id, 'TableHasRowGuidCol') RG", "from dbo.sysobjects o",
                          "left join dbo.sysusers u on u.uid = o.uid", "where o.xtype = 'U '",
                          "and isnull(objectproperty(o.id, 'ISMSShipped'), 1) <> 1", "order by o.name"));
  // IDENT_SEED and IDENT_INCR take the table's name, which is why the name is passed twice before
  // the id. A computed column is recognised by its text: the exists subselect looks for a
  // syscomments row of this table whose number is the column's colid.
  EXPECT_THAT(
      SentOf("columns"),
      ElementsAre("select c.colid, c.name COLUMN_NAME, t.name TYPE_NAME, c.isnullable NULLABLE, c.length,",
                  "collation_name = BCPCollationName(c.tdscollation, c.xtype),",
                  "c.status, c.xprec, c.xscale, t.prec, t.scale,", "IDENT_SEED(?) SEED,",
                  "IDENT_INCR(?) INCR, u.name as type_schema,",
                  "c.prec cprec, c.scale cscale, t.xusertype as user_type_id, t.xtype as system_type_id,",
                  "(select cast(1 as bit) where exists(select sc.colid from dbo.syscomments sc",
                  "where sc.id = c.id and sc.colid = 1 and sc.number = c.colid)) as is_computed",
                  "from syscolumns c", "left join systypes t on t.xusertype=c.xusertype",
                  "left join dbo.sysusers u on u.uid = t.uid", "where c.id = ?", "order by c.colorder"));
  // :NAME1, :NAME2, :ID.
  EXPECT_THAT(ParamsOf("columns"), ElementsAre("t", "t", "10"));
  // is_unique is the masked status, so it comes as 0 or 2 and not as 0 or 1: it has to be tested
  // against zero. There is no flag for the indexes behind keys in this text, they are left out by
  // comparing the index name with the names of the PK, F and UQ objects.
  EXPECT_THAT(
      SentOf("indexes"),
      ElementsAre(
          "select i.name idx_name, o.name tbl_name,  u.name sch_name,",
          "i.indid id, i.OrigFillFactor, (i.status & 2) as is_unique, o.type otype,",
          "objectproperty(o.id, 'ExecIsQuotedIdentOn') QI,", "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN,",
          "IndexProperty(o.id, i.name, 'IsPadIndex') IsPadIndex,",
          "IndexProperty(o.id, i.name, 'IsStatistics') IsStatistics,",
          "IndexProperty(o.id, i.name, 'IsAutoStatistics') IsAutoStatistics,", "g.groupname FileGroupName",
          "from dbo.sysindexes i", "join dbo.sysobjects o on o.id = i.id and (o.xtype <> 'S')",
          "left join dbo.sysusers u on u.uid = o.uid",
          "left join dbo.sysfilegroups g on g.groupid = i.groupid",
          "where i.indid > 0 and i.indid < 255 and ((i.status & 64) = 0)",
          "and not exists (select c.name from sysobjects c",
          "where c.name = i.name and c.xtype in ('PK','F', 'UQ'))",
          "and isnull(objectproperty(o.id, 'ISMSShipped'), 1) <> 1", "order by o.name, i.name"));
  // A single call, because there is one index row. The name in quotes is schema and table joined
  // with a dot.
  EXPECT_THAT(SentOf("helpindex"), ElementsAre("exec sp_helpindex 'dbo.t'"));
  // The actions arrive as words from REFERENTIAL_CONSTRAINTS (DELETE_RULE, UPDATE_RULE), whereas
  // 2005 and 2008 give numbers. ForeignKeyActions checks how both are turned into the model's
  // values.
  EXPECT_THAT(
      SentOf("foreign keys"),
      ElementsAre(
          "select r.constid id, fk.name fk_name, ft.name ft_name, rt.name rt_name,",
          "i.status, i.OrigFillFactor, i.indid, rc.DELETE_RULE, rc.UPDATE_RULE,",
          "objectproperty(fk.id, 'ExecIsQuotedIdentOn') QI,",
          "objectproperty(fk.id, 'ExecIsAnsiNullsOn') AN,", "objectproperty(fk.id, 'CnstIsNotRepl') NR,",
          "fu.name as fk_schema, ru.name as fr_schema", "from sysreferences r",
          "left join sysobjects fk on fk.id = r.constid", "left join sysobjects ft on ft.id = r.fkeyid",
          "left join sysobjects rt on rt.id = r.rkeyid", "left join sysindexes i on i.name = fk.name",
          "left join dbo.sysusers fu on fu.uid = ft.uid", "left join dbo.sysusers ru on ru.uid = rt.uid",
          "left join INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS rc on rc.CONSTRAINT_NAME = fk.name",
          "where isnull(objectproperty(ft.id, 'ISMSShipped'), 1) <> 1", "order by ft.name, fk.name"));
  // Ordering by keyno does here what constraint_column_id does for the later versions: it keeps
  // the two column lists in step.
  EXPECT_THAT(SentOf("fk columns"),
              ElementsAre("select fk.constid, fk.fkeyid, fk.rkeyid, fk.fkey, fk.rkey,",
                          "fk.keyno, fc.name fc_name, rc.name rc_name", "from sysforeignkeys fk",
                          "join syscolumns fc on fc.id = fk.fkeyid and fc.colid = fk.fkey",
                          "join syscolumns rc on rc.id = fk.rkeyid and rc.colid = fk.rkey",
                          "where fk.constid = 30", "order by fk.keyno"));
  // 2000 has no descriptions, schemas, XML collections or tool marks.
  for (const char* kind : {"description", "tools", "schemas", "xml collections"})
    EXPECT_EQ(CountOf(kind), 0) << kind;
}

// ---- The database facts

TEST_F(MSSQLDBExtractRecordedTest, DatabaseFacts) {
  // The lower-case value is there to show the conversion, since the model is expected to hold
  // ISO_1.
  catalogue.Rows["charset"] = {{{"DEFAULT_CHARACTER_SET_NAME", S("iso_1")}}};
  // There is no RECURSIVETRIGGERSENABLED in this row on purpose: the option is expected to be
  // false when the server gives no value for it.
  catalogue.Rows["database"] = {{{"COLLATION", S("Latin1_General_CI_AS")},
                                 {"ANSINULLDEFAULT", I(1)},
                                 {"ANSINULLSENABLED", I(0)},
                                 {"QUOTEDIDENTIFIERSENABLED", I(1)},
                                 {"VERSION", I(655)}}};
  catalogue.Rows["product"] = {{{"CHARACTER_VALUE", S("Microsoft SQL Server")}}};
  // Edition, level and version come from one row and the product name from another answer. The log
  // line checked below is put together from both, with the compatibility level as a third source.
  catalogue.Rows["server"] = {{{"EDITION", S("Developer Edition")},
                               {"PRODUCTLEVEL", S("RTM")},
                               {"PRODUCTVERSION", S("10.0.1600.22")}}};
  ASSERT_TRUE(Read(st_MSSQL2008, 100)) << FirstError();
  const TMSSQLServerOptions& server = Model().MSSQLServerOptions();
  const TMSSQLDatabaseOptions& database = server.MSSQLDatabaseOptions();
  EXPECT_EQ(server.DBCharSet, "ISO_1");
  // The same collation goes to the server options and to the database options, upper-cased in
  // both. SchemasUserTypesAndCollections depends on this when a type's collation is compared with
  // the default.
  EXPECT_EQ(server.Collation, "LATIN1_GENERAL_CI_AS");
  EXPECT_EQ(database.Collation, "LATIN1_GENERAL_CI_AS");
  EXPECT_TRUE(database.AnsiNullDefault);
  EXPECT_FALSE(database.AnsiNullsEnabled);
  EXPECT_TRUE(database.QuotedIdentifiersEnabled);
  EXPECT_FALSE(database.RecursiveTriggersEnabled);
  EXPECT_EQ(database.Version, 655);
  // This is the level passed to Read, not the Version of 655 from the database row. The two are
  // separate values and are kept in separate fields.
  EXPECT_EQ(database.CompatibilityLevel, 100);
  EXPECT_THAT(
      log,
      Contains("Microsoft SQL Server [Developer Edition] v.10.0.1600.22 (RTM), CompatibilityLevel = 100"));
  // "shop" is the database name of the wired connection. In this text and in the
  // DATABASEPROPERTYEX calls it is a literal, while the level statement passes it as a parameter.
  EXPECT_THAT(SentOf("charset"),
              ElementsAre("select DEFAULT_CHARACTER_SET_NAME", "from INFORMATION_SCHEMA.SCHEMATA",
                          "where CATALOG_NAME = 'shop'"));
  // One statement of seven lines.
  EXPECT_THAT(
      SentOf("database"),
      ElementsAre("SELECT", "Cast(DATABASEPROPERTYEX('shop', 'Collation') as nvarchar(128)) Collation,",
                  "Cast(DATABASEPROPERTYEX('shop', 'IsAnsiNullDefault') as Integer) AnsiNullDefault,",
                  "Cast(DATABASEPROPERTYEX('shop', 'IsAnsiNullsEnabled') as Integer) AnsiNullsEnabled,",
                  "Cast(DATABASEPROPERTYEX('shop', 'IsQuotedIdentifiersEnabled') as Integer) "
                  "QuotedIdentifiersEnabled,",
                  "Cast(DATABASEPROPERTYEX('shop', 'IsRecursiveTriggersEnabled') as Integer) "
                  "RecursiveTriggersEnabled,",
                  "Cast(DATABASEPROPERTYEX('shop', 'Version') as Integer) Version"));
  // The name of the database is the parameter, so the text is the same for every database.
  EXPECT_THAT(SentOf("level"), ElementsAre("select cmptlevel from master.dbo.sysdatabases where name = ?"));
  EXPECT_THAT(ParamsOf("level"), ElementsAre("shop"));
  EXPECT_THAT(SentOf("product"), ElementsAre("master.dbo.xp_msver 'ProductName'"));
}

// ---- Columns and types

TEST_F(MSSQLDBExtractRecordedTest, ColumnTypesFromTheCatalogue) {
  // DomainName and DomainSchema are filled only for types that are not a field type of their own,
  // which the model holds as iftDomain plus a name. For all others both are expected to be empty.
  struct Case {
    TMSSQLServerVersionType Version;
    TCatalogueRow Row;
    TDBFieldType Type;
    int CharLength;
    std::string DomainName, DomainSchema;
  };
  // Unequal ids are what makes a user type. The type's schema is laid over per case because it
  // decides whether DomainSchema is filled.
  const TCatalogueRow user_type = {{"SYSTEM_TYPE_ID", I(231)}, {"USER_TYPE_ID", I(257)}};
  // The catalogue gives lengths in bytes and the model keeps characters, so the national types are
  // halved: nvarchar 80 becomes 40 and nchar 20 becomes 10, while varbinary 16 stays 16. The
  // length -1 stands for max and must come through unchanged instead of being halved.
  const std::vector<Case> cases = {
      {st_MSSQL2008, MSSQLColumn(1, "c", "nvarchar", -1), iftNVarChar, -1, "", ""},
      {st_MSSQL2008, MSSQLColumn(1, "c", "varchar", -1), iftVarchar, -1, "", ""},
      {st_MSSQL2008, MSSQLColumn(1, "c", "nvarchar", 80), iftNVarChar, 40, "", ""},
      {st_MSSQL2000, MSSQLColumn(1, "c", "nchar", 20), iftNChar, 10, "", ""},
      {st_MSSQL2008, MSSQLColumn(1, "c", "varbinary", 16), iftVarBinary, 16, "", ""},
      // sysname is the parser's type, not a user type.
      {st_MSSQL2008,
       With(MSSQLColumn(1, "c", "sysname", 256), {{"USER_TYPE_ID", I(256)}, {"TYPE_SCHEMA", S("sys")}}),
       iftSysName, 0, "", ""},
      {st_MSSQL2000,
       With(MSSQLColumn(1, "c", "sysname", 256), {{"USER_TYPE_ID", I(256)}, {"TYPE_SCHEMA", S("dbo")}}),
       iftSysName, 0, "", ""},
      // User types: names stored as the parser stores them.
      {st_MSSQL2008, With(MSSQLColumn(1, "c", "Phone", 24), With(user_type, {{"TYPE_SCHEMA", S("dbo")}})),
       iftDomain, 0, "PHONE", "DBO"},
      {st_MSSQL2008, With(MSSQLColumn(1, "c", "Flag", 1), With(user_type, {{"TYPE_SCHEMA", S("sys")}})),
       iftDomain, 0, "FLAG", ""},
      {st_MSSQL2008, MSSQLColumn(1, "c", "date", 3), iftDate, 0, "", ""},
      {st_MSSQL2008, MSSQLColumn(1, "c", "datetime2", 8, 27, 7), iftDomain, 0, "DATETIME2", ""},
      {st_MSSQL2008, MSSQLColumn(1, "c", "geography", -1), iftDomain, 0, "GEOGRAPHY", ""},
  };
  // All cases use the same fixture, so each round replaces the table's one column and reads again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Row.at("TYPE_NAME").AsString());
    // Read does not empty the recorded statements or the errors. Left from the round before, an
    // old error could be the one that FirstError prints for this case.
    Recorder().statements.clear();
    errors.clear();
    OneTable({c.Row});
    // Each version is read at a level that it supports: 80 for 2000, 100 for 2008.
    ASSERT_TRUE(Read(c.Version, c.Version == st_MSSQL2000 ? 80 : 100)) << FirstError();
    // The rows say "t" and "c", the lookup "T" and "C": identifiers are upper-cased when they
    // enter the model. The null check has to follow as an ASSERT, since the lines after it use the
    // pointer.
    TFldData* f = Field(Named<TTblData>(Model().Tbl, "T"), "C");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FieldType, c.Type);
    EXPECT_EQ(f->CharLength, c.CharLength);
    EXPECT_EQ(f->DomainName, c.DomainName);
    // A user type in dbo keeps its schema as DBO. One in sys gets none, and neither does a type
    // such as datetime2 whose row has no TYPE_SCHEMA.
    EXPECT_EQ(f->DomainSchema(), c.DomainSchema);
  }
}

// A type that the model knows only by name loses its precision, so two columns that differ in it
// would compare equal. The reader says so in a message, and since the run still returns true it is
// a note and not an error.
TEST_F(MSSQLDBExtractRecordedTest, ATypeReadByItsNameIsReportedAsTheParserReportsIt) {
  OneTable({MSSQLColumn(1, "at", "datetime2", 8, 27, 7)});
  ASSERT_TRUE(Read(st_MSSQL2008, 100)) << FirstError();
  // The messages are read from the reader's message manager, which is apart from the errors list
  // of the fixture.
  const auto messages = test::MessageTexts(reader.MsgManager());
  EXPECT_THAT(messages,
              Contains("Type DATETIME2 of column T.AT read by its name: its precision is not compared"));
}

// Each column carries one special property, and the row of each has only the fields for that
// property, so a value that ends up on the wrong column shows at once.
TEST_F(MSSQLDBExtractRecordedTest, IdentityComputedXmlAndRowGuidColumns) {
  // Seed 100 and step 5 differ from the usual 1 and 1, so a reader that fell back to defaults
  // would be caught.
  OneTable({With(MSSQLColumn(1, "id", "int"), {{"IS_IDENTITY", I(1)}, {"SEED", I(100)}, {"INCR", I(5)}}),
            With(MSSQLColumn(2, "total", "int"),
                 {{"IS_COMPUTED", I(1)}, {"COMPUTED_EXPR", S("(([a]*(2)))")}, {"IS_PERSISTED", I(1)}}),
            With(MSSQLColumn(3, "doc", "xml", -1), {{"XML_COLLECTION_ID", I(65536)},
                                                    {"IS_XML_DOCUMENT", I(1)},
                                                    {"XML_COL_NAME", S("Resume")},
                                                    {"XML_SCHEMA", S("HR")}}),
            With(MSSQLColumn(4, "g", "uniqueidentifier", 16), {{"IS_ROWGUIDCOL", I(1)}})});
  ASSERT_TRUE(Read(st_MSSQL2008, 100)) << FirstError();
  TTblData* t = Named<TTblData>(Model().Tbl, "T");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(Field(t, "ID")->Identity);
  EXPECT_EQ(Field(t, "ID")->IdentitySeed(), 100);
  EXPECT_EQ(Field(t, "ID")->IdentityIncrement(), 5);
  // The server stores one more pair of brackets than the parser keeps, so one outer pair goes:
  // "(([a]*(2)))" becomes "([a]*(2))". The inner pair around the 2 stays.
  EXPECT_EQ(Field(t, "TOTAL")->Body, "([a]*(2))");
  EXPECT_TRUE(Field(t, "TOTAL")->Persisted);
  // Built from three values of the row: IS_XML_DOCUMENT gives the word DOCUMENT, then come the
  // collection's schema and name, upper-cased and joined by a dot.
  EXPECT_EQ(Field(t, "DOC")->XmlBody(), "(DOCUMENT HR.RESUME)");
  EXPECT_TRUE(Field(t, "G")->RowGuidCol);
  // Positions count from 0 while COLID counts from 1, so the fourth column is at 3.
  EXPECT_EQ(Field(t, "G")->Position, 3);
}

// The 2000 column row has neither an identity flag nor the text of a computed column, nor a row
// guid mark. Each of the three has to be put together from another place, and this test gives one
// column to each.
TEST_F(MSSQLDBExtractRecordedTest, On2000IdentityComesFromTheStatusAndComputedTextFromSyscomments) {
  // RG is a property of the table and does not name the column. The reader has to give the mark to
  // the uniqueidentifier column, which here is g.
  catalogue.Rows["tables"] = {{{"ID", I(10)}, {"NAME", S("t")}, {"SCHEMANAME", S("dbo")}, {"RG", I(1)}}};
  catalogue.Rows["columns:10"] = {
      With(MSSQLColumn(1, "id", "int"), {{"STATUS", I(128)}, {"SEED", I(1)}, {"INCR", I(1)}}),
      With(MSSQLColumn(2, "twice", "int"), {{"STATUS", I(0)}, {"IS_COMPUTED", I(1)}}),
      With(MSSQLColumn(3, "g", "uniqueidentifier", 16), {{"STATUS", I(0)}})};
  // A long text is spread over several syscomments rows. The pieces are joined with nothing
  // between them, so "([id] " and "* 2)" make "([id] * 2)". The blank at the end of the first
  // piece belongs to the text and would be lost if the pieces were trimmed. The key is table id 10
  // and column number 2.
  catalogue.Rows["comments:10/2"] = {{{"TEXT", S("([id] ")}}, {{"TEXT", S("* 2)")}}};
  ASSERT_TRUE(Read(st_MSSQL2000, 80)) << FirstError();
  TTblData* t = Named<TTblData>(Model().Tbl, "T");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(Field(t, "ID")->Identity);
  // The text has just one outer pair of brackets, and that one is kept.
  EXPECT_EQ(Field(t, "TWICE")->Body, "([id] * 2)");
  EXPECT_TRUE(Field(t, "G")->RowGuidCol);
  // The order by colid puts the pieces in their sequence. Without it the server would be free to
  // return them in any order and the joined expression could be scrambled.
  EXPECT_THAT(SentOf("comments"), ElementsAre("Select c.id, c.colid, c.text", "from syscomments c",
                                              "where c.id = 10", "and c.number = 2", "order by c.colid"));
}

// ---- Filegroups and tool marks

TEST_F(MSSQLDBExtractRecordedTest, TheTableTakesTheFilegroupOfItsData) {
  OneTable({MSSQLColumn(1, "a", "int")});
  // Ordered by filegroup name, the nonclustered index in INDEXES comes first.
  catalogue.Rows["filegroup:10"] = {
      {{"FILEGROUPNAME", S("Indexes")}, {"INDEXNAME", S("ix")}, {"INDID", I(2)}},
      {{"FILEGROUPNAME", S("Primary")}, {"INDEXNAME", S("pk")}, {"INDID", I(1)}}};
  // The first row has INDID 2, a nonclustered index, and must be passed over. The second has INDID
  // 1, the clustered index, which holds the table's data, so its filegroup counts. A reader that
  // took the first row would report INDEXES.
  ASSERT_TRUE(Read(st_MSSQL2008, 100)) << FirstError();
  EXPECT_EQ(Named<TTblData>(Model().Tbl, "T")->FileGroup, "PRIMARY");
}

// With the option on, the reader leaves the filegroup out in two ways: the table's is not asked
// for, and the index's, which arrives with the index row anyway, is not stored.
TEST_F(MSSQLDBExtractRecordedTest, IgnoreFileGroupSendsNoFilegroupQuery) {
  OneTable({MSSQLColumn(1, "a", "int")});
  // Rows with a filegroup are supplied for the table and for the index, so the empty values below
  // can only come from the option and not from missing answers.
  catalogue.Rows["filegroup:10"] = {{{"FILEGROUPNAME", S("PRIMARY")}, {"INDID", I(0)}}};
  catalogue.Rows["indexes"] = {{{"IDX_NAME", S("ix")},
                                {"TBL_NAME", S("t")},
                                {"SCH_NAME", S("dbo")},
                                {"ID", I(2)},
                                {"OBJECT_ID", I(10)},
                                {"FILEGROUPNAME", S("INDEXES")}}};
  // Set before Read, since the option decides whether the statement is sent during the run.
  Model().MSSQLServerOptions().MSSQLCompareOptions().IgnoreFileGroup = true;
  ASSERT_TRUE(Read(st_MSSQL2008, 100)) << FirstError();
  EXPECT_EQ(CountOf("filegroup"), 0);
  EXPECT_EQ(Named<TTblData>(Model().Tbl, "T")->FileGroup, "");
  EXPECT_EQ(Named<TIdxData>(Model().Idx, "IX")->FileGroup, "");
}

// The mark can reach the reader by two ways and the cases take each once: inline as MS_TOOLS at
// level 100, and by a query per table on 2005 at level 80. For 2000 neither is asked, so the table
// stays in the model.
TEST_F(MSSQLDBExtractRecordedTest, AToolMarkedTableIsSkippedOn2005AndLaterOnly) {
  struct Case {
    TMSSQLServerVersionType Version;
    int Level;
    bool Kept;
  };
  for (const Case& c :
       {Case{st_MSSQL2008, 100, false}, Case{st_MSSQL2005, 80, false}, Case{st_MSSQL2000, 80, true}}) {
    SCOPED_TRACE(static_cast<int>(c.Version));
    // Both sources hold the mark in every round. What differs is only which of them the reader
    // looks at, so the result depends on version and level alone.
    catalogue.Rows["tables"] = {
        {{"ID", I(10)}, {"NAME", S("sysdiagrams")}, {"SCHEMANAME", S("dbo")}, {"MS_TOOLS", I(1)}}};
    // The key repeats the levels of the extended property query, schema and table with their
    // names, in the spelling of the row.
    catalogue.Rows["tools:SCHEMA/dbo/TABLE/sysdiagrams"] = {{{"VALUE", I(1)}}};
    ASSERT_TRUE(Read(c.Version, c.Level)) << FirstError();
    EXPECT_EQ(Named<TTblData>(Model().Tbl, "SYSDIAGRAMS") != nullptr, c.Kept);
  }
}

// ---- Schemas, user types, XML schema collections

TEST_F(MSSQLDBExtractRecordedTest, SchemasUserTypesAndCollections) {
  // The collation is needed here as the default that the collations of the two types are compared
  // with.
  catalogue.Rows["database"] = {{{"COLLATION", S("Latin1_General_CI_AS")}}};
  // db_owner has no PNAME and Sales alone has a description, which covers a schema row with its
  // optional fields empty.
  catalogue.Rows["schemas"] = {
      {{"NAME", S("dbo")}, {"SCHEMA_ID", I(1)}, {"PRINCIPAL_ID", I(1)}, {"PNAME", S("dbo")}},
      {{"NAME", S("db_owner")}, {"SCHEMA_ID", I(16384)}, {"PRINCIPAL_ID", I(16384)}},
      {{"NAME", S("Sales")},
       {"SCHEMA_ID", I(5)},
       {"PRINCIPAL_ID", I(1)},
       {"PNAME", S("dbo")},
       {"DESCRIPTION", S("Sales data")}}};
  // MAX_LENGTH is in bytes as it is for columns, so the nvarchar type of 100 is expected to have a
  // length of 50.
  catalogue.Rows["types"] = {{{"USER_TYPE_ID", I(257)},
                              {"NAME", S("Name")},
                              {"SCH_NAME", S("dbo")},
                              {"SYS_NAME", S("nvarchar")},
                              {"MAX_LENGTH", I(100)},
                              {"IS_NULLABLE", I(1)},
                              {"COLLATION_NAME", S("Latin1_General_CI_AS")}},
                             {{"USER_TYPE_ID", I(258)},
                              {"NAME", S("Code")},
                              {"SCH_NAME", S("dbo")},
                              {"SYS_NAME", S("char")},
                              {"MAX_LENGTH", I(3)},
                              {"COLLATION_NAME", S("LATIN1_GENERAL_CI_AS")}}};
  catalogue.Rows["xml collections"] = {
      {{"ID", I(65536)}, {"NAME", S("Resume")}, {"SCH_NAME", S("HR")}, {"XML_EXPR", S("<xsd:schema/><a/>")}}};
  ASSERT_TRUE(Read(st_MSSQL2008, 100)) << FirstError();
  // For the built-in schemas dbo and db_owner the server's own spelling is kept in SysName next to
  // the upper-cased name. A schema that a user made has SysName empty, as SALES shows.
  EXPECT_EQ(Named<TSchData>(Model().Sch, "DBO")->SysName, "dbo");
  EXPECT_EQ(Named<TSchData>(Model().Sch, "DB_OWNER")->SysName, "db_owner");
  EXPECT_EQ(Named<TSchData>(Model().Sch, "SALES")->SysName, "");
  EXPECT_EQ(Named<TSchData>(Model().Sch, "SALES")->Description, "Sales data");
  TDmnData* name = Named<TDmnData>(Model().Dmn, "NAME");
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->MSSQLType);
  EXPECT_EQ(name->fData->FieldType, iftNVarChar);
  EXPECT_EQ(name->fData->CharLength, 50);
  // The database's collation is kept upper-cased: the server's mixed-case
  // spelling stays on the type, the upper-cased one is the default.
  EXPECT_EQ(name->fData->Collation, "Latin1_General_CI_AS");
  EXPECT_EQ(Named<TDmnData>(Model().Dmn, "CODE")->fData->Collation, "");
  // XML schema collections go into the same list as the user types. SysDataType is what tells them
  // apart, and their text is in Body instead of in a field.
  TDmnData* resume = Named<TDmnData>(Model().Dmn, "RESUME");
  ASSERT_NE(resume, nullptr);
  EXPECT_EQ(resume->SysDataType, "XML SCHEMA COLLECTION");
  // The XML is rewritten on the way in: an empty element gets a blank before its closing slash, so
  // "<a/>" becomes "<a />". A comparison with the raw text from the row would fail.
  EXPECT_EQ(resume->Body, "<xsd:schema /><a />");
  // The server's own collection, sys in schema sys, is no object of the database and is kept out
  // by the statement.
  EXPECT_THAT(SentOf("xml collections"), Contains("where (not (c.name = 'sys' and s.name = 'sys'))"));
}

// For 2000 the type is expected as a finished text in SysDataType. The length is halved for
// nvarchar, 40 bytes giving NVARCHAR(20), and a decimal takes its precision and scale from PREC
// and SCALE.
TEST_F(MSSQLDBExtractRecordedTest, On2000UserTypesCarryTheirSystemType) {
  catalogue.Rows["types"] = {
      {{"NAME", S("Name")}, {"SCH_NAME", S("dbo")}, {"TYPE_NAME", S("nvarchar")}, {"LENGTH", I(40)}},
      {{"NAME", S("Money2")},
       {"SCH_NAME", S("dbo")},
       {"TYPE_NAME", S("decimal")},
       {"PREC", I(10)},
       {"SCALE", I(2)}}};
  ASSERT_TRUE(Read(st_MSSQL2000, 80)) << FirstError();
  EXPECT_EQ(Named<TDmnData>(Model().Dmn, "NAME")->SysDataType, "NVARCHAR(20)");
  EXPECT_EQ(Named<TDmnData>(Model().Dmn, "MONEY2")->SysDataType, "DECIMAL(10,2)");
}

// ---- Views and routines

TEST_F(MSSQLDBExtractRecordedTest, RoutinesAndViews) {
  // The types come as two characters, so a procedure is "P " with a blank. IF and TF are both
  // functions that return tables, yet only the inline one, IF, is expected to set ReturnsTable.
  // The fourth row carries the tool mark.
  catalogue.Rows["procedures"] = {
      {{"ID", I(40)},
       {"NAME", S("inl")},
       {"TYPE", S("IF")},
       {"SCH_NAME", S("dbo")},
       {"DEFINITION", S("CREATE FUNCTION inl() RETURNS TABLE AS RETURN (SELECT 1 AS a)")}},
      {{"ID", I(41)},
       {"NAME", S("multi")},
       {"TYPE", S("TF")},
       {"SCH_NAME", S("dbo")},
       {"DEFINITION", S("CREATE FUNCTION multi() RETURNS @r TABLE (a int) AS BEGIN RETURN END")}},
      {{"ID", I(42)},
       {"NAME", S("p")},
       {"TYPE", S("P ")},
       {"SCH_NAME", S("dbo")},
       {"DEFINITION", S("CREATE PROCEDURE p AS SELECT 1")}},
      {{"ID", I(43)},
       {"NAME", S("tool")},
       {"TYPE", S("P ")},
       {"SCH_NAME", S("dbo")},
       {"MS_TOOLS", I(1)},
       {"DEFINITION", S("CREATE PROCEDURE tool AS SELECT 1")}}};
  // The blanks before the line break and at the end of the text are put there to be removed. The
  // line break itself must stay as it is.
  catalogue.Rows["views"] = {{{"ID", I(20)},
                              {"NAME", S("v")},
                              {"SCH_NAME", S("dbo")},
                              {"DEFINITION", S("CREATE VIEW v AS   \r\nSELECT 1 AS a  ")}}};
  ASSERT_TRUE(Read(st_MSSQL2008, 100)) << FirstError();
  TPrcData* inl = Named<TPrcData>(Model().Prc, "INL");
  TPrcData* multi = Named<TPrcData>(Model().Prc, "MULTI");
  ASSERT_NE(inl, nullptr);
  ASSERT_NE(multi, nullptr);
  EXPECT_TRUE(inl->Func);
  EXPECT_TRUE(inl->ReturnsTable);
  EXPECT_TRUE(multi->Func);
  EXPECT_FALSE(multi->ReturnsTable);
  EXPECT_FALSE(Named<TPrcData>(Model().Prc, "P")->Func);
  // The tool mark works for routines as it does for tables: the object is left out of the model.
  EXPECT_EQ(Named<TPrcData>(Model().Prc, "TOOL"), nullptr);
  // 2005+ texts are trimmed line by line.
  EXPECT_EQ(Named<TViwData>(Model().Viw, "V")->Text, "CREATE VIEW v AS\r\nSELECT 1 AS a");
}

// Reading at level 80 makes the descriptions come by separate queries, and each kind of trigger
// has its own property path. A trigger on a view goes through schema and view, a trigger of the
// database has just its own name.
TEST_F(MSSQLDBExtractRecordedTest, TriggersOfTablesViewsAndTheDatabase) {
  // The view has to be in the model, since trigger trv names it as its parent.
  catalogue.Rows["views"] = {{{"ID", I(20)}, {"NAME", S("v")}, {"SCH_NAME", S("dbo")}}};
  // PARENT_CLASS 0 marks the trigger of the database. Its row has no table and no schema, so the
  // reader must not expect them.
  catalogue.Rows["triggers"] = {
      {{"ID", I(50)},
       {"TRG_NAME", S("trv")},
       {"TBL_NAME", S("v")},
       {"PARENT_CLASS", I(1)},
       {"SCH_NAME", S("dbo")}},
      {{"ID", I(51)}, {"TRG_NAME", S("ddl")}, {"PARENT_CLASS", I(0)}, {"NR", I(1)}}};
  catalogue.Rows["description:TRIGGER/ddl"] = {{{"VALUE", S("Logs DDL")}}};
  catalogue.Rows["description:SCHEMA/dbo/VIEW/v/TRIGGER/trv"] = {{{"VALUE", S("On the view")}}};
  ASSERT_TRUE(Read(st_MSSQL2005, 80)) << FirstError();
  TTrgData* ddl = Named<TTrgData>(Model().Trg, "DDL");
  ASSERT_NE(ddl, nullptr);
  // With no table to name, the owner is the fixed word DATABASE.
  EXPECT_EQ(ddl->OwnName(), "DATABASE");
  EXPECT_EQ(ddl->Description, "Logs DDL");
  EXPECT_TRUE(ddl->NotForReplication);
  EXPECT_EQ(Named<TTrgData>(Model().Trg, "TRV")->Description, "On the view");
}

// ---- Indexes and keys

TEST_F(MSSQLDBExtractRecordedTest, IndexesOf2008) {
  // The column list holds only a, though the indexes below also name b, c and doc. The index keeps
  // the names that its own rows give.
  OneTable({MSSQLColumn(1, "a", "int")});
  // Three forms of index: an ordinary one of TYPE 2, an XML one of TYPE 3 without SECONDARY_TYPE,
  // which is the primary, and an XML one with SECONDARY_TYPE, which refers to the primary by
  // IDX1_NAME.
  catalogue.Rows["indexes"] = {{{"IDX_NAME", S("ix")},
                                {"TBL_NAME", S("t")},
                                {"SCH_NAME", S("dbo")},
                                {"ID", I(2)},
                                {"OBJECT_ID", I(10)},
                                {"TYPE", I(2)},
                                {"IS_UNIQUE", I(1)},
                                {"ISPADINDEX", I(1)},
                                {"ALLOW_ROW_LOCKS", I(1)},
                                {"FILEGROUPNAME", S("Indexes")}},
                               {{"IDX_NAME", S("pxml")},
                                {"TBL_NAME", S("t")},
                                {"SCH_NAME", S("dbo")},
                                {"ID", I(3)},
                                {"OBJECT_ID", I(10)},
                                {"TYPE", I(3)},
                                {"FILEGROUPNAME", S("PRIMARY")}},
                               {{"IDX_NAME", S("sxml")},
                                {"TBL_NAME", S("t")},
                                {"SCH_NAME", S("dbo")},
                                {"ID", I(4)},
                                {"OBJECT_ID", I(10)},
                                {"TYPE", I(3)},
                                {"SECONDARY_TYPE", S("P")},
                                {"IDX1_NAME", S("pxml")}}};
  // The key is object id and index id. The first row is descending and the last is included and no
  // key column, so order, direction and the split into two lists are all visible in the result.
  catalogue.Rows["index columns:10/2"] = {{{"NAME", S("b")}, {"IS_DESCENDING_KEY", I(1)}},
                                          {{"NAME", S("a")}},
                                          {{"NAME", S("c")}, {"IS_INCLUDED_COLUMN", I(1)}}};
  catalogue.Rows["index columns:10/3"] = {{{"NAME", S("doc")}}};
  ASSERT_TRUE(Read(st_MSSQL2008, 100)) << FirstError();
  TIdxData* ix = Named<TIdxData>(Model().Idx, "IX");
  ASSERT_NE(ix, nullptr);
  EXPECT_EQ(ix->TblName, "T");
  EXPECT_TRUE(ix->Unique);
  EXPECT_FALSE(ix->Clustered);
  EXPECT_TRUE(ix->IndexOptions.PadIndex);
  EXPECT_TRUE(ix->IndexOptions.AllowRowLocks);
  EXPECT_EQ(ix->FileGroup, "INDEXES");
  // The order of the key is kept and not sorted, B before A, and the included column C must not
  // appear among them.
  ASSERT_THAT(ix->Flds.Names(), ElementsAre("B", "A"));
  // 2 is the model's value for a descending key column. The 2000 test expects the same for the
  // mark "(-)".
  EXPECT_EQ(ix->Flds[0].Fld->IndexSortType, 2);
  EXPECT_THAT(ix->IncludeCols.Names(), ElementsAre("C"));
  TIdxData* pxml = Named<TIdxData>(Model().Idx, "PXML");
  EXPECT_TRUE(pxml->Xml);
  EXPECT_TRUE(pxml->Primary);
  // The row names PRIMARY, but for an XML index the filegroup is dropped. It would otherwise show
  // up as a difference to a script, where such an index names none.
  EXPECT_EQ(pxml->FileGroup, "");
  TIdxData* sxml = Named<TIdxData>(Model().Idx, "SXML");
  EXPECT_TRUE(sxml->Xml);
  EXPECT_FALSE(sxml->Primary);
  // SECONDARY_TYPE "P" gives FOR PATH, and the name of the primary index is put into the clause
  // upper-cased.
  EXPECT_EQ(sxml->UsingIndex, "USING XML INDEX PXML FOR PATH");
}

// sp_helpindex returns the key columns as one text, so the reader has to find the row of its index
// and take the text apart. This covers an index, a primary key and the names the server made up
// itself.
TEST_F(MSSQLDBExtractRecordedTest, On2000TheKeyTextOfTheHelpProcedureBecomesColumns) {
  catalogue.Rows["indexes"] = {
      {{"IDX_NAME", S("ix")}, {"TBL_NAME", S("t")}, {"SCH_NAME", S("dbo")}, {"ID", I(2)}}};
  // The procedure lists every index of the table. The row of "other" must be passed over, and "IX"
  // must match "ix" regardless of case. The text splits at the commas: a, then b with "(-)" for
  // descending, then a name with a blank in it, which must not be cut there.
  catalogue.Rows["helpindex:dbo.t"] = {{{"INDEX_NAME", S("other")}, {"INDEX_KEYS", S("z")}},
                                       {{"INDEX_NAME", S("IX")}, {"INDEX_KEYS", S("a, b(-), first name")}}};
  // A primary key that nobody named has a name generated by the server. INDID 1 marks its index as
  // clustered.
  catalogue.Rows["primary keys"] = {{{"ID", I(60)},
                                     {"TABLE_NAME", S("t")},
                                     {"PK_NAME", S("PK__t__1A2B3C4D")},
                                     {"SCH_NAME", S("dbo")},
                                     {"INDID", I(1)}}};
  // The key here is "t" and not "dbo.t": for primary keys on 2000 the help call is sent without
  // the schema, while the index above used it.
  catalogue.Rows["helpindex:t"] = {{{"INDEX_NAME", S("PK__t__1A2B3C4D")}, {"INDEX_KEYS", S("A, B")}}};
  ASSERT_TRUE(Read(st_MSSQL2000, 80)) << FirstError();
  TIdxData* ix = Named<TIdxData>(Model().Idx, "IX");
  ASSERT_NE(ix, nullptr);
  ASSERT_THAT(ix->Flds.Names(), ElementsAre("A", "B", "FIRST NAME"));
  ASSERT_NE(ix->Flds[1].Fld, nullptr);
  EXPECT_EQ(ix->Flds[1].Fld->IndexSortType, 2);
  ASSERT_EQ(Model().Ctr.Count(), 1);
  auto* pk = static_cast<TCtrData*>(Model().Ctr.Objects(0));
  // A generated name differs from one server to the next, so it is not used as the object's name.
  // It is kept in SysName, and the constraint is compared as an unnamed one.
  EXPECT_EQ(pk->ObjName(), "");
  EXPECT_EQ(pk->SysName, "PK__T__1A2B3C4D");
  EXPECT_TRUE(pk->Clustered);
  EXPECT_THAT(pk->Flds.Names(), ElementsAre("A", "B"));
  // Re-keyed after the parse: found under its key as it now is.
  EXPECT_EQ(Model().Ctr.Find(pk->ObjKeyDef()), pk);
}

// The model holds names in upper case, but the call has to use the spelling of the row: on a
// database with a case-sensitive collation, SALES.ORDERS would not be found.
TEST_F(MSSQLDBExtractRecordedTest, TheUniqueConstraintsHelpCallNamesTheTableAsTheServerDoes) {
  catalogue.Rows["uniques"] = {{{"ID", I(61)},
                                {"TABLE_NAME", S("Orders")},
                                {"UQ_NAME", S("uq_code")},
                                {"SCH_NAME", S("Sales")},
                                {"INDID", I(3)}}};
  // Keyed by the exact spelling, so a call with upper-cased names would get no rows and the
  // constraint would end up without columns.
  catalogue.Rows["helpindex:Sales.Orders"] = {{{"INDEX_NAME", S("uq_code")}, {"INDEX_KEYS", S("Code")}}};
  ASSERT_TRUE(Read(st_MSSQL2008, 100)) << FirstError();
  EXPECT_THAT(SentOf("helpindex"), ElementsAre("exec sp_helpindex 'Sales.Orders'"));
  ASSERT_EQ(Model().Ctr.Count(), 1);
  auto* uq = static_cast<TCtrData*>(Model().Ctr.Objects(0));
  EXPECT_EQ(uq->ctType(), TConstraintType::ctUnique);
  EXPECT_THAT(uq->Flds.Names(), ElementsAre("CODE"));
}

// One action is expected from three sources: numbers on 2005 and 2008, words on 2000. Over the
// cases the numbers 0 to 3 each occur once: 0 is no action, 1 cascade, 2 set null and 3 set
// default.
TEST_F(MSSQLDBExtractRecordedTest, ForeignKeyActions) {
  struct Case {
    TMSSQLServerVersionType Version;
    TCatalogueRow Actions;
    TUDAction OnUpdate, OnDelete;
  };
  using enum TUDAction;
  const std::vector<Case> cases = {
      {st_MSSQL2005,
       {{"UPDATE_REFERENTIAL_ACTION", I(1)}, {"DELETE_REFERENTIAL_ACTION", I(3)}},
       udaCascade,
       udaDefault},
      {st_MSSQL2008,
       {{"UPDATE_REFERENTIAL_ACTION", I(0)}, {"DELETE_REFERENTIAL_ACTION", I(2)}},
       udaNoAction,
       udaNull},
      {st_MSSQL2000, {{"UPDATE_RULE", S("CASCADE")}, {"DELETE_RULE", S("SET NULL")}}, udaCascade, udaNull},
      // 2000 knows no SET DEFAULT: the key keeps its default.
      {st_MSSQL2000, {{"UPDATE_RULE", S("SET DEFAULT")}}, udaNoAction, udaNoAction},
  };
  // Each round replaces the one foreign key and reads again, so an action left over from the case
  // before would show as a wrong value.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Version));
    // The common fields are the same for all versions and the case adds its own action columns. A
    // field missing from the case, such as DELETE_RULE in the last one, leaves the default of no
    // action.
    catalogue.Rows["foreign keys"] = {With({{"ID", I(30)},
                                            {"FK_NAME", S("fk")},
                                            {"FT_NAME", S("c")},
                                            {"RT_NAME", S("p")},
                                            {"FK_SCHEMA", S("dbo")},
                                            {"FR_SCHEMA", S("dbo")}},
                                           c.Actions)};
    catalogue.Rows["fk columns:30"] = {{{"FC_NAME", S("pid")}, {"RC_NAME", S("id")}}};
    ASSERT_TRUE(Read(c.Version, c.Version == st_MSSQL2005 ? 90 : 100)) << FirstError();
    // One constraint and not one per round, so the key from the earlier run is gone.
    ASSERT_EQ(Model().Ctr.Count(), 1);
    auto* fk = static_cast<TCtrData*>(Model().Ctr.Objects(0));
    EXPECT_EQ(fk->OnUpdate, c.OnUpdate);
    EXPECT_EQ(fk->OnDelete, c.OnDelete);
    // C is the table that holds the key and P the one it refers to. Swapping FT_NAME and RT_NAME
    // in the reader would be caught here, and the column lists below check the same for PID and
    // ID.
    EXPECT_EQ(fk->TblName(), "C");
    EXPECT_EQ(fk->RefTblName(), "P");
    EXPECT_THAT(fk->Flds.Names(), ElementsAre("PID"));
    EXPECT_THAT(fk->RefFlds.Names(), ElementsAre("ID"));
  }
}

// Brackets are removed only where the server added a pair around another pair: "((0))" gives
// "(0)", and "(0)" stays. In "(getdate())" the inner brackets belong to the call and do not wrap
// the whole text, so nothing may be removed although it ends in two closing ones.
TEST_F(MSSQLDBExtractRecordedTest, ChecksAndDefaultConstraintsInTheServersStoredForm) {
  struct Case {
    TMSSQLServerVersionType Version;
    std::string Stored, Body;
  };
  for (const Case& c : {Case{st_MSSQL2005, "((0))", "(0)"}, Case{st_MSSQL2000, "((0))", "(0)"},
                        Case{st_MSSQL2000, "(0)", "(0)"}, Case{st_MSSQL2008, "(getdate())", "(getdate())"}}) {
    SCOPED_TRACE(c.Stored);
    catalogue.Rows["default constraints"] = {{{"ID", I(70)},
                                              {"CTR_NAME", S("df_q")},
                                              {"TBL_NAME", S("t")},
                                              {"COL_NAME", S("q")},
                                              {"SCH_NAME", S("dbo")},
                                              {"DEFINITION", S(c.Stored)}}};
    catalogue.Rows["checks"] = {{{"ID", I(71)},
                                 {"TABLE_NAME", S("t")},
                                 {"PK_NAME", S("ck_q")},
                                 {"SCH_NAME", S("dbo")},
                                 {"DEFINITION", S("([q]>=(0))")}}};
    // On 2000 the text is read from syscomments by the constraint's id, 70 or 71, and on later
    // versions from DEFINITION. Both are filled in every round, so the version alone decides which
    // one is used.
    catalogue.Rows["comments:70"] = {{{"TEXT", S(c.Stored)}}};
    catalogue.Rows["comments:71"] = {{{"TEXT", S("([q] >= 0)")}}};
    ASSERT_TRUE(Read(c.Version, c.Version == st_MSSQL2000 ? 80 : 90)) << FirstError();
    auto* def = Named<TCtrData>(Model().Ctr, "DF_Q");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Body, c.Body);
    EXPECT_THAT(def->Flds.Names(), ElementsAre("Q"));
    auto* check = Named<TCtrData>(Model().Ctr, "CK_Q");
    ASSERT_NE(check, nullptr);
    // The two sources spell the check differently on purpose, so the expected body shows where it
    // was read from. Each has one outer pair of brackets, which is kept.
    EXPECT_EQ(check->Body, c.Version == st_MSSQL2000 ? "([q] >= 0)" : "([q]>=(0))");
  }
}

// ---- Roles, users, grants

TEST_F(MSSQLDBExtractRecordedTest, RolesAndUsers) {
  // The list mixes roles that every database has with two that a user made. Only the latter belong
  // in the model, since the others cannot be created by a script.
  std::vector<TCatalogueRow> roles;
  // Ten ids, 16384 to 16393 with both ends included. The names are made up from the number, so the
  // reader has to leave these out by id and cannot rely on a known name.
  for (int id = 16384; id <= 16393; ++id)
    roles.push_back({{"ROLEID", I(id)}, {"ROLENAME", S("db_" + std::to_string(id))}});
  roles.push_back({{"ROLEID", I(1)}, {"ROLENAME", S("dbo")}});
  roles.push_back({{"ROLEID", I(0)}, {"ROLENAME", S("public")}});
  roles.push_back({{"ROLEID", I(5)}, {"ROLENAME", S("Clerks")}, {"ISAPPROLE", I(0)}});
  roles.push_back({{"ROLEID", I(6)}, {"ROLENAME", S("Reporter")}, {"ISAPPROLE", I(1)}});
  catalogue.Rows["roles"] = roles;
  // Group and role differ for ann so that the result shows which column was read: 2008 is expected
  // to use ROLENAME, 2005 and 2000 GROUPNAME. The dbo user is built in and must not appear.
  catalogue.Rows["users"] = {
      {{"USERNAME", S("dbo")}, {"GROUPNAME", S("db_owner")}, {"ROLENAME", S("db_owner")}},
      {{"USERNAME", S("ann")},
       {"GROUPNAME", S("clerks")},
       {"ROLENAME", S("reporter")},
       {"LOGINNAME", S("Ann")}}};
  struct Case {
    TMSSQLServerVersionType Version;
    std::string Group;
  };
  for (const Case& c :
       {Case{st_MSSQL2008, "REPORTER"}, Case{st_MSSQL2005, "CLERKS"}, Case{st_MSSQL2000, "CLERKS"}}) {
    SCOPED_TRACE(c.Group);
    ASSERT_TRUE(Read(c.Version, 90)) << FirstError();
    std::vector<std::string> names;
    for (TDbObj* obj : Model().Rol) names.push_back(obj->ObjName());
    // Out of fourteen role rows and two user rows three objects are left. Users and roles share
    // one list, and its order is not part of the check.
    EXPECT_THAT(names, testing::UnorderedElementsAre("CLERKS", "REPORTER", "ANN"));
    EXPECT_EQ(Named<TRolData>(Model().Rol, "REPORTER")->IsAppRole, 1);
    TRolData* ann = Named<TRolData>(Model().Rol, "ANN");
    // Since roles and users lie in the same list, the type is what marks ann as a user.
    EXPECT_EQ(ann->UserType, TUserType::usrUsr);
    EXPECT_EQ(ann->OwnName, c.Group);
    EXPECT_EQ(ann->LoginName, "ANN");
  }
}

TEST_F(MSSQLDBExtractRecordedTest, GrantsDeniesAndUnknownActions) {
  // Builds one permission row on table 10, where the object name defaults to t, so the rows below
  // show just what differs: action, kind of permission and user.
  const auto row = [](int aAction, int aProtect, const std::string& aUser, const std::string& aObject = "t") {
    return TCatalogueRow{{"ID", I(10)},      {"ACTION", I(aAction)},   {"PROTECTTYPE", I(aProtect)},
                         {"XTYPE", S("U ")}, {"OBJ_NAME", S(aObject)}, {"USER_NAME", S(aUser)}};
  };
  // By the results expected below, 193 and 195 are SELECT and INSERT, 26 is REFERENCES, and 196 is
  // DELETE. The second number is 205 for a grant, 204 for one with grant option and 206 for a
  // deny. 999 is no known action.
  catalogue.Rows["object grants"] = {row(193, 205, "ann"), row(195, 205, "ann"), row(26, 204, "bob"),
                                     row(196, 206, "carl"), row(999, 205, "dora")};
  // Permissions on statements come from a query of their own and have no object, so ann gets a
  // second grant here that must not be merged with the one on t.
  catalogue.Rows["statement grants"] = {
      {{"ACTION", I(198)}, {"PROTECTTYPE", I(205)}, {"USER_NAME", S("ann")}}};
  // The unknown action makes the run end with false, yet the other grants must all be there. The
  // reader reports the row and goes on.
  EXPECT_FALSE(Read(st_MSSQL2008, 100));
  // The unknown action is an error and no grant.
  EXPECT_THAT(errors, ElementsAre("Unknown privige value on grant decode: 999"));
  // Each grant is written as user, grant option and privilege mask, which lets one unordered
  // comparison check all three at once.
  std::vector<std::string> grants;
  for (TDbObj* obj : Model().Gnt) {
    auto* g = static_cast<TGntData*>(obj);
    grants.push_back(g->User + ":" + std::to_string(g->Option) + ":" + std::to_string(g->Privilege.ToMask()));
  }
  using enum TGrantPrivilege;
  // The expected masks come from the same ToMask as the actual ones, so the test does not depend
  // on which bit a privilege has.
  const auto mask = [](TGrantPrivilegeSet s) { return std::to_string(s.ToMask()); };
  // SELECT and INSERT to ann merged; REFERENCES with grant option to bob; the
  // DENY to carl left out; CREATE TABLE to ann.
  EXPECT_THAT(grants, testing::UnorderedElementsAre("ann:0:" + mask({gntSelect, gntInsert}),
                                                    "bob:1:" + mask({gntReferences}),
                                                    "ann:0:" + mask({gntCreateTable})));
  // The deny is reported with its privilege and user but is no error: the errors list above holds
  // just the unknown action.
  EXPECT_THAT(
      test::MessageTexts(reader.MsgManager()),
      Contains(AllOf(HasSubstr("Denied privilege left out"), HasSubstr("DELETE"), HasSubstr("carl"))));
}

// ---- Dependencies and the parse step

TEST_F(MSSQLDBExtractRecordedTest, DependenciesLinkObjectsOnceAndNeverByIndexId) {
  OneTable({MSSQLColumn(1, "a", "int")});
  catalogue.Rows["views"] = {{{"ID", I(20)}, {"NAME", S("v")}, {"SCH_NAME", S("dbo")}}};
  // Index id 2 of t: a sysdepends row of object 2 is no row of the index.
  catalogue.Rows["indexes"] = {{{"IDX_NAME", S("ix")},
                                {"TBL_NAME", S("t")},
                                {"SCH_NAME", S("dbo")},
                                {"ID", I(2)},
                                {"OBJECT_ID", I(10)}}};
  // ID is the object that uses and DEPID the one that is used. The first row comes twice and must
  // give one link. The third has ID 2, which is also the id of index ix, but index ids count per
  // table and are no object ids.
  catalogue.Rows["dependencies"] = {
      {{"ID", I(20)}, {"DEPID", I(10)}}, {{"ID", I(20)}, {"DEPID", I(10)}}, {{"ID", I(2)}, {"DEPID", I(20)}}};
  ASSERT_TRUE(Read(st_MSSQL2008, 100)) << FirstError();
  TViwData* v = Named<TViwData>(Model().Viw, "V");
  ASSERT_NE(v, nullptr);
  // One entry in spite of two equal rows.
  ASSERT_EQ(v->UseOf().size(), 1u);
  EXPECT_EQ(v->UseOf().front()->Obj, Named<TTblData>(Model().Tbl, "T"));
  // If the reader looked up the index by its id 2, the third row would link ix to v. The next
  // check looks at the same link from the side of the view.
  for (const auto& link : Named<TIdxData>(Model().Idx, "IX")->UseOf()) EXPECT_NE(link->Obj, v);
  EXPECT_THAT(v->UseIn(), IsEmpty());
}

// ---- Script against catalogue

// A small 2008 schema as the script that builds it and as the rows its
// catalogue gives (checks, defaults and computed columns in the server's
// stored form): compared either way, nothing to change.
TEST_F(MSSQLDBExtractRecordedTest, ScriptAndCatalogueOf2008CompareEqual) {
  // Each statement here has its counterpart in the rows below, so a change on one side needs the
  // same change on the other. Checks, defaults and the computed column are written in the brackets
  // the server would store, for instance DEFAULT ((0)).
  const std::string script =
      "CREATE TYPE dbo.Phone FROM nvarchar(24) NULL\nGO\n"
      "CREATE TABLE dbo.Customer (\n"
      "  Id int IDENTITY(1,1) NOT NULL,\n"
      "  Name nvarchar(40) NOT NULL,\n"
      "  Phone dbo.Phone NULL,\n"
      "  Credit decimal(10,2) NULL CONSTRAINT DF_Customer_Credit DEFAULT ((0)),\n"
      "  CONSTRAINT PK_Customer PRIMARY KEY CLUSTERED (Id),\n"
      "  CONSTRAINT CK_Customer_Credit CHECK ([Credit]>=(0)))\nGO\n"
      "CREATE TABLE dbo.Orders (\n"
      "  Id int IDENTITY(100,5) NOT NULL,\n"
      "  CustomerId int NOT NULL,\n"
      "  Qty int NOT NULL,\n"
      "  Price money NOT NULL,\n"
      "  Total AS ([Qty]*[Price]),\n"
      "  CONSTRAINT PK_Orders PRIMARY KEY CLUSTERED (Id),\n"
      "  CONSTRAINT FK_Orders_Customer FOREIGN KEY (CustomerId) REFERENCES dbo.Customer (Id))\nGO\n"
      // The catalogue names the filegroup of every index.
      "CREATE NONCLUSTERED INDEX IX_Orders_Customer ON dbo.Orders (CustomerId DESC) INCLUDE (Qty) ON "
      "[PRIMARY]\nGO\n"
      "CREATE VIEW dbo.BigOrders AS SELECT Id, Qty FROM dbo.Orders WHERE Qty > 10\nGO\n"
      "CREATE PROCEDURE dbo.GetOrder @Id int AS SELECT Id, Qty FROM dbo.Orders WHERE Id = @Id\nGO\n"
      "CREATE FUNCTION dbo.OrderCount (@c int) RETURNS int AS BEGIN\n"
      "  RETURN (SELECT COUNT(*) FROM dbo.Orders WHERE CustomerId = @c)\nEND\nGO\n"
      "CREATE TRIGGER dbo.trOrders ON dbo.Orders AFTER INSERT AS SET NOCOUNT ON\nGO\n"
      "EXEC sp_addextendedproperty 'MS_Description', 'Who buys', 'SCHEMA', 'dbo', 'TABLE', 'Customer'\nGO\n"
      "EXEC sp_addextendedproperty 'MS_Description', 'Their name', 'SCHEMA', 'dbo', 'TABLE', 'Customer', "
      "'COLUMN', 'Name'\nGO\n";
  // Cuts one statement out of the script, from aStart up to the next GO and without it. The
  // catalogue rows then carry exactly the text that the script reader sees, and a change to the
  // script needs no second edit. aStart has to occur in the script, as substr throws for a
  // position past the end, and the first place it occurs is the one taken.
  const auto text_of = [&script](const std::string& aStart) {
    const std::size_t from = script.find(aStart);
    return script.substr(from, script.find("\nGO\n", from) - from);
  };
  // Marks an object as created with quoted identifiers and ANSI nulls on. The row is taken by
  // value, so the caller's copy is not changed.
  const auto qi = [](TCatalogueRow row) {
    row["QI"] = I(1);
    row["AN"] = I(1);
    return row;
  };
  // MSSQLColumn builds nullable columns. This is laid over it for those the script declares NOT
  // NULL or IDENTITY.
  const TCatalogueRow not_null = {{"NULLABLE", I(0)}};
  // nvarchar(24) in the script is 48 bytes in the catalogue. The same factor gives 80 for the
  // column Name of 40 characters.
  catalogue.Rows["types"] = {{{"USER_TYPE_ID", I(257)},
                              {"NAME", S("Phone")},
                              {"SCH_NAME", S("dbo")},
                              {"SYS_NAME", S("nvarchar")},
                              {"MAX_LENGTH", I(48)},
                              {"IS_NULLABLE", I(1)}}};
  // Ids 10 and 11 return in the keys of the columns, filegroups and index columns below. The
  // description of Customer is given inline, as a 2008 server at level 100 does.
  catalogue.Rows["tables"] = {
      qi({{"ID", I(10)}, {"NAME", S("Customer")}, {"SCHEMANAME", S("dbo")}, {"DESCRIPTION", S("Who buys")}}),
      qi({{"ID", I(11)}, {"NAME", S("Orders")}, {"SCHEMANAME", S("dbo")}})};
  // Phone has unequal type ids and the type name Phone, which makes it a reference to the user
  // type of the script. Credit is 9 bytes long, but its precision 10 and scale 2 are what must
  // match decimal(10,2).
  catalogue.Rows["columns:10"] = {
      With(MSSQLColumn(1, "Id", "int"),
           With(not_null, {{"IS_IDENTITY", I(1)}, {"SEED", I(1)}, {"INCR", I(1)}})),
      With(MSSQLColumn(2, "Name", "nvarchar", 80), With(not_null, {{"DESCRIPTION", S("Their name")}})),
      With(MSSQLColumn(3, "Phone", "Phone", 48),
           {{"SYSTEM_TYPE_ID", I(231)}, {"USER_TYPE_ID", I(257)}, {"TYPE_SCHEMA", S("dbo")}}),
      MSSQLColumn(4, "Credit", "decimal", 9, 10, 2)};
  // The computed column has a type of its own in the catalogue, money, though the script states
  // only the expression. The two must still compare equal.
  catalogue.Rows["columns:11"] = {
      With(MSSQLColumn(1, "Id", "int"),
           With(not_null, {{"IS_IDENTITY", I(1)}, {"SEED", I(100)}, {"INCR", I(5)}})),
      With(MSSQLColumn(2, "CustomerId", "int"), not_null), With(MSSQLColumn(3, "Qty", "int"), not_null),
      With(MSSQLColumn(4, "Price", "money", 8, 19, 4), not_null),
      With(MSSQLColumn(5, "Total", "money", 8, 19, 4),
           {{"IS_COMPUTED", I(1)}, {"COMPUTED_EXPR", S("([Qty]*[Price])")}})};
  // The script's tables name no filegroup, the server always does. PRIMARY on this side must not
  // count as a difference.
  catalogue.Rows["filegroup:10"] = {{{"FILEGROUPNAME", S("PRIMARY")}, {"INDID", I(1)}}};
  catalogue.Rows["filegroup:11"] = {{{"FILEGROUPNAME", S("PRIMARY")}, {"INDID", I(1)}}};
  // These definitions are taken from the script itself, so what is compared is how each reader
  // handles the text and not its spelling.
  catalogue.Rows["views"] = {qi({{"ID", I(20)},
                                 {"NAME", S("BigOrders")},
                                 {"SCH_NAME", S("dbo")},
                                 {"DEFINITION", S(text_of("CREATE VIEW"))}})};
  catalogue.Rows["procedures"] = {qi({{"ID", I(30)},
                                      {"NAME", S("GetOrder")},
                                      {"TYPE", S("P ")},
                                      {"SCH_NAME", S("dbo")},
                                      {"DEFINITION", S(text_of("CREATE PROCEDURE"))}}),
                                  qi({{"ID", I(31)},
                                      {"NAME", S("OrderCount")},
                                      {"TYPE", S("FN")},
                                      {"SCH_NAME", S("dbo")},
                                      {"DEFINITION", S(text_of("CREATE FUNCTION"))}})};
  catalogue.Rows["triggers"] = {qi({{"ID", I(40)},
                                    {"TRG_NAME", S("trOrders")},
                                    {"TBL_NAME", S("Orders")},
                                    {"PARENT_CLASS", I(1)},
                                    {"SCH_NAME", S("dbo")},
                                    {"DEFINITION", S(text_of("CREATE TRIGGER"))}})};
  // Both kinds of lock are on, which is the server's default and what a script without a WITH
  // clause means.
  catalogue.Rows["indexes"] = {qi({{"IDX_NAME", S("IX_Orders_Customer")},
                                   {"TBL_NAME", S("Orders")},
                                   {"SCH_NAME", S("dbo")},
                                   {"ID", I(2)},
                                   {"OBJECT_ID", I(11)},
                                   {"TYPE", I(2)},
                                   {"OTYPE", S("U ")},
                                   {"FILEGROUPNAME", S("PRIMARY")},
                                   {"ALLOW_ROW_LOCKS", I(1)},
                                   {"ALLOW_PAGE_LOCKS", I(1)}})};
  // CustomerId is the descending key and Qty the included column, as in the script's CREATE INDEX.
  catalogue.Rows["index columns:11/2"] = {{{"NAME", S("CustomerId")}, {"IS_DESCENDING_KEY", I(1)}},
                                          {{"NAME", S("Qty")}, {"IS_INCLUDED_COLUMN", I(1)}}};
  // These rows have the key's name and table but no columns. The columns come from the help call,
  // answered just below under the table's name in the server's spelling.
  catalogue.Rows["primary keys"] = {qi({{"ID", I(50)},
                                        {"TABLE_NAME", S("Customer")},
                                        {"PK_NAME", S("PK_Customer")},
                                        {"SCH_NAME", S("dbo")},
                                        {"INDID", I(1)}}),
                                    qi({{"ID", I(51)},
                                        {"TABLE_NAME", S("Orders")},
                                        {"PK_NAME", S("PK_Orders")},
                                        {"SCH_NAME", S("dbo")},
                                        {"INDID", I(1)}})};
  catalogue.Rows["helpindex:dbo.Customer"] = {{{"INDEX_NAME", S("PK_Customer")}, {"INDEX_KEYS", S("Id")}}};
  catalogue.Rows["helpindex:dbo.Orders"] = {{{"INDEX_NAME", S("PK_Orders")}, {"INDEX_KEYS", S("Id")}}};
  catalogue.Rows["foreign keys"] = {qi({{"ID", I(60)},
                                        {"FK_NAME", S("FK_Orders_Customer")},
                                        {"FT_NAME", S("Orders")},
                                        {"RT_NAME", S("Customer")},
                                        {"FK_SCHEMA", S("dbo")},
                                        {"FR_SCHEMA", S("dbo")}})};
  // Keyed by the id 60 of the foreign key row above.
  catalogue.Rows["fk columns:60"] = {{{"FC_NAME", S("CustomerId")}, {"RC_NAME", S("Id")}}};
  catalogue.Rows["checks"] = {qi({{"ID", I(70)},
                                  {"TABLE_NAME", S("Customer")},
                                  {"PK_NAME", S("CK_Customer_Credit")},
                                  {"SCH_NAME", S("dbo")},
                                  {"DEFINITION", S("([Credit]>=(0))")}})};
  catalogue.Rows["default constraints"] = {qi({{"ID", I(71)},
                                               {"CTR_NAME", S("DF_Customer_Credit")},
                                               {"TBL_NAME", S("Customer")},
                                               {"COL_NAME", S("Credit")},
                                               {"SCH_NAME", S("dbo")},
                                               {"DEFINITION", S("((0))")}})};
  // This test does not go through Read, so the level, the installing of the rows and the version
  // are set by hand here, in the same way as Read does it. They have to be in place before the
  // comparison, which runs the reader.
  catalogue.Rows["level"] = {{{"CMPTLEVEL", I(100)}}};
  catalogue.Install();
  Model().MSSQLServerOptions().SQLServerVersion = st_MSSQL2008;

  test::TScriptFolder dir;
  // The script gets a structure of its own, so the two models stay apart. It is declared before
  // its reader and therefore outlives it.
  TDBStructure script_holder;
  TMSSQLScriptExtract script_reader;
  script_reader.SetDBStructure(&script_holder);
  script_reader.SetScriptFileNames({dir.Write("schema.sql", script)});
  // Neither reader has been run up to this point. The helper is given both and has to do the
  // reading before it compares in each direction.
  test::ExpectOneSchemaEitherWay(reader, script_reader, TDatabaseType::dbMSSQL);
}

// ---- The run

TEST_F(MSSQLDBExtractRecordedTest, ProgressOneToSixteenWithTheCaptions) {
  // Apart from the level no rows are given, so this also shows that an empty database goes through
  // every step and ends well.
  ASSERT_TRUE(Read(st_MSSQL2008, 100)) << FirstError();
  // The numbers run from 0 to 13, then jump to 16, which is reported twice. That makes sixteen
  // entries, as many as there are captions: read side by side, Grants is 13, and Dependencies and
  // Finished both stand at 16.
  EXPECT_THAT(progress, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 16));
  EXPECT_THAT(captions, ElementsAre("Starting", "Schemas", "Types", "Tables", "Views", "Procedures",
                                    "Triggers", "Indexes", "Primary keys", "Unique's", "Foreign keys",
                                    "Checks", "Roles", "Grants", "Dependencies", "Finished"));
  EXPECT_THAT(log, Contains("Extracting tables..."));
  EXPECT_THAT(log, Contains("Parsing bodies..."));
}

// Tables are read before indexes and primary keys after them, so a refusal in the index statement
// splits the run in two: the table must be there and the primary keys must not have been asked
// for.
TEST_F(MSSQLDBExtractRecordedTest, ARefusedQueryEndsTheRunWithTheServersText) {
  OneTable({MSSQLColumn(1, "a", "int")});
  // A piece of the statement's text is enough to pick it. The filegroup query also reads indexes,
  // but from sysindexes, so it does not match and is still answered.
  catalogue.Refuse = "from sys.indexes i";
  catalogue.RefusalText = "Invalid object name 'sys.indexes'.";
  EXPECT_FALSE(Read(st_MSSQL2008, 100));
  // Exactly one error: the server's text is passed on within the message, and stopping does not
  // add a second one.
  EXPECT_THAT(errors, ElementsAre(HasSubstr("Invalid object name 'sys.indexes'.")));
  // What was read before stays; nothing after the refusal was asked.
  EXPECT_NE(Named<TTblData>(Model().Tbl, "T"), nullptr);
  EXPECT_EQ(CountOf("primary keys"), 0);
  // A failed run has to close the connection as well.
  EXPECT_FALSE(Recorder().connected);
}

}  // namespace
}  // namespace qln
