// The frame of a compare pass's statements in the script: a header comment
// before the first item and a comment holding a line break after the last; a
// pass (or a group of one) that finds nothing writes nothing.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/script/sql_exec.h"
#include "rtl/text.h"

namespace qln {

class TPassSection {
 public:
  // `header`: the comment written before the first item (it may instead be
  // given to that item's call).
  explicit TPassSection(TCustomSQLExec& exec, std::string header = {})
      : exec_(exec), header_(std::move(header)) {}
  ~TPassSection() {
    if (started_) exec_.AddComment(kCrLf);
  }
  TPassSection(const TPassSection&) = delete;
  TPassSection& operator=(const TPassSection&) = delete;

  // Before each item; the first writes the header.
  void Item() {
    if (started_) return;
    started_ = true;
    exec_.AddComment(header_);
  }
  void Item(const std::string& header) {
    SetHeader(header);
    Item();
  }
  // The header the first item will write (nothing once it is written).
  void SetHeader(std::string header) {
    if (!started_) header_ = std::move(header);
  }
  bool Started() const { return started_; }

 private:
  TCustomSQLExec& exec_;
  std::string header_;
  bool started_ = false;
};

}  // namespace qln
