/*
 * Holds the sensor board's control lines as separate fields and packs them into one register word
 * for the grabber. The setters check and store without device access; Save then writes all fields
 * together, and Load overwrites them all from the register. Since a Save carries every field, an
 * object that was not loaded first also sends its defaults for the lines the caller did not set.
 */
#include "QvVelmoraSC3000Extension.h"

#include "ExtensionRegister.h"
#include "QvResultCode.h"

using qv::cam::Bit;

namespace {

constexpr const char* kSource = "QvVelmoraSC3000Extension";
constexpr uint32_t REG_SC3000_CONTROL = 0x6C;

}  // namespace

QvVelmoraSC3000Extension::QvVelmoraSC3000Extension() : QvExtension("Velmora SC3000 Extension") {}

QvVelmoraSC3000Extension::~QvVelmoraSC3000Extension() = default;

// Alignment LED 1, illumination 5 and strobed (3) give 0x1 | 0x50 | 0x180 = 0x1D1; the three flags
// sit far above, in bits 29 to 31.
uint32_t QvVelmoraSC3000Extension::Save(QvGrabber& grabber) const {
  const uint32_t value = (m_alignLEDFunction & 0x3u) | (m_ledIllumination & 0x7u) << 4 |
                         (m_ledIlluminationFunction & 0x3u) << 7 | uint32_t{m_clockForceOn} << 29 |
                         uint32_t{m_powerDown} << 30 | uint32_t{m_reset} << 31;
  return qv::cam::WriteExtensionRegister(*this, grabber, REG_SC3000_CONTROL, value);
}

uint32_t QvVelmoraSC3000Extension::Load(QvGrabber& grabber) {
  uint32_t value = 0;
  // On a failed read the fields keep their earlier values.
  if (uint32_t r = qv::cam::ReadExtensionRegister(*this, grabber, REG_SC3000_CONTROL, value)) return r;
  m_alignLEDFunction = static_cast<AlignLEDFunction>(value & 0x3);
  m_ledIllumination = static_cast<uint8_t>((value >> 4) & 0x7);
  // The two bits are taken as they come, so a register holding 1 here yields a value that the
  // setter would refuse.
  m_ledIlluminationFunction = static_cast<LEDIlluminationFunction>((value >> 7) & 0x3);
  m_clockForceOn = Bit(value, 29);
  m_powerDown = Bit(value, 30);
  m_reset = Bit(value, 31);
  return QV_RESULT_OK;
}

uint32_t QvVelmoraSC3000Extension::SetAlignLEDFunction(const AlignLEDFunction& function) {
  // The enum is unsigned and its values run from 0 to 3 without a gap, so one upper bound is
  // enough.
  if (function > ALIGN_LED_FAST_BLINK) {
    return SetErrorInfo("Invalid LED Alignment Function", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  }
  m_alignLEDFunction = function;
  return QV_RESULT_OK;
}

uint32_t QvVelmoraSC3000Extension::GetAlignLEDFunction(AlignLEDFunction& function) const {
  function = m_alignLEDFunction;
  return QV_RESULT_OK;
}

uint32_t QvVelmoraSC3000Extension::SetLEDIllumination(uint8_t illumination) {
  if (illumination > 7) {
    return SetErrorInfo("Invalid LED Illumination value", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  }
  m_ledIllumination = illumination;
  return QV_RESULT_OK;
}

uint32_t QvVelmoraSC3000Extension::GetLEDIllumination(uint8_t& illumination) const {
  illumination = m_ledIllumination;
  return QV_RESULT_OK;
}

uint32_t QvVelmoraSC3000Extension::SetLEDIlluminationFunction(const LEDIlluminationFunction& function) {
  // The allowed values have a gap at 1, so each is compared by itself; an upper bound would let 1
  // through.
  if (function != LED_ILLUMINATION_OFF && function != LED_ILLUMINATION_CONTINUOUS &&
      function != LED_ILLUMINATION_STROBED) {
    return SetErrorInfo("Invalid LED Illumination Function", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  }
  m_ledIlluminationFunction = function;
  return QV_RESULT_OK;
}

uint32_t QvVelmoraSC3000Extension::GetLEDIlluminationFunction(LEDIlluminationFunction& function) const {
  function = m_ledIlluminationFunction;
  return QV_RESULT_OK;
}

// Each use defines an unchecked setter and its getter. The flag stays set over later Saves until
// it is set to false or a Load replaces it.
#define QV_FLAG(Set, Get, field)                              \
  uint32_t QvVelmoraSC3000Extension::Set(bool value) {        \
    field = value;                                            \
    return QV_RESULT_OK;                                      \
  }                                                           \
  uint32_t QvVelmoraSC3000Extension::Get(bool& value) const { \
    value = field;                                            \
    return QV_RESULT_OK;                                      \
  }

QV_FLAG(SetClockForceOn, GetClockForceOn, m_clockForceOn)
QV_FLAG(SetPowerDown, GetPowerDown, m_powerDown)
QV_FLAG(SetReset, GetReset, m_reset)

#undef QV_FLAG
