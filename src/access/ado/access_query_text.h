// The SQL text of an MS Access select query, assembled from its rows in the
// file's query table as Access shows it in its SQL view.
#pragma once

#include <string>
#include <vector>

namespace qln {

// One row of a query in the file's query table (MSysQueries).
struct TAccessQueryRow {
  int Attribute = 0;  // what the row holds: a table, a column, a join, the WHERE, ...
  std::string Name1;
  std::string Name2;
  std::string Expression;
  int Flag = 0;
};

// The select's text, its clauses on lines of their own separated by CR LF and
// the last ending with ";".
std::string AccessSelectText(const std::vector<TAccessQueryRow>& aRows);

// True when the rows are those of a plain select that takes no parameters.
bool IsAccessViewQuery(const std::vector<TAccessQueryRow>& aRows);

}  // namespace qln
