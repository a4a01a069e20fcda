#include "QvDefaultFilters.h"

#include "QvRGBFilter.h"

const QvRGBFilter& QvDefaultFilter8() {
  static const QvRGBFilter filter(8);
  return filter;
}

const QvRGBFilter& QvDefaultFilter16() {
  static const QvRGBFilter filter(16);
  return filter;
}

namespace {
// Builds both filters at load, so that no conversion pays for them.
[[maybe_unused]] const bool filtersBuilt = (QvDefaultFilter8(), QvDefaultFilter16(), true);
}  // namespace
