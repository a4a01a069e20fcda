/*
 * Wraps malloc and free: failure throws, and a request for zero bytes still gets a block of one.
 */
#include "DataHeap.h"

#include <cstdlib>
#include <new>

namespace qv::data {

void* HeapAllocate(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void HeapFree(void* pointer) noexcept { std::free(pointer); }

}  // namespace qv::data
