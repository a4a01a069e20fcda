#pragma once

#include <cstdint>

namespace qv::platform {

// Sets the input and output speed of a terminal to any baud rate (also those
// without a B constant, such as 14400); false with the system's error number.
bool SetLineSpeed(int fd, uint32_t baud, int& systemError);
// The output speed of a terminal, 0 when it cannot be read.
uint32_t GetLineSpeed(int fd);

}  // namespace qv::platform
