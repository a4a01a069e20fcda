#pragma once

// Descriptor of a pixel format: its identifier, bits and bytes per pixel, and
// the size of a frame of it. One subclass per format family; objects never
// change after construction. Objects are allocated and released through the
// class's own operators, so a caller may delete a type that the library made.

#include <cstddef>
#include <cstdint>
#include <new>

#include "QvExport.h"
#include "QvPixelTypeID.h"

class QvPixelConverter;

class QV_EXPORT QvPixelType {
 public:
  QvPixelType(const QvPixelTypeID& id, unsigned short bitSize, unsigned short byteSize);
  virtual ~QvPixelType();

  // A new object of the same class and identifier, owned by the caller; null
  // when no memory is left.
  virtual QvPixelType* Clone() const;
  // Bytes of a frame of width x height pixels of this type.
  virtual uint32_t GetBufferSizeFor(uint32_t width, uint32_t height) const;

  const QvPixelTypeID& GetTypeID() const { return m_id; }
  unsigned short GetPixelBitSize() const { return m_bitSize; }
  unsigned short GetPixelByteSize() const { return m_byteSize; }

  // Converters between this type and another, looked up in the factory.
  // Ask Has... before Get....
  bool HasConverterTo(const QvPixelType& other) const;
  const QvPixelConverter& GetConverterTo(const QvPixelType& other) const;
  bool HasConverterFrom(const QvPixelType& other) const;
  const QvPixelConverter& GetConverterFrom(const QvPixelType& other) const;

  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void* operator new[](std::size_t size);
  static void* operator new[](std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept;
  static void operator delete[](void* block) noexcept;
  static void operator delete[](void* block, const std::nothrow_t&) noexcept;

 protected:
  QvPixelType(const QvPixelType&) = default;
  QvPixelType& operator=(const QvPixelType&) = delete;

  // width x byte size x height, in 32 bits.
  uint32_t PlainBufferSize(uint32_t width, uint32_t height) const;
  // Three bytes for every two pixels (an odd pixel count rounded up) when the
  // identifier has the packed bit, else the plain size.
  uint32_t PackedBufferSize(uint32_t width, uint32_t height) const;

 private:
  QvPixelTypeID m_id;
  unsigned short m_bitSize;
  unsigned short m_byteSize;
};
