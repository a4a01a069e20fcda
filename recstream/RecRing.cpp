#include "RecRing.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {
constexpr size_t kHugePage = 2 * 1024 * 1024;
}

bool RecRing::Allocate(size_t size, size_t alignment) {
  Release();
  long page = ::sysconf(_SC_PAGESIZE);
  size_t align = std::max<size_t>(alignment, page > 0 ? static_cast<size_t>(page) : 4096);
  // A large ring lies on huge pages where the system offers them: the disk
  // writes then pin a few large pages instead of many small ones.
  if (size >= kHugePage) {
    align = std::max(align, kHugePage);
  }
  const size_t rounded = (std::max<size_t>(size, 1) + align - 1) / align * align;
  const size_t span = rounded + align;
  void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    return false;
  }
  const uintptr_t base = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t start = (base + align - 1) / align * align;
  if (start > base) {
    ::munmap(mapped, start - base);
  }
  if (base + span > start + rounded) {
    ::munmap(reinterpret_cast<void*>(start + rounded), base + span - (start + rounded));
  }
  data_ = reinterpret_cast<uint8_t*>(start);
  size_ = size;
  allocated_ = rounded;
  if (size >= kHugePage) {
    ::madvise(data_, rounded, MADV_HUGEPAGE);
  }
  // Keeping the ring resident is best effort: without the privilege and
  // above the memory-lock limit the ring stays pageable. The pages are
  // locked as they come, not faulted in here: making 100 MiB of fresh pages
  // present (the kernel zeroes each, and on huge pages may first compact
  // memory to find them) takes from milliseconds to seconds, which would
  // hold up the open and with it a recording's first frame.
  locked_ = ::mlock2(data_, rounded, MLOCK_ONFAULT) == 0;
  callerOwned_ = false;
  return true;
}

void RecRing::UseCallerMemory(void* memory, size_t size) {
  Release();
  data_ = static_cast<uint8_t*>(memory);
  size_ = size;
  callerOwned_ = true;
}

bool RecRing::Prepare(size_t offset, size_t length) {
  if (data_ == nullptr || callerOwned_ || offset >= allocated_) return true;
  length = std::min(length, allocated_ - offset);
  return ::madvise(data_ + offset, length, MADV_POPULATE_WRITE) == 0;
}

size_t RecRing::ResidentBytes() const {
  if (data_ == nullptr) return 0;
  const long page = ::sysconf(_SC_PAGESIZE);
  const size_t pageSize = page > 0 ? static_cast<size_t>(page) : 4096;
  std::vector<unsigned char> present((allocated_ + pageSize - 1) / pageSize);
  if (::mincore(data_, allocated_, present.data()) != 0) return 0;
  size_t resident = 0;
  for (unsigned char p : present) resident += (p & 1) != 0 ? pageSize : 0;
  return std::min(resident, size_);
}

void RecRing::Release() {
  if (data_ != nullptr && !callerOwned_) {
    if (locked_) {
      ::munlock(data_, allocated_);
    }
    ::munmap(data_, allocated_);
  }
  data_ = nullptr;
  size_ = 0;
  allocated_ = 0;
  locked_ = false;
  callerOwned_ = false;
}
