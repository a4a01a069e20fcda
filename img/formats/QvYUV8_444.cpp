/*
 * Describes 8-bit 4:4:4 YUV; nothing is shared between pixels, hence three bytes for each.
 */
#include "QvYUV8_444.h"

QvYUV8_444::QvYUV8_444(bool interlaced)
    : QvPixelType(PIXEL_TYPE_YUV8_444 | (interlaced ? PIXEL_TYPE_INTERLACED : 0u), 24, 3), m_interlaced(interlaced) {}

QvYUV8_444::~QvYUV8_444() = default;

QvPixelType* QvYUV8_444::Clone() const { return new (std::nothrow) QvYUV8_444(m_interlaced); }
