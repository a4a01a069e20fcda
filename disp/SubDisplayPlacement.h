#pragma once

// The arithmetic that places an image in its sub-display: the zoom of the
// zoom mode, the centring offsets, the part of the image that falls into the
// sub-display and where it goes on the screen. Used for every draw and every
// redraw. A pure function; the caller stores what it returns in the record.
//
// Sizes of 0 and zooms that are not finite or not above 0 (ZoomIn and
// ZoomOut have no limits) place nothing; offsets and coordinates saturate at
// the 32-bit range instead of overflowing.

#include <cstdint>

#include "DisplayRect.h"

struct PlacementInput {
  DisplayRect subDisplay;  // the sub-display's rectangle, screen coordinates
  uint32_t imageWidth = 0;
  uint32_t imageHeight = 0;
  uint32_t zoomMode = 0;     // 0 fit, 1 ratio, 2 full resolution
  double zoomRatio = 1.0;    // the stored ratio (mode 1)
  int32_t xOffset = 0;
  int32_t yOffset = 0;
  bool center = false;       // recenter request or centre lock
};

struct PlacementResult {
  bool zoomKnown = false;    // the zoom below was computed (sizes not 0)
  double zoom = 0.0;
  bool offsetsSet = false;   // the offsets below replace the record's
  int32_t xOffset = 0;
  int32_t yOffset = 0;
  DisplayRect source;        // image pixels
  DisplayRect destination;   // screen coordinates
  bool drawable = false;     // false: nothing to display
};

PlacementResult PlaceImage(const PlacementInput& input);

// The value truncated toward zero and held within the 32-bit signed range;
// NaN gives 0.
int32_t SaturateToInt32(double value);
