// Converter throughput: Mpixel/s of the factory's converters on a 1920 x 1080
// frame, one thread, for the conversions that run on every displayed and
// exported frame: min, median and max over timed rounds of whole-frame
// conversions. There is no comparator here; bench_bayer sets the converters
// beside OpenCV.
//
//   bench_img_converters [rounds, default 7]

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "BenchHarness.h"
#include "QvPixelConverter.h"
#include "QvPixelTypeFactory.h"
#include "QvRGBFilter.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

struct Case {
  const char* name;
  uint32_t source;
  uint32_t destination;
  uint32_t sourceBytes;
  uint32_t destinationBytes;
  const QvRGBFilter* filter;
};

// Mpixel/s of `converter` over the rounds: each round converts whole frames
// for 0.2 s.
bench::Series Measure(const QvPixelConverter& converter, const Case& c, int rounds) {
  std::vector<unsigned char> source(size_t{kWidth} * kHeight * c.sourceBytes);
  std::vector<unsigned char> destination(size_t{kWidth} * kHeight * c.destinationBytes);
  std::mt19937 random(42);
  for (unsigned char& byte : source) {
    byte = static_cast<unsigned char>(random());
  }
  const auto convert = [&] {
    if (c.filter != nullptr) {
      converter.Convert(*c.filter, source.data(), kWidth, kHeight, destination.data(), kWidth, kHeight, kWidth, kHeight,
                        0, 0);
    } else {
      converter.Convert(source.data(), kWidth, kHeight, destination.data(), kWidth, kHeight, kWidth, kHeight, 0, 0);
    }
  };
  convert();  // warm the caches and the page tables
  bench::Rounds r(rounds);
  r.Side(c.name, [&](bench::Sample& sample) {
    sample.Set("Mpixel/s", bench::CallsPerSecond(convert, 0.2) * kWidth * kHeight / 1e6);
    return true;
  });
  r.Go();
  return r.Of(0, "Mpixel/s");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = bench::Argument(argc, argv, 1, 7);
  QvRGBFilter identity(8);
  QvRGBFilter whiteBalance(8);
  whiteBalance.SetMultipliers(1.2, 1.0, 0.9);
  const Case cases[] = {
      {"grey8 -> RGB32", 0x10001, 0x20003, 1, 4, nullptr},
      {"grey16 -> grey8 (12-bit words, shift 4)", 0x10003, 0x10001, 2, 1, nullptr},
      {"grey16 -> RGB32 (12-bit words, shift 4)", 0x10003, 0x20003, 2, 4, nullptr},
      {"grey16 -> RGB32 (16-bit words, high byte)", 0x10005, 0x20003, 2, 4, nullptr},
      {"RGB24 -> RGB32", 0x20002, 0x20003, 3, 4, nullptr},
      {"RGB24 -> RGB32, caller's identity filter", 0x20002, 0x20003, 3, 4, &identity},
      {"RGB24 -> RGB32, white-balance filter", 0x20002, 0x20003, 3, 4, &whiteBalance},
      {"YUV422 -> RGB32", 0x40001, 0x20003, 2, 4, nullptr},
  };
  std::printf("Converter throughput, %u x %u frame, one thread, %d rounds\n", kWidth, kHeight, rounds);
  int missing = 0;
  for (const Case& c : cases) {
    const QvPixelTypeID source(c.source), destination(c.destination);
    if (!QvPixelTypeFactory::HasConverter(source, destination)) {
      std::printf("  %-44s no converter registered\n", c.name);
      ++missing;
      continue;
    }
    bench::Print(Measure(QvPixelTypeFactory::GetConverter(source, destination), c, rounds));
  }
  return missing == 0 ? 0 : 1;
}
