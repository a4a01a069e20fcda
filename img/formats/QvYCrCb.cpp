/*
 * Describes 4:4:4 YCrCb at 24 bits per pixel, progressive or interlaced by identifier bit.
 */
#include "QvYCrCb.h"

QvYCrCb::QvYCrCb(bool interlaced)
    : QvPixelType(PIXEL_TYPE_YCRCB | (interlaced ? PIXEL_TYPE_INTERLACED : 0u), 24, 3), m_interlaced(interlaced) {}

QvYCrCb::~QvYCrCb() = default;

QvPixelType* QvYCrCb::Clone() const { return new (std::nothrow) QvYCrCb(m_interlaced); }
