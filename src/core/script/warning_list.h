// The warning lines of a comparison: what the update script changes in a way
// the user should look at (system-table updates, conversions the server makes
// without checking, changes left out). Each line keeps the statement it
// concerns, so the window can show the line beside its statement; the
// reference reads nil once that statement is gone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/script/statement.h"

namespace qln {

struct TWarningLine {
  std::string Text;
  TStatementRef Statement;  // the statement the warning concerns; nil when none
};

class TWarningList {
 public:
  // The one way a line gets into the list: every pass and alterer warns
  // through here, with the statement it just appended (nil when none).
  void Add(std::string text, TStatement* statement = nullptr);
  void Clear() { lines_.clear(); }

  bool Empty() const { return lines_.empty(); }
  std::size_t Count() const { return lines_.size(); }
  const TWarningLine& operator[](std::size_t i) const { return lines_[i]; }
  std::vector<TWarningLine>::const_iterator begin() const { return lines_.begin(); }
  std::vector<TWarningLine>::const_iterator end() const { return lines_.end(); }
  // The texts alone, in order.
  std::vector<std::string> Texts() const;

 private:
  std::vector<TWarningLine> lines_;
};

}  // namespace qln
