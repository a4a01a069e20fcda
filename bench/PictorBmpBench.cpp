// The picture control's bitmap save against Qt's, in the same run: the
// display of a 1280 x 1024 8-bit picture with its info text saved with
// BMPsave and, as the peer, the same rows as an Indexed8 QImage with
// QImage::save as BMP, into a tmpfs folder and into the build folder. Both
// files are read back with QImageReader and compared pixel for pixel first.
// Rounds interleave the two, the order alternating; min / median / max of
// saves per second and of the ratio (ours / Qt's) per folder are printed.
// Then a 33-byte file whose header claims a 2816 x 8964 picture, loaded as a
// host loads a bitmap (GetFileInfo, BMPopen: both refuse it) beside Qt's
// header read of its size.
//
// Usage: bench_pictor_bmp [rounds, default 5]

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "Pictor.h"
#include "BenchHarness.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int rounds = bench::Argument(argc, argv, 1, 5);
  constexpr int kWidth = 1280, kHeight = 1024;
  std::vector<uint8_t> frame(size_t(kWidth) * kHeight);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t((i * 7 + i / kWidth) & 0xFF);
  Pictor control;
  control.SetInfoText("Frame 1   12.03.2024 10:15:22.125", "1280 x 1024");
  control.SetInfotextVisible(true);
  if (!control.SetColorPicture(reinterpret_cast<qintptr>(frame.data()), kWidth, kHeight, 8)) return 1;
  // The peer's image: the display rows top-down, with the grey table.
  const int rows = control.GetImageFullHeight();
  QImage peer(kWidth, rows, QImage::Format_Indexed8);
  QList<QRgb> grey;
  for (int i = 0; i < 256; ++i) grey.append(qRgb(i, i, i));
  peer.setColorTable(grey);
  const auto* display = reinterpret_cast<const uint8_t*>(control.GetDisplayPointer());
  for (int y = 0; y < rows; ++y) std::copy_n(display + size_t(rows - 1 - y) * kWidth, kWidth, peer.scanLine(y));

  QTemporaryDir tmpfs(QDir("/dev/shm").exists() ? "/dev/shm/pictor-bench-XXXXXX" : QDir::tempPath() + "/pictor-bench-XXXXXX");
  QTemporaryDir build(QDir::currentPath() + "/pictor-bench-XXXXXX");
  bool failed = false;
  std::printf("%d x %d 8-bit display with %d text rows, %d rounds (saves per second)\n", kWidth, kHeight,
              rows - kHeight, rounds);
  for (const QTemporaryDir* folder : {&tmpfs, &build}) {
    const QString ours = folder->filePath("ours.bmp"), theirs = folder->filePath("qt.bmp");
    auto saveOurs = [&] { failed |= !control.BMPsave(ours); };
    auto saveTheirs = [&] { failed |= !peer.save(theirs, "BMP"); };
    saveOurs();
    saveTheirs();
    const QImage a = QImageReader(ours).read(), b = QImageReader(theirs).read();
    if (a.isNull() || b.isNull() || a.size() != b.size()) {
      std::fprintf(stderr, "a file cannot be read back\n");
      return 1;
    }
    for (int y = 0; y < a.height() && !failed; ++y) {
      for (int x = 0; x < a.width(); ++x) {
        if (a.pixel(x, y) != b.pixel(x, y)) {
          std::fprintf(stderr, "pixel (%d, %d) differs\n", x, y);
          failed = true;
          break;
        }
      }
    }
    if (failed) break;
    failed |= !bench::CompareCalls(folder->path().toStdString(), rounds, "BMPsave", saveOurs, "QImage::save",
                                   saveTheirs, "saves/s", 4, 0.3);
  }
  if (failed) return 1;
  // A 33-byte file whose old 12-byte header says 2816 x 8964 at 24 bits:
  // GetFileInfo and BMPopen, as a host loads a bitmap, against the least any
  // reader needs to learn the size, Qt's header read.
  const QString small = tmpfs.filePath("small.bmp");
  {
    QFile file(small);
    const char bytes[33] = {'B', 'M', 33, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0,
                            0x00, 0x0B, 0x04, 0x23, 1, 0, 24, 0, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes, 33) != 33) return 1;
  }
  if (QImageReader(small).size() != QSize(2816, 8964)) {
    std::fprintf(stderr, "the 33-byte file does not say 2816 x 8964\n");
    return 1;
  }
  auto loadOurs = [&] {
    int w = 0, h = 0, row = 0, bpp = 0;
    failed |= control.GetFileInfo(small, &w, &h, &row, &bpp) || control.BMPopen(small);
  };
  auto readSize = [&] { failed |= !QImageReader(small).size().isValid(); };
  loadOurs();
  failed |= !bench::CompareCalls("33-byte file of a 2816 x 8964 picture, refused", rounds, "GetFileInfo+BMPopen",
                                 loadOurs, "QImageReader::size", readSize, "loads/s", 4, 0.3);
  return failed ? 1 : 0;
}
