// The core tests run without a display, as the command-line mode does, but with
// an application object: the log buffer hands its lines over through the event loop.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/test_home.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const qln::test::TestHome home;
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
