// bench_disp_paint: the display's path for one image on Qt against the
// plain Qt way, offscreen, in the same run.
//
// Ours: QvDisplayEx::Display (bytes, FLAG_KEEP_CONVERTER) of a 1280 x 1024
// frame into the one sub-display of an RGB32 display whose client area is
// 1024 x 768: the conversion into the back buffer, the scaled copy into the
// primary (the frame is fitted: 960 x 768), and the window's repaint.
// The peer: the same frame converted by the same factory converter into a
// QImage, QPainter::drawImage(target, image, source) into a 1024 x 768 QImage
// and a repaint of a plain widget that paints it.
// Both draw on this thread; each image is followed by one turn of the event
// loop. Rounds alternate between the two; each round compares our primary
// with the peer's image byte for byte (the unused top byte masked) and the
// program fails on a difference. Printed: min / median / max of frames per
// second and CPU milliseconds per frame, and of their ratios round by round.
// The target (medians of the ratios): frames per second at least 1.0x the
// peer's, or CPU per frame at most 1.2x.
//
//   bench_disp_paint [--rounds N] [--frames N]

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchHarness.h"
#include "DisplayTestSeams.h"
#include "QtDisplayBackend.h"
#include "QtSurfaceDevice.h"
#include "QvDisplayEx.h"
#include "QvDisplayWindowAccess.h"
#include "QvPixelConverter.h"
#include "QvPixelTypeFactory.h"
#include "QvPixelTypeID.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
constexpr int kAreaWidth = 1024;
constexpr int kAreaHeight = 768;
// 1280 x 1024 fitted into 1024 x 768: zoom 0.75, 960 x 768 at x 32.
const QRectF kTarget(32, 0, 960, 768);

// One run of a side: `frames` images, each followed by one turn of the
// event loop; frames/s and the process's CPU per frame.
template <typename Draw>
bool Measure(int frames, Draw draw, bench::Sample& sample) {
  const bench::Stopwatch watch;
  for (int i = 0; i < frames; ++i) {
    draw();
    QCoreApplication::processEvents();
  }
  const bench::Span span = watch.Elapsed();
  sample.Set("frames/s", frames / span.wall);
  sample.Set("CPU ms/frame", span.processCpu * 1000.0 / frames);
  return true;
}

// The peer's widget: it paints its image.
class PeerWidget : public QWidget {
 public:
  PeerWidget() : image(kAreaWidth, kAreaHeight, QImage::Format_RGB32) {
    image.fill(QColor(0x7F, 0x7F, 0x7F));
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kAreaWidth, kAreaHeight);
  }
  QImage image;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image);
  }
};

std::vector<uint8_t> Frame() {
  std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) frame[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(x * 3 + y * 7);
  }
  return frame;
}

// Our primary against the peer's image, the top byte of each pixel masked.
bool SamePixels(QvDisplayEx& display, const QImage& peer) {
  bool same = false;
  QvDisplayWindowAccess::WithDevice(display, [&](CDisplay* device) {
    auto* qt = dynamic_cast<QtSurfaceDevice*>(device);
    if (qt == nullptr) return;
    const QImage& primary = qt->Primary();
    if (primary.size() != peer.size() || primary.format() != peer.format()) return;
    same = true;
    for (int y = 0; y < peer.height() && same; ++y) {
      const auto* a = reinterpret_cast<const uint32_t*>(primary.constScanLine(y));
      const auto* b = reinterpret_cast<const uint32_t*>(peer.constScanLine(y));
      for (int x = 0; x < peer.width(); ++x) {
        if (((a[x] ^ b[x]) & 0xFFFFFF) != 0) {
          std::fprintf(stderr, "pixel (%d, %d): ours %08X, the peer's %08X\n", x, y, a[x], b[x]);
          same = false;
          break;
        }
      }
    }
  });
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int rounds = 7;
  int frames = 40;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
  }
  QApplication app(argc, argv);
  QtDisplayBackend backend;
  SetDisplayBackendForTesting(&backend);

  struct Case {
    const char* name;
    uint32_t pixelType;
  };
  const Case cases[] = {{"grey 8", 0x10001}, {"Bayer GRBG 8", 0x20010}};
  const std::vector<uint8_t> frame = Frame();
  std::printf("%d x %d frames into %d x %d (fitted), %d interleaved rounds of %d frames, offscreen\n", kWidth,
              kHeight, kAreaWidth, kAreaHeight, rounds, frames);
  bool targetsMet = true;
  for (const Case& c : cases) {
    const QvPixelTypeID source(c.pixelType);
    if (!QvPixelTypeFactory::HasConverter(source, PIXEL_TYPE_RGB32)) {
      std::fprintf(stderr, "%s: no converter to RGB32\n", c.name);
      return 1;
    }
    const QvPixelConverter& converter = QvPixelTypeFactory::GetConverter(source, PIXEL_TYPE_RGB32);
    QvDisplayEx display;
    if (display.Open(nullptr, 0, 0, kAreaWidth, kAreaHeight, 1, 1, false) != 0) {
      std::fprintf(stderr, "the display did not open\n");
      return 1;
    }
    PeerWidget peer;
    peer.move(0, 800);
    peer.show();
    QImage converted(kWidth, kHeight, QImage::Format_RGB32);

    const auto ours = [&] {
      display.Display(frame.data(), static_cast<uint32_t>(frame.size()), kWidth, kHeight, c.pixelType, 0,
                      QvDisplayEx::FLAG_KEEP_CONVERTER);
    };
    const auto theirs = [&] {
      converter.Convert(frame.data(), kWidth, kHeight, converted.bits(),
                        static_cast<uint32_t>(converted.bytesPerLine() / 4), kHeight, kWidth, kHeight, 0, 0);
      {
        QPainter painter(&peer.image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(kTarget, converted, QRectF(0, 0, kWidth, kHeight));
      }
      peer.update();
    };
    // One of each first: the back buffer is made and the area cleared.
    ours();
    theirs();
    QCoreApplication::processEvents();
    bench::Rounds r(rounds);
    const size_t a = r.Side("display", [&](bench::Sample& sample) { return Measure(frames, ours, sample); });
    const size_t b = r.Side("QPainter", [&](bench::Sample& sample) { return Measure(frames, theirs, sample); });
    r.Check([&](int round) {
      if (SamePixels(display, peer.image)) return true;
      std::fprintf(stderr, "%s, round %d: the display's primary differs from the peer's image\n", c.name, round + 1);
      return false;
    });
    if (!r.Go()) return 1;
    bench::Heading("%s:", c.name);
    r.PrintSides();
    r.PrintRatio(a, b, "frames/s");
    r.PrintRatio(a, b, "CPU ms/frame");
    const double fpsRatio = bench::Ratio(r.Of(a, "frames/s"), r.Of(b, "frames/s")).Spread().median;
    const double cpuRatio = bench::Ratio(r.Of(a, "CPU ms/frame"), r.Of(b, "CPU ms/frame")).Spread().median;
    if (fpsRatio < 1.0 && cpuRatio > 1.2) targetsMet = false;
    display.Close();
  }
  SetDisplayBackendForTesting(nullptr);
  std::printf("%s\n", targetsMet ? "targets met (frames/s >= 1.0x or CPU per frame <= 1.2x)" : "targets NOT met");
  return targetsMet ? 0 : 1;
}
