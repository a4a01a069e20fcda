#pragma once

#include <cstddef>
#include <cstdint>

// The ring memory of an open file: either a block of its own (fresh, zeroed
// pages, aligned and locked in memory where the process may lock it), or the
// caller's memory, which is used as it is and never freed.
class RecRing {
 public:
  RecRing() = default;
  ~RecRing() { Release(); }
  RecRing(const RecRing&) = delete;
  RecRing& operator=(const RecRing&) = delete;

  // Allocates size bytes aligned to alignment (a power of two, at least the
  // page size is used). False when there is no memory.
  bool Allocate(size_t size, size_t alignment);
  void UseCallerMemory(void* memory, size_t size);
  void Release();

  uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  bool Locked() const { return locked_; }
  bool CallerOwned() const { return callerOwned_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t allocated_ = 0;
  bool locked_ = false;
  bool callerOwned_ = false;
};
