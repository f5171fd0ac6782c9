// The frame of a compare pass in the script: its header comment just before
// its first statement and a comment holding a line break after its last; a
// pass that finds nothing to do writes neither. A pass without a header never
// calls Item: whatever it appended gets the closing line break.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/script/sql_exec.h"
#include "rtl/text.h"

namespace qln {

class TPassSection {
 public:
  // `header`: the comment Item() writes (none when empty); passes whose header
  // is made per object (GenComment) give it to Item instead.
  explicit TPassSection(TCustomSQLExec& exec, std::string_view header = {})
      : exec_(exec), header_(header), count_at_start_(exec.StatementsCount()) {}
  ~TPassSection() {
    if (started_ || exec_.StatementsCount() > count_at_start_) exec_.AddComment(kCrLf);
  }
  TPassSection(const TPassSection&) = delete;
  TPassSection& operator=(const TPassSection&) = delete;

  // Before each item of the pass; the first writes the header.
  void Item() { Item(header_); }
  void Item(const std::string& header) {
    if (started_) return;
    started_ = true;
    if (!header.empty()) exec_.AddComment(header);
  }
  bool Started() const { return started_; }
  // The header Item() writes from now on.
  void SetHeader(std::string header) { header_ = std::move(header); }

 private:
  TCustomSQLExec& exec_;
  std::string header_;
  int count_at_start_;
  bool started_ = false;
};

}  // namespace qln
