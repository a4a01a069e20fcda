// The picture control's display fill against OpenCV, one thread each, in the
// same run: 1280 x 1024 frames set again and again with equal geometry in the
// fill mode "full at set source" (only the address changes, then the whole
// display is filled), three paths:
//   8-bit, contrast 0.5      against cv::LUT with the same table;
//   8-bit, neutral, flipped  against cv::flip (the row copy it needs);
//   24-bit, contrast 0.5     against cv::LUT on CV_8UC3.
// Each output is compared byte for byte with OpenCV's before timing. Rounds
// interleave the two, the order alternating; min / median / max of each
// path's frames per second and of the ratio (ours / OpenCV) are printed.
//
// Usage: bench_pictor_fill [rounds, default 5]

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <random>
#include <string>
#include <vector>

#include "CImage.h"
#include "BenchHarness.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

struct Case {
  const char* name;
  const char* peer;
  int depth;
  double contrast;
  bool flip;
};

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  const int rounds = bench::Argument(argc, argv, 1, 5);
  cv::setNumThreads(1);

  const Case cases[] = {
      {"8-bit, contrast 0.5", "cv::LUT", 8, 0.5, false},
      {"8-bit, neutral, flipped", "cv::flip", 8, 0.0, true},
      {"24-bit, contrast 0.5", "cv::LUT (CV_8UC3)", 24, 0.5, false},
  };
  std::mt19937 random(7);
  bool failed = false;
  std::printf("%d x %d frames, %d rounds, one thread (frames per second)\n", kWidth, kHeight, rounds);
  for (const Case& c : cases) {
    const int bytes = c.depth / 8;
    const int type = bytes == 1 ? CV_8UC1 : CV_8UC3;
    // Two host frames, set in turn, so that each set only swaps the address.
    std::vector<cv::Mat> frames(2);
    for (cv::Mat& frame : frames) {
      frame.create(kHeight, kWidth, type);
      for (size_t i = 0; i < frame.total() * frame.elemSize(); ++i) frame.data[i] = uint8_t(random());
    }
    CImage image;
    image.SetContrast(c.contrast);
    image.SetViewFlip(c.flip);
    if (image.SetSource(frames[0].data, kWidth, kHeight, c.depth) != 0) {
      std::fprintf(stderr, "%s: the frame was refused\n", c.name);
      return 1;
    }
    cv::Mat table(1, 256, CV_8U);
    std::memcpy(table.data, image.Lut().Main().data(), 256);
    cv::Mat peer(kHeight, kWidth, type);
    int turn = 0;
    auto ours = [&] {
      turn ^= 1;
      image.SetSource(frames[turn].data, kWidth, kHeight, c.depth);
    };
    int peerTurn = 0;
    auto theirs = [&] {
      peerTurn ^= 1;
      if (c.flip) {
        cv::flip(frames[peerTurn], peer, 0);
      } else {
        cv::LUT(frames[peerTurn], table, peer);
      }
    };
    // The display (bottom-up) holds the rows in the host's memory order, or
    // mirrored with the flip: byte for byte what OpenCV makes.
    ours();
    peerTurn = turn ^ 1;
    theirs();
    if (std::memcmp(image.DisplayBits(), peer.data, peer.total() * peer.elemSize()) != 0) {
      std::fprintf(stderr, "%s: the display differs from %s's output\n", c.name, c.peer);
      failed = true;
      continue;
    }
    failed |= !bench::CompareCalls(c.name, rounds, "ours", ours, c.peer, theirs, "frames/s", 8, 0.1);
  }
  return failed ? 1 : 0;
}
