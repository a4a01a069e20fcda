#pragma once

#include <cstdint>
#include <deque>
#include <utility>

#include "QvExport.h"
#include "QvGate.h"
#include "QvMemoryManager.h"

// Plain heap blocks with a small cache of released blocks (oldest first), so
// that a buffer that releases and re-acquires its slots' memory for every image
// rarely reaches the heap.
class QV_EXPORT QvSimpleMemoryManager : public QvMemoryManager {
 public:
  explicit QvSimpleMemoryManager(uint32_t cacheLimit = 4);
  ~QvSimpleMemoryManager() override;
  QvSimpleMemoryManager(const QvSimpleMemoryManager&) = delete;
  QvSimpleMemoryManager& operator=(const QvSimpleMemoryManager&) = delete;

  uint32_t Acquire(uint8_t*& block, uint32_t size) override;
  uint32_t Release(uint8_t* block, uint32_t size) override;
  uint32_t Flush() override;

  uint32_t GetCachedCount() const;

 private:
  mutable QvGate m_gate;
  uint32_t m_cacheLimit;
  std::deque<std::pair<uint8_t*, uint32_t>> m_cache;
};
