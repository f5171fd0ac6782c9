// The MySQL parser: scanner rules, statements, tables with their columns, keys
// and options, views, triggers and routines, what the server's own dumps and
// SHOW CREATE texts hold, and the stored texts a catalogue reader hands over.
#include "parsers/mysql/mysql_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "parsers/mysql/mysql_parse.h"
#include "parsers/mysql/mysql_symbols.h"

namespace qln {
namespace {

using test::TMySQLParse;
using enum TDBFieldType;
using enum TConstraintType;
using enum TStatType;
using enum TDbObject;
using enum TDbOperation;

// Checks the MySQL parser by feeding it script text and comparing the model, the messages and the
// reported statements with what is expected. Typically a test builds a TMySQLParse, calls Parse,
// then looks objects up by name and checks their fields. The scanner tests drive TMySQLParser
// directly, symbol by symbol, and the last test hands it stored texts through ParseObjTxt. Tests
// with a Case array loop over it under a SCOPED_TRACE that names the failing row.
TEST(MySQLParserTest, FoldsNamesUnlessIdentifiersAreCaseSensitive) {
  struct Case {
    std::string_view Source;
    bool CaseSensitive;
    std::string_view Name;
  };
  // Without case sensitivity the model holds the upper-case name, and back-quotes do not protect
  // the spelling: `MyTab` becomes MYTAB. With it, the name stays as written.
  const Case cases[] = {
      {"`MyTab`", false, "MYTAB"}, {"MyTab", false, "MYTAB"}, {"mytab", false, "MYTAB"},
      {"`MyTab`", true, "MyTab"},  {"MyTab", true, "MyTab"},  {"mytab", true, "mytab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Source) + (c.CaseSensitive ? " sensitive" : " insensitive"));
    TMySQLParse p(c.CaseSensitive);
    p.Parse("CREATE TABLE " + std::string(c.Source) + " (id INT);");
    EXPECT_NE(p.Table(c.Name), nullptr);
    EXPECT_EQ(p.model.Tbl.Count(), 1);
    EXPECT_EQ(p.Errors(), 0);
  }
}

TEST(MySQLParserTest, ReadsStringsWithTheServersEscapes) {
  struct Case {
    std::string_view Source;
    std::string_view Value;
  };
  // The C++ escapes hide one level: the third source holds a backslash and an n, two characters
  // that the scanner turns into one line break. A doubled quote and a backslashed quote both give
  // a single quote, and double quotes delimit a string just as single ones do.
  const Case cases[] = {
      {"'it''s'", "it's"}, {"'it\\'s'", "it's"}, {"'a\\nb'", "a\nb"}, {"\"text\"", "text"}, {"'a\\\\b'", "a\\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Source);
    TMySQLParser p(nullptr);
    p.SetText(c.Source);
    // SetText loads the source; the first symbol is there to inspect once NextSymbol has run.
    p.NextSymbol();
    EXPECT_EQ(p.Sy, kSyString);
    EXPECT_EQ(p.StrVal, c.Value);
  }
}

TEST(MySQLParserTest, ScansVariablesCommentsAndIntroducers) {
  TMySQLParser p(nullptr);  // no model: names keep their case
  // One text covers several scanner rules in a row, so the NextSymbol calls below must keep step
  // with it. The # comment ends at the line break and yields no symbol of its own.
  p.SetText("@var @@session.x # to the end of the line\r\n_utf8mb4'a' `sel``ect` select");
  p.NextSymbol();
  EXPECT_EQ(p.Ident, "@var");
  p.NextSymbol();
  // The scope and the variable name are separate symbols: @@session, then the dot, then x.
  EXPECT_EQ(p.Ident, "@@session");
  p.NextSymbol();
  EXPECT_EQ(p.Sy, kSyDot);
  // Two steps: the first reaches x, the second skips the comment and lands on the character set
  // introducer.
  p.NextSymbol();
  p.NextSymbol();
  EXPECT_EQ(p.Sy, mysql_sy::kCharsetIntro);
  EXPECT_EQ(p.Ident, "_utf8mb4");
  p.NextSymbol();
  // The introducer and the string it applies to come as two symbols, so the value is read one step
  // later.
  EXPECT_EQ(p.StrVal, "a");
  p.NextSymbol();
  EXPECT_EQ(p.Sy, kSyIdent);  // a backquoted name, even a keyword's
  EXPECT_EQ(p.Ident, "sel`ect");
  EXPECT_FALSE(p.IsIdent("sel`ect"));  // a quoted name is never a word of the grammar
  p.NextSymbol();
  // The same word without back-quotes is the keyword, in lower case too.
  EXPECT_EQ(p.Sy, mysql_sy::kSelect);
}

TEST(MySQLParserTest, ADelimiterBlockGivesOneProcedureWithItsBody) {
  TMySQLParse p;
  // With $$ as terminator the semicolon after SELECT 1 is part of the body. The $$ follows END
  // without a space and must still be recognised and left out of the body.
  p.Parse("DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; END$$\nDELIMITER ;\nCREATE TABLE t (a INT);");
  ASSERT_EQ(p.model.Prc.Count(), 1);
  TPrcData* prc = p.Routine("p");
  ASSERT_NE(prc, nullptr);
  EXPECT_FALSE(prc->Func);
  EXPECT_EQ(prc->Body, "BEGIN SELECT 1; END");
  EXPECT_NE(p.Table("t"), nullptr);  // the terminator is ";" again
  EXPECT_EQ(p.Errors(), 0);
}

TEST(MySQLParserTest, ABodyEndsAtTheTerminatorOutsideStringsAndComments) {
  TMySQLParse p;
  // The terminator // also appears in a line comment, in a single-quoted string, in a
  // double-quoted string and in a block comment. None of these may end the function; the one after
  // END does.
  p.Parse(
      "DELIMITER //\n"
      "CREATE FUNCTION f(a INT) RETURNS VARCHAR(10) CHARSET utf8mb4 DETERMINISTIC\n"
      "BEGIN\n  -- a comment with // in it\n  RETURN CONCAT('//', \"a//b\", /* // */ a);\nEND //\n"
      "DELIMITER ;");
  TPrcData* f = p.Routine("f");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Func);
  // The script uses plain line feeds, but the body comes back with its lines joined by CR LF, and
  // the space before the terminator is gone.
  EXPECT_EQ(f->Body,
            "BEGIN\r\n  -- a comment with // in it\r\n  RETURN CONCAT('//', \"a//b\", /* // */ a);\r\nEND");
  ASSERT_EQ(f->Params.size(), 1u);
  EXPECT_EQ(f->Params[0]->ObjName(), "a");
  EXPECT_EQ(f->Params[0]->FieldType, iftInteger);
  // A function's result type is a list of one field, with its length and character set read like a
  // column's.
  ASSERT_EQ(f->Returns.size(), 1u);
  EXPECT_EQ(f->Returns[0]->FieldType, iftVarchar);
  EXPECT_EQ(f->Returns[0]->CharLength, 10);
  EXPECT_EQ(f->Returns[0]->CharSet, "utf8mb4");
  EXPECT_TRUE(f->MySqlOptions.Contains(TMySQLProcOptions::mpDeterministic));
  EXPECT_EQ(p.Errors(), 0);
}

TEST(MySQLParserTest, RoutinesKeepParameterModesAndOptions) {
  TMySQLParse p;
  // There is no DELIMITER here: the body is a single SET, so the ordinary semicolon ends it and is
  // not kept in Body.
  p.Parse(
      "CREATE DEFINER=`root`@`localhost` PROCEDURE `p`(IN a INT, OUT b BIGINT UNSIGNED, INOUT c TEXT)\n"
      "    MODIFIES SQL DATA\n    SQL SECURITY INVOKER\n    COMMENT 'it''s mine'\nSET b = a;");
  TPrcData* prc = p.Routine("p");
  ASSERT_NE(prc, nullptr);
  ASSERT_EQ(prc->Params.size(), 3u);
  EXPECT_EQ(prc->Params[0]->InOut, TParamInOutType::ioIn);
  EXPECT_EQ(prc->Params[1]->InOut, TParamInOutType::ioOut);
  EXPECT_TRUE(prc->Params[1]->Unsigned);
  EXPECT_EQ(prc->Params[2]->InOut, TParamInOutType::ioInout);
  EXPECT_TRUE(prc->MySqlOptions.Contains(TMySQLProcOptions::mpModifiesSqlData));
  EXPECT_TRUE(prc->MySqlOptions.Contains(TMySQLProcOptions::mpSqlSecurityInvoker));
  // The COMMENT option lands in Description as a value, with the doubled quote reduced to one.
  EXPECT_EQ(prc->Description, "it's mine");
  EXPECT_EQ(prc->Body, "SET b = a");
  EXPECT_EQ(p.Errors(), 0);
}

TEST(MySQLParserTest, ReadsColumnTypesAndAttributes) {
  TMySQLParse p;
  p.Parse(
      "CREATE TABLE t (\n"
      "  id INT(11) UNSIGNED NOT NULL AUTO_INCREMENT,\n"
      "  ts TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,\n"
      "  t2 timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(),\n"
      "  n VARCHAR(50) CHARACTER SET utf8mb3 COLLATE utf8mb3_bin DEFAULT NULL COMMENT 'the name',\n"
      "  d DECIMAL(10,2) DEFAULT 0.00,\n"
      "  m INT DEFAULT -1,\n"
      "  e ENUM('a','it''s','b\\\\c') DEFAULT 'a',\n"
      "  f double DEFAULT (1 + 2),\n"
      "  b BOOLEAN,\n"
      "  bits BIT(3) DEFAULT b'101',\n"
      "  u CHAR(36) DEFAULT uuid()\n"
      ");");
  struct Case {
    std::string_view Column;
    TDBFieldType Type;
    int Precision;
    int CharLength;
    bool Nullable;
    std::string_view Default;
  };
  // Precision carries the number in parentheses for numeric and bit types, as in INT(11) or
  // BIT(3), and CharLength the one for character types; a type written without a number leaves 0.
  // BOOLEAN reads as a TINYINT of precision 1. An empty Default stands both for no DEFAULT clause
  // and for DEFAULT NULL, as on n.
  const Case cases[] = {
      {"id", iftInteger, 11, 0, false, ""},
      // Defaults as the server prints them back.
      {"ts", iftTimeStamp, 0, 0, false, "current_timestamp() ON UPDATE current_timestamp()"},
      {"t2", iftTimeStamp, 0, 0, false, "current_timestamp() ON UPDATE current_timestamp()"},
      {"n", iftVarchar, 0, 50, true, ""},
      {"d", iftDecimal, 10, 0, true, "0.00"},
      {"m", iftInteger, 0, 0, true, "-1"},
      {"e", iftEnum, 0, 0, true, "'a'"},
      {"f", iftDouble, 0, 0, true, "(1 + 2)"},
      {"b", iftTinyInt, 1, 0, true, ""},
      {"bits", iftBit, 3, 0, true, "b'101'"},
      {"u", iftChar, 0, 36, true, "uuid()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Column);
    TFldData* f = p.Column("t", c.Column);
    // A failed ASSERT leaves the whole test, so the lookups after the loop can use their columns
    // without a null check.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FieldType, c.Type);
    EXPECT_EQ(f->Precision, c.Precision);
    EXPECT_EQ(f->CharLength, c.CharLength);
    EXPECT_EQ(f->Nullable, c.Nullable);
    EXPECT_EQ(f->FDefValue, c.Default);
  }
  TFldData* id = p.Column("t", "id");
  EXPECT_TRUE(id->Unsigned);
  EXPECT_TRUE(id->AutoInc);
  TFldData* n = p.Column("t", "n");
  EXPECT_EQ(n->CharSet, "utf8mb3");
  EXPECT_EQ(n->Collation, "utf8mb3_bin");
  EXPECT_EQ(n->Description, "the name");
  // The second number of DECIMAL(10,2) is kept apart from the 10 checked as Precision above.
  EXPECT_EQ(p.Column("t", "d")->Scale, 2);
  // Member literals that read back as the members: quotes doubled, backslashes too.
  EXPECT_EQ(p.Column("t", "e")->EnumValues(), (std::vector<std::string>{"'a'", "'it''s'", "'b\\\\c'"}));
  // Eleven columns, one for each row in cases, so a definition split in two or swallowed by its
  // neighbour would show here.
  EXPECT_EQ(p.Table("t")->FldCount(), 11);
  EXPECT_EQ(p.Errors(), 0);
}

// A script's generated column and the server's SHOW CREATE TABLE text of it
// read alike: the expression in the server's spelling, the kind STORED or
// VIRTUAL (the server's choice when none is given, PERSISTENT its old word for
// STORED), and the column's own attributes around it kept.
TEST(MySQLParserTest, ReadsGeneratedColumns) {
  struct Case {
    std::string_view Definition;
    std::string_view Expression;  // empty: a plain column
    bool Stored;
  };
  // Expected expressions have back-quoted names and no outer parentheses: ((a - 1)) comes out as
  // `a` - 1. Spacing is normalised as well, so a+b gains blanks around the operator.
  const Case cases[] = {
      {"c INT AS (a+b)", "`a` + `b`", false},
      {"c INT AS (a+b) VIRTUAL", "`a` + `b`", false},
      {"c INT GENERATED ALWAYS AS (a * 2) STORED", "`a` * 2", true},
      {"c INT AS ((a - 1)) PERSISTENT", "`a` - 1", true},
      {"`c` int(11) GENERATED ALWAYS AS (`a` + `b`) VIRTUAL", "`a` + `b`", false},
      {"c VARCHAR(9) AS (concat(a,'x')) VIRTUAL COMMENT 'tag'", "concat(`a`,'x')", false},
      {"c INT UNSIGNED AS (abs(a)) STORED UNIQUE", "abs(`a`)", true},
      {"c INT DEFAULT 5", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Definition);
    TMySQLParse p;
    // Columns a and b come first, so that the expressions refer to columns of the same table.
    p.Parse("CREATE TABLE t (a INT, b INT, " + std::string(c.Definition) + ");");
    EXPECT_EQ(p.Errors(), 0);
    TFldData* f = p.Column("t", "c");
    ASSERT_NE(f, nullptr);
    // The empty Expression does double duty: it also says that the column must not count as
    // generated.
    EXPECT_EQ(f->GeneratedColumn(), !c.Expression.empty());
    EXPECT_EQ(f->GeneratedAs(), c.Expression);
    EXPECT_EQ(f->Persisted, c.Stored);
    // Written back, the column reads as the same column.
    TMySQLParse again;
    // TypeDef writes the column without its name, so the name c is put in front. Comparing the two
    // TypeDef texts then shows whether anything written out is lost or changed on the second read.
    again.Parse("CREATE TABLE t (a INT, b INT, c " + f->TypeDef() + ");");
    TFldData* g = again.Column("t", "c");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->TypeDef(), f->TypeDef());
  }
}

TEST(MySQLParserTest, ReadsKeysIndexesAndChecks) {
  TMySQLParse p;
  p.Parse(
      "CREATE TABLE parent (id INT NOT NULL PRIMARY KEY, code CHAR(3));\n"
      "CREATE TABLE child (\n"
      "  id int(11) NOT NULL,\n"
      "  pid int(11) DEFAULT NULL CHECK (`pid` > 0),\n"
      "  name varchar(40) NOT NULL,\n"
      "  PRIMARY KEY (`id`),\n"
      "  UNIQUE KEY `uk_name` (`name`),\n"
      "  KEY `ix_name` (`name`(10) DESC) USING BTREE,\n"
      "  KEY (`pid`),\n"
      "  CONSTRAINT `uq_pair` UNIQUE KEY (`id`, `pid`),\n"
      "  CONSTRAINT `fk_parent` FOREIGN KEY (`pid`) REFERENCES `parent` (`id`) ON DELETE CASCADE ON UPDATE SET NULL,\n"
      "  CONSTRAINT `CONSTRAINT_1` CHECK (`id` <> `pid`),\n"
      "  CONSTRAINT `named_check` CHECK (name <> ''),\n"
      "  CHECK (id < 1000)\n"
      ") ENGINE=HEAP DEFAULT CHARSET=utf8 COLLATE=utf8_bin COMMENT='kids';");
  // A PRIMARY KEY written on the column itself becomes a constraint of the table, just like the
  // separate clause in child.
  ASSERT_EQ(p.Constraints("parent", ctPKey).size(), 1u);
  EXPECT_EQ(p.Constraints("parent", ctPKey)[0]->Flds.Names(), std::vector<std::string>{"id"});

  ASSERT_EQ(p.Constraints("child", ctPKey).size(), 1u);
  std::vector<TCtrData*> fks = p.Constraints("child", ctFKey);
  ASSERT_EQ(fks.size(), 1u);
  EXPECT_EQ(fks[0]->ObjName(), "fk_parent");
  EXPECT_EQ(fks[0]->RefTblName(), "parent");
  EXPECT_EQ(fks[0]->RefFlds.Names(), std::vector<std::string>{"id"});
  EXPECT_EQ(fks[0]->OnDelete, TUDAction::udaCascade);
  // SET NULL maps to udaNull; the two actions differ in the script so that mixing up ON DELETE and
  // ON UPDATE would fail.
  EXPECT_EQ(fks[0]->OnUpdate, TUDAction::udaNull);

  // A column's own check stays with the column, as the server keeps it.
  EXPECT_EQ(p.Column("child", "pid")->CheckDef(), "(`pid` > 0)");
  std::vector<TCtrData*> checks = p.Constraints("child", ctCheck);
  // Three table checks: the one named CONSTRAINT_1, named_check and the unnamed one. The check on
  // pid is not among them.
  ASSERT_EQ(checks.size(), 3u);
  std::vector<std::string> bodies, names, sys_names;
  for (TCtrData* c : checks) {
    bodies.push_back(c->Body);
    names.push_back(c->ObjName());
    sys_names.push_back(c->SysName);
  }
  // Sorted so that the comparison does not depend on model order. A blank sorts before >, which
  // puts the id < 1000 body ahead of the id <> pid one.
  std::sort(bodies.begin(), bodies.end());
  // Bodies as the server prints them back: names in back-quotes.
  EXPECT_EQ(bodies, (std::vector<std::string>{"(`id` < 1000)", "(`id` <> `pid`)", "(`name` <> '')"}));
  EXPECT_NE(std::find(names.begin(), names.end(), "named_check"), names.end());
  // A name the server generated is no name of the model.
  EXPECT_NE(std::find(sys_names.begin(), sys_names.end(), "CONSTRAINT_1"), sys_names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "CONSTRAINT_1"), names.end());

  std::vector<TIdxData*> idx = p.Indexes("child");
  // The two unique keys and the two plain ones. Neither the primary key nor the foreign key adds
  // an entry of its own.
  ASSERT_EQ(idx.size(), 4u);
  // Keyed by name, so the checks below do not depend on the order in which the indexes were filed.
  std::map<std::string, TIdxData*> by_name;
  for (TIdxData* x : idx) by_name[x->ObjName()] = x;
  // The unnamed KEY (`pid`) is found under the name of its column. Testing every name first
  // matters because operator[] on a missing one would insert a null pointer that the next lines
  // dereference.
  ASSERT_TRUE(by_name.count("uk_name") && by_name.count("ix_name") && by_name.count("pid") &&
              by_name.count("uq_pair"));
  EXPECT_TRUE(by_name["uk_name"]->Unique);
  EXPECT_TRUE(by_name["uq_pair"]->Unique);  // CONSTRAINT name UNIQUE KEY keeps its name
  EXPECT_EQ(by_name["uq_pair"]->Flds.Names(), (std::vector<std::string>{"id", "pid"}));
  EXPECT_FALSE(by_name["ix_name"]->Unique);
  EXPECT_EQ(by_name["ix_name"]->IndexOptions.Using, "BTREE");
  // The key column carries its own field object, which holds the prefix length 10 from `name`(10)
  // and the sort type 2 that DESC gives.
  ASSERT_NE(by_name["ix_name"]->Flds[0].Fld, nullptr);
  EXPECT_EQ(by_name["ix_name"]->Flds[0].Fld->CharLength, 10);
  EXPECT_EQ(by_name["ix_name"]->Flds[0].Fld->IndexSortType, 2);

  TTblData* child = p.Table("child");
  ASSERT_NE(child, nullptr);
  // HEAP is read as MEMORY, so both spellings of the engine compare equal.
  EXPECT_EQ(child->MySQLOptions.Engine, "MEMORY");
  // utf8 under the name the server gives it now.
  EXPECT_EQ(child->MySQLOptions.DefCharSet, "utf8mb3");
  // The collation follows the renamed character set: utf8_bin turns into utf8mb3_bin.
  EXPECT_EQ(child->MySQLOptions.DefCollate, "utf8mb3_bin");
  EXPECT_EQ(child->Description, "kids");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
}

TEST(MySQLParserTest, ReadsViewsWithTheirOptions) {
  TMySQLParse p;
  p.Parse(
      "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`localhost` SQL SECURITY DEFINER VIEW v AS select 1;\n"
      "CREATE OR REPLACE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW db.w (a, b) AS SELECT 1, ';' ;");
  TViwData* v = p.View("v");
  ASSERT_NE(v, nullptr);
  // UNDEFINED and DEFINER, though written out in the script, are stored as empty. MERGE and
  // INVOKER on the second view are kept as words.
  EXPECT_EQ(v->Algorithm, "");
  EXPECT_EQ(v->SqlSecurity, "");
  // The user part loses its back-quotes while the host part keeps them.
  EXPECT_EQ(v->Definer, "root@`localhost`");
  EXPECT_EQ(v->Body, "select 1");
  // The view was created as db.w but is looked up without the database name.
  TViwData* w = p.View("w");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Algorithm, "MERGE");
  EXPECT_EQ(w->SqlSecurity, "INVOKER");
  ASSERT_EQ(w->Flds.size(), 2u);
  // The semicolon inside the string does not end the view, and the blank before the real
  // terminator is trimmed.
  EXPECT_EQ(w->Body, "SELECT 1, ';'");
  EXPECT_EQ(p.Errors(), 0);
}

TEST(MySQLParserTest, ReadsTriggersWithTheirTypeNumbers) {
  struct Case {
    std::string_view Timing;
    std::string_view Event;
    int Typ;
  };
  // The numbers run through INSERT, UPDATE and DELETE in that order, with BEFORE odd and AFTER one
  // higher: AFTER UPDATE is 3 + 1 = 4.
  const Case cases[] = {{"BEFORE", "INSERT", 1}, {"AFTER", "INSERT", 2}, {"BEFORE", "UPDATE", 3},
                        {"AFTER", "UPDATE", 4},  {"BEFORE", "DELETE", 5}, {"AFTER", "DELETE", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Timing) + " " + std::string(c.Event));
    // Each round needs its own model, since every script creates the same table t and trigger trg.
    TMySQLParse p;
    p.Parse("CREATE TABLE t (a INT);\nCREATE DEFINER=`root`@`%` TRIGGER trg " + std::string(c.Timing) + " " +
            std::string(c.Event) + " ON t FOR EACH ROW SET @x = 1;");
    TTrgData* trg = p.Trigger("trg");
    ASSERT_NE(trg, nullptr);
    EXPECT_EQ(trg->Typ, c.Typ);
    // OwnName of a trigger is the table it is on.
    EXPECT_EQ(trg->OwnName(), "t");
    EXPECT_EQ(trg->Body, "SET @x = 1");  // a body of one statement, without BEGIN
    EXPECT_EQ(p.Errors(), 0);
  }
}

TEST(MySQLParserTest, DropRemovesTheObjectAndWhatHangsOnATable) {
  TMySQLParse p;
  p.Parse(
      "CREATE TABLE t (id INT PRIMARY KEY, n INT, UNIQUE KEY un (n), KEY kn (n));\n"
      "CREATE TABLE keep (id INT PRIMARY KEY);\n"
      "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.n = 1;\n"
      "CREATE VIEW v AS SELECT 1;\n"
      "CREATE PROCEDURE p() SELECT 1;\n"
      "CREATE FUNCTION f() RETURNS INT RETURN 1;\n"
      "DROP TABLE IF EXISTS t;\n"
      "DROP VIEW v;\n"
      "DROP PROCEDURE IF EXISTS p;\n"
      "DROP FUNCTION f;\n");
  EXPECT_EQ(p.Table("t"), nullptr);
  // Dropping the table has to take its keys, indexes and trigger along; otherwise they would stay
  // in the model under a table that is gone.
  EXPECT_TRUE(p.Constraints("t", ctPKey).empty());
  EXPECT_TRUE(p.Indexes("t").empty());
  EXPECT_EQ(p.Trigger("tr"), nullptr);
  EXPECT_EQ(p.View("v"), nullptr);
  // Procedures and functions share the Prc list, so zero shows that both DROP PROCEDURE and DROP
  // FUNCTION worked.
  EXPECT_EQ(p.model.Prc.Count(), 0);
  // The table keep has the same key column name as t, so this shows that the drop picks parts by
  // table.
  EXPECT_NE(p.Table("keep"), nullptr);
  EXPECT_EQ(p.Constraints("keep", ctPKey).size(), 1u);
  EXPECT_EQ(p.Errors(), 0);

  // A dump's stand-in view is dropped before the real one is made.
  TMySQLParse dump;
  // The last CREATE VIEW is spread over three version comments and has to be read as one
  // statement.
  dump.Parse(
      "/*!50001 CREATE VIEW `v` AS SELECT\n 1 AS `a` */;\n"
      "/*!50001 DROP VIEW IF EXISTS `v`*/;\n"
      "/*!50001 CREATE ALGORITHM=UNDEFINED */\n/*!50013 DEFINER=`root`@`localhost` SQL SECURITY DEFINER */\n"
      "/*!50001 VIEW `v` AS select `t`.`a` AS `a` from `t` */;");
  ASSERT_NE(dump.View("v"), nullptr);
  // The closing comment mark belongs to the wrapper and must not end up in the body.
  EXPECT_EQ(dump.View("v")->Body, "select `t`.`a` AS `a` from `t`");
  EXPECT_EQ(dump.Errors(), 0);
}

// Every key, index and trigger the model holds, each as its kind, its table
// and its name with its columns: what a script that drops tables leaves.
std::multiset<std::string> MySQLTableParts(const TObjs& model) {
  const auto columns = [](const TKeyColumns& keys) {
    std::string out;
    // The separator is left out while out is still empty, so columns id and pid give (id,pid).
    for (const std::string& name : keys.Names()) out += (out.empty() ? "" : ",") + name;
    return "(" + out + ")";
  };
  // A multiset ignores order but keeps duplicates, so a part left behind beside its equal
  // successor still makes the comparison fail.
  std::multiset<std::string> out;
  for (TDbObj* obj : model.Ctr) {
    // The cast is unchecked and relies on the Ctr list holding nothing but TCtrData; the Idx and
    // Trg loops rely on the same for their types.
    const auto& key = static_cast<const TCtrData&>(*obj);
    out.insert("key " + key.TblName() + "." + key.ObjName() + columns(key.Flds));
  }
  for (TDbObj* obj : model.Idx) {
    const auto& idx = static_cast<const TIdxData&>(*obj);
    out.insert("index " + idx.TblName + "." + idx.ObjName() + columns(idx.Flds));
  }
  for (TDbObj* obj : model.Trg) {
    const auto& trg = static_cast<const TTrgData&>(*obj);
    // The table name appears as the trigger has it, which is why the expected entry reads
    // orders.tr_o and not Orders.tr_o.
    out.insert("trigger " + trg.OwnName() + "." + trg.ObjName());
  }
  return out;
}

TEST(MySQLParserTest, TablesDroppedByTurnsWithOtherStatements) {
  // Names keep their letter case as written; whether DROP TABLE ORDERS and a
  // trigger ON orders name the table Orders is the model's table list's to say.
  const std::string script =
      "CREATE TABLE Orders (id INT PRIMARY KEY, n INT, KEY k_n (n));\n"
      "CREATE TABLE Lines (id INT PRIMARY KEY, o INT, KEY k_o (o),\n"
      "  CONSTRAINT fk_o FOREIGN KEY (o) REFERENCES Orders (id));\n"
      "CREATE TRIGGER tr_o BEFORE INSERT ON orders FOR EACH ROW SET NEW.n = 1;\n"
      "DROP TABLE ORDERS;\n"
      "CREATE TABLE Orders (id INT PRIMARY KEY, m INT, KEY k_n (m));\n"
      "CREATE TABLE Notes (id INT, KEY k_x (id));\n"
      "CREATE INDEX k_y ON Notes (id);\n"
      "DROP INDEX k_y ON Notes;\n"
      "DROP TABLE Notes;\n"
      "CREATE TABLE Notes (id INT, v INT, KEY k_x (v));\n"
      "CREATE TRIGGER tr_n BEFORE INSERT ON Notes FOR EACH ROW SET NEW.v = 1;\n"
      "CREATE TABLE Tags (id INT, UNIQUE KEY u (id));\n"
      "DROP TABLE IF EXISTS Lines, Tags;\n"
      "CREATE OR REPLACE TABLE Notes (id INT, w INT, KEY k_x (w));\n";
  struct Case {
    bool CaseInsensitiveTables;
    std::multiset<std::string> Parts;
  };
  // In both cases fk_o goes with Lines, u with Tags, and tr_n with the Notes that CREATE OR
  // REPLACE discards. The rows differ in tr_o alone: with a case-insensitive list DROP TABLE
  // ORDERS finds Orders and removes the trigger with it.
  const Case cases[] = {
      // DROP TABLE ORDERS names no table; the first Orders is made again,
      // which leaves the trigger on orders.
      {false, {"key Orders.(id)", "index Orders.k_n(m)", "index Notes.k_x(w)", "trigger orders.tr_o"}},
      {true, {"key Orders.(id)", "index Orders.k_n(m)", "index Notes.k_x(w)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CaseInsensitiveTables ? "case-insensitive table list" : "case-sensitive table list");
    TMySQLParse p;
    // Set before Parse, because the statements look tables up while the script is being read.
    p.model.Tbl.SetCaseSensitive(!c.CaseInsensitiveTables);
    p.Parse(script);
    EXPECT_EQ(p.Errors(), 0) << p.FirstError();
    // Orders and Notes remain; Lines and Tags were dropped together by one statement.
    EXPECT_EQ(p.model.Tbl.Count(), 2);
    ASSERT_NE(p.Table("Orders"), nullptr);
    // Column m exists in the second Orders alone, as w does in the last Notes, so these lines
    // prove which definition is in the model.
    EXPECT_NE(p.Column("Orders", "m"), nullptr);
    EXPECT_NE(p.Column("Notes", "w"), nullptr);
    EXPECT_EQ(MySQLTableParts(p.model), c.Parts);
  }
}

TEST(MySQLParserTest, ATableMadeAgainReplacesTheEarlierOneUnlessItMayExist) {
  TMySQLParse p;
  // Traced through: the first t has column a, OR REPLACE puts the one with b in its place, and IF
  // NOT EXISTS then finds t present and leaves it alone.
  p.Parse(
      "CREATE TABLE t (a INT, KEY ka (a));\n"
      "CREATE OR REPLACE TABLE t (b INT, KEY kb (b));\n"
      "CREATE TABLE IF NOT EXISTS t (c INT, KEY kc (c));");
  ASSERT_NE(p.Table("t"), nullptr);
  EXPECT_NE(p.Column("t", "b"), nullptr);
  EXPECT_EQ(p.Table("t")->FldCount(), 1);
  std::vector<TIdxData*> idx = p.Indexes("t");
  // One index means that ka went with the replaced table and that kc of the skipped one was not
  // filed.
  ASSERT_EQ(idx.size(), 1u);
  EXPECT_EQ(idx[0]->ObjName(), "kb");
  // The third statement changes nothing in the model but is still reported.
  EXPECT_EQ(p.reported.size(), 3u);
  EXPECT_EQ(p.Errors(), 0);
}

TEST(MySQLParserTest, ReportsEveryStatement) {
  TMySQLParse p;
  p.Parse(
      "CREATE TABLE t (id INT);\n"
      "CREATE VIEW v AS SELECT id FROM t;\n"
      "ALTER TABLE t ADD COLUMN n INT;\n"
      "LOCK TABLES t WRITE;\n"
      "SET FOREIGN_KEY_CHECKS = 0;\n"
      "DROP VIEW v;");
  // An ASSERT, because the lines below index into the list up to entry 5.
  ASSERT_EQ(p.reported.size(), 6u);
  // The reported text stops before the terminator.
  EXPECT_EQ(p.reported[0].Text, "CREATE TABLE t (id INT)");
  EXPECT_EQ(p.reported[1].Kind, dboView);
  EXPECT_EQ(p.reported[2].Operation, odbAlter);
  EXPECT_EQ(p.reported[3].Text, "LOCK TABLES t WRITE");
  EXPECT_EQ(p.reported[4].Text, "SET FOREIGN_KEY_CHECKS = 0");
  EXPECT_EQ(p.reported[5].Operation, odbDrop);
  for (const auto& r : p.reported) EXPECT_EQ(r.Typ, stStatement);
  // ALTER TABLE ADD COLUMN reaches the model too.
  EXPECT_NE(p.Column("t", "n"), nullptr);
  EXPECT_EQ(p.Errors(), 0);
}

TEST(MySQLParserTest, ReadsWhatADumpHolds) {
  TMySQLParse p;
  // The script follows the order of a real dump: settings in version comments, database, table,
  // rows, then trigger and function between DELIMITER lines. Version comments occur as whole
  // statements, as part of one, and as three pieces that together form the trigger.
  p.Parse(
      "/*M!999999\\- enable the sandbox mode */ \n"
      "-- MariaDB dump 10.19\n"
      "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n"
      "/*!40101 SET NAMES utf8mb4 */;\n"
      "/*M!100616 SET @OLD_NOTE_VERBOSITY=@@NOTE_VERBOSITY, NOTE_VERBOSITY=0 */;\n"
      "CREATE DATABASE /*!32312 IF NOT EXISTS*/ `shop` /*!40100 DEFAULT CHARACTER SET latin1 COLLATE "
      "latin1_swedish_ci */;\n"
      "USE `shop`;\n"
      "DROP TABLE IF EXISTS `t`;\n"
      "/*!40101 SET @saved_cs_client     = @@character_set_client */;\n"
      "CREATE TABLE `t` (\n  `a` int(11) DEFAULT NULL\n) ENGINE=InnoDB DEFAULT CHARSET=latin1 "
      "COLLATE=latin1_swedish_ci;\n"
      "/*!40101 SET character_set_client = @saved_cs_client */;\n"
      "INSERT IGNORE INTO `t` VALUES (1),(2);\n"
      "/*!50003 SET @saved_sql_mode       = @@sql_mode */ ;\n"
      "DELIMITER ;;\n"
      "/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER `tr` AFTER UPDATE ON `t` "
      "FOR EACH ROW INSERT INTO t VALUES (NEW.a) */;;\n"
      "DELIMITER ;\n"
      "/*!50003 ALTER DATABASE `shop` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci */ ;\n"
      "DELIMITER ;;\n"
      "CREATE DEFINER=`root`@`localhost` FUNCTION `f`(a INT) RETURNS int(11)\n    NO SQL\nBEGIN\nRETURN a + 1;\n"
      "END ;;\n"
      "DELIMITER ;\n"
      "UNLOCK TABLES;\n"
      "COMMIT;\n");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  ASSERT_NE(p.Table("t"), nullptr);
  EXPECT_EQ(p.Table("t")->MySQLOptions.DefCollate, "latin1_swedish_ci");
  ASSERT_NE(p.Trigger("tr"), nullptr);
  // The body starts after FOR EACH ROW and ends before the closing comment mark, without the blank
  // in between.
  EXPECT_EQ(p.Trigger("tr")->Body, "INSERT INTO t VALUES (NEW.a)");
  EXPECT_EQ(p.Trigger("tr")->BefAft, TBefAftType::baAfter);
  ASSERT_NE(p.Routine("f"), nullptr);
  EXPECT_EQ(p.Routine("f")->Body, "BEGIN\r\nRETURN a + 1;\r\nEND");
  EXPECT_TRUE(p.Routine("f")->MySqlOptions.Contains(TMySQLProcOptions::mpNoSql));
  // USE is remembered in the parser's connection options, while SET NAMES goes to the model's
  // server options.
  EXPECT_EQ(p.parser.ConnectionOptions().DatabaseName, "shop");
  EXPECT_EQ(p.model.MySQLServerOptions().Names, "utf8mb4");
  // The markers are gone from what an executor runs.
  bool saw_create_db = false;
  for (const auto& r : p.reported) {
    EXPECT_EQ(r.Text.find("/*!"), std::string::npos) << r.Text;
    if (r.Kind == dboDatabase && r.Operation == odbCreate) {
      saw_create_db = true;
      // Sixteen characters take in the blank after DATABASE, where the first version comment used
      // to begin.
      EXPECT_EQ(r.Text.substr(0, 16), "CREATE DATABASE ");
    }
  }
  EXPECT_TRUE(saw_create_db);
}

TEST(MySQLParserTest, MySQLsOwnVersionCommentsStayComments) {
  TMySQLParse p;
  // The two version numbers fall on different sides of the rule: the text under 80003 is skipped,
  // while the NOT NULL under 50699 is read as part of column b.
  p.Parse("CREATE TABLE users (location point NOT NULL /*!80003 SRID 4326 */, b int /*!50699 NOT NULL */);");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  ASSERT_NE(p.Column("users", "location"), nullptr);
  EXPECT_FALSE(p.Column("users", "b")->Nullable);  // older versions' comments are SQL to MariaDB
}

TEST(MySQLParserTest, ACompoundStatementIsOneStatementWhoseObjectsAreRead) {
  TMySQLParse p;
  // BEGIN is used in two senses: first as a compound block, whose inner semicolons do not end it
  // while $$ is the terminator, and later, followed by a semicolon, as a statement of its own.
  p.Parse(
      "DELIMITER $$\n"
      "BEGIN NOT ATOMIC\n  DECLARE EXIT HANDLER FOR SQLEXCEPTION\n  BEGIN\n  END;\n"
      "CREATE OR REPLACE ALGORITHM = TEMPTABLE DEFINER = 'mariadb.sys'@'localhost' SQL SECURITY INVOKER\n"
      "VIEW v (a) AS SELECT 1 AS a;\nEND$$\nDELIMITER ;\n"
      "BEGIN;\nCREATE TABLE t (a INT);\nCOMMIT;");
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
  EXPECT_EQ(p.parser.MsgManager().WrnCount(), 0);
  ASSERT_NE(p.View("v"), nullptr);
  // Inside the block the view ends at its own semicolon, so the END of the block does not become
  // part of its body.
  EXPECT_EQ(p.View("v")->Body, "SELECT 1 AS a");
  EXPECT_EQ(p.View("v")->Algorithm, "TEMPTABLE");
  EXPECT_NE(p.Table("t"), nullptr);
  // The view made inside the block has no entry of its own, though it is in the model.
  ASSERT_EQ(p.reported.size(), 4u);  // the block, BEGIN, CREATE TABLE, COMMIT
  EXPECT_EQ(p.reported[0].Text.substr(0, 16), "BEGIN NOT ATOMIC");
  // The last three characters show that the text runs to the end of the block and that $$ was cut
  // off.
  EXPECT_EQ(p.reported[0].Text.substr(p.reported[0].Text.size() - 3), "END");
  EXPECT_EQ(p.reported[1].Text, "BEGIN");
}

TEST(MySQLParserTest, AViewUsesTheTablesViewsAndFunctionsItsBodyNames) {
  TMySQLParse p;
  // The outer view comes before the view it reads from, and the script holds decoys: t2 in a
  // comment, ww as a string that is also a real table, and the view's own name as a string.
  p.Parse(
      "CREATE TABLE t (a INT);\nCREATE FUNCTION f(x INT) RETURNS INT RETURN x;\n"
      "CREATE VIEW a_outer AS SELECT f(a) FROM `b_inner` /* t2 */ WHERE 'a_outer' <> 'ww';\n"
      "CREATE VIEW b_inner AS SELECT a FROM t;\nCREATE TABLE ww (a INT);");
  // Links are made in a separate pass after the whole script, when b_inner exists and can be found
  // for a_outer.
  p.parser.Link_Depend();
  std::set<std::string> used;
  for (const auto& link : p.View("a_outer")->UseOf()) used.insert(link->Obj->ObjName());
  // No ww and no a_outer: words inside strings do not count as uses.
  EXPECT_EQ(used, (std::set<std::string>{"b_inner", "f"}));
  used.clear();
  for (const auto& link : p.View("b_inner")->UseOf()) used.insert(link->Obj->ObjName());
  EXPECT_EQ(used, (std::set<std::string>{"t"}));
}

TEST(MySQLParserTest, WarnsOfWhatItDoesNotReadAndGoesOn) {
  TMySQLParse p;
  p.Parse(
      "GRANT SELECT ON t TO u;\nCREATE SEQUENCE s START WITH 1;\n"
      "CREATE TABLE t (a INT, b INT GENERATED ALWAYS AS (a + 1) VIRTUAL) PARTITION BY HASH (a) PARTITIONS 2;\n"
      "CREATE TABLE u (a INT);");
  EXPECT_NE(p.Table("t"), nullptr);
  EXPECT_NE(p.Table("u"), nullptr);
  EXPECT_EQ(p.Errors(), 0);
  std::vector<std::string> warnings;
  for (const TMsgData& m : p.parser.MsgManager().Messages()) warnings.push_back(m.Msg);
  // The whole list is compared, so an extra warning fails too; the generated column b, for one,
  // must not cause any. The line numbers are where the statements start in the script.
  EXPECT_EQ(warnings, (std::vector<std::string>{"Statement at line 1 read to its terminator: GRANT",
                                                "Statement at line 2 read to its terminator: CREATE SEQUENCE",
                                                "Partitioning not compared, table read without it: t"}));
  // The GRANT and the CREATE SEQUENCE are passed on as statements although nothing of them enters
  // the model.
  EXPECT_EQ(p.reported.size(), 4u);
}

TEST(MySQLParserTest, BrokenScriptsEndWithoutCrashOrHang) {
  // Each text breaks off or goes wrong at a different point: an open parenthesis, string or
  // comment, a missing body, an unknown type, stray symbols, or a lone keyword.
  const std::string_view scripts[] = {
      "CREATE TABLE",
      "CREATE TABLE t (",
      "CREATE TABLE t (a INT DEFAULT",
      "CREATE TABLE t (a ENUM('x",
      "CREATE TABLE t (a INT CHECK (a > 0",
      "CREATE TABLE t (a FOO(3));",
      "DELIMITER",
      "DELIMITER $$\nCREATE PROCEDURE p() BEGIN",
      "CREATE TRIGGER x ON t",
      "/*!40101 SET x = 1",
      ") ) ) ;;; @ @@ ` ' \"",
      "ALTER TABLE t MODIFY",
      "DROP",
      "SET",
      "INSERT",
  };
  for (std::string_view s : scripts) {
    SCOPED_TRACE(s);
    TMySQLParse p;
    // Nothing is asserted about errors or the model; the test passes when every Parse returns.
    p.Parse(s);
  }
}

TEST(MySQLParserTest, ReadsStoredTextsIntoTheGivenObjects) {
  TMySQLParse p;
  // ParseObjTxt receives just the object and no model, unlike ParseScript, so the parser has to be
  // given one beforehand.
  p.parser.Objs = &p.model;  // as a reader's parser has its reader's model
  TTblData table(&p.model);
  table.SetObjName("t");
  table.Text =
      "CREATE TABLE `t` (\n  `id` int(11) NOT NULL,\n  PRIMARY KEY (`id`)\n) ENGINE=InnoDB DEFAULT CHARSET=latin1";
  p.parser.ParseObjTxt(&table);
  EXPECT_EQ(table.FldCount(), 1);
  EXPECT_EQ(table.MySQLOptions.Engine, "InnoDB");
  // The table object is a local outside the model, yet the key read from its text is filed in the
  // model under the table's name.
  EXPECT_EQ(p.Constraints("t", ctPKey).size(), 1u);
  EXPECT_EQ(p.model.Tbl.Count(), 0);  // the reader files the table itself

  // Unlike the table, the routine is put into the model first, which then owns it; the returned
  // pointer is used from here on.
  auto* prc = dynamic_cast<TPrcData*>(p.model.AddObj(std::make_unique<TPrcData>(&p.model)));
  ASSERT_NE(prc, nullptr);
  prc->SetObjName("f");
  prc->Text = "DELIMITER $$\r\nCREATE FUNCTION `f`(a INT) RETURNS int(11)\r\nRETURN a$$\r\nDELIMITER ;\r\n";
  p.parser.ParseObjTxt(prc);
  EXPECT_EQ(prc->Body, "RETURN a");
  EXPECT_EQ(prc->Params.size(), 1u);
  // Still one: the text filled the routine that was handed in and did not add a second.
  EXPECT_EQ(p.model.Prc.Count(), 1);

  TTrgData trg(&p.model);
  trg.SetObjName("tr");
  trg.BefAft = TBefAftType::baAfter;
  // For a trigger the timing, event and body are given as fields and Text stays unset; the read
  // has to work from these.
  trg.InsUpdDel.Include(TInsUpdDelType::iudUpdate);
  trg.Body = "BEGIN\r\n  SET @a = ';';\r\nEND";
  p.parser.ParseObjTxt(&trg);
  // The body comes back unchanged, including the semicolon inside the string and the CR LF line
  // breaks.
  EXPECT_EQ(trg.Body, "BEGIN\r\n  SET @a = ';';\r\nEND");
  // Computed from AFTER and UPDATE, the same 4 as in the table of trigger numbers.
  EXPECT_EQ(trg.Typ, 4);

  // An error names the object being read.
  TViwData view(&p.model);
  view.SetObjName("v");
  view.Text = "CREATE VIEW `v` (";
  p.parser.ParseObjTxt(&view);
  ASSERT_GT(p.Errors(), 0);
  // Searching backwards from position 0 can match at the very start alone, so this tests for a
  // prefix. The parser is shared by all four reads, so the message is the view's only if the
  // earlier ones left no error.
  EXPECT_EQ(p.FirstError().rfind("View v: ", 0), 0u) << p.FirstError();
}

}  // namespace
}  // namespace qln
