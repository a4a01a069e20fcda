#pragma once

#include <cstdint>

// The image geometry of the connected camera, kept in CamValueBlock and
// reached only through these accessors, which convert between pixels and
// the geometry steps of the current frame source (CamVers.gaFrameSourceSteps
// of CamVers.gFrameSource) at every call. A value of 0 or less reads; a step
// that fails (a quotient by a step of 0, or beyond 32 bits) stores nothing,
// and a result that cannot be computed is 0. User-interface thread only.
namespace CamControl {

enum GeometryMode : int32_t {
  GEOMETRY_STEPS = 0,    // the value is in steps
  GEOMETRY_PIXELS = 1,   // the value is in pixels
  GEOMETRY_MAXIMUM = 2,  // width and height only: the sensor's maximum
};

// lngImageWidth (mode 0 steps, 1 pixels) or lngMaxImageWidth (mode 2); a
// width step below 1 is raised to 1 first. Mode 0 reads the width divided by
// the step, rounded halves to even; other modes read 0.
int32_t AccessImageWidth(int32_t mode, int32_t value);
// The same for the height with the height step.
int32_t AccessImageHeight(int32_t mode, int32_t value);
// lngMinImageWidth (axis 0, width step) or lngMinImageHeight (other axes,
// height step), stored in steps: mode 1 stores pixels divided by the step
// (halves to even) and reads stored times step; mode 0 stores and reads
// steps; other modes store steps and read 0.
int32_t AccessMinImageSize(int32_t mode, int32_t axis, int32_t value);
// lngAlignUnitX (selector 0), lngOffsetAlignUnitX (selector 2, width step)
// or lngAlignUnitY (other selectors, height step), as AccessMinImageSize.
int32_t AccessImagePar4(int32_t mode, int32_t selector, int32_t value);

// The X offset (`y` False) or Y offset (`y` True) of the image window as the
// active parameter set holds it (CP_FrameLeft, CP_FrameTop): mode 0 as held,
// mode 1 times the axis step (pixels); a value above 0 is stored first (mode
// 1 divided by the step, halves to even). Other modes read 0.
int32_t AccessImageOffset(int32_t mode, bool y, int32_t value);

// A left position of the image window, in pixels, rounded to the nearest
// multiple of the left-position unit; aligned downwards instead when a
// window of `width` (> 0) would then pass the maximum width; never negative.
// A left-position unit of 0 raises VbError 11 to the caller.
int32_t AlignImageWidth(int32_t value, int32_t width);

}  // namespace CamControl
