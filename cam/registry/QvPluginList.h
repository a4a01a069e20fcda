#pragma once

// The camera plug-ins kept in the process: files "libQvCam*.so" of the
// plug-in folder whose QvGetVendorID returns the library's vendor identity.
// They are loaded once, by the first registry constructed in the process, and
// released when the library unloads. A plug-in registers its camera types
// while it loads; those of a plug-in that is not kept are removed before it
// is released. The list has a lock of its own.

#include <string>
#include <vector>

#include "QvExport.h"

class QvPluginList {
 public:
  // Loads the plug-ins the first time it is called in the process.
  static void LoadOnce();
  // The folder searched: $DRAVENOR_ROOT/Binaries/, else the folder of the
  // loaded libQvCamLib.so, else (the library under another file name) the
  // host program's folder; with a trailing "/".
  static std::string Folder();
  // The candidate file names of a folder listing, in file-name order.
  static std::vector<std::string> Candidates(const std::vector<std::string>& names);
  // The number of plug-ins kept.
  static size_t Count();
};

// Test equipment: the folder the registry searches, for tests that check the
// fallback when DRAVENOR_ROOT is not set.
QV_EXPORT std::string QvCamPluginFolderForTests();
