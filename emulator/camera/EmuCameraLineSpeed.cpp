/*
 * Asks the kernel for a line's two speeds and gives 0 when they differ; an input speed of 0 counts
 * as equal to the output speed.
 */
#include "EmuCameraLineSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace nvi {

uint32_t EmuLineSpeed(int fd) {
  struct termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) != 0) return 0;
  return t.c_ospeed == t.c_ispeed || t.c_ispeed == 0 ? t.c_ospeed : 0;
}

}  // namespace nvi
