#pragma once

// A counting semaphore: a successful wait takes one count, Release adds
// counts up to the maximum (a release beyond it fails and adds nothing).
// Named semaphores are known by their name within the process.

#include <cstdint>
#include <string>

#include "QvExport.h"
#include "QvSynchro.h"

class QV_EXPORT QvSemaphore : public QvSynchro {
 public:
  // The maximum must be 1 to 2147483647 and the initial count not above it.
  QvSemaphore(uint32_t initialCount, uint32_t maximumCount);
  // Creates the named semaphore, or opens it when it exists.
  QvSemaphore(const std::string& name, uint32_t initialCount, uint32_t maximumCount);
  // Opens an existing named semaphore.
  explicit QvSemaphore(const std::string& name);
  ~QvSemaphore() override;

  virtual uint32_t Release(uint32_t count);
};
