// The device's register and configuration-word access, the three resets,
// the I2C transfers on REG_I2C and the driver pass-through.

#include "CmdLinkDrv.h"
#include "CommandHeader.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "QvGateHold.h"
#include "QvResultEvent.h"

namespace {

constexpr const char* kSource = "QvDevice";
constexpr uint32_t kLinksOpen = LINK_STATE_OPEN | LINK_STATE_PREPARED | LINK_STATE_PORT_SET | LINK_STATE_CONNECTED;
constexpr uint32_t kLinkUp = LINK_STATE_PORT_SET | LINK_STATE_CONNECTED;
// Bounds the number of status reads, not the time: how long a poll lasts depends on how fast the
// link answers.
constexpr unsigned kI2CReads = 101;
constexpr uint32_t kI2CBusy = 1u << 24;
constexpr uint32_t kI2CError = 1u << 25;
constexpr uint32_t kI2COverflow = 1u << 26;

}  // namespace

// Reads are open to a multicast slave, while the write methods refuse one before the operation
// starts. The lambda looks at no result of the link call: once that call returns, the outcome is
// QV_RESULT_OK, and only an exception can prevent it.
uint32_t QvDevice::ReadRegisters(uint32_t address, uint32_t* values, unsigned short count, uint32_t flags) {
  return RunOperation(kLinksOpen, false, LINK_STATE_CONFIGURED, [&]() -> uint32_t {
    m_commandLink->ReadRegisters(address, values, count, flags);
    return QV_RESULT_OK;
  });
}

uint32_t QvDevice::WriteRegister(uint32_t address, uint32_t value, uint32_t flags) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  return RunOperation(kLinksOpen, false, LINK_STATE_CONFIGURED, [&]() -> uint32_t {
    m_commandLink->WriteRegister(address, value, flags);
    return QV_RESULT_OK;
  });
}

uint32_t QvDevice::WriteRegisters(uint32_t address, const uint32_t* values, unsigned short count, uint32_t flags) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  return RunOperation(kLinksOpen, false, LINK_STATE_CONFIGURED, [&]() -> uint32_t {
    m_commandLink->WriteRegisters(address, values, count, flags);
    return QV_RESULT_OK;
  });
}

uint32_t QvDevice::ReadConfigs(unsigned short address, unsigned short* values, unsigned short count, uint32_t flags) {
  return RunOperation(kLinksOpen, false, LINK_STATE_CONFIGURED, [&]() -> uint32_t {
    m_commandLink->ReadConfigs(address, values, count, flags);
    return QV_RESULT_OK;
  });
}

uint32_t QvDevice::WriteConfig(unsigned short address, unsigned short value, uint32_t flags) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  return RunOperation(kLinksOpen, false, LINK_STATE_CONFIGURED, [&]() -> uint32_t {
    m_commandLink->WriteConfig(address, value, flags);
    return QV_RESULT_OK;
  });
}

uint32_t QvDevice::WriteConfigs(unsigned short address, const unsigned short* values, unsigned short count,
                                uint32_t flags) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  return RunOperation(kLinksOpen, false, LINK_STATE_CONFIGURED, [&]() -> uint32_t {
    m_commandLink->WriteConfigs(address, values, count, flags);
    return QV_RESULT_OK;
  });
}

uint32_t QvDevice::SetInterPacketDelay(unsigned short delay) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  // The one value is passed as an array of length 1; WriteConfigs runs the operation.
  return WriteConfigs(CFG_INTER_PACKET_DELAY, &delay, 1, 0);
}

uint32_t QvDevice::GetInterPacketDelay(unsigned short& delay) {
  return ReadConfigs(CFG_INTER_PACKET_DELAY, &delay, 1, 0);
}

uint32_t QvDevice::Reset() {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  return RunOperation(kLinkUp, false, LINK_STATE_CLOSED, [&]() -> uint32_t {
    m_commandLink->Reset();
    // The connection is given up after the reset command, inside the same operation, and the
    // caller gets the result of Disconnect.
    return Disconnect();
  });
}

uint32_t QvDevice::ResetLink() {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  return RunOperation(kLinksOpen, false, LINK_STATE_CLOSED, [&]() -> uint32_t {
    m_commandLink->ResetLink();
    return QV_RESULT_OK;
  });
}

uint32_t QvDevice::ResetModule() {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  return RunOperation(kLinkUp, true, LINK_STATE_CONFIGURED, [&]() -> uint32_t {
    m_commandLink->ResetModule();
    // The link state is set to LINK_STATE_PORT_SET before LINK_STATE_CONNECTED is asked for, and
    // the method's result is that of the second step.
    SetLinkState(LINK_STATE_PORT_SET, true);
    return EnsureLinkState(LINK_STATE_CONNECTED, true);
  });
}

// ---- I2C ----

uint32_t QvDevice::I2CPoll(uint32_t& status) {
  // Overflow is tested before busy, so it ends the poll even while the busy bit is still set. The
  // error bit is not judged here: status goes back to I2CWrite and I2CRead, which test it
  // themselves.
  for (unsigned i = 0; i < kI2CReads; ++i) {
    const uint32_t r = ReadRegisters(REG_I2C, &status, 1, 0);
    if (r != QV_RESULT_OK) return r;
    if (status & kI2COverflow) return Fail("I2C Overflow error", QV_RESULT_OVERFLOW, __LINE__);
    if (!(status & kI2CBusy)) return QV_RESULT_OK;
  }
  return Fail("I2C Timeout", QV_RESULT_TIMEOUT, __LINE__);
}

uint32_t QvDevice::I2CWrite(uint8_t address, const uint8_t* data, unsigned count) {
  // The count must be checked before it is encoded: count + 1 has only bits 30 and 31, and a count
  // of 3 would give 4 << 30, which leaves nothing in 32 bits.
  if (count > 2) return Fail("An I2C transfer carries 0 to 2 bytes", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  // Bits 30 and 31 hold count + 1, bits 17 to 23 the 7-bit address, and the low 16 bits the data,
  // first byte lowest. Writing 0x12, 0x34 to address 0x50 gives 0xC0000000 | 0x00A00000 | 0x3412 =
  // 0xC0A03412.
  uint32_t word = ((count + 1u) << 30) | ((address & 0x7Fu) << 17);
  if (count >= 1) word |= data[0];
  if (count >= 2) word |= static_cast<uint32_t>(data[1]) << 8;
  uint32_t r = WriteRegister(REG_I2C, word, 0);
  if (r != QV_RESULT_OK) return r;
  uint32_t status = 0;
  r = I2CPoll(status);
  if (r != QV_RESULT_OK) return r;
  if (status & kI2CError) return Fail("Unexpected error from device", QV_RESULT_UNEXPECTED_ERROR, __LINE__);
  return QV_RESULT_OK;
}

uint32_t QvDevice::I2CRead(uint8_t address, uint8_t* data, unsigned count) {
  if (count > 2) return Fail("An I2C transfer carries 0 to 2 bytes", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  // The same layout as in I2CWrite, with bit 16 set to mark a read and no data: one byte from
  // address 0x50 gives 0x80A10000.
  const uint32_t word = ((count + 1u) << 30) | ((address & 0x7Fu) << 17) | (1u << 16);
  uint32_t r = WriteRegister(REG_I2C, word, 0);
  if (r != QV_RESULT_OK) return r;
  uint32_t status = 0;
  r = I2CPoll(status);
  if (r != QV_RESULT_OK) return r;
  // The status word that ended the poll also carries the data, first byte lowest. The bytes are
  // stored before the error bit is tested, so the buffer is overwritten even when the read then
  // fails.
  if (count >= 1) data[0] = static_cast<uint8_t>(status);
  if (count >= 2) data[1] = static_cast<uint8_t>(status >> 8);
  if (status & kI2CError) return Fail("Unexpected error from device", QV_RESULT_UNEXPECTED_ERROR, __LINE__);
  return QV_RESULT_OK;
}

// ---- driver pass-through ----

uint32_t QvDevice::DeviceIoControl(uint32_t code, const void* input, uint32_t inputSize, void* output,
                                   uint32_t outputSize) {
  // Without an event the full version waits for the driver and checks the size itself.
  return DeviceIoControl(code, input, inputSize, output, outputSize, nullptr, nullptr);
}

uint32_t QvDevice::DeviceIoControl(uint32_t code, const void* input, uint32_t inputSize, void* output,
                                   uint32_t outputSize, QvResultEvent* event, uint32_t* returned) {
  if (IsMulticastSlave()) return RefuseOnSlave(__LINE__);
  return RunOperation(kLinksOpen, false, LINK_STATE_OPEN, [&]() -> uint32_t {
    // The cast gives null for any link that is not a CmdLinkDrv; the driver calls exist only on
    // that type.
    auto* link = dynamic_cast<CmdLinkDrv*>(m_commandLink);
    if (link == nullptr)
      throw QvErrorInfo("This connection type does not support this function", QV_RESULT_NOT_SUPPORTED, kSource,
                        __LINE__, 0);
    // The link's gate is held until the lambda ends, so it covers issuing the request but not the
    // completion of one left pending.
    QvGateHold hold(link->Gate());
    uint32_t count = 0;
    if (event == nullptr) {
      link->Driver().IoControl(code, input, inputSize, output, outputSize, &count, nullptr, true);
      // Stored ahead of the size check, so the caller learns the real byte count even when the
      // call fails for a wrong size.
      if (returned) *returned = count;
      if (count != outputSize)
        throw QvErrorInfo("Bad output buffer size", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
      return QV_RESULT_OK;
    }
    // A pending request has no byte count yet: its size is compared when it
    // completes, and the event then carries the result (18 for a size other
    // than outputSize).
    bool pending = false;
    // The completion can run after this method has returned, so it captures copies and no local
    // variable. The event, the returned counter and the output buffer must therefore stay valid
    // until the event is signalled.
    link->Driver().IoControl(
        code, input, inputSize, output, outputSize, &count,
        [event, returned, outputSize](uint32_t status, uint32_t bytes) {
          if (returned) *returned = bytes;
          std::string text;
          // A nonzero driver status decides the result; the size is compared only when the driver
          // reports success.
          uint32_t result = status != 0 ? LinkDrv::MapStatus(status, text) : QV_RESULT_OK;
          if (result == QV_RESULT_OK && bytes != outputSize) result = QV_RESULT_INVALID_ARGUMENT;
          event->Signal(result);
        },
        true, &pending);
    // The request finished at once, so its count is already valid and this branch does the size
    // check and signals the event. A wrong size is reported by the exception, not by the event.
    if (!pending) {
      if (returned) *returned = count;
      if (count != outputSize)
        throw QvErrorInfo("Bad output buffer size", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
      event->Signal(QV_RESULT_OK);
    }
    return QV_RESULT_OK;
  });
}
