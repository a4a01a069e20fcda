/*
 * Serves numbered serial operations from an emulated camera, logging each one first. The instance
 * built last makes itself the target of the static Function, which returns -1 while there is none.
 */
#include "EmuCameraSerComm.h"

#include <string>

namespace nvi {

namespace {
EmuCameraSerComm* g_active = nullptr;
}

EmuCameraSerComm::EmuCameraSerComm(std::shared_ptr<EmuCamera> camera) : camera_(std::move(camera)) { g_active = this; }

EmuCameraSerComm::~EmuCameraSerComm() {
  if (g_active == this) g_active = nullptr;
}

int32_t EmuCameraSerComm::Call(int32_t operation, int32_t argument) {
  operations_.push_back(operation);
  switch (operation) {
    case 0:
      return 0;
    case 1: {
      std::string byte;
      if (camera_->TakeDue(byte, 1) != 1) return -1;
      // The cast keeps reply bytes in 0 to 255: 0xFF comes back as 255 and cannot be mistaken for
      // the -1 of an empty queue.
      return static_cast<uint8_t>(byte[0]);
    }
    case 2: {
      const uint8_t byte = static_cast<uint8_t>(argument);
      camera_->Receive(&byte, 1);
      return 0;
    }
    case 3: {
      const std::optional<int64_t> due = camera_->NextDue();
      return due && *due <= camera_->Clock()->Now() ? 1 : 0;
    }
    default:
      return -1;
  }
}

int32_t EmuCameraSerComm::Function(int32_t operation, int32_t argument) {
  return g_active != nullptr ? g_active->Call(operation, argument) : -1;
}

}  // namespace nvi
