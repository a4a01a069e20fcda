// Tachyra, the main application.
#include <QApplication>

#include "TachyraProgram.h"
#include "startup/CommandLine.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  return RunTachyra(CommandLineText(argc, argv));
}
