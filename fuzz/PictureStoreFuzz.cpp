// The picture store behind the bitmap reader and the picture-setting
// methods: a bitmap file of arbitrary bytes loaded and taken as an owned
// picture, or arbitrary bytes taken as a host frame in grey, colour or Bayer
// mode, then filled, flipped, white-balanced, asked for pixels and saved.
// Beside "no crash": a loaded picture is no larger than its file's bytes can
// hold nor than the store takes (32767 each way), and a picture the store
// took has the display it describes.
//
// Input: byte 0 chooses the road (bit 0: a file, else a frame), the modes
// (bit 1 grey, bit 2 Bayer, bit 3 flipped), bits 4-5 the fill mode; byte 1
// the Bayer start (low 2 bits) and method (next 2 bits); byte 2 the frame's
// depth; bytes 3-6 the frame's width and height (1 ... 256 each); the rest is
// the file, or the frame's pixels (repeated to the frame's size).

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "BmpFile.h"
#include "CImage.h"
#include "CPictorException.h"

namespace {

constexpr int32_t kDepths[] = {8, 10, 12, 16, 24, 32, 7};

void Check(bool holds) {
  if (!holds) std::abort();
}

// What the display must be once the store took a picture.
void CheckDisplay(CImage& store, int32_t width, int32_t height) {
  Check(store.DisplayWidth() == width && store.DisplayHeight() == height);
  const int32_t depth = store.DisplayDepth();
  Check(depth == 8 || depth == 24 || depth == 32);
  Check(store.DisplayRowSize() == int32_t(BmpFile::RowSize(width, depth)));
  Check(store.DisplayBits() != nullptr);
}

void Use(CImage& store, const uint8_t* data, size_t size, bool bayer) {
  const int32_t width = store.DisplayWidth(), height = store.DisplayHeight();
  store.FillDisplay();
  if (size >= 4) {
    PictorRect rect;
    rect.left = int32_t(data[0]) - 8;
    rect.top = int32_t(data[1]) - 8;
    rect.right = rect.left + int32_t(data[2]);
    rect.bottom = rect.top + int32_t(data[3]);
    store.FillRegion(rect);
  }
  for (int32_t y : {-1, 0, height / 2, height - 1, height}) {
    for (int32_t x : {-1, 0, width / 2, width - 1, width}) {
      const int32_t grey = store.GetGreyLevel(x, y);
      Check(grey >= -1 && grey <= 255);
      (void)store.GetColor(x, y);
      (void)store.GetSourceGreyLevel(x, y);
      (void)store.GetSourceColor(x, y);
    }
  }
  if (bayer) store.WhiteBalance();
  store.SetViewFlip(!store.ViewFlip());
  store.FillDisplay();
  const QString path = QDir::tempPath() + QString("/picture-store-%1.bmp").arg(::getpid());
  for (bool source : {false, true}) {
    if (store.BMPsave(path, source)) {
      const BmpFileSource file(path);
      BmpFile::Info info;
      Check(BmpFile::ReadInfo(file, info) && info.width == width);
    }
  }
  ::unlink(QFile::encodeName(path).constData());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  const uint8_t road = data[0];
  const bool file = road & 1, grey = road & 2, bayer = road & 4, flip = road & 8;
  try {
    CImage store;
    store.SetBufferFillMode((road >> 4) & 3);
    store.SetBayerFilterStart(data[1] & 3);
    store.SetBayerFilterMethod((data[1] >> 2) & 3);
    const uint8_t* rest = data + 7;
    const size_t bytes = size - 7;
    if (file) {
      const BmpMemorySource source(rest, bytes);
      BmpImage bitmap;
      if (!BmpFile::Load(source, bitmap)) return 0;
      // Its bytes hold it: rows as stored, or at most 255 pixels a two-byte
      // run; and the store can take it.
      Check(bitmap.width >= 1 && bitmap.height >= 1 && bitmap.width <= 32767 && bitmap.height <= 32767);
      Check(uint64_t(bitmap.width) * uint64_t(bitmap.height) <= uint64_t(bytes) * 128);
      Check(bitmap.bits.size() == size_t(bitmap.rowSize) * size_t(bitmap.height));
      const int32_t width = bitmap.width, height = bitmap.height;
      if (!store.SetBitmap(std::move(bitmap))) return 0;
      CheckDisplay(store, width, height);
      Check(store.OwnsSource());
      store.SetViewFlip(flip);
      Use(store, rest, bytes, false);
    } else {
      const int32_t depth = kDepths[data[2] % std::size(kDepths)];
      const int32_t width = 1 + (data[3] | data[4] << 8) % 256, height = 1 + (data[5] | data[6] << 8) % 256;
      std::vector<uint8_t> frame(size_t(CImage::SourceRowSize(width, depth)) * size_t(height));
      for (size_t i = 0; i < frame.size(); ++i) frame[i] = bytes != 0 ? rest[i % bytes] : uint8_t(i);
      store.SetBayerMode(bayer);
      store.SetGreyMode(grey);
      store.SetViewFlip(flip);
      const int32_t taken = store.SetSource(frame.data(), width, height, depth);
      Check(taken == 0 || taken == -1 || taken == -3);
      Check((taken == -1) == !CImage::CheckGeometry(width, height, depth, 1, false));
      if (taken != 0) return 0;
      CheckDisplay(store, width, height);
      Use(store, rest, bytes, bayer);
    }
  } catch (const CPictorException&) {
    // Out of memory is the store's answer, not a fault.
  }
  return 0;
}
