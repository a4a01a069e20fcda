#pragma once

#include <string>

// The program once its QApplication exists: the wait service on Qt's
// timers, the main window and every other form and module of the program
// (ProgramForms) installed as the services' neighbours, the window's load
// and the message loop until the window closes. Returns the loop's status.
int RunTachyra(const std::string& commandLine);
