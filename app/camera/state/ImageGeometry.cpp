/*
 * Converts image sizes, minimum sizes, alignment units and window offsets between pixels and
 * steps, using the step table of the current frame source. Sizes are stored in pixels and divided
 * when read in steps; the other values are stored in steps and multiplied when read in pixels, so
 * their pixel values follow a change of step or source.
 */
#include "state/ImageGeometry.h"

#include <optional>

#include "AppState.h"
#include "CamState.h"
#include "frames/FrameRanges.h"
#include "vb/VbError.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

// The step table entry of the current frame source: 0 width, 1 height.
int32_t& Step(int index) {
  auto& vers = Cam().CamVers;
  // A source outside 0 to 3 falls back to the camera's row instead of indexing past the table.
  const int32_t source = vers.gFrameSource >= 0 && vers.gFrameSource < 4 ? vers.gFrameSource : 0;
  return vers.gaFrameSourceSteps[source][index];
}

// value / step rounded halves to even; nothing when that fails.
std::optional<int32_t> Quotient(int32_t value, int32_t step) {
  if (step == 0) return std::nullopt;
  try {
    // Halves go to the even neighbour: 40 / 16 = 2.5 gives 2, 56 / 16 = 3.5 gives 4.
    return vb::CLng(static_cast<double>(value) / step);
  } catch (const vb::VbError&) {
    return std::nullopt;
  }
}

std::optional<int32_t> Product(int32_t a, int32_t b) {
  try {
    // Multiplying in 64 bits lets the range check see an overflow such as 65536 * 65536.
    return vb::CheckedLong(static_cast<int64_t>(a) * b);
  } catch (const vb::VbError&) {
    return std::nullopt;
  }
}

int32_t AccessSize(int32_t mode, int32_t value, int stepIndex, int32_t& size, int32_t& maximum) {
  int32_t& step = Step(stepIndex);
  // Step is a reference, so the raised value stays in the table and the accessors that store steps
  // use it too.
  if (step < 1) step = 1;
  if (value > 0) {
    if (mode == GEOMETRY_MAXIMUM) {
      maximum = value;
    } else if (mode == GEOMETRY_PIXELS) {
      size = value;
    } else if (auto pixels = Product(value, step)) {
      size = *pixels;
    }
  }
  switch (mode) {
    case GEOMETRY_STEPS:
      return Quotient(size, step).value_or(0);
    case GEOMETRY_PIXELS:
      return size;
    case GEOMETRY_MAXIMUM:
      return maximum;
    default:
      return 0;
  }
}

int32_t AccessInSteps(int32_t mode, int32_t value, int stepIndex, int32_t& stored) {
  const int32_t step = Step(stepIndex);
  if (value > 0) {
    if (mode != GEOMETRY_PIXELS) {
      stored = value;
    } else if (auto steps = Quotient(value, step)) {
      // Pixels that are no multiple of the step are not kept: with step 16, storing 40 keeps 2 and
      // reads back 32.
      stored = *steps;
    }
  }
  if (mode == GEOMETRY_STEPS) return stored;
  if (mode == GEOMETRY_PIXELS) return Product(stored, step).value_or(0);
  return 0;
}

}  // namespace

int32_t AccessImageWidth(int32_t mode, int32_t value) {
  auto& block = Cam().block;
  return AccessSize(mode, value, 0, block.lngImageWidth, block.lngMaxImageWidth);
}

int32_t AccessImageHeight(int32_t mode, int32_t value) {
  auto& block = Cam().block;
  return AccessSize(mode, value, 1, block.lngImageHeight, block.lngMaxImageHeight);
}

int32_t AccessMinImageSize(int32_t mode, int32_t axis, int32_t value) {
  auto& block = Cam().block;
  return axis == 0 ? AccessInSteps(mode, value, 0, block.lngMinImageWidth)
                   : AccessInSteps(mode, value, 1, block.lngMinImageHeight);
}

int32_t AccessImagePar4(int32_t mode, int32_t selector, int32_t value) {
  auto& block = Cam().block;
  if (selector == 0) return AccessInSteps(mode, value, 0, block.lngAlignUnitX);
  if (selector == 2) return AccessInSteps(mode, value, 0, block.lngOffsetAlignUnitX);
  return AccessInSteps(mode, value, 1, block.lngAlignUnitY);
}

int32_t AccessImageOffset(int32_t mode, bool y, int32_t value) {
  double& held = App().gaCamPar(KGRAB::GetCamParSetBase(), y ? CP_FrameTop : CP_FrameLeft);
  int32_t stored = 0;
  try {
    stored = vb::CLng(held);
  } catch (const vb::VbError&) {
    return 0;
  }
  const int axis = y ? 1 : 0;
  if (value > 0) {
    // The held offset is the starting value, so a conversion that fails leaves it in place,
    // rounded to a whole number.
    AccessInSteps(mode, value, axis, stored);
    held = stored;
  }
  return AccessInSteps(mode, 0, axis, stored);
}

int32_t AlignImageWidth(int32_t value, int32_t width) {
  const int32_t unit = AccessImagePar4(GEOMETRY_PIXELS, 2, 0);
  if (unit == 0) throw vb::VbError(vb::VB_ERR_DIVISION_BY_ZERO, "AlignImageWidth: the left-position unit is 0");
  // Adding half a unit rounds to the nearest multiple: with unit 16, 100 gives 96 and 104 gives
  // 112.
  int32_t aligned = vb::IntDiv(value + unit / 2.0, unit) * unit;
  if (width > 0 && static_cast<int64_t>(width) + aligned > AccessImageWidth(GEOMETRY_MAXIMUM, 0)) {
    // With unit 16, maximum 1280 and width 1184, position 104 rounds to 112 and would end at 1296;
    // aligned down to 96 it ends at 1280.
    aligned = vb::IntDiv(value, unit) * unit;
  }
  return aligned < 0 ? 0 : aligned;
}

}  // namespace CamControl
