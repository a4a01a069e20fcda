/*
 * Enters one creator object under two camera names when the library is loaded, and builds the same
 * Camera Link type for both.
 */
#include <new>

#include "QvCameraLink.h"
#include "QvCameraRegistry.h"

QvCameraLinkCreator::QvCameraLinkCreator() {
  std::list<uint32_t> ids;
  QvCameraLink::GetSupportedModules(ids);
  ids.push_back(QvCameraRegistry::GetCameraID(17, 0));
  ids.push_back(QvCameraRegistry::GetCameraID(17, 1));
  // The standard name ends up with 514 + 2 + 256 = 772 ids.
  for (unsigned n = 0; n <= 255; ++n) ids.push_back(QvCameraRegistry::GetCameraID(11, static_cast<uint8_t>(n)));
  QvCameraRegistry::AddCamera(ids, "Standard CameraLink Camera", this);
  QvCameraRegistry::AddCamera(std::list<uint32_t>{QvCameraRegistry::GetCameraID(255, 0)}, "Kelpie Receiver", this);
}

QvCameraInterface* QvCameraLinkCreator::Create(QvGrabber* grabber) {
  try {
    // The caller owns the new camera; running out of memory gives null.
    return new QvCameraLink(grabber);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {
// Made when the library is loaded; its entries go when it is destroyed.
QvCameraLinkCreator creator;
}  // namespace
