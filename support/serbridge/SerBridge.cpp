/*
 * C entry points that pass each call to the function pointer held by the one SerialLibrary
 * instance. A null pointer there means nothing is loaded, so LoadCLLibrary has to succeed before a
 * forwarder reaches a library.
 */
#include "SerBridge.h"

#include "SerialLibrary.h"

extern "C" {

int32_t LoadCLLibrary(const char* fileName) {
  try {
    return SerialLibrary::Instance().Load(fileName != nullptr ? fileName : "") ? 0 : -1;
  } catch (...) {
    // No exception may cross the C boundary, and one thrown during the lookups would leave the
    // library open without its functions.
    SerialLibrary::Instance().Free();
    return -1;
  }
}

int32_t FreeCLLibrary() { return SerialLibrary::Instance().Free() ? 1 : 0; }

int32_t clSerialInitStdCall(uint32_t serialIndex, void** serialRef) {
  auto init = SerialLibrary::Instance().Init();
  return init != nullptr ? init(serialIndex, serialRef) : -1;
}

int32_t clSerialReadStdCall(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs) {
  auto read = SerialLibrary::Instance().Read();
  return read != nullptr ? read(serialRef, buffer, count, timeoutMs) : -1;
}

int32_t clSerialWriteStdCall(void* serialRef, char* buffer, uint32_t* count, uint32_t timeoutMs) {
  auto write = SerialLibrary::Instance().Write();
  return write != nullptr ? write(serialRef, buffer, count, timeoutMs) : -1;
}

int32_t clSerialCloseStdCall(void* serialRef) {
  auto close = SerialLibrary::Instance().Close();
  if (close == nullptr) return -1;
  close(serialRef);
  return 0;
}

}  // extern "C"
