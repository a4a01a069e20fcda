#pragma once

// What a camera type supports: the range of every image and acquisition
// setting, its pixel types with a label each, its image types and
// synchronization modes, image flip, and which pages of the configuration
// dialog it shows. A plain value class with public fields; copies are deep.
// No lock: one object is filled once and then only read or copied.

#include <cstdint>
#include <string>
#include <vector>

#include "QvExport.h"

class QV_EXPORT QvCameraLimits {
 public:
  // One supported pixel type: the label shown to the operator, the pixel type
  // id and the tap quantity it goes with.
  struct PixelTypeInfo {
    std::string mLabel;
    uint32_t mPixelType = 0;
    uint8_t mTapQuantity = 0;
  };

  QvCameraLimits();
  // Starts with an empty list and assigns from `other`.
  QvCameraLimits(const QvCameraLimits& other);
  ~QvCameraLimits();
  // Copies every field; the pixel type list is emptied and refilled in the
  // other object's order. Assigning an object to itself changes nothing.
  QvCameraLimits& operator=(const QvCameraLimits& other);

  // Appends one entry, duplicates included.
  void AddPixelTypeInfo(const std::string& label, uint32_t pixelType, uint8_t tapQuantity);
  void ClearPixelTypes();

  bool mLineScanSupported = false;
  bool mAreaScanSupported = true;
  uint16_t mMinSizeX = 1, mMaxSizeX = 1;
  uint16_t mMinSizeY = 1, mMaxSizeY = 1;
  uint16_t mMinOffsetX = 0, mMaxOffsetX = 0;
  uint16_t mMinOffsetY = 0, mMaxOffsetY = 0;
  uint16_t mMinBinningX = 1, mMaxBinningX = 1;
  uint16_t mMinBinningY = 1, mMaxBinningY = 1;
  uint16_t mMinDecimationX = 1, mMaxDecimationX = 1;
  uint16_t mMinDecimationY = 1, mMaxDecimationY = 1;
  std::vector<PixelTypeInfo> mPixelTypes;
  uint8_t mMinTapQuantity = 1, mMaxTapQuantity = 1;
  uint16_t mMinBlackLevel = 0, mMaxBlackLevel = 0;
  uint16_t mGainCount = 0;
  int16_t mMinGain = 0, mMaxGain = 0;
  int16_t mMinOffset = 0, mMaxOffset = 0;
  uint16_t mMinDigitalShift = 0, mMaxDigitalShift = 0;
  // One per synchronization mode 0 to 4: the mode is offered.
  bool mSynchronizationModes[5] = {false, false, false, false, false};
  uint32_t mMinExposureTime = 0, mMaxExposureTime = 0;
  double mMinFrameRate = 0.0, mMaxFrameRate = 0.0;
  uint16_t mTestPatternCount = 0;
  bool mImageFlipSupported = false;
  bool mGrabberPageEnabled = true;
  bool mImagePageEnabled = true;
  bool mInputOutputPagesEnabled = true;
};
