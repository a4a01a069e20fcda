// The settings texts of the serial ports (device UART and USRT texts, host
// port texts) on arbitrary input: refused or read, never a crash.

#include <cstddef>
#include <cstdint>
#include <string>

#include "HostSerialPort.h"
#include "QvErrorInfo.h"
#include "SerialPortSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const qv::com::UartSettings s = qv::com::ParseUartSettings(text.c_str());
    (void)qv::com::UartConfigWord(0xFFFFFFFFu, size & 1, s);
  } catch (const QvErrorInfo&) {
  }
  try {
    double byteTime = 0;
    const uint32_t word = qv::com::UsrtConfigWord(text.c_str(), byteTime);
    if ((word & 0x301u) != 0x301u || byteTime <= 0) __builtin_trap();
  } catch (const QvErrorInfo&) {
  }
  qv::platform::HostSerialSettings host;
  (void)qv::platform::HostSerialPort::ParseSettings(text.c_str(), host);
  return 0;
}
