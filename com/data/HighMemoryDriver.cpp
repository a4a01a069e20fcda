/*
 * Keeps one process-wide opener behind a mutex and opens the device through it.
 */
#include "HighMemoryDriver.h"

#include <mutex>

namespace {

std::mutex& OpenerMutex() {
  static std::mutex mutex;
  return mutex;
}
HighMemoryOpener& Opener() {
  static HighMemoryOpener opener;
  return opener;
}

}  // namespace

void SetHighMemoryOpener(HighMemoryOpener opener) {
  std::lock_guard<std::mutex> lock(OpenerMutex());
  Opener() = std::move(opener);
}

std::shared_ptr<DriverDevice> OpenHighMemoryDevice() {
  // A copy is called after unlocking, so an opener may itself set another.
  HighMemoryOpener opener;
  {
    std::lock_guard<std::mutex> lock(OpenerMutex());
    opener = Opener();
  }
  return opener ? opener() : nullptr;
}
