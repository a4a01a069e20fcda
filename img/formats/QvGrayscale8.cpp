/*
 * Describes one-byte grey, under the standard identifier or a given one.
 */
#include "QvGrayscale8.h"

QvGrayscale8::QvGrayscale8(bool interlaced)
    : QvPixelType(PIXEL_TYPE_GRAYSCALE8 | (interlaced ? PIXEL_TYPE_INTERLACED : 0u), 8, 1), m_interlaced(interlaced) {}

// Clone passes an id that already includes the interlaced bit, and ORing it again has no effect.
QvGrayscale8::QvGrayscale8(bool interlaced, const QvPixelTypeID& id)
    : QvPixelType(id | (interlaced ? PIXEL_TYPE_INTERLACED : 0u), 8, 1), m_interlaced(interlaced) {}

QvGrayscale8::~QvGrayscale8() = default;

QvPixelType* QvGrayscale8::Clone() const { return new (std::nothrow) QvGrayscale8(m_interlaced, GetTypeID()); }
