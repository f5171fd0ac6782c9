/*
 * Checks the text helpers that prepare SQL before it reaches a server: telling selects apart,
 * replacing named parameters, building statements from names the user typed, and hiding passwords.
 * The helpers are called directly with literal input and need no connection. Two parameter
 * scanners are covered, and they differ on purpose-built input such as a double colon.
 */
#include "access/connection/sql_text.h"

#include <gtest/gtest.h>

namespace qln {
namespace {

// Only the first word counts, so a WITH query is not taken for a select although it returns rows.
TEST(IsSelectSQLTest, LeadingBlanksAndCaseButNotWith) {
  EXPECT_TRUE(IsSelectSQL("  select 1"));
  EXPECT_TRUE(IsSelectSQL("\r\n\tSELECT * FROM T"));
  EXPECT_FALSE(IsSelectSQL("WITH x AS (SELECT 1) SELECT * FROM x"));
  EXPECT_FALSE(IsSelectSQL("EXECUTE PROCEDURE p"));
  EXPECT_FALSE(IsSelectSQL(""));
}

// Names lists the parameters in order of appearance, with a repeated name listed again for each
// place it is used.
struct ParamCase {
  const char* In;
  const char* Out;
  std::vector<std::string> Names;
};

TEST(ParseSQLParamsTest, ReplacesNamesAndCreatesOneParameterPerOccurrence) {
  // A colon after a letter or digit starts no parameter, as in 12:30 and x:y, and neither does one
  // inside a literal. A double colon shrinks to a single one: x::int becomes x:int.
  const ParamCase cases[] = {
      {"where a = :a and b = :b", "where a = ? and b = ?", {"a", "b"}},
      {"where a = :x or b = :x", "where a = ? or b = ?", {"x", "x"}},
      {"x::int", "x:int", {}},
      {"':a'", "':a'", {}},
      {"at 12:30 and x:y", "at 12:30 and x:y", {}},
      {"values (:\"my name\")", "values (?)", {"my name"}},
      {"a = :p1,:p2", "a = ?,?", {"p1", "p2"}},
      {"x := 1", "x := 1", {}},  // no name: no parameter
      {":a", ":a", {}},          // the first character starts none
      // A literal opened by one quote is not closed by another kind.
      {"where s = 'it\"s' and t = :t", "where s = 'it\"s' and t = ?", {"t"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    TParams params;
    // With true as the last argument the old entry has to go, or the count below would be one too
    // high; with false the list stays as it was.
    params.Add("stale");
    EXPECT_EQ(ParseSQLParams(params, c.In, true), c.Out);
    ASSERT_EQ(params.Count(), static_cast<int>(c.Names.size()));
    for (int i = 0; i < params.Count(); ++i) EXPECT_EQ(params[i].Name, c.Names[static_cast<std::size_t>(i)]);
  }
  TParams kept;
  kept.Add("stale");
  ParseSQLParams(kept, "a = :a", false);
  EXPECT_EQ(kept.Count(), 1);
  EXPECT_EQ(kept[0].Name, "stale");
}

TEST(ScanSQLParamsTest, KeepsCastsCommentsAndDollarBodies) {
  std::vector<std::string> names;
  // Unlike ParseSQLParams, this scanner leaves the double colon of a cast whole. The dollar style
  // numbers its placeholders from $1.
  EXPECT_EQ(ScanSQLParams("select '1'::int, :a", TPlaceholderStyle::psDollar, &names), "select '1'::int, $1");
  EXPECT_EQ(names, std::vector<std::string>{"a"});
  names.clear();
  // The apostrophe in "don't" belongs to a comment and must not open a literal, or :d on the next
  // line would be missed.
  EXPECT_EQ(ScanSQLParams("select :a, :b -- don't :c\n, :d", TPlaceholderStyle::psQuestion, &names),
            "select ?, ? -- don't :c\n, ?");
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "d"}));
  names.clear();
  // The body between the $$ marks is copied unchanged, so :y is not collected and :z becomes $1.
  EXPECT_EQ(ScanSQLParams("do $$ begin x := :y; end $$; select :z", TPlaceholderStyle::psDollar, &names),
            "do $$ begin x := :y; end $$; select $1");
  EXPECT_EQ(names, std::vector<std::string>{"z"});
}

TEST(IdentifierChecksTest, UserNamesNeverReachSQLUnchecked) {
  EXPECT_EQ(MySQLCharSetSQL("latin1"), "SET CHARACTER SET latin1");
  EXPECT_EQ(MySQLCharSetSQL("utf8mb4"), "SET CHARACTER SET utf8mb4");
  // A character set that is no plain name gives an empty statement; it is refused, whereas the
  // Oracle and database names below are quoted.
  EXPECT_EQ(MySQLCharSetSQL("latin1; drop table t"), "");
  EXPECT_EQ(MySQLCharSetSQL(""), "");
  EXPECT_EQ(OracleCurrentSchemaSQL("HR"), "ALTER SESSION SET CURRENT_SCHEMA = HR");
  EXPECT_EQ(OracleCurrentSchemaSQL("a\"b"), "ALTER SESSION SET CURRENT_SCHEMA = \"a\"\"b\"");
  EXPECT_EQ(UseDatabaseSQL(TDatabaseType::dbMSSQL, "Sales"), "Use Sales");
  // The closing bracket in the name is doubled, so that it does not end the quoted name early.
  EXPECT_EQ(UseDatabaseSQL(TDatabaseType::dbMSSQL, "a]; drop"), "Use [a]]; drop]");
  EXPECT_EQ(UseDatabaseSQL(TDatabaseType::dbSybaseASE, "pubs2"), "Use pubs2");
  EXPECT_EQ(UseDatabaseSQL(TDatabaseType::dbSybaseASE, "pubs2; drop"), "Use [pubs2; drop]");
  // The identifier quoting leaves "<...>" script placeholders bare; a database name gets brackets.
  EXPECT_EQ(UseDatabaseSQL(TDatabaseType::dbMSSQL, "<x; drop database y"), "Use [<x; drop database y]");
  EXPECT_EQ(UseDatabaseSQL(TDatabaseType::dbSybaseASE, "<x> drop"), "Use [<x> drop]");
  EXPECT_EQ(SQLQuotedLiteral("O'Brien"), "'O''Brien'");
}

TEST(MaskConnectionStringPasswordTest, HidesEveryPasswordValueWhateverItHolds) {
  EXPECT_EQ(MaskConnectionStringPassword("Provider=SQLOLEDB;User ID=sa;Password=s3cret;"),
            "Provider=SQLOLEDB;User ID=sa;Password=*******;");
  // The doubled brace is part of the value and the single one ends it, so the mask stops there and
  // Port=1 survives.
  EXPECT_EQ(MaskConnectionStringPassword("Driver={PostgreSQL Unicode};UID=u;PWD={a;b}}c};Port=1"),
            "Driver={PostgreSQL Unicode};UID=u;PWD=*******;Port=1");
  EXPECT_EQ(MaskConnectionStringPassword("DSN=x;pwd=abc"), "DSN=x;pwd=*******");
  // An empty password is masked like any other, so the result does not show that it was empty.
  EXPECT_EQ(MaskConnectionStringPassword("Server=h;Password=\"\";"), "Server=h;Password=*******;");
  // Every quoting a provider string allows keeps the whole value out of the log.
  EXPECT_EQ(MaskConnectionStringPassword("Password='a;b';User ID=u"), "Password=*******;User ID=u");
  EXPECT_EQ(MaskConnectionStringPassword("Password= \"a;\"\"b\";User ID=u"), "Password=*******;User ID=u");
}

}  // namespace
}  // namespace qln
