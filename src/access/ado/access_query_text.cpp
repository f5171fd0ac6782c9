/*
 * Turns the rows that describe a stored Access select back into SQL text. AccessSelectText walks
 * the rows once or more per clause and picks them by Attribute, so the order of rows matters
 * within a clause but not between clauses. The FROM clause takes the most work: FromClause first
 * makes a source of each table row, then lets the join rows merge sources into trees, which print
 * themselves. IsAccessViewQuery is a separate test on the same rows; AccessSelectText does not
 * call it, so a caller has to ask first.
 */
#include "access/ado/access_query_text.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "rtl/text.h"

namespace qln {

namespace {

// What a row of the query table holds.
enum TQueryAttribute : int {
  qaType = 1,         // Flag: the query's kind
  qaParameter = 2,    // Name1: a parameter's name
  qaSelectFlags = 3,  // Flag: DISTINCT, TOP, ...; Name1: the TOP count
  qaTable = 5,        // Name1: table, Name2: alias, Expression: another database
  qaColumn = 6,       // Expression, Name1: alias
  qaJoin = 7,         // Name1 and Name2: the joined tables or aliases, Expression: ON, Flag: kind
  qaWhere = 8,
  qaGroupBy = 9,
  qaHaving = 10,
  qaOrderBy = 11,     // Expression, Name1 "D": descending
};

constexpr int kSelectQuery = 1;

// The select flags.
constexpr int kAllColumns = 0x01;
// The flags are bits and combine: 0x32 is DISTINCT, TOP and PERCENT together.
constexpr int kDistinct = 0x02;
constexpr int kOwnerAccess = 0x04;
constexpr int kDistinctRow = 0x08;
constexpr int kTop = 0x10;
constexpr int kPercent = 0x20;

// A name as Access writes it: in brackets unless it is a plain identifier.
std::string Name(const std::string& name) {
  // An empty name or one starting with a digit gets brackets, so "2024Sales" becomes
  // "[2024Sales]". Bytes from 0x80 up count as letters, which leaves accented UTF-8 names bare.
  // The casts matter because isalnum and isdigit are undefined for negative char values.
  const bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name.front())) &&
                     std::all_of(name.begin(), name.end(), [](char c) {
                       return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
                              static_cast<unsigned char>(c) >= 0x80;
                     });
  return plain ? name : "[" + name + "]";
}

// The separator goes in once out holds some text, so empty items at the front leave no stray
// separator.
std::string Joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty()) out += separator;
    out += item;
  }
  return out;
}

// One element of the FROM clause: a table, or two elements joined.
struct TFromSource {
  std::vector<std::string> Names;  // the tables and aliases it holds
  std::string Table;               // a table's text
  // Both are set for a join and both are null for a table; IsJoin relies on this and tests Left
  // alone.
  std::unique_ptr<TFromSource> Left, Right;
  // Read for joins alone: 2 is a left join, 3 a right join, and other values print as an inner
  // join.
  int JoinKind = 0;
  std::vector<std::string> Conditions;

  // Compares exactly, case included, so a join row has to spell a name as the table row does.
  bool Holds(const std::string& name) const {
    return std::find(Names.begin(), Names.end(), name) != Names.end();
  }
  bool IsJoin() const { return Left != nullptr; }

  // Recurses with nested true, which puts every inner join in parentheses and leaves the outermost
  // one bare.
  std::string Text(bool nested) const {
    if (!IsJoin()) return Table;
    std::string on;
    if (Conditions.size() == 1) {
      on = Conditions.front();
    } else {
      // Each condition keeps its own parentheses so that an OR inside one cannot regroup the rest:
      // a.x=b.x and a.y=b.y give "(a.x=b.x) AND (a.y=b.y)".
      for (const std::string& c : Conditions) on += (on.empty() ? "(" : " AND (") + c + ")";
    }
    const std::string_view kind = JoinKind == 2 ? " LEFT JOIN " : JoinKind == 3 ? " RIGHT JOIN " : " INNER JOIN ";
    std::string text = Left->Text(true) + std::string(kind) + Right->Text(true) + " ON " + on;
    return nested ? "(" + text + ")" : text;
  }
};

// Needs two passes, since a join row may come before the rows of its tables. With tables A, B, C
// and joins A-B and B-C, the second join finds B inside the first and gives "(A INNER JOIN B ON
// ...) INNER JOIN C ON ...". Sources left unjoined are listed with commas.
std::string FromClause(const std::vector<TAccessQueryRow>& rows) {
  std::vector<std::unique_ptr<TFromSource>> sources;
  for (const TAccessQueryRow& r : rows) {
    if (r.Attribute != qaTable) continue;
    auto source = std::make_unique<TFromSource>();
    // An alias replaces the table's name here, because that is what the join rows are matched
    // against.
    source->Names.push_back(r.Name2.empty() ? r.Name1 : r.Name2);
    source->Table = Name(r.Name1);
    if (!r.Expression.empty()) source->Table += " IN '" + r.Expression + "'";
    if (!r.Name2.empty()) source->Table += " AS " + Name(r.Name2);
    sources.push_back(std::move(source));
  }
  auto take = [&](const std::string& name) -> std::unique_ptr<TFromSource> {
    for (auto it = sources.begin(); it != sources.end(); ++it)
      if ((*it)->Holds(name)) {
        // Ownership moves out before the erase, which would otherwise destroy the source with its
        // slot.
        std::unique_ptr<TFromSource> found = std::move(*it);
        sources.erase(it);
        return found;
      }
    auto table = std::make_unique<TFromSource>();  // joined without a row of its own
    table->Names.push_back(name);
    table->Table = Name(name);
    return table;
  };
  for (const TAccessQueryRow& r : rows) {
    if (r.Attribute != qaJoin) continue;
    // Both names already under one join means this row adds a condition rather than a new join.
    auto same = std::find_if(sources.begin(), sources.end(), [&](const std::unique_ptr<TFromSource>& s) {
      return s->IsJoin() && s->Holds(r.Name1) && s->Holds(r.Name2);
    });
    if (same != sources.end()) {
      // A further condition of a join already made: Access shows the
      // conditions of one join last-stored first.
      (*same)->Conditions.insert((*same)->Conditions.begin(), r.Expression);
      continue;
    }
    auto join = std::make_unique<TFromSource>();
    join->Left = take(r.Name1);
    join->Right = take(r.Name2);
    // The join answers to every name beneath it, so later rows can attach to any of its tables.
    join->Names = join->Left->Names;
    join->Names.insert(join->Names.end(), join->Right->Names.begin(), join->Right->Names.end());
    join->JoinKind = r.Flag;
    join->Conditions.push_back(r.Expression);
    // Joins go to the end: tables A, B, C with a join A-B print as "C, A INNER JOIN B ON ...".
    sources.push_back(std::move(join));
  }
  std::vector<std::string> texts;
  for (const auto& s : sources) texts.push_back(s->Text(false));
  return Joined(texts, ", ");
}

std::vector<std::string> Expressions(const std::vector<TAccessQueryRow>& rows, int attribute) {
  std::vector<std::string> out;
  for (const TAccessQueryRow& r : rows)
    if (r.Attribute == attribute) out.push_back(r.Expression);
  return out;
}

}  // namespace

// One parameter row settles the answer as false wherever it stands. Without a type row the answer
// is false too, and with several the last decides.
bool IsAccessViewQuery(const std::vector<TAccessQueryRow>& aRows) {
  bool select = false;
  for (const TAccessQueryRow& r : aRows) {
    if (r.Attribute == qaParameter) return false;
    if (r.Attribute == qaType) select = r.Flag == kSelectQuery;
  }
  return select;
}

std::string AccessSelectText(const std::vector<TAccessQueryRow>& aRows) {
  int flags = 0;
  std::string top;
  for (const TAccessQueryRow& r : aRows)
    if (r.Attribute == qaSelectFlags) {
      // Should there be more than one flags row, the last one wins for both the flags and the
      // count.
      flags = r.Flag;
      top = r.Name1;
    }
  std::string select = "SELECT ";
  if (flags & kDistinct) select += "DISTINCT ";
  if (flags & kDistinctRow) select += "DISTINCTROW ";
  // TOP is left out when no count is stored, and PERCENT has no effect without TOP. Flags 0x30
  // with "10" give "TOP 10 PERCENT ".
  if ((flags & kTop) && !top.empty()) select += "TOP " + top + ((flags & kPercent) ? " PERCENT " : " ");
  std::vector<std::string> columns;
  if (flags & kAllColumns) columns.emplace_back("*");
  for (const TAccessQueryRow& r : aRows)
    if (r.Attribute == qaColumn) columns.push_back(r.Expression + (r.Name1.empty() ? "" : " AS " + Name(r.Name1)));
  std::vector<std::string> lines{select + Joined(columns, ", ")};

  // Clauses without rows are skipped whole, so no bare keyword is left on a line.
  if (std::string from = FromClause(aRows); !from.empty()) lines.push_back("FROM " + from);
  // WHERE and HAVING use their first row, while GROUP BY and ORDER BY join all of theirs in row
  // order.
  if (auto where = Expressions(aRows, qaWhere); !where.empty()) lines.push_back("WHERE " + where.front());
  if (auto group = Expressions(aRows, qaGroupBy); !group.empty()) lines.push_back("GROUP BY " + Joined(group, ", "));
  if (auto having = Expressions(aRows, qaHaving); !having.empty()) lines.push_back("HAVING " + having.front());
  std::vector<std::string> order;
  for (const TAccessQueryRow& r : aRows)
    if (r.Attribute == qaOrderBy) order.push_back(r.Expression + (r.Name1 == "D" ? " DESC" : ""));
  if (!order.empty()) lines.push_back("ORDER BY " + Joined(order, ", "));
  if (flags & kOwnerAccess) lines.emplace_back("WITH OWNERACCESS OPTION");
  // The semicolon is added after joining, so it follows whichever clause came last.
  return Joined(lines, kLineBreak) + ";";
}

}  // namespace qln
