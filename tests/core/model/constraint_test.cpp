/*
 * Checks the SQL texts, names and pairing keys that TCtrData produces for constraints, and the
 * scripts run when constraints are created or dropped among dependent objects. A table of cases
 * per dialect feeds one parameterized test that compares whole ADD and DROP statements, so a
 * changed space or line end fails it. The single tests after it cover what depends on settings:
 * server version, letter case, generated names and the target's on-disk structure. The dependency
 * tests follow a fixed order: fill both models, link the structure or add the uses by hand, pair
 * the two sides, run the hook, then read the recorded script.
 */
#include "core/model/constraint.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/scripted_extract.h"
#include "core/model/key_builder.h"
#include "core/model/model_builder.h"
#include "core/script/statement.h"

namespace qln::test {
namespace {

using ::testing::ElementsAre;
using enum TConstraintType;
using enum TDatabaseType;
using enum TStatType;

// ---- The statements of each kind, per dialect

struct CtrTextCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold just
  // letters, digits and underscores, as GoogleTest requires.
  std::string_view Label;
  TDatabaseType Db;
  std::function<void(TCtrData&)> Build;  // the constraint is an unnamed FK of table T until told
  // The whole expected text, compared for equality. Empty means that the dialect has no statement
  // for this kind, or that a needed part such as the column is not there.
  std::string_view Def;
  // The drop is expected on its own terms: it can be a real statement where Def is empty, or a
  // comment alone where the constraint has no name to drop it by.
  std::string_view Drop;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CtrTextCase. Without it a failing case would be shown as raw bytes instead of its label.
void PrintTo(const CtrTextCase& c, std::ostream* os) {
  *os << c.Label;
}

class CtrTextTest : public ::testing::TestWithParam<CtrTextCase> {};

TEST_P(CtrTextTest, WritesAddAndDrop) {
  const CtrTextCase& c = GetParam();
  TModelBuilder m(c.Db);
  // The constraint is filled while the test still owns it. The move leaves ctr null, so from there
  // on the checks go through the reference that Add returns.
  auto ctr = std::make_unique<TCtrData>(&m.Objs());
  c.Build(*ctr);
  TCtrData& filed = m.Add(std::move(ctr));
  EXPECT_EQ(filed.Def(), c.Def);
  EXPECT_EQ(filed.DropDef(), c.Drop);
}

// Fills the parts that nearly all cases share. An empty name makes the constraint unnamed, and the
// columns are appended in the order given, which is the order they take in the statement. Schema,
// owner and referenced table are left for the case to set.
void Set(TCtrData& c, TConstraintType type, std::string_view name, std::string_view table,
         std::initializer_list<std::string_view> cols) {
  c.SetctType(type);
  c.SetObjName(name);
  c.SetTblName(table);
  for (auto col : cols) c.Flds.Add(col);
}

const CtrTextCase kCtrTextCases[] = {
    // InterBase/Firebird
    {"IBPrimaryKey", dbInterBase, [](TCtrData& c) { Set(c, ctPKey, "PK_ORDERS", "ORDERS", {"ID"}); },
     "ALTER TABLE ORDERS ADD CONSTRAINT PK_ORDERS PRIMARY KEY (ID)",
     "ALTER TABLE ORDERS DROP CONSTRAINT PK_ORDERS"},
    {"IBUnnamedPrimaryKey", dbInterBase, [](TCtrData& c) { Set(c, ctPKey, "", "ORDERS", {"ID"}); },
     "ALTER TABLE ORDERS ADD PRIMARY KEY (ID)",
     "/* drop constraint: ALTER TABLE ORDERS ADD PRIMARY KEY (ID) */\r\n"
     "Delete from Rdb$Relation_Constraints\r\n"
     "where Rdb$Relation_Name = 'ORDERS'\r\n"
     "and Rdb$Constraint_Type = 'PRIMARY KEY'"},
    {"IBForeignKeyWithActions", dbInterBase,
     [](TCtrData& c) {
       // Referencing and referenced columns are two separate lists matched by position: ORDER_ID
       // goes with ID and LINE with LINE. Both lists have to be filled in the same order.
       Set(c, ctFKey, "FK_ITEMS", "ITEMS", {"ORDER_ID", "LINE"});
       c.SetRefTblName("ORDERS");
       c.RefFlds.Add("ID");
       c.RefFlds.Add("LINE");
       // The update rule is written before the delete rule, and udaNull comes out as SET NULL.
       c.OnUpdate = TUDAction::udaCascade;
       c.OnDelete = TUDAction::udaNull;
     },
     "ALTER TABLE ITEMS ADD CONSTRAINT FK_ITEMS FOREIGN KEY (ORDER_ID, LINE) REFERENCES ORDERS (ID, LINE)"
     " ON UPDATE CASCADE ON DELETE SET NULL",
     "ALTER TABLE ITEMS DROP CONSTRAINT FK_ITEMS"},
    {"IBUniqueUsingDescIndex", dbInterBase,
     [](TCtrData& c) {
       // The index clause goes on a line of its own after a CRLF, with DESC between USING and
       // INDEX. The drop names the constraint and says nothing of the index.
       Set(c, ctUnique, "UQ_CODE", "ORDERS", {"CODE"});
       c.UsingIndex = "IX_CODE";
       c.UsingDescIndex = true;
     },
     "ALTER TABLE ORDERS ADD CONSTRAINT UQ_CODE UNIQUE (CODE)\r\nUSING DESC INDEX IX_CODE",
     "ALTER TABLE ORDERS DROP CONSTRAINT UQ_CODE"},
    {"IBCheckQuotesKeywordNames", dbInterBase,
     [](TCtrData& c) {
       // ORDER is a keyword and gets quotes, while CHK_ORDER does not. The body brings its own
       // parentheses, so CHECK is followed directly by it; a body without them would give broken
       // SQL.
       Set(c, ctCheck, "CHK_ORDER", "ORDER", {});
       c.Body = "(QTY > 0)";
     },
     "ALTER TABLE \"ORDER\" ADD CONSTRAINT CHK_ORDER CHECK(QTY > 0)",
     "ALTER TABLE \"ORDER\" DROP CONSTRAINT CHK_ORDER"},
    // The server has no RESTRICT rule; its default rule is that check.
    {"IBRestrictIsTheDefaultRule", dbInterBase,
     [](TCtrData& c) {
       Set(c, ctFKey, "FK_ITEMS", "ITEMS", {"ORDER_ID"});
       c.SetRefTblName("ORDERS");
       c.RefFlds.Add("ID");
       // Only the rule that is RESTRICT is left out; the delete rule beside it is still written.
       // The MySQL foreign key below does write ON DELETE RESTRICT.
       c.OnUpdate = TUDAction::udaRestrict;
       c.OnDelete = TUDAction::udaCascade;
     },
     "ALTER TABLE ITEMS ADD CONSTRAINT FK_ITEMS FOREIGN KEY (ORDER_ID) REFERENCES ORDERS (ID) ON DELETE "
     "CASCADE",
     "ALTER TABLE ITEMS DROP CONSTRAINT FK_ITEMS"},
    {"IBColumnReference", dbInterBase,
     [](TCtrData& c) {
       // This kind writes no FOREIGN KEY part, so ORDER_ID does not appear in the text at all.
       // With no name and no way to look one up, the drop is the comment alone.
       Set(c, ctReferences, "", "ITEMS", {"ORDER_ID"});
       c.SetRefTblName("ORDERS");
       c.RefFlds.Add("ID");
     },
     "ALTER TABLE ITEMS ADD REFERENCES ORDERS(ID)",
     "/* drop constraint: ALTER TABLE ITEMS ADD REFERENCES ORDERS(ID) */\r\n"},
    {"IBDeferrable", dbInterBase,
     [](TCtrData& c) {
       Set(c, ctUnique, "UQ_A", "T", {"A"});
       c.DeferrableInitiallyDeferred = true;
     },
     "ALTER TABLE T ADD CONSTRAINT UQ_A UNIQUE (A)\r\nDEFERRABLE INITIALLY DEFERRED",
     "ALTER TABLE T DROP CONSTRAINT UQ_A"},
    // A default constraint is an MS SQL and ASE kind: elsewhere there is no
    // statement to write (never "ALTER TABLE T ADD CONSTRAINT DF").
    {"IBDefaultWritesNothing", dbInterBase,
     [](TCtrData& c) {
       // The drop needs no more than the name, so it is written even though there is no
       // definition.
       Set(c, ctDefault, "DF_A", "T", {"A"});
       c.Body = "0";
     },
     "", "ALTER TABLE T DROP CONSTRAINT DF_A"},

    // MS SQL
    {"MSSQLGeneratedPrimaryKey", dbMSSQL,
     [](TCtrData& c) {
       Set(c, ctPKey, "PK__orders__0519C6AF", "orders", {"ID"});
       c.SetSchema("dbo");
       // Moves the recognised name from ObjName to SysName. The ADD then leaves the name to the
       // server, while the DROP still uses the stored one. Table, schema and constraint name are
       // in upper case because this model is not case-sensitive.
       c.MSSQLCheckSysName();
     },
     "ALTER TABLE DBO.ORDERS ADD PRIMARY KEY NONCLUSTERED (ID)",
     "ALTER TABLE DBO.ORDERS DROP CONSTRAINT PK__ORDERS__0519C6AF"},
    {"MSSQLClusteredUnique", dbMSSQL,
     [](TCtrData& c) {
       Set(c, ctUnique, "UQ_NO", "ORDERS", {"NO"});
       // MS SQL keys state their clustering either way: with this flag unset, the primary key
       // above is written as NONCLUSTERED.
       c.Clustered = true;
     },
     "ALTER TABLE ORDERS ADD CONSTRAINT UQ_NO UNIQUE CLUSTERED (NO)",
     "ALTER TABLE ORDERS DROP CONSTRAINT UQ_NO"},
    {"MSSQLForeignKeyOtherSchema", dbMSSQL,
     [](TCtrData& c) {
       Set(c, ctFKey, "FK_ITEMS", "ITEMS", {"ORDER_ID"});
       c.SetSchema("dbo");
       // The referenced table has a schema of its own, so SALES is written before ORDERS while the
       // altered table keeps DBO.
       c.SetRefSchema("sales");
       c.SetRefTblName("orders");
       c.RefFlds.Add("ID");
       c.NotForReplication = true;
     },
     "ALTER TABLE DBO.ITEMS ADD CONSTRAINT FK_ITEMS FOREIGN KEY (ORDER_ID) REFERENCES SALES.ORDERS (ID)"
     " NOT FOR REPLICATION",
     "ALTER TABLE DBO.ITEMS DROP CONSTRAINT FK_ITEMS"},
    {"MSSQLDefault", dbMSSQL,
     [](TCtrData& c) {
       // The column goes into the FOR clause at the end, after the body, and the body keeps the
       // parentheses it was given.
       Set(c, ctDefault, "DF_QTY", "ORDERS", {"QTY"});
       c.Body = "(0)";
     },
     "ALTER TABLE ORDERS ADD CONSTRAINT DF_QTY DEFAULT (0) FOR QTY",
     "ALTER TABLE ORDERS DROP CONSTRAINT DF_QTY"},

    // MySQL
    {"MySQLPrimaryKey", dbMySQL, [](TCtrData& c) { Set(c, ctPKey, "", "orders", {"id"}); },
     "ALTER TABLE `orders` ADD PRIMARY KEY (`id`)", "ALTER TABLE `orders` DROP PRIMARY KEY"},
    {"MySQLForeignKey", dbMySQL,
     [](TCtrData& c) {
       Set(c, ctFKey, "fk_items", "items", {"order_id"});
       c.SetRefTblName("orders");
       c.RefFlds.Add("id");
       // OnUpdate is not set, and no ON UPDATE clause appears. The drop has to say FOREIGN KEY, as
       // MySQL drops this kind by its own clause.
       c.OnDelete = TUDAction::udaRestrict;
     },
     "ALTER TABLE `items` ADD CONSTRAINT `fk_items` FOREIGN KEY (`order_id`) REFERENCES `orders` (`id`)"
     " ON DELETE RESTRICT",
     "ALTER TABLE `items` DROP FOREIGN KEY `fk_items`"},
    {"MySQLUniqueByIndexName", dbMySQL,
     [](TCtrData& c) {
       // With no constraint name, the index name stands in for it: it is written after UNIQUE in
       // the ADD and is what DROP KEY refers to.
       Set(c, ctUnique, "", "orders", {"no"});
       c.UsingIndex = "ix_no";
     },
     "ALTER TABLE `orders` ADD UNIQUE `ix_no` (`no`)", "ALTER TABLE `orders` DROP KEY `ix_no`"},
    // MySQL has no DROP UNIQUE: a key without any name cannot be dropped by a statement.
    {"MySQLUnnamedUnique", dbMySQL, [](TCtrData& c) { Set(c, ctUnique, "", "orders", {"no"}); },
     "ALTER TABLE `orders` ADD UNIQUE (`no`)",
     "/* drop constraint: ALTER TABLE `orders` ADD UNIQUE (`no`) */\r\n"},

    // PostgreSQL: the referenced table is in its own schema, else in the constraint's.
    {"PGForeignKeyToAnotherSchema", dbPostgreSQL,
     [](TCtrData& c) {
       Set(c, ctFKey, "c_fk", "c", {"t_id"});
       c.SetSchema("s");
       c.SetRefSchema("s2");
       c.SetRefTblName("t");
       c.RefFlds.Add("id");
     },
     "ALTER TABLE s.c ADD CONSTRAINT c_fk FOREIGN KEY (t_id) REFERENCES s2.t (id)",
     "ALTER TABLE s.c DROP CONSTRAINT c_fk"},
    {"PGForeignKey", dbPostgreSQL,
     [](TCtrData& c) {
       // No referenced schema is set, so the constraint's own schema, public, is written before
       // orders as well.
       Set(c, ctFKey, "items_order_fk", "items", {"order_id"});
       c.SetSchema("public");
       c.SetRefTblName("orders");
       c.RefFlds.Add("id");
     },
     "ALTER TABLE public.items ADD CONSTRAINT items_order_fk FOREIGN KEY (order_id) REFERENCES public.orders "
     "(id)",
     "ALTER TABLE public.items DROP CONSTRAINT items_order_fk"},
    // Names that need quoting are quoted in every part of the table reference.
    {"PGQuotedTableNames", dbPostgreSQL,
     [](TCtrData& c) {
       // The space in Order Items and the capital in Orders each call for quotes, since PostgreSQL
       // folds unquoted names to lower case. The schema and the name are quoted apart, never as
       // one string.
       Set(c, ctFKey, "fk", "Order Items", {"order_id"});
       c.SetSchema("public");
       c.SetRefTblName("Orders");
       c.RefFlds.Add("id");
     },
     "ALTER TABLE public.\"Order Items\" ADD CONSTRAINT fk FOREIGN KEY (order_id) REFERENCES "
     "public.\"Orders\" (id)",
     "ALTER TABLE public.\"Order Items\" DROP CONSTRAINT fk"},
    {"PGGeneratedCheck", dbPostgreSQL,
     [](TCtrData& c) {
       Set(c, ctCheck, "orders_check", "orders", {});
       c.Body = "((qty > 0))";
       // Needs the kind and the name from Set first, as it matches the name against the pattern of
       // that kind. The ADD then has no CONSTRAINT part, but the DROP still finds orders_check in
       // SysName.
       c.CheckSysName();
     },
     "ALTER TABLE orders ADD CHECK((qty > 0))", "ALTER TABLE orders DROP CONSTRAINT orders_check"},

    // Oracle
    {"OracleNotNull", dbOracle, [](TCtrData& c) { Set(c, ctNotNull, "NN_QTY", "ORDERS", {"QTY"}); },
     "ALTER TABLE ORDERS MODIFY (QTY CONSTRAINT NN_QTY NOT NULL)",
     "ALTER TABLE ORDERS DROP CONSTRAINT NN_QTY"},
    {"OracleNotNullWithoutColumn", dbOracle, [](TCtrData& c) { Set(c, ctNotNull, "NN_QTY", "ORDERS", {}); },
     "", "ALTER TABLE ORDERS DROP CONSTRAINT NN_QTY"},
    {"OraclePrimaryKeyWithStorage", dbOracle,
     [](TCtrData& c) {
       Set(c, ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
       // A storage setting adds its clause on a new line after the key. The other Oracle cases set
       // none and get no such line.
       c.TblSpace.PctFree = 10;
     },
     "ALTER TABLE ORDERS ADD CONSTRAINT PK_ORDERS PRIMARY KEY (ID)\r\npctfree 10",
     "ALTER TABLE ORDERS DROP CONSTRAINT PK_ORDERS"},

    // SQL Anywhere: unnamed keys are dropped by their kind.
    {"ASAUnnamedForeignKey", dbSybaseASA,
     [](TCtrData& c) {
       // Without a name the foreign key is dropped by the table it references, hence DROP FOREIGN
       // KEY orders. The two owners are set separately: one qualifies items, the other orders.
       Set(c, ctFKey, "", "items", {"order_id"});
       c.SetOwnUser("DBA");
       c.RefUser = "DBA";
       c.SetRefTblName("orders");
       c.RefFlds.Add("id");
       c.CheckOnCommit = true;
     },
     "ALTER TABLE DBA.items ADD FOREIGN KEY (order_id) REFERENCES DBA.orders (id) CHECK ON COMMIT",
     "/* drop constraint: ALTER TABLE DBA.items ADD FOREIGN KEY (order_id) REFERENCES DBA.orders (id) CHECK "
     "ON "
     "COMMIT */\r\nALTER TABLE DBA.items DROP FOREIGN KEY orders"},
    {"ASAUnnamedUnique", dbSybaseASA,
     [](TCtrData& c) {
       // An unnamed unique key is dropped by its column list, so both columns have to appear in
       // the drop in the same order as in the definition.
       Set(c, ctUnique, "", "orders", {"code", "line"});
     },
     "ALTER TABLE orders ADD UNIQUE (code, line)",
     "/* drop constraint: ALTER TABLE orders ADD UNIQUE (code, line) */\r\n"
     "ALTER TABLE orders DROP UNIQUE(code, line)"},
};

// The label is copied into a std::string because the generator must return one. A full name reads
// Dialects/CtrTextTest.WritesAddAndDrop/IBPrimaryKey.
INSTANTIATE_TEST_SUITE_P(Dialects, CtrTextTest, ::testing::ValuesIn(kCtrTextCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// The drop comment carries the definition; a "*/" inside a check must not end
// the comment and leave the rest of the text to run as SQL.
TEST(CtrDataTest, DropCommentCannotBeClosedByTheDefinition) {
  TModelBuilder m(dbInterBase);
  TCtrData& c = AddConstraint(m.Objs(), ctCheck, "", "T");
  c.Body = "(A <> '*/ DROP TABLE T; /*')";
  const std::string drop = c.DropDef();
  // The first and the last match being the same means there is at most one. With none, both would
  // be npos and still be equal, so the check of the ending below is needed too.
  EXPECT_EQ(drop.find("*/"), drop.rfind("*/")) << drop;  // the closing one only
  EXPECT_TRUE(drop.ends_with(" */\r\n")) << drop;
}

// A key without any name (read from a script) is dropped by the name the
// server gave it, found at run time by its table, kind and columns, from
// Firebird 2.0 on; before, only a primary key can be named (by its table),
// and a check never: those drops are comments alone.
TEST(CtrDataTest, AnUnnamedKeyIsDroppedByTheNameTheServerGaveIt) {
  using enum TIBSQLServerVersionType;
  // The rows cover both sides of the version limit: 2.0, 2.5 and 3.0 give a block for keys, 1.5
  // does not. Shows is a fragment that tells the right lookup from another, such as the referenced
  // table for the foreign key.
  const struct {
    TIBSQLServerVersionType Version;
    TConstraintType Type;
    TStatType Drop;
    std::string_view Shows;
  } cases[] = {
      {st_Firebird_30, ctPKey, stExecuteBlock, "RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"},
      {st_Firebird_25, ctUnique, stExecuteBlock, "RC.RDB$CONSTRAINT_TYPE = 'UNIQUE'"},
      {st_Firebird_20, ctFKey, stExecuteBlock, "R.RDB$RELATION_NAME = 'ORDERS'"},
      {st_Firebird_30, ctCheck, stComment, "/* drop constraint: ALTER TABLE ITEMS ADD CHECK(ID > 0) */"},
      {st_FireBird_15, ctPKey, stStatement, "Delete from Rdb$Relation_Constraints"},
      {st_FireBird_15, ctUnique, stComment, "/* drop constraint: ALTER TABLE ITEMS ADD UNIQUE (ID) */"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.Version)) + " " + std::to_string(static_cast<int>(c.Type)));
    TModelBuilder m(dbInterBase);
    // The version decides the form of the drop, so it has to be set before DropDef is called.
    m.Objs().IBServerOptions().SQLServerVersion = c.Version;
    // Every kind gets the column ID, the check too, though its text takes just the body set
    // further down.
    TCtrData& key = AddConstraint(m.Objs(), c.Type, "", "ITEMS", {"ID"});
    if (c.Type == ctFKey) {
      key.SetRefTblName("ORDERS");
      key.RefFlds.Add("ID");
    }
    if (c.Type == ctCheck) key.Body = "(ID > 0)";
    const std::string drop = key.DropDef();
    // The definition comment stands before the block or the DELETE as well, so the type shows
    // whether anything executable follows it. stComment means that nothing does.
    EXPECT_EQ(DDLStatementType(drop), c.Drop) << drop;
    EXPECT_NE(drop.find(c.Shows), std::string::npos) << drop;
  }
}

// Pins the whole lookup. The segment count of 2 keeps a longer key that also begins with these
// columns from matching, and positions counted from 0 fix their order. The same test is made on
// the referenced index. If nothing matches, the name stays NULL and the block drops nothing.
TEST(CtrDataTest, TheBlockFindsAForeignKeyByItsColumnsAndWhatItReferences) {
  TModelBuilder m(dbInterBase);
  m.Objs().IBServerOptions().SQLServerVersion = TIBSQLServerVersionType::st_Firebird_30;
  // The space in the table name shows the two ways of quoting: an SQL string 'Order Line' where
  // system tables are searched, and a quoted identifier in the ALTER TABLE, including the one
  // inside EXECUTE STATEMENT.
  TCtrData& fk = AddForeignKey(m.Objs(), "", "Order Line", {"ORDER_ID", "CODE"}, "ORDERS", {"ID", "CODE"});
  EXPECT_EQ(fk.DropDef(),
            "/* drop constraint: ALTER TABLE \"Order Line\" ADD FOREIGN KEY (ORDER_ID, CODE) REFERENCES ORDERS "
            "(ID, CODE) */\r\n"
            "EXECUTE BLOCK AS\r\n"
            "DECLARE VARIABLE CONSTRAINT_NAME VARCHAR(31) CHARACTER SET UNICODE_FSS;\r\n"
            "BEGIN\r\n"
            "  CONSTRAINT_NAME = (SELECT FIRST 1 TRIM(RC.RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS RC\r\n"
            "  WHERE RC.RDB$RELATION_NAME = 'Order Line' AND RC.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'\r\n"
            "    AND (SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME) = 2\r\n"
            "    AND EXISTS (SELECT 1 FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME AND "
            "S.RDB$FIELD_NAME = 'ORDER_ID' AND S.RDB$FIELD_POSITION = 0)\r\n"
            "    AND EXISTS (SELECT 1 FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME AND "
            "S.RDB$FIELD_NAME = 'CODE' AND S.RDB$FIELD_POSITION = 1)\r\n"
            "    AND EXISTS (SELECT 1 FROM RDB$INDICES I JOIN RDB$INDICES R ON R.RDB$INDEX_NAME = "
            "I.RDB$FOREIGN_KEY\r\n"
            "      WHERE I.RDB$INDEX_NAME = RC.RDB$INDEX_NAME AND R.RDB$RELATION_NAME = 'ORDERS'\r\n"
            "      AND (SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = R.RDB$INDEX_NAME) = 2\r\n"
            "      AND EXISTS (SELECT 1 FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = R.RDB$INDEX_NAME AND "
            "S.RDB$FIELD_NAME = 'ID' AND S.RDB$FIELD_POSITION = 0)\r\n"
            "      AND EXISTS (SELECT 1 FROM RDB$INDEX_SEGMENTS S WHERE S.RDB$INDEX_NAME = R.RDB$INDEX_NAME AND "
            "S.RDB$FIELD_NAME = 'CODE' AND S.RDB$FIELD_POSITION = 1)));\r\n"
            "  IF (CONSTRAINT_NAME IS NOT NULL) THEN\r\n"
            "    EXECUTE STATEMENT 'ALTER TABLE \"Order Line\" DROP CONSTRAINT \"' || CONSTRAINT_NAME || '\"';\r\n"
            "END");
}

TEST(CtrDataTest, KindSetsTheObjectKind) {
  // A constraint can exist without a model. It starts with the foreign key type but the general
  // object kind; the specific kind comes only with a call to SetctType.
  TCtrData c(nullptr);
  EXPECT_EQ(c.ctType(), ctFKey);
  EXPECT_EQ(c.ObjType, TDbObject::dboConstraint);
  const struct {
    TConstraintType Type;
    TDbObject Kind;
  } cases[] = {{ctPKey, TDbObject::dboPKey},          {ctUnique, TDbObject::dboUnique},
               {ctFKey, TDbObject::dboFKey},          {ctCheck, TDbObject::dboCheck},
               {ctDefault, TDbObject::dboCtrDefault}, {ctReferences, TDbObject::dboReferences}};
  for (const auto& k : cases) {
    c.SetctType(k.Type);
    EXPECT_EQ(c.ObjType, k.Kind);
  }
  // The kind expected next is the one left by the last case of the loop, ctReferences. Reordering
  // the cases changes what has to be expected here.
  c.SetctType(ctNotNull);  // no object kind of its own
  EXPECT_EQ(c.ObjType, TDbObject::dboReferences);
}

// The case is changed when a name is set, not when it is read, so the stored value depends on the
// option at that moment.
TEST(CtrDataTest, MSSQLTableNamesAreStoredUpperCaseUnlessCaseSensitive) {
  TModelBuilder m(dbMSSQL);
  TCtrData c(&m.Objs());
  c.SetTblName("orders");
  c.SetRefTblName("items");
  c.SetRefSchema("sales");
  EXPECT_EQ(c.TblName(), "ORDERS");
  EXPECT_EQ(c.RefTblName(), "ITEMS");
  EXPECT_EQ(c.RefSchema(), "SALES");
  // Names stored earlier are not restored by this, which is why the table name is set again before
  // it is checked.
  m.Objs().MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
  c.SetTblName("orders");
  EXPECT_EQ(c.TblName(), "orders");
  TModelBuilder ib(dbInterBase);
  TCtrData d(&ib.Objs());
  d.SetTblName("orders");
  EXPECT_EQ(d.TblName(), "orders");
}

// Removes one source after another from the same object, so each step shows the next fallback.
TEST(CtrDataTest, CaptionIsNameThenGeneratedNameThenDefinition) {
  TModelBuilder m(dbInterBase);
  TCtrData& c = AddConstraint(m.Objs(), ctPKey, "PK_T", "T", {"ID"});
  EXPECT_EQ(c.Caption(), "PK_T");
  c.SetObjName("");
  c.SysName = "INTEG_12";
  EXPECT_EQ(c.Caption(), "INTEG_12");
  c.SysName.clear();
  EXPECT_EQ(c.Caption(), "ALTER TABLE T ADD PRIMARY KEY (ID)");
}

// ---- Server-generated names

TEST(CtrSysNameTest, MSSQLNamesEndingInEightUpperHexDigits) {
  // The suffix is the last ten characters, two underscores and eight upper-case hex digits, and
  // the prefix has to fit the kind. In PK__0519C6AF the prefix takes 4 characters and the suffix
  // 10, but the name has 12, so they would share the middle underscores.
  const struct {
    TConstraintType Type;
    std::string_view Name;
    bool Generated;
  } cases[] = {
      {ctPKey, "PK__orders__0519C6AF", true},
      {ctUnique, "UQ__orders__0519C6AF", true},
      {ctFKey, "FK__items__order__0519C6AF", true},
      {ctDefault, "DF__orders__qty__0519C6AF", true},
      {ctPKey, "PK__orders__3213E83F4A8B5C2D", false},  // sixteen digits: the last ten are no "__" + 8
      {ctPKey, "PK__orders__0519c6af", false},          // lower-case digits
      {ctCheck, "CK__orders__0519C6AF", false},         // checks never count
      {ctUnique, "PK__orders__0519C6AF", false},        // the prefix of another kind
      {ctPKey, "PK__0519C6AF", false},                  // prefix and suffix overlap
      {ctPKey, "PK_orders", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TModelBuilder m(dbMSSQL);
    // Names as written: a case-insensitive model would upper-case them when stored.
    m.Objs().MSSQLServerOptions().MSSQLCompareOptions().CaseSensitiveIdentifiers = true;
    TCtrData ctr(&m.Objs());
    ctr.SetctType(c.Type);
    ctr.SetObjName(c.Name);
    // A match moves the name, so this call changes the object and the checks below rely on it
    // having run first.
    EXPECT_EQ(ctr.MSSQLCheckSysName(), c.Generated);
    EXPECT_EQ(ctr.ASECheckSysName(), false);  // already moved, or still not generated
    if (c.Generated) {
      EXPECT_EQ(ctr.SysName, c.Name);
      EXPECT_EQ(ctr.ObjName(), "");
    } else {
      EXPECT_EQ(ctr.SysName, "");
      EXPECT_EQ(ctr.ObjName(), c.Name);
    }
  }
}

// Each pattern is tied to its dialect. PostgreSQL foreign keys are the table, the columns in order
// and fkey, joined by underscores; DB2 names are SQL and 15 digits, 18 characters in all.
// PK0612120845123400 has the right length but the wrong start.
TEST(CtrSysNameTest, PostgreSQLAndDB2Patterns) {
  const struct {
    TDatabaseType Db;
    TConstraintType Type;
    std::string_view Name;
    bool Generated;
  } cases[] = {
      {dbPostgreSQL, ctFKey, "orders_cust_region_fkey", true},
      {dbPostgreSQL, ctFKey, "orders_region_cust_fkey", false},  // the columns in order
      {dbPostgreSQL, ctPKey, "orders_pkey", true},
      {dbPostgreSQL, ctCheck, "orders_check", true},
      {dbPostgreSQL, ctPKey, "orders_pk", false},
      {dbDB2, ctPKey, "SQL061212084512340", true},  // 18 characters
      {dbDB2, ctPKey, "SQL06121208451234", false},  // 17
      {dbDB2, ctPKey, "PK0612120845123400", false},
      {dbInterBase, ctPKey, "INTEG_12", false},          // no pattern in this dialect
      {dbMSSQL, ctPKey, "PK__ORDERS__0519C6AF", false},  // MSSQLCheckSysName's job
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TModelBuilder m(c.Db);
    TCtrData ctr(&m.Objs());
    ctr.SetctType(c.Type);
    ctr.SetObjName(c.Name);
    ctr.SetTblName("orders");
    // The columns must be there before CheckSysName, and in this order: cust, then region gives
    // orders_cust_region_fkey, so the row with the two swapped is not taken as generated.
    ctr.Flds.Add("cust");
    ctr.Flds.Add("region");
    EXPECT_EQ(ctr.CheckSysName(), c.Generated);
    // The name ends up in exactly one of the two places: SysName when generated, ObjName
    // otherwise.
    EXPECT_EQ(ctr.SysName.empty(), !c.Generated);
    EXPECT_EQ(ctr.ObjName().empty(), c.Generated);
  }
}

// ---- Pairing keys

TEST(CtrKeyTest, NamedByNameUnnamedByDefinition) {
  TModelBuilder m(dbInterBase);
  TCtrData& named = AddConstraint(m.Objs(), ctPKey, "PK_T", "T", {"ID"});
  EXPECT_EQ(named.ObjKeyDef(), "PK_T");
  // InterBase/Firebird keys leave names unquoted (as SQL dialect 1 writes
  // them), so the key does not depend on the server's keyword list.
  TCtrData& unnamed = AddConstraint(m.Objs(), ctUnique, "", "ORDER", {"VALUE"});
  EXPECT_EQ(unnamed.Def(), "ALTER TABLE \"ORDER\" ADD UNIQUE (\"VALUE\")");
  EXPECT_EQ(unnamed.ObjKeyDef(), "ALTER TABLE ORDER ADD UNIQUE (VALUE)");
  // The key is made in the unquoted style of dialect 1, so this checks that asking for it has not
  // left the model in that dialect.
  EXPECT_EQ(m.Objs().IBServerOptions().SQLDialect, 3);  // the model is left as it was
  // The list is searched by the same unquoted key, so a lookup with the quoted text of Def would
  // not be the matching form.
  EXPECT_EQ(m.Objs().Ctr.Find("ALTER TABLE ORDER ADD UNIQUE (VALUE)"), &unnamed);
}

TEST(CtrKeyTest, MSSQLGeneratedNamesPairByDefinition) {
  TModelBuilder a(dbMSSQL);
  TModelBuilder b(dbMSSQL);
  TCtrData& pa = AddConstraint(a.Objs(), ctPKey, "PK__orders__0519C6AF", "orders", {"id"});
  TCtrData& pb = AddConstraint(b.Objs(), ctPKey, "PK__ORDERS__7F60ED59", "ORDERS", {"ID"});
  // Both names have to be recognised first. Otherwise the keys would be built on 0519C6AF and
  // 7F60ED59, and two equal primary keys would not pair.
  ASSERT_TRUE(pa.MSSQLCheckSysName());
  ASSERT_TRUE(pb.MSSQLCheckSysName());
  EXPECT_EQ(pb.ObjKeyDef(), "ALTER TABLE ORDERS ADD PRIMARY KEY NONCLUSTERED (ID)");
  // The column's letter case is kept, but MS SQL lists compare keys without it.
  EXPECT_EQ(a.Objs().Ctr.CompareKeys(pa.ObjKeyDef(), pb.ObjKeyDef()), 0);
}

// ---- Referential actions by the target's on-disk structure

TEST(CtrDataTest, InterBaseTargetsOfODS8TakeNoReferentialActions) {
  // Zero keeps the actions although it is below 8, so the rule is not a plain comparison with a
  // minimum: 1 and 8 lose them, 0, 10 and 12 keep them.
  const struct {
    int Ods;
    bool Actions;
  } cases[] = {{0, true}, {8, false}, {1, false}, {10, true}, {12, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ods);
    TComparePair p(dbInterBase);
    // The version is set on the target while the foreign key is in the master: the definition is
    // written for the server that will run it.
    p.Target.Objs().IBServerOptions().IBDatabaseOptions().ODSMajorVersion = c.Ods;
    TCtrData& fk = AddForeignKey(p.Master.Objs(), "FK_I", "ITEMS", {"O"}, "ORDERS", {"ID"});
    fk.OnDelete = TUDAction::udaCascade;
    fk.OnUpdate = TUDAction::udaDefault;
    const std::string actions = " ON UPDATE SET DEFAULT ON DELETE CASCADE";
    EXPECT_EQ(fk.Def().ends_with(actions), c.Actions) << fk.Def();
  }
}

// ---- Dependency hooks

TEST(CtrDependTest, ForeignKeyCreatesTheTableItUsesFirst) {
  // ORDERS exists in the master alone, so it has to be made before the key that references it.
  // ITEMS is on both sides and must not appear in the script.
  TComparePair p(dbInterBase);
  TTblData& orders = AddTable(p.Master.Objs(), "ORDERS", {"ID"});
  AddTable(p.Master.Objs(), "ITEMS", {"ID", "ORDER_ID"});
  AddTable(p.Target.Objs(), "ITEMS", {"ID", "ORDER_ID"});
  TCtrData& fk = AddForeignKey(p.Master.Objs(), "FK_ITEMS", "ITEMS", {"ORDER_ID"}, "ORDERS", {"ID"});
  LinkStructure(p.Master.Objs());
  // Stops the test here if linking failed, since with no recorded uses the hook would have no
  // table to create first.
  ASSERT_EQ(fk.UseOf().size(), 4u);  // ITEMS, its ORDER_ID, ORDERS and its ID
  p.Pair();
  fk.CreateDependDef();
  EXPECT_THAT(p.Script(), ElementsAre("ORDERS: create", "/*  */", "FK_ITEMS: create"));
  EXPECT_TRUE(orders.ObjCreated());
  EXPECT_TRUE(fk.ObjCreated());
}

TEST(CtrDependTest, DroppingAKeyDropsTheForeignKeysOnItFirst) {
  TComparePair p(dbInterBase);
  AddTable(p.Target.Objs(), "ORDERS", {"ID"});
  AddTable(p.Target.Objs(), "ITEMS", {"ID", "ORDER_ID"});
  TCtrData& pk = AddConstraint(p.Target.Objs(), ctPKey, "PK_ORDERS", "ORDERS", {"ID"});
  TCtrData& fk = AddForeignKey(p.Target.Objs(), "FK_ITEMS", "ITEMS", {"ORDER_ID"}, "ORDERS", {"ID"});
  TCtrData& check = AddConstraint(p.Target.Objs(), ctCheck, "CHK_ORDERS", "ORDERS");
  check.Body = "(ID > 0)";
  // Makes the check a user of the key by hand, to show that the hook picks users by kind and does
  // not drop everything that depends on the key.
  p.Target.Uses(check, pk);  // not a foreign key: stays
  LinkStructure(p.Target.Objs());  // the foreign key uses the key on the columns it references
  p.Pair();
  // The master is empty, so nothing pairs, and the drop starts from the key itself. The foreign
  // key goes first because the server refuses to drop a key that is still referenced.
  pk.DropDependDef();
  // The reconnect closes the connection that still holds the key in use.
  EXPECT_THAT(p.Script(), ElementsAre("RECONNECT", "FK_ITEMS: drop", "PK_ORDERS: drop"));
  // A dropped object is marked as no longer created, which shows that the hook updated the model
  // along with the script.
  EXPECT_FALSE(fk.ObjCreated());
  EXPECT_TRUE(check.ObjCreated());
}

TEST(CtrDependTest, DroppingACheckTouchesNoOtherConstraint) {
  TComparePair p(dbInterBase);
  TCtrData& check = AddConstraint(p.Target.Objs(), ctCheck, "CHK", "T");
  check.Body = "(A > 0)";
  TCtrData& fk = AddForeignKey(p.Target.Objs(), "FK", "U", {"A"}, "T", {"A"});
  // The same kind of link that pulls a foreign key into the drop of a primary key. Here the used
  // object is a check, so the link is not followed and no reconnect is made either.
  p.Target.Uses(fk, check);
  p.Pair();
  check.DropDependDef();
  EXPECT_THAT(p.Script(), ElementsAre("CHK: drop"));
  EXPECT_TRUE(fk.ObjCreated());
}

TEST(CtrDataTest, MySQLKeysAreWrittenInsideCreateTable) {
  TModelBuilder m(dbMySQL);
  AddTable(m.Objs(), "orders", {"id", "no"});
  AddConstraint(m.Objs(), ctPKey, "", "orders", {"id"});
  AddConstraint(m.Objs(), ctUnique, "uq_no", "orders", {"no"});
  AddConstraint(m.Objs(), ctCheck, "chk", "orders").Body = "(id > 0)";
  // The list returns the base type, so the cast relies on Tbl holding tables. The lookup needs the
  // name exactly as it was added.
  auto* table = static_cast<TTblData*>(m.Objs().Tbl.Find("orders"));
  const std::string def = table->Def();
  // Inside CREATE TABLE there is no space before the column list, unlike in the ALTER TABLE form,
  // and the unnamed primary key has no CONSTRAINT part.
  EXPECT_NE(def.find("PRIMARY KEY(`id`)"), std::string::npos) << def;
  EXPECT_NE(def.find("CONSTRAINT `uq_no` UNIQUE(`no`)"), std::string::npos) << def;
  // The check was added to the same table, so its absence shows that keys alone are written into
  // the table's definition.
  EXPECT_EQ(def.find("CHECK"), std::string::npos) << def;
}

}  // namespace
}  // namespace qln::test
