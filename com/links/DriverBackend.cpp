/*
 * Keeps one process-wide back-end behind a mutex and creates the default on first use. Callers get
 * a shared pointer, so a back-end replaced meanwhile lives on until they release it.
 */
#include "DriverBackend.h"

#include <mutex>

namespace {

// There is no interface driver on this platform.
class NoDriverBackend : public DriverBackend {
 public:
  std::shared_ptr<DriverDevice> Open(uint32_t, bool, uint32_t& systemError) override {
    systemError = 2;  // the file is not found
    return nullptr;
  }
};

std::mutex& BackendMutex() {
  static std::mutex m;
  return m;
}

// Call only with BackendMutex held; the pointer itself has no other protection.
std::shared_ptr<DriverBackend>& Installed() {
  static std::shared_ptr<DriverBackend> backend;
  return backend;
}

}  // namespace

std::shared_ptr<DriverBackend> GetDriverBackend() {
  std::lock_guard<std::mutex> lock(BackendMutex());
  if (!Installed()) Installed() = std::make_shared<NoDriverBackend>();
  return Installed();
}

void SetDriverBackend(std::shared_ptr<DriverBackend> backend) {
  std::lock_guard<std::mutex> lock(BackendMutex());
  Installed() = std::move(backend);
}
