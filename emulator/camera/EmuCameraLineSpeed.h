#pragma once

// The speed of a terminal line in baud, however it was set: with a B
// constant or with an arbitrary rate (the kernel's BOTHER). 0 when it cannot
// be read. Kept in a file of its own: the kernel's termios2 and the C
// library's termios cannot be declared in one translation unit.

#include <cstdint>

namespace nvi {

uint32_t EmuLineSpeed(int fd);

}  // namespace nvi
