// How host frames become the control's source: the events around a set, a
// refused frame, the kept display on equal geometry, forgetting the source,
// binning a Bayer frame in place, copying the display into a host buffer, the
// image boxes and the sizes.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cstring>
#include <vector>

#include "Pictor.h"
#include "PictorTypes.h"
#include "UiTest.h"

namespace {

using qv::ui::testing::UiTest;

// Takes the vector as const, yet the members that bin or copy write through the resulting address,
// so those calls need a vector that is not itself const. The address is valid until the vector is
// resized or destroyed.
qintptr Address(const std::vector<uint8_t>& frame) { return reinterpret_cast<qintptr>(frame.data()); }

// The control starts without a source, and each test supplies frames of its own because the
// expected sizes and pointers follow from their geometry.
class SourceTest : public UiTest {
 protected:
  Pictor control;
};

TEST_F(SourceTest, WithoutSourceTheSizesAndPointersAreZero) {
  EXPECT_EQ(control.GetImageWidth(), 0);
  EXPECT_EQ(control.GetImageHeight(), 0);
  EXPECT_EQ(control.GetImageFullHeight(), 0);
  EXPECT_EQ(control.GetImagePointer(), 0);
  EXPECT_EQ(control.GetSourcePointer(), 0);
  EXPECT_EQ(control.GetDisplayPointer(), 0);
  EXPECT_FALSE(control.GetSourcePresent());
  EXPECT_EQ(control.GetBufferSize(true), 0);
  EXPECT_EQ(control.GetSourceBufferSize(), 0);
}

// A bit depth of 7 is refused, but the pair of source events fires all the same. A host therefore
// can't read SourceChanged as success; the return value tells, and the event's address is still
// that of the earlier frame.
TEST_F(SourceTest, ARefusedFrameFiresBothEventsAndKeepsThePicture) {
  std::vector<uint8_t> frame(64 * 8, 9);
  ASSERT_TRUE(control.SetBayerPicture(Address(frame), 64, 8, 8));
  const qintptr display = control.GetDisplayPointer();
  QSignalSpy before(&control, &Pictor::BeforeSourceChanging);
  QSignalSpy changed(&control, &Pictor::SourceChanged);
  std::vector<uint8_t> other(64 * 8, 1);
  EXPECT_FALSE(control.SetBayerPicture(Address(other), 64, 8, 7));
  EXPECT_EQ(before.count(), 1);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].value<qintptr>(), Address(frame)) << "the previous source";
  EXPECT_EQ(control.GetDisplayPointer(), display);
  EXPECT_EQ(control.GetSourcePointer(), Address(frame));
  EXPECT_TRUE(control.GetBayerMode());
  // A Bayer frame of 8 bits is displayed as 24 bit colour, so the bits of the image differ from
  // those of the source.
  EXPECT_EQ(control.GetImageBits(), 24);
}

TEST_F(SourceTest, EqualGeometryKeepsTheDisplayAndTheEventReportsBoth) {
  std::vector<uint8_t> first(100 * 10, 1), second(100 * 10, 2);
  ASSERT_TRUE(control.SetColorPicture(Address(first), 100, 10, 8));
  const qintptr display = control.GetDisplayPointer();
  QSignalSpy changed(&control, &Pictor::SourceChanged);
  ASSERT_TRUE(control.SetColorPicture(Address(second), 100, 10, 8));
  // With width, height, bits and mode unchanged the display memory is reused and its content
  // replaced. Grey level 2 in the check below proves that the second frame was drawn into it.
  EXPECT_EQ(control.GetDisplayPointer(), display);
  EXPECT_EQ(control.GetSourcePointer(), Address(second));
  EXPECT_EQ(control.GetGreyLevel(50, 5), 2);
  ASSERT_EQ(changed.count(), 1);
  const QList<QVariant>& args = changed[0];
  // The first four arguments describe the source (address, width, height, bits) and the last four
  // describe the display in the same order.
  EXPECT_EQ(args[0].value<qintptr>(), Address(second));
  EXPECT_EQ(args[1].toInt(), 100);
  EXPECT_EQ(args[2].toInt(), 10);
  EXPECT_EQ(args[3].toInt(), 8);
  EXPECT_EQ(args[4].value<qintptr>(), control.GetImagePointer());
  EXPECT_EQ(args[5].toInt(), 100);
  EXPECT_EQ(args[6].toInt(), 10);
  EXPECT_EQ(args[7].toInt(), 8);
  // The grey mode is another mode: a new display.
  ASSERT_TRUE(control.SetGreyPicture(Address(second), 100, 10, 8));
  EXPECT_TRUE(control.GetGreyMode());
  EXPECT_FALSE(control.GetBayerMode());
}

TEST_F(SourceTest, ResetImagePointersForgetsTheSourceAndReportsZeros) {
  std::vector<uint8_t> frame(40 * 4, 3);
  ASSERT_TRUE(control.SetColorPicture(Address(frame), 40, 4, 8));
  QSignalSpy before(&control, &Pictor::BeforeSourceChanging);
  QSignalSpy changed(&control, &Pictor::SourceChanged);
  control.ResetImagePointers();
  EXPECT_EQ(before.count(), 1);
  ASSERT_EQ(changed.count(), 1);
  // toLongLong reads the addresses and the integers alike, so one loop covers every argument.
  for (const QVariant& value : changed[0]) EXPECT_EQ(value.toLongLong(), 0);
  EXPECT_FALSE(control.GetSourcePresent());
  EXPECT_EQ(frame[0], 3) << "the host's memory is not touched";
}

TEST_F(SourceTest, BinningRewritesTheFrameInPlaceAtHalfResolution) {
  constexpr int kWidth = 1280, kHeight = 1024;
  std::vector<uint8_t> frame(size_t(kWidth) * kHeight);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t((i * 7 + i / kWidth) & 0xFF);
  // Binning writes into the memory it reads, so the expected values have to come from a copy taken
  // beforehand.
  const std::vector<uint8_t> input = frame;
  EXPECT_FALSE(control.BinBayerPicture(Address(frame), kWidth, kHeight, 8));
  for (int r = 0; r < 511; ++r) {
    // Rows are taken in pairs and every second pair is skipped, which keeps the colour pattern:
    // output rows 0, 1, 2, 3 come from input rows 0, 1, 4, 5, and the last one, 510, from 1020.
    const uint8_t* in = &input[size_t(4 * (r / 2) + r % 2) * kWidth];
    const uint8_t* out = &frame[size_t(r) * kWidth];
    for (int k = 0; k < 319; ++k) {
      // Each output averages two samples of the same colour, which lie two columns apart: bytes 0
      // and 2 give byte 0, bytes 1 and 3 give byte 1. The division drops the remainder.
      ASSERT_EQ(out[2 * k], (in[4 * k] + in[4 * k + 2]) / 2) << r << " " << k;
      ASSERT_EQ(out[2 * k + 1], (in[4 * k + 1] + in[4 * k + 3]) / 2) << r << " " << k;
    }
    // 1280 / 4 - 1 = 319 pairs fill bytes 0 to 637, so the rest of each row still holds its own
    // input bytes. In the same way 1024 / 2 - 1 = 511 rows are written and the remaining 513 are
    // kept.
    ASSERT_EQ(std::memcmp(out + 638, &input[size_t(r) * kWidth + 638], kWidth - 638), 0) << "row " << r << " beyond 638";
  }
  EXPECT_EQ(std::memcmp(&frame[size_t(511) * kWidth], &input[size_t(511) * kWidth], size_t(513) * kWidth), 0)
      << "rows from 511 on keep their bytes";

  // Two rows give 2 / 2 - 1 = 0 output rows, so the smallest frame comes back with all 32 bytes as
  // they were. The call returns false here as it does after a binning that did write, so the
  // result doesn't tell them apart.
  std::vector<uint8_t> two(16 * 2, 0xEE);
  EXPECT_FALSE(control.BinBayerPicture(Address(two), 16, 2, 8));
  EXPECT_EQ(std::count(two.begin(), two.end(), 0xEE), 32);
  EXPECT_FALSE(control.GetSourcePresent()) << "binning neither sets nor shows a source";
}

TEST_F(SourceTest, CopyBitsToBufferCopiesTheDisplayRowsOrNothing) {
  std::vector<uint8_t> frame(8 * 3);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i);
  ASSERT_TRUE(control.SetColorPicture(Address(frame), 8, 3, 8));
  // The filler 0xEE doesn't occur in the frame, whose bytes run from 0 to 23, so any partial copy
  // would show.
  std::vector<uint8_t> buffer(24, 0xEE);
  EXPECT_FALSE(control.CopyBitsToBuffer(Address(buffer), 23, false));
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xEE), 24) << "one byte short: untouched";
  EXPECT_TRUE(control.CopyBitsToBuffer(Address(buffer), 24, false));
  EXPECT_EQ(buffer, frame) << "bottom row first, as the host's frame";
  EXPECT_FALSE(control.CopyBitsToBuffer(0, 24, false));

  control.SetInfotextVisible(true);
  const int full = control.GetImageFullHeight();
  ASSERT_GT(full, 3);
  EXPECT_EQ(control.GetBufferSize(true), 8 * full);
  EXPECT_EQ(control.GetBufferSize(false), 24);
  std::vector<uint8_t> all(size_t(8) * full);
  EXPECT_FALSE(control.CopyBitsToBuffer(Address(all), 8 * full - 1, true));
  EXPECT_TRUE(control.CopyBitsToBuffer(Address(all), 8 * full, true));
  // The text lies below the picture and memory starts with the bottom row, so the text takes the
  // first full - 3 rows of 8 bytes and the picture follows them unchanged.
  EXPECT_EQ(std::memcmp(all.data() + size_t(8) * (full - 3), frame.data(), 24), 0) << "the text rows come first";
}

TEST_F(SourceTest, TheImageBoxesDescribeTheDisplayAndTheSource) {
  std::vector<uint8_t> frame(640 * 480, 0);
  ASSERT_TRUE(control.SetColorPicture(Address(frame), 640, 480, 8));
  control.SetInfotextVisible(true);
  // The pointer leads to a record that the control keeps and refills at each call. Values needed
  // later have to be read before the next call of either box member.
  const auto* box = reinterpret_cast<const IMAGEBOX*>(control.GetlpImageBox());
  EXPECT_EQ(box->type, 0);
  EXPECT_EQ(box->w, 640);
  EXPECT_EQ(box->h, control.GetImageFullHeight());
  EXPECT_GT(box->h, 480);
  EXPECT_EQ(box->w32, 640);
  EXPECT_EQ(box->bits, 8);
  EXPECT_EQ(reinterpret_cast<qintptr>(box->LPIMAGE), control.GetDisplayPointer());

  // A sample of 12 bits takes two bytes, so a row of 101 has 202 bytes and is padded to 204, the
  // next multiple of 4. The frame is allocated with the padding included.
  std::vector<uint8_t> words(size_t(2 * 101 + 2) * 7, 0);
  ASSERT_TRUE(control.SetColorPicture(Address(words), 101, 7, 12));
  EXPECT_EQ(control.GetlpSourceImageBox(), reinterpret_cast<qintptr>(box)) << "one record, overwritten";
  EXPECT_EQ(box->w, 101);
  EXPECT_EQ(box->h, 7);
  EXPECT_EQ(box->w32, 204);
  EXPECT_EQ(box->bits, 12);
  EXPECT_EQ(reinterpret_cast<qintptr>(box->LPIMAGE), Address(words));
  EXPECT_EQ(control.GetSourceBufferSize(), 204 * 7);
  EXPECT_EQ(control.GetSourceBits(), 12);
  // The display stays at 8 bits for a 12 bit source, so source and image need separate size and
  // bit queries.
  EXPECT_EQ(control.GetImageBits(), 8);
  control.ResetImagePointers();
  // Called for its side effect: forgetting the source is seen in the record when it is filled
  // again.
  control.GetlpSourceImageBox();
  EXPECT_EQ(box->w, 0);
  EXPECT_EQ(box->LPIMAGE, nullptr);
}

TEST_F(SourceTest, InfoTextMembersFrameTheirChangeWithTheSourceEvents) {
  std::vector<uint8_t> frame(64 * 8, 0);
  ASSERT_TRUE(control.SetColorPicture(Address(frame), 64, 8, 8));
  QSignalSpy before(&control, &Pictor::BeforeSourceChanging);
  QSignalSpy changed(&control, &Pictor::SourceChanged);
  control.SetInfotextVisible(true);
  EXPECT_EQ(before.count(), 1);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_GE(control.GetImageFullHeight(), 8 + 42);
  // Both lengths are brought into range, 3 up to 5 and 30000 down to 20000. The line numbers are 1
  // and 2; any other reads as length 0 or empty text without setting an error.
  control.ReserveInfoTextLen(3, 30000);
  EXPECT_EQ(before.count(), 2);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(control.GetInfotextLen(1), 5);
  EXPECT_EQ(control.GetInfotextLen(2), 20000);
  EXPECT_EQ(control.GetInfotextLen(3), 0);
  EXPECT_EQ(control.GetInfotext(0), "");
  EXPECT_EQ(control.LastErrorCode(), 0u) << "another line number is no error";
  control.SetInfoText("a", "b");
  EXPECT_EQ(control.GetInfotext(2), "b");
}

}  // namespace

namespace {

TEST_F(SourceTest, BayerMembersWorkOnTheStore) {
  // The start value wraps around within 0 to 3 instead of being refused: 5 becomes 1 and -1
  // becomes 3.
  control.SetBayerFilterStart(5);
  EXPECT_EQ(control.GetBayerFilterStart(), 1);
  control.SetBayerFilterStart(-1);
  EXPECT_EQ(control.GetBayerFilterStart(), 3);
  control.SetBayerFilterStart(0);
  // G R / B G, in memory bottom row first; 21 rows, so that the memory order
  // the white balance reads has the same layout.
  std::vector<uint8_t> frame(size_t(40) * 21);
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool red = y % 2 == 0 && x % 2 == 1;
      // The picture row y goes to memory row 20 - y. Because 20 is even, both have the same
      // parity, so the mosaic looks the same from either end.
      frame[size_t(20 - y) * 40 + x] = uint8_t(red ? 60 : 120);
    }
  }
  ASSERT_TRUE(control.SetBayerPicture(reinterpret_cast<qintptr>(frame.data()), 40, 21, 8));
  // Blue is in the highest byte and red in the lowest: 0x78 is 120 for blue and green, 0x3C is 60
  // for red.
  EXPECT_EQ(control.GetColor(10, 10), 0x78783Cu) << "red 60, green and blue 120";
  EXPECT_TRUE(control.BayerWhiteBalance());
  double red = 0, green = 0, blue = 0;
  control.GetBayerFactors(&red, &green, &blue);
  // The balance raises red to the level of green, 120 / 60 = 2.0, and leaves green at 1.0. The
  // displayed pixel becomes 120 in all three channels without the frame being set again.
  EXPECT_EQ(red, 2.0);
  EXPECT_EQ(green, 1.0);
  EXPECT_EQ(control.GetColor(10, 10), 0x787878u);
  control.ResetBayerWhite();
  control.GetBayerFactors(&red, &green, &blue);
  EXPECT_EQ(red, 1.0);
  control.SetBayerFactors(1.0, 0.5, 1.0);
  // A green factor of 0.5 turns 120 into 60, and red is back at 60 because the reset removed its
  // factor of 2.
  EXPECT_EQ(control.GetColor(10, 10), 0x783C3Cu);
}

}  // namespace
