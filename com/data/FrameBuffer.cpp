/*
 * Sets up an image slot and, when it is destroyed, returns its memory to the manager only if
 * memoryHeld is set.
 */
#include "FrameBuffer.h"

#include "QvMemoryManager.h"

FrameBuffer::FrameBuffer(uint32_t size_, QvMemoryManager* manager_, uint32_t handle_)
    : size(size_), manager(manager_), completionEvent(true, false), handle(handle_) {}

FrameBuffer::~FrameBuffer() {
  if (memoryHeld) manager->Release(data, size);
}
