/*
 * Loads the geometry, clock and memory defaults of a camera type into the shared CamState and
 * carries the resulting limits into the active parameter set. A table row supplies the type's
 * values; the numbered steps then refine them, and their order matters because later steps read
 * what earlier ones stored. The clock limit and pixel frequency also flow the other way, from the
 * parameter set into the defaults or ahead of them. Optional row values that are empty leave
 * either the value reset in step 1 or the one from an earlier call.
 */
#include "defaults/CameraDefaults.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "AppState.h"
#include "CamState.h"
#include "frames/FrameRanges.h"
#include "params/CamParTable.h"
#include "state/ImageGeometry.h"
#include "vb/VbNumbers.h"

namespace CamControl {

namespace {

// One column of the type table; an empty value leaves the entry as it is.
struct TypeRow {
  int32_t alignUnitX;
  int32_t alignUnitY;
  std::optional<int32_t> offsetAlignUnitX;
  // Given for types 6 and 7 only; the others use the 160 set in step 1.
  std::optional<int32_t> minImageWidth;
  // When empty, the height minimum is not reset: after type 6 has set 2, loading type 3 leaves 2
  // in place. The 10 of step 2 is set only while there is no image width.
  std::optional<int32_t> minImageHeight;
  int32_t maxImageWidth;
  int32_t maxImageHeight;
  int32_t pixelsPerMemUnit;
  int32_t columnUnit;
  int32_t correctionColumnUnit;
  double lineClocks;
  int32_t frameOverheadLines;
  double maxSensorClock;
  double maxSensorClock2;
  // Only type 4 supplies this, so loading another type leaves the third clock as it was.
  std::optional<double> maxSensorClock3;
  double pixelClock;
  double minSensorClock;
  int32_t glintraMaxArea;
  int32_t glintraAreaUnit;
  int32_t setupDialogOffset;
  // When empty, the basis set in step 1 applies.
  std::optional<double> timerBasis;
  std::optional<int32_t> maxBadPixels;
};

// The rows are filled by position, so their order must match the fields of TypeRow; a field added
// or moved there must be added or moved in every row.
TypeRow RowFor(int32_t type, const CamVersRecord& vers) {
  switch (type) {
    case CAMTYPE_KESTRA3:
      // The minimum sensor clock depends on the version: 0.435 from 1.24 on, 5.2224 below.
      return {8,
              2,
              {},
              {},
              {},
              512,
              512,
              8,
              8,
              16,
              34,
              0,
              43.5665454545455,
              43.5665454545455,
              {},
              92.5,
              vers.dblVersion3 >= 1.24 ? 0.435 : 5.2224,
              16384,
              8,
              100,
              {},
              {}};
    case CAMTYPE_KESTRA4:
      // The first value, the width unit, is 32 for the Lt variant and 80 otherwise.
      return {vers.bolLtVariant != 0 ? 32 : 80,
              1,
              {},
              {},
              {},
              1280,
              1024,
              16,
              16,
              16,
              85,
              1,
              91.7,
              91.2,
              90.8,
              100,
              2.21,
              20480,
              16,
              0,
              51.52,
              {}};
    case CAMTYPE_KESTRA5:
      return {16, 4, {}, {}, 8, 512, 512, 16, 16, 16, 34, 4, 87.72, 87.72, {}, 100, 1.76, 16384, 16, 0, 51.52, 128};
    case CAMTYPE_KESTRA6:
      return {16, 2, 96, 128, 2, 1280, 1024, 16, 16, 16, 86, 1, 40, 40, {}, 100, 2.25, 20480, 16, 0, 51.52, {}};
    case CAMTYPE_KESTRA7:
      return {16, 2, 64, 128, {}, 1696, 1710, 16, 16, 16, 86, 1, 86, 86, {}, 100, 2.25, 20480, 16, 0, 51.52, {}};
    default:
      return {80, 1,       {},      {}, {},       1280, 1024,  8,  10, 10, 136,
              1,  70.0417, 70.0417, {}, 90.21294, 2.5,  20480, 10, 0,  {}, {}};
  }
}

// The pixel frequency parameter of the camera type.
CamParIndex PixelFrequencyKey(int32_t type) {
  // Types 4, 6 and 7 share one entry, so a frequency stored in the set for one of them is also
  // used for the other two.
  switch (type) {
    case CAMTYPE_KESTRA3:
      return CP_PixelFreq48XX;
    case CAMTYPE_KESTRA4:
    case CAMTYPE_KESTRA6:
    case CAMTYPE_KESTRA7:
      return CP_PixelFreqKestra4;
    case CAMTYPE_KESTRA5:
      return CP_PixelFreqKestra5;
    default:
      return CP_PixelFreq755X;
  }
}

// The dividend is a double so that a product of height and width need not fit 32 bits; the
// quotient is rounded to a 32-bit value.
int32_t RoundedQuotient(double dividend, int32_t divisor) { return vb::CLng(dividend / divisor); }

}  // namespace

void SetDefaultCamPar(int16_t t) {
  auto& cam = Cam();
  auto& par = App().gaCamPar;
  const int16_t base = KGRAB::GetCamParSetBase();

  // 1. Values every type starts from.
  cam.gMemInfoFieldUnits = 0;
  // These values are reset on each call because some rows leave them open; otherwise the previous
  // type's timer basis, minimum width or dead-pixel limit would carry over.
  cam.gdblTimerBasis = 49.91319444;
  AccessMinImageSize(GEOMETRY_STEPS, 0, 160);
  cam.glngMaxBadPixels = 256;

  // 2. The first geometry, while none is set.
  if (AccessImageWidth(GEOMETRY_PIXELS, 0) == 0) {
    AccessImageWidth(GEOMETRY_PIXELS, 1280);
    AccessImageHeight(GEOMETRY_PIXELS, 1024);
    AccessMinImageSize(GEOMETRY_STEPS, 1, 10);
    AccessImageHeight(GEOMETRY_MAXIMUM, 1024);
    AccessImageWidth(GEOMETRY_MAXIMUM, 1280);
    cam.glngGlintraMaxArea = 20480;
    cam.glngGlintraAreaUnit = 10;
  }

  // 3. The type's row.
  const TypeRow row = RowFor(t, cam.CamVers);
  AccessImagePar4(GEOMETRY_STEPS, 0, row.alignUnitX);
  AccessImagePar4(GEOMETRY_STEPS, 1, row.alignUnitY);
  if (row.offsetAlignUnitX) AccessImagePar4(GEOMETRY_STEPS, 2, *row.offsetAlignUnitX);
  if (row.minImageWidth) AccessMinImageSize(GEOMETRY_STEPS, 0, *row.minImageWidth);
  if (row.minImageHeight) AccessMinImageSize(GEOMETRY_STEPS, 1, *row.minImageHeight);
  AccessImageWidth(GEOMETRY_MAXIMUM, row.maxImageWidth);
  AccessImageHeight(GEOMETRY_MAXIMUM, row.maxImageHeight);
  cam.gPixelsPerMemUnit = row.pixelsPerMemUnit;
  cam.glngColumnUnit = row.columnUnit;
  cam.glngCorrectionColumnUnit = row.correctionColumnUnit;
  cam.gdblLineClocks = row.lineClocks;
  cam.glngFrameOverheadLines = row.frameOverheadLines;
  cam.gdblMaxSensorClock = row.maxSensorClock;
  cam.gdblMaxSensorClock2 = row.maxSensorClock2;
  if (row.maxSensorClock3) cam.gdblMaxSensorClock3 = *row.maxSensorClock3;
  cam.gdblPixelClock = row.pixelClock;
  cam.gdblMinSensorClock = row.minSensorClock;
  cam.glngGlintraMaxArea = row.glintraMaxArea;
  cam.glngGlintraAreaUnit = row.glintraAreaUnit;
  cam.glngSetupDialogOffset = row.setupDialogOffset;
  if (row.timerBasis) cam.gdblTimerBasis = *row.timerBasis;
  if (row.maxBadPixels) cam.glngMaxBadPixels = *row.maxBadPixels;

  // 4. The pixel frequency of the parameter set.
  const CamParIndex key = PixelFrequencyKey(t);
  // A frequency already in the set wins over the type's default; only 0 is filled in. The entry
  // then becomes the active pixel frequency.
  if (par(base, key) == 0) par(base, key) = cam.gdblPixelClock;
  par(base, CP_ActPixelFreq) = par(base, key);

  // 5. The clock limit of the parameter set (types 3 to 5).
  if (t == CAMTYPE_KESTRA3 || t == CAMTYPE_KESTRA4 || t == CAMTYPE_KESTRA5) {
    const CamParIndex limitKey = t == CAMTYPE_KESTRA3   ? CP_MaxSensorFreqKestra3
                                 : t == CAMTYPE_KESTRA4 ? CP_MaxSensorFreqKestra4
                                                        : CP_MaxSensorFreqKestra5;
    const double limit = par(base, limitKey);
    // A limit of 10 or less is ignored, and the set can only lower the first clock, not raise it.
    // For type 4, a limit of 80 is below 91.7, so all three clocks become 80; a limit of 95
    // changes nothing.
    if (limit > 10 && limit < cam.gdblMaxSensorClock) {
      cam.gdblMaxSensorClock = limit;
      if (t == CAMTYPE_KESTRA4) cam.gdblMaxSensorClock2 = cam.gdblMaxSensorClock3 = cam.gdblMaxSensorClock;
      if (t == CAMTYPE_KESTRA5) cam.gdblMaxSensorClock2 = cam.gdblMaxSensorClock;
    }
    // Stands outside the test above, yet is harmless without a limit because type 3's row gives
    // both clocks the same value.
    if (t == CAMTYPE_KESTRA3) cam.gdblMaxSensorClock2 = cam.gdblMaxSensorClock;
  }

  // 6. The memory information field of newer firmware.
  const double version3 = cam.CamVers.dblVersion3;
  // Read after step 3, so these are the new type's maxima; steps 9 and 12 use them too.
  const int32_t maxWidth = AccessImageWidth(GEOMETRY_MAXIMUM, 0);
  const int32_t maxHeight = AccessImageHeight(GEOMETRY_MAXIMUM, 0);
  if ((t == CAMTYPE_KESTRA4 && version3 >= 2.31) || (t == CAMTYPE_KESTRA5 && version3 >= 1.36) ||
      t == CAMTYPE_KESTRA6 || t == CAMTYPE_KESTRA7) {
    cam.CamVers.bolIdentifyStart = vb::VB_FALSE;
    // Type 7 counts its full frame, 1710 x 1696 / 16 = 181260 units. The others use a fixed
    // 1310720 / 16 = 81920, including type 5, whose own 512 x 512 frame is only 16384 units.
    cam.gMemInfoFieldUnits = t == CAMTYPE_KESTRA7
                                 ? RoundedQuotient(static_cast<double>(maxHeight) * maxWidth, cam.gPixelsPerMemUnit)
                                 : RoundedQuotient(1310720.0, cam.gPixelsPerMemUnit);
  }

  // 7. The left-position unit follows the column unit, except on types 6
  // and 7 (the type stored in the record counts here).
  if (cam.CamVers.CameraType != CAMTYPE_KESTRA6 && cam.CamVers.CameraType != CAMTYPE_KESTRA7) {
    AccessImagePar4(GEOMETRY_STEPS, 2, cam.glngColumnUnit);
  }

  // 8. and 9. Reference sizes and the full frame in memory units.
  const int32_t unit = cam.gPixelsPerMemUnit;
  // Dividing before multiplying keeps the products within 32 bits: 536870912 x 8 would overflow,
  // while 536870912 / 16 x 8 is 268435456. The rows use units of 8 and 16, so the divisions are
  // exact.
  cam.gMemUnits128M = (134217728 / unit) * 8;
  cam.gMemUnits256M = (268435456 / unit) * 8;
  cam.gDefaultMemoryUnits = (536870912 / unit) * 8;
  cam.gdblMemUnits1G = 2.0 * cam.gDefaultMemoryUnits;
  // Held as a double because a unit of 8 gives 2147483648, one more than a signed 32-bit integer
  // can hold.
  cam.gdblMemUnits2G = 2.0 * cam.gdblMemUnits1G;
  cam.gFullFrameUnits = RoundedQuotient(static_cast<double>(maxHeight) * maxWidth, unit);
  cam.gMemoryUnitBytes = unit;
  cam.gMemSize2GB = static_cast<int32_t>((int64_t{1} << 31) / unit);
  // The cap matters only for units of 1 or 2; a unit of 8 gives 536870912.
  cam.gMemSize4GB = static_cast<int32_t>(std::min<int64_t>((int64_t{1} << 32) / unit, INT32_MAX));
  cam.gMemSize8GB = 8589934592.0 / unit;

  // 10. The minimum width as a multiple of the width unit.
  const int32_t alignX = AccessImagePar4(GEOMETRY_STEPS, 0, 0);
  // Guards the division below, which rounds the minimum down to a multiple of the width unit.
  if (alignX != 0) {
    AccessMinImageSize(GEOMETRY_STEPS, 0, (AccessMinImageSize(GEOMETRY_STEPS, 0, 0) / alignX) * alignX);
  }

  // 11. and 12. The dead-pixel count and the parameter set's limits.
  if (cam.glngBadPixelCount > cam.glngMaxBadPixels) cam.glngBadPixelCount = cam.glngMaxBadPixels;
  // Follows step 10 so that the parameter set receives the aligned minimum width.
  par(base, CP_MinLineLen) = AccessMinImageSize(GEOMETRY_STEPS, 0, 0);
  par(base, CP_MinNumLin) = AccessMinImageSize(GEOMETRY_STEPS, 1, 0);
  par(base, CP_MaxLineLen) = maxWidth;
  par(base, CP_MaxNumLin) = maxHeight;
}

}  // namespace CamControl
