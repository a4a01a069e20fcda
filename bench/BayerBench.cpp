// Bayer demosaicing throughput on 1920 x 1080 frames, one thread: the
// converters of QvImgLib (through the pixel type factory), DnrBayerFilter,
// and OpenCV's bilinear Bayer to BGR conversion on the same frames. Prints
// Mpixel/s per case and our / OpenCV ratios.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "DnrBayerFilter.h"
#include "QvPixelConverter.h"
#include "QvPixelTypeFactory.h"

namespace {

constexpr uint32_t kWidth = 1920, kHeight = 1080;
constexpr double kPixels = double(kWidth) * kHeight;

// Best time of several runs of about 0.2 s each, in Mpixel/s.
double Measure(const std::function<void()>& run) {
  using Clock = std::chrono::steady_clock;
  run();  // warm up
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    int count = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
      run();
      ++count;
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < 0.2);
    best = std::min(best, elapsed / count);
  }
  return kPixels / best / 1e6;
}

const QvPixelConverter& Converter(uint32_t source, uint32_t destination) {
  if (!QvPixelTypeFactory::HasConverter(QvPixelTypeID(source), QvPixelTypeID(destination))) {
    std::fprintf(stderr, "no converter 0x%x -> 0x%x\n", source, destination);
    std::exit(1);
  }
  return QvPixelTypeFactory::GetConverter(QvPixelTypeID(source), QvPixelTypeID(destination));
}

}  // namespace

int main() {
  std::mt19937 random(1);
  std::vector<unsigned char> bayer8(size_t{kWidth} * kHeight);
  for (auto& b : bayer8) b = static_cast<unsigned char>(random());
  std::vector<uint16_t> bayer16(size_t{kWidth} * kHeight);
  for (auto& w : bayer16) w = static_cast<uint16_t>(random() & 0xFFF);
  std::vector<unsigned char> out(size_t{kWidth} * kHeight * 6);

  const uint32_t interpolate = QvPixelConverter::FLAG_BAYER_INTERPOLATE;
  auto ours = [&](uint32_t source, uint32_t destination, const void* frame, uint32_t flags) {
    const QvPixelConverter& c = Converter(source, destination);
    return Measure([&] {
      c.Convert(static_cast<const unsigned char*>(frame), kWidth, kHeight, out.data(), kWidth, kHeight, kWidth, kHeight,
                flags, 0);
    });
  };

  cv::setNumThreads(1);
  const cv::Mat mosaic8(kHeight, kWidth, CV_8UC1, bayer8.data());
  const cv::Mat mosaic16(kHeight, kWidth, CV_16UC1, bayer16.data());
  cv::Mat bgr, bgra, bgr16;
  const double cv24 = Measure([&] { cv::cvtColor(mosaic8, bgr, cv::COLOR_BayerGR2BGR); });
  const double cv32 = Measure([&] { cv::cvtColor(mosaic8, bgra, cv::COLOR_BayerGR2BGRA); });
  const double cv48 = Measure([&] { cv::cvtColor(mosaic16, bgr16, cv::COLOR_BayerGR2BGR); });

  struct Row {
    const char* what;
    double mpixels;
    double reference;
  };
  const Row rows[] = {
      {"Bayer 8 -> RGB24, replication", ours(0x20010, 0x20002, bayer8.data(), 0), cv24},
      {"Bayer 8 -> RGB24, interpolation", ours(0x20010, 0x20002, bayer8.data(), interpolate), cv24},
      {"Bayer 8 -> RGB32, replication", ours(0x20010, 0x20003, bayer8.data(), 0), cv32},
      {"Bayer 8 -> RGB32, interpolation", ours(0x20010, 0x20003, bayer8.data(), interpolate), cv32},
      {"Bayer 12 -> RGB48, replication", ours(0x20012, 0x20004, bayer16.data(), 0), cv48},
      {"Bayer 12 -> RGB48, interpolation", ours(0x20012, 0x20004, bayer16.data(), interpolate), cv48},
      {"Bayer 12 -> RGB32, interpolation", ours(0x20012, 0x20003, bayer16.data(), interpolate), cv32},
      {"DnrBayerFilter fast (BGR0)", Measure([&] { BayerToRGB(out.data(), bayer8.data(), kWidth, kHeight, 3, 0); }),
       cv32},
      {"DnrBayerFilter bilinear (BGR0)", Measure([&] { BayerToRGB(out.data(), bayer8.data(), kWidth, kHeight, 3, 1); }),
       cv32},
  };

  std::printf("%u x %u frames, one thread\n", kWidth, kHeight);
  std::printf("OpenCV cvtColor bilinear: 8U -> BGR %.1f, 8U -> BGRA %.1f, 16U -> BGR %.1f Mpixel/s\n", cv24, cv32,
              cv48);
  std::printf("%-36s %12s %14s\n", "case", "Mpixel/s", "ours / OpenCV");
  for (const Row& row : rows) {
    std::printf("%-36s %12.1f %14.2f\n", row.what, row.mpixels, row.mpixels / row.reference);
  }
  return 0;
}
