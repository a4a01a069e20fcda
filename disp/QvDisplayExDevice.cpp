// QvDisplayEx: the set-up and release of the device and its surfaces, and the
// system display list.

#include "CDisplay.h"
#include "CDisplaySurface.h"
#include "CDisplayWindow.h"
#include "DisplayBackend.h"
#include "DisplayRegistry.h"
#include "QvDisplayEx.h"
#include "QvGateHold.h"
#include "QvPixelTypeID.h"
#include "QvResultCode.h"

namespace {
constexpr const char* kFile = "QvDisplayExDevice.cpp";
constexpr const char* kBackBufferIndexText = "Invalid sub-display index for QvDisplayEx::CloseBackBuffer()";

// The pointer is taken by reference so that the caller's own variable, a local one or m_device,
// ends up null. The device must not be null here.
void ReleaseDevice(CDisplay*& device) {
  device->ReleaseObjects();
  delete device;
  device = nullptr;
}
}  // namespace

uint16_t QvDisplayEx::GetSystemDisplayCount() {
  return static_cast<uint16_t>(display_registry::SystemDisplays().size());
}

// An index at or past the count is refused and the current display stays as it was. The method is
// static, so the code is returned without any stored error information.
uint32_t QvDisplayEx::SetCurrentSystemDisplay(uint16_t index) {
  if (index >= GetSystemDisplayCount()) return QV_RESULT_INVALID_ARGUMENT;
  display_registry::SetCurrentSystemDisplay(index);
  return QV_RESULT_OK;
}

uint16_t QvDisplayEx::GetCurrentSystemDisplay() { return display_registry::CurrentSystemDisplay(); }

// Works on a local device and fills the members only at the end, so a failure leaves them
// untouched. An earlier set-up must be closed first, as InternalDisplay does, because the member
// pointers are overwritten without being freed.
uint32_t QvDisplayEx::InitDisplay(uint16_t width, uint16_t height, bool fullScreen) {
  QvGateHold hold(m_gate);
  DisplayBackend* backend = CurrentDisplayBackend();
  CDisplay* device = backend != nullptr ? backend->CreateDevice() : nullptr;
  CDisplayWindow* window = m_window;
  if (device == nullptr || window == nullptr) {
    delete device;
    return SetErrorInfo("Cannot create DirectDraw device", QV_RESULT_DD_ERROR, kFile, __LINE__, 0);
  }
  uint32_t failure = 0;
  if (fullScreen) {
    const auto& displays = display_registry::SystemDisplays();
    const uint16_t current = display_registry::CurrentSystemDisplay();
    // An index past the list fails the full-screen set-up.
    failure = current < displays.size() ? device->OpenFullScreen(*window, width, height, displays[current].screen)
                                        : display_failure::kInvalidArgument;
  } else {
    failure = device->OpenWindowed(*window, width, height);
  }
  if (failure != 0) {
    ReleaseDevice(device);
    return SetErrorInfo("Cannot create DirectDraw device", QV_RESULT_DD_ERROR, kFile, __LINE__, failure);
  }
  device->RefreshArea();
  uint32_t bits = 0;
  if (const uint32_t error = device->GetBitsPerPixel(bits)) {
    ReleaseDevice(device);
    return SetErrorInfo("Cannot get pixel information from DirectDraw", QV_RESULT_DD_ERROR, kFile, __LINE__, error);
  }
  uint32_t pixelType = 0;
  // The colour depth selects the type that Display later asks converters to produce: 32 bits give
  // PIXEL_TYPE_RGB32, while a depth such as 8 fails the set-up.
  switch (bits) {
    case 16:
      pixelType = PIXEL_TYPE_RGB16;
      break;
    case 24:
      pixelType = PIXEL_TYPE_RGB24;
      break;
    case 32:
      pixelType = PIXEL_TYPE_RGB32;
      break;
    default:
      ReleaseDevice(device);
      return SetErrorInfo("Unsupported display mode", QV_RESULT_DD_ERROR, kFile, __LINE__, 0);
  }
  CDisplaySurface* primary = nullptr;
  // A failed attach does not fail the set-up; the null pointer leaves CloseDisplay nothing to
  // delete.
  if (device->AttachPrimary(primary) != 0) primary = nullptr;
  m_device = device;
  m_primarySurface = primary;
  m_displayPixelType = pixelType;
  return QV_RESULT_OK;
}

// The surfaces go before the device that made them. Each pointer is nulled, so a second call finds
// nothing to release.
uint32_t QvDisplayEx::CloseDisplay() {
  QvGateHold hold(m_gate);
  for (uint16_t i = 0; i < m_subDisplays.size(); ++i) CloseBackBuffer(i);
  delete m_primarySurface;
  m_primarySurface = nullptr;
  if (m_device != nullptr) ReleaseDevice(m_device);
  return QV_RESULT_OK;
}

// Takes the size from the record, so the caller stores imageWidth and imageHeight first. It does
// not free an existing surface; CloseBackBuffer must run before it.
uint32_t QvDisplayEx::CreateBackBuffer(uint16_t sub) {
  if (sub >= m_subDisplays.size()) {
    return SetErrorInfo(kBackBufferIndexText, QV_RESULT_INVALID_ARGUMENT, kFile, __LINE__, 0);
  }
  QvGateHold hold(m_gate);
  QvDisplayInfo& record = Record(sub);
  uint32_t failure = display_failure::kNoDevice;
  if (m_device != nullptr) failure = m_device->MakeOffscreenSurface(record.backBuffer, record.imageWidth,
                                                                  record.imageHeight);
  if (failure != 0) {
    record.backBuffer = nullptr;
    return SetErrorInfo("Could not create back buffers", QV_RESULT_DD_ERROR, kFile, __LINE__, failure);
  }
  return QV_RESULT_OK;
}

// Leaves the image size in the record. Whoever closes a buffer outside a size change must also
// reset imageWidth, or InternalDisplay sees an unchanged size and makes no new buffer.
uint32_t QvDisplayEx::CloseBackBuffer(uint16_t sub) {
  if (sub >= m_subDisplays.size()) {
    return SetErrorInfo(kBackBufferIndexText, QV_RESULT_INVALID_ARGUMENT, kFile, __LINE__, 0);
  }
  QvGateHold hold(m_gate);
  QvDisplayInfo& record = Record(sub);
  delete record.backBuffer;
  record.backBuffer = nullptr;
  return QV_RESULT_OK;
}
