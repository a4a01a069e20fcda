#pragma once

// A mutex owned by one thread at a time, entered again by its owner (released
// once per successful wait). When the owning thread ends without releasing it,
// the next wait gets it and reports the abandonment (29 for a single wait,
// ABANDONNED_0 + index in a list). Named mutexes are known by their name
// within the process.

#include <cstdint>
#include <string>

#include "QvExport.h"
#include "QvSynchro.h"

class QV_EXPORT QvMutex : public QvSynchro {
 public:
  explicit QvMutex(bool initiallyOwned = false);
  // Creates the named mutex, or opens it when it exists (then it is not
  // owned, whatever `initiallyOwned` says).
  QvMutex(const std::string& name, bool initiallyOwned);
  // Opens an existing named mutex.
  explicit QvMutex(const std::string& name);
  // A name given as a literal is a name, not a flag.
  explicit QvMutex(const char* name) : QvMutex(std::string(name ? name : "")) {}
  ~QvMutex() override;

  virtual uint32_t Release();
  virtual uint32_t Enter();
  virtual uint32_t Leave();
};
