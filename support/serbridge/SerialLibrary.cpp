/*
 * Holds one open shared library and the four pointers looked up in it, which the exported
 * forwarders fetch anew for each call.
 */
#include "SerialLibrary.h"

SerialLibrary& SerialLibrary::Instance() {
  static SerialLibrary instance;
  return instance;
}

bool SerialLibrary::Load(const std::string& fileName) {
  Free();
  if (!library_.Open(fileName)) return false;
  auto init = reinterpret_cast<ClSerialInitFunction>(library_.Symbol("clSerialInit"));
  auto read = reinterpret_cast<ClSerialReadFunction>(library_.Symbol("clSerialRead"));
  auto write = reinterpret_cast<ClSerialWriteFunction>(library_.Symbol("clSerialWrite"));
  auto close = reinterpret_cast<ClSerialCloseFunction>(library_.Symbol("clSerialClose"));
  if (init == nullptr || read == nullptr || write == nullptr || close == nullptr) {
    library_.Close();
    return false;
  }
  // Stored only once all four lookups succeeded; on the failure paths above the members keep the
  // nulls that Free set.
  init_ = init;
  read_ = read;
  write_ = write;
  close_ = close;
  return true;
}

bool SerialLibrary::Free() {
  init_ = nullptr;
  read_ = nullptr;
  write_ = nullptr;
  close_ = nullptr;
  return library_.Close();
}
