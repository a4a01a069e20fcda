#pragma once

#include <cstddef>
#include <cstdint>

// The ring memory of an open file: either a block of its own (fresh, zeroed
// pages, aligned, and locked in memory page by page as they are first
// touched where the process may lock it), or the caller's memory, which is
// used as it is and never freed. Allocating touches no page: the pages of a
// block of its own are made present by Prepare, slice by slice (the writer
// does it while it has nothing to write), or by the first write into them.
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
  // Makes the pages of [offset, offset + length) of a block of its own
  // present and writable without changing a byte (the kernel zeroes fresh
  // ones). False when the system cannot do that; the pages then come with
  // the first write into them.
  bool Prepare(size_t offset, size_t length);
  // Bytes of the block whose pages are present (for tests).
  size_t ResidentBytes() const;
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
