// Test equipment: a Camera Link serial library that does nothing but tell
// the probe what was done to it. Built several times under different names
// (PROBE_NAME); without WITH_CLOSE it lacks clSerialClose.
//
// clSerialInit hands out the address of a variable of its own as the
// reference, and gives -3 for serial index 9. clSerialRead copies "ok!" into
// the buffer, as much of it as the count allows, and writes the bytes copied
// through the count's pointer; it gives -7 for a time-out of 13 ms.
// clSerialWrite takes every byte and gives 0.

#include <cstdint>
#include <cstring>

#include "QvExport.h"
#include "SerialProbe.h"

namespace {

int reference;

void Tell(const char* function, uint32_t index, void* ref, char* buffer, uint32_t* count, uint32_t timeoutMs) {
  SerialProbe::Call call;
  call.library = PROBE_NAME;
  call.function = function;
  call.index = index;
  call.ref = ref;
  call.buffer = buffer;
  call.count = count;
  call.countIn = count != nullptr ? *count : 0;
  call.timeoutMs = timeoutMs;
  SerialProbe::Get().Called(call);
}

__attribute__((constructor)) void OnLoad() { SerialProbe::Get().Loaded(PROBE_NAME); }
__attribute__((destructor)) void OnUnload() { SerialProbe::Get().Unloaded(PROBE_NAME); }

}  // namespace

extern "C" {

QV_EXPORT int32_t clSerialInit(uint32_t serialIndex, void** serialRef) {
  Tell("clSerialInit", serialIndex, nullptr, nullptr, nullptr, 0);
  if (serialIndex == 9) return -3;
  *serialRef = &reference;
  return 0;
}

QV_EXPORT int32_t clSerialRead(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs) {
  Tell("clSerialRead", 0, serialRef, buffer, count, timeoutMs);
  if (timeoutMs == 13) return -7;
  const uint32_t n = *count < 3 ? *count : 3;
  std::memcpy(buffer, "ok!", n);
  *count = n;
  return 0;
}

QV_EXPORT int32_t clSerialWrite(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs) {
  Tell("clSerialWrite", 0, serialRef, buffer, count, timeoutMs);
  return 0;
}

#ifdef WITH_CLOSE
QV_EXPORT void clSerialClose(void* serialRef) { Tell("clSerialClose", 0, serialRef, nullptr, nullptr, 0); }
#endif

}  // extern "C"
