// What the camera selection reads of the grabber library's camera list, and
// the scripted host adapters of the tests, may hold any bytes: a scan over a
// list of any bytes ends with rows or a message and never reads or writes
// outside its buffers, and a script of any bytes gives adapters or an error.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AppState.h"
#include "CamState.h"
#include "CameraSelect.h"
#include "HostAdapters.h"
#include "Module2.h"
#include "flat/FlatApis.h"
#include "testing/FakeForm.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0;
int g_calls = 0;

// The library's answer: the first byte picks the result (0, -78 or -408),
// the rest fills the buffer as far as the size at offset 8 allows.
int32_t ListFromInput(const char* name, void* value, int32_t) {
  if (std::strcmp(name, "GetCameraList") != 0) return -72;
  ++g_calls;
  if (g_size == 0) return -408;
  auto* b = static_cast<uint8_t*>(value);
  const uint32_t upper = b[8] | b[9] << 8 | b[10] << 16 | uint32_t{b[11]} << 24;
  const size_t room = static_cast<size_t>(upper) + 1;
  std::memcpy(b, g_data + 1, std::min(room, g_size - 1));
  const int32_t results[] = {0, -78, -408};
  return results[g_data[0] % 3];
}

int32_t SetAnything(const char*, const char*, int32_t) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetAppState();
  ResetCamState();
  Module2::ResetCameraList();
  FlatApis::OverrideForTest("HpxGBit", "kgrab_getparam", reinterpret_cast<void*>(&ListFromInput));
  FlatApis::OverrideForTest("HpxGBit", "kgrab_setparam", reinterpret_cast<void*>(&SetAnything));
  g_data = data;
  g_size = size;
  g_calls = 0;
  {
    FakeForm form("frmCameraSelect");
    CameraSelect dialog(form, {});
    dialog.DoInitialSettings();
    dialog.ScanNetNow();
    if (g_calls < 1 || g_calls > 2) std::abort();
    if (dialog.ScanBusy()) std::abort();
    if (dialog.grdMacIp.Rows() < 2 || dialog.grdMacIp.Rows() > 22) std::abort();
    for (int32_t r = 1; r < dialog.grdMacIp.Rows(); ++r)
      if (dialog.grdMacIp.TextMatrix(r, 2).size() > 3 * 17) std::abort();  // 17 characters in UTF-8
  }

  std::vector<qv::platform::HostAdapter> adapters;
  const int error = qv::platform::ParseHostAdapterScript(std::string(reinterpret_cast<const char*>(data), size),
                                                         adapters);
  if (error != 0 && !adapters.empty()) std::abort();
  for (const auto& a : adapters)
    if (a.hardwareAddress.empty() || a.hardwareAddress.size() > 8) std::abort();
  return 0;
}
