// The image store: taking host frames (row padding, refused geometry, the
// address swap, the display depth), the row order, the fill modes and their
// access regions, the grey fills by depth, the pixel queries, release and
// reset, and the store's out-of-memory paths through its allocation seam.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>

#include "CImage.h"
#include "CPictorException.h"
#include "PictorMemory.h"

namespace {

// A host frame: rows of `rowSize` bytes, each filled by `pixel`.
std::vector<uint8_t> Frame(int width, int height, int rowSize, int bytesPerPixel,
                           const std::function<void(uint8_t*, int, int)>& pixel, uint8_t padding = 0xEE) {
  // Bytes that `pixel` does not write keep the padding value, so a test can tell the row's tail
  // from its pixels.
  std::vector<uint8_t> frame(size_t(rowSize) * height, padding);
  for (int y = 0; y < height; ++y) {
    // The callback gets the address of the pixel's first byte and writes all of its bytes itself.
    // Here y counts rows in memory, not picture rows from the top.
    for (int x = 0; x < width; ++x) pixel(&frame[size_t(y) * rowSize + size_t(x) * bytesPerPixel], x, y);
  }
  return frame;
}

// The display pixel bytes of image row y (from the top), without padding.
std::vector<uint8_t> DisplayRowBytes(const CImage& image, int y) {
  // The row is cut after width x depth / 8 bytes: a display 1001 pixels wide at 8 bits gives 1001
  // bytes of its 1004-byte row.
  const uint8_t* row = image.DisplayRow(y);
  return std::vector<uint8_t>(row, row + image.DisplayWidth() * image.DisplayDepth() / 8);
}

// Makes allocations at one named site fail for as long as the object lives. The destructor takes
// the seam out again even when an ASSERT leaves the test early, so later tests get their memory.
// It sets the seam to null and does not restore an earlier one, so two of these objects must not
// overlap.
class AllocationSeam {
 public:
  explicit AllocationSeam(std::string site) {
    // The name is captured by value, as the callback outlives the constructor's argument.
    // Comparing with std::string compares the text, not the pointers.
    SetPictorAllocationSeamForTests([site](const char* at, size_t) { return site == at; });
  }
  ~AllocationSeam() { SetPictorAllocationSeamForTests(nullptr); }
};

TEST(ImageStoreTest, An8BitFrameIsReadWithRowsPaddedToFourBytes) {
  // The values stay below 200, so a 0xEE (238) found in the display could only have come from the
  // padding. A row of 1001 bytes rounded up to a multiple of four takes 1004.
  auto frame = Frame(1001, 3, 1004, 1, [](uint8_t* p, int x, int y) { *p = uint8_t((x + 7 * y) % 200); });
  CImage image;
  ASSERT_EQ(image.SetSource(frame.data(), 1001, 3, 8), 0);
  EXPECT_EQ(image.SourceInfo().rowSize, 1004);
  EXPECT_EQ(image.SourceInfo().depth, 8);
  EXPECT_EQ(image.DisplayDepth(), 8);
  EXPECT_EQ(image.DisplayRowSize(), 1004);
  for (int y = 0; y < 3; ++y) {
    const auto row = DisplayRowBytes(image, y);
    EXPECT_EQ(std::count(row.begin(), row.end(), 0xEE), 0) << "row " << y;
    // Row 0 of the picture is the host's last memory row.
    EXPECT_EQ(row[5], uint8_t(5 + 7 * (2 - y)));
  }
}

// The refusals are tried on a store that already holds a picture, so the display pointer, its
// bytes and the source address can be compared before and after. Bad geometry answers -1, a null
// frame address -3.
TEST(ImageStoreTest, RefusedGeometryKeepsThePictureAndGoodDepthsAreTaken) {
  auto frame = Frame(4, 2, 4, 1, [](uint8_t* p, int x, int) { *p = uint8_t(10 * x); });
  CImage image;
  ASSERT_EQ(image.SetSource(frame.data(), 4, 2, 8), 0);
  const uint8_t* display = image.DisplayBits();
  const auto before = DisplayRowBytes(image, 0);
  // Large enough for a row of 32768 pixels, so the refusal comes from the width, one above the
  // largest taken, and not from a short buffer.
  std::vector<uint8_t> big(size_t(32768) * 4, 0);
  EXPECT_EQ(image.SetSource(frame.data(), 4, 2, 7), -1);
  EXPECT_EQ(image.SetSource(big.data(), 32768, 1, 8), -1);
  EXPECT_EQ(image.SetSource(nullptr, 4, 2, 8), -3);
  EXPECT_EQ(image.DisplayBits(), display);
  EXPECT_EQ(DisplayRowBytes(image, 0), before);
  EXPECT_EQ(image.SourceInfo().address, frame.data());

  // Samples of 10, 12 and 16 bits take two bytes each: 4 pixels make a row of 8 bytes, while the
  // display stays at one byte per pixel.
  std::vector<uint8_t> words(8 * 2, 0);
  EXPECT_EQ(image.SetSource(words.data(), 4, 2, 10), 0);
  EXPECT_EQ(image.SourceInfo().rowSize, 8);
  EXPECT_EQ(image.DisplayDepth(), 8);
  for (int depth : {12, 16}) EXPECT_EQ(image.SetSource(words.data(), 4, 2, depth), 0) << depth;
  std::vector<uint8_t> colour(16 * 2, 0);
  EXPECT_EQ(image.SetSource(colour.data(), 4, 2, 32), 0);
  EXPECT_EQ(image.DisplayDepth(), 32);
  // Depths 1 and 4 are refused for a host frame although CheckGeometry takes them when its last
  // argument is true.
  for (int depth : {1, 4, 9, 15, 0}) EXPECT_EQ(image.SetSource(colour.data(), 4, 2, depth), -1) << depth;
}

// The last argument of CheckGeometry picks the set of depths: true takes 1 and 4 but not 10 and
// 12, false the reverse. The depths 8, 16, 24 and 32 pass either way.
TEST(ImageStoreTest, CheckGeometryTakesFileAndFrameDepthsApart) {
  for (int depth : {8, 16, 24, 32}) {
    EXPECT_TRUE(CImage::CheckGeometry(10, 10, depth, 1, false));
    EXPECT_TRUE(CImage::CheckGeometry(10, 10, depth, 1, true));
  }
  for (int depth : {1, 4}) {
    EXPECT_TRUE(CImage::CheckGeometry(10, 10, depth, 1, true));
    EXPECT_FALSE(CImage::CheckGeometry(10, 10, depth, 1, false));
  }
  for (int depth : {10, 12}) {
    EXPECT_FALSE(CImage::CheckGeometry(10, 10, depth, 1, true));
    EXPECT_TRUE(CImage::CheckGeometry(10, 10, depth, 1, false));
  }
  // A height of 0 is accepted, and 32767 is the largest side; the next lines go one step past each
  // limit and give the fourth argument a value other than 1.
  EXPECT_TRUE(CImage::CheckGeometry(32767, 0, 8, 1, false));
  EXPECT_FALSE(CImage::CheckGeometry(-1, 1, 8, 1, false));
  EXPECT_FALSE(CImage::CheckGeometry(1, 32768, 8, 1, false));
  EXPECT_FALSE(CImage::CheckGeometry(1, 1, 8, 2, false));
}

TEST(ImageStoreTest, EqualGeometryOnlySwapsTheAddressAndAModeChangeMakesANewDisplay) {
  auto first = Frame(8, 4, 8, 1, [](uint8_t* p, int, int) { *p = 1; });
  auto second = Frame(8, 4, 8, 1, [](uint8_t* p, int, int) { *p = 2; });
  CImage image;
  ASSERT_EQ(image.SetSource(first.data(), 8, 4, 8), 0);
  // The pointer is kept to see whether a second frame of the same size, depth and mode reuses the
  // display memory or gets new memory.
  const uint8_t* display = image.DisplayBits();
  ASSERT_EQ(image.SetSource(second.data(), 8, 4, 8), 0);
  EXPECT_EQ(image.DisplayBits(), display);
  EXPECT_EQ(image.SourceInfo().address, second.data());
  EXPECT_EQ(image.GetGreyLevel(3, 3), 2) << "refilled at once in the initial fill mode";

  // The frame's geometry stays the same from here on, so only the changed mode can be the cause of
  // the new display. Its rows take 8 pixels x 3 bytes = 24, already a multiple of four.
  image.SetBayerMode(true);
  ASSERT_EQ(image.SetSource(second.data(), 8, 4, 8), 0);
  EXPECT_EQ(image.DisplayDepth(), 24);
  EXPECT_EQ(image.DisplayRowSize(), 24);

  // Every byte is 90, so the grey made from a pixel's three colour bytes is 90 as well.
  std::vector<uint8_t> colour(size_t(24) * 4, 90);
  // Switching grey mode on switches Bayer mode off. The new display depth is checked after the
  // next SetSource, the call that makes a display to suit the mode.
  image.SetGreyMode(true);
  EXPECT_FALSE(image.BayerMode());
  ASSERT_EQ(image.SetSource(colour.data(), 8, 4, 24), 0);
  EXPECT_EQ(image.DisplayDepth(), 8);
  EXPECT_EQ(image.GetGreyLevel(0, 0), 90);
  image.SetGreyMode(false);
  ASSERT_EQ(image.SetSource(colour.data(), 8, 4, 24), 0);
  EXPECT_EQ(image.DisplayDepth(), 24);
}

TEST(ImageStoreTest, ViewFlipChoosesWhichMemoryRowIsOnTop) {
  // Each memory row carries its own number, 100 to 102, so one pixel tells which row it came from.
  auto frame = Frame(4, 3, 4, 1, [](uint8_t* p, int, int y) { *p = uint8_t(100 + y); });
  CImage image;
  ASSERT_EQ(image.SetSource(frame.data(), 4, 3, 8), 0);
  EXPECT_EQ(image.GetGreyLevel(0, 0), 102) << "without flip the last memory row is on top";
  EXPECT_EQ(image.GetSourceGreyLevel(0, 0), 102);
  // No new SetSource follows: in the initial fill mode the flip already shows in the next query.
  // The source queries count rows by the flip too, so picture row 2 is now memory row 2.
  image.SetViewFlip(true);
  EXPECT_EQ(image.GetGreyLevel(0, 0), 100) << "with flip the first";
  EXPECT_EQ(image.GetSourceGreyLevel(0, 2), 102);
  // The display is bottom-up: the picture's top row is its last memory row.
  EXPECT_EQ(image.DisplayBits()[2 * 4], 100);
}

TEST(ImageStoreTest, WordSamplesAreShiftedToEightBits) {
  // 12 bits: 4095 -> 255, 16 -> 1, 4096 (outside 12 bits) -> 0.
  std::vector<uint8_t> frame = {0xFF, 0x0F, 0x10, 0x00, 0x00, 0x10, 0x00, 0x00};
  CImage image;
  // The bytes are words with the low byte first, FF 0F being 4095. Three samples take 6 bytes, and
  // the last two bytes pad the row to 8.
  ASSERT_EQ(image.SetSource(frame.data(), 3, 1, 12), 0);
  EXPECT_EQ(image.GetGreyLevel(0, 0), 255);
  EXPECT_EQ(image.GetGreyLevel(1, 0), 1);
  // 4096 >> 4 is 256, of which a byte keeps 0.
  EXPECT_EQ(image.GetGreyLevel(2, 0), 0);
  // The source queries return the shifted sample as well, not the raw word, and the colour query
  // repeats it in all three bytes.
  EXPECT_EQ(image.GetSourceGreyLevel(0, 0), 255);
  EXPECT_EQ(image.GetSourceColor(1, 0), 0x010101u);
  // Through a table that is not neutral, the shifted sample is looked up.
  image.SetBrightness(0.5);
  EXPECT_EQ(image.GetGreyLevel(1, 0), 128);
  // With 10 bits the shift is 2: 1023 >> 2 = 255 and 4 >> 2 = 1.
  std::vector<uint8_t> ten = {0xFF, 0x03, 0x04, 0x00};
  // Brightness goes back to 0 first, so that the shift alone decides the values below.
  image.SetBrightness(0);
  ASSERT_EQ(image.SetSource(ten.data(), 2, 1, 10), 0);
  EXPECT_EQ(image.GetGreyLevel(0, 0), 255);
  EXPECT_EQ(image.GetGreyLevel(1, 0), 1);
}

TEST(ImageStoreTest, ColourFramesPassEveryByteThroughTheTable) {
  // A 24-bit pixel blue 10, green 20, red 30; with contrast 1 each byte is
  // mapped through the same main table.
  auto frame = Frame(2, 1, 8, 3, [](uint8_t* p, int, int) { p[0] = 10, p[1] = 20, p[2] = 30; });
  CImage image;
  // The contrast must be set before the frame so that the table is not neutral; with a neutral one
  // the test could not tell a looked-up byte from a copied one.
  image.SetContrast(1.0);
  ASSERT_EQ(image.SetSource(frame.data(), 2, 1, 24), 0);
  const uint8_t* pixel = image.DisplayRow(0);
  // The expected values are read from the table itself, so the test holds whatever curve the
  // contrast produces.
  const auto& main = image.Lut().Main();
  EXPECT_EQ(pixel[0], main[10]);
  EXPECT_EQ(pixel[1], main[20]);
  EXPECT_EQ(pixel[2], main[30]);
  // A colour value has red in its low byte and blue in its third, the reverse of the byte order in
  // the display.
  EXPECT_EQ(image.GetColor(1, 0), uint32_t(main[30]) | uint32_t(main[20]) << 8 | uint32_t(main[10]) << 16);
  // The grey level of a colour display is the mean of its bytes after the table, rounded down.
  EXPECT_EQ(image.GetGreyLevel(1, 0), (main[10] + main[20] + main[30]) / 3);
  // Source queries go round the table: blue 10, green 20 and red 30 come back as 0A, 14 and 1E,
  // and their mean as 20.
  EXPECT_EQ(image.GetSourceColor(0, 0), 0x0A141Eu);
  EXPECT_EQ(image.GetSourceGreyLevel(0, 0), 20);
  // A 32-bit pixel's fourth byte goes through the table too.
  std::vector<uint8_t> wide = {10, 20, 30, 40};
  ASSERT_EQ(image.SetSource(wide.data(), 1, 1, 32), 0);
  EXPECT_EQ(image.DisplayRow(0)[3], main[40]);
  // In grey mode the mean of the three colour bytes through the main table.
  image.SetGreyMode(true);
  // The mode takes effect with this SetSource. The mean is (10 + 20 + 30) / 3 = 20; the fourth
  // byte, 40, is left out, or it would be 25.
  ASSERT_EQ(image.SetSource(wide.data(), 1, 1, 32), 0);
  EXPECT_EQ(image.DisplayRow(0)[0], main[20]);
}

TEST(ImageStoreTest, RegionOnDemandFillsExactlyTheQueriedNeighbourhood) {
  std::vector<uint8_t> frame(32 * 32, 7);
  CImage image;
  image.SetBufferFillMode(CImage::BFM_REGIONONDEMAND);
  ASSERT_EQ(image.SetSource(frame.data(), 32, 32, 8), 0);
  // Overwrites the display behind the store's back: any pixel that is no longer 0xAA afterwards
  // was written by the query.
  std::memset(image.DisplayBits(), 0xAA, size_t(image.DisplayRowSize()) * 32);
  EXPECT_EQ(image.GetGreyLevel(10, 10), 7);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // A query at (10, 10) fills 4 x 4 pixels, from two before the point to one after it, so 8 to
      // 11 in both directions.
      const bool inside = x >= 8 && x < 12 && y >= 8 && y < 12;
      ASSERT_EQ(image.DisplayRow(y)[x], inside ? 7 : 0xAA) << x << ", " << y;
    }
  }
  // Coordinates just outside the 32 x 32 image answer 0 in both queries.
  EXPECT_EQ(image.GetGreyLevel(32, 0), 0);
  EXPECT_EQ(image.GetGreyLevel(0, -1), 0);
  EXPECT_EQ(image.GetColor(0, 32), 0u);
}

// The steps build on each other: one store goes through the modes, and each step relies on the
// frame, table and flip left by the one before. The 0xAA marker shows whether a read has filled
// the display.
TEST(ImageStoreTest, FillModesDecideWhenTheDisplayIsFilled) {
  std::vector<uint8_t> frame(16 * 4, 50);
  CImage image;
  image.SetBufferFillMode(CImage::BFM_MANUAL);
  ASSERT_EQ(image.SetSource(frame.data(), 16, 4, 8), 0);
  const size_t bytes = size_t(image.DisplayRowSize()) * 4;
  std::memset(image.DisplayBits(), 0xAA, bytes);
  std::vector<uint8_t> other(16 * 4, 60);
  // A new frame, a new brightness and a flip would each refill the display in the initial mode;
  // here none of them may touch it.
  ASSERT_EQ(image.SetSource(other.data(), 16, 4, 8), 0);
  image.SetBrightness(0.1);
  image.SetViewFlip(true);
  EXPECT_EQ(image.GetGreyLevel(3, 3), 0xAA);
  EXPECT_EQ(std::count(image.DisplayBits(), image.DisplayBits() + bytes, 0xAA), long(bytes))
      << "manual: no display byte changes before FillDisplay";
  // The table is made neutral again so that the fill shows the frame's own value, 60.
  image.SetBrightness(0);
  image.FillDisplay();
  EXPECT_EQ(image.GetGreyLevel(3, 3), 60);
  EXPECT_TRUE(image.Filled());

  // Changing the mode clears the filled flag, although the display has just been filled by hand.
  image.SetBufferFillMode(CImage::BFM_FULLONDEMANDONCE);
  EXPECT_FALSE(image.Filled());
  std::memset(image.DisplayBits(), 0xAA, bytes);
  EXPECT_EQ(image.GetGreyLevel(0, 0), 60) << "filled at the first read";
  // The overwrite is unknown to the store: its flag still says filled, so the next read returns
  // the marker.
  std::memset(image.DisplayBits(), 0xAA, bytes);
  EXPECT_EQ(image.GetGreyLevel(0, 0), 0xAA) << "and only then";
  image.SetContrast(0.5);
  EXPECT_NE(image.GetGreyLevel(0, 0), 0xAA) << "a change clears the filled flag";

  image.SetBufferFillMode(CImage::BFM_FULLONDEMANDEVERY);
  image.SetContrast(0);
  // Marked and read twice, because in this mode every read fills again and the second must not
  // return the marker either.
  std::memset(image.DisplayBits(), 0xAA, bytes);
  EXPECT_EQ(image.GetGreyLevel(15, 0), 60);
  std::memset(image.DisplayBits(), 0xAA, bytes);
  EXPECT_EQ(image.GetGreyLevel(15, 0), 60);

  // An unknown mode becomes manual; it does not leave the previous mode in force.
  image.SetBufferFillMode(9);
  EXPECT_EQ(image.BufferFillMode(), CImage::BFM_MANUAL);
}

TEST(ImageStoreTest, ReleaseAndResetKeepWhatTheyKeep) {
  std::vector<uint8_t> frame(8 * 2, 5);
  CImage image;
  // The settings are moved away from the values expected after Reset, so a setting that Reset
  // forgets would be noticed.
  image.SetBasicBrightness(0.25);
  image.SetBrightness(0.5);
  image.SetContrast(0.5);
  image.SetContrastBase(100);
  image.SetBayerFilterMethod(2);
  image.SetBufferFillMode(CImage::BFM_FULLONDEMANDEVERY);
  image.SetViewFlip(true);
  image.SetBayerMode(true);
  image.SetBayerFilterStart(3);
  image.SetBayerFactors(2, 3, 4);
  ASSERT_EQ(image.SetSource(frame.data(), 8, 2, 8), 0);
  image.Reset();
  EXPECT_EQ(image.DisplayBits(), nullptr);
  EXPECT_EQ(image.SourceInfo().address, nullptr);
  EXPECT_EQ(image.ImagePointer(), nullptr);
  EXPECT_EQ(image.SourcePointer(), nullptr);
  EXPECT_EQ(image.ImageFullHeight(), 0);
  EXPECT_FALSE(image.BayerMode());
  EXPECT_FALSE(image.ViewFlip());
  EXPECT_EQ(image.BayerFilterStart(), 0);
  EXPECT_EQ(image.Lut().Brightness(), 0);
  EXPECT_EQ(image.Lut().Contrast(), 0);
  EXPECT_EQ(image.Lut().ContrastBase(), 128);
  EXPECT_EQ(image.Lut().RedFactor(), 1);
  EXPECT_EQ(image.Lut().BlueFactor(), 1);
  // Basic brightness, the Bayer filter method and the fill mode outlive Reset; code that wants
  // them at their starting values has to set them itself.
  EXPECT_EQ(image.Lut().BasicBrightness(), 0.25) << "kept";
  EXPECT_EQ(image.BayerFilterMethod(), 2) << "kept";
  EXPECT_EQ(image.BufferFillMode(), CImage::BFM_FULLONDEMANDEVERY) << "kept";
}

TEST(ImageStoreTest, BayerStartKeepsItsNonNegativeRemainder) {
  CImage image;
  // The start is taken modulo 4 and made non-negative: in C++ -6 % 4 is -2, and adding 4 gives 2.
  for (auto [in, out] : std::vector<std::pair<int, int>>{{5, 1}, {-1, 3}, {4, 0}, {-6, 2}, {3, 3}}) {
    image.SetBayerFilterStart(in);
    EXPECT_EQ(image.BayerFilterStart(), out) << in;
  }
}

TEST(ImageStoreTest, TheStretchedCopyDrawsTheVisibleRowsTopDownWithoutSmoothing) {
  // 4 x 2: the top row 10 20 30 40, the bottom row 50 60 70 80. Drawn
  // straight into 32-bit images, and through Qt into others.
  std::vector<uint8_t> frame = {50, 60, 70, 80, 10, 20, 30, 40};
  CImage image;
  ASSERT_EQ(image.SetSource(frame.data(), 4, 2, 8), 0);
  for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
    SCOPED_TRACE(format);
    QImage target(8, 4, format);
    // Red has a red channel of 255, so a pixel left undrawn fails each of the checks below.
    target.fill(Qt::red);
    QPainter painter(&target);
    // Each source pixel covers a block of 2 x 2. Target (1, 1) still shows exactly 10 and (2, 0)
    // exactly 20, which a smoothing copy would blend.
    image.StretchToDC(painter, PictorRect{0, 0, 8, 4}, PictorRect{0, 0, 4, 2});
    // The painter must be finished before the image's pixels are read.
    painter.end();
    EXPECT_EQ(qRed(target.pixel(0, 0)), 10);
    EXPECT_EQ(qRed(target.pixel(1, 1)), 10);
    EXPECT_EQ(qRed(target.pixel(2, 0)), 20);
    EXPECT_EQ(qRed(target.pixel(7, 1)), 40);
    EXPECT_EQ(qRed(target.pixel(0, 2)), 50);
    EXPECT_EQ(qRed(target.pixel(7, 3)), 80);
    EXPECT_EQ(target.pixel(7, 3), qRgb(80, 80, 80));
    // A source rectangle past the image is clamped to it.
    QImage part(2, 1, format);
    QPainter second(&part);
    // The source is cut to columns 2 and 3 of row 1, which then fit the two target pixels one to
    // one: 70 and 80.
    image.StretchToDC(second, PictorRect{0, 0, 2, 1}, PictorRect{2, 1, 9, 9});
    second.end();
    EXPECT_EQ(qRed(part.pixel(0, 0)), 70);
    EXPECT_EQ(qRed(part.pixel(1, 0)), 80);
  }
}

TEST(ImageStoreTest, TheStretchedCopyKeepsToThePaintersClipAndOffset) {
  std::vector<uint8_t> frame(4 * 2, 200);
  CImage image;
  ASSERT_EQ(image.SetSource(frame.data(), 4, 2, 8), 0);
  QImage target(10, 6, QImage::Format_RGB32);
  target.fill(Qt::red);
  QPainter painter(&target);
  painter.translate(1, 1);
  // The clip is set after the translation, so it moves along and covers device pixels 1 to 4 in
  // both directions.
  painter.setClipRect(QRect(0, 0, 4, 4));
  // In device pixels the target runs from x = -1 to 6, past the image's left border and past the
  // clip on both sides.
  image.StretchToDC(painter, PictorRect{-2, 0, 6, 4}, PictorRect{0, 0, 4, 2});
  painter.end();
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool drawn = x >= 1 && x < 5 && y >= 1 && y < 5;
      ASSERT_EQ(target.pixel(x, y), drawn ? qRgb(200, 200, 200) : qRgb(255, 0, 0)) << x << ", " << y;
    }
  }
}

TEST(ImageStoreTest, ColourDisplaysAreCopiedByTheirBytes) {
  // A 24-bit and a 32-bit frame: blue 10, green 20, red 30.
  for (int depth : {24, 32}) {
    SCOPED_TRACE(depth);
    std::vector<uint8_t> frame(size_t(depth / 8) * 4 * 2, 0);
    // The fourth byte of a 32-bit pixel stays 0 and must not show in the result. Rows of 12 or 16
    // bytes need no padding.
    for (size_t i = 0; i < frame.size(); i += size_t(depth / 8)) frame[i] = 10, frame[i + 1] = 20, frame[i + 2] = 30;
    CImage image;
    ASSERT_EQ(image.SetSource(frame.data(), 4, 2, depth), 0);
    QImage target(3, 2, QImage::Format_RGB32);
    QPainter painter(&target);
    // Four columns shrink to three; as all the pixels are equal, it does not matter which column
    // is dropped.
    image.StretchToDC(painter, PictorRect{0, 0, 3, 2}, PictorRect{0, 0, 4, 2});
    painter.end();
    EXPECT_EQ(target.pixel(2, 1), qRgb(30, 20, 10));
  }
}

TEST(ImageStoreTest, OutOfMemoryInTheConstructorThrowsItsTexts) {
  // Must come before the image, as the constructor itself makes the allocation that fails.
  AllocationSeam seam("CImage::CImage()");
  try {
    CImage image;
    FAIL() << "no exception";
  } catch (const CPictorException& error) {
    EXPECT_EQ(error.Message(), "Speicher konnte nicht angelegt werden!");
    EXPECT_EQ(error.Operation(), "CImage::CImage()");
    // The description joins the two texts, with the operation in square brackets.
    EXPECT_EQ(error.Description(), "Speicher konnte nicht angelegt werden! [CImage::CImage()]");
  }
}

TEST(ImageStoreTest, ADisplayThatCannotBeMadeLeavesNoPicture) {
  std::vector<uint8_t> frame(8 * 2, 5);
  CImage image;
  ASSERT_EQ(image.SetSource(frame.data(), 8, 2, 8), 0);
  // Set only after the first frame has been taken, so that there is a picture to lose.
  AllocationSeam seam("CImage::SetSource()");
  // The width changes from 8 to 4 because an equal geometry would reuse the display and never
  // reach the allocation. Unlike refused geometry, this failure drops the old picture as well.
  EXPECT_EQ(image.SetSource(frame.data(), 4, 2, 8), -3);
  EXPECT_EQ(image.DisplayBits(), nullptr);
  EXPECT_EQ(image.SourceInfo().address, nullptr);
}

}  // namespace

// Wherever the heap has room, a buffer (the display among them) starts on a
// 64-byte line, and comes zeroed.
TEST(ImageStoreTest, BuffersStartOnACacheLineAndAreZeroed) {
  // Holds the odd-sized blocks until the test ends, so that the heap cannot hand the same place
  // out again in each round.
  std::vector<std::vector<uint8_t>> between;
  for (const size_t size : {size_t{1}, size_t{17}, size_t{4097}, size_t{3840} * 1025, size_t{5} << 20}) {
    between.emplace_back(size % 61 + 3);  // moves the heap's next free place
    PictorBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(size, "test"));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % 64, 0u) << size;
    EXPECT_TRUE(std::all_of(buffer.Data(), buffer.Data() + size, [](uint8_t b) { return b == 0; })) << size;
  }
}
