// A prompter for tests: it records every message instead of showing a box, and
// is installed for the test's lifetime.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/prompter.h"

namespace qln::test {

class ScriptedPrompter final : public TPrompter {
 public:
  ScriptedPrompter() { InstallPrompter(this); }
  ~ScriptedPrompter() override { InstallPrompter(nullptr); }
  ScriptedPrompter(const ScriptedPrompter&) = delete;
  ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

  void ShowMessage(std::string_view text) override {
    std::lock_guard lock(mutex_);
    shown_.emplace_back(text);
  }
  std::vector<std::string> Shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> shown_;
};

}  // namespace qln::test
