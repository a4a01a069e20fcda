/*
 * Describes the two-byte RGB pixel, a single fixed format without variants.
 */
#include "QvRGB16.h"

QvRGB16::QvRGB16() : QvPixelType(PIXEL_TYPE_RGB16, 16, 2) {}

QvRGB16::~QvRGB16() = default;

QvPixelType* QvRGB16::Clone() const { return new (std::nothrow) QvRGB16(); }
