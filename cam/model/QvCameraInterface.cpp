// Construction on a grabber, destruction, identity, grab delegation and the
// slots of the description file and the configuration dialog.

#include "QvCameraInterface.h"

#include "CameraSideRecord.h"
#include "QvDevice.h"
#include "QvErrorInfo.h"
#include "QvGrabber.h"
#include "QvPixelType.h"
#include "QvPixelTypeID.h"
#include "QvResultCode.h"

namespace {

constexpr const char* kSource = "QvCameraInterface";
constexpr uint32_t kSheetInitialised = 1;
constexpr uint32_t kContextHelpStyle = 0x400;

// The pixel type that matches the grabber's pixel format.
uint32_t CandidatePixelType(const QvGrabber& grabber) {
  const bool rgb = grabber.GetRGBEnabled();
  // The tap count matters only for RGB at depths 8 and 10: at depth 8, one tap gives 0x20002 and
  // any other count 0x20003.
  const bool oneTap = grabber.GetTapQuantity() == 1;
  uint32_t candidate = 0;
  switch (grabber.GetPixelDepth()) {
    case 8:
      candidate = rgb ? (oneTap ? 0x20002 : 0x20003) : 0x10001;
      break;
    case 10:
      candidate = rgb ? (oneTap ? 0x20004 : 0x20005) : 0x10002;
      break;
    case 12:
      candidate = 0x10003;
      break;
    case 14:
      candidate = 0x10004;
      break;
    case 16:
      candidate = 0x10005;
      break;
    case 20:
    case 24:
      candidate = 0x420002;
      break;
    default:
      // Returns before the flags are added, so that 0 keeps meaning "no match" to the constructor.
      return 0;
  }
  // The flags become part of the code, so the camera type must list the exact combination for it
  // to be chosen.
  if (grabber.GetInterlaced()) candidate |= PIXEL_TYPE_INTERLACED;
  if (grabber.GetNormalized()) candidate |= PIXEL_TYPE_NORMALIZED;
  if (grabber.GetPacked()) candidate |= PIXEL_TYPE_PACKED;
  return candidate;
}

// The grabber's value brought into [min, max] on the grabber itself.
template <typename T, typename Get, typename Set>
T Clamped(QvGrabber& grabber, Get get, Set set, T min, T max) {
  // With limits 64 to 1024, a grabber value of 2000 is set to 1024 and a value of 10 to 64; one
  // inside the limits is not written.
  const auto value = (grabber.*get)();
  if (value < min) (grabber.*set)(min);
  if (value > max) (grabber.*set)(max);
  // Read back instead of returning the bound, so the camera takes what the grabber really holds
  // after the write.
  return static_cast<T>((grabber.*get)());
}

}  // namespace

// Each early return leaves the camera unlinked with its error recorded. Virtual setters called
// here run in their base versions, because the derived part does not exist yet; a camera type that
// overrides one must apply its own rules in its own constructor.
QvCameraInterface::QvCameraInterface(QvGrabber* grabber, const QvCameraLimits& limits)
    : m_limits(limits), m_grabber(grabber) {
  if (!m_limits.mPixelTypes.empty()) m_pixelType = m_limits.mPixelTypes.front().mPixelType;
  if (!m_grabber || !m_grabber->IsConnected()) {
    Fail("Grabber is NULL or is not connected", QV_RESULT_INVALID_ARGUMENT, __LINE__);
    return;
  }
  // The gain count sizes the offset tables as well, so gains, offsets and their ranges all have
  // the same number of taps.
  const uint16_t taps = m_limits.mGainCount;
  m_gains.assign(taps, m_limits.mMinGain);
  m_offsets.assign(taps, m_limits.mMinOffset);
  UpdateSide([&](CameraSideRecord& side) {
    side.gainMinimum.assign(taps, m_limits.mMinGain);
    side.gainMaximum.assign(taps, m_limits.mMaxGain);
    side.offsetMinimum.assign(taps, m_limits.mMinOffset);
    side.offsetMaximum.assign(taps, m_limits.mMaxOffset);
  });
  if (SetPixelType(m_pixelType) != QV_RESULT_OK) {
    Fail("Invalid pixel type", QV_RESULT_INVALID_ARGUMENT, __LINE__);
    return;
  }
  if (m_grabber->GetDevice().GetDeviceInfo(nullptr, &m_moduleId, &m_subModuleId, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           &m_versionMajor, &m_versionMinor, nullptr) != QV_RESULT_OK) {
    Fail("Could not obtain module ID and sub-module ID from device", QV_RESULT_NETWORK_ERROR, __LINE__);
    return;
  }
  QvGrabber& g = *m_grabber;
  // Comes before the reads below, which must see the grabber's settings as they are after loading.
  g.LoadConfig();
  // The grabber's settings, brought into the limits, become the camera's.
  const QvCameraLimits& l = m_limits;
  SetDecimationX(
      Clamped(g, &QvGrabber::GetDecimationX, &QvGrabber::SetDecimationX, l.mMinDecimationX, l.mMaxDecimationX));
  SetDecimationBlockX(g.GetDecimationBlockX());
  SetDecimationY(
      Clamped(g, &QvGrabber::GetDecimationY, &QvGrabber::SetDecimationY, l.mMinDecimationY, l.mMaxDecimationY));
  SetDecimationBlockY(g.GetDecimationBlockY());
  SetOffsetX(Clamped(g, &QvGrabber::GetOffsetX, &QvGrabber::SetOffsetX, l.mMinOffsetX, l.mMaxOffsetX));
  SetOffsetY(Clamped(g, &QvGrabber::GetOffsetY, &QvGrabber::SetOffsetY, l.mMinOffsetY, l.mMaxOffsetY));
  SetSizeX(Clamped(g, &QvGrabber::GetSizeX, &QvGrabber::SetSizeX, l.mMinSizeX, l.mMaxSizeX));
  SetSizeY(Clamped(g, &QvGrabber::GetSizeY, &QvGrabber::SetSizeY, l.mMinSizeY, l.mMaxSizeY));
  // The bounds are passed as 16-bit values to give the template one type; the result is narrowed
  // to the 8 bits the camera stores.
  SetTapQuantity(static_cast<uint8_t>(Clamped(g, &QvGrabber::GetTapQuantity, &QvGrabber::SetTapQuantity,
                                              uint16_t{l.mMinTapQuantity}, uint16_t{l.mMaxTapQuantity})));
  // Line scan is also the fallback when neither branch applies. A grabber in line scan whose
  // camera type supports only area scan ends up with area scan.
  ImageType type = IMAGE_TYPE_LINE_SCAN;
  if (g.GetLineScan() && l.mLineScanSupported) {
    type = IMAGE_TYPE_LINE_SCAN;
  } else if (l.mAreaScanSupported) {
    type = IMAGE_TYPE_AREA_SCAN;
  }
  SetImageType(type);
  const uint32_t candidate = CandidatePixelType(g);
  // The first listed type stands unless the candidate is listed exactly. Depth 8 without RGB but
  // interlaced gives 0x10001 with the interlaced flag, which a plain 0x10001 in the list does not
  // match.
  uint32_t chosen = l.mPixelTypes.front().mPixelType;
  for (const QvCameraLimits::PixelTypeInfo& info : l.mPixelTypes) {
    if (candidate != 0 && info.mPixelType == candidate) {
      chosen = candidate;
      break;
    }
  }
  SetPixelType(chosen);
  SetTapQuantity(static_cast<uint8_t>(g.GetTapQuantity()));
  // The setters' results were not looked at: a successful link leaves no
  // error of theirs behind.
  if (g.LinkTo(*this) != QV_RESULT_OK) {
    // The grabber's error becomes the camera's, where whoever constructed the camera looks for it.
    SetErrorInfo(g);
  } else {
    ClearErrorInfo();
  }
}

// The grabber must outlive the camera, as it is used here whenever it is not null, even after a
// failed construction.
QvCameraInterface::~QvCameraInterface() {
  // Grabbing stops and the link goes before the pixel type object does: a
  // reset noticed on a grabbing thread pushes this camera, which uses it.
  if (m_grabber) {
    QvDevice& device = m_grabber->GetDevice();
    // Goes through every channel of the device and stops those started on this grabber, whether or
    // not this camera started them.
    for (unsigned short index = 0; index < device.GetChannelCount(); ++index) {
      const QvChannel& channel = device.GetChannel(index);
      if (m_grabber->IsStarted(channel)) m_grabber->StopGrabbing(channel);
    }
    // A camera whose construction ended early was never linked, so the link is checked before it
    // is removed.
    if (m_grabber->IsLinkedTo(*this)) m_grabber->UnlinkFrom(*this);
  }
  delete m_pixelTypeObject;
  m_pixelTypeObject = nullptr;
  m_grabber = nullptr;
  // The record is keyed by address, so one left behind would be found by a later camera at the
  // same address. Nothing may use the side record after this, since any access would make it
  // again.
  CameraSideRecord::Erase(this);
}

// Hands on the result of SetErrorInfo, so that a caller can record an error and return in one
// statement.
uint32_t QvCameraInterface::Fail(const char* message, uint32_t code, uint32_t line) const {
  return SetErrorInfo(message, code, kSource, line, 0);
}

// A snapshot: changes to it do not reach the table and must go through UpdateSide.
CameraSideRecord QvCameraInterface::Side() const { return CameraSideRecord::Copy(this); }

// Const because the record lives outside the object. The change runs under the table's lock, which
// is not recursive, so it must not call Side or UpdateSide itself.
void QvCameraInterface::UpdateSide(const std::function<void(CameraSideRecord&)>& change) const {
  CameraSideRecord::Update(this, change);
}

// Needs a grabber: on a camera constructed with null, neither this nor the grab methods below may
// be called.
QvGrabber& QvCameraInterface::GetGrabber() const { return *m_grabber; }

const QvCameraLimits& QvCameraInterface::GetLimits() const { return m_limits; }

uint8_t QvCameraInterface::GetModuleID() const { return m_moduleId; }

uint8_t QvCameraInterface::GetSubModuleID() const { return m_subModuleId; }

void QvCameraInterface::SetSerialFreeForm(bool on) { m_serialFreeForm = on; }

bool QvCameraInterface::GetSerialFreeForm() const { return m_serialFreeForm; }

uint32_t QvCameraInterface::GetVendor(std::string&) { return QV_RESULT_OK; }
uint32_t QvCameraInterface::GetCameraModel(std::string&) { return QV_RESULT_OK; }
uint32_t QvCameraInterface::GetSerialNumber(std::string&) { return QV_RESULT_OK; }
uint32_t QvCameraInterface::GetProductID(std::string&) { return QV_RESULT_OK; }
uint32_t QvCameraInterface::ResetCamera() { return QV_RESULT_OK; }

// ---- grab delegation ----

uint32_t QvCameraInterface::Grab(const QvChannel& channel, QvImageBuffer& buffer, uint32_t flags) {
  // Asks GetGrabber instead of using the member, so a camera type that overrides it redirects the
  // grab calls too.
  return GetGrabber().Grab(channel, buffer, flags);
}

uint32_t QvCameraInterface::StartGrabbing(const QvChannel& channel, QvImageBuffer& buffer) {
  return GetGrabber().StartGrabbing(channel, buffer);
}

uint32_t QvCameraInterface::StartGrabbing(const QvChannel& channel, QvImageBuffer& buffer, uint32_t flags) {
  return GetGrabber().StartGrabbing(channel, buffer, flags);
}

uint32_t QvCameraInterface::StopGrabbing(const QvChannel& channel) { return GetGrabber().StopGrabbing(channel); }

bool QvCameraInterface::IsStarted(const QvChannel& channel) { return GetGrabber().IsStarted(channel); }

bool QvCameraInterface::IsStopped(const QvChannel& channel) { return GetGrabber().IsStopped(channel); }

// ShowDialog, OnApply and AddPropertyPage: pages/QvCameraDialog.cpp; the
// description file: QvCameraDescription.cpp.

int32_t QvCameraInterface::ConfigurationSheetCallback(void* window, uint32_t message, intptr_t) {
  // Adds the bit and keeps the styles already set; other messages and a null window change
  // nothing.
  if (message == kSheetInitialised && window) *static_cast<uint32_t*>(window) |= kContextHelpStyle;
  return 0;
}
