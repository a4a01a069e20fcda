/*
 * Describes 14-bit grey in two-byte words; the normalized and interlaced flags each add an
 * independent identifier bit, and Clone passes both on.
 */
#include "QvGrayscale14.h"

QvGrayscale14::QvGrayscale14(bool normalized, bool interlaced)
    : QvPixelType(PIXEL_TYPE_GRAYSCALE14 | (normalized ? PIXEL_TYPE_NORMALIZED : 0u) |
                      (interlaced ? PIXEL_TYPE_INTERLACED : 0u),
                  14, 2),
      m_normalized(normalized),
      m_interlaced(interlaced) {}

QvGrayscale14::~QvGrayscale14() = default;

QvPixelType* QvGrayscale14::Clone() const { return new (std::nothrow) QvGrayscale14(m_normalized, m_interlaced); }
