/*
 * Reads and writes small byte ranges in a buffer whose size the caller supplies. Both entry points
 * run the same range test before touching memory and log a refusal instead of throwing, so a
 * caller cannot tell a refused peek from a stored 0 by the result alone.
 */
#include "conversions/RawMemory.h"

#include <cstring>
#include <string>

#include "log/LogEntry.h"
#include "log/LogFlags.h"

namespace CamControl {

namespace {

bool InBuffer(size_t size, int32_t offset, int16_t count) {
  // The offset is compared with the size first so that the unsigned subtraction cannot wrap. With
  // size 10 and offset 8, a count of 2 passes and 3 fails.
  return offset >= 0 && count >= 0 && static_cast<size_t>(offset) <= size &&
         static_cast<size_t>(count) <= size - static_cast<size_t>(offset);
}

void LogRefusal(const char* what, int32_t offset, int16_t count, size_t size) {
  KGRAB::WriteLogEntry(std::string(what) + ": " + std::to_string(count) + " bytes at offset " + std::to_string(offset) +
                           " are outside the buffer of " + std::to_string(size) + " bytes",
                       LOG_ALWAYS);
}

}  // namespace

int32_t PeekMemory(std::span<const uint8_t> buffer, int32_t offset, int16_t count) {
  if (count < 1 || count > 4 || !InBuffer(buffer.size(), offset, count)) {
    LogRefusal("PeekMemory", offset, count, buffer.size());
    return 0;
  }
  uint32_t value = 0;
  // Runs from the highest byte down, so the byte at `offset` ends lowest: 0x34 0x12 gives 0x1234.
  // Four bytes with the top bit set come back negative.
  for (int16_t i = count - 1; i >= 0; --i) value = value << 8 | buffer[static_cast<size_t>(offset) + i];
  return static_cast<int32_t>(value);
}

void PokeMemory(std::span<uint8_t> buffer, int32_t offset, std::span<const uint8_t> source, int16_t count) {
  // The sign is tested before the cast, which would turn a negative count into a huge size.
  if (count < 0 || static_cast<size_t>(count) > source.size() || !InBuffer(buffer.size(), offset, count)) {
    LogRefusal("PokeMemory", offset, count, buffer.size());
    return;
  }
  // An empty span may carry a null pointer, which memcpy must not receive even for zero bytes.
  if (count > 0) std::memcpy(buffer.data() + offset, source.data(), static_cast<size_t>(count));
}

}  // namespace CamControl
