// The client libraries are opened on first use: what a user sees when one is
// missing or is not the version the program was built for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "access/connection/data_set.h"
#include "access/drivers/client_library.h"

namespace qln {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

std::string FailureOf(TClientLibrary& library, const char* function) {
  try {
    library.Function<void (*)()>(function);
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "no failure";
}

TEST(ClientLibraryTest, AMissingLibraryIsNamedWithItsKindAndEveryFileTried) {
  TClientLibrary library("PostgreSQL", {"libqln-missing-a.so.5", "libqln-missing-b.so"});
  const std::string failure = FailureOf(library, "PQexec");
  EXPECT_THAT(failure, AllOf(HasSubstr("The PostgreSQL client library cannot be loaded"),
                             HasSubstr("libqln-missing-a.so.5"), HasSubstr("libqln-missing-b.so")));
  // Asked again, it tries again and says the same: nothing was half-loaded.
  EXPECT_EQ(FailureOf(library, "PQexec"), failure);
}

TEST(ClientLibraryTest, AFunctionComesFromTheFirstFileThatLoadsAndAMissingOneIsNamed) {
  TClientLibrary library("maths", {"libqln-missing.so", "libm.so.6"});
  auto cosine = library.Function<double (*)(double)>("cos");
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_THAT(FailureOf(library, "qln_no_such_function"),
              AllOf(HasSubstr("The maths client library has no function qln_no_such_function"),
                    HasSubstr("libm.so.6")));
}

}  // namespace
}  // namespace qln
