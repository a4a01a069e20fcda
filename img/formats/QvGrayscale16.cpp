/*
 * Describes 16-bit grey in two-byte words; the interlaced flag selects the identifier and is all
 * Clone needs.
 */
#include "QvGrayscale16.h"

QvGrayscale16::QvGrayscale16(bool interlaced)
    : QvPixelType(PIXEL_TYPE_GRAYSCALE16 | (interlaced ? PIXEL_TYPE_INTERLACED : 0u), 16, 2),
      m_interlaced(interlaced) {}

QvGrayscale16::~QvGrayscale16() = default;

QvPixelType* QvGrayscale16::Clone() const { return new (std::nothrow) QvGrayscale16(m_interlaced); }
