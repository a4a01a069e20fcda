#pragma once

// The library's registry: a prototype pixel type per identifier, and a
// converter per pair (source identifier, destination identifier). The
// registration units fill it while the library is loaded; afterwards it is only
// read, without a lock (a caller that registers or replaces converters at run
// time does so before other threads convert through the factory). The factory
// owns the prototypes; the converters belong to whoever registered them.

#include <cstdint>

#include "QvExport.h"
#include "QvPixelTypeID.h"

class QvPixelType;
class QvPixelConverter;

class QV_EXPORT QvPixelTypeFactory {
 public:
  QvPixelTypeFactory() = delete;

  // Takes the prototype over on success. QV_RESULT_INVALID_ARGUMENT when the
  // id is registered already (the prototype stays the caller's),
  // QV_RESULT_NOT_ENOUGH_MEMORY when the registry cannot be created.
  static uint32_t RegisterPixelType(const QvPixelTypeID& id, const QvPixelType* prototype);
  // A copy of the prototype registered under the id, owned by the caller;
  // null when the id is not registered.
  static QvPixelType* CreatePixelType(const QvPixelTypeID& id);
  static bool HasPixelType(const QvPixelTypeID& id);

  // QV_RESULT_INVALID_ARGUMENT when the pair is registered already.
  static uint32_t RegisterPixelConverter(const QvPixelTypeID& source, const QvPixelTypeID& destination,
                                         const QvPixelConverter* converter);
  // Under the converter's own source and destination identifiers.
  static uint32_t RegisterPixelConverter(const QvPixelConverter& converter);
  // Registers the converter under its own pair in place of any earlier one,
  // which is stored into previous when given (null when there was none).
  static uint32_t ReplacePixelConverter(const QvPixelConverter& converter, const QvPixelConverter** previous);
  static bool HasConverter(const QvPixelTypeID& source, const QvPixelTypeID& destination);
  // The converter registered under the pair; ask HasConverter first. For a
  // pair that is not registered it gives a converter that converts nothing and
  // answers QV_RESULT_NOT_SUPPORTED.
  static const QvPixelConverter& GetConverter(const QvPixelTypeID& source, const QvPixelTypeID& destination);
};
