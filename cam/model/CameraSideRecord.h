#pragma once

// The per-camera state that the camera model does not hold itself, kept in a
// process-wide table keyed by the camera's address: made with its defaults on
// first access and erased by the camera's destructor. The table has a lock of
// its own; records are copied out whole and changed under the lock.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct CameraSideRecord {
  // Further pages of the configuration dialog.
  void* delayerPage = nullptr;
  void* counterPage = nullptr;
  void* debouncerPage = nullptr;
  void* timestampPage = nullptr;
  // The camera properties page and whether the dialog's type rule added it.
  bool propertiesPageByRule = false;
  void* propertiesPage = nullptr;
  // Names of the gain and offset taps, by tap index (tap - 1).
  std::map<uint16_t, std::string> gainNames;
  std::map<uint16_t, std::string> offsetNames;
  // One range per tap.
  std::vector<int16_t> gainMinimum, gainMaximum;
  std::vector<int16_t> offsetMinimum, offsetMaximum;
  uint16_t decimationBlockX = 1;
  uint16_t decimationBlockY = 1;
  // The base class keeps parameter values itself.
  bool autoParameterImplementation = false;

  // The table.
  static CameraSideRecord Copy(const void* camera);
  static void Update(const void* camera, const std::function<void(CameraSideRecord&)>& change);
  static void Erase(const void* camera);
};
