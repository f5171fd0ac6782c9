// What every test program of the application shares: a home of its own for the
// run, so that no test reads or writes the user's real settings, data or log
// files, and a data folder of its own for each test.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/core/app_paths.h"

namespace qln::test {

// Points the user's configuration, data and runtime folders into a temporary
// folder for the whole run; removed at the end.
class TestHome {
 public:
  TestHome() : dir_(QDir::tempPath() + "/qln-app-test-XXXXXX") {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path() + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path() + "/data"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));  // 0700, as Qt wants
    qunsetenv(kProgramFolderVariable);
  }

 private:
  QTemporaryDir dir_;
};

// A test whose files "beside the program" live in a fresh folder of its own.
class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    qputenv(kProgramFolderVariable, QFile::encodeName(folder_.path()));
  }
  void TearDown() override { qunsetenv(kProgramFolderVariable); }

  QString Folder() const { return folder_.path(); }
  QString PathOf(const QString& name) const { return folder_.filePath(name); }

 private:
  QTemporaryDir folder_{QDir::tempPath() + "/qln-app-test-XXXXXX"};
};

}  // namespace qln::test
