// The picture control's paint against the strongest peers of the same
// picture, in the same run. 1280 x 1024 8-bit frames are set into a Pictor
// (the address swapped, the display filled) and painted with render() into
// an image of the client size, grey and Bayer, at zoom 0.5 (client 640 x
// 512), 1 and 2 (client 1280 x 1024) and fitted to a client of 1000 x 800
// (zoom 0.78125). The peers paint the same picture into an image of the same
// size, from the same source rectangle onto the same target rectangle, no
// smoothing: grey from a Grayscale8 QImage, Bayer after OpenCV's demosaicing
// (cvtColor bilinear into BGRA, one thread) from an RGB32 QImage,
// - "drawImage": QPainter::drawImage of the full-size picture, scaled by Qt;
// - "resize + blit" (the scaled views): cv::resize nearest-neighbour (the
//   exact, centre-sampling one) of the source rectangle to the client size,
//   then an unscaled drawImage of that.
// Two frames are set in turn on every side.
//
// Checked before timing, every target pixel against the full-size picture
// at the source pixel under the target pixel's centre (Qt takes the left or
// upper one where the centre lies on the edge between two; cv::resize its
// own pick, read from a resize of the column and row numbers: each side is
// checked at its own): the peers' exactly (the grey level, OpenCV's colour);
// ours the grey level exactly, or the Bayer method's formula written out
// plainly (BayerReference.h) exactly, for each of Linear (the control's
// default), Bilinear, EdgeSensing and Laplacian; the peers stay the bilinear
// path for all of them. The share of target pixels that ours and Qt take
// from the same source pixel is printed. Rounds interleave the paths, the
// order rotating; min / median / max of each path's paints per second, of
// the ratio (ours / peer) to each peer and of the headline, ours over the
// faster peer of each round, are printed.
//
// Usage: bench_pictor_paint [rounds, default 5] [case name part: only those]

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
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

#include "BayerReference.h"
#include "BenchHarness.h"
#include "Pictor.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

struct View {
  const char* name;
  int clientWidth, clientHeight;
  double zoom;
  bool fit;
  QRect source;  // the picture's part shown, in picture pixels
};

enum class Kind { Grey, Linear, Bilinear, EdgeSensing, Laplacian };

// The source pixel of target index d of `out` pixels drawn from `in`
// starting at `from`: the one under the centre of d.
int Centre(int d, int from, int in, int out) { return from + int((2 * int64_t(d) + 1) * in / (2 * int64_t(out))); }
// 1 where that centre lies exactly on the edge between two source pixels.
int Tie(int d, int in, int out) { return (2 * int64_t(d) + 1) * in % (2 * int64_t(out)) == 0 ? 1 : 0; }

// Picture pixel (x, y) of G R / B G: 0 red, 1 green, 2 blue.
int ColourAt(int x, int y) { return y % 2 == 0 ? (x % 2 == 0 ? 1 : 0) : (x % 2 == 0 ? 2 : 1); }

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int rounds = bench::Argument(argc, argv, 1, 5);
  const std::string only = argc > 2 ? argv[2] : "";
  cv::setNumThreads(1);

  // Two frames of a smooth scene with some texture, in the host's memory
  // order (bottom row first) for ours and in picture order for the peer.
  std::mt19937 random(17);
  std::vector<std::vector<uint8_t>> memory(2), picture(2);
  for (int f = 0; f < 2; ++f) {
    picture[f].resize(size_t(kWidth) * kHeight);
    memory[f].resize(picture[f].size());
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int level = (x / 4 + y / 3 + 40 * f) % 200 + int(random() % 16) + 20 * ColourAt(x, y);
        picture[f][size_t(y) * kWidth + x] = uint8_t(level);
      }
    }
    for (int y = 0; y < kHeight; ++y) {
      std::memcpy(&memory[f][size_t(kHeight - 1 - y) * kWidth], &picture[f][size_t(y) * kWidth], kWidth);
    }
  }

  const View views[] = {
      {"0.5x", 640, 512, 0.5, false, QRect(0, 0, kWidth, kHeight)},
      {"1x", 1280, 1024, 1.0, false, QRect(0, 0, kWidth, kHeight)},
      {"2x", 1280, 1024, 2.0, false, QRect(320, 256, 640, 512)},
      {"fit 1000 x 800", 1000, 800, 1.0, true, QRect(0, 0, kWidth, kHeight)},
  };
  const struct {
    Kind kind;
    const char* name;
    int method;  // the Bayer method
  } kinds[] = {{Kind::Grey, "grey", 0},
               {Kind::Linear, "Bayer Linear", 0},
               {Kind::Bilinear, "Bayer Bilinear", 1},
               {Kind::EdgeSensing, "Bayer EdgeSensing", 2},
               {Kind::Laplacian, "Bayer Laplacian", 3}};

  bool failed = false;
  std::printf("%d x %d 8-bit frames, %d rounds, one thread (paints per second); peer: drawImage of a Grayscale8\n"
              "image, or OpenCV's cvtColor bilinear to BGRA and drawImage of an RGB32 image\n",
              kWidth, kHeight, rounds);
  for (const auto& k : kinds) {
    // The method's formula over the whole picture, for the frame checked.
    std::vector<bayer_reference::Rgb> formula;
    for (const View& v : views) {
      const std::string name = std::string(k.name) + ", " + v.name;
      if (!only.empty() && name.find(only) == std::string::npos) continue;
      Pictor control;
      control.resize(v.clientWidth, v.clientHeight);
      control.SetViewFitWin(v.fit);
      control.SetViewZoom(v.zoom);
      if (k.kind != Kind::Grey) control.SetBayerFilterMethod(k.method);
      QImage ours(v.clientWidth, v.clientHeight, QImage::Format_RGB32);
      QImage theirs(v.clientWidth, v.clientHeight, QImage::Format_RGB32);
      QImage theirs2(v.clientWidth, v.clientHeight, QImage::Format_RGB32);
      const QRect target(0, 0, v.clientWidth, v.clientHeight);
      int turn = 0;
      auto paintOurs = [&] {
        turn ^= 1;
        const auto address = reinterpret_cast<qintptr>(memory[turn].data());
        if (k.kind == Kind::Grey) {
          control.SetColorPicture(address, kWidth, kHeight, 8);
        } else {
          control.SetBayerPicture(address, kWidth, kHeight, 8);
        }
        control.render(&ours);
      };
      int peerTurn = 0;
      cv::Mat bgra(kHeight, kWidth, CV_8UC4);
      auto paintTheirs = [&] {
        peerTurn ^= 1;
        QPainter painter(&theirs);
        if (k.kind == Kind::Grey) {
          const QImage frame(picture[peerTurn].data(), kWidth, kHeight, kWidth, QImage::Format_Grayscale8);
          painter.drawImage(target, frame, v.source);
        } else {
          const cv::Mat mosaic(kHeight, kWidth, CV_8UC1, picture[peerTurn].data());
          cv::cvtColor(mosaic, bgra, cv::COLOR_BayerGB2BGRA);
          const QImage frame(bgra.data, kWidth, kHeight, kWidth * 4, QImage::Format_RGB32);
          painter.drawImage(target, frame, v.source);
        }
      };
      // The strong peer of a scaled view: the source rectangle resized to
      // the client, nearest neighbour, then blitted unscaled.
      const bool scaled = v.source.width() != v.clientWidth || v.source.height() != v.clientHeight;
      const cv::Rect roi(v.source.left(), v.source.top(), v.source.width(), v.source.height());
      const cv::Size client(v.clientWidth, v.clientHeight);
      cv::Mat small(client, k.kind == Kind::Grey ? CV_8UC1 : CV_8UC4);
      int resizeTurn = 0;
      auto paintResized = [&] {
        resizeTurn ^= 1;
        const cv::Mat frame(kHeight, kWidth, CV_8UC1, picture[resizeTurn].data());
        QPainter painter(&theirs2);
        if (k.kind == Kind::Grey) {
          cv::resize(frame(roi), small, client, 0, 0, cv::INTER_NEAREST_EXACT);
          painter.drawImage(QPoint(0, 0), QImage(small.data, small.cols, small.rows, int(small.step),
                                                 QImage::Format_Grayscale8));
        } else {
          cv::cvtColor(frame, bgra, cv::COLOR_BayerGB2BGRA);
          cv::resize(bgra(roi), small, client, 0, 0, cv::INTER_NEAREST_EXACT);
          painter.drawImage(QPoint(0, 0),
                            QImage(small.data, small.cols, small.rows, int(small.step), QImage::Format_RGB32));
        }
      };
      paintOurs();
      peerTurn = turn ^ 1;
      paintTheirs();
      if (scaled) {
        resizeTurn = turn ^ 1;
        paintResized();
      }
      // The source column and row cv::resize takes for each target column
      // and row.
      std::vector<int> resizeColumn(size_t(v.clientWidth)), resizeRow(size_t(v.clientHeight));
      if (scaled) {
        cv::Mat columns(1, v.source.width(), CV_32S), rows(v.source.height(), 1, CV_32S), picked;
        for (int i = 0; i < columns.cols; ++i) columns.at<int>(0, i) = v.source.left() + i;
        for (int i = 0; i < rows.rows; ++i) rows.at<int>(i, 0) = v.source.top() + i;
        cv::resize(columns, picked, cv::Size(v.clientWidth, 1), 0, 0, cv::INTER_NEAREST_EXACT);
        for (int i = 0; i < v.clientWidth; ++i) resizeColumn[size_t(i)] = picked.at<int>(0, i);
        cv::resize(rows, picked, cv::Size(1, v.clientHeight), 0, 0, cv::INTER_NEAREST_EXACT);
        for (int i = 0; i < v.clientHeight; ++i) resizeRow[size_t(i)] = picked.at<int>(i, 0);
      }

      // Every target pixel. Where a destination pixel's centre lies exactly
      // on the edge between two source pixels, Qt takes the left or upper
      // one and we the other: each side is checked at its own source pixel,
      // and the pixels whose source pixel is the same for both are counted.
      const cv::Mat mosaic(kHeight, kWidth, CV_8UC1, picture[turn].data());
      cv::cvtColor(mosaic, bgra, cv::COLOR_BayerGB2BGRA);
      auto full = [&](int x, int y) {
        if (k.kind == Kind::Grey) return qRgb(picture[turn][size_t(y) * kWidth + x], picture[turn][size_t(y) * kWidth + x],
                                             picture[turn][size_t(y) * kWidth + x]);
        const uint8_t* p = bgra.ptr<uint8_t>(y) + 4 * x;
        return qRgb(p[2], p[1], p[0]);
      };
      if (k.kind != Kind::Grey && formula.empty()) {
        const std::vector<uint8_t>& p = picture[turn];
        formula = bayer_reference::Method(
            k.method, bayer_reference::Frame([&](int x, int y) { return int(p[size_t(y) * kWidth + size_t(x)]); },
                                             kWidth, kHeight, 0));
      }
      int bad = 0;
      int64_t same = 0;
      for (int ty = 0; ty < v.clientHeight && bad < 3; ++ty) {
        const int y = Centre(ty, v.source.top(), v.source.height(), v.clientHeight);
        const int qy = y - Tie(ty, v.source.height(), v.clientHeight);
        const auto* a = reinterpret_cast<const QRgb*>(ours.constScanLine(ty));
        const auto* b = reinterpret_cast<const QRgb*>(theirs.constScanLine(ty));
        const auto* c = reinterpret_cast<const QRgb*>(theirs2.constScanLine(ty));
        for (int tx = 0; tx < v.clientWidth && bad < 3; ++tx) {
          const int x = Centre(tx, v.source.left(), v.source.width(), v.clientWidth);
          const int qx = x - Tie(tx, v.source.width(), v.clientWidth);
          bool good = b[tx] == full(qx, qy);
          if (scaled) good = good && c[tx] == full(resizeColumn[size_t(tx)], resizeRow[size_t(ty)]);
          same += x == qx && y == qy;
          if (k.kind == Kind::Grey) {
            good = good && a[tx] == full(x, y);
          } else {
            const auto& rgb = formula[size_t(y) * kWidth + size_t(x)];
            good = good && a[tx] == qRgb(rgb[0], rgb[1], rgb[2]);
          }
          if (!good) {
            std::fprintf(stderr, "%s: target pixel (%d, %d) from (%d, %d) is %08X, the peers' %08X and %08X\n",
                         name.c_str(), tx, ty, x, y, a[tx], b[tx], scaled ? c[tx] : b[tx]);
            ++bad;
          }
        }
      }
      if (bad > 0) {
        failed = true;
        continue;
      }
      // One paint a timing: on a shared machine the fastest single paint of a
      // slice is the one least disturbed.
      char what[160];
      std::snprintf(what, sizeof what, "%s (%.0f %% of the pixels from the same source pixel)", name.c_str(),
                    100.0 * double(same) / (double(v.clientWidth) * v.clientHeight));
      std::vector<std::pair<std::string, std::function<void()>>> peers = {{"drawImage", paintTheirs}};
      if (scaled) peers.emplace_back("resize + blit", paintResized);
      failed |= !bench::CompareCallsWithPeers(what, rounds, "render", paintOurs, peers, "paints/s", 1, 0.3);
    }
  }
  return failed ? 1 : 0;
}
