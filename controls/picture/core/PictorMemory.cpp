/*
 * Hands out zero-filled memory without throwing, as buffers or bare sample arrays, and asks one
 * shared seam first, so a refusal reaches callers exactly as exhausted memory does.
 */
#include "PictorMemory.h"

#include <new>

#include "PictorTypes.h"

namespace {

PictorAllocationSeam& Seam() {
  static PictorAllocationSeam seam;
  return seam;
}

}  // namespace

void SetPictorAllocationSeamForTests(PictorAllocationSeam seam) { Seam() = std::move(seam); }

bool PictorAllocationRefused(const char* site, size_t size) {
  const PictorAllocationSeam& seam = Seam();
  return seam && seam(site, size);
}

bool PictorBuffer::Allocate(size_t size, const char* site) {
  // Freed first, so a failed call leaves the buffer empty.
  Free();
  if (size == 0 || PictorAllocationRefused(site, size)) return false;
  m_data.reset(new (kAlignment, std::nothrow) uint8_t[size]());
  if (m_data == nullptr) return false;
  m_size = size;
  return true;
}

uint8_t* AllocateSamples(size_t size, const char* site) {
  if (PictorAllocationRefused(site, size)) return nullptr;
  // Size 0 still takes one byte, so null only means failure.
  return new (std::nothrow) uint8_t[size == 0 ? 1 : size]();
}

void FreeSamples(LinePtData& data) {
  delete[] data.pbBits;
  data = LinePtData{};
}
