#pragma once

// One surface of a display device: a sub-display's back buffer, which the
// display converts images into, or the device's primary surface. Its pixels
// are in the device's pixel format. A surface has no lock of its own: the
// display uses it only while it holds its gate.

#include <cstdint>

#include "QvExport.h"

class QV_EXPORT CDisplaySurface {
 public:
  virtual ~CDisplaySurface();

  // Write access to the whole surface: the first byte, the bytes from one line
  // to the next (at least width x bytes per pixel) and the number of lines.
  // 0, or a failure value of the device layer (nothing locked).
  virtual uint32_t Lock(unsigned char*& bits, uint32_t& pitch, uint32_t& height) = 0;
  // Ends the access. 0 or a failure value.
  virtual uint32_t Unlock() = 0;

  virtual uint32_t GetWidth() const = 0;
  virtual uint32_t GetHeight() const = 0;
};

// The failure values of the device layer (what the display stores as the
// system error of its "Cannot unlock surface" and "Cannot Blit to display").
namespace display_failure {
inline constexpr uint32_t kGeneral = 1;          // the operation failed
inline constexpr uint32_t kNoDevice = 2;         // the device is not set up
inline constexpr uint32_t kInvalidArgument = 3;  // no place for a result, a size of 0
inline constexpr uint32_t kOutOfMemory = 4;      // the surface cannot be allocated
inline constexpr uint32_t kNotLocked = 5;        // unlock of a surface that is not locked
inline constexpr uint32_t kWrongFormat = 6;      // a copy between surfaces of different formats
}  // namespace display_failure
