// The converters' line kernels, each set the processor runs against the
// pixels written out by hand: lines of every length through several wide
// steps and their rests, and every start within a 32-byte block of the
// destination (the wide rows align their stores), bytes beyond the line
// untouched; through the caches and with streaming stores.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "ConvertHelpers.h"
#include "QvGrayscale8ToRGB32.h"
#include "QvPixelKernels.h"
#include "QvRGB24ToRGB32.h"

namespace pixel_kernels_test {

using qv_kernels::KernelSet;

constexpr uint8_t kUntouched = 0xA5;

struct SetName {
  KernelSet set;
  const char* name;
};
const SetName kSets[] = {{KernelSet::Plain, "plain"}, {KernelSet::Avx2, "AVX2"}, {KernelSet::Avx512, "AVX-512"}};

// Calls check(set, what) for each set available; the sets missing here are
// named in the test's output.
template <typename Check>
void ForEachSet(Check check) {
  for (const SetName& s : kSets) {
    if (!qv_kernels::KernelSetAvailable(s.set)) {
      std::printf("[   INFO   ] %s rows not run: this processor lacks them\n", s.name);
      continue;
    }
    check(s.set, s.name);
  }
}

TEST(PixelKernels, Rgb24ToBgr0EveryLengthAndDestinationOffset) {
  ForEachSet([](KernelSet set, const char* name) {
    for (size_t n = 0; n <= 100; ++n) {
      for (size_t offset = 0; offset < 32; offset += 4) {
        // The source exactly as long as its pixels, at the vector's end.
        std::vector<uint8_t> source(3 * n);
        for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(5 * i + 1);
        std::vector<uint8_t> expected(offset + 4 * n + 8, kUntouched);
        for (size_t i = 0; i < n; ++i) {
          uint8_t* p = &expected[offset + 4 * i];
          p[0] = source[3 * i + 2], p[1] = source[3 * i + 1], p[2] = source[3 * i], p[3] = 0;
        }
        alignas(64) uint8_t buffer[64 + 4 * 100 + 8];
        std::fill(std::begin(buffer), std::end(buffer), kUntouched);
        for (const bool stream : {false, true}) {
          std::fill(std::begin(buffer), std::end(buffer), kUntouched);
          qv_kernels::Rgb24ToBgr0(set, source.data(), buffer + offset, n, stream);
          ASSERT_EQ(std::vector<uint8_t>(buffer, buffer + expected.size()), expected)
              << name << (stream ? " streamed" : "") << ", " << n << " pixels at offset " << offset;
        }
      }
    }
  });
}

TEST(PixelKernels, GreyToQuadEveryLengthAndDestinationOffset) {
  ForEachSet([](KernelSet set, const char* name) {
    for (size_t n = 0; n <= 100; ++n) {
      for (size_t offset = 0; offset < 32; offset += 4) {
        std::vector<uint8_t> source(n);
        for (size_t i = 0; i < n; ++i) source[i] = uint8_t(7 * i + 3);
        std::vector<uint8_t> expected(offset + 4 * n + 8, kUntouched);
        for (size_t i = 0; i < n; ++i) {
          for (size_t c = 0; c < 4; ++c) expected[offset + 4 * i + c] = source[i];
        }
        alignas(64) uint8_t buffer[64 + 4 * 100 + 8];
        std::fill(std::begin(buffer), std::end(buffer), kUntouched);
        for (const bool stream : {false, true}) {
          std::fill(std::begin(buffer), std::end(buffer), kUntouched);
          qv_kernels::GreyToQuad(set, source.data(), buffer + offset, n, stream);
          ASSERT_EQ(std::vector<uint8_t>(buffer, buffer + expected.size()), expected)
              << name << (stream ? " streamed" : "") << ", " << n << " pixels at offset " << offset;
        }
      }
    }
  });
}

// Frames whose destination passes the streaming size, and one below it:
// every pixel as the plain rows make it.
TEST(PixelKernels, LargeFramesComeOutAsSmallOnes) {
  constexpr uint32_t kWidth = 1283;  // lines off the 32-byte blocks
  for (const uint32_t height : {8u, 820u}) {
    SCOPED_TRACE(height);
    ASSERT_EQ(qv_kernels::StreamFrame(size_t{4} * kWidth * height), height == 820u);
    std::vector<uint8_t> grey(size_t{kWidth} * height), rgb(size_t{3} * kWidth * height);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i * 13 + i / kWidth);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7 + i / (3 * kWidth));
    std::vector<uint8_t> greyQuads(4 * grey.size()), rgbQuads(4 * grey.size());
    for (size_t i = 0; i < grey.size(); ++i) {
      for (size_t c = 0; c < 4; ++c) greyQuads[4 * i + c] = grey[i];
      rgbQuads[4 * i] = rgb[3 * i + 2], rgbQuads[4 * i + 1] = rgb[3 * i + 1], rgbQuads[4 * i + 2] = rgb[3 * i];
      rgbQuads[4 * i + 3] = 0;
    }
    EXPECT_TRUE(ConvertFrame(QvGrayscale8ToRGB32(PIXEL_TYPE_GRAYSCALE8), grey, kWidth, height) == greyQuads);
    EXPECT_TRUE(ConvertFrame(QvRGB24ToRGB32(PIXEL_TYPE_RGB24), rgb, kWidth, height) == rgbQuads);
  }
}

}  // namespace pixel_kernels_test
