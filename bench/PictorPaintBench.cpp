// The picture control's paint against the bare blit, in the same run: a
// 1280 x 1024 8-bit frame set into a Pictor (the address swapped, the display
// filled) and painted with render() into an image of the client size, at
// zoom 1 (client 1280 x 1024) and fitted (client 640 x 512); the peer draws an
// Indexed8 QImage over the same frame with QPainter::drawImage into an image
// of the same size, same scaling, no smoothing. Sampled target pixels are
// checked for both. Rounds interleave the two, the order alternating;
// min / median / max of each path's paints per second and of the ratio
// (ours / peer) are printed.
//
// Usage: bench_pictor_paint [rounds, default 5]

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "Pictor.h"
#include "PictorBenchTiming.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

// The level of frame pixel (x, y) of memory row y.
uint8_t Level(int x, int y) { return uint8_t((x / 5 + y / 3) & 0xFF); }

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<std::vector<uint8_t>> frames(2, std::vector<uint8_t>(size_t(kWidth) * kHeight));
  for (auto& frame : frames) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) frame[size_t(y) * kWidth + x] = Level(x, y);
    }
  }
  QList<QRgb> grey;
  for (int i = 0; i < 256; ++i) grey.append(qRgb(i, i, i));

  struct Case {
    const char* name;
    int clientWidth, clientHeight;
    bool fit;
  };
  const Case cases[] = {{"zoom 1, 1280 x 1024", 1280, 1024, false}, {"fitted, 640 x 512", 640, 512, true}};
  bool failed = false;
  std::printf("%d x %d 8-bit frames, %d rounds (paints per second)\n", kWidth, kHeight, rounds);
  for (const Case& c : cases) {
    Pictor control;
    control.resize(c.clientWidth, c.clientHeight);
    control.SetViewFitWin(c.fit);
    QImage ours(c.clientWidth, c.clientHeight, QImage::Format_RGB32);
    QImage theirs(c.clientWidth, c.clientHeight, QImage::Format_RGB32);
    int turn = 0;
    auto paintOurs = [&] {
      turn ^= 1;
      control.SetColorPicture(reinterpret_cast<qintptr>(frames[turn].data()), kWidth, kHeight, 8);
      control.render(&ours);
    };
    int peerTurn = 0;
    auto paintTheirs = [&] {
      peerTurn ^= 1;
      QImage frame(frames[peerTurn].data(), kWidth, kHeight, kWidth, QImage::Format_Indexed8);
      frame.setColorTable(grey);
      QPainter painter(&theirs);
      painter.drawImage(QRectF(0, 0, c.clientWidth, c.clientHeight), frame, QRectF(0, 0, kWidth, kHeight));
    };
    paintOurs();
    paintTheirs();
    // Samples: ours shows the last memory row on top, the peer the first.
    const double scale = double(kWidth) / c.clientWidth;
    for (int k = 0; k < 64; ++k) {
      const int tx = (k * 97) % c.clientWidth, ty = (k * 61) % c.clientHeight;
      const int sx = int(tx * scale), sy = int(ty * scale);
      const QRgb expectOurs = qRgb(Level(sx, kHeight - 1 - sy), Level(sx, kHeight - 1 - sy), Level(sx, kHeight - 1 - sy));
      const QRgb expectTheirs = qRgb(Level(sx, sy), Level(sx, sy), Level(sx, sy));
      // Nearest sampling may pick the neighbour at a scaled pixel's edge.
      const int ours0 = qRed(ours.pixel(tx, ty)), theirs0 = qRed(theirs.pixel(tx, ty));
      if (std::abs(ours0 - qRed(expectOurs)) > 1 || std::abs(theirs0 - qRed(expectTheirs)) > 1) {
        std::fprintf(stderr, "%s: pixel (%d, %d) is %d / %d, expected %d / %d\n", c.name, tx, ty, ours0, theirs0,
                     qRed(expectOurs), qRed(expectTheirs));
        failed = true;
        break;
      }
    }
    if (failed) continue;
    const pictorbench::Comparison r = pictorbench::Compare(rounds, paintOurs, paintTheirs);
    const pictorbench::Stats &o = r.ours, &p = r.peer, &q = r.ratio;
    std::printf("%-22s ours %7.1f / %7.1f / %7.1f   drawImage %7.1f / %7.1f / %7.1f   ratio %.2f / %.2f / %.2f\n", c.name,
                o.min, o.median, o.max, p.min, p.median, p.max, q.min, q.median, q.max);
  }
  return failed ? 1 : 0;
}
