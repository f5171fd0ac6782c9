/*
 * Stores warning lines in call order; when the vector grows, each copied reference registers
 * itself anew with its statement.
 */
#include "core/script/warning_list.h"

#include <utility>

namespace qln {

void TWarningList::Add(std::string text, TStatement* statement) {
  lines_.push_back({std::move(text), TStatementRef(statement)});
}

std::vector<std::string> TWarningList::Texts() const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const TWarningLine& line : lines_) out.push_back(line.Text);
  return out;
}

}  // namespace qln
