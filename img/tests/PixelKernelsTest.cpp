// The converters' line kernels, each set the processor runs against the
// pixels written out by hand: lines of every length through several wide
// steps and their rests, and every start within a 32-byte block of the
// destination (the wide rows align their stores), bytes beyond the line
// untouched.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "QvPixelKernels.h"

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
        qv_kernels::Rgb24ToBgr0(set, source.data(), buffer + offset, n);
        ASSERT_EQ(std::vector<uint8_t>(buffer, buffer + expected.size()), expected)
            << name << ", " << n << " pixels at offset " << offset;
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
        qv_kernels::GreyToQuad(set, source.data(), buffer + offset, n);
        ASSERT_EQ(std::vector<uint8_t>(buffer, buffer + expected.size()), expected)
            << name << ", " << n << " pixels at offset " << offset;
      }
    }
  });
}

}  // namespace pixel_kernels_test
