/*
 * Counts the nested enters of one owner in the shared camera state; each enter needs its own leave
 * unless a reset clears the count.
 */
#include "state/CameraAccessLock.h"

#include "CamState.h"
#include "vb/VbNumbers.h"

namespace CamControl {

int16_t CameraAccessLock(int32_t op, int16_t& owner) {
  auto& block = Cam().block;
  switch (op) {
    case LOCK_ENTER:
      if (block.lngLockCount == 0) block.intLockOwner = owner;
      if (block.intLockOwner == owner) ++block.lngLockCount;
      break;
    case LOCK_LEAVE:
      // The owner id outlives the last leave, so a surplus leave still gets here and is held at 0.
      if (block.intLockOwner == owner && --block.lngLockCount < 0) block.lngLockCount = 0;
      break;
    case LOCK_RESET:
      block.lngLockCount = 0;
      break;
    case LOCK_READ_OWNER:
      owner = block.intLockOwner;
      break;
    default:
      break;
  }
  return vb::ToVbBool(block.lngLockCount > 0);
}

}  // namespace CamControl
