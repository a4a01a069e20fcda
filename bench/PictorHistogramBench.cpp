// The picture control's histogram plots against OpenCV's histograms, one
// thread each, in the same run: whole 1280 x 1024 pictures plotted into a
// 400 x 200 plot,
//   HISTOGRAM_GREY of an 8-bit picture    against cv::calcHist, 256 bins;
//   HISTOGRAM_RED of a 24-bit picture     against cv::calcHist of the red
//                                         channel, 256 bins;
//   HISTOGRAM_REDGREEN of a 24-bit picture against the two-dimensional
//                                         cv::calcHist, 256 x 256 bins.
// The plots are checked against OpenCV's counts first: every bar's height
// (the channel plots) and every visible bin's false colour (the two-channel
// square) as the plot rules make them of those counts. Rounds interleave
// ours and the peer, the order alternating; min / median / max of plots per
// second and of the ratio (ours / peer) are printed.
//
// Usage: bench_pictor_histogram [rounds, default 5]

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

#include "CImage.h"
#include "BenchHarness.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024;
constexpr int kPlotWidth = 400, kPlotHeight = 200;
constexpr int kMargin = (kPlotWidth - 256) / 2;

// A scene with texture in every channel, so that all bins fill.
cv::Mat Scene(int type, std::mt19937& random) {
  cv::Mat frame(kHeight, kWidth, type);
  const int channels = frame.channels();
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = frame.ptr<uint8_t>(y);
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < channels; ++c) {
        row[x * channels + c] = uint8_t((x / (3 + c) + y / (2 + c) + int(random() % 24)) % 256);
      }
    }
  }
  return frame;
}

// The bar heights the plot rules make of 256 counts.
std::vector<int> Heights(const cv::Mat& hist) {
  double fullest = 0;
  cv::minMaxLoc(hist, nullptr, &fullest);
  std::vector<int> heights(256);
  const double f = fullest == 0 ? 0 : 255.0 / fullest;
  for (int i = 0; i < 256; ++i) heights[size_t(i)] = kPlotHeight * int(double(hist.at<float>(i)) * f) / 255;
  return heights;
}

// The bar of bin i on the plot: its pixels in `bar` from the bottom up.
int BarHeight(const QImage& plot, int i, uint32_t bar) {
  int height = 0;
  for (int y = kPlotHeight - 1; y >= 0 && (plot.pixel(kMargin + i, y) & 0xFFFFFF) == bar; --y) ++height;
  return height;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  const int rounds = bench::Argument(argc, argv, 1, 5);
  cv::setNumThreads(1);
  std::mt19937 random(41);
  const cv::Mat grey = Scene(CV_8UC1, random), colour = Scene(CV_8UC3, random);

  struct Case {
    const char* name;
    const cv::Mat* frame;
    int depth, mode;
    std::vector<int> channels;  // OpenCV's channels (blue 0, green 1, red 2)
    const char* peerName;
  };
  const Case cases[] = {
      {"HISTOGRAM_GREY", &grey, 8, 0, {0}, "calcHist 256"},
      {"HISTOGRAM_RED", &colour, 24, 1, {2}, "calcHist red 256"},
      {"HISTOGRAM_REDGREEN", &colour, 24, 4, {2, 1}, "calcHist 256 x 256"},
  };
  std::printf("%d x %d pictures into a %d x %d plot, %d rounds, one thread (plots per second)\n", kWidth, kHeight,
              kPlotWidth, kPlotHeight, rounds);
  bool failed = false;
  for (const Case& c : cases) {
    CImage source, plotting;
    plotting.SetHistogram(true);
    // The frame's rows bottom up as a host hands them over, so that memory
    // row 0 is picture row 1023 (a histogram does not mind the order).
    if (source.SetSource(c.frame->data, kWidth, kHeight, c.depth) != 0) return 1;
    QImage plot(kPlotWidth, kPlotHeight, QImage::Format_RGB32);
    QPainter painter(&plot);
    const PictorRect bounds{0, 0, kPlotWidth, kPlotHeight}, area{0, 0, kWidth, kHeight};
    auto ours = [&] { source.DrawHistogram(painter, bounds, area, c.mode, plotting); };

    const int dims = int(c.channels.size());
    const int sizes[] = {256, 256};
    const float range[] = {0, 256};
    const float* ranges[] = {range, range};
    cv::Mat hist;
    auto theirs = [&] { cv::calcHist(c.frame, 1, c.channels.data(), cv::Mat(), hist, dims, sizes, ranges); };

    ours();
    theirs();
    if (dims == 1) {
      const std::vector<int> heights = Heights(hist);
      const uint32_t bar = c.mode == 1 ? 0xD80000 : 0x404040;  // as 0x00RRGGBB
      for (int i = 0; i < 256 && !failed; ++i) {
        if (BarHeight(plot, i, bar) != heights[size_t(i)]) {
          std::fprintf(stderr, "%s: bin %d is %d high, OpenCV's count gives %d\n", c.name, i, BarHeight(plot, i, bar),
                       heights[size_t(i)]);
          failed = true;
        }
      }
    } else {
      double fullest = 0;
      cv::minMaxLoc(hist, nullptr, &fullest);
      const auto& ramp = plotting.Lut().BitmapFalseColours();
      // Red down from the top, green across; the plot shows red 0 ... 199.
      for (int red = 0; red < kPlotHeight && !failed; ++red) {
        for (int green = 0; green < 256 && !failed; ++green) {
          const uint32_t expected = ramp[size_t(double(hist.at<float>(red, green)) * 765.0 / fullest)] & 0xFFFFFF;
          if ((plot.pixel(kMargin + green, red) & 0xFFFFFF) != expected) {
            std::fprintf(stderr, "%s: bin (%d, %d) has the wrong colour\n", c.name, red, green);
            failed = true;
          }
        }
      }
    }
    if (failed) break;
    failed |= !bench::CompareCalls(c.name, rounds, "DrawHistogram", ours, c.peerName, theirs, "plots/s");
  }
  return failed ? 1 : 0;
}
