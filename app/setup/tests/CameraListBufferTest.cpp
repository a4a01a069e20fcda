/*
 * Checks how CameraListBuffer writes and reads 32-bit Longs in its bytes, which index or value it
 * refuses with which flag, and how large the first buffer is. Expected bytes are worked out by
 * hand, so writing and reading are each tested alone and not against each other.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CameraListBuffer.h"

namespace {

// UpperIndex is the last valid index, not the size, hence the + 1.
std::vector<uint8_t> Bytes(CameraListBuffer& buffer) {
  return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.UpperIndex() + 1);
}

}  // namespace

TEST(CameraListBuffer, LongsAreWrittenLowByteFirstAndNegativeOnesOrOnesOutsideAreRefused) {
  // The argument is the upper index, so this makes 16 bytes, room for four Longs.
  CameraListBuffer buffer(15);
  EXPECT_EQ(buffer.UpperIndex(), 15);
  // 856 = 0x358, 0x01020304 and 2147483647 = 0x7FFFFFFF, by hand.
  EXPECT_EQ(buffer.PutLongToBytes(856, 8), CameraListBuffer::FLAG_OK);
  EXPECT_EQ(buffer.PutLongToBytes(0x01020304, 0), CameraListBuffer::FLAG_OK);
  EXPECT_EQ(buffer.PutLongToBytes(2147483647, 12), CameraListBuffer::FLAG_OK);
  const std::vector<uint8_t> written = {0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0, 0x58, 0x03, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(Bytes(buffer), written);

  EXPECT_EQ(buffer.PutLongToBytes(-1, 4), CameraListBuffer::FLAG_NEGATIVE);
  EXPECT_EQ(buffer.PutLongToBytes(5, 13), CameraListBuffer::FLAG_OUTSIDE) << "bytes 13 to 16 of 0..15";
  EXPECT_EQ(buffer.PutLongToBytes(5, -1), CameraListBuffer::FLAG_OUTSIDE);
  EXPECT_EQ(Bytes(buffer), written) << "nothing written";
}

TEST(CameraListBuffer, ATopByteOf128OrMoreOrBytesOutsideReadAsMinusOne) {
  CameraListBuffer buffer(11);
  const uint8_t bytes[12] = {0x10, 0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F};
  std::copy(bytes, bytes + 12, buffer.Data());
  struct {
    int32_t index, value, flag;
  } cases[] = {
      {0, 10000, CameraListBuffer::FLAG_OK},       // 0x2710
      {8, 2147483647, CameraListBuffer::FLAG_OK},  // the largest Long
      {4, -1, CameraListBuffer::FLAG_NEGATIVE},    // top byte 0x80
      {5, -1, CameraListBuffer::FLAG_NEGATIVE},    // 00 00 80 FF: top byte 0xFF
      {9, -1, CameraListBuffer::FLAG_OUTSIDE},     // bytes 9 to 12 of 0..11
      {-4, -1, CameraListBuffer::FLAG_OUTSIDE},
  };
  for (const auto& c : cases) {
    // 99 is none of the expected flags, so a flag the call left unwritten would show.
    int32_t flag = 99;
    EXPECT_EQ(buffer.GetLongFromBytes(c.index, flag), c.value) << c.index;
    EXPECT_EQ(flag, c.flag) << c.index;
  }
  EXPECT_EQ(buffer.ByteAt(11), 0x7F);
  EXPECT_EQ(buffer.ByteAt(12), 0) << "outside";
}

TEST(CameraListBuffer, TheFirstBufferHoldsTheHeaderAnd21Entries) {
  CameraListBuffer buffer(CameraListBuffer::FIRST_UPPER_INDEX);
  // The upper index is 856, which makes 857 bytes, one more than the header and 21 entries fill.
  EXPECT_EQ(buffer.UpperIndex() + 1, 857);
  EXPECT_EQ(CameraListBuffer::HEADER_SIZE + 21 * CameraListBuffer::ENTRY_SIZE, 856);
}
