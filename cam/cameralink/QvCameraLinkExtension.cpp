/*
 * Keeps an editable copy of the Camera Link control register and moves it to and from the grabber
 * as one 32-bit word. Setters change the copy alone, so a new value reaches the device at the next
 * Save, while Load replaces the fields with what the register holds. To change one signal and keep
 * the others as the device has them, call Load, set the field, then Save. The clock presence goes
 * one way: it is read from the register and not written back.
 */
#include "QvCameraLinkExtension.h"

#include "ExtensionRegister.h"
#include "QvGrabber.h"
#include "QvResultCode.h"

using qv::cam::Bit;

namespace {

constexpr const char* kSource = "QvCameraLinkExtension";
constexpr uint32_t REG_CAMERA_LINK_CONTROL = 0x60;

}  // namespace

QvCameraLinkExtension::QvCameraLinkExtension() : QvExtension("Camera Link Extension") {}

QvCameraLinkExtension::~QvCameraLinkExtension() = default;

// The masks keep each select inside its own three bits: a line valid select of 5 gives 5 << 10 =
// 0x1400 and a frame valid select of 5 gives 5 << 13 = 0xA000, which do not overlap.
uint32_t QvCameraLinkExtension::Save(QvGrabber& grabber) const {
  // The clock-detection bits and every bit without a field are written as 0.
  const uint32_t value = uint32_t{m_serialSelectFunction & 1u} | (m_lineValidFunctionSelect & 0x7u) << 10 |
                         (m_frameValidFunctionSelect & 0x7u) << 13 | uint32_t{m_dataValidEnabled} << 16 |
                         uint32_t{m_gpioOutputEnabled} << 19 | uint32_t{m_dataValidPolarity} << 20 |
                         uint32_t{m_lineValidPolarity} << 21 | uint32_t{m_frameValidPolarity} << 22 |
                         uint32_t{m_lineValidEdgeSensitive} << 25 | uint32_t{m_frameValidEdgeSensitive} << 26;
  return qv::cam::WriteExtensionRegister(*this, grabber, REG_CAMERA_LINK_CONTROL, value);
}

uint32_t QvCameraLinkExtension::Load(QvGrabber& grabber) {
  uint32_t value = 0;
  // A failed read returns before any field is touched, so the earlier settings stay.
  if (uint32_t r = qv::cam::ReadExtensionRegister(*this, grabber, REG_CAMERA_LINK_CONTROL, value)) return r;
  m_serialSelectFunction = Bit(value, 0) ? SERIAL_SELECT_UART0 : SERIAL_SELECT_UNUSED;
  m_lineValidFunctionSelect = static_cast<uint8_t>((value >> 10) & 0x7);
  m_frameValidFunctionSelect = static_cast<uint8_t>((value >> 13) & 0x7);
  m_dataValidEnabled = Bit(value, 16);
  m_gpioOutputEnabled = Bit(value, 19);
  m_dataValidPolarity = Bit(value, 20);
  m_lineValidPolarity = Bit(value, 21);
  m_frameValidPolarity = Bit(value, 22);
  m_lineValidEdgeSensitive = Bit(value, 25);
  m_frameValidEdgeSensitive = Bit(value, 26);
  // Either bit counts as a running clock: 0x40000000 and 0x80000000 both give true.
  m_clockPresence = Bit(value, 30) || Bit(value, 31);
  return QV_RESULT_OK;
}

// Defines a setter that stores its flag without a check, and the matching getter; neither touches
// the device.
#define QV_FLAG(Set, Get, field)                           \
  uint32_t QvCameraLinkExtension::Set(bool value) {        \
    field = value;                                         \
    return QV_RESULT_OK;                                   \
  }                                                        \
  uint32_t QvCameraLinkExtension::Get(bool& value) const { \
    value = field;                                         \
    return QV_RESULT_OK;                                   \
  }

QV_FLAG(SetDataValidEnabled, GetDataValidEnabled, m_dataValidEnabled)
QV_FLAG(SetDataValidPolarity, GetDataValidPolarity, m_dataValidPolarity)
QV_FLAG(SetLineValidPolarity, GetLineValidPolarity, m_lineValidPolarity)
QV_FLAG(SetFrameValidPolarity, GetFrameValidPolarity, m_frameValidPolarity)
QV_FLAG(SetLineValidEdgeSensitive, GetLineValidEdgeSensitive, m_lineValidEdgeSensitive)
QV_FLAG(SetFrameValidEdgeSensitive, GetFrameValidEdgeSensitive, m_frameValidEdgeSensitive)
QV_FLAG(SetGPIOOutputEnabled, GetGPIOOutputEnabled, m_gpioOutputEnabled)

#undef QV_FLAG

uint32_t QvCameraLinkExtension::SetSerialSelectFunction(const SerialSelectFunction& function) {
  // A cast can bring any 32-bit number in through the enum, so the value is tested before it is
  // stored.
  if (function != SERIAL_SELECT_UNUSED && function != SERIAL_SELECT_UART0) {
    return SetErrorInfo("Invalid SerialSelection Function", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  }
  m_serialSelectFunction = function;
  return QV_RESULT_OK;
}

uint32_t QvCameraLinkExtension::GetSerialSelectFunction(SerialSelectFunction& function) const {
  function = m_serialSelectFunction;
  return QV_RESULT_OK;
}

uint32_t QvCameraLinkExtension::SetFrameValidFunctionSelect(uint8_t function) {
  // Refusing before the store keeps the earlier select. The limit holds for this setter; Load
  // takes whatever the three register bits say, 6 and 7 included.
  if (function > 5)
    return SetErrorInfo("Invalid Frame Valid Function", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  m_frameValidFunctionSelect = function;
  return QV_RESULT_OK;
}

uint32_t QvCameraLinkExtension::GetFrameValidFunctionSelect(uint8_t& function) const {
  function = m_frameValidFunctionSelect;
  return QV_RESULT_OK;
}

uint32_t QvCameraLinkExtension::SetLineValidFunctionSelect(uint8_t function) {
  if (function > 5)
    return SetErrorInfo("Invalid Line Valid Function", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  m_lineValidFunctionSelect = function;
  return QV_RESULT_OK;
}

uint32_t QvCameraLinkExtension::GetLineValidFunctionSelect(uint8_t& function) const {
  function = m_lineValidFunctionSelect;
  return QV_RESULT_OK;
}

// Works on a const object because the stored presence is mutable. A fresh read takes the clock
// bits alone, so settings not yet saved survive the query; if the read fails, both `present` and
// the stored presence keep their values.
uint32_t QvCameraLinkExtension::GetClockPresence(bool& present, QvGrabber* grabber) const {
  if (grabber) {
    uint32_t value = 0;
    if (uint32_t r = qv::cam::ReadExtensionRegister(*this, *grabber, REG_CAMERA_LINK_CONTROL, value)) return r;
    m_clockPresence = Bit(value, 30) || Bit(value, 31);
  }
  present = m_clockPresence;
  return QV_RESULT_OK;
}

// Hands out the register word and leaves the fields as they are. The connection is tested first,
// so an unconnected grabber gives a state error with its own message instead of the result of a
// register access.
uint32_t QvCameraLinkExtension::GetValue(uint32_t& value, QvGrabber& grabber) const {
  if (!grabber.IsConnected()) {
    return SetErrorInfo("Grabber is not connected", QV_RESULT_STATE_ERROR, kSource, __LINE__, 0);
  }
  return qv::cam::ReadExtensionRegister(*this, grabber, REG_CAMERA_LINK_CONTROL, value);
}
