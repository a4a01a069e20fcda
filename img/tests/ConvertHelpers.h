#pragma once

// Runs a converter on a small frame and returns what it wrote; bytes after
// the frame must stay untouched.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "QvPixelConverter.h"
#include "QvRGBFilter.h"

using Bytes = std::vector<unsigned char>;

inline constexpr unsigned char kUntouched = 0xEE;

// Converts a frame of width x height pixels whose destination has the same
// size; the destination starts filled with kUntouched, and the result is
// checked for writes past the frame.
inline Bytes ConvertFrame(const QvPixelConverter& converter, const Bytes& source, uint32_t width, uint32_t height,
                          const QvRGBFilter* filter = nullptr) {
  const bool planar = converter.GetDestinationType().HasAny(PIXEL_TYPE_PLANAR);
  const size_t frame = planar ? 3u * width * height : size_t{converter.GetDestinationByteSize(width)} * height;
  Bytes destination(frame + 8, kUntouched);
  if (filter != nullptr) {
    converter.Convert(*filter, source.data(), width, height, destination.data(), width, height, width, height, 0, 0);
  } else {
    converter.Convert(source.data(), width, height, destination.data(), width, height, width, height, 0, 0);
  }
  for (size_t i = frame; i < destination.size(); ++i) {
    EXPECT_EQ(destination[i], kUntouched) << "written past the frame at byte " << i;
  }
  destination.resize(frame);
  return destination;
}

// Little-endian 16-bit words as bytes.
inline Bytes Words(std::initializer_list<uint16_t> words) {
  Bytes bytes;
  for (uint16_t w : words) {
    bytes.push_back(static_cast<unsigned char>(w));
    bytes.push_back(static_cast<unsigned char>(w >> 8));
  }
  return bytes;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A value repeated.
inline Bytes Repeat(const Bytes& pattern, size_t times) {
  Bytes bytes;
  for (size_t i = 0; i < times; ++i) {
    bytes.insert(bytes.end(), pattern.begin(), pattern.end());
  }
  return bytes;
}
