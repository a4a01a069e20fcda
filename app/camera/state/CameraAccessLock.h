#pragma once

#include <cstdint>

// The command-channel guard: a counter with one owner, kept in CamValueBlock.
// The first id to enter owns it and may enter again; enters and leaves of
// other ids while it is held change nothing. Nobody waits on it: callers
// that must not interleave with a running exchange query it and skip their
// work. User-interface thread only.
namespace CamControl {

enum LockOperation : int32_t {
  LOCK_LEAVE = 0,
  LOCK_ENTER = 1,
  LOCK_QUERY = 2,
  LOCK_READ_OWNER = 3,
  LOCK_RESET = 4,
};

enum LockOwner : int16_t {
  LOCK_OWNER_MEMORY_REQUEST = 0,  // CamControl::DoMemoryRequest
  LOCK_OWNER_REMOTE_CAMERA = 1,   // CamControl::RemoteCamera
  LOCK_OWNER_FIRMWARE_DOWNLOAD = 2,
  LOCK_OWNER_LOCKED_SEND = 3,  // CamControl::SendLocked
  LOCK_OWNER_ADJUST_TEST = 5,
};

// Runs the operation and returns True (-1) when the lock is held afterwards,
// else False (0). LOCK_READ_OWNER writes the owner into `owner`; LOCK_RESET
// clears the count and keeps the owner; other operations only query.
int16_t CameraAccessLock(int32_t op, int16_t& owner);
inline int16_t CameraAccessLock(int32_t op, int16_t&& owner) { return CameraAccessLock(op, owner); }

}  // namespace CamControl
