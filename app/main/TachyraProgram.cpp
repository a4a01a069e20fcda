#include "TachyraProgram.h"

#include <QApplication>

#include "AppState.h"
#include "channel/QtWaitService.h"
#include "neighbours/Neighbours.h"
#include "program/ProgramForms.h"
#include "window/frmMain.h"

int RunTachyra(const std::string& commandLine) {
  QtWaitService waits;
  CamControl::InstallWaitService(&waits);
  frmMain mainWindow;
  ProgramForms forms(mainWindow);
  InstallNeighbours(forms.AsNeighbours());
  App().gstrCommandLine = commandLine;
  // The start-up runs in the load handler, before the window is shown; it
  // may leave it hidden.
  mainWindow.Load();
  mainWindow.Form_Load();
  if (App().gbolFormNonVisible == 0) mainWindow.Show(nullptr);
  const int status = QApplication::exec();
  mainWindow.Unload();
  InstallNeighbours({});
  CamControl::InstallWaitService(nullptr);
  return status;
}
