// A process locale whose decimal separator is a comma (German), for the tests
// that literals never depend on it. The machine may have no such locale
// installed: it is compiled once from the system's locale sources into a
// folder of its own (LOCPATH), and the test is skipped when that cannot be done.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

#include "access/fib/isql_database.h"

namespace qln::test {

class TCommaLocale {
  struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
  };

 public:
  TCommaLocale() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qln-comma-locale";
    const std::filesystem::path made = dir / "de_DE.UTF-8";
    if (!std::filesystem::exists(made / "LC_NUMERIC")) {
      // Built beside and renamed: parallel test processes never see half a locale.
      const std::filesystem::path part = dir / ("part-" + std::to_string(::getpid()));
      std::filesystem::create_directories(part);
      RunCommand("localedef -i de_DE -f UTF-8 " + ShellQuoted((part / "de_DE.UTF-8").string()));
      std::error_code ec;
      std::filesystem::rename(part / "de_DE.UTF-8", made, ec);
      std::filesystem::remove_all(part, ec);
    }
    const char* old_path = std::getenv("LOCPATH");
    if (old_path) old_locpath_ = old_path;
    had_locpath_ = old_path != nullptr;
    ::setenv("LOCPATH", dir.c_str(), 1);
    old_c_ = std::setlocale(LC_ALL, nullptr);
    old_cpp_ = std::locale();
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) return;
    // Streams get their comma from a facet: a named C++ locale would load the
    // locale a second time, and glibc keeps a piece of that load for good.
    std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    active_ = true;
  }
  ~TCommaLocale() {
    std::locale::global(old_cpp_);
    std::setlocale(LC_ALL, old_c_.c_str());  // after the C++ locale, which may set it too
    if (had_locpath_)
      ::setenv("LOCPATH", old_locpath_.c_str(), 1);
    else
      ::unsetenv("LOCPATH");
  }
  TCommaLocale(const TCommaLocale&) = delete;
  TCommaLocale& operator=(const TCommaLocale&) = delete;

  // True when the comma locale is in force (printf writes 1,5).
  bool Active() const { return active_; }

 private:
  bool active_ = false;
  bool had_locpath_ = false;
  std::string old_locpath_;
  std::string old_c_;
  std::locale old_cpp_;
};

}  // namespace qln::test
