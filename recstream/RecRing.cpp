#include "RecRing.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

bool RecRing::Allocate(size_t size, size_t alignment) {
  Release();
  long page = ::sysconf(_SC_PAGESIZE);
  size_t align = std::max<size_t>(alignment, page > 0 ? static_cast<size_t>(page) : 4096);
  size_t rounded = (size + align - 1) / align * align;
  void* p = std::aligned_alloc(align, rounded);
  if (p == nullptr) {
    return false;
  }
  data_ = static_cast<uint8_t*>(p);
  size_ = size;
  allocated_ = rounded;
  // Keeping the ring resident is best effort: without the privilege and
  // above the memory-lock limit the ring stays pageable.
  locked_ = ::mlock(data_, rounded) == 0;
  callerOwned_ = false;
  return true;
}

void RecRing::UseCallerMemory(void* memory, size_t size) {
  Release();
  data_ = static_cast<uint8_t*>(memory);
  size_ = size;
  callerOwned_ = true;
}

void RecRing::Release() {
  if (data_ != nullptr && !callerOwned_) {
    if (locked_) {
      ::munlock(data_, allocated_);
    }
    std::free(data_);
  }
  data_ = nullptr;
  size_ = 0;
  allocated_ = 0;
  locked_ = false;
  callerOwned_ = false;
}
