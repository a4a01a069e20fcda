// Pixel conversion speed on 1920 x 1080 frames, one thread, against OpenCV in
// the same run: for each case OpenCV's conversion whose output matches ours
// (the mosaic phase and channel order chosen so), checked first: interior
// pixels within 1 of OpenCV's, else the benchmark fails. Rounds interleave
// ours, OpenCV and a memcpy of the output bytes (the limit), the order
// rotating; min / median / max of each and of the ratios, taken round by
// round.
//
// Usage: bench_bayer [rounds, default 15]

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "BenchHarness.h"
#include "DnrBayerFilter.h"
#include "QvPixelConverter.h"
#include "QvPixelTypeFactory.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kPixels = double(kWidth) * kHeight;

const QvPixelConverter& Converter(uint32_t source, uint32_t destination) {
  if (!QvPixelTypeFactory::HasConverter(QvPixelTypeID(source), QvPixelTypeID(destination))) {
    std::fprintf(stderr, "no converter 0x%x -> 0x%x\n", source, destination);
    std::exit(1);
  }
  return QvPixelTypeFactory::GetConverter(QvPixelTypeID(source), QvPixelTypeID(destination));
}

struct Case {
  std::string name;
  std::string comparator;
  std::function<void()> ours;
  std::function<void()> opencv;
  size_t outputBytes;
  // Whether our output matches OpenCV's (interior pixels within 1).
  std::function<bool(std::string&)> check;
};

// Interior pixels of two interleaved frames: channel c of ours against
// channel map[c] of OpenCV's, within 1.
template <typename T>
bool Within1(const T* ours, int oursChannels, const T* theirs, int theirChannels, const int (&map)[3],
             std::string& why) {
  for (int y = 2; y < kHeight - 2; ++y) {
    for (int x = 2; x < kWidth - 2; ++x) {
      const size_t i = size_t(y) * kWidth + x;
      for (int c = 0; c < 3; ++c) {
        const int a = ours[i * oursChannels + c], b = theirs[i * theirChannels + map[c]];
        if (std::abs(a - b) > 1) {
          why = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") channel " + std::to_string(c) + ": " +
                std::to_string(a) + " against " + std::to_string(b);
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = bench::Argument(argc, argv, 1, 15);
  cv::setNumThreads(1);
  std::mt19937 random(1);
  std::vector<uint8_t> bayer8(size_t{kWidth} * kHeight);
  for (auto& b : bayer8) b = static_cast<uint8_t>(random());
  std::vector<uint16_t> bayer12(size_t{kWidth} * kHeight);
  for (auto& w : bayer12) w = static_cast<uint16_t>(random() & 0xFFF);
  std::vector<uint8_t> rgb24(size_t{kWidth} * kHeight * 3);
  for (auto& b : rgb24) b = static_cast<uint8_t>(random());
  std::vector<uint8_t> ours(size_t{kWidth} * kHeight * 6), theirs(size_t{kWidth} * kHeight * 6),
      limit(size_t{kWidth} * kHeight * 6), source(size_t{kWidth} * kHeight * 6);

  const cv::Mat mosaic8(kHeight, kWidth, CV_8UC1, bayer8.data());
  const cv::Mat mosaic12(kHeight, kWidth, CV_16UC1, bayer12.data());
  const cv::Mat rgb(kHeight, kWidth, CV_8UC3, rgb24.data());
  const cv::Mat grey = mosaic8;
  cv::Mat out3(kHeight, kWidth, CV_8UC3, theirs.data()), out4(kHeight, kWidth, CV_8UC4, theirs.data()),
      out16(kHeight, kWidth, CV_16UC3, theirs.data());

  const uint32_t interpolate = QvPixelConverter::FLAG_BAYER_INTERPOLATE;
  auto convert = [&](uint32_t from, uint32_t to, const void* frame, uint32_t flags) {
    const QvPixelConverter& c = Converter(from, to);
    return [&c, frame, flags, &ours] {
      c.Convert(static_cast<const unsigned char*>(frame), kWidth, kHeight, ours.data(), kWidth, kHeight, kWidth,
                kHeight, flags, 0);
    };
  };
  // Our GRBG mosaic (green, red / blue, green) is OpenCV's BayerGB in its
  // naming, which names the second and third pixel of the second row.
  const int rgbFromRgb[3] = {0, 1, 2}, rgbFromBgr[3] = {2, 1, 0}, bgrFromBgr[3] = {0, 1, 2};
  std::vector<Case> cases = {
      {"Bayer 8 -> RGB24, interpolation", "BayerGB2RGB", convert(0x20010, 0x20002, bayer8.data(), interpolate),
       [&] { cv::cvtColor(mosaic8, out3, cv::COLOR_BayerGB2RGB); }, size_t{kWidth} * kHeight * 3,
       [&](std::string& why) { return Within1(ours.data(), 3, theirs.data(), 3, rgbFromRgb, why); }},
      {"Bayer 8 -> RGB32, interpolation", "BayerGB2BGRA", convert(0x20010, 0x20003, bayer8.data(), interpolate),
       [&] { cv::cvtColor(mosaic8, out4, cv::COLOR_BayerGB2BGRA); }, size_t{kWidth} * kHeight * 4,
       [&](std::string& why) { return Within1(ours.data(), 4, theirs.data(), 4, bgrFromBgr, why); }},
      {"Bayer 12 -> RGB48, interpolation", "BayerGB2RGB 16U", convert(0x20012, 0x20004, bayer12.data(), interpolate),
       [&] { cv::cvtColor(mosaic12, out16, cv::COLOR_BayerGB2RGB); }, size_t{kWidth} * kHeight * 6,
       [&](std::string& why) {
         return Within1(reinterpret_cast<const uint16_t*>(ours.data()), 3,
                        reinterpret_cast<const uint16_t*>(theirs.data()), 3, rgbFromRgb, why);
       }},
      {"DnrBayerFilter bilinear (BGR0)", "BayerGB2BGRA",
       [&] { BayerToRGB(ours.data(), bayer8.data(), kWidth, kHeight, 3, 1); },
       [&] { cv::cvtColor(mosaic8, out4, cv::COLOR_BayerGB2BGRA); }, size_t{kWidth} * kHeight * 4,
       [&](std::string& why) { return Within1(ours.data(), 4, theirs.data(), 4, bgrFromBgr, why); }},
      {"RGB24 -> RGB32", "RGB2BGRA", convert(0x20002, 0x20003, rgb24.data(), 0),
       [&] { cv::cvtColor(rgb, out4, cv::COLOR_RGB2BGRA); }, size_t{kWidth} * kHeight * 4,
       [&](std::string& why) { return Within1(ours.data(), 4, theirs.data(), 4, bgrFromBgr, why); }},
      {"grey 8 -> RGB32", "GRAY2BGRA", convert(0x10001, 0x20003, bayer8.data(), 0),
       [&] { cv::cvtColor(grey, out4, cv::COLOR_GRAY2BGRA); }, size_t{kWidth} * kHeight * 4,
       [&](std::string& why) { return Within1(ours.data(), 4, theirs.data(), 4, bgrFromBgr, why); }},
  };
  (void)rgbFromBgr;

  std::printf("%d x %d frames, one thread, %d interleaved rounds\n", kWidth, kHeight, rounds);
  bool allMatch = true;
  for (Case& c : cases) {
    c.ours();
    c.opencv();
    std::string why;
    if (!c.check(why)) {
      std::printf("%s: output differs from OpenCV %s: %s\n", c.name.c_str(), c.comparator.c_str(), why.c_str());
      allMatch = false;
    }
  }
  if (!allMatch) return 1;

  // Mpixel/s of one timing: the frame converted until 0.1 s passed.
  auto rate = [](const std::function<void()>& run) {
    return [run](bench::Sample& sample) {
      sample.Set("Mpixel/s", kPixels * bench::CallsPerSecond(run, 0.1) / 1e6);
      return true;
    };
  };
  bool targetsMet = true;
  for (const Case& c : cases) {
    bench::Rounds r(rounds);
    const size_t ours = r.Side("ours", rate(c.ours));
    const size_t opencv = r.Side("OpenCV " + c.comparator, rate(c.opencv));
    const size_t copy = r.Side("memcpy of the output",
                               rate([&] { std::memcpy(limit.data(), source.data(), c.outputBytes); }));
    r.Go();
    bench::Heading("%s", c.name.c_str());
    r.PrintSides();
    r.PrintRatio(ours, opencv, "Mpixel/s");
    r.PrintRatio(ours, copy, "Mpixel/s");
    if (bench::Ratio(r.Of(ours, "Mpixel/s"), r.Of(opencv, "Mpixel/s")).Spread().median < 1.0) targetsMet = false;
  }
  std::printf("%s\n", targetsMet ? "every case at least as fast as OpenCV" : "targets NOT met");
  return targetsMet ? 0 : 1;
}
