#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "QvExport.h"
#include "QvGate.h"
#include "QvMemoryManager.h"

class DriverDevice;
class QvBuffer;
struct DriverSharedMemory;

// Numbered blocks of memory that the high-memory driver reserves and maps on
// request. A block of this manager is its number (held in the byte pointer)
// until Lock turns it into the mapped address; Unlock turns it back. It can
// also rescue an image that the driver left in one of its blocks.
class QV_EXPORT QvHighMemoryManager : public QvMemoryManager {
 public:
  QvHighMemoryManager(uint32_t firstBlock, uint32_t lastBlock);
  ~QvHighMemoryManager() override;
  QvHighMemoryManager(const QvHighMemoryManager&) = delete;
  QvHighMemoryManager& operator=(const QvHighMemoryManager&) = delete;

  uint32_t Acquire(uint8_t*& block, uint32_t size) override;
  uint32_t Release(uint8_t* block, uint32_t size) override;
  uint32_t Flush() override;
  uint32_t Lock(uint8_t*& block, bool write, DriverSharedMemory* record) override;
  uint32_t Unlock(uint8_t*& block, bool write, const DriverSharedMemory* record) override;

  // Puts the driver's image of a block into the buffer (which must use this
  // manager): the result is the status of the record the driver returned.
  uint32_t Rescue(QvBuffer* buffer);

 private:
  uint32_t Request(uint32_t code, uint32_t block, uint32_t second, uint32_t third, void* output, uint32_t outputLength,
                   uint32_t* returned);

  mutable QvGate m_gate;
  std::shared_ptr<DriverDevice> m_device;
  uint32_t m_firstBlock;
  uint32_t m_lastBlock;
  uint32_t m_nextBlock;
  std::deque<uint32_t> m_released;
  std::map<uint8_t*, uint32_t> m_mapped;
  DriverSharedMemory* m_rescue = nullptr;
};
