// Tavrel: the application object runs the start-up and the main window; the
// program ends when the window has closed.

#include <QApplication>

#include "FileSizeLimit.h"
#include "QvApp.h"

int main(int argc, char** argv) {
  qv::platform::IgnoreFileSizeSignal();
  QApplication application(argc, argv);
  QStringList arguments = QApplication::arguments();
  if (!arguments.isEmpty()) arguments.removeFirst();
  tavrel::QvApp app;
  app.InitInstance(arguments);
  return 0;
}
