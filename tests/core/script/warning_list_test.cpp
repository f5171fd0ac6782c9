#include "core/script/warning_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/script/plain_sql_exec.h"
#include "core/script/sql_exec.h"

namespace qln {
namespace {

using enum TStatType;

TStatement* AddStatement(TCustomSQLExec& exec, const std::string& text) {
  return exec.Add(text, stStatement);
}

TEST(WarningListTest, ALineKeepsItsTextAndStatement) {
  TPlainSQLExec exec(TDatabaseType::dbInterBase);
  TWarningList list;
  TStatement* st = AddStatement(exec, "ALTER DOMAIN D SET NOT NULL");
  list.Add("Domain D: Nullable difference", st);
  list.Add("no statement");
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list[0].Text, "Domain D: Nullable difference");
  EXPECT_EQ(list[0].Statement.Get(), st);
  EXPECT_EQ(list[1].Statement.Get(), nullptr);
  EXPECT_EQ(list.Texts(), (std::vector<std::string>{"Domain D: Nullable difference", "no statement"}));
  list.Clear();
  EXPECT_TRUE(list.Empty());
}

// However a statement goes, the lines that pointed at it read nil, and the
// others keep theirs, also when the list grows and moves its lines.
TEST(WarningListTest, AStatementThatGoesLeavesNoDanglingLine) {
  TPlainSQLExec exec(TDatabaseType::dbInterBase);
  TWarningList list;
  for (int i = 0; i < 4; ++i) AddStatement(exec, "S" + std::to_string(i));
  for (int i = 0; i < 4; ++i) list.Add("W" + std::to_string(i), exec.GetStatement(i));
  for (int i = 0; i < 100; ++i) list.Add("more", exec.GetStatement(3));  // the lines move in memory

  ASSERT_TRUE(exec.Delete(0));
  EXPECT_EQ(list[0].Statement.Get(), nullptr);
  EXPECT_EQ(list[1].Statement.Get(), exec.GetStatement(0));

  auto replacement = std::make_unique<TStatement>(&exec);
  std::unique_ptr<TStatement> old = exec.SetStatement(0, std::move(replacement));
  EXPECT_EQ(list[1].Statement.Get(), old.get());  // still the statement, now out of the list
  old.reset();
  EXPECT_EQ(list[1].Statement.Get(), nullptr);

  EXPECT_NE(list[3].Statement.Get(), nullptr);
  exec.Clear();
  for (const TWarningLine& line : list) EXPECT_EQ(line.Statement.Get(), nullptr) << line.Text;
}

TEST(WarningListTest, AListOutlivedByItsStatementsDetachesFromThem) {
  TPlainSQLExec exec(TDatabaseType::dbInterBase);
  TStatement* st = AddStatement(exec, "S");
  {
    TWarningList list;
    list.Add("W", st);
    TStatementRef copy = list[0].Statement;
    EXPECT_EQ(copy.Get(), st);
  }
  exec.Clear();  // would touch freed references if the list had not detached
  SUCCEED();
}

TEST(StatementRefTest, AssignmentFollowsTheStatement) {
  TPlainSQLExec exec(TDatabaseType::dbInterBase);
  TStatement* a = AddStatement(exec, "A");
  TStatement* b = AddStatement(exec, "B");
  TStatementRef ref(a);
  TStatementRef other(b);
  ref = other;
  EXPECT_EQ(ref.Get(), b);
  ref = a;
  EXPECT_EQ(ref.Get(), a);
  ref = ref;  // NOLINT: assignment to itself keeps the statement
  EXPECT_EQ(ref.Get(), a);
  exec.Delete(0);
  EXPECT_FALSE(ref);
  EXPECT_EQ(other.Get(), b);
}

}  // namespace
}  // namespace qln
