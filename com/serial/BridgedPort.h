#pragma once

// The device serial port that a COM-port bridge moves bytes to and from: the
// three port operations its threads use, bound to one port of one device. The
// device hands its bridge threads one of these; they never see the device.

#include <cstdint>

class BridgedPort {
 public:
  virtual ~BridgedPort() = default;

  // The number of elements waiting in the port's answer queue (a count, not
  // a code).
  virtual uint32_t GetAnswerQueueSize() = 0;
  // Receives up to *size bytes into `data`; *size becomes the count received.
  virtual uint32_t ReceiveAnswer(void* data, unsigned int* size) = 0;
  virtual uint32_t SendCommand(const void* data, unsigned int size) = 0;
};
