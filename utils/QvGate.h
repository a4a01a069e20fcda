#pragma once

// A re-entrant in-process lock. Objects used from several threads enter their
// gate at the start of each public operation and leave it on every way out;
// the owner may enter again (nested public calls) and leaves once per Enter.
// Owner and lock count can be read without entering.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "QvExport.h"

class QV_EXPORT QvGate {
 public:
  QvGate();
  ~QvGate();
  QvGate(const QvGate&) = delete;
  QvGate& operator=(const QvGate&) = delete;

  // Blocks until the calling thread holds the gate, then counts the entry.
  void Enter();
  // Ends one entry of the owner; the gate is free after the last one.
  void Leave();

  // System id of the owning thread, 0 when the gate is free.
  uint32_t GetOwner() const;
  unsigned int GetLockCount() const;

 private:
  std::unique_ptr<std::recursive_mutex> m_section;
  std::atomic<uint32_t> m_owner;
  std::atomic<unsigned int> m_lockCount;
};
