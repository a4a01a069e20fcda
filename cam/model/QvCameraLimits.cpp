/*
 * Copies a camera's limits and edits its pixel type list. The copy constructor hands its work to
 * the assignment operator, so one list of fields serves both ways of copying. Assignment takes
 * over the plain fields one by one and rebuilds the pixel type list by emptying it and appending
 * the source's entries in turn.
 */
#include "QvCameraLimits.h"

QvCameraLimits::QvCameraLimits() = default;

QvCameraLimits::QvCameraLimits(const QvCameraLimits& other) { *this = other; }

QvCameraLimits::~QvCameraLimits() = default;

// The fields are listed by hand. A field added to the class must be added here too, or an assigned
// object silently keeps its old value and a copied one its default.
QvCameraLimits& QvCameraLimits::operator=(const QvCameraLimits& other) {
  // Needed because ClearPixelTypes below would empty the source's list as well before the loop
  // could read it.
  if (this == &other) return *this;
  mLineScanSupported = other.mLineScanSupported;
  mAreaScanSupported = other.mAreaScanSupported;
  mMinSizeX = other.mMinSizeX;
  mMaxSizeX = other.mMaxSizeX;
  mMinSizeY = other.mMinSizeY;
  mMaxSizeY = other.mMaxSizeY;
  mMinOffsetX = other.mMinOffsetX;
  mMaxOffsetX = other.mMaxOffsetX;
  mMinOffsetY = other.mMinOffsetY;
  mMaxOffsetY = other.mMaxOffsetY;
  mMinBinningX = other.mMinBinningX;
  mMaxBinningX = other.mMaxBinningX;
  mMinBinningY = other.mMinBinningY;
  mMaxBinningY = other.mMaxBinningY;
  mMinDecimationX = other.mMinDecimationX;
  mMaxDecimationX = other.mMaxDecimationX;
  mMinDecimationY = other.mMinDecimationY;
  mMaxDecimationY = other.mMaxDecimationY;
  ClearPixelTypes();
  for (const PixelTypeInfo& info : other.mPixelTypes) mPixelTypes.push_back(info);
  mMinTapQuantity = other.mMinTapQuantity;
  mMaxTapQuantity = other.mMaxTapQuantity;
  mMinBlackLevel = other.mMinBlackLevel;
  mMaxBlackLevel = other.mMaxBlackLevel;
  mGainCount = other.mGainCount;
  mMinGain = other.mMinGain;
  mMaxGain = other.mMaxGain;
  mMinOffset = other.mMinOffset;
  mMaxOffset = other.mMaxOffset;
  mMinDigitalShift = other.mMinDigitalShift;
  mMaxDigitalShift = other.mMaxDigitalShift;
  // An array cannot be assigned as a whole; the bound 5 must match the size declared in the class.
  for (int i = 0; i < 5; ++i) mSynchronizationModes[i] = other.mSynchronizationModes[i];
  mMinExposureTime = other.mMinExposureTime;
  mMaxExposureTime = other.mMaxExposureTime;
  mMinFrameRate = other.mMinFrameRate;
  mMaxFrameRate = other.mMaxFrameRate;
  mTestPatternCount = other.mTestPatternCount;
  mImageFlipSupported = other.mImageFlipSupported;
  mGrabberPageEnabled = other.mGrabberPageEnabled;
  mImagePageEnabled = other.mImagePageEnabled;
  mInputOutputPagesEnabled = other.mInputOutputPagesEnabled;
  return *this;
}

void QvCameraLimits::AddPixelTypeInfo(const std::string& label, uint32_t pixelType, uint8_t tapQuantity) {
  mPixelTypes.push_back(PixelTypeInfo{label, pixelType, tapQuantity});
}

void QvCameraLimits::ClearPixelTypes() { mPixelTypes.clear(); }
