#pragma once

// An address/data port to a video controller with read, write and reset
// strobes, in the interface's byte-port register (0x68), kept field by field.
// No lock: its owner uses it from one thread at a time.

#include <cstdint>

#include "QvExport.h"
#include "QvExtension.h"

class QV_EXPORT QvVideoControllerExtension : public QvExtension {
 public:
  QvVideoControllerExtension();
  ~QvVideoControllerExtension() override;

  uint32_t Load(QvGrabber& grabber) override;
  uint32_t Save(QvGrabber& grabber) const override;

  virtual uint32_t SetData(uint8_t data);
  virtual uint32_t GetData(uint8_t& data) const;
  // 0 to 3; another value gives 18 and leaves the error record alone.
  virtual uint32_t SetAddress(uint8_t address);
  virtual uint32_t GetAddress(uint8_t& address) const;
  virtual uint32_t SetVideoReset(bool reset);
  virtual uint32_t GetVideoReset(bool& reset) const;
  virtual uint32_t SetRead(bool read);
  virtual uint32_t GetRead(bool& read) const;
  virtual uint32_t SetWrite(bool write);
  virtual uint32_t GetWrite(bool& write) const;

 private:
  uint8_t m_data = 0;
  uint8_t m_address = 0;
  bool m_videoReset = false;
  bool m_read = false;
  bool m_write = false;
};
