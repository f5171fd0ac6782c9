/*
 * Checks the parts of the table data page that need no server: how typed field boxes become lists
 * and default selects, which query lists a dialect's tables, how settings survive a save and load,
 * and which closing line a comparison gets. Texts are compared whole, so a changed blank or line
 * break in a query fails here. The settings test works on an ini file in the fixture's program
 * folder.
 */
#include "app/core/table_data_page.h"

#include <QDir>

#include <gtest/gtest.h>

#include "access/datacmp/table_data_comparer.h"
#include "app/core/app_paths.h"
#include "app/core/settings_store.h"
#include "app/test_home.h"

namespace qln {
namespace {

// The box is cut at commas, the pieces are trimmed and empty ones dropped, so the first row's four
// pieces give three names. A plain name starting with an ASCII letter comes back in upper case; a
// quoted one keeps its case and its quotes.
TEST(TableDataPageFields, BoxesBecomeFieldLists) {
  struct Case {
    const char* Text;
    TFieldNames Want;
  };
  const Case cases[] = {
      {"id, \"Name\", , x ", {"ID", "\"Name\"", "X"}},
      {"_id, éa", {"_id", "éa"}},  // no ASCII letter first: as typed
      {"", {}},
      {" , ,", {}},
      {"Id", {"ID"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitFieldList(c.Text), c.Want) << c.Text;
  EXPECT_EQ(DataFieldsOrStar("  "), "*");
  EXPECT_EQ(DataFieldsOrStar(" ID, NAME "), "ID, NAME");
}

// In these cases the flag matters only when the table is missing, where it picks the side the
// message names. Empty data fields become *, and an empty key box orders by the first column.
TEST(TableDataPageFields, DefaultSelects) {
  EXPECT_EQ(DefaultSelectSQL(true, "CUSTOMER", "ID, NAME", "ID"), "select ID, NAME from CUSTOMER\r\norder by ID");
  EXPECT_EQ(DefaultSelectSQL(false, "CUSTOMER", "", ""), "select * from CUSTOMER\r\norder by 1");
  // The key box goes in as typed: a user's own order stays theirs.
  EXPECT_EQ(DefaultSelectSQL(true, "T", "", "a desc"), "select * from T\r\norder by a desc");
  EXPECT_EQ(DefaultSelectSQL(true, "", "ID", "ID"), "/* master table is not specified */");
  EXPECT_EQ(DefaultSelectSQL(false, "", "ID", "ID"), "/* target table is not specified */");
}

// Only a dot after the last slash starts an extension: /x.y/d has none and gets .LOB appended,
// while d.a.sql loses just .sql.
TEST(TableDataPageFields, BlobFileFollowsTheScript) {
  EXPECT_EQ(BlobFileNameFor("/x/d.sql"), "/x/d.LOB");
  EXPECT_EQ(BlobFileNameFor("/x.y/d"), "/x.y/d.LOB");
  EXPECT_EQ(BlobFileNameFor("d.a.sql"), "d.a.LOB");
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(TableDataPageTables, QueriesOfEachDialect) {
  using enum TDatabaseType;
  // The filter starts with a blank of its own; set after "where " in the DB2 query below, it
  // leaves the two blanks expected there.
  EXPECT_EQ(DB2SchemaFilter("o.tabschema"),
            " (o.tabschema not like 'SYSCAT%' and  o.tabschema not in ('QSYS2', 'SYSFUN', 'SYSIBM', 'SYSPROC', "
            "'SYSSTAT', 'SYSTOOLS', 'SYSTEM', 'SQLJ'))");
  struct Case {
    TDatabaseType Db;
    const char* Text;
  };
  const Case cases[] = {
      {dbInterBase,
       "select rdb$relation_name NAME\nfrom rdb$relations\nwhere rdb$relation_name not like 'RDB$%'\n"
       "order by rdb$relation_name\n"},
      {dbSybaseASA,
       "select t.table_name, u.user_name\nfrom SYS.SYSTABLE T\njoin SYS.SYSUSERPERM u on u.user_id = t.creator\n"
       "where t.table_type in('BASE')\nand u.user_name not in ('sys', 'dbo', 'rs_systabgroup', 'sa_debug')\n"
       "order by u.user_name, t.table_name\n"},
      {dbMySQL, "SHOW TABLES\n"},
      {dbOracle,
       "Select t.table_name, t.tablespace_name,\nt.pct_free, t.pct_used, t.ini_trans, t.max_trans\n"
       "from user_tables t\norder by t.table_name\n"},
      {dbMSSQL,
       "Select o.name, o.id,\nobjectproperty(o.id, 'ExecIsQuotedIdentOn') QI,\n"
       "objectproperty(o.id, 'ExecIsAnsiNullsOn') AN\nfrom sysobjects o\nwhere o.xtype = 'U '\n"
       "and isnull(objectproperty(o.id, 'ISMSShipped'), 1) <> 1\norder by o.name\n"},
      {dbDB2,
       "select o.tabname, o.tabschema\n from syscat.tables o\n where  (o.tabschema not like 'SYSCAT%' and  "
       "o.tabschema not in ('QSYS2', 'SYSFUN', 'SYSIBM', 'SYSPROC', 'SYSSTAT', 'SYSTOOLS', 'SYSTEM', 'SQLJ'))\n"
       "and o.type = 'T' \norder by o.tabname\n"},
      {dbSybaseASE, "Select o.name, o.id\nfrom sysobjects o\nwhere o.type = 'U '\norder by o.name\n"},
      {dbPervasiveSQL, "call psp_tables(null, null, 'USER TABLE')\n"},
  };
  for (const Case& c : cases) {
    const auto lines = TableListQuery(c.Db);
    ASSERT_TRUE(lines) << static_cast<int>(c.Db);
    EXPECT_EQ(Joined(*lines), c.Text) << static_cast<int>(c.Db);
  }
  // These types have no listing query, and the result must say so by being empty, not by holding a
  // query without lines.
  for (TDatabaseType db : {dbMSAccess, dbCustomOLEDB, dbParadox, dbDBASE, dbAbstract})
    EXPECT_FALSE(TableListQuery(db)) << static_cast<int>(db);
}

// PostgreSQL 8.4 replaced the pg_class column reltriggers with relhastriggers, so the query
// depends on the server's version number: 80300 is 8.3.0 and asks for the old column, 80400 is
// 8.4.0 and asks for the new one. Version 0 gets the old text.
TEST(TableDataPageTables, PostgreSQLAsksForTriggersAsItsServerKeepsThem) {
  const std::string head =
      " SELECT c.relname AS tablename, n.nspname AS schemaname, pg_get_userbyid(c.relowner) AS tableowner,\n"
      "        t.spcname AS \"tablespace\", c.relhasindex AS hasindexes, c.relhasrules AS hasrules,\n";
  const std::string tail =
      "   FROM pg_catalog.pg_class c\n"
      "   LEFT JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace\n"
      "   LEFT JOIN pg_catalog.pg_tablespace t ON t.oid = c.reltablespace\n"
      "  WHERE c.relkind = 'r' \n"
      "  AND n.nspname not in ('information_schema', 'pg_catalog', 'pg_toast', 'pg_temp_1')\n"
      "  and c.relname not like 'pg_%'\n"
      "  order by c.relname\n";
  const std::string old_text = head + "        c.reltriggers > 0 AS hastriggers, c.oid\n" + tail;
  const std::string new_text = head + "        c.relhastriggers AS hastriggers, c.oid\n" + tail;
  for (auto [version, want] : {std::pair{0, old_text}, std::pair{80300, old_text}, std::pair{80400, new_text},
                               std::pair{150004, new_text}})
    EXPECT_EQ(Joined(*TableListQuery(TDatabaseType::dbPostgreSQL, version)), want) << version;
}

class TableDataPageSettingsTest : public test::ProgramFolderTest {};

TEST_F(TableDataPageSettingsTest, EmptyFileGivesDefaultsAndValuesComeBack) {
  SettingsStore store(PathOf("Quillon.ini"));
  TTableDataPageSettings s;
  s.Load(store);
  const std::string folder = QDir::toNativeSeparators(ProgramFolder() + "/").toStdString();
  EXPECT_EQ(s.ScriptFileName, folder + "Result.SQL");
  EXPECT_EQ(s.BlobFileName, folder + "Result.LOB");
  // Joined strings are empty only when each part is, so one comparison covers nine settings.
  EXPECT_EQ(s.DatabaseMaster + s.DatabaseTarget + s.TableMaster + s.TableTarget + s.KeyFields + s.DataFields +
                s.ExcludeFields + s.SelectSQLMaster + s.SelectSQLTarget,
            "");
  EXPECT_TRUE(s.AllowInsert && s.AllowUpdate && s.AllowDelete && s.InclConnect && s.InclCharSet && s.InclDialect);
  EXPECT_FALSE(s.LocalSQL);

  // Each value set here differs from its default, so a setting that is not saved or not loaded
  // shows up below as its default.
  TTableDataPageSettings changed;
  changed.ScriptFileName = "/x/d.sql";
  changed.BlobFileName = "/x/d.LOB";
  changed.DatabaseMaster = "M";
  changed.DatabaseTarget = "T";
  changed.TableMaster = "A";
  changed.TableTarget = "B";
  changed.KeyFields = "id";
  changed.DataFields = "id, name";
  changed.ExcludeFields = "x";
  changed.AllowInsert = changed.AllowUpdate = changed.AllowDelete = false;
  changed.InclConnect = changed.InclCharSet = changed.InclDialect = false;
  changed.LocalSQL = true;
  changed.SelectSQLMaster = "select 1\r\nfrom a";
  changed.SelectSQLTarget = "select 2";
  changed.Save(store);
  // Synced before a second store opens the same file, so that the values read below come from the
  // file and not from the first store.
  store.Sync();
  SettingsStore again(PathOf("Quillon.ini"));
  TTableDataPageSettings read;
  read.Load(again);
  EXPECT_EQ(read.ScriptFileName, changed.ScriptFileName);
  EXPECT_EQ(read.BlobFileName, changed.BlobFileName);
  // One letter per setting, in order: a swap of master and target would change MTAB.
  EXPECT_EQ(read.DatabaseMaster + read.DatabaseTarget + read.TableMaster + read.TableTarget, "MTAB");
  EXPECT_EQ(read.KeyFields + "|" + read.DataFields + "|" + read.ExcludeFields, "id|id, name|x");
  EXPECT_FALSE(read.AllowInsert || read.AllowUpdate || read.AllowDelete || read.InclConnect || read.InclCharSet ||
               read.InclDialect);
  EXPECT_TRUE(read.LocalSQL);
  EXPECT_EQ(read.SelectSQLMaster, changed.SelectSQLMaster);
  EXPECT_EQ(read.SelectSQLTarget, changed.SelectSQLTarget);
  EXPECT_FALSE(again.ValueExists("TableDataComparer", "UpdateImmediately"));
}

// The failure line wins when the first flag is false or the comparer has counted an error.
// Otherwise the second flag chooses between no differences and a needed update.
TEST(TableDataPageOutcome, AFailureIsNeverNoDifferences) {
  TTableDataComparer cmp;
  cmp.OnErrorMessage = [](TObject*, const std::string&) {};
  EXPECT_EQ(TableDataOutcomeLine(cmp, false, false, "t.fdb"), "TableDataComparer: Comparison failed (0 error(s))");
  // Raises the error count to 1, so the same comparer reports a failure even with the first flag
  // true.
  cmp.DoErrMsg("missing table");
  EXPECT_EQ(TableDataOutcomeLine(cmp, true, false, "t.fdb"), "TableDataComparer: Comparison failed (1 error(s))");
  // A new comparer, because cmp still carries its counted error.
  TTableDataComparer clean;
  EXPECT_EQ(TableDataOutcomeLine(clean, true, false, "t.fdb"), "TableDataComparer: No differences encountered...");
  EXPECT_EQ(TableDataOutcomeLine(clean, true, true, "t.fdb"), "TableDataComparer: Need Update Target-DB (t.fdb)");
}

}  // namespace
}  // namespace qln
