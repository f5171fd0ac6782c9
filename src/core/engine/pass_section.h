// The comments around a compare pass's statements: a header comment before the
// first statement and a comment holding a line break after the last; a pass
// that finds nothing writes nothing.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/script/sql_exec.h"
#include "rtl/text.h"

namespace qln {

class TPassSection {
 public:
  // `header`: the comment Item() writes; passes whose header is made per
  // object (GenComment) give it to Item instead.
  explicit TPassSection(TCustomSQLExec& exec, std::string_view header = {}) : exec_(exec), header_(header) {}
  ~TPassSection() {
    if (started_) exec_.AddComment(kCrLf);
  }
  TPassSection(const TPassSection&) = delete;
  TPassSection& operator=(const TPassSection&) = delete;

  // Before each item; the first writes the header comment.
  void Item() { Item(header_); }
  void Item(const std::string& header) {
    if (started_) return;
    started_ = true;
    exec_.AddComment(header);
  }
  bool Started() const { return started_; }
  // The header Item() writes from now on.
  void SetHeader(std::string header) { header_ = std::move(header); }

 private:
  TCustomSQLExec& exec_;
  std::string header_;
  bool started_ = false;
};

}  // namespace qln
