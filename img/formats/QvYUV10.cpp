/*
 * Describes 4:2:2 YUV with 10-bit samples. Two pixels share four words, 8 bytes, hence 4 bytes but
 * only 20 significant bits per pixel.
 */
#include "QvYUV10.h"

QvYUV10::QvYUV10(bool interlaced, bool normalized)
    : QvPixelType(
          PIXEL_TYPE_YUV10 | (interlaced ? PIXEL_TYPE_INTERLACED : 0u) | (normalized ? PIXEL_TYPE_NORMALIZED : 0u), 20,
          4),
      m_interlaced(interlaced),
      m_normalized(normalized) {}

QvYUV10::~QvYUV10() = default;

QvPixelType* QvYUV10::Clone() const { return new (std::nothrow) QvYUV10(m_interlaced, m_normalized); }
