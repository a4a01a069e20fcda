#pragma once

// The camera library's application object: one instance, made when the
// library is loaded. Its help file drops the "_Dbg" and "_Prf" of debug and
// profile builds; the per-user values of the library's dialogs live under the
// maker's key "Dravenor GmbH", application "Tavrel Camera Library", in the
// empty section (an ini file, see qv::platform::UserSettings).

#include <string>

#include "LibraryApplication.h"
#include "QvExport.h"

class QV_EXPORT CCamLibApp : public qv::platform::LibraryApplication {
 public:
  // `helpFilePath` is where the library's help file would be.
  explicit CCamLibApp(std::string helpFilePath);

  // The one instance of the library.
  static CCamLibApp& Instance();
};
