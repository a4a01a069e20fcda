/*
 * Keeps the address, data and strobe bits of a byte port as fields and exchanges them with the
 * grabber as one register word. The setters prepare a port access without touching the device;
 * Save sends it in a single write, and Load takes the register's content back into the fields.
 */
#include "QvVideoControllerExtension.h"

#include "ExtensionRegister.h"
#include "QvResultCode.h"

using qv::cam::Bit;

namespace {

constexpr uint32_t REG_PORT_BYTE = 0x68;

}  // namespace

QvVideoControllerExtension::QvVideoControllerExtension() : QvExtension("Video Controller Extension") {}

QvVideoControllerExtension::~QvVideoControllerExtension() = default;

// Data 0x3C at address 1 with the write flag gives 0x3C | 0x100 | 0x80000000 = 0x8000013C. The
// flags are not cleared afterwards, so another Save sends the same strobes again.
uint32_t QvVideoControllerExtension::Save(QvGrabber& grabber) const {
  const uint32_t value = uint32_t{m_data} | (m_address & 0x3u) << 8 | uint32_t{m_videoReset} << 28 |
                         uint32_t{m_read} << 30 | uint32_t{m_write} << 31;
  return qv::cam::WriteExtensionRegister(*this, grabber, REG_PORT_BYTE, value);
}

uint32_t QvVideoControllerExtension::Load(QvGrabber& grabber) {
  uint32_t value = 0;
  if (uint32_t r = qv::cam::ReadExtensionRegister(*this, grabber, REG_PORT_BYTE, value)) return r;
  // The cast keeps the low eight bits, which are the data byte.
  m_data = static_cast<uint8_t>(value);
  m_address = static_cast<uint8_t>((value >> 8) & 0x3);
  m_videoReset = Bit(value, 28);
  m_read = Bit(value, 30);
  m_write = Bit(value, 31);
  return QV_RESULT_OK;
}

uint32_t QvVideoControllerExtension::SetData(uint8_t data) {
  m_data = data;
  return QV_RESULT_OK;
}

uint32_t QvVideoControllerExtension::GetData(uint8_t& data) const {
  data = m_data;
  return QV_RESULT_OK;
}

uint32_t QvVideoControllerExtension::SetAddress(uint8_t address) {
  // Refusing here matters because Save masks to two bits: 4 would otherwise go out as address 0.
  if (address > 3) return QV_RESULT_INVALID_ARGUMENT;
  m_address = address;
  return QV_RESULT_OK;
}

uint32_t QvVideoControllerExtension::GetAddress(uint8_t& address) const {
  address = m_address;
  return QV_RESULT_OK;
}

#define QV_FLAG(Set, Get, field)                                \
  uint32_t QvVideoControllerExtension::Set(bool value) {        \
    field = value;                                              \
    return QV_RESULT_OK;                                        \
  }                                                             \
  uint32_t QvVideoControllerExtension::Get(bool& value) const { \
    value = field;                                              \
    return QV_RESULT_OK;                                        \
  }

QV_FLAG(SetVideoReset, GetVideoReset, m_videoReset)
QV_FLAG(SetRead, GetRead, m_read)
QV_FLAG(SetWrite, GetWrite, m_write)

#undef QV_FLAG
