/*
 * Stores Longs in a zeroed byte buffer, lowest byte first, and reads them back, refusing positions
 * whose four bytes don't fit.
 */
#include "CameraListBuffer.h"

CameraListBuffer::CameraListBuffer(int32_t upperIndex)
    : m_bytes(upperIndex >= 0 ? static_cast<size_t>(upperIndex) + 1 : 0, 0) {}

uint8_t CameraListBuffer::ByteAt(int32_t index) const {
  return index >= 0 && index <= UpperIndex() ? m_bytes[static_cast<size_t>(index)] : 0;
}

int32_t CameraListBuffer::PutLongToBytes(int32_t value, int32_t index) {
  if (value < 0) return FLAG_NEGATIVE;
  // Four bytes must fit: with upper index 856 the last start is 853. A buffer of under four bytes
  // refuses each index.
  if (index < 0 || index > UpperIndex() - 3) return FLAG_OUTSIDE;
  for (int i = 0; i < 4; ++i) m_bytes[static_cast<size_t>(index + i)] = static_cast<uint8_t>(value >> (8 * i));
  return FLAG_OK;
}

int32_t CameraListBuffer::GetLongFromBytes(int32_t index, int32_t& errorFlag) const {
  if (index < 0 || index > UpperIndex() - 3) {
    errorFlag = FLAG_OUTSIDE;
    return -1;
  }
  const auto* b = &m_bytes[static_cast<size_t>(index)];
  if (b[3] >= 128) {
    errorFlag = FLAG_NEGATIVE;
    return -1;
  }
  errorFlag = FLAG_OK;
  return static_cast<int32_t>(b[0] + 256u * b[1] + 65536u * b[2] + 16777216u * b[3]);
}
