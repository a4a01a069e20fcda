/*
 * Adds a readable owner and entry count to a recursive mutex, both written only while it is held.
 */
#include "QvGate.h"

#include "ThreadId.h"

QvGate::QvGate() : m_section(std::make_unique<std::recursive_mutex>()), m_owner(0), m_lockCount(0) {}

QvGate::~QvGate() = default;

void QvGate::Enter() {
  m_section->lock();
  m_owner.store(qv::utils::CurrentThreadId(), std::memory_order_relaxed);
  m_lockCount.fetch_add(1, std::memory_order_relaxed);
}

void QvGate::Leave() {
  // fetch_sub returns the earlier count: after two entries the first Leave sees 2 and keeps the
  // owner, the second sees 1 and clears it, before unlocking lets another thread write its own.
  if (m_lockCount.fetch_sub(1, std::memory_order_relaxed) == 1) {
    m_owner.store(0, std::memory_order_relaxed);
  }
  m_section->unlock();
}

uint32_t QvGate::GetOwner() const { return m_owner.load(std::memory_order_relaxed); }

unsigned int QvGate::GetLockCount() const { return m_lockCount.load(std::memory_order_relaxed); }
