#pragma once

#include <cstdint>

#include "DriverSharedMemory.h"
#include "QvResultEvent.h"

class QvMemoryManager;

// One image slot of a QvBuffer: its memory (a block of the manager it was made
// with; for the high-memory manager a block number until Lock maps it), the
// image's record and the completion event (manual reset, not signalled).
class FrameBuffer {
 public:
  FrameBuffer(uint32_t size, QvMemoryManager* manager, uint32_t handle);
  virtual ~FrameBuffer();
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  virtual void SetSize(uint32_t size) { StoreRecordSize(record, size); }

  uint32_t size;
  uint8_t* data = nullptr;
  bool memoryHeld = false;
  DriverSharedMemory record{};
  QvMemoryManager* manager;
  QvResultEvent completionEvent;
  uint32_t handle;  // the slot's entry in its buffer's handle table
};
