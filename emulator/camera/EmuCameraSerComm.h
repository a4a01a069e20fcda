#pragma once

// The emulated camera behind the serial function of an outside frame
// grabber's library, kgrab_SerComm(operation, argument): 0 opens (0),
// 1 returns the next reply byte that is due (-1 when none), 2 sends the byte
// in `argument`, 3 returns the status, bit 0 set while a reply byte is due.
// Function() is that function for the one instance that is active, so a test
// can put it where the host binds the library's export. The camera locks
// itself; one host thread calls it.

#include <cstdint>
#include <memory>
#include <vector>

#include "EmuCamera.h"

namespace nvi {

class EmuCameraSerComm {
 public:
  explicit EmuCameraSerComm(std::shared_ptr<EmuCamera> camera);
  ~EmuCameraSerComm();
  EmuCameraSerComm(const EmuCameraSerComm&) = delete;
  EmuCameraSerComm& operator=(const EmuCameraSerComm&) = delete;

  int32_t Call(int32_t operation, int32_t argument);
  // The operations in the order they came.
  const std::vector<int32_t>& Operations() const { return operations_; }

  static int32_t Function(int32_t operation, int32_t argument);

 private:
  std::shared_ptr<EmuCamera> camera_;
  std::vector<int32_t> operations_;
};

}  // namespace nvi
