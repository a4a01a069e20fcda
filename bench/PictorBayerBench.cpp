// The picture control's Bayer fill against OpenCV and the Bayer library, one
// thread each, in the same run: a 1280 x 1024 8-bit frame (G R / B G from the
// picture's top) set again and again with equal geometry in Bayer mode, each
// set filling the 24-bit display with the method under test:
//   Linear, Bilinear           against cv::cvtColor bilinear;
//   EdgeSensing, Laplacian     against cv::cvtColor's edge-aware variant;
// and DnrBayerFilter's BayerToRGB mode 1 beside them. Every output pixel is
// checked first against the method's formula written out plainly
// (BayerReference.h, the tests' reference).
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
#include "BayerReference.h"
#include "BenchHarness.h"
#include "DnrBayerFilter.h"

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
    // Every display pixel against the method's formula written out plainly
    // (display rows are picture rows; the frame's memory rows run from the
    // picture's bottom).
    const cv::Mat& frame = frames[turn];
    const bayer_reference::Frame formula([&](int x, int y) { return int(frame.at<uint8_t>(kHeight - 1 - y, x)); },
                                         kWidth, kHeight, 0);
    const auto expected = bayer_reference::Method(c.method, formula);
    for (int y = 0; y < kHeight && !failed; ++y) {
      const uint8_t* row = image.DisplayRow(y);
      for (int x = 0; x < kWidth && !failed; ++x) {
        const auto& want = expected[size_t(y) * kWidth + size_t(x)];
        if (row[3 * x + 2] != want[0] || row[3 * x + 1] != want[1] || row[3 * x] != want[2]) {
          std::fprintf(stderr, "%s: pixel (%d, %d) is off the formula\n", c.name, x, y);
          failed = true;
        }
      }
    }
    if (failed) break;
    failed |= !bench::CompareCalls(c.name, rounds, std::string(c.name), ours, c.peerName, theirs, "frames/s");
  }
  return failed ? 1 : 0;
}
