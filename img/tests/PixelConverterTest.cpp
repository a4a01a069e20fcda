// The converter framework: frame loop, state, default filters, chains.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "QvComplexConverter.h"
#include "QvIdentityConverter.h"
#include "QvRGBFilter.h"
#include "QvResultCode.h"

namespace {

// Records every line call with the state it saw; copies a line's source bytes
// when asked to.
class RecordingConverter : public QvPixelConverter {
 public:
  // The state is held by value: the converter goes on changing its own one from line to line and
  // drops the filter at the end, so a pointer would show only the last values.
  struct Call {
    const unsigned char* source;
    unsigned char* destination;
    uint32_t pixels;
    ConvertState state;
  };

  // The lines per call can be set to test the step of the frame loop. The 4 handed to the base is
  // the same for each recorder.
  RecordingConverter(uint32_t source, uint32_t destination, uint32_t sourceBytes, uint32_t destinationBytes,
                     uint32_t linesPerConvert = 1)
      : QvPixelConverter(QvPixelTypeID(source), QvPixelTypeID(destination), sourceBytes, destinationBytes, 4,
                         linesPerConvert) {}

  using QvPixelConverter::Convert;
  // The call is recorded before the throw, so a failing line still counts in the list. Neither
  // buffer is touched, which lets tests judge pointers and state alone.
  uint32_t Convert(const unsigned char* source, unsigned char* destination, uint32_t pixels) const override {
    calls.push_back({source, destination, pixels, *m_state});
    if (throwOnLine) {
      throw std::runtime_error("line failed");
    }
    return QV_RESULT_OK;
  }

  uint32_t Pipelining() const { return GetPipeliningSize(); }
  uint32_t Lines() const { return GetLinesPerConvert(); }
  // Shows the live state after a conversion has returned, for instance that the filter pointer is
  // null again.
  const ConvertState& State() const { return *m_state; }

  // The line conversion is const, so the list has to be mutable to be filled from it.
  mutable std::vector<Call> calls;
  bool throwOnLine = false;
};

// A converter that overrides nothing.
class BareConverter : public QvPixelConverter {
 public:
  // One source byte and three destination bytes per pixel are what the size checks of the base
  // count with.
  BareConverter() : QvPixelConverter(QvPixelTypeID(0x10001), QvPixelTypeID(0x20002), 1, 3, 1, 1) {}
};

TEST(PixelConverter, DefaultPhaseIsAddedOnlyWhenNoneIsGiven) {
  RecordingConverter converter(0x20010, 0x20002, 1, 3);
  std::vector<unsigned char> source(4), destination(12);
  // The frame arguments are source, its width and height, destination, its width and height,
  // region width and height, flags and the padding at the end of a destination line.
  converter.Convert(source.data(), 4, 1, destination.data(), 4, 1, 4, 1, 0, 0);
  ASSERT_EQ(converter.calls.size(), 1u);
  EXPECT_EQ(converter.calls[0].state.flags, QvPixelConverter::FLAG_BAYER_GRBG);
  converter.calls.clear();
  // The given phase comes back unchanged together with the interpolation flag. The default GRBG
  // bit must not be mixed in, or two phases would be set at once.
  const uint32_t flags = QvPixelConverter::FLAG_BAYER_RGGB | QvPixelConverter::FLAG_BAYER_INTERPOLATE;
  converter.Convert(source.data(), 4, 1, destination.data(), 4, 1, 4, 1, flags, 0);
  EXPECT_EQ(converter.calls[0].state.flags, flags);
}

TEST(PixelConverter, StateHoldsLineSizesAndHeights) {
  RecordingConverter converter(0x10005, 0x20003, 2, 4);
  std::vector<unsigned char> source(2 * 6 * 3), destination((4 * 5 + 3) * 4);
  converter.Convert(source.data(), 6, 3, destination.data(), 5, 4, 5, 3, 0, 3);
  ASSERT_EQ(converter.calls.size(), 3u);
  const auto& state = converter.calls[2].state;
  EXPECT_EQ(state.sourceLineSize, 12u);
  EXPECT_EQ(state.destinationLineSize, 23u);
  EXPECT_EQ(state.sourceHeight, 3u);
  EXPECT_EQ(state.destinationHeight, 4u);
  EXPECT_EQ(state.currentLine, 2u);
  EXPECT_EQ(converter.calls[2].source, source.data() + 24);
  EXPECT_EQ(converter.calls[2].destination, destination.data() + 46);
  EXPECT_EQ(converter.calls[2].pixels, 5u);
}

// Line l of the source is filled with the byte 0x10 * (l + 1).
std::vector<unsigned char> Lines(uint32_t width, uint32_t height) {
  std::vector<unsigned char> frame(width * height);
  for (uint32_t l = 0; l < height; ++l) {
    // memset stores only the low byte of the value, so lines stay distinct and nonzero up to a
    // height of 15.
    std::memset(frame.data() + l * width, 0x10 * (l + 1), width);
  }
  return frame;
}

TEST(PixelConverter, InterlacedSourceIsTakenApartByFields) {
  // Bit 0x200000 of the source type marks a frame whose two fields lie one after the other. The
  // converter copies bytes, so the order of the output lines shows the work of the frame loop
  // alone.
  const QvIdentityConverter deinterlace(QvPixelTypeID(0x210001), QvPixelTypeID(0x10001), 1, 1);
  const std::vector<unsigned char> source = Lines(3, 4);
  std::vector<unsigned char> destination(12);
  EXPECT_EQ(deinterlace.Convert(source.data(), 3, 4, destination.data(), 3, 4, 3, 4, 0, 0), QV_RESULT_OK);
  EXPECT_EQ(destination,
            (std::vector<unsigned char>{0x10, 0x10, 0x10, 0x30, 0x30, 0x30, 0x20, 0x20, 0x20, 0x40, 0x40, 0x40}));
  deinterlace.Convert(source.data(), 3, 4, destination.data(), 3, 4, 3, 4, QvPixelConverter::FLAG_INVERT_DEINTERLACER,
                      0);
  EXPECT_EQ(destination,
            (std::vector<unsigned char>{0x30, 0x30, 0x30, 0x10, 0x10, 0x10, 0x40, 0x40, 0x40, 0x20, 0x20, 0x20}));
}

TEST(PixelConverter, InterlacedPassesCountEvenLines) {
  RecordingConverter converter(0x210001, 0x10001, 1, 1);
  std::vector<unsigned char> source(8), destination(8);
  converter.Convert(source.data(), 2, 4, destination.data(), 2, 4, 2, 4, 0, 0);
  ASSERT_EQ(converter.calls.size(), 4u);
  const unsigned char* expectedSource[] = {source.data(), source.data() + 2, source.data() + 4, source.data() + 6};
  const unsigned char* expectedDestination[] = {destination.data(), destination.data() + 4, destination.data() + 2,
                                                destination.data() + 6};
  const uint32_t expectedLine[] = {0, 2, 0, 2};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(converter.calls[i].source, expectedSource[i]) << i;
    EXPECT_EQ(converter.calls[i].destination, expectedDestination[i]) << i;
    EXPECT_EQ(converter.calls[i].state.currentLine, expectedLine[i]) << i;
  }
}

TEST(PixelConverter, OddInterlacedHeightStaysInsideBothFrames) {
  const QvIdentityConverter deinterlace(QvPixelTypeID(0x210001), QvPixelTypeID(0x10001), 1, 1);
  const std::vector<unsigned char> source = Lines(2, 5);
  for (uint32_t flags : {0u, QvPixelConverter::FLAG_INVERT_DEINTERLACER}) {
    std::vector<unsigned char> destination(10, 0);
    // Exactly sized buffers: ASan reports any access past them.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[10]);
    deinterlace.Convert(source.data(), 2, 5, exact.get(), 2, 5, 2, 5, flags, 0);
    std::memcpy(destination.data(), exact.get(), 10);
    // Five lines: three from one field, two from the other, each written once.
    EXPECT_EQ(destination[0], flags ? 0x30 : 0x10);
    EXPECT_EQ(destination[2], flags ? 0x10 : 0x30);
    EXPECT_EQ(destination[4], flags ? 0x40 : 0x20);
    EXPECT_EQ(destination[8], flags ? 0x50 : 0x30);
  }
}

TEST(PixelConverter, SeveralLinesPerCallStepByThatMany) {
  RecordingConverter converter(0x20010, 0x20002, 1, 3, 2);
  std::vector<unsigned char> source(4 * 5), destination(12 * 5);
  // Each call covers two lines, so the second starts at 2 * 4 = 8 source bytes and 2 * 12 = 24
  // destination bytes.
  converter.Convert(source.data(), 4, 4, destination.data(), 4, 4, 4, 4, 0, 0);
  ASSERT_EQ(converter.calls.size(), 2u);
  EXPECT_EQ(converter.calls[0].state.currentLine, 0u);
  EXPECT_EQ(converter.calls[1].state.currentLine, 2u);
  EXPECT_EQ(converter.calls[1].source, source.data() + 8);
  EXPECT_EQ(converter.calls[1].destination, destination.data() + 24);
  // An odd height: the last step would need a line beyond the frame.
  converter.calls.clear();
  converter.Convert(source.data(), 4, 5, destination.data(), 4, 5, 4, 5, 0, 0);
  EXPECT_EQ(converter.calls.size(), 2u);
}

TEST(PixelConverter, RegionIsClampedToBothFrames) {
  RecordingConverter converter(0x10001, 0x20002, 1, 3);
  std::vector<unsigned char> source(10 * 6), destination(3 * 8 * 4);
  // The smallest of region, source and destination wins in each direction: 8 of 12, 10 and 8
  // pixels, and 4 of 9, 6 and 4 lines.
  converter.Convert(source.data(), 10, 6, destination.data(), 8, 4, 12, 9, 0, 0);
  ASSERT_EQ(converter.calls.size(), 4u);
  EXPECT_EQ(converter.calls[0].pixels, 8u);
  converter.calls.clear();
  // With a larger destination the source becomes the limit, giving ten pixels and six lines.
  converter.Convert(source.data(), 10, 6, destination.data(), 12, 8, 12, 9, 0, 0);
  ASSERT_EQ(converter.calls.size(), 6u);
  EXPECT_EQ(converter.calls[0].pixels, 10u);
}

TEST(PixelConverter, PlanarDestinationGetsPlaneOffsets) {
  RecordingConverter converter(0x20002, 0x820002, 3, 3);
  std::vector<unsigned char> source(3 * 8 * 4), destination(3 * 8 * 4);
  // A plane is 8 * 4 = 32 bytes, which sets the offsets. The padding of 5 has no effect on a
  // planar target: the line size stays at 8 and the fourth line starts at 24.
  converter.Convert(source.data(), 8, 4, destination.data(), 8, 4, 8, 4, 0, 5);
  ASSERT_EQ(converter.calls.size(), 4u);
  const auto& state = converter.calls[0].state;
  EXPECT_EQ(state.planeOffset[0], 0u);
  EXPECT_EQ(state.planeOffset[1], 32u);
  EXPECT_EQ(state.planeOffset[2], 64u);
  EXPECT_EQ(state.destinationLineSize, 8u);
  EXPECT_EQ(converter.calls[3].destination, destination.data() + 24);
}

TEST(PixelConverter, PlanarLinesStayInsideTheirPlane) {
  // A source wider than the destination: lines are a source width apart in
  // each plane, so fewer of them fit.
  RecordingConverter converter(0x20002, 0x820002, 3, 3);
  std::vector<unsigned char> source(3 * 8 * 4), destination(3 * 4 * 4);
  // Each plane has 4 * 4 = 16 bytes. With lines eight bytes apart, a third one would start at 16,
  // which is already the next plane.
  converter.Convert(source.data(), 8, 4, destination.data(), 4, 4, 8, 4, 0, 0);
  ASSERT_EQ(converter.calls.size(), 2u);  // lines at 0 and 8, each 4 pixels, inside a plane of 16
  EXPECT_EQ(converter.calls[1].pixels, 4u);
}

TEST(PixelConverter, DefaultFilterFitsSourceAndIsClearedAfterwards) {
  RecordingConverter narrow(0x10001, 0x20002, 1, 3);
  RecordingConverter wide(0x10005, 0x20002, 2, 3);
  std::vector<unsigned char> source(8), destination(12);
  narrow.Convert(source.data(), 4, 1, destination.data(), 4, 1, 4, 1, 0, 0);
  wide.Convert(source.data(), 4, 1, destination.data(), 4, 1, 4, 1, 0, 0);
  ASSERT_NE(narrow.calls[0].state.filter, nullptr);
  ASSERT_NE(wide.calls[0].state.filter, nullptr);
  // The default table has one entry per possible sample: 256 for the eight-bit source and 65536
  // for the sixteen-bit one.
  EXPECT_EQ(narrow.calls[0].state.filter->GetEntryCount(), 256u);
  EXPECT_EQ(wide.calls[0].state.filter->GetEntryCount(), 65536u);
  // The filter pointer is valid only during a conversion. Leaving it set would keep a pointer to a
  // filter that the caller may destroy afterwards.
  EXPECT_EQ(narrow.State().filter, nullptr);
  EXPECT_EQ(wide.State().filter, nullptr);

  const QvRGBFilter filter(10);
  wide.calls.clear();
  EXPECT_EQ(wide.Convert(filter, source.data(), 4, 1, destination.data(), 4, 1, 4, 1, 0, 0), QV_RESULT_OK);
  // The caller's filter is passed on by address, although its ten bits do not match the
  // sixteen-bit source. The default is chosen only when none is given.
  EXPECT_EQ(wide.calls[0].state.filter, &filter);
  EXPECT_EQ(wide.State().filter, nullptr);
}

TEST(PixelConverter, ExceptionReachesCallerWithFilterClearedAndGateFree) {
  RecordingConverter converter(0x10001, 0x20002, 1, 3);
  converter.throwOnLine = true;
  const QvRGBFilter filter(8);
  std::vector<unsigned char> source(4), destination(12);
  EXPECT_THROW(converter.Convert(filter, source.data(), 4, 1, destination.data(), 4, 1, 4, 1, 0, 0),
               std::runtime_error);
  EXPECT_EQ(converter.State().filter, nullptr);
  converter.throwOnLine = false;
  // The gate is free again: another thread can convert.
  std::thread other([&] { converter.Convert(source.data(), 4, 1, destination.data(), 4, 1, 4, 1, 0, 0); });
  other.join();
  // One call comes from the line that threw, recorded before the exception, and one from the other
  // thread.
  EXPECT_EQ(converter.calls.size(), 2u);
}

TEST(PixelConverter, BaseConvertsNoLineAndNoPixel) {
  const BareConverter bare;
  unsigned char source[4] = {}, destination[12] = {};
  EXPECT_EQ(bare.Convert(source, destination, 4), QV_RESULT_NOT_SUPPORTED);
  EXPECT_EQ(bare.Convert(source, destination), QV_RESULT_NOT_SUPPORTED);
  // The frame loop does not pass on the result of its lines: it reports OK even though the line
  // conversion it runs is not supported. Callers cannot detect a missing line conversion from the
  // frame result.
  EXPECT_EQ(bare.Convert(source, 4, 1, destination, 4, 1, 4, 1, 0, 0), QV_RESULT_OK);
  EXPECT_EQ(bare.GetSourceByteSize(5), 5u);
  EXPECT_EQ(bare.GetDestinationByteSize(5), 15u);
}

TEST(ComplexConverter, CombinesSizes) {
  struct Case {
    // When one size divides the other, the larger is the result, as 8 and 2 give 8. Otherwise it
    // is the product: 4 and 6 give 24, not their least common multiple 12.
    uint32_t a, b, combined;
  } cases[] = {{8, 8, 8}, {1, 2, 2}, {3, 4, 12}, {8, 2, 8}, {3, 2, 6}, {4, 6, 24}, {2, 8, 8}, {1, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(QvComplexConverter::CombineSizes(c.a, c.b), c.combined) << c.a << " and " << c.b;
  }
}

TEST(ComplexConverter, ChainTakesSizesFromBothEnds) {
  // Without a third argument the chain owns both steps, so they are made with new and not deleted
  // here.
  auto* first = new RecordingConverter(0x1010001, 0x10001, 1, 1, 1);
  auto* second = new RecordingConverter(0x10001, 0x20003, 1, 4, 2);
  // Type and byte count of the source come from the first step and those of the destination from
  // the second: three pixels take 3 * 1 bytes in and 3 * 4 out.
  const QvComplexConverter chain(first, second);
  EXPECT_EQ(chain.GetSourceType(), QvPixelTypeID(0x1010001));
  EXPECT_EQ(chain.GetDestinationType(), QvPixelTypeID(0x20003));
  EXPECT_EQ(chain.GetSourceByteSize(3), 3u);
  EXPECT_EQ(chain.GetDestinationByteSize(3), 12u);
  EXPECT_EQ(chain.GetDestinationByteSize(), 4u);
  EXPECT_TRUE(chain.OwnsConverters());
}

TEST(ComplexConverter, FrameGoesWholeThroughFirstStepAndRegionThroughSecond) {
  RecordingConverter first(0x210001, 0x10001, 1, 1);
  RecordingConverter second(0x10001, 0x20002, 1, 3);
  // Passing false leaves ownership here, which steps that live on the stack need.
  const QvComplexConverter chain(&first, &second, false);
  std::vector<unsigned char> source(6 * 4), destination(3 * 4 * 2 + 2 * 2);
  const QvRGBFilter filter(8);
  // The first step converts the whole 6 x 4 frame into the chain's buffer, because taking the
  // fields apart needs all the lines. Only the second step applies the 4 x 2 region.
  EXPECT_EQ(chain.Convert(filter, source.data(), 6, 4, destination.data(), 4, 2, 4, 2, 0, 2), QV_RESULT_OK);
  EXPECT_EQ(chain.GetBufferCapacity(), 24u);
  ASSERT_EQ(first.calls.size(), 4u);
  EXPECT_EQ(first.calls[0].pixels, 6u);
  // Buffer lines are packed without padding, six bytes each. The padding of 2 goes to the last
  // step only, whose lines are 4 * 3 + 2 = 14 bytes.
  EXPECT_EQ(first.calls[0].state.destinationLineSize, 6u);
  EXPECT_EQ(first.calls[0].state.filter, &filter);
  ASSERT_EQ(second.calls.size(), 2u);
  EXPECT_EQ(second.calls[0].pixels, 4u);
  EXPECT_EQ(second.calls[0].state.sourceLineSize, 6u);
  EXPECT_EQ(second.calls[0].state.destinationLineSize, 14u);
  EXPECT_EQ(second.calls[0].state.filter, &filter);
  EXPECT_EQ(second.calls[1].destination, destination.data() + 14);
  EXPECT_EQ(first.State().filter, nullptr);
  EXPECT_EQ(second.State().filter, nullptr);
  // The buffer only grows.
  chain.Convert(source.data(), 2, 2, destination.data(), 2, 2, 2, 2, 0, 0);
  // This frame needs just 2 * 2 = 4 bytes, but the capacity stays at the 24 reached before.
  EXPECT_EQ(chain.GetBufferCapacity(), 24u);
}

TEST(ComplexConverter, ChainOfIdentitiesCopiesLinesAndPixels) {
  const QvIdentityConverter a(QvPixelTypeID(0x10002), QvPixelTypeID(0x10003), 2, 2);
  const QvIdentityConverter b(QvPixelTypeID(0x10003), QvPixelTypeID(0x10004), 2, 2);
  // The chain takes pointers to non-const steps, hence the casts. Ownership stays with the two
  // local objects.
  const QvComplexConverter chain(const_cast<QvIdentityConverter*>(&a), const_cast<QvIdentityConverter*>(&b), false);
  const unsigned char source[6] = {1, 2, 3, 4, 5, 6};
  unsigned char destination[6] = {};
  // The line call also passes through both steps: three pixels of two bytes arrive unchanged.
  EXPECT_EQ(chain.Convert(source, destination, 3), QV_RESULT_OK);
  EXPECT_EQ(std::memcmp(source, destination, 6), 0);
  unsigned char pixel[2] = {};
  // An offset of four bytes is the third pixel, so the values 5 and 6 must come out.
  EXPECT_EQ(chain.Convert(source + 4, pixel), QV_RESULT_OK);
  EXPECT_EQ(pixel[0], 5);
  EXPECT_EQ(pixel[1], 6);
}

}  // namespace
