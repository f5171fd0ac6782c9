// The MySQL normal form: expressions, column types, defaults and table
// options as MariaDB writes them back, and what the server adds to a schema
// (NOT NULL of key columns, the index of a foreign key, the names of unnamed
// keys). Each expected text is what MariaDB 10.11 printed for the input.
#include "parsers/mysql/mysql_normal_form.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/field.h"
#include "core/options/mysql_options.h"
#include "parsers/mysql/mysql_parse.h"

namespace qln {
namespace {

using test::TMySQLParse;
using enum TDBFieldType;
using enum TConstraintType;

// In is what a test feeds or looks up, an expression in one test and a column or view name in
// others; Out is the text expected for it. Both are views, so they must point at text that
// outlives the table, as the literals here do.
struct TTextCase {
  std::string_view In;
  std::string_view Out;
};

// The second argument of MySQLNormalExpression is the case rule for names: false leaves them as
// written, true folds them to upper case, as the next test shows with Price.
TEST(MySQLNormalFormTest, ExpressionsComeOutAsTheServerPrintsThem) {
  // Parentheses stay only where dropping them would change the grouping: a - (b - 1) keeps its
  // pair, (a - b) - 1 loses it because minus groups from the left. A negated comparison turns into
  // its opposite, so not (qty > 7) gives `qty` <= 7. The two blanks before "not like" belong to
  // the expected text and must not be tidied away.
  const TTextCase cases[] = {
      {"status in ('a', 'b')", "`status` in ('a','b')"},
      {"`status` in ('a','b')", "`status` in ('a','b')"},
      {"(price > 0) AND (qty >= 1)", "`price` > 0 and `qty` >= 1"},
      {"((price > 0))", "`price` > 0"},
      {"price > 0 and (qty > 1 or qty < -1)", "`price` > 0 and (`qty` > 1 or `qty` < -1)"},
      {"a > 0 or b > 0 and a < 5", "`a` > 0 or `b` > 0 and `a` < 5"},
      {"(a > 0 or b > 0) and a < 5", "(`a` > 0 or `b` > 0) and `a` < 5"},
      // A column where a condition stands is compared with 0.
      {"a and (b and c)", "`a` <> 0 and `b` <> 0 and `c` <> 0"},
      {"a - (b - 1) > 0", "`a` - (`b` - 1) > 0"},
      {"(a - b) - 1 > 0", "`a` - `b` - 1 > 0"},
      {"a + b * 2 > 0", "`a` + `b` * 2 > 0"},
      {"(a + b) * 2 > 0", "(`a` + `b`) * 2 > 0"},
      {"a > 0 xor b > 0", "`a` > 0 xor `b` > 0"},
      {"upper(s) = 'X' and lower(s) <> 'y' and substring(s, 1, 2) = 'ab' and character_length(s) > 1",
       "ucase(`s`) = 'X' and lcase(`s`) <> 'y' and substr(`s`,1,2) = 'ab' and char_length(`s`) > 1"},
      {"s not in ('a','b') and a not between 1 and 2 and s not like 'z%' and s is null or s = 'it''s'",
       "`s` not in ('a','b') and `a` not between 1 and 2 and `s`  not like 'z%' and `s` is null or `s` = 'it\\'s'"},
      {"case when a > 0 then b else 0 end >= 0", "case when `a` > 0 then `b` else 0 end >= 0"},
      {"case a when 1 then 'x' else 'y' end <> 'z'", "case `a` when 1 then 'x' else 'y' end <> 'z'"},
      {"ifnull(a, 0) >= 0 and coalesce(a, b) is not null", "ifnull(`a`,0) >= 0 and coalesce(`a`,`b`) is not null"},
      {"a in (1, 2, 3) and -a < 0 and a % 2 = 0 and a div 2 = 1 and a mod 3 = 1",
       "`a` in (1,2,3) and -`a` < 0 and `a` MOD 2 = 0 and `a` DIV 2 = 1 and `a` MOD 3 = 1"},
      {"a != b and a <=> b", "`a` <> `b` and `a` <=> `b`"},
      {"not (qty > 7)", "`qty` <= 7"},
      {"s regexp '^a' and s rlike 'b'", "`s` regexp '^a' and `s` regexp 'b'"},
      {"f > 1.5e3 and x > 1.50 and x < .5", "`f` > 1.5e3 and `x` > 1.50 and `x` < 0.5"},
      {"a & 1 = 0 and a | 2 > 0 and a << 1 > 0 and ~a < 0", "`a` & 1 = 0 and `a` | 2 > 0 and `a` << 1 > 0 and ~`a` < 0"},
      {"length(trim(s)) > 0", "octet_length(trim(`s`)) > 0"},
      {"s = _utf8mb4'x' collate utf8mb4_bin", "`s` = _utf8mb4'x' collate utf8mb4_bin"},
      {"a > 0 is not false", "`a` > 0 is not false"},
      {"true and a is true", "1 and `a` is true"},
      {"end_date >= start_date -- a comment\n", "`end_date` >= `start_date`"},
      // Typed literals with their values in full, SUBSTRING ... FROM ... FOR as a plain call.
      {"event_date >= DATE '2020-01-01' AND d <= date '2030-1-5'",
       "`event_date` >= DATE'2020-01-01' and `d` <= DATE'2030-01-05'"},
      {"t < time '10:00' and c < timestamp '2020-01-01 10:00:00.5'",
       "`t` < TIME'10:00:00' and `c` < TIMESTAMP'2020-01-01 10:00:00.5'"},
      {"substring(s from 2) = 'b' and substring(s from 1 for 2) = 'ab'",
       "substr(`s`,2) = 'b' and substr(`s`,1,2) = 'ab'"},
  };
  // Each row is checked twice, on the input and on its own result. The second pass catches a rule
  // that fires again on what it wrote: `a` <> 0 must not gain another <> 0, and the 1 made from
  // true must stay a plain 1.
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.In);
    EXPECT_EQ(MySQLNormalExpression(c.In, false), c.Out);
    // The server's text is its own normal form.
    EXPECT_EQ(MySQLNormalExpression(c.Out, false), c.Out);
  }
}

// An expression that cannot be read as a whole is still returned, rebuilt from its tokens, and the
// sign of that in the expected texts is a column left without backquotes. A view gets no such
// fallback: MySQLNormalViewBody returns nullopt.
TEST(MySQLNormalFormTest, WhatCannotBeReadIsWrittenTokenByToken) {
  // CAST is left to the tokens: the same text whatever the blanks.
  EXPECT_EQ(MySQLNormalExpression("cast( `a`  as  char ) <> ''", false), "cast(`a` as char) <> ''");
  // A bare word stays bare: it may be a word of the grammar.
  EXPECT_EQ(MySQLNormalExpression("a in (select 1)", false), "a in (select 1)");
  // 'soon' is no date, so no typed literal can be made of it and the whole comparison falls back
  // to tokens; a valid one would come out as `d` > DATE'2020-01-01'.
  EXPECT_EQ(MySQLNormalExpression("d > date 'soon'", false), "d > date 'soon'");
  // The fallback still normalizes single words: now() becomes current_timestamp() and INTERVAL
  // goes to lower case, while d stays bare.
  EXPECT_EQ(MySQLNormalExpression("d > now() - INTERVAL 1 day", false), "d > current_timestamp() - interval 1 day");
  // Names fold with the model's case rule.
  EXPECT_EQ(MySQLNormalExpression("Price > 0", true), "`PRICE` > 0");
  // Nesting beyond what is read keeps its tokens and never exhausts the stack.
  const std::string deep = std::string(5000, '(') + "a" + std::string(5000, ')');
  // The exact text is left open; what counts is that the call returns, and with something in hand,
  // for 5000 nested parentheses.
  EXPECT_FALSE(MySQLNormalExpression(deep, false).empty());
  std::string chain = "a";
  // This chain has no parentheses at all. Even steps add "+a" and odd ones " is null", giving a+a
  // is null+a is null and so on for 20000 pieces, so a limit that counted only parentheses would
  // not cover it.
  for (int i = 0; i < 20000; ++i) chain += i % 2 == 0 ? "+a" : " is null";
  EXPECT_FALSE(MySQLNormalExpression(chain, false).empty());
  // Inputs that stop in the middle of a construct or quote, or close what was never opened. No
  // result is prescribed for them.
  for (std::string_view broken : {"(", ")", "a >", "case when", "'open", "`open", "a in (", "not", "1 +"}) {
    SCOPED_TRACE(broken);
    // The result is dropped on purpose: the row passes when the call comes back without a crash or
    // an exception.
    MySQLNormalExpression(broken, false);
  }
  // A view it cannot read is no view of its normal form, whatever it holds.
  const std::string deep_from = "select a from " + std::string(5000, '(') + "t" + std::string(5000, ')');
  // The elements are wrapped in string_view one by one because the list needs a single type and
  // deep_from is a std::string. "select * from t" is in the list because no column lookup is
  // passed here, so the star cannot be spelled out; view v5 further down shows it expanded once
  // the columns are known.
  for (std::string_view broken : {std::string_view("select"), std::string_view("select a from"),
                                  std::string_view("select a from (t"), std::string_view("select * from t"),
                                  std::string_view("select a from t right join u on 1"), std::string_view(deep_from),
                                  std::string_view("select a from t where"), std::string_view("select a, from t")}) {
    // Cut to 40 characters, as deep_from is over 10000 characters long and would flood the failure
    // message.
    SCOPED_TRACE(broken.substr(0, 40));
    EXPECT_EQ(MySQLNormalViewBody(broken, false, {}, {}), std::nullopt);
  }
}

// Spellings that mean the same type have to end in the same field values, or comparing a script
// with the server's text would report differences that are not there.
TEST(MySQLNormalFormTest, ColumnTypesComeOutAsTheServerKeepsThem) {
  TMySQLParse p;
  // The json column is declared and then modified to json again, so the expectations on js hold
  // for a column that went through both CREATE and MODIFY.
  p.Parse(
      "CREATE TABLE t (a int, b int(11), c int(5), d int unsigned, e int(10) unsigned, f bigint(20),\n"
      "  g tinyint(4), h tinyint(1), i bool, j boolean, k smallint(6), l mediumint(9), m tinyint zerofill,\n"
      "  n numeric, o dec(5,1), p real, q double precision, r float(30), s float(10), u char, v bit, w year,\n"
      "  x character varying(10), y nchar(3), z national varchar(4), aa varchar(5) charset utf8 collate utf8_bin,\n"
      "  js json);\n"
      "ALTER TABLE t MODIFY js json NOT NULL;");
  // Precision takes the display width of the integer types as well as the digits of a decimal;
  // CharLength is the length of the character types. Zero means that nothing was kept.
  struct Case {
    std::string_view Column;
    TDBFieldType Type;
    int Precision;
    int CharLength;
  };
  // A width is dropped where it is the type's usual one: int(11), int(10) unsigned and bigint(20)
  // give 0, while int(5) keeps 5 and tinyint(1), like bool, keeps 1. Missing sizes are filled in:
  // numeric gets 10, char and bit 1, year 4. FLOAT with a precision picks a type by it and then
  // forgets it: float(30) is a double, float(10) a plain float.
  const Case cases[] = {
      {"a", iftInteger, 0, 0},  {"b", iftInteger, 0, 0},   {"c", iftInteger, 5, 0},   {"d", iftInteger, 0, 0},
      {"e", iftInteger, 0, 0},  {"f", iftBigInt, 0, 0},    {"g", iftTinyInt, 0, 0},   {"h", iftTinyInt, 1, 0},
      {"i", iftTinyInt, 1, 0},  {"j", iftTinyInt, 1, 0},   {"k", iftSmallInt, 0, 0},  {"l", iftMediumInt, 0, 0},
      {"m", iftTinyInt, 0, 0},  {"n", iftDecimal, 10, 0},  {"o", iftDecimal, 5, 0},   {"p", iftDouble, 0, 0},
      {"q", iftDouble, 0, 0},   {"r", iftDouble, 0, 0},    {"s", iftFloat, 0, 0},     {"u", iftChar, 0, 1},
      {"v", iftBit, 1, 0},      {"w", iftYear, 4, 0},      {"x", iftVarchar, 0, 10},  {"y", iftChar, 0, 3},
      {"z", iftVarchar, 0, 4},  {"aa", iftVarchar, 0, 5},   {"js", iftLongText, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Column);
    TFldData* f = p.Column("t", c.Column);
    // An ASSERT, since the lines below go through the pointer; it ends the whole test, so columns
    // later in the table are then not checked.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FieldType, c.Type);
    EXPECT_EQ(f->Precision, c.Precision);
    EXPECT_EQ(f->CharLength, c.CharLength);
  }
  EXPECT_TRUE(p.Column("t", "m")->Unsigned);  // ZEROFILL is UNSIGNED
  // NCHAR names no character set in the script but implies one. The old name utf8 is written out
  // as utf8mb3, in the collation's prefix too: utf8_bin gives utf8mb3_bin.
  EXPECT_EQ(p.Column("t", "y")->CharSet, "utf8mb3");
  EXPECT_EQ(p.Column("t", "aa")->CharSet, "utf8mb3");
  EXPECT_EQ(p.Column("t", "aa")->Collation, "utf8mb3_bin");
  // JSON is LONGTEXT in utf8mb4_bin with a check of the column's own, as MariaDB keeps it.
  EXPECT_EQ(p.Column("t", "js")->Collation, "utf8mb4_bin");
  // CheckDef returns the check within its outer parentheses. The next expectation makes sure that
  // the same check is not also listed among the table's constraints.
  EXPECT_EQ(p.Column("t", "js")->CheckDef(), "(json_valid(`js`))");
  EXPECT_TRUE(p.Constraints("t", ctCheck).empty());
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
}

// A column's own check, and the json_valid() one MariaDB gives a JSON column
// with none, belong to the column: a hand-written script and the server's
// SHOW CREATE TABLE text of the table it built read to the same column.
TEST(MySQLNormalFormTest, ColumnChecksStayWithTheirColumn) {
  // Two parsers, so that each text builds its own table t. The scripts differ where the server
  // rewrites: JSON against longtext with its collation, int against int(11), a missing default
  // against DEFAULT NULL, and CHECK before or after COMMENT.
  TMySQLParse script, server;
  script.Parse(
      "CREATE TABLE t (id int PRIMARY KEY, j JSON DEFAULT (JSON_ARRAY()), k JSON CHECK (json_length(k) > 0),\n"
      "  s varchar(20) CHECK (s IN ('a', 'b')) COMMENT 'x', u varchar(5), CONSTRAINT named_chk CHECK (u <> 'x'));");
  server.Parse(
      "CREATE TABLE `t` (\n"
      "  `id` int(11) NOT NULL,\n"
      "  `j` longtext CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT json_array() CHECK (json_valid(`j`)),\n"
      "  `k` longtext CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT NULL CHECK (json_length(`k`) > 0),\n"
      "  `s` varchar(20) DEFAULT NULL COMMENT 'x' CHECK (`s` in ('a','b')),\n"
      "  `u` varchar(5) DEFAULT NULL,\n"
      "  PRIMARY KEY (`id`),\n"
      "  CONSTRAINT `named_chk` CHECK (`u` <> 'x')\n"
      ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;");
  // k has a check of its own and therefore gets no json_valid(). u expects none although named_chk
  // tests it, because that check was declared as a clause of the table.
  const TTextCase cases[] = {{"j", "(json_valid(`j`))"}, {"k", "(json_length(`k`) > 0)"}, {"s", "(`s` in ('a','b'))"},
                             {"u", ""}};
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.In);
    ASSERT_NE(script.Column("t", c.In), nullptr);
    ASSERT_NE(server.Column("t", c.In), nullptr);
    // The expected check is held against the script's column only; the server's column is compared
    // with the script's through TypeDef.
    EXPECT_EQ(script.Column("t", c.In)->CheckDef(), c.Out);
    EXPECT_EQ(script.Column("t", c.In)->TypeDef(), server.Column("t", c.In)->TypeDef());
  }
  // Only the table's own check is a constraint.
  for (TMySQLParse* p : {&script, &server}) {
    // The size is asserted before the first element is taken, and a count of 1 also shows that the
    // checks of j, k and s did not slip in among the table's constraints.
    ASSERT_EQ(p->Constraints("t", ctCheck).size(), 1u);
    EXPECT_EQ(p->Constraints("t", ctCheck)[0]->ObjName(), "named_chk");
    EXPECT_EQ(p->Errors(), 0) << p->FirstError();
  }
  // MODIFY gives the column a new definition: a check it no longer names is gone.
  script.Parse("ALTER TABLE t MODIFY s varchar(20);");
  // The second Parse works on the model the first one left, where s still had (`s` in ('a','b')).
  EXPECT_EQ(script.Column("t", "s")->CheckDef(), "");
}

// A default is printed for its column's type, so the same literal can come out differently: 5
// stays 5 for an int and becomes '5' for a varchar.
TEST(MySQLNormalFormTest, DefaultsComeOutAsTheServerPrintsThemForTheType) {
  TMySQLParse p;
  p.Parse(
      "CREATE TABLE t (i1 int default '5', i2 int default 5.0, i3 int default true, i5 int default '-3',\n"
      "  i6 tinyint default false, d1 decimal(10,2) default 0, d2 decimal(10,2) default '1.5',\n"
      "  d4 decimal(6,3) default -1.25, d5 decimal(6,2) default 1.235, f1 float default 1.50, f2 double default 2,\n"
      "  f4 float default 1e3, f5 double default .5, c1 varchar(5) default 5, c5 varchar(9) default \"dq\",\n"
      "  c6 varchar(9) default 'it''s', dt1 date default '2020-1-2', dt2 datetime default '2020-01-02',\n"
      "  dt3 datetime default current_timestamp, dt4 datetime(3) default now(3), dt5 date default (curdate()),\n"
      "  t1 time default '10:00', b2 bit(8) default 3, ex1 int default (1+2), ex2 varchar(40) default (uuid()),\n"
      "  ex3 int default (i1 * 2), ts1 timestamp default current_timestamp() on update now(),\n"
      "  ts2 timestamp not null default CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, n1 int default null,\n"
      // Sizes no server takes keep their literal, and cost nothing.
      "  w1 decimal(10,2000000000) default 0, w2 datetime(2000000000) default '2020-01-01',\n"
      // A lone call holding strings, parentheses in them or not, is bare too.
      "  ex4 binary(16) default (unhex(replace(uuid(), '-', ''))), ex5 varchar(9) default (concat('a)', 'b')),\n"
      "  ex6 varchar(20) default (concat('x', 'y') || 'z'));");
  // Decimals are padded or rounded to the scale: 0 gives 0.00 and 1.235 gives 1.24 with two
  // places. w1 would need two billion zeros, so its literal stays as it was. A lone call such as
  // uuid() loses the outer parentheses, but ex6 only begins with a call and keeps them, as does 1
  // + 2. DEFAULT NULL leaves an empty text, and a quote inside a string stays doubled here, unlike
  // in the expressions above.
  const TTextCase cases[] = {
      {"i1", "5"},          {"i2", "5"},
      {"i3", "1"},          {"i5", "-3"},
      {"i6", "0"},          {"d1", "0.00"},
      {"d2", "1.50"},       {"d4", "-1.250"},
      {"d5", "1.24"},       {"f1", "1.5"},
      {"f2", "2"},          {"f4", "1000"},
      {"f5", "0.5"},        {"c1", "'5'"},
      {"c5", "'dq'"},       {"c6", "'it''s'"},
      {"dt1", "'2020-01-02'"}, {"dt2", "'2020-01-02 00:00:00'"},
      {"dt3", "current_timestamp()"}, {"dt4", "current_timestamp(3)"},
      {"dt5", "curdate()"}, {"t1", "'10:00:00'"},
      {"b2", "b'11'"},      {"ex1", "(1 + 2)"},
      {"ex2", "uuid()"},    {"ex3", "(`i1` * 2)"},
      {"ts1", "current_timestamp() ON UPDATE current_timestamp()"},
      {"ts2", "current_timestamp() ON UPDATE current_timestamp()"},
      {"n1", ""},
      {"w1", "0"},
      {"w2", "'2020-01-01'"},
      {"ex4", "unhex(replace(uuid(),'-',''))"},
      {"ex5", "concat('a)','b')"},
      {"ex6", "(concat('x','y') or 'z')"},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.In);
    TFldData* f = p.Column("t", c.In);
    ASSERT_NE(f, nullptr);
    // ON UPDATE is kept in the same string as the default, which is why ts1 and ts2 expect both
    // parts in one text.
    EXPECT_EQ(f->FDefValue, c.Out);
  }
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
}

TEST(MySQLNormalFormTest, TableOptionsNameTheServersEngineCharacterSetAndCollation) {
  struct Case {
    std::string_view Options;
    std::string_view Engine, CharSet, Collation;
  };
  // Character set and collation complete each other: utf8mb4_unicode_ci alone sets utf8mb4, and
  // utf8mb4 alone brings utf8mb4_general_ci. Engine names take the server's spelling, and HEAP
  // becomes MEMORY. What neither option tells stays empty; no default is made up for it.
  const Case cases[] = {
      {"engine=innodb default charset=utf8mb4", "InnoDB", "utf8mb4", "utf8mb4_general_ci"},
      {"ENGINE=myisam CHARSET=latin1 COLLATE=latin1_general_ci", "MyISAM", "latin1", "latin1_general_ci"},
      {"collate utf8mb4_unicode_ci", "", "utf8mb4", "utf8mb4_unicode_ci"},
      {"charset utf8", "", "utf8mb3", "utf8mb3_general_ci"},
      {"ENGINE=HEAP", "MEMORY", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Options);
    // A fresh parser for each row, as each row creates a table of the same name.
    TMySQLParse p;
    p.Parse("CREATE TABLE t (a INT) " + std::string(c.Options) + ";");
    ASSERT_NE(p.Table("t"), nullptr);
    const TMySQLTableOptions& o = p.Table("t")->MySQLOptions;
    EXPECT_EQ(o.Engine, c.Engine);
    EXPECT_EQ(o.DefCharSet, c.CharSet);
    EXPECT_EQ(o.DefCollate, c.Collation);
  }
}

// A column's setting that only repeats its table's is cleared, so that writing it out or leaving
// it out gives the same column.
TEST(MySQLNormalFormTest, ColumnCharacterSetsStayOnlyWhereTheyDifferFromTheTables) {
  TMySQLParse p;
  p.Parse(
      "CREATE TABLE t (a varchar(5) character set utf8mb4, b varchar(5) collate utf8mb4_bin,\n"
      "  c varchar(5) character set latin1, d varchar(5) charset utf8mb4 collate utf8mb4_general_ci)\n"
      "  default charset=utf8mb4;\n"
      "CREATE TABLE u (a varchar(5) character set utf8mb4);");
  // The expectations are for the model after Link_Depend, so the call has to stay between Parse
  // and the checks.
  p.parser.Link_Depend();
  // The table is utf8mb4 and, with no collation named, utf8mb4_general_ci. a and d match both and
  // end empty. b differs in the collation alone, yet keeps its character set as well; c gets the
  // usual collation of latin1 filled in.
  const TTextCase charsets[] = {{"a", ""}, {"b", "utf8mb4"}, {"c", "latin1"}, {"d", ""}};
  const TTextCase collations[] = {{"a", ""}, {"b", "utf8mb4_bin"}, {"c", "latin1_swedish_ci"}, {"d", ""}};
  // One index walks both arrays, so they must list the columns in the same order; the trace takes
  // the name from the first.
  for (std::size_t i = 0; i < std::size(charsets); ++i) {
    SCOPED_TRACE(charsets[i].In);
    EXPECT_EQ(p.Column("t", charsets[i].In)->CharSet, charsets[i].Out);
    EXPECT_EQ(p.Column("t", collations[i].In)->Collation, collations[i].Out);
  }
  // A table that names no character set has the database's, unknown here.
  EXPECT_EQ(p.Column("u", "a")->CharSet, "utf8mb4");
  EXPECT_EQ(p.Column("u", "a")->Collation, "utf8mb4_general_ci");
}

// Each table shows one rule for keys, and the checks below go by table name, so a new case should
// get a table of its own rather than another key in an existing one.
TEST(MySQLNormalFormTest, KeysGetTheServersNamesNotNullAndIndexes) {
  TMySQLParse p;
  p.Parse(
      "CREATE TABLE p (id int primary key, code int, k2 int, unique(code), unique key (k2));\n"
      "CREATE TABLE c1 (id int, pid int, foreign key (pid) references p(id));\n"
      "CREATE TABLE c2 (id int, pid int, constraint fk_named foreign key (pid) references p(id));\n"
      "CREATE TABLE c3 (id int, pid int, foreign key idx_given (pid) references p(id) on delete restrict);\n"
      "CREATE TABLE c4 (id int, pid int, pid2 int, key pid (pid2), foreign key (pid) references p(id));\n"
      "CREATE TABLE c6 (id int, pid int, key kk (pid, id), foreign key (pid) references p(id));\n"
      "CREATE TABLE c7 (id int, pid int, constraint cc unique key kx (pid), constraint uq2 unique (id));\n"
      "CREATE TABLE c8 (id int, pid int, unique u1 (pid), unique (pid, id), unique (pid));\n"
      "CREATE TABLE c9 (id int, pid int);\n"
      "ALTER TABLE c9 ADD FOREIGN KEY (pid) REFERENCES p(id);\n"
      "CREATE TABLE c10 (id int, pid int, foreign key (pid) references p(id));\n"
      "CREATE INDEX later ON c10 (pid);\n"
      "CREATE TABLE c11 (a int auto_increment, b int, c int, key(a), primary key (b, c));\n"
      // As the server shows an unnamed key: its index named after the column.
      "CREATE TABLE c12 (id int, pid int, KEY pid (pid), CONSTRAINT `c12_ibfk_1` FOREIGN KEY (pid) REFERENCES p(id));\n"
      // A key named so by its author: its index takes the key's name.
      "CREATE TABLE c13 (id int, pid int, CONSTRAINT `c13_ibfk_1` FOREIGN KEY (pid) REFERENCES p(id));\n"
      // Unnamed keys get the names the server gives them, in order, an ALTER counting on.
      "CREATE TABLE c14 (a int, b int, c int, d int, foreign key (a) references p(id),\n"
      "  constraint named1 foreign key (b) references p(id), foreign key (c) references p(id));\n"
      "ALTER TABLE c14 ADD FOREIGN KEY (d) REFERENCES p(id);\n"
      // A primary key's name is the server's own, PRIMARY, whatever it was given.
      "CREATE TABLE c15 (a int, b int, constraint pk_c15 primary key (a, b));");
  p.parser.Link_Depend();
  // The names are sorted so that the order in which Indexes returns them does not matter, and a
  // unique index is marked by a suffix.
  const auto names = [&](std::string_view table) {
    std::vector<std::string> out;
    for (TIdxData* x : p.Indexes(table)) out.push_back(x->ObjName() + (x->Unique ? " unique" : ""));
    std::sort(out.begin(), out.end());
    return out;
  };
  using Names = std::vector<std::string>;
  // UNIQUE, written with or without KEY, ends as a unique index named after its column; the next
  // line checks that nothing is left of it as a constraint.
  EXPECT_EQ(names("p"), (Names{"code unique", "k2 unique"}));
  EXPECT_TRUE(p.Constraints("p", ctUnique).empty());
  EXPECT_EQ(names("c1"), (Names{"pid"}));
  EXPECT_EQ(names("c2"), (Names{"fk_named"}));
  EXPECT_EQ(names("c3"), (Names{"idx_given"}));
  // The name pid is already taken by the index on pid2, and that index does not begin with the
  // foreign key's column, so the key gets an index of its own under the next free name, pid_2.
  EXPECT_EQ(names("c4"), (Names{"pid", "pid_2"}));
  // No index is added here: kk begins with pid and so serves the foreign key.
  EXPECT_EQ(names("c6"), (Names{"kk"}));
  // With both names given, the index name kx wins over the constraint name cc; uq2 has only the
  // constraint name and uses that.
  EXPECT_EQ(names("c7"), (Names{"kx unique", "uq2 unique"}));
  // Unnamed keys take the name of their first column in the order declared: unique (pid, id)
  // becomes pid and the later unique (pid) becomes pid_2.
  EXPECT_EQ(names("c8"), (Names{"pid unique", "pid_2 unique", "u1 unique"}));
  EXPECT_EQ(names("c9"), (Names{"pid"}));
  // The index created by a later statement serves the foreign key, so none named pid appears
  // beside it.
  EXPECT_EQ(names("c10"), (Names{"later"}));

  ASSERT_EQ(p.Constraints("c3", ctFKey).size(), 1u);
  // The name after FOREIGN KEY goes to both the constraint and its index when no CONSTRAINT name
  // is given.
  EXPECT_EQ(p.Constraints("c3", ctFKey)[0]->ObjName(), "idx_given");
  EXPECT_EQ(p.Constraints("c3", ctFKey)[0]->OnDelete, TUDAction::udaNoAction);  // RESTRICT is the server's rule
  ASSERT_EQ(p.Constraints("c12", ctFKey).size(), 1u);
  // c12 and c13 both write a name of the server's own form, and the index decides how it is taken.
  // c12 has the index pid, named after the column as for an unnamed key, so the name moves to
  // SysName and ObjName is empty. c13 has no such index, so the name counts as given by the author
  // and its index takes it too.
  EXPECT_EQ(p.Constraints("c12", ctFKey)[0]->ObjName(), "");
  EXPECT_EQ(p.Constraints("c12", ctFKey)[0]->SysName, "c12_ibfk_1");
  ASSERT_EQ(p.Constraints("c13", ctFKey).size(), 1u);
  EXPECT_EQ(p.Constraints("c13", ctFKey)[0]->ObjName(), "c13_ibfk_1");
  EXPECT_EQ(names("c13"), (Names{"c13_ibfk_1"}));
  // Writes each foreign key as "column:ObjName/SysName" using its first column, so an unnamed key
  // shows nothing between the colon and the slash.
  const auto fk_names = [&](std::string_view table) {
    std::vector<std::string> out;
    for (TCtrData* c : p.Constraints(table, ctFKey))
      out.push_back(c->Flds[0].Name + ":" + c->ObjName() + "/" + c->SysName);
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(fk_names("c1"), (Names{"pid:/c1_ibfk_1"}));
  EXPECT_EQ(fk_names("c9"), (Names{"pid:/c9_ibfk_1"}));
  // The counter passes over named1: a gets 1 and c gets 2, then the key added by ALTER TABLE gets
  // 3.
  EXPECT_EQ(fk_names("c14"), (Names{"a:/c14_ibfk_1", "b:named1/", "c:/c14_ibfk_2", "d:/c14_ibfk_3"}));
  ASSERT_EQ(p.Constraints("c15", ctPKey).size(), 1u);
  EXPECT_EQ(p.Constraints("c15", ctPKey)[0]->ObjName(), "");

  EXPECT_FALSE(p.Column("p", "id")->Nullable);
  EXPECT_FALSE(p.Column("c11", "a")->Nullable);  // AUTO_INCREMENT
  EXPECT_FALSE(p.Column("c11", "b")->Nullable);
  EXPECT_FALSE(p.Column("c11", "c")->Nullable);
  // A foreign key alone does not make its column NOT NULL, unlike the primary key and
  // AUTO_INCREMENT above.
  EXPECT_TRUE(p.Column("c1", "pid")->Nullable);
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
}

// The server lists a table's keys in the order they were declared, a
// foreign key's own index at the key's place: CREATE TABLE writes them so,
// or the database built from the update script lists them otherwise.
TEST(MySQLNormalFormTest, KeysAreWrittenInTheOrderTheServerKeepsThem) {
  // The names run against the alphabet, fk_z before ix_b before fk_a, so neither sorting by name
  // nor writing the plain index ahead of the foreign keys' indexes would pass.
  TMySQLParse p;
  p.Parse(
      "CREATE TABLE p (id int primary key);\n"
      "CREATE TABLE c (a int, b int, c int, constraint fk_z foreign key (a) references p(id), key ix_b (b),\n"
      "  constraint fk_a foreign key (c) references p(id));");
  p.parser.Link_Depend();
  const std::string def = p.Table("c")->Def();
  // KEY stands directly before the name in the search text, so a clause that begins with
  // CONSTRAINT `fk_z` is not taken for the index.
  const std::size_t z = def.find("KEY `fk_z`"), b = def.find("KEY `ix_b`"), a = def.find("KEY `fk_a`");
  // All three must be found before the positions are compared: npos is the largest value, so a
  // missing fk_a would otherwise pass as coming last.
  ASSERT_NE(a, std::string::npos) << def;
  ASSERT_NE(b, std::string::npos) << def;
  ASSERT_NE(z, std::string::npos) << def;
  EXPECT_LT(z, b) << def;
  EXPECT_LT(b, a) << def;
}

// The tables come first in the script because the views need them: a bare column gets the name of
// the table that holds it, and a star is replaced by that table's columns.
TEST(MySQLNormalFormTest, ViewsComeOutAsTheServerPrintsThem) {
  TMySQLParse p;
  p.Parse(
      "create table users (id int primary key, name varchar(50), active tinyint(1));\n"
      "create table posts (id int primary key, user_id int, title varchar(200));\n"
      "create table tags (id int primary key, post_id int, tag varchar(20));\n"
      "create view v1 as select id, name from users where active = 1;\n"
      "create view v2 as select p.id, p.title, u.name as author from posts p join users u on u.id = p.user_id;\n"
      "create view v3 as select user_id, count(*) as n from posts group by user_id having count(*) > 1\n"
      "  order by n desc limit 10;\n"
      "create view v4 (a, b) as select id, name from users;\n"
      "create view v5 as select * from users;\n"
      "create view v6 as select distinct p.title, t.tag from posts p left join tags t on t.post_id = p.id\n"
      "  inner join users u on u.id = p.user_id where u.active;\n"
      "create view v7 as select posts.id from posts, users where posts.user_id = users.id;\n"
      "create view v8 as select u.id, upper( u.name ) nm, 'x' as lit, 1+2 from users as u order by u.id, name asc\n"
      "  limit 2, 3;\n"
      "create view v9 as select id from users union select id from posts;\n"
      "create view v10 as select count(distinct user_id), sum(id), max(title) from posts;\n"
      "create view b4 as select id from users where not active and not (id+1) and not abs(id);\n"
      "create view b10 as select id from users where true and isnull(name);\n"
      "create view ob as select name as nm, id from users order by nm, id;\n"
      "create view unknown as select x as x from nowhere order by x;\n"
      "create view sub as select id from users where id in (select user_id from posts);\n"
      "create view sq as select id, (select max(title) as m from posts where user_id = active) as x from users\n"
      "  where id = (select min(p2.id) from posts p2 where p2.user_id = users.id);\n"
      "create view ss as select substring(min(name) from 2) as a, substring(name from 1 for 2) as b from users;");
  p.parser.Link_Depend();
  // A view's own column list moves into the aliases (v4), and an item without a name is named by
  // its text as written, like `1+2`. ORDER BY goes back from an alias to what it stands for: n in
  // v3 becomes count(0). ASC is left out as the default. In b4, NOT before a plain column gives =
  // 0, while before a sum or a call it gives an exclamation mark.
  const TTextCase cases[] = {
      {"v1", "select `users`.`id` AS `id`,`users`.`name` AS `name` from `users` where `users`.`active` = 1"},
      {"v2",
       "select `p`.`id` AS `id`,`p`.`title` AS `title`,`u`.`name` AS `author` from (`posts` `p` join `users` `u` "
       "on(`u`.`id` = `p`.`user_id`))"},
      {"v3",
       "select `posts`.`user_id` AS `user_id`,count(0) AS `n` from `posts` group by `posts`.`user_id` having "
       "count(0) > 1 order by count(0) desc limit 10"},
      {"v4", "select `users`.`id` AS `a`,`users`.`name` AS `b` from `users`"},
      {"v5", "select `users`.`id` AS `id`,`users`.`name` AS `name`,`users`.`active` AS `active` from `users`"},
      {"v6",
       "select distinct `p`.`title` AS `title`,`t`.`tag` AS `tag` from ((`posts` `p` left join `tags` `t` "
       "on(`t`.`post_id` = `p`.`id`)) join `users` `u` on(`u`.`id` = `p`.`user_id`)) where `u`.`active` <> 0"},
      {"v7", "select `posts`.`id` AS `id` from (`posts` join `users`) where `posts`.`user_id` = `users`.`id`"},
      {"v8",
       "select `u`.`id` AS `id`,ucase(`u`.`name`) AS `nm`,'x' AS `lit`,1 + 2 AS `1+2` from `users` `u` order by "
       "`u`.`id`,`u`.`name` limit 2,3"},
      {"v9", "select `users`.`id` AS `id` from `users` union select `posts`.`id` AS `id` from `posts`"},
      {"v10",
       "select count(distinct `posts`.`user_id`) AS `count(distinct user_id)`,sum(`posts`.`id`) AS `sum(id)`,"
       "max(`posts`.`title`) AS `max(title)` from `posts`"},
      {"b4",
       "select `users`.`id` AS `id` from `users` where `users`.`active` = 0 and !(`users`.`id` + 1) and "
       "!abs(`users`.`id`)"},
      {"b10", "select `users`.`id` AS `id` from `users` where 1 and `users`.`name` is null"},
      {"ob", "select `users`.`name` AS `nm`,`users`.`id` AS `id` from `users` order by `users`.`name`,`users`.`id`"},
      // A table the schema does not hold: its columns are its own all the same.
      {"unknown", "select `nowhere`.`x` AS `x` from `nowhere` order by `nowhere`.`x`"},
      // A subquery is not read: its tokens stay in their order.
      {"sub", "select id from users where id in (select user_id from posts)"},
      // A subquery for a value: its items keep only the names written, a name
      // none of its tables has is the SELECT's around it.
      {"sq",
       "select `users`.`id` AS `id`,(select max(`posts`.`title`) AS `m` from `posts` where `posts`.`user_id` = "
       "`users`.`active`) AS `x` from `users` where `users`.`id` = (select min(`p2`.`id`) from `posts` `p2` where "
       "`p2`.`user_id` = `users`.`id`)"},
      {"ss", "select substr(min(`users`.`name`),2) AS `a`,substr(`users`.`name`,1,2) AS `b` from `users`"},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.In);
    TViwData* v = p.View(c.In);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Body, c.Out);
    // No separate column list remains on the view, not even for v4, which declared one; otherwise
    // the names would be held twice.
    EXPECT_TRUE(v->Flds.empty());
    // The server's text is its own normal form.
    const auto columns = [&p](std::string_view t) -> std::optional<std::vector<std::string>> {
      // An unknown table gives nullopt and not an empty list, which would mean a table without
      // columns. For a known one the names come in the table's order, the order in which a star is
      // spelled out.
      TTblData* table = p.Table(t);
      if (table == nullptr) return std::nullopt;
      std::vector<std::string> names;
      for (const auto& f : table->Flds) names.push_back(f->ObjName());
      return names;
    };
    // The body of sub is only its tokens in order, as its subquery is not read, so there is no
    // normal form to compare on a second pass.
    if (c.In != "sub") {
      EXPECT_EQ(MySQLNormalViewBody(c.Out, false, columns, {}), c.Out);
    }
  }
  EXPECT_EQ(p.Errors(), 0) << p.FirstError();
}

}  // namespace
}  // namespace qln
