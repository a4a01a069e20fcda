// The picture control's Bayer fill against OpenCV and the Bayer library, one
// thread each, in the same run: a 1280 x 1024 8-bit frame (G R / B G from the
// picture's top) set again and again with equal geometry in Bayer mode, each
// set filling the 24-bit display with the method under test:
//   Linear, Bilinear           against cv::cvtColor bilinear;
//   EdgeSensing, Laplacian     against cv::cvtColor's edge-aware variant;
// and DnrBayerFilter's BayerToRGB mode 1 beside them. Outputs are checked
// first: Linear against its cell formula and Bilinear's interior within 1 of
// OpenCV's on sampled pixels; the edge methods keep each site's own sample.
// Rounds interleave ours and the peer, the order alternating; min / median /
// max of frames per second and of the ratio (ours / peer) are printed.
//
// Usage: bench_pictor_bayer [rounds, default 5] [method name: only that one]

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "CImage.h"
#include "DnrBayerFilter.h"
#include "BenchHarness.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

// The colour of picture pixel (x, y) of G R / B G: 0 red, 1 green, 2 blue.
int ColourAt(int x, int y) {
  if (y % 2 == 0) return x % 2 == 0 ? 1 : 0;
  return x % 2 == 0 ? 2 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  const int rounds = bench::Argument(argc, argv, 1, 5);
  cv::setNumThreads(1);
  // A smooth scene with some texture, so that every method has work.
  std::mt19937 random(29);
  std::vector<cv::Mat> frames(2, cv::Mat(kHeight, kWidth, CV_8UC1));
  for (cv::Mat& frame : frames) {
    frame = cv::Mat(kHeight, kWidth, CV_8UC1);
    for (int m = 0; m < kHeight; ++m) {
      const int y = kHeight - 1 - m;  // memory row m is picture row y
      for (int x = 0; x < kWidth; ++x) {
        const int base = (x / 4 + y / 3) % 200 + int(random() % 16);
        frame.at<uint8_t>(m, x) = uint8_t(base + 20 * ColourAt(x, y));
      }
    }
  }
  // In memory order the first row is picture row 1023: B G / G R, which
  // OpenCV names by the second row's second and third pixels.
  const int bilinearCode = cv::COLOR_BayerRG2BGR, edgeCode = cv::COLOR_BayerRG2BGR_EA;

  struct Case {
    const char* name;
    int method;
    const char* peerName;
    int peerCode;  // -1: the Bayer library
  };
  const Case cases[] = {
      {"Linear", 0, "cvtColor bilinear", bilinearCode},
      {"Bilinear", 1, "cvtColor bilinear", bilinearCode},
      {"EdgeSensing", 2, "cvtColor edge-aware", edgeCode},
      {"Laplacian", 3, "cvtColor edge-aware", edgeCode},
      {"Bilinear", 1, "BayerToRGB mode 1", -1},
  };
  bool failed = false;
  std::printf("%d x %d 8-bit Bayer frames, %d rounds, one thread (frames per second)\n", kWidth, kHeight, rounds);
  const std::string only = argc > 2 ? argv[2] : "";
  for (const Case& c : cases) {
    if (!only.empty() && only != c.name) continue;
    CImage image;
    image.SetBayerMode(true);
    image.SetBayerFilterMethod(c.method);
    if (image.SetSource(frames[0].data, kWidth, kHeight, 8) != 0) return 1;
    cv::Mat peer(kHeight, kWidth, CV_8UC3);
    std::vector<uint8_t> library(size_t(kWidth) * kHeight * 4);
    int turn = 0, peerTurn = 0;
    auto ours = [&] {
      turn ^= 1;
      image.SetSource(frames[turn].data, kWidth, kHeight, 8);
    };
    auto theirs = [&] {
      peerTurn ^= 1;
      if (c.peerCode >= 0) {
        cv::cvtColor(frames[peerTurn], peer, c.peerCode);
      } else {
        BayerToRGB(library.data(), frames[peerTurn].data, kWidth, kHeight, 1, 1);
      }
    };
    ours();
    peerTurn = turn ^ 1;
    theirs();
    // Checks on sampled pixels (display memory rows are in the frame's
    // memory order).
    const cv::Mat& frame = frames[turn];
    auto sample = [&](int x, int y) { return int(frame.at<uint8_t>(kHeight - 1 - y, x)); };
    for (int k = 0; k < 2000 && !failed; ++k) {
      const int x = 3 + int(random() % (kWidth - 6)), y = 3 + int(random() % (kHeight - 6));
      const uint8_t* pixel = image.DisplayRow(y) + 3 * x;
      const int colour = ColourAt(x, y), own = colour == 0 ? pixel[2] : colour == 1 ? pixel[1] : pixel[0];
      if (c.method == 0) {
        // The cell (x - 1, y - 1) - (x, y).
        const int a = sample(x - 1, y - 1), b = sample(x, y - 1), cc = sample(x - 1, y), d = sample(x, y);
        const int cell = ColourAt(x - 1, y - 1);
        int red, green, blue;
        if (cell == 1 && ColourAt(x, y - 1) == 0) {
          red = b, green = (a + d) / 2, blue = cc;
        } else if (cell == 0) {
          red = a, green = (b + cc) / 2, blue = d;
        } else if (cell == 1) {
          red = cc, green = (a + d) / 2, blue = b;
        } else {
          red = d, green = (b + cc) / 2, blue = a;
        }
        if (pixel[2] != red || pixel[1] != green || pixel[0] != blue) failed = true;
      } else if (own != sample(x, y)) {
        failed = true;
      } else if (c.method == 1 && c.peerCode >= 0) {
        const uint8_t* other = peer.ptr<uint8_t>(kHeight - 1 - y) + 3 * x;
        for (int ch = 0; ch < 3; ++ch) failed |= std::abs(int(pixel[ch]) - int(other[ch])) > 1;
      }
      if (failed) std::fprintf(stderr, "%s: pixel (%d, %d) is off\n", c.name, x, y);
    }
    if (failed) break;
    failed |= !bench::CompareCalls(c.name, rounds, std::string(c.name), ours, c.peerName, theirs, "frames/s");
  }
  return failed ? 1 : 0;
}
