/*
 * Serves blocks from malloc and keeps up to m_cacheLimit released ones for reuse, under one gate.
 */
#include "QvSimpleMemoryManager.h"

#include <cstdlib>

#include "QvGateHold.h"
#include "QvResultCode.h"

QvSimpleMemoryManager::QvSimpleMemoryManager(uint32_t cacheLimit) : m_cacheLimit(cacheLimit) {}

QvSimpleMemoryManager::~QvSimpleMemoryManager() { Flush(); }

uint32_t QvSimpleMemoryManager::Acquire(uint8_t*& block, uint32_t size) {
  if (size == 0) return QV_RESULT_INVALID_ARGUMENT;
  QvGateHold hold(m_gate);
  if (!m_cache.empty()) {
    auto [cached, cachedSize] = m_cache.front();
    m_cache.pop_front();
    // Only the oldest cached block is tried. A 100-byte block serves a request for 80; for 120 it
    // is freed and a new one allocated, so blocks of an outgrown size leave the cache one per
    // call.
    if (cachedSize >= size) {
      block = cached;
      return QV_RESULT_OK;
    }
    std::free(cached);
  }
  void* fresh = std::malloc(size);
  if (!fresh) return QV_RESULT_NOT_ENOUGH_MEMORY;
  block = static_cast<uint8_t*>(fresh);
  return QV_RESULT_OK;
}

uint32_t QvSimpleMemoryManager::Release(uint8_t* block, uint32_t size) {
  if (!block || size == 0) return QV_RESULT_INVALID_ARGUMENT;
  QvGateHold hold(m_gate);
  if (m_cache.size() < m_cacheLimit) {
    // The size is taken from the caller and decides later reuse, so it must not exceed what was
    // allocated.
    m_cache.emplace_back(block, size);
  } else {
    std::free(block);
  }
  return QV_RESULT_OK;
}

uint32_t QvSimpleMemoryManager::Flush() {
  QvGateHold hold(m_gate);
  for (auto& [block, size] : m_cache) std::free(block);
  m_cache.clear();
  return QV_RESULT_OK;
}

uint32_t QvSimpleMemoryManager::GetCachedCount() const {
  QvGateHold hold(m_gate);
  return static_cast<uint32_t>(m_cache.size());
}
