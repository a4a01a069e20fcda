#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>

#include "QvExport.h"

// The byte buffers of the picture control's image store (display bitmap,
// owned source, work buffers): zero-filled, never throwing, freed with the
// object. Every allocation goes through one seam, so that a test can make a
// chosen allocation fail; inert unless a test sets it. Not locked: the
// store's users run on the window's thread. A buffer starts on a 64-byte
// cache line: the display's rows then lie alike against the vector rows'
// 32-byte stores wherever the heap put it (a display off a line made the
// 24-bit fills several per cent slower).
class PictorBuffer {
 public:
  PictorBuffer() = default;
  PictorBuffer(PictorBuffer&& other) noexcept { *this = std::move(other); }
  PictorBuffer& operator=(PictorBuffer&& other) noexcept {
    m_data = std::move(other.m_data);
    m_size = other.m_size;
    other.m_size = 0;
    return *this;
  }

  // Replaces the contents by `size` zero bytes; false (and empty) when the
  // memory cannot be had. `site` names the operation for the test seam.
  bool Allocate(size_t size, const char* site);
  void Free() {
    m_data.reset();
    m_size = 0;
  }
  uint8_t* Data() const { return m_data.get(); }
  size_t Size() const { return m_size; }
  bool Empty() const { return m_data == nullptr; }

 private:
  static constexpr std::align_val_t kAlignment{64};
  struct AlignedDelete {
    void operator()(uint8_t* data) const { ::operator delete[](data, kAlignment); }
  };
  std::unique_ptr<uint8_t[], AlignedDelete> m_data;
  size_t m_size = 0;
};

struct LinePtData;

// The sample buffers of line profiles, which a LinePtData record holds: a
// zero-filled block (null when it cannot be had), freed by FreeSamples,
// which also empties the record.
uint8_t* AllocateSamples(size_t size, const char* site);
void FreeSamples(LinePtData& data);

// Test equipment: when set, called before every allocation of the store with
// the operation's name and the size; returning true makes it fail. Null
// restores normal allocation.
using PictorAllocationSeam = std::function<bool(const char* site, size_t size)>;
QV_EXPORT void SetPictorAllocationSeamForTests(PictorAllocationSeam seam);
// Whether an allocation at `site` of `size` bytes is to fail (the seam's
// answer; false without seam).
bool PictorAllocationRefused(const char* site, size_t size);
