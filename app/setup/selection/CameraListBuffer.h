#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The byte buffer handed to the grabber library's "GetCameraList": indexes
// 0 to an upper index, a 16-byte header (0, 1, the size in, the bytes
// needed out, the camera count out) and one 40-byte entry per camera (a
// Long, the MAC text NUL-padded in 18 bytes, the IP text NUL-padded in 16,
// two zero bytes). Longs are four bytes b0 + 256 b1 + 65536 b2 + 16777216 b3;
// a top byte of 128 or more reads as a failure (-1), and a negative Long is
// never written. Plain data; one user at a time.
class CameraListBuffer {
 public:
  static constexpr int32_t FIRST_UPPER_INDEX = 856;  // the header and 21 entries
  static constexpr int32_t SIZE_OFFSET = 8;
  static constexpr int32_t COUNT_OFFSET = 12;
  static constexpr int32_t HEADER_SIZE = 16;
  static constexpr int32_t ENTRY_SIZE = 40;
  static constexpr int32_t ENTRY_MAC = 4;
  static constexpr int32_t MAC_CHARACTERS = 17;
  static constexpr int32_t IP_AFTER_MAC = 18;

  // The error flags of the two conversions.
  static constexpr int32_t FLAG_OK = 0;
  static constexpr int32_t FLAG_NEGATIVE = 1;  // a negative Long, or a top byte of 128 or more
  static constexpr int32_t FLAG_OUTSIDE = 2;   // the four bytes lie outside the buffer

  // A zeroed buffer of indexes 0 to upperIndex (none for a negative one).
  explicit CameraListBuffer(int32_t upperIndex);

  int32_t UpperIndex() const { return static_cast<int32_t>(m_bytes.size()) - 1; }
  uint8_t* Data() { return m_bytes.data(); }
  // The byte at an index; 0 outside the buffer.
  uint8_t ByteAt(int32_t index) const;

  // Writes the Long at index to index + 3; the error flag (nothing written
  // unless FLAG_OK).
  int32_t PutLongToBytes(int32_t value, int32_t index);
  // The Long at index to index + 3, or -1 with the error flag set.
  int32_t GetLongFromBytes(int32_t index, int32_t& errorFlag) const;

 private:
  std::vector<uint8_t> m_bytes;
};
