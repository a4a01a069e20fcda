#pragma once

#include <string>

// The program once its QApplication exists: the wait service on Qt's
// timers, the main window installed as the services' MainWindow, its load
// and the message loop until the window closes. Returns the loop's status.
int RunTachyra(const std::string& commandLine);
