#pragma once

#include <memory>

#include "neighbours/Neighbours.h"

class frmMain;

// Every form and module of the running program besides the main window:
// one object of each dialog the menus, the start-up and the other dialogs
// reach by name in the form registry, and the modules the services call
// as their neighbours. Made once by the program after the main window and
// destroyed before it; InstallNeighbours hands the modules and the main
// window to the services (the window seats its picture Pictor1 itself
// while it shows the control). User-interface thread only.
class ProgramForms {
 public:
  explicit ProgramForms(frmMain& mainWindow);
  ~ProgramForms();
  ProgramForms(const ProgramForms&) = delete;
  ProgramForms& operator=(const ProgramForms&) = delete;

  // The neighbours of this program (main window, camera control, frame
  // read-out, files, trigger, setup dialogs, service tools, Pictor1).
  Neighbours AsNeighbours();

 private:
  struct Parts;
  frmMain& m_main;
  std::unique_ptr<Parts> m_parts;
};
