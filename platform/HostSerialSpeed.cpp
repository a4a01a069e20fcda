// Kept apart from the termios code: the kernel's termios2 structure and the C
// library's termios cannot be declared in one translation unit.

#include "HostSerialSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace qv::platform {

bool SetLineSpeed(int fd, uint32_t baud, int& systemError) {
  struct termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) != 0) {
    systemError = errno;
    return false;
  }
  t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = baud;
  t.c_ospeed = baud;
  if (::ioctl(fd, TCSETS2, &t) != 0) {
    systemError = errno;
    return false;
  }
  return true;
}

uint32_t GetLineSpeed(int fd) {
  struct termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) != 0) return 0;
  return t.c_ospeed;
}

}  // namespace qv::platform
