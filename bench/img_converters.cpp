// Converter throughput: Mpixel/s of the factory's converters on a 1920 x 1080
// frame, one thread, for the conversions that run on every displayed and
// exported frame. Each figure is the median of several timed rounds of
// whole-frame conversions.
//
//   img_converters [rounds]

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "QvPixelConverter.h"
#include "QvPixelTypeFactory.h"
#include "QvRGBFilter.h"

namespace {

// Times pixel conversions of one frame size and prints a rate per case. main walks a table of
// cases, asks the factory for a converter and hands it to Measure, which converts random pixels
// over and over and returns the median rate. A conversion without a converter is reported and
// skipped, and makes the exit status 1.
constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

// The byte counts are per pixel and size the buffers in Measure, so they must fit the two type
// ids. The filter is borrowed and must outlive the case; null selects the Convert overload without
// a filter.
struct Case {
  const char* name;
  uint32_t source;
  uint32_t destination;
  uint32_t sourceBytes;
  uint32_t destinationBytes;
  const QvRGBFilter* filter;
};

// Needs rounds >= 1, since the median is read from a non-empty list.
double Measure(const QvPixelConverter& converter, const Case& c, int rounds) {
  std::vector<unsigned char> source(size_t{kWidth} * kHeight * c.sourceBytes);
  std::vector<unsigned char> destination(size_t{kWidth} * kHeight * c.destinationBytes);
  // The fixed seed gives the same pixels in each run, so rates stay comparable.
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
  std::vector<double> rates;
  for (int round = 0; round < rounds; ++round) {
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    auto now = start;
    // Converts at least once, and reads the clock after a whole frame, so the divisor covers
    // exactly the frames counted.
    do {
      convert();
      ++frames;
      now = std::chrono::steady_clock::now();
    } while (now - start < std::chrono::milliseconds(200));
    const double seconds = std::chrono::duration<double>(now - start).count();
    // Starting from a double avoids 32-bit wrap, which 2072 frames would reach. 100 frames in 0.2
    // s give 1036.8 Mpixel/s.
    rates.push_back(double(frames) * kWidth * kHeight / seconds / 1e6);
  }
  std::sort(rates.begin(), rates.end());
  // Index 3 of 7 rounds; with an even count, the upper of the middle two.
  return rates[rates.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number becomes 0 in atoi and is raised to 1.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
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
  std::printf("Converter throughput, %u x %u frame, one thread, median of %d rounds\n", kWidth, kHeight, rounds);
  int missing = 0;
  for (const Case& c : cases) {
    const QvPixelTypeID source(c.source), destination(c.destination);
    if (!QvPixelTypeFactory::HasConverter(source, destination)) {
      std::printf("%-45s no converter registered\n", c.name);
      ++missing;
      continue;
    }
    const double rate = Measure(QvPixelTypeFactory::GetConverter(source, destination), c, rounds);
    std::printf("%-45s %8.0f Mpixel/s\n", c.name, rate);
  }
  return missing == 0 ? 0 : 1;
}
