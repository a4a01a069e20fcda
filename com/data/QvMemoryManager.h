#pragma once

#include <cstdint>

#include "QvExport.h"

struct DriverSharedMemory;

// Where a QvBuffer gets the memory of its image slots. A buffer acquires a
// block of the slot size, locks it for writing before a reception, unlocks it
// (with the record) when the write ended, locks it for reading (with the
// record) before a reader sees it, unlocks it when the reader releases it and
// releases it before the next acquire and when the slot goes away; it flushes
// a manager when it switches to it. Results are QV_RESULT_* codes, 0 on
// success. The default Lock and Unlock leave the block as it is.
class QV_EXPORT QvMemoryManager {
 public:
  virtual ~QvMemoryManager();
  virtual uint32_t Acquire(uint8_t*& block, uint32_t size) = 0;
  virtual uint32_t Release(uint8_t* block, uint32_t size) = 0;
  virtual uint32_t Flush() = 0;
  virtual uint32_t Lock(uint8_t*& block, bool write, DriverSharedMemory* record);
  virtual uint32_t Unlock(uint8_t*& block, bool write, const DriverSharedMemory* record);
};
