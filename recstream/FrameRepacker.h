#pragma once

#include <atomic>
#include <cstdint>

// Turns a camera frame into the picture the frame display shows: unpacking
// of two 4-bit pixels a byte (mode 6), packing into that form (mode 7), and
// doubling in both directions by replication (mode 1) or interpolation
// (mode 2), for monochrome frames (factors 1,1,1,1) and frames with a
// Bayer mosaic of 2 x 2 cells (factors 2,2,2,2). Factors 1,1,1,0 select
// the 4-bit forms.
//
// The first g bytes of a frame are not pixels (the camera's information
// field): they are replaced by the bytes one line (Bayer: two lines) below
// during the call and handed back unchanged in the destination.
class FrameRepacker {
 public:
  static constexpr uint32_t kPacked = 0x1110;
  static constexpr uint32_t kMono = 0x1111;
  static constexpr uint32_t kBayer = 0x2222;

  int32_t SetScaleFactors(int32_t factor1, int32_t factor2, int32_t factor3, int32_t factor4);
  int32_t GetScaleFactors(int32_t* factor1, int32_t* factor2, int32_t* factor3, int32_t* factor4) const;
  int32_t SetScaleMode(uint32_t mode);
  uint32_t GetScaleMode() const { return mode_.load(std::memory_order_relaxed); }
  // 0, -1 when the pair of factors and mode or the frame size is refused
  // (neither buffer touched), -7 without memory for the guard copy.
  int32_t Interpolate(uint8_t* source, uint8_t* destination, int32_t width, int32_t lines, int32_t guard) const;

  uint32_t Key() const;

 private:
  std::atomic<int32_t> factors_[4] = {0, 0, 0, 0};
  std::atomic<uint32_t> mode_{0};
};
