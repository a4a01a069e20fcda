/*
 * Makes the shared limits object of the Camera Link camera types: fixed numeric ranges and a pixel
 * type list computed from label texts. The first call of CameraLinkLimits runs Build, which passes
 * each entry of kLabels through ParsePixelTypeLabel and adds the id and tap count found. The
 * wording of a label is therefore data as well as display text: a changed word can change the id
 * it is listed with.
 */
#include "CameraLinkLimits.h"

#include "QvPixelTypeID.h"

namespace qv::cam {

namespace {

// In list order: grey 8, 10, 12, 14 and 16, Bayer 8, 10 and 12, RGB.
const char* const kLabels[] = {
    "Grayscale 8, 1 tap",
    "Grayscale 8, 2 taps",
    "Grayscale 8, 1 tap, Interlaced",
    "Grayscale 8, 2 taps, Interlaced",
    "Grayscale 8, 2 taps, Dual Output Left Right",
    "Grayscale 8, 2 taps, Dual Output Left Right Inverted",
    "Grayscale 8, 2 taps, Dual Output Left Inverted Right",
    "Grayscale 8, 2 taps, Dual Output Left Inverted Right Inverted",
    "Grayscale 10, 1 tap",
    "Grayscale 10, 2 taps",
    "Grayscale 10, 1 tap, Interlaced",
    "Grayscale 10, 2 taps, Interlaced",
    "Grayscale 10 Normalized, 1 tap",
    "Grayscale 10 Normalized, 2 taps",
    "Packed Grayscale 10, 1 taps",
    "Packed Grayscale 10, 2 taps",
    "Packed Grayscale 10, 2 taps, Dual Output Left Right",
    "Packed Grayscale 10, 2 taps, Dual Output Left Right Inverted",
    "Packed Grayscale 10, 2 taps, Dual Output Left Inverted Right",
    "Packed Grayscale 10, 2 taps, Dual Output Left Inverted Right Inverted",
    "Grayscale 12, 1 tap",
    "Grayscale 12, 2 taps",
    "Grayscale 12, 1 tap, Interlaced",
    "Grayscale 12, 2 taps, Interlaced",
    "Grayscale 12 Normalized, 1 tap",
    "Grayscale 12 Normalized, 2 taps",
    "Packed Grayscale 12, 1 taps",
    "Packed Grayscale 12, 2 taps",
    "Packed Grayscale 12, 2 taps, Dual Output Left Right",
    "Packed Grayscale 12, 2 taps, Dual Output Left Right Inverted",
    "Packed Grayscale 12, 2 taps, Dual Output Left Inverted Right",
    "Packed Grayscale 12, 2 taps, Dual Output Left Inverted Right Inverted",
    "Grayscale 14, 1 tap",
    "Grayscale 14, 1 tap, Interlaced",
    "Grayscale 14 Normalized, 1 tap",
    "Grayscale 16, 1 tap",
    "Grayscale 16, 1 tap, Interlaced",
    "Bayer GRBG 8 bits, 1 tap",
    "Bayer GRBG 8 bits, 2 tap",
    "Bayer RGGB 8 bits, 1 tap",
    "Bayer RGGB 8 bits, 2 tap",
    "Bayer GRBG 8 bits, 2 tap, Dual Output Left Right",
    "Bayer GRBG 8 bits, 2 tap, Dual Output Left Inverted Right",
    "Bayer GRBG 8 bits, 2 tap, Dual Output Left Right Inverted",
    "Bayer GRBG 8 bits, 2 tap, Dual Output Left Inverted Right Inverted",
    "Bayer RGGB 8 bits, 2 tap, Dual Output Left Right",
    "Bayer RGGB 8 bits, 2 tap, Dual Output Left Inverted Right",
    "Bayer RGGB 8 bits, 2 tap, Dual Output Left Right Inverted",
    "Bayer RGGB 8 bits, 2 tap, Dual Output Left Inverted Right Inverted",
    "Bayer GRBG 10, 1 tap",
    "Bayer GRBG 10, 2 tap",
    "Bayer GRBG 10 Normalized, 1 tap",
    "Bayer GRBG 10 Normalized, 2 tap",
    "Packed Bayer GRBG 10, 2 taps, Dual Output Left Right",
    "Packed Bayer GRBG 10, 2 taps, Dual Output Left Inverted Right",
    "Packed Bayer GRBG 10, 2 taps, Dual Output Left Right Inverted",
    "Packed Bayer GRBG 10, 2 taps, Dual Output Left Inverted Right Inverted",
    "Bayer RGGB 10, 1 tap",
    "Bayer RGGB 10, 2 tap",
    "Bayer RGGB 10 Normalized, 1 tap",
    "Bayer RGGB 10 Normalized, 2 tap",
    "Packed Bayer RGGB 10, 2 taps, Dual Output Left Right",
    "Packed Bayer RGGB 10, 2 taps, Dual Output Left Inverted Right",
    "Packed Bayer RGGB 10, 2 taps, Dual Output Left Right Inverted",
    "Packed Bayer RGGB 10, 2 taps, Dual Output Left Inverted Right Inverted",
    "Bayer GRBG 12, 1 tap",
    "Bayer GRBG 12, 2 tap",
    "Bayer GRBG 12 Normalized, 1 tap",
    "Bayer GRBG 12 Normalized, 2 tap",
    "Packed Bayer GRBG 12, 2 taps, Dual Output Left Right",
    "Bayer RGGB 12, 1 tap",
    "Bayer RGGB 12, 2 tap",
    "Bayer RGGB 12 Normalized, 1 tap",
    "Bayer RGGB 12 Normalized, 2 tap",
    "RGB 24, 1 tap",
    "RGB 24, 2 tap",
};

// A text to look for in a label and the bits it stands for: a whole format id in kFormats, a
// modifier to be or-ed into such an id in kArrangements.
struct Format {
  const char* name;
  uint32_t id;
};

// Longer names first where one begins another.
const Format kFormats[] = {
    {"Grayscale 10", PIXEL_TYPE_GRAYSCALE10.GetValue()},      {"Grayscale 12", PIXEL_TYPE_GRAYSCALE12.GetValue()},
    {"Grayscale 14", PIXEL_TYPE_GRAYSCALE14.GetValue()},      {"Grayscale 16", PIXEL_TYPE_GRAYSCALE16.GetValue()},
    {"Grayscale 8", PIXEL_TYPE_GRAYSCALE8.GetValue()},        {"Bayer GRBG 8 bits", PIXEL_TYPE_BAYER_GRBG8.GetValue()},
    {"Bayer GRBG 10", PIXEL_TYPE_BAYER_GRBG10.GetValue()},    {"Bayer GRBG 12", PIXEL_TYPE_BAYER_GRBG12.GetValue()},
    {"Bayer RGGB 8 bits", PIXEL_TYPE_BAYER_RGGB8.GetValue()}, {"Bayer RGGB 10", PIXEL_TYPE_BAYER_RGGB10.GetValue()},
    {"Bayer RGGB 12", PIXEL_TYPE_BAYER_RGGB12.GetValue()},
};

// The order matters, because the first match wins and the second text is the beginning of the
// first, as the fourth is of the third. With "Dual Output Left Right" ahead, a "Left Right
// Inverted" label would lose its inversion.
const Format kArrangements[] = {
    {"Dual Output Left Inverted Right Inverted", PIXEL_TYPE_DUAL_LEFT_INVERTED_RIGHT_INVERTED},
    {"Dual Output Left Inverted Right", PIXEL_TYPE_DUAL_LEFT_INVERTED_RIGHT},
    {"Dual Output Left Right Inverted", PIXEL_TYPE_DUAL_LEFT_RIGHT_INVERTED},
    {"Dual Output Left Right", PIXEL_TYPE_DUAL_LEFT_RIGHT},
};

// Matches anywhere in the label and minds upper and lower case, so the table texts must be spelt
// as in kLabels.
bool Has(const std::string& label, const char* part) { return label.find(part) != std::string::npos; }

QvCameraLimits Build() {
  QvCameraLimits l;
  l.mLineScanSupported = true;
  l.mAreaScanSupported = true;
  l.mMinSizeX = 1;
  l.mMaxSizeX = 16383;
  l.mMinSizeY = 1;
  l.mMaxSizeY = 16383;
  l.mMinOffsetX = 0;
  l.mMaxOffsetX = 16383;
  l.mMinOffsetY = 0;
  l.mMaxOffsetY = 16383;
  l.mMinDecimationX = 1;
  l.mMaxDecimationX = 16;
  l.mMinDecimationY = 1;
  l.mMaxDecimationY = 16;
  l.mMinTapQuantity = 1;
  l.mMaxTapQuantity = 4;
  // By reference, so that the loop writes into the array and not into copies.
  for (bool& mode : l.mSynchronizationModes) mode = true;
  l.mMinExposureTime = 1;
  l.mMaxExposureTime = 3600000;
  l.mMinFrameRate = 0.0001;
  l.mMaxFrameRate = 1000000.0;
  // Emptied first, so that the list starts with the labels added below.
  l.ClearPixelTypes();
  for (const char* label : kLabels) {
    uint32_t id = 0;
    uint8_t taps = 0;
    // A label that names no format is left out without an error, so a misspelt new entry shows
    // only by its absence from the list.
    if (ParsePixelTypeLabel(label, id, taps)) l.AddPixelTypeInfo(label, id, taps);
  }
  return l;
}

}  // namespace

// Adds up the id from the parts of the label. "Packed Grayscale 10, 2 taps, Dual Output Left
// Right" finds "Grayscale 10", then ors in PIXEL_TYPE_PACKED and PIXEL_TYPE_DUAL_LEFT_RIGHT, and
// gives 2 taps. The outputs are written only at the end, so false leaves both as they were.
bool ParsePixelTypeLabel(const std::string& label, uint32_t& pixelType, uint8_t& taps) {
  uint32_t id = 0;
  // RGB 24 has no entry in kFormats and is packed without saying so in its label; the other
  // modifiers are not looked for.
  if (Has(label, "RGB 24")) {
    id = PIXEL_TYPE_RGB24 | PIXEL_TYPE_PACKED;
  } else {
    for (const Format& f : kFormats) {
      if (Has(label, f.name)) {
        id = f.id;
        break;
      }
    }
    // Here 0 means that no name matched, so an entry of kFormats needs an id other than 0.
    if (id == 0) return false;
    if (Has(label, "Normalized")) id |= PIXEL_TYPE_NORMALIZED;
    // With position 0, rfind can match only at the very start of the label.
    if (label.rfind("Packed", 0) == 0) id |= PIXEL_TYPE_PACKED;
    if (Has(label, "Interlaced")) id |= PIXEL_TYPE_INTERLACED;
    for (const Format& a : kArrangements) {
      if (Has(label, a.name)) {
        id |= a.id;
        break;
      }
    }
  }
  // "2 tap" is also found in "2 taps", so both spellings count. "Grayscale 12, 1 tap" holds "2, 1
  // tap", which does not match, and gives 1, as does a label without a tap count.
  taps = Has(label, "2 tap") ? 2 : 1;
  pixelType = id;
  return true;
}

const QvCameraLimits& CameraLinkLimits() {
  // A function-local static is built once, even when several threads make the first call together.
  static const QvCameraLimits limits = Build();
  return limits;
}

}  // namespace qv::cam
