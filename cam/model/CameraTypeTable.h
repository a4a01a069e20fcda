#pragma once

// The process-wide table of camera types: entries ordered by camera ID, those
// of one ID in the order they were added. It is made by the first addition
// and goes with its last entry. Every entry remembers the plug-in whose
// loading added it (none for the library's own types). One lock guards the
// table; walks run under it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct QvCameraCreator;

namespace qv::cam {

// A camera plug-in file: its path, and the vendor its QvGetVendorID gave.
struct CameraPlugin {
  std::string path;
  uint32_t vendor = 0;
};

struct CameraTypeEntry {
  uint64_t serial = 0;  // names the entry to the registries; never reused
  uint32_t id = 0;
  std::string name;
  QvCameraCreator* creator = nullptr;
  std::shared_ptr<CameraPlugin> plugin;
};

class CameraTypeTable {
 public:
  // 18 (no message) for ID 0, an empty name or a null creator; 24 when the
  // table cannot be made.
  static uint32_t Add(uint32_t id, const std::string& name, QvCameraCreator* creator);
  // 25 when the creator has no entry.
  static uint32_t Remove(const QvCameraCreator* creator);
  // Removes every entry that the plug-in's loading added.
  static void RemovePlugin(const CameraPlugin* plugin);
  // Calls `visit` on the entries in table order until it returns true;
  // false when there is no table.
  static bool Walk(const std::function<bool(const CameraTypeEntry&)>& visit);
  // The entry after the one with this serial (0: the first), in table order,
  // for which `match` holds; false when none.
  static bool Next(uint64_t after, const std::function<bool(const CameraTypeEntry&)>& match, CameraTypeEntry& found);
  static bool Find(uint64_t serial, CameraTypeEntry& found);

  // The plug-in being loaded on this thread: what it adds belongs to it.
  static void SetLoadingPlugin(std::shared_ptr<CameraPlugin> plugin);
};

}  // namespace qv::cam
