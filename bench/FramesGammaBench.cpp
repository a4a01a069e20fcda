// The frame read-out's gamma correction against OpenCV, one thread each, in
// the same run, on 1280 x 1024 frames:
//   gamma 2.0 from byte 108 on, as frames are taken into the program,
//     against cv::LUT with the same table on the same bytes;
//   a compressed 640 x 1024 frame expanded by the record stream library's
//     Interpolate and then corrected, against Interpolate and cv::LUT.
// Each output is compared byte for byte with OpenCV's before timing. Rounds
// interleave the two, the order alternating; min / median / max of the
// frames per second of each and of the ratio (ours / OpenCV) are printed.
//
// Usage: bench_frames_gamma [rounds, default 5]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <random>
#include <vector>

#include "BenchHarness.h"
#include "RecStream.h"
#include "filters/GammaCorrection.h"
#include "readout/FramesState.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024, kIif = 108;
constexpr size_t kSize = size_t{kWidth} * kHeight;

}  // namespace

int main(int argc, char** argv) {
  const int rounds = bench::Argument(argc, argv, 1, 5);
  cv::setNumThreads(1);
  double gamma = 2.0;
  modGammaCorrection::BuildGammaTable(gamma, 0);
  const uint8_t* table = Readout().gaGammaTable[0].data();
  const cv::Mat lut(1, 256, CV_8U, const_cast<uint8_t*>(table));

  std::mt19937 random(11);
  std::vector<uint8_t> frame(kSize);
  for (auto& b : frame) b = static_cast<uint8_t>(random());

  // Both outputs first, byte for byte.
  std::vector<uint8_t> ours = frame, peer = frame;
  modGammaCorrection::ApplyGammaTable(ours.data() + kIif, kSize - kIif, table);
  cv::Mat peerPixels(1, static_cast<int>(kSize - kIif), CV_8U, peer.data() + kIif);
  cv::LUT(peerPixels, lut, peerPixels);
  if (ours != peer) {
    std::fprintf(stderr, "gamma: the outputs differ\n");
    return 1;
  }

  // The compressed path: 640 x 1024 packed into 1280 x 1024.
  std::vector<uint8_t> packed(kSize / 2);
  for (auto& b : packed) b = static_cast<uint8_t>(random());
  std::vector<uint8_t> expandedOurs(kSize + 1), expandedPeer(kSize + 1);
  SetScaleMode(6);
  SetScaleFactors(1, 1, 1, 0);
  auto oursX2 = [&] {
    Interpolate(packed.data(), expandedOurs.data(), kWidth / 2, kHeight, kIif);
    modGammaCorrection::ApplyGammaTable(expandedOurs.data() + kIif, kSize - kIif, table);
  };
  auto peerX2 = [&] {
    Interpolate(packed.data(), expandedPeer.data(), kWidth / 2, kHeight, kIif);
    cv::Mat pixels(1, static_cast<int>(kSize - kIif), CV_8U, expandedPeer.data() + kIif);
    cv::LUT(pixels, lut, pixels);
  };
  oursX2();
  peerX2();
  if (std::memcmp(expandedOurs.data(), expandedPeer.data(), kSize) != 0) {
    std::fprintf(stderr, "expansion and gamma: the outputs differ\n");
    return 1;
  }

  std::printf("%d x %d frames, %d rounds, one thread (frames per second)\n", kWidth, kHeight, rounds);
  bool ok = bench::CompareCalls(
      "gamma 2.0 from byte 108", rounds, "ApplyGammaTable",
      [&] { modGammaCorrection::ApplyGammaTable(ours.data() + kIif, kSize - kIif, table); }, "cv::LUT",
      [&] {
        cv::Mat pixels(1, static_cast<int>(kSize - kIif), CV_8U, peer.data() + kIif);
        cv::LUT(pixels, lut, pixels);
      },
      "frames/s");
  ok = bench::CompareCalls("X2: Interpolate, then gamma", rounds, "ours", oursX2, "OpenCV", peerX2, "frames/s") && ok;
  return ok ? 0 : 1;
}
