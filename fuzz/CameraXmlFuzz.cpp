// Camera descriptions of arbitrary bytes loaded into a Camera Link and an
// LVDS camera, each on a grabber connected to an emulated two-channel
// interface with I/O blocks in this process; what loaded is saved again.
// A document that mentions "camera_lvds" goes to the LVDS camera.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "EmuDevice.h"
#include "EmuIo.h"
#include "QvCameraLVDS.h"
#include "QvCameraLink.h"
#include "QvConfig.h"
#include "QvDevice.h"
#include "QvGrabber.h"
#include "QvXMLDocument.h"

namespace {

// An anonymous in-memory file, reached by its /proc path.
struct MemoryFile {
  MemoryFile() : fd(memfd_create("camera-xml-fuzz", 0)), path("/proc/self/fd/" + std::to_string(fd)) {}
  void Fill(const uint8_t* data, size_t size) {
    if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) {
      __builtin_trap();
    }
  }
  int fd;
  std::string path;
};

// One emulated interface, its grabber and a camera of type T, made once and
// kept for the whole run (the seeds name the device "Line A").
template <typename T>
struct Setup {
  explicit Setup(const char* address) {
    nvi::EmuOptions options;
    options.address = address;
    options.interruptRepeatMs = 50;
    options.identity.channelCount = 2;
    options.connectInfo = 0x80851114;  // four pulse generators, one of each other block
    emulator = std::make_unique<nvi::EmuDevice>(options);
    io = std::make_unique<nvi::EmuIo>(*emulator);
    if (!emulator->Start()) __builtin_trap();
    QvConfig config;
    config.AddDevice();
    config.SetAddress((std::string("[") + address + "]").c_str());
    config.SetAnswerTimeOut(250);
    config.SetMACAddress("00-50-C2-10-00-01");
    config.SetName("Line A");
    config.SetDeviceType("Dual channel interface");
    if (grabber.Connect(config, QvGrabber::FLAG_REUSE_SETTINGS) != 0) __builtin_trap();
    camera = std::make_unique<T>(&grabber);
    if (camera->GetErrorInfo(nullptr) != 0) __builtin_trap();
  }
  std::unique_ptr<nvi::EmuDevice> emulator;
  std::unique_ptr<nvi::EmuIo> io;
  QvGrabber grabber;
  std::unique_ptr<T> camera;
};

QvCameraInterface& Camera(bool lvds) {
  static bool paused = (QvDevice::SetFallbackPause(50), true);
  (void)paused;
  // Kept to the end of the process: their threads outlive every input.
  static auto* link = new Setup<QvCameraLink>("127.0.110.200");
  static auto* other = new Setup<QvCameraLVDS>("127.0.110.201");
  return lvds ? static_cast<QvCameraInterface&>(*other->camera) : *link->camera;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFile file;
  const std::string text(reinterpret_cast<const char*>(data), size);
  QvCameraInterface& camera = Camera(text.find("camera_lvds") != std::string::npos);
  file.Fill(data, size);
  QvXMLDocument document(file.path);
  if (document.LoadDocument() != 0) return 0;
  (void)camera.LoadFromXML(document);
  // Saving into what was read: the old sections are replaced.
  (void)camera.SaveToXML(document);
  return 0;
}
