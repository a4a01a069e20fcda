#pragma once

// Texts and system error values shared by the waitable objects.

#include <cerrno>

namespace qv::utils {

inline constexpr const char* kNoHandleText =
    "The constructor of object failed or application try to access deleted object";
// The system error stored when an object has no handle.
inline constexpr int kNoHandleError = EBADF;

}  // namespace qv::utils
