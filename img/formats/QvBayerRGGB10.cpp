/*
 * Describes 10-bit RGGB samples in two-byte words, under whatever identifier the caller supplies.
 */
#include "QvBayerRGGB10.h"

QvBayerRGGB10::QvBayerRGGB10(const QvPixelTypeID& id) : QvPixelType(id, 10, 2) {}

QvBayerRGGB10::~QvBayerRGGB10() = default;

QvPixelType* QvBayerRGGB10::Clone() const { return new (std::nothrow) QvBayerRGGB10(GetTypeID()); }
