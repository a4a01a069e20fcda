// Tavrel: the application object runs the start-up and the main window; the
// program ends when the window has closed.

#include <QApplication>

#include "QvApp.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QStringList arguments = QApplication::arguments();
  if (!arguments.isEmpty()) arguments.removeFirst();
  tavrel::QvApp app;
  app.InitInstance(arguments);
  return 0;
}
