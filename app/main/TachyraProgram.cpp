#include "TachyraProgram.h"

#include <QApplication>

#include "AppState.h"
#include "CamControlServices.h"
#include "FilesModule.h"
#include "TriggerModule.h"
#include "channel/QtWaitService.h"
#include "neighbours/Neighbours.h"
#include "readout/FrameReadoutModule.h"
#include "selection/AdapterSelectView.h"
#include "selection/CameraSelectView.h"
#include "window/frmMain.h"

int RunTachyra(const std::string& commandLine) {
  QtWaitService waits;
  CamControl::InstallWaitService(&waits);
  frmMain mainWindow;
  CamControlServices camera;
  FrameReadoutModule frames;
  FilesModule files;
  TriggerModule trigger;
  AdapterSelectForm adapterSelect;
  CameraSelectForm cameraSelect;
  Neighbours neighbours;
  neighbours.camera = &camera;
  neighbours.main = &mainWindow;
  neighbours.frames = &frames;
  neighbours.files = &files;
  neighbours.trigger = &trigger;
  InstallNeighbours(neighbours);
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
