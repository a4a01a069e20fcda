#pragma once

// The library's application object: one instance, made when the library is
// loaded. Its per-user values live under the maker's key "Dravenor GmbH" and
// the application "Tavrel Communication Library" (an ini file, see
// qv::platform::UserSettings).

#include <string>

#include "LibraryApplication.h"

class CComLibApp : public qv::platform::LibraryApplication {
 public:
  // `helpFilePath` is where the library's help file would be.
  explicit CComLibApp(std::string helpFilePath);

  // The one instance of the library.
  static CComLibApp& Instance();
};
