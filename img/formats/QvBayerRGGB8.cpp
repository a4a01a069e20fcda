/*
 * Describes one-byte RGGB samples; the id is used as given, without adding bits.
 */
#include "QvBayerRGGB8.h"

QvBayerRGGB8::QvBayerRGGB8(const QvPixelTypeID& id) : QvPixelType(id, 8, 1) {}

QvBayerRGGB8::~QvBayerRGGB8() = default;

QvPixelType* QvBayerRGGB8::Clone() const { return new (std::nothrow) QvBayerRGGB8(GetTypeID()); }
