#pragma once

// A test writer of an image buffer queue: each image as a grabbing thread
// leaves it, with its id, status word and timestamp.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "DriverSharedMemory.h"
#include "QvImageBuffer.h"
#include "QvResultEvent.h"

inline void WriteImage(QvImageBuffer& buffer, const std::vector<uint8_t>& pixels, uint32_t id, uint32_t status = 0,
                       uint32_t timestamp = 0) {
  void* data = nullptr;
  QvResultEvent* event = nullptr;
  uint32_t handle = 0;
  ASSERT_EQ(buffer.LockForWrite(&data, &event, &handle, 0, nullptr), 0u);
  std::memcpy(data, pixels.data(), std::min<size_t>(pixels.size(), buffer.GetCapacity()));
  DriverSharedMemory* record = buffer.GetSharedMemory(handle);
  ASSERT_NE(record, nullptr);
  record->imageId = id;
  record->imageStatus = status;
  record->timestamp = timestamp;
  buffer.SetWriteSize(handle, static_cast<uint32_t>(pixels.size()));
  buffer.SignalWriteEnd(handle);
  // The write ends as a grab's does: the image is queued.
  buffer.Wait();
}
