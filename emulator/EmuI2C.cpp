/*
 * Plays an I2C bus behind one device register: a request write runs the whole transfer at once,
 * and the reads that follow only hand out its result. OnWrite fixes the status, the faults and the
 * busy countdown; OnRead counts that down, then repeats the finished status. The setters therefore
 * shape the next transfer, not the one in progress. One mutex guards the state shared by the hooks
 * and the public calls.
 */
#include "EmuI2C.h"

#include "EmuDevice.h"

namespace nvi {

EmuI2C::EmuI2C(EmuDevice& device) {
  device.OnRegisterWrite([this](uint32_t address, uint32_t value) {
    if (address == kRegister) OnWrite(value);
  });
  // The && keeps reads of other registers from using up the busy countdown.
  device.OnRegisterRead([this](uint32_t address, uint32_t& value) { return address == kRegister && OnRead(value); });
}

void EmuI2C::SetDeviceBytes(uint8_t address, uint8_t first, uint8_t second) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_readBytes[address & 0x7F] = {first, second};
}

std::vector<uint8_t> EmuI2C::Written(uint8_t address) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_written.find(address & 0x7F);
  return it == m_written.end() ? std::vector<uint8_t>{} : it->second;
}

std::vector<uint32_t> EmuI2C::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

void EmuI2C::SetBusyReads(uint32_t reads) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_busyReads = reads;
}

void EmuI2C::SetError(bool error) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_error = error;
}

void EmuI2C::SetOverflow(bool overflow) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_overflow = overflow;
}

uint32_t EmuI2C::StatusReads() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_statusReads;
}

void EmuI2C::OnWrite(uint32_t value) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_requests.push_back(value);
  // Field values 0 and 1 both mean no data bytes. Example: 0xC0A10000 reads 2 bytes from address
  // 0x50.
  const uint32_t count = (value >> 30) == 0 ? 0 : (value >> 30) - 1;
  const uint8_t address = static_cast<uint8_t>((value >> 17) & 0x7F);
  const bool read = (value >> 16) & 1;
  m_status = 0;
  if (read) {
    auto it = m_readBytes.find(address);
    // An address without set bytes reads as 0xFF, with no error flag.
    const std::pair<uint8_t, uint8_t> bytes =
        it == m_readBytes.end() ? std::pair<uint8_t, uint8_t>{0xFF, 0xFF} : it->second;
    if (count >= 1) m_status |= bytes.first;
    if (count >= 2) m_status |= static_cast<uint32_t>(bytes.second) << 8;
  } else {
    auto& out = m_written[address];
    if (count >= 1) out.push_back(static_cast<uint8_t>(value));
    if (count >= 2) out.push_back(static_cast<uint8_t>(value >> 8));
  }
  if (m_error) m_status |= kError;
  if (m_overflow) m_status |= kOverflow;
  m_busyLeft = m_busyReads;
  m_statusReads = 0;
}

bool EmuI2C::OnRead(uint32_t& value) {
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_statusReads;
  if (m_busyLeft > 0) {
    --m_busyLeft;
    // Data and the error flag stay hidden until the countdown ends; overflow shows at once.
    value = kBusy | (m_status & kOverflow);
    return true;
  }
  value = m_status;
  return true;
}

}  // namespace nvi
