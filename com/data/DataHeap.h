#pragma once

#include <cstddef>

namespace qv::data {

// The C heap, shared by the class allocation operators of the image data
// classes, so that one library may delete what another created.
void* HeapAllocate(std::size_t size);
void HeapFree(void* pointer) noexcept;

}  // namespace qv::data
