#pragma once

// What the device keeps per serial port while its links are open: index 0
// for the first UART, 1 for the second, 2 for the USRT. The UART records use
// `words` and `transmitterReady`, the USRT record the rest.

#include <cstdint>
#include <mutex>

#include "AnswerQueue.h"
#include "QvEvent.h"
#include "QvResultEvent.h"

struct SerialPortRecord {
  SerialPortRecord();
  ~SerialPortRecord();
  SerialPortRecord(const SerialPortRecord&) = delete;
  SerialPortRecord& operator=(const SerialPortRecord&) = delete;

  // UART receive words from interrupt packets (and, when polling, those read
  // while waiting for the transmitter).
  AnswerQueue<uint32_t> words;
  // USRT received bytes.
  AnswerQueue<uint8_t> bytes;
  // The UART may take the next byte (automatic reset, created signalled).
  QvEvent transmitterReady;
  // The USRT transfer in progress has ended, with its result (automatic
  // reset, created unsignalled).
  QvResultEvent transferDone;

  // The USRT transfer in progress, shared by the sending thread and the
  // interrupt link's thread: the next byte still to be sent (null when
  // none), the count still to be sent, and the request id of the last data
  // command the device acknowledged. `transferLock` guards the three and is
  // held across each chunk's send and answer, so that a continuation never
  // overtakes the acknowledge of the chunk before it.
  const uint8_t* pendingData = nullptr;
  uint32_t pendingCount = 0;
  uint16_t lastRequestId = 0;
  std::mutex transferLock;
};
