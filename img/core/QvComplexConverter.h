#pragma once

// A chain of two converters through an intermediate buffer: the first
// converts the whole source frame into the buffer, the second converts the
// requested region from the buffer into the destination. The first
// converter's destination is expected to have the layout that the second
// reads. An owning chain destroys its two converters with it; a non-owning
// chain uses converters that live elsewhere (for example converters that are
// also registered on their own).

#include <memory>

#include "QvPixelConverter.h"

class QvComplexConverter : public QvPixelConverter {
 public:
  QvComplexConverter(QvPixelConverter* first, QvPixelConverter* second);
  QvComplexConverter(QvPixelConverter* first, QvPixelConverter* second, bool owns);
  ~QvComplexConverter() override;

  using QvPixelConverter::GetDestinationByteSize;
  using QvPixelConverter::GetSourceByteSize;
  uint32_t GetSourceByteSize(uint32_t pixelCount) const override;
  uint32_t GetDestinationByteSize(uint32_t pixelCount) const override;

  using QvPixelConverter::Convert;
  uint32_t Convert(const unsigned char* source, uint32_t sourceWidth, uint32_t sourceHeight, unsigned char* destination,
                   uint32_t destinationWidth, uint32_t destinationHeight, uint32_t width, uint32_t height,
                   uint32_t flags, uint32_t destinationPadding) const override;
  uint32_t Convert(const unsigned char* sourceLine, unsigned char* destinationLine, uint32_t pixelCount) const override;
  uint32_t Convert(const unsigned char* sourcePixel, unsigned char* destinationPixel) const override;

  const QvPixelConverter& GetFirst() const { return *m_first; }
  const QvPixelConverter& GetSecond() const { return *m_second; }
  bool OwnsConverters() const { return m_owns; }
  // Bytes of the intermediate buffer allocated so far.
  uint32_t GetBufferCapacity() const { return m_capacity; }

  // How a chain combines the pipelining sizes (and the lines per convert) of
  // its two converters: the larger when it is a multiple of both, else the
  // product (8 and 2 give 8, 3 and 2 give 6, 4 and 6 give 24).
  static uint32_t CombineSizes(uint32_t a, uint32_t b);

 private:
  // Grows the buffer to at least the given size; false when no memory is left.
  bool Reserve(uint64_t bytes) const;
  uint32_t RunStage(const QvPixelConverter& stage, const unsigned char* source, uint32_t sourceWidth,
                    uint32_t sourceHeight, unsigned char* destination, uint32_t destinationWidth,
                    uint32_t destinationHeight, uint32_t width, uint32_t height, uint32_t flags,
                    uint32_t destinationPadding) const;

  QvPixelConverter* m_first;
  QvPixelConverter* m_second;
  bool m_owns;
  mutable std::unique_ptr<unsigned char[]> m_buffer;
  mutable uint32_t m_capacity = 0;
};
