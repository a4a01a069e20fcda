/*
 * Holds the last camera scan in one function-local static, made on first use.
 */
#include "Module2.h"

namespace Module2 {

Cameras& CameraList() {
  static Cameras cameras;
  return cameras;
}

void ResetCameraList() { CameraList() = Cameras{}; }

}  // namespace Module2
