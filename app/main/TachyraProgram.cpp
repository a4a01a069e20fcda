#include "TachyraProgram.h"

#include <QApplication>

#include "AppState.h"
#include "FilesModule.h"
#include "channel/QtWaitService.h"
#include "neighbours/Neighbours.h"
#include "readout/FrameReadoutModule.h"
#include "window/frmMain.h"

int RunTachyra(const std::string& commandLine) {
  QtWaitService waits;
  CamControl::InstallWaitService(&waits);
  frmMain mainWindow;
  FrameReadoutModule frames;
  FilesModule files;
  Neighbours neighbours;
  neighbours.main = &mainWindow;
  neighbours.frames = &frames;
  neighbours.files = &files;
  InstallNeighbours(neighbours);
  App().gstrCommandLine = commandLine;
  mainWindow.Load();
  mainWindow.Show(nullptr);
  const int status = QApplication::exec();
  mainWindow.Unload();
  InstallNeighbours({});
  CamControl::InstallWaitService(nullptr);
  return status;
}
