// Feeds arbitrary bytes to the reader of the I/O description file
// ("gpio.xml") as the file, for a few module, sub-module and firmware
// identities taken from the first bytes.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "GpioDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("gpio-fuzz", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  GpioDescription::Identity identity{3, 0, 3, 14};
  if (size >= 4) {
    identity = {data[0], data[1], data[2], data[3]};
    data += 4;
    size -= 4;
  }
  if (ftruncate(fd, 0) != 0 || (size && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))) __builtin_trap();
  const GpioDescription::Names names = GpioDescription::Read(path, identity);
  for (const auto& input : names.labels) {
    if (input.size() != GpioDescription::ITEMS) __builtin_trap();
  }
  return 0;
}
