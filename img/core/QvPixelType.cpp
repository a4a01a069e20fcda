/*
 * Implements the pixel format descriptor: frame size arithmetic, converter look-ups and
 * allocation. Size queries work from the stored byte size and, for packed formats, the
 * identifier's bits. Converter queries keep nothing here; they pass the two identifiers to the
 * factory, so the answer follows the registry at the time of the call.
 */
#include "QvPixelType.h"

#include "QvPixelTypeFactory.h"

QvPixelType::QvPixelType(const QvPixelTypeID& id, unsigned short bitSize, unsigned short byteSize)
    : m_id(id), m_bitSize(bitSize), m_byteSize(byteSize) {}

QvPixelType::~QvPixelType() = default;

// Builds exactly this class, so a subclass needs its own override to keep its type.
QvPixelType* QvPixelType::Clone() const { return new (std::nothrow) QvPixelType(m_id, m_bitSize, m_byteSize); }

// Ignores the packed bit; a subclass has to choose PackedBufferSize itself.
uint32_t QvPixelType::GetBufferSizeFor(uint32_t width, uint32_t height) const { return PlainBufferSize(width, height); }

uint32_t QvPixelType::PlainBufferSize(uint32_t width, uint32_t height) const {
  return width * static_cast<uint32_t>(m_byteSize) * height;
}

uint32_t QvPixelType::PackedBufferSize(uint32_t width, uint32_t height) const {
  if (!m_id.HasAny(PIXEL_TYPE_PACKED)) {
    return PlainBufferSize(width, height);
  }
  // A 5 x 3 frame has 15 pixels, rounded up to 16, which take 24 bytes. Rounding first keeps the
  // division by two exact.
  uint32_t pixels = width * height;
  if (pixels % 2 != 0) {
    ++pixels;
  }
  return pixels * 3 / 2;
}

bool QvPixelType::HasConverterTo(const QvPixelType& other) const {
  return QvPixelTypeFactory::HasConverter(m_id, other.GetTypeID());
}

const QvPixelConverter& QvPixelType::GetConverterTo(const QvPixelType& other) const {
  return QvPixelTypeFactory::GetConverter(m_id, other.GetTypeID());
}

// Swaps the roles and asks the other type, so both directions use the same look-up.
bool QvPixelType::HasConverterFrom(const QvPixelType& other) const { return other.HasConverterTo(*this); }

const QvPixelConverter& QvPixelType::GetConverterFrom(const QvPixelType& other) const {
  return other.GetConverterTo(*this);
}

void* QvPixelType::operator new(std::size_t size) { return ::operator new(size); }
void* QvPixelType::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
void* QvPixelType::operator new[](std::size_t size) { return ::operator new[](size); }
void* QvPixelType::operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new[](size, std::nothrow);
}
void QvPixelType::operator delete(void* block) noexcept { ::operator delete(block); }
// The nothrow forms of delete are the ones the language calls when a constructor throws inside a
// nothrow new.
void QvPixelType::operator delete(void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }
void QvPixelType::operator delete[](void* block) noexcept { ::operator delete[](block); }
void QvPixelType::operator delete[](void* block, const std::nothrow_t&) noexcept { ::operator delete[](block); }
