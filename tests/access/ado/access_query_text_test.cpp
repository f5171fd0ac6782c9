// The select text of an MS Access query assembled from its query-table rows:
// the shapes the real files here do not hold (aliases, plain table lists,
// right joins, grouping, descending order, bracketed names, TOP), and which
// queries are views.
#include "access/ado/access_query_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qln {
namespace {

using QueryRows = std::vector<TAccessQueryRow>;

// Takes the expression second, because many rows hold nothing else, and puts it back in fourth
// place, after the two names, where TAccessQueryRow has it.
TAccessQueryRow Row(int attribute, std::string expression, std::string name1 = {}, std::string name2 = {},
                    int flag = 0) {
  return {attribute, std::move(name1), std::move(name2), std::move(expression), flag};
}

constexpr int kType = 1, kParameter = 2, kFlags = 3, kTable = 5, kColumn = 6, kJoin = 7, kWhere = 8, kGroup = 9,
              kHaving = 10, kOrder = 11;

// The whole text is compared, so the CR LF between clauses and the closing semicolon count too.
// Only the first case has a kType row; the others must still come out as a SELECT.
TEST(AccessQueryTextTest, AssemblesEachClauseAsAccessShowsIt) {
  struct Case {
    const char* what;
    QueryRows rows;
    std::string text;
  };
  // In a join row the flag picks the join: 1 is INNER, 2 is LEFT, 3 is RIGHT. Its names are those
  // used in the query, so the chain case says B1 while the text writes "B AS B1" once, and the
  // first join goes in parentheses before the second is added. "D" in an order row's first name
  // gives DESC. Names with a blank or a leading digit get brackets; expressions are written as
  // they stand.
  const Case cases[] = {
      {"a plain list of tables, an alias, a column alias, a condition",
       {Row(kType, "", "", "", 1), Row(kTable, "", "Orders"), Row(kTable, "", "Customers", "C"),
        Row(kColumn, "Orders.Id"), Row(kColumn, "C.Name", "CustomerName"),
        Row(kWhere, "((Orders.Id)>5)")},
       "SELECT Orders.Id, C.Name AS CustomerName\r\nFROM Orders, Customers AS C\r\nWHERE ((Orders.Id)>5);"},
      {"a right join, grouping, a having and a descending order",
       {Row(kTable, "", "A"), Row(kTable, "", "B"), Row(kColumn, "A.x"), Row(kColumn, "Count(B.y)", "n"),
        Row(kJoin, "A.x = B.x", "A", "B", 3), Row(kGroup, "A.x"), Row(kHaving, "((Count(B.y))>1)"),
        Row(kOrder, "A.x", "D"), Row(kOrder, "Count(B.y)")},
       "SELECT A.x, Count(B.y) AS n\r\nFROM A RIGHT JOIN B ON A.x = B.x\r\nGROUP BY A.x\r\n"
       "HAVING ((Count(B.y))>1)\r\nORDER BY A.x DESC, Count(B.y);"},
      {"names that are no plain identifiers go in brackets",
       {Row(kTable, "", "Order Details", "2nd"), Row(kColumn, "[Order Details].Qty", "Total Qty")},
       "SELECT [Order Details].Qty AS [Total Qty]\r\nFROM [Order Details] AS [2nd];"},
      {"every column, TOP and DISTINCTROW",
       {Row(kFlags, "", "10", "", 0x01 | 0x08 | 0x10), Row(kTable, "", "T")},
       "SELECT DISTINCTROW TOP 10 *\r\nFROM T;"},
      {"three tables joined in a chain, the middle one an alias",
       {Row(kTable, "", "A"), Row(kTable, "", "B", "B1"), Row(kTable, "", "C"), Row(kColumn, "A.*"),
        Row(kJoin, "A.k = B1.k", "A", "B1", 1), Row(kJoin, "B1.j = C.j", "B1", "C", 2)},
       "SELECT A.*\r\nFROM (A INNER JOIN B AS B1 ON A.k = B1.k) LEFT JOIN C ON B1.j = C.j;"},
  };
  // EXPECT goes on after a mismatch, so one run reports each failing case by its description.
  for (const Case& c : cases) EXPECT_EQ(AccessSelectText(c.rows), c.text) << c.what;
}

// A parameter row rules a query out even when its type row has the flag 1 of a plain select, and
// so does having no rows at all.
TEST(AccessQueryTextTest, OnlyAPlainSelectWithoutParametersIsAView) {
  EXPECT_TRUE(IsAccessViewQuery({Row(kType, "", "", "", 1), Row(kTable, "", "T")}));
  EXPECT_FALSE(IsAccessViewQuery({Row(kType, "", "", "", 1), Row(kParameter, "", "Which?")}));
  EXPECT_FALSE(IsAccessViewQuery({Row(kType, "", "", "", 4)}));  // an update
  EXPECT_FALSE(IsAccessViewQuery({}));
}

}  // namespace
}  // namespace qln
