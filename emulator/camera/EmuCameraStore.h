#pragma once

// The permanent store of an emulated camera kept in a file, so that a camera
// whose process ends and starts again powers up with what ":pc" stored last,
// as a camera keeps its store across power cycles. The file is this
// emulator's own text: one line per settings field, its name and its values
// in decimal ("reg 0 12 ..."); a map is written as key and value pairs.
// Test equipment; no lock of its own (EmuCamera calls it under its lock).

#include <string>

#include "EmuCameraModel.h"

namespace nvi {

class EmuCameraStore {
 public:
  // Writes the settings into `path` (by a file beside it renamed over it, so
  // that a reader never sees half a store); false and a message on failure.
  static bool Save(const std::string& path, const EmuCameraSettings& settings, std::string* error);
  // Reads a store written by Save into `settings`; fields missing from the
  // file keep their values. False and a message when the file cannot be
  // read or a line is not one of a store (then `settings` is unchanged).
  static bool Load(const std::string& path, EmuCameraSettings& settings, std::string* error);
};

}  // namespace nvi
