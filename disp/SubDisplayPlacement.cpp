/*
 * PlaceImage works from the zoom to the offsets, lays the whole image on the screen, clips it to
 * the sub-display and maps the clipped part back to image pixels. An early return leaves
 * `drawable` false, and zoomKnown and offsetsSet tell the caller which values it may store.
 */
#include "SubDisplayPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

int32_t SaturateToInt32(double value) {
  // NaN would pass both range tests below and reach the cast, whose result is then undefined.
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<int32_t>::min();
  constexpr double kHigh = std::numeric_limits<int32_t>::max();
  if (value <= kLow) return std::numeric_limits<int32_t>::min();
  if (value >= kHigh) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::trunc(value));
}

PlacementResult PlaceImage(const PlacementInput& in) {
  PlacementResult out;
  const DisplayRect& s = in.subDisplay;
  // Step 1: the sub-display and the whole image.
  DisplayRect d = s;
  // Sizes above the signed range are capped, as they would turn negative in the rectangle.
  const DisplayRect r{0, 0, static_cast<int32_t>(std::min<uint32_t>(in.imageWidth, 0x7FFFFFFF)),
                      static_cast<int32_t>(std::min<uint32_t>(in.imageHeight, 0x7FFFFFFF))};
  out.destination = d;
  out.source = r;
  const int64_t sw = s.Width();
  const int64_t sh = s.Height();
  if (sw <= 0 || sh <= 0 || r.right == 0 || r.bottom == 0) return out;

  // Step 3: the zoom.
  double zoom = in.zoomRatio;
  if (in.zoomMode == 0) {
    // The tighter side decides: 2000 x 1000 in 500 x 500 gives ratios 4 and 2, so the zoom is 0.25
    // and the image covers 500 x 250.
    zoom = 1.0 / std::max(static_cast<double>(r.right) / static_cast<double>(sw),
                          static_cast<double>(r.bottom) / static_cast<double>(sh));
  } else if (in.zoomMode == 2) {
    zoom = 1.0;
  }
  out.zoomKnown = true;
  out.zoom = zoom;
  if (!std::isfinite(zoom) || !(zoom > 0.0)) return out;

  // Step 4: centring.
  int32_t xOffset = in.xOffset;
  int32_t yOffset = in.yOffset;
  if (in.center) {
    // An image larger than the sub-display gets a negative offset: 1000 pixels at zoom 1 in a
    // width of 500 give -250.
    xOffset = SaturateToInt32((static_cast<double>(d.Width()) - r.Width() * zoom) * 0.5);
    yOffset = SaturateToInt32((static_cast<double>(d.Height()) - r.Height() * zoom) * 0.5);
    out.offsetsSet = true;
    out.xOffset = xOffset;
    out.yOffset = yOffset;
  }

  // Step 5: the image on the screen.
  const double x0 = static_cast<double>(xOffset) + s.left;
  const double y0 = static_cast<double>(yOffset) + s.top;
  const DisplayRect image{SaturateToInt32(x0 + zoom * r.left), SaturateToInt32(y0 + zoom * r.top),
                          SaturateToInt32(x0 + zoom * r.right), SaturateToInt32(y0 + zoom * r.bottom)};

  // Step 6: the part of the sub-display it covers.
  DisplayRect visible{std::max(d.left, image.left), std::max(d.top, image.top), std::min(d.right, image.right),
                      std::min(d.bottom, image.bottom)};
  // No overlap becomes an all-zero rectangle, which step 8 recognises as nothing to display.
  if (visible.left >= visible.right || visible.top >= visible.bottom) visible = DisplayRect{};
  // For the offset of -250 with the sub-display at 0, the image spans -250 to 750, the visible
  // part is 0 to 500 and the source below becomes 250 to 750.
  d = visible;

  // Step 7: the part of the image that falls there.
  const DisplayRect source{SaturateToInt32((d.left - x0) / zoom), SaturateToInt32((d.top - y0) / zoom),
                           SaturateToInt32((d.right - x0) / zoom), SaturateToInt32((d.bottom - y0) / zoom)};
  out.destination = d;
  out.source = source;
  // Step 8.
  out.drawable = !(source.IsAllZero() || d.IsAllZero());
  return out;
}
