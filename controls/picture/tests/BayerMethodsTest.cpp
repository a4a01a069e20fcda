// Every Bayer method of the image store, every pixel, against its formula
// written out plainly (BayerReference.h): every start pattern, frames of odd
// and even sizes around the widths of the wide steps and the heights of the
// fill's strips, with noise, hard edges across and along the rows, flat patches
// (ties between the directions) and samples at 0 and 255 (clamps), and the
// interpolating methods with colour factors.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "BayerCommon.h"
#include "BayerReference.h"
#include "CImage.h"

namespace methods_test {

int Stride(int width) { return (width + 3) & ~3; }

// A frame in host memory order (bottom row first), rows padded to 4 bytes.
struct Mosaic {
  int width, height;
  std::vector<uint8_t> bytes;
  int s(int x, int y) const { return bytes[size_t(height - 1 - y) * size_t(Stride(width)) + size_t(x)]; }
};

Mosaic Scene(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  Mosaic m{width, height, std::vector<uint8_t>(size_t(Stride(width)) * size_t(height), 0xEE)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int v;
      switch ((x / 7 + y / 5) % 5) {
        case 0:
          v = int(random() & 0xFF);
          break;
        case 1:
          v = x % 6 < 3 ? 255 : 0;  // edges across the rows
          break;
        case 2:
          v = y % 4 < 2 ? 250 : 2;  // edges along the rows
          break;
        case 3:
          v = 128;  // flat: the directions tie
          break;
        default:
          v = (x * 37 + y * 11) & 0xFF;
          break;
      }
      m.bytes[size_t(height - 1 - y) * size_t(Stride(width)) + size_t(x)] = uint8_t(v);
    }
  }
  return m;
}

struct Size {
  int width, height;
};

// Below and above one wide step (32 and 64 bytes, 16 and 32 words) and the
// fill's strips of rows (16 to 64), down to the smallest fill.
const Size kSizes[] = {{2, 2}, {3, 5}, {4, 4}, {5, 3}, {7, 6}, {17, 9}, {36, 17}, {37, 18}, {68, 33}, {69, 7}, {99, 19},
                       {134, 5}, {135, 40}, {161, 3}, {38, 65}, {71, 130}};

const char* const kMethods[] = {"Linear", "Bilinear", "EdgeSensing", "Laplacian"};

void ExpectFormula(const Mosaic& m, int start, int method, double fr, double fg, double fb) {
  CImage image;
  image.SetBayerFilterStart(start);
  image.SetBayerFilterMethod(method);
  image.SetBayerMode(true);
  image.SetBayerFactors(fr, fg, fb);
  ASSERT_EQ(image.SetSource(m.bytes.data(), m.width, m.height, 8), 0);
  const int layout = method == 0 ? bayer::LinearLayout(start) : bayer::InterpolatingLayout(start);
  const bayer_reference::Frame frame([&](int x, int y) { return m.s(x, y); }, m.width, m.height, layout);
  const auto expected = bayer_reference::Method(method, frame);
  auto scale = [](int v, double f) {
    const double scaled = v * f;
    return scaled >= 255.0 ? 255 : scaled <= 0.0 ? 0 : int(scaled);
  };
  int wrong = 0;
  for (int y = 0; y < m.height && wrong < 5; ++y) {
    const uint8_t* row = image.DisplayRow(y);
    for (int x = 0; x < m.width && wrong < 5; ++x) {
      bayer_reference::Rgb want = expected[size_t(y) * size_t(m.width) + size_t(x)];
      if (method != 0) want = {scale(want[0], fr), scale(want[1], fg), scale(want[2], fb)};
      const bayer_reference::Rgb got{row[3 * x + 2], row[3 * x + 1], row[3 * x]};
      if (got != want) {
        ADD_FAILURE() << kMethods[method] << " start " << start << ", " << m.width << " x " << m.height << ": pixel ("
                      << x << ", " << y << ") is " << got[0] << " " << got[1] << " " << got[2] << ", the formula "
                      << want[0] << " " << want[1] << " " << want[2];
        ++wrong;
      }
    }
  }
}

TEST(BayerMethodsTest, EveryPixelFollowsTheFormulaOnEveryStartAndSize) {
  unsigned seed = 3;
  for (const Size& size : kSizes) {
    const Mosaic m = Scene(size.width, size.height, ++seed);
    for (int start = 0; start < 4; ++start) {
      for (int method = 0; method < 4; ++method) ExpectFormula(m, start, method, 1.0, 1.0, 1.0);
    }
  }
}

TEST(BayerMethodsTest, TheInterpolatingMethodsScaleTheFormulaByTheFactors) {
  for (const Size& size : {Size{37, 18}, Size{71, 130}}) {
    const Mosaic m = Scene(size.width, size.height, 77);
    for (int method = 1; method < 4; ++method) {
      ExpectFormula(m, 1, method, 1.5, 0.5, 1.0);
      ExpectFormula(m, 2, method, 0.9, 1.25, 3.0);
    }
  }
}

}  // namespace methods_test
