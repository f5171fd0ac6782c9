/*
 * Checks where the program keeps its files: in the folder the environment variable names, or else
 * in a fixed subfolder of the user's data folder.
 */
#include "app/core/app_paths.h"

#include <gtest/gtest.h>

#include "app/test_home.h"

namespace qln {
namespace {

using AppPathsTest = test::ProgramFolderTest;

TEST_F(AppPathsTest, TheVariableMovesEveryFileBesideTheProgram) {
  EXPECT_EQ(ProgramFolder(), Folder());
  EXPECT_EQ(ProgramFile("qlnCompare.Log"), Folder() + "/qlnCompare.Log");
}

TEST_F(AppPathsTest, WithoutTheVariableTheFilesLiveInTheUsersDataFolder) {
  qunsetenv(kProgramFolderVariable);
  EXPECT_EQ(ProgramFolder(), qEnvironmentVariable("XDG_DATA_HOME") + "/Tessaly/Quillon");
  // An empty value counts the same as an unset variable.
  qputenv(kProgramFolderVariable, "");
  EXPECT_EQ(ProgramFolder(), qEnvironmentVariable("XDG_DATA_HOME") + "/Tessaly/Quillon");
}

}  // namespace
}  // namespace qln
