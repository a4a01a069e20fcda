#pragma once

#include <string>

#include "SerBridge.h"
#include "SharedLibrary.h"

// The one Camera Link serial library SerBridge has loaded, with the
// addresses of its four functions: all four are known or none is. Not
// locked; SerBridge's single calling thread owns it.
class SerialLibrary {
 public:
  // Releases what was loaded, then loads the named library and looks up
  // clSerialInit, clSerialRead, clSerialWrite and clSerialClose in that
  // order. False (and nothing loaded) when the library cannot be loaded or
  // lacks one of them.
  bool Load(const std::string& fileName);
  // Releases the library and forgets the four addresses: true when the
  // system released it, false when nothing was loaded.
  bool Free();

  ClSerialInitFunction Init() const { return init_; }
  ClSerialReadFunction Read() const { return read_; }
  ClSerialWriteFunction Write() const { return write_; }
  ClSerialCloseFunction Close() const { return close_; }

  // The process's instance.
  static SerialLibrary& Instance();

 private:
  qv::platform::SharedLibrary library_;
  ClSerialInitFunction init_ = nullptr;
  ClSerialReadFunction read_ = nullptr;
  ClSerialWriteFunction write_ = nullptr;
  ClSerialCloseFunction close_ = nullptr;
};
