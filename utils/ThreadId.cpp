#include "ThreadId.h"

#include <unistd.h>

namespace qv::utils {

uint32_t CurrentThreadId() {
  thread_local const uint32_t id __attribute__((tls_model("initial-exec"))) =  // as in SyncObject.cpp
      static_cast<uint32_t>(gettid());
  return id;
}

}  // namespace qv::utils
