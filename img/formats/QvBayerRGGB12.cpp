/*
 * Describes 12-bit RGGB samples in two-byte words; the caller's identifier is taken unchanged.
 */
#include "QvBayerRGGB12.h"

QvBayerRGGB12::QvBayerRGGB12(const QvPixelTypeID& id) : QvPixelType(id, 12, 2) {}

QvBayerRGGB12::~QvBayerRGGB12() = default;

QvPixelType* QvBayerRGGB12::Clone() const { return new (std::nothrow) QvBayerRGGB12(GetTypeID()); }
