// The widget tests need an application object; CTest runs them on Qt's
// offscreen platform, so they need no display.
#include <QApplication>

#include <gtest/gtest.h>

#include "app/test_home.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // listing needs no window system
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const qln::test::TestHome home;
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
