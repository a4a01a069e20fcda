#pragma once

// The Camera Link control signals of the interface, kept field by field:
// which signals the interface acquires with, their polarities and edge
// sensitivity, the serial select and GPIO output enable, and the camera clock
// presence of the last read. They live in the interface's Camera Link control
// register (0x60). No lock: its owner uses it from one thread at a time.

#include <cstdint>

#include "QvExport.h"
#include "QvExtension.h"

class QV_EXPORT QvCameraLinkExtension : public QvExtension {
 public:
  enum SerialSelectFunction : uint32_t { SERIAL_SELECT_UNUSED = 0, SERIAL_SELECT_UART0 = 1 };

  // Every flag false, both function selects 0, serial select UART0.
  QvCameraLinkExtension();
  ~QvCameraLinkExtension() override;

  uint32_t Load(QvGrabber& grabber) override;
  uint32_t Save(QvGrabber& grabber) const override;

  virtual uint32_t SetDataValidEnabled(bool enabled);
  virtual uint32_t GetDataValidEnabled(bool& enabled) const;
  // 0 and 1 only.
  virtual uint32_t SetSerialSelectFunction(const SerialSelectFunction& function);
  virtual uint32_t GetSerialSelectFunction(SerialSelectFunction& function) const;
  // A true polarity means active low.
  virtual uint32_t SetDataValidPolarity(bool low);
  virtual uint32_t GetDataValidPolarity(bool& low) const;
  virtual uint32_t SetLineValidPolarity(bool low);
  virtual uint32_t GetLineValidPolarity(bool& low) const;
  virtual uint32_t SetFrameValidPolarity(bool low);
  virtual uint32_t GetFrameValidPolarity(bool& low) const;
  // True: edge sensitive; false: level sensitive.
  virtual uint32_t SetLineValidEdgeSensitive(bool edge);
  virtual uint32_t GetLineValidEdgeSensitive(bool& edge) const;
  virtual uint32_t SetFrameValidEdgeSensitive(bool edge);
  virtual uint32_t GetFrameValidEdgeSensitive(bool& edge) const;
  // With a null grabber the presence of the last read; with a grabber a
  // fresh read of the register first.
  virtual uint32_t GetClockPresence(bool& present, QvGrabber* grabber) const;
  // 0 to 5 only.
  virtual uint32_t SetFrameValidFunctionSelect(uint8_t function);
  virtual uint32_t GetFrameValidFunctionSelect(uint8_t& function) const;
  virtual uint32_t SetLineValidFunctionSelect(uint8_t function);
  virtual uint32_t GetLineValidFunctionSelect(uint8_t& function) const;
  virtual uint32_t SetGPIOOutputEnabled(bool enabled);
  virtual uint32_t GetGPIOOutputEnabled(bool& enabled) const;
  // The register's raw content; 28 when the grabber is not connected.
  virtual uint32_t GetValue(uint32_t& value, QvGrabber& grabber) const;

 private:
  bool m_dataValidPolarity = false;
  bool m_lineValidPolarity = false;
  bool m_frameValidPolarity = false;
  bool m_dataValidEnabled = false;
  bool m_lineValidEdgeSensitive = false;
  bool m_frameValidEdgeSensitive = false;
  mutable bool m_clockPresence = false;
  uint8_t m_frameValidFunctionSelect = 0;
  uint8_t m_lineValidFunctionSelect = 0;
  bool m_gpioOutputEnabled = false;
  SerialSelectFunction m_serialSelectFunction = SERIAL_SELECT_UART0;
};
