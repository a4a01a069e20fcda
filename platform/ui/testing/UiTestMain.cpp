// The main of every window test: the QApplication on the offscreen platform
// (unless QT_QPA_PLATFORM names another), so that the tests, and listing
// them at build time, need no display.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "UiApplication.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int result = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  // Qt's pooled painting threads end before the process does, so that the
  // leak check at exit sees none of their thread data left behind.
  qv::ui::AwaitPooledThreadsEnd(10000);
  return result;
}
