#pragma once

// The control lines of a board with a Velmora SC3000 sensor (alignment LED,
// illumination LEDs, clock, power down, reset) in the interface's register
// 0x6C, kept field by field. No lock: its owner uses it from one thread at a
// time.

#include <cstdint>

#include "QvExport.h"
#include "QvExtension.h"

class QV_EXPORT QvVelmoraSC3000Extension : public QvExtension {
 public:
  enum AlignLEDFunction : uint32_t {
    ALIGN_LED_OFF = 0,
    ALIGN_LED_ON = 1,
    ALIGN_LED_SLOW_BLINK = 2,
    ALIGN_LED_FAST_BLINK = 3,
  };
  enum LEDIlluminationFunction : uint32_t {
    LED_ILLUMINATION_OFF = 0,
    LED_ILLUMINATION_CONTINUOUS = 2,
    LED_ILLUMINATION_STROBED = 3,
  };

  QvVelmoraSC3000Extension();
  ~QvVelmoraSC3000Extension() override;

  uint32_t Load(QvGrabber& grabber) override;
  uint32_t Save(QvGrabber& grabber) const override;

  // 0 to 3.
  virtual uint32_t SetAlignLEDFunction(const AlignLEDFunction& function);
  virtual uint32_t GetAlignLEDFunction(AlignLEDFunction& function) const;
  // 0 to 7.
  virtual uint32_t SetLEDIllumination(uint8_t illumination);
  virtual uint32_t GetLEDIllumination(uint8_t& illumination) const;
  // 0, 2 or 3.
  virtual uint32_t SetLEDIlluminationFunction(const LEDIlluminationFunction& function);
  virtual uint32_t GetLEDIlluminationFunction(LEDIlluminationFunction& function) const;
  virtual uint32_t SetClockForceOn(bool on);
  virtual uint32_t GetClockForceOn(bool& on) const;
  virtual uint32_t SetPowerDown(bool down);
  virtual uint32_t GetPowerDown(bool& down) const;
  virtual uint32_t SetReset(bool reset);
  virtual uint32_t GetReset(bool& reset) const;

 private:
  AlignLEDFunction m_alignLEDFunction = ALIGN_LED_OFF;
  uint8_t m_ledIllumination = 0;
  LEDIlluminationFunction m_ledIlluminationFunction = LED_ILLUMINATION_OFF;
  bool m_clockForceOn = false;
  bool m_powerDown = false;
  bool m_reset = false;
};
