/*
 * Describes a one-byte bitmap pixel; with no variants, copies need no arguments.
 */
#include "QvBitmap8.h"

QvBitmap8::QvBitmap8() : QvPixelType(PIXEL_TYPE_BITMAP8, 8, 1) {}

QvBitmap8::~QvBitmap8() = default;

QvPixelType* QvBitmap8::Clone() const { return new (std::nothrow) QvBitmap8(); }
