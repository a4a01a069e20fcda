// The version note reader on arbitrary bytes taken as an ELF image.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FileVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const qv::platform::ByteSource source = [data, size](uint64_t offset, void* out, size_t n) {
    if (offset > size || size - offset < n) return false;
    std::memcpy(out, data + offset, n);
    return true;
  };
  (void)qv::platform::FindFileVersion(source, "040904b0", "FileVersion");
  return 0;
}
