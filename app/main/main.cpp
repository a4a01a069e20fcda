// Tachyra, the main application.
#include <QApplication>

#include "DesktopKeys.h"
#include "FileSizeLimit.h"
#include "TachyraProgram.h"
#include "UiApplication.h"
#include "startup/CommandLine.h"

int main(int argc, char** argv) {
  qv::platform::IgnoreFileSizeSignal();
  int result = 0;
  {
    QApplication application(argc, argv);
    qv::ui::UseDesktopKeys();
    result = RunTachyra(CommandLineText(argc, argv));
  }
  // Qt's pooled painting threads end before the process does (see
  // AwaitPooledThreadsEnd).
  qv::ui::AwaitPooledThreadsEnd(10000);
  return result;
}
