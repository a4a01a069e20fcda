#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One camera of the last network scan: the Long the library reports with
// it (kept, shown nowhere), its MAC and IP address texts.
struct CameraListEntry {
  int32_t lngValue = 0;
  std::string strMAC;
  std::string strIP;
};

// The cameras of the last scan of the camera selection, the only reader:
// the list of indexes 0 to the camera count, rebuilt by every scan, and the
// fixed table of 21 MAC and IP pairs (cameras 0 to 20) that sets the
// dialog's limit. User-interface thread only.
namespace Module2 {

constexpr int32_t CAMERA_TABLE_SIZE = 21;

struct MacIpPair {
  std::string strMAC;
  std::string strIP;
};

struct Cameras {
  std::vector<CameraListEntry> list;
  std::array<MacIpPair, CAMERA_TABLE_SIZE> table{};
};

Cameras& CameraList();
// Forgets the last scan (a new run).
void ResetCameraList();

}  // namespace Module2
