#pragma once

// The 32-bit identifier that names a pixel format everywhere in the system:
// a format number in bits 0-7, a family bit and modifier bits (normalized,
// interlaced, packed, planar, tap order). Two identifiers are equal only when
// all 32 bits are; they order as plain unsigned numbers.

#include <compare>
#include <cstdint>

class QvPixelTypeID {
 public:
  constexpr QvPixelTypeID() = default;
  constexpr explicit QvPixelTypeID(uint32_t value) : m_value(value) {}

  constexpr uint32_t GetValue() const { return m_value; }
  constexpr operator uint32_t() const { return m_value; }

  // Whether any of the given bits is set.
  constexpr bool HasAny(uint32_t bits) const { return (m_value & bits) != 0; }

  friend constexpr bool operator==(const QvPixelTypeID&, const QvPixelTypeID&) = default;
  friend constexpr auto operator<=>(const QvPixelTypeID&, const QvPixelTypeID&) = default;

  friend constexpr QvPixelTypeID operator|(const QvPixelTypeID& id, uint32_t bits) {
    return QvPixelTypeID(id.m_value | bits);
  }
  friend constexpr QvPixelTypeID operator|(const QvPixelTypeID& a, const QvPixelTypeID& b) {
    return QvPixelTypeID(a.m_value | b.m_value);
  }
  // The identifier with the given bits cleared.
  constexpr QvPixelTypeID Without(uint32_t bits) const { return QvPixelTypeID(m_value & ~bits); }

 private:
  uint32_t m_value = 0;
};

// Format families and modifier bits.
inline constexpr uint32_t PIXEL_TYPE_FORMAT_MASK = 0xFF;
inline constexpr uint32_t PIXEL_TYPE_FAMILY_GRAYSCALE = 0x10000;
inline constexpr uint32_t PIXEL_TYPE_FAMILY_RGB = 0x20000;
inline constexpr uint32_t PIXEL_TYPE_FAMILY_YUV = 0x40000;
inline constexpr uint32_t PIXEL_TYPE_FAMILY_BITMAP = 0x80000;
inline constexpr uint32_t PIXEL_TYPE_NORMALIZED = 0x100000;
inline constexpr uint32_t PIXEL_TYPE_INTERLACED = 0x200000;
inline constexpr uint32_t PIXEL_TYPE_PACKED = 0x400000;
inline constexpr uint32_t PIXEL_TYPE_PLANAR = 0x800000;
inline constexpr uint32_t PIXEL_TYPE_DUAL_LEFT_RIGHT = 0x1000000;
inline constexpr uint32_t PIXEL_TYPE_DUAL_LEFT_RIGHT_INVERTED = 0x2000000;
inline constexpr uint32_t PIXEL_TYPE_DUAL_LEFT_INVERTED_RIGHT = 0x4000000;
inline constexpr uint32_t PIXEL_TYPE_DUAL_LEFT_INVERTED_RIGHT_INVERTED = 0x8000000;
inline constexpr uint32_t PIXEL_TYPE_TAP_ORDER_MASK = 0xF000000;

// Base identifiers.
inline constexpr QvPixelTypeID PIXEL_TYPE_GRAYSCALE8{0x10001};
inline constexpr QvPixelTypeID PIXEL_TYPE_GRAYSCALE10{0x10002};
inline constexpr QvPixelTypeID PIXEL_TYPE_GRAYSCALE12{0x10003};
inline constexpr QvPixelTypeID PIXEL_TYPE_GRAYSCALE14{0x10004};
inline constexpr QvPixelTypeID PIXEL_TYPE_GRAYSCALE16{0x10005};
inline constexpr QvPixelTypeID PIXEL_TYPE_RGB16{0x20001};
inline constexpr QvPixelTypeID PIXEL_TYPE_RGB24{0x20002};
inline constexpr QvPixelTypeID PIXEL_TYPE_RGB32{0x20003};
inline constexpr QvPixelTypeID PIXEL_TYPE_RGB48{0x20004};
inline constexpr QvPixelTypeID PIXEL_TYPE_RGB64{0x20005};
inline constexpr QvPixelTypeID PIXEL_TYPE_BAYER_GRBG8{0x20010};
inline constexpr QvPixelTypeID PIXEL_TYPE_BAYER_GRBG10{0x20011};
inline constexpr QvPixelTypeID PIXEL_TYPE_BAYER_GRBG12{0x20012};
inline constexpr QvPixelTypeID PIXEL_TYPE_BAYER_RGGB8{0x20013};
inline constexpr QvPixelTypeID PIXEL_TYPE_BAYER_RGGB10{0x20014};
inline constexpr QvPixelTypeID PIXEL_TYPE_BAYER_RGGB12{0x20015};
inline constexpr QvPixelTypeID PIXEL_TYPE_YUV8{0x40001};
inline constexpr QvPixelTypeID PIXEL_TYPE_YUV10{0x40002};
inline constexpr QvPixelTypeID PIXEL_TYPE_YUV8_444{0x440003};
inline constexpr QvPixelTypeID PIXEL_TYPE_YCRCB{0x440005};
inline constexpr QvPixelTypeID PIXEL_TYPE_BITMAP8{0x80001};

// The planar RGB24 destination of the converters (no pixel type is
// registered under it).
inline constexpr QvPixelTypeID PIXEL_TYPE_RGB24_PLANAR{0x820002};
