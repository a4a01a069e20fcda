#pragma once

// The system id of the calling thread (its kernel thread id), never 0.

#include <cstdint>

namespace qv::utils {

uint32_t CurrentThreadId();

}  // namespace qv::utils
