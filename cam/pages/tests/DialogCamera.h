#pragma once

// A camera type of the test program (as a plug-in's would be) with its
// protected operations reachable, and limits that switch the dialog's page
// groups on and off; shared by the dialog's tests with and without windows.

#include <cstdint>

#include "QvCameraInterface.h"
#include "QvCameraLimits.h"

struct DialogCamera : QvCameraInterface {
  DialogCamera(QvGrabber* grabber, const QvCameraLimits& limits) : QvCameraInterface(grabber, limits) {}
  using QvCameraInterface::AddEnumParameterValue;
  using QvCameraInterface::AddParameter;
  using QvCameraInterface::AddPropertyPage;
  using QvCameraInterface::SetAutoParameterImplementation;
  int32_t FirstPageIndex() const { return m_firstPageIndex; }
};

inline QvCameraLimits DialogLimits(bool grabberPage, bool imagePage, bool ioPages) {
  QvCameraLimits l;
  l.mMaxSizeX = 4096;
  l.mMaxSizeY = 4096;
  l.mMaxOffsetX = 4096;
  l.mMaxOffsetY = 4096;
  l.mMaxBinningX = 4;
  l.mMaxBinningY = 4;
  l.mMaxDecimationX = 4;
  l.mMaxDecimationY = 4;
  l.mMaxTapQuantity = 2;
  l.AddPixelTypeInfo("Grey 8", 0x10001, 1);
  l.AddPixelTypeInfo("Grey 12", 0x10003, 1);
  l.AddPixelTypeInfo("Grey 12 interlaced", 0x210003, 1);
  l.mGrabberPageEnabled = grabberPage;
  l.mImagePageEnabled = imagePage;
  l.mInputOutputPagesEnabled = ioPages;
  return l;
}
