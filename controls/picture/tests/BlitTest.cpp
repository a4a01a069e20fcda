// The stretched copy straight into a 32-bit image: every instruction set the
// processor has against the per-pixel rule (the sample under the centre of
// each destination pixel), for every display depth, zooms below, at and
// above 1 (whole and not), odd widths, clips that start inside a repeated
// pixel and clip regions of several rectangles; and the row kernels of each
// set against the plain ones on odd lengths, with guard words after the
// output and a guard page after the input.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "PictorBlit.h"
#include "PictorRowKernels.h"

namespace blit_test {

constexpr QRgb kUntouched = 0xFF123456u;

std::vector<PictorSimd> Sets() {
  std::vector<PictorSimd> sets;
  for (PictorSimd s : {PictorSimd::Plain, PictorSimd::Avx2, PictorSimd::Avx512}) {
    if (PictorSimdAvailable(s)) sets.push_back(s);
  }
  return sets;
}

std::string Name(PictorSimd s) { return s == PictorSimd::Plain ? "plain" : s == PictorSimd::Avx2 ? "AVX2" : "AVX-512"; }

// A bottom-up display bitmap of random pixels, rows padded to 4 bytes.
struct Bitmap {
  int width, rows, depth, rowSize;
  std::vector<uint8_t> bytes;
  QList<QRgb> grey;
  Bitmap(int w, int h, int d, bool ramp, std::mt19937& random)
      : width(w), rows(h), depth(d), rowSize(((w * d + 31) / 32) * 4), bytes(size_t(rowSize) * h) {
    for (auto& b : bytes) b = uint8_t(random());
    for (int i = 0; i < 256; ++i) grey.append(ramp ? qRgb(i, i, i) : qRgb(255 - i, i / 2, uint8_t(i * 7)));
  }
  PictorBitmap View() const { return PictorBitmap{bytes.data(), width, rows, rowSize, depth, &grey}; }
  // The opaque colour of display pixel (x, y), y counted from the top.
  QRgb Pixel(int x, int y) const {
    const uint8_t* row = bytes.data() + size_t(rows - 1 - y) * rowSize;
    if (depth == 8) return grey[row[x]];
    const uint8_t* p = row + size_t(x) * (depth / 8);
    return qRgb(p[2], p[1], p[0]);
  }
};

// Destination index d of `out` pixels drawn from `in`: the source pixel
// under the centre of d.
int Centre(int d, int in, int out) { return std::min<int>(int((2 * int64_t(d) + 1) * in / (2 * int64_t(out))), in - 1); }

struct Case {
  const char* name;
  PictorRect source;       // display pixels
  PictorRect destination;  // painter pixels
  QPoint offset;           // painter translation
  QRegion clip;            // painter pixels; empty: no clip
};

TEST(BlitTest, EverySetPaintsThePixelUnderTheCentreOfEachDestinationPixel) {
  std::mt19937 random(5);
  const QImage::Format format = QImage::Format_RGB32;
  const Case cases[] = {
      {"1:1", {0, 0, 37, 21}, {0, 0, 37, 21}, {}, {}},
      {"1:1 inner part, shifted", {3, 2, 36, 20}, {5, 1, 38, 19}, {}, {}},
      {"2x", {0, 0, 37, 21}, {0, 0, 74, 42}, {}, {}},
      {"3x from column 1", {1, 0, 30, 21}, {0, 0, 87, 63}, {}, {}},
      {"17x", {2, 3, 7, 6}, {0, 0, 85, 51}, {}, {}},
      {"17x clipped to a sliver of one pixel", {2, 3, 7, 6}, {0, 0, 85, 51}, {}, QRegion(20, 5, 3, 30)},
      {"2x clipped inside pixels", {0, 0, 37, 21}, {0, 0, 74, 42}, {}, QRegion(3, 1, 61, 33)},
      // Bands of the region: rows 8 and 9 (one display row) hold both.
      {"2x over two clip rectangles side by side", {0, 0, 37, 21}, {0, 0, 74, 42},
       {}, QRegion(0, 0, 20, 10) + QRegion(25, 8, 30, 20)},
      {"5x clipped inside pixels, translated", {4, 1, 20, 12}, {-7, 0, 73, 55}, {2, 3}, QRegion(1, 2, 37, 41)},
      {"0.5x", {0, 0, 37, 21}, {0, 0, 18, 10}, {}, {}},
      {"0.37x", {0, 0, 37, 21}, {1, 1, 15, 9}, {}, {}},
      {"1.5x", {0, 0, 37, 21}, {0, 0, 55, 31}, {}, {}},
      {"1.31x over two clip rectangles", {2, 0, 37, 21}, {0, 0, 46, 28},
       {}, QRegion(0, 0, 20, 10) + QRegion(25, 12, 30, 20)},
      {"wider than the target", {0, 0, 37, 21}, {-20, -5, 90, 30}, {}, {}},
  };
  for (int depth : {8, 24, 32}) {
    for (bool ramp : {true, false}) {
      if (depth != 8 && !ramp) continue;
      const Bitmap bitmap(37, 21, depth, ramp, random);
      for (const Case& c : cases) {
        for (PictorSimd simd : Sets()) {
          SCOPED_TRACE(std::string(c.name) + ", depth " + std::to_string(depth) + (ramp ? "" : " (table)") + ", " +
                       Name(simd));
          QImage target(70, 60, format);
          target.fill(kUntouched);
          PictorBlit blit(simd);
          {
            QPainter painter(&target);
            painter.translate(c.offset);
            if (!c.clip.isEmpty()) painter.setClipRegion(c.clip.translated(-c.offset));
            ASSERT_TRUE(blit.StretchDirect(painter, bitmap.View(), c.destination, c.source));
          }
          const PictorRect& s = c.source;
          const QRect box(c.destination.left + c.offset.x(), c.destination.top + c.offset.y(), c.destination.Width(),
                          c.destination.Height());
          int wrong = 0;
          for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
              const bool inside = box.contains(x, y) && (c.clip.isEmpty() || c.clip.contains(QPoint(x, y)));
              QRgb expected = kUntouched;
              if (inside) {
                expected = bitmap.Pixel(s.left + Centre(x - box.left(), s.Width(), box.width()),
                                        s.top + Centre(y - box.top(), s.Height(), box.height()));
              }
              // The word as stored: an RGB32 image's fourth byte is 0xFF too.
              const QRgb word = reinterpret_cast<const QRgb*>(target.constScanLine(y))[x];
              if (word != expected && wrong++ < 3) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << word << ", expected "
                              << expected;
              }
            }
          }
          ASSERT_EQ(wrong, 0);
        }
      }
    }
  }
}

// The same object paints geometries one after another: its kept column
// table follows the geometry.
TEST(BlitTest, AKeptTableFollowsTheGeometry) {
  std::mt19937 random(9);
  const Bitmap bitmap(37, 21, 8, true, random);
  PictorBlit blit;
  for (int width : {15, 15, 74, 15, 55, 37, 55}) {
    SCOPED_TRACE(width);
    QImage target(width, 21, QImage::Format_RGB32);
    {
      QPainter painter(&target);
      ASSERT_TRUE(blit.StretchDirect(painter, bitmap.View(), PictorRect{0, 0, width, 21}, PictorRect{0, 0, 37, 21}));
    }
    for (int x = 0; x < width; ++x) ASSERT_EQ(target.pixel(x, 7), bitmap.Pixel(Centre(x, 37, width), 7)) << x;
  }
}

// A 1:1 paint of a 24-bit picture larger than the streaming size (its rows
// then go out with streaming stores) and one just below it, every set: each
// pixel the picture's, the pixels around the box untouched.
TEST(BlitTest, ALargeOneToOnePaintShowsEveryPixel) {
  std::mt19937 random(12);
  for (const int rows : {1021, 1024}) {  // 1027 x 1021 x 4 bytes < 4 MiB <= 1027 x 1024 x 4
    SCOPED_TRACE(rows);
    const Bitmap bitmap(1027, rows, 24, true, random);
    for (PictorSimd simd : Sets()) {
      SCOPED_TRACE(Name(simd));
      PictorBlit blit(simd);
      QImage target(1029, rows + 2, QImage::Format_RGB32);
      target.fill(kUntouched);
      {
        QPainter painter(&target);
        ASSERT_TRUE(blit.StretchDirect(painter, bitmap.View(), PictorRect{1, 1, 1028, rows + 1},
                                       PictorRect{0, 0, 1027, rows}));
      }
      for (int y = 0; y < rows + 2; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(target.constScanLine(y));
        for (int x = 0; x < 1029; ++x) {
          const bool inside = x >= 1 && x <= 1027 && y >= 1 && y <= rows;
          ASSERT_EQ(line[x], inside ? bitmap.Pixel(x - 1, y - 1) : kUntouched) << x << ", " << y;
        }
      }
    }
  }
}

// A buffer whose last byte lies right before an inaccessible page.
class GuardedBytes {
 public:
  explicit GuardedBytes(size_t size) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    m_length = (size + page - 1) / page * page + page;
    m_map = static_cast<uint8_t*>(::mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ::mprotect(m_map + m_length - page, page, PROT_NONE);
    m_data = m_map + m_length - page - size;
  }
  ~GuardedBytes() { ::munmap(m_map, m_length); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  uint8_t* data() { return m_data; }

 private:
  uint8_t* m_map;
  uint8_t* m_data;
  size_t m_length;
};

constexpr uint32_t kGuard = 0xA5A5A5A5u;

TEST(BlitTest, EveryKernelGivesThePlainKernelsPixelsAndStopsAtItsRun) {
  std::mt19937 random(3);
  const PictorRowKernels& plain = PictorKernels(PictorSimd::Plain);
  QList<QRgb> table;
  for (int i = 0; i < 256; ++i) table.append(0xFF000000u | uint32_t(random()));
  for (PictorSimd simd : Sets()) {
    SCOPED_TRACE(Name(simd));
    const PictorRowKernels& k = PictorKernels(simd);
    for (int32_t n = 0; n <= 70; ++n) {
      SCOPED_TRACE(n);
      for (int bytes : {1, 3, 4}) {
        // The run ends at the guard page: nothing past it is read.
        GuardedBytes in(size_t(n) * bytes);
        for (int32_t i = 0; i < n * bytes; ++i) in.data()[i] = uint8_t(random());
        std::vector<uint32_t> ours(size_t(n) + 16, kGuard), theirs(size_t(n) + 16, kGuard);
        if (bytes == 1) {
          k.grey(in.data(), ours.data(), n);
          plain.grey(in.data(), theirs.data(), n);
          ASSERT_EQ(ours, theirs) << "grey";
          k.table(in.data(), table.constData(), ours.data(), n);
          plain.table(in.data(), table.constData(), theirs.data(), n);
          ASSERT_EQ(ours, theirs) << "table";
        } else {
          // The output at each place within a 32-byte block, the last at
          // the vector's start, where the check below reads it.
          for (size_t shift = 8; shift-- > 0;) {
            std::fill(ours.begin(), ours.end(), kGuard);
            std::fill(theirs.begin(), theirs.end(), kGuard);
            (bytes == 3 ? k.bgr : k.bgrx)(in.data(), ours.data() + shift, n);
            (bytes == 3 ? plain.bgr : plain.bgrx)(in.data(), theirs.data() + shift, n);
            ASSERT_EQ(ours, theirs) << bytes << " bytes a pixel, output at " << shift;
            if (bytes == 3) {
              std::fill(ours.begin(), ours.end(), kGuard);
              k.bgrStream(in.data(), ours.data() + shift, n);
              ASSERT_EQ(ours, theirs) << "streamed, output at " << shift;
            }
          }
        }
        for (int32_t i = 0; i < n; ++i) ASSERT_EQ(ours[size_t(i)] >> 24, 0xFFu) << "opaque";
      }
      std::vector<uint32_t> pixels(size_t(n) + 1);
      for (auto& p : pixels) p = uint32_t(random());
      for (int32_t times : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33}) {
        std::vector<uint32_t> ours(size_t(n) * times + 40, kGuard), theirs(ours.size(), kGuard);
        k.repeat(pixels.data(), ours.data(), n, times);
        plain.repeat(pixels.data(), theirs.data(), n, times);
        ASSERT_EQ(ours, theirs) << "repeat " << times;
        for (int32_t i = 0; i < n * times; ++i) ASSERT_EQ(theirs[size_t(i)], pixels[size_t(i / times)]);
        for (size_t i = size_t(n) * times; i < theirs.size(); ++i) ASSERT_EQ(theirs[i], kGuard);
      }
      // Column tables of zooms from 1.5 down to 1/7, the source run ending
      // at a guard page.
      for (auto [p, q] : std::vector<std::pair<int32_t, int32_t>>{{2, 3}, {1, 1}, {32, 25}, {2, 1}, {31, 16}, {5, 2}, {7, 1}}) {
        std::vector<int32_t> columns(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) columns[size_t(i)] = 10 + i * p / q;
        const int32_t run = n > 0 ? columns[size_t(n) - 1] - 10 + 1 : 0;
        GuardedBytes source(size_t(run) * 4);
        auto* pixels = reinterpret_cast<uint32_t*>(source.data());
        for (int32_t i = 0; i < run; ++i) pixels[i] = uint32_t(random());
        std::vector<uint32_t> ours(size_t(n) + 8, kGuard), theirs(ours.size(), kGuard);
        k.pick(pixels, columns.data(), 10, ours.data(), n);
        plain.pick(pixels, columns.data(), 10, theirs.data(), n);
        ASSERT_EQ(ours, theirs) << "pick " << p << " / " << q;
      }
    }
  }
}

// The plain kernels by hand: bytes of a grey level, of a 24-bit and of a
// 32-bit pixel, and a repeat.
TEST(BlitTest, ThePlainKernelsMakeOpaqueBlueGreenRedWords) {
  const PictorRowKernels& plain = PictorKernels(PictorSimd::Plain);
  const uint8_t grey[] = {0x00, 0x7F, 0xFF};
  const uint8_t bgr[] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
  const uint8_t bgrx[] = {0x10, 0x20, 0x30, 0x99, 0x40, 0x50, 0x60, 0x00};
  uint32_t out[4] = {};
  plain.grey(grey, out, 3);
  EXPECT_EQ(out[0], 0xFF000000u);
  EXPECT_EQ(out[1], 0xFF7F7F7Fu);
  EXPECT_EQ(out[2], 0xFFFFFFFFu);
  plain.bgr(bgr, out, 2);
  EXPECT_EQ(out[0], 0xFF302010u);
  EXPECT_EQ(out[1], 0xFF605040u);
  plain.bgrx(bgrx, out, 2);
  EXPECT_EQ(out[0], 0xFF302010u);
  EXPECT_EQ(out[1], 0xFF605040u);
  const uint32_t two[] = {7, 9};
  plain.repeat(two, out, 2, 2);
  EXPECT_EQ((std::vector<uint32_t>(out, out + 4)), (std::vector<uint32_t>{7, 7, 9, 9}));
}

}  // namespace blit_test
