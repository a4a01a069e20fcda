// A camera plug-in for the registry's tests: one camera type, registered by
// a static creator while the plug-in loads. The build gives its type name,
// camera ID and (unless it is one without the export) its vendor identity.

#include <cstdint>

#include "QvCamVendor.h"
#include "QvCameraCreator.h"
#include "QvCameraInterface.h"
#include "QvCameraLimits.h"
#include "QvCameraRegistry.h"

namespace {

QvCameraLimits Limits() {
  QvCameraLimits limits;
  limits.mMaxSizeX = limits.mMaxSizeY = 16383;
  limits.mMaxOffsetX = limits.mMaxOffsetY = 16383;
  limits.mMaxDecimationX = limits.mMaxDecimationY = 16;
  limits.mMaxTapQuantity = 8;
  limits.AddPixelTypeInfo("Grayscale 8", 0x10001, 1);
  return limits;
}

struct PluginCamera : QvCameraInterface {
  explicit PluginCamera(QvGrabber* grabber) : QvCameraInterface(grabber, Limits()) {}
};

struct PluginCreator : QvCameraCreator {
  PluginCreator() { QvCameraRegistry::AddCamera(PLUGIN_CAMERA_ID, PLUGIN_TYPE_NAME, this); }
  QvCameraInterface* Create(QvGrabber* grabber) override { return new PluginCamera(grabber); }
};

PluginCreator creator;

}  // namespace

#ifdef PLUGIN_VENDOR
extern "C" __attribute__((visibility("default"))) uint32_t QvGetVendorID() { return PLUGIN_VENDOR; }
#endif
