// The main of every window test: the QApplication on the offscreen platform
// (unless QT_QPA_PLATFORM names another), so that the tests, and listing
// them at build time, need no display.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
