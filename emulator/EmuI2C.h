#pragma once

// The emulated interface's I2C port on register 0x5C. A write of a request
// word starts a transfer: bits 30-31 the byte count plus 1, bits 17-23 the
// device address, bit 16 a read, bits 0-7 and 8-15 the data of a write. Reads
// of the register give the status: bit 24 busy, bit 25 error, bit 26
// overflow, and the bytes read in bits 0-7 and 8-15.

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace nvi {

class EmuDevice;

class EmuI2C {
 public:
  static constexpr uint32_t kRegister = 0x5C;
  static constexpr uint32_t kBusy = 1u << 24;
  static constexpr uint32_t kError = 1u << 25;
  static constexpr uint32_t kOverflow = 1u << 26;

  // Hooks itself into the device's register writes and reads.
  explicit EmuI2C(EmuDevice& device);

  // The bytes a device at `address` gives on reads (first byte, second byte).
  void SetDeviceBytes(uint8_t address, uint8_t first, uint8_t second);
  // The bytes written to a device, in order.
  std::vector<uint8_t> Written(uint8_t address) const;
  // Every request word the host wrote.
  std::vector<uint32_t> Requests() const;
  // Faults: the next transfers stay busy for this many status reads (a large
  // number: always busy); end with the error or overflow flag.
  void SetBusyReads(uint32_t reads);
  void SetError(bool error);
  void SetOverflow(bool overflow);
  uint32_t StatusReads() const;

 private:
  void OnWrite(uint32_t value);
  bool OnRead(uint32_t& value);

  mutable std::mutex m_mutex;
  std::map<uint8_t, std::pair<uint8_t, uint8_t>> m_readBytes;
  std::map<uint8_t, std::vector<uint8_t>> m_written;
  std::vector<uint32_t> m_requests;
  uint32_t m_busyReads = 0;
  uint32_t m_busyLeft = 0;
  bool m_error = false;
  bool m_overflow = false;
  uint32_t m_status = 0;
  uint32_t m_statusReads = 0;
};

}  // namespace nvi
