/*
 * Describes 8-bit 4:2:2 YUV; two pixels share four bytes, hence two bytes per pixel.
 */
#include "QvYUV8.h"

QvYUV8::QvYUV8(bool interlaced)
    : QvPixelType(PIXEL_TYPE_YUV8 | (interlaced ? PIXEL_TYPE_INTERLACED : 0u), 16, 2), m_interlaced(interlaced) {}

QvYUV8::~QvYUV8() = default;

QvPixelType* QvYUV8::Clone() const { return new (std::nothrow) QvYUV8(m_interlaced); }
