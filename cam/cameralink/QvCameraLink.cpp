/*
 * Implements the Camera Link camera type around m_control, an object that holds the control
 * settings. Construction declares the parameter names and loads m_control from the grabber; the
 * setters then change it under a lock rule, and InternalUpdate hands it back to the grabber.
 * Access by name is a layer on top: SetParameter and GetParameter compare the name with
 * CameraLinkNames, call the matching method and leave other names to QvCameraInterface. A refused
 * change is put in the camera's error record and returned as a result code.
 */
#include "QvCameraLink.h"

#include "CameraLinkLimits.h"
#include "CameraLinkTexts.h"
#include "QvCameraRegistry.h"
#include "QvGrabber.h"
#include "QvPixelTypeID.h"
#include "QvResultCode.h"

using qv::cam::CameraLinkNames;

namespace {

constexpr const char* kSource = "QvCameraLink";

// The camera and the extension each have their own enum, and the number is carried over as it is,
// so the enumerators of both must keep equal values. Nothing is checked here.
QvCameraLinkExtension::SerialSelectFunction ToExtension(QvCameraLink::SerialSelectFunction function) {
  return static_cast<QvCameraLinkExtension::SerialSelectFunction>(function);
}

}  // namespace

QvCameraLink::QvCameraLink(QvGrabber* grabber) : QvCameraInterface(grabber, qv::cam::CameraLinkLimits()) {
  if (Prepare()) SetSerialFreeForm(m_serialFreeFormFlag);
}

// For derived types that fix or preset settings. The initial values go directly to m_control,
// because the setters of this class would refuse a value that differs from the loaded one when its
// flag says not changeable. They come after Prepare, since loading from the grabber afterwards
// would overwrite them.
QvCameraLink::QvCameraLink(QvGrabber* grabber, const QvCameraLimits& limits, bool dataValidEnabled,
                           bool dataValidEnabledChangeable, const SerialSelectFunction& serialSelect,
                           bool serialSelectChangeable, bool dataValidPolarity, bool dataValidPolarityChangeable,
                           bool lineValidPolarity, bool lineValidPolarityChangeable, bool frameValidPolarity,
                           bool frameValidPolarityChangeable, bool lineValidEdge, bool lineValidEdgeChangeable,
                           bool frameValidEdge, bool frameValidEdgeChangeable, bool serialFreeForm,
                           uint8_t frameValidFunction, bool frameValidFunctionChangeable, uint8_t lineValidFunction,
                           bool lineValidFunctionChangeable)
    : QvCameraInterface(grabber, limits),
      m_dataValidEnabledChangeable(dataValidEnabledChangeable),
      m_serialSelectChangeable(serialSelectChangeable),
      m_dataValidPolarityChangeable(dataValidPolarityChangeable),
      m_lineValidPolarityChangeable(lineValidPolarityChangeable),
      m_frameValidPolarityChangeable(frameValidPolarityChangeable),
      m_lineValidEdgeChangeable(lineValidEdgeChangeable),
      m_frameValidEdgeChangeable(frameValidEdgeChangeable),
      m_frameValidFunctionChangeable(frameValidFunctionChangeable),
      m_lineValidFunctionChangeable(lineValidFunctionChangeable),
      m_serialFreeFormFlag(serialFreeForm) {
  // After a failed base construction the initial values are dropped too, and the object only
  // carries the error.
  if (!Prepare()) return;
  // The initial values, without the lock rule; one the extension refuses
  // leaves the loaded value.
  m_control.SetLineValidEdgeSensitive(lineValidEdge);
  m_control.SetFrameValidEdgeSensitive(frameValidEdge);
  m_control.SetDataValidPolarity(dataValidPolarity);
  m_control.SetLineValidPolarity(lineValidPolarity);
  m_control.SetFrameValidPolarity(frameValidPolarity);
  m_control.SetSerialSelectFunction(ToExtension(serialSelect));
  m_control.SetDataValidEnabled(dataValidEnabled);
  m_control.SetFrameValidFunctionSelect(frameValidFunction);
  m_control.SetLineValidFunctionSelect(lineValidFunction);
  SetSerialFreeForm(m_serialFreeFormFlag);
}

QvCameraLink::~QvCameraLink() = default;

// The part shared by both constructors. False means that the base class has recorded an error; a
// failure to load the extension does not count and still gives true.
bool QvCameraLink::Prepare() {
  // Tested before GetGrabber is used, so a camera that failed in its base class does not touch the
  // grabber here.
  if (GetErrorInfo(nullptr) != QV_RESULT_OK) return false;
  DeclareControlParameters(CameraLinkNames());
  // A grabber that cannot supply them leaves the defaults.
  GetGrabber().GetExtension(m_control);
  return true;
}

// The declared type has to fit the overload that serves the name: PT_BOOL names are handled by the
// bool versions of SetParameter and GetParameter, PT_UCHAR names by the unsigned char versions.
// The LVDS type calls this again with its own names, so such a camera declares both sets.
void QvCameraLink::DeclareControlParameters(const qv::cam::ControlNames& n) {
  AddParameter(n.dataValidEnabled, PT_BOOL);
  AddParameter(n.serialSelect, PT_UCHAR);
  AddParameter(n.dataValidPolarity, PT_BOOL);
  AddParameter(n.lineValidPolarity, PT_BOOL);
  AddParameter(n.frameValidPolarity, PT_BOOL);
  AddParameter(n.lineValidEdgeSensitive, PT_BOOL);
  AddParameter(n.frameValidEdgeSensitive, PT_BOOL);
  AddParameter(n.clockPresent, PT_BOOL);
  AddParameter(n.frameValidFunctionSelect, PT_UCHAR);
  AddParameter(n.lineValidFunctionSelect, PT_UCHAR);
}

// Refuses only a real change. With a fixed setting that is true, setting true again passes and
// setting false gives QV_RESULT_INVALID_ARGUMENT. This lets a caller write back a complete set of
// values it has read before. The line is passed in so that the error record points to the setter
// and not to this helper.
uint32_t QvCameraLink::Locked(bool changes, bool changeable, const char* message, uint32_t line) const {
  if (changes && !changeable) return SetErrorInfo(message, QV_RESULT_INVALID_ARGUMENT, kSource, line, 0);
  return QV_RESULT_OK;
}

// Makes the setter and getter of one flag. The setter reads the current value from m_control, lets
// Locked compare, and only then stores. Being a macro, it gives each setter the __LINE__ of its
// own use for the error record. QV_LOCKED_SELECT below does the same for byte values, but also
// copies the extension's error into the camera when the extension refuses the value.
#define QV_LOCKED_FLAG(Set, Get, changeable, message)                                   \
  uint32_t QvCameraLink::Set(bool value) {                                              \
    bool current = false;                                                               \
    m_control.Get(current);                                                             \
    if (uint32_t r = Locked(value != current, changeable, message, __LINE__)) return r; \
    return m_control.Set(value);                                                        \
  }                                                                                     \
  uint32_t QvCameraLink::Get(bool& value) const { return m_control.Get(value); }

// Each use pairs a setting with its own lock flag and message. If m_dataValidEnabledChangeable is
// false and the stored value is false, SetDataValidEnabled(true) stops with this message and
// m_control keeps false.
QV_LOCKED_FLAG(SetDataValidEnabled, GetDataValidEnabled, m_dataValidEnabledChangeable,
               "Cannot change the Data Valid Enabled value")
QV_LOCKED_FLAG(SetDataValidPolarity, GetDataValidPolarity, m_dataValidPolarityChangeable,
               "Cannot change the Data Valid polarity value")
QV_LOCKED_FLAG(SetLineValidPolarity, GetLineValidPolarity, m_lineValidPolarityChangeable,
               "Cannot change the Line Valid polarity value")
QV_LOCKED_FLAG(SetFrameValidPolarity, GetFrameValidPolarity, m_frameValidPolarityChangeable,
               "Cannot change the Frame Valid polarity value")
QV_LOCKED_FLAG(SetLineValidEdgeSensitive, GetLineValidEdgeSensitive, m_lineValidEdgeChangeable,
               "Cannot change the Line Valid sensitivity value")
QV_LOCKED_FLAG(SetFrameValidEdgeSensitive, GetFrameValidEdgeSensitive, m_frameValidEdgeChangeable,
               "Cannot change the Frame Valid sensitivity value")

#undef QV_LOCKED_FLAG

#define QV_LOCKED_SELECT(Set, Get, changeable, message)                                 \
  uint32_t QvCameraLink::Set(uint8_t value) {                                           \
    uint8_t current = 0;                                                                \
    m_control.Get(current);                                                             \
    if (uint32_t r = Locked(value != current, changeable, message, __LINE__)) return r; \
    if (m_control.Set(value) != QV_RESULT_OK) return SetErrorInfo(m_control);           \
    return QV_RESULT_OK;                                                                \
  }                                                                                     \
  uint32_t QvCameraLink::Get(uint8_t& value) const { return m_control.Get(value); }

QV_LOCKED_SELECT(SetFrameValidFunctionSelect, GetFrameValidFunctionSelect, m_frameValidFunctionChangeable,
                 "Cannot change the Frame Valid function select value")
QV_LOCKED_SELECT(SetLineValidFunctionSelect, GetLineValidFunctionSelect, m_lineValidFunctionChangeable,
                 "Cannot change the Line Valid function select value")

#undef QV_LOCKED_SELECT

uint32_t QvCameraLink::SetSerialSelectFunction(const SerialSelectFunction& function) {
  // Written out because this value is an enum with a check of its own, which the macros do not
  // provide.
  QvCameraLinkExtension::SerialSelectFunction current;
  m_control.GetSerialSelectFunction(current);
  // The lock comes before the check of the value, so a fixed setting reports the lock even for an
  // invalid function. Both sides are turned into numbers because they belong to different enum
  // types.
  if (uint32_t r = Locked(uint32_t{function} != uint32_t{current}, m_serialSelectChangeable,
                          "Cannot change the Serial Select Function value", __LINE__)) {
    return r;
  }
  // SetParameter casts whatever byte it is given to the enum, so a number without an enumerator
  // can arrive here. Only these two functions are let through to the extension.
  if (function != SERIAL_SELECT_UNUSED && function != SERIAL_SELECT_UART0) {
    return SetErrorInfo("Invalid SerialSelection Function", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__, 0);
  }
  return m_control.SetSerialSelectFunction(ToExtension(function));
}

uint32_t QvCameraLink::GetSerialSelectFunction(SerialSelectFunction& function) const {
  // Read in the extension's enum first and then cast, the reverse of ToExtension. The result is
  // QV_RESULT_OK whatever the extension returned.
  QvCameraLinkExtension::SerialSelectFunction value;
  m_control.GetSerialSelectFunction(value);
  function = static_cast<SerialSelectFunction>(value);
  return QV_RESULT_OK;
}

uint32_t QvCameraLink::GetClockPresence(bool& present, bool fresh) const {
  // With fresh set, the extension is given the grabber to ask; otherwise it gets a null pointer
  // and has to answer without it.
  return m_control.GetClockPresence(present, fresh ? &GetGrabber() : nullptr);
}

uint32_t QvCameraLink::SetPixelType(const uint32_t& pixelType) { return QvCameraInterface::SetPixelType(pixelType); }

uint32_t QvCameraLink::SetTapQuantity(uint8_t taps) {
  // Only a count of 2 is checked against the pixel type; other counts go straight to the base
  // class. The type is the one set at the time of this call.
  if (taps == 2) {
    uint32_t type = 0;
    if (uint32_t r = GetPixelType(type)) return r;
    // Takes the two modifiers off so that the plain ids below also catch their variants: a
    // normalized 14 bit grey type compares equal to PIXEL_TYPE_GRAYSCALE14 and is refused with 2
    // taps. Only the local copy changes, the camera's pixel type stays.
    type &= ~(PIXEL_TYPE_NORMALIZED | PIXEL_TYPE_INTERLACED);
    if (type == PIXEL_TYPE_GRAYSCALE14 || type == PIXEL_TYPE_GRAYSCALE16 || type == PIXEL_TYPE_YUV8) {
      return SetErrorInfo("Invalid tap quantity for current pixel type", QV_RESULT_INVALID_ARGUMENT, kSource, __LINE__,
                          0);
    }
  }
  return QvCameraInterface::SetTapQuantity(taps);
}

uint32_t QvCameraLink::InternalUpdate(bool flag) const {
  QvGrabber& grabber = GetGrabber();
  // On a multicast slave the control settings stay in this object and are not sent; the decimation
  // below is set in either case.
  if (!grabber.IsMulticastSlave()) grabber.SetExtension(m_control);
  uint16_t decimation = 1;
  GetDecimationX(decimation);
  grabber.SetDecimationX(decimation);
  GetDecimationY(decimation);
  grabber.SetDecimationY(decimation);
  // Runs last, after the grabber has the control settings and decimation. On failure the code
  // comes from the camera's error record and not from the return value of the base class.
  if (QvCameraInterface::InternalUpdate(flag) != QV_RESULT_OK) return GetErrorInfo(nullptr);
  return QV_RESULT_OK;
}

// ---- parameters by name ----

uint32_t QvCameraLink::SetParameter(const std::string& name, unsigned char value) {
  const auto& n = CameraLinkNames();
  // The cast accepts any byte; SetSerialSelectFunction sorts out the invalid ones.
  if (name == n.serialSelect) return SetSerialSelectFunction(static_cast<SerialSelectFunction>(value));
  if (name == n.frameValidFunctionSelect) return SetFrameValidFunctionSelect(value);
  if (name == n.lineValidFunctionSelect) return SetLineValidFunctionSelect(value);
  // The overload is picked by the type of the value, so the name of a flag passed with a byte
  // matches nothing above and goes to the base class.
  return QvCameraInterface::SetParameter(name, value);
}

uint32_t QvCameraLink::SetParameter(const std::string& name, bool value) {
  const auto& n = CameraLinkNames();
  // These go through the public setters and not to m_control, so a fixed setting is protected by
  // name as well. Clock present is missing because it has no setter.
  if (name == n.dataValidEnabled) return SetDataValidEnabled(value);
  if (name == n.dataValidPolarity) return SetDataValidPolarity(value);
  if (name == n.lineValidPolarity) return SetLineValidPolarity(value);
  if (name == n.frameValidPolarity) return SetFrameValidPolarity(value);
  if (name == n.lineValidEdgeSensitive) return SetLineValidEdgeSensitive(value);
  if (name == n.frameValidEdgeSensitive) return SetFrameValidEdgeSensitive(value);
  return QvCameraInterface::SetParameter(name, value);
}

uint32_t QvCameraLink::GetParameter(const std::string& name, unsigned char& value) const {
  const auto& n = CameraLinkNames();
  if (name == n.serialSelect) {
    // A local of the enum type is needed because the getter takes a reference to it, to which the
    // caller's byte cannot bind.
    SerialSelectFunction function;
    GetSerialSelectFunction(function);
    value = static_cast<unsigned char>(function);
    return QV_RESULT_OK;
  }
  if (name == n.frameValidFunctionSelect) return GetFrameValidFunctionSelect(value);
  if (name == n.lineValidFunctionSelect) return GetLineValidFunctionSelect(value);
  return QvCameraInterface::GetParameter(name, value);
}

uint32_t QvCameraLink::GetParameter(const std::string& name, bool& value) const {
  const auto& n = CameraLinkNames();
  if (name == n.dataValidEnabled) return GetDataValidEnabled(value);
  if (name == n.dataValidPolarity) return GetDataValidPolarity(value);
  if (name == n.lineValidPolarity) return GetLineValidPolarity(value);
  if (name == n.frameValidPolarity) return GetFrameValidPolarity(value);
  if (name == n.lineValidEdgeSensitive) return GetLineValidEdgeSensitive(value);
  if (name == n.frameValidEdgeSensitive) return GetFrameValidEdgeSensitive(value);
  // By name there is no way to ask for a fresh reading; callers that need one use GetClockPresence
  // with true.
  if (name == n.clockPresent) return GetClockPresence(value, false);
  return QvCameraInterface::GetParameter(name, value);
}

// Appends 514 ids: the two single ones, then (6,n) and (19,n) in turn for all 256 values of n.
// Earlier content of the list stays.
uint32_t QvCameraLink::GetSupportedModules(std::list<uint32_t>& ids) {
  ids.push_back(QvCameraRegistry::GetCameraID(1, 0));
  ids.push_back(QvCameraRegistry::GetCameraID(15, 0));
  // The counter is wider than a byte on purpose: a uint8_t would wrap from 255 to 0, and the loop
  // would never end.
  for (unsigned n = 0; n <= 255; ++n) {
    ids.push_back(QvCameraRegistry::GetCameraID(6, static_cast<uint8_t>(n)));
    ids.push_back(QvCameraRegistry::GetCameraID(19, static_cast<uint8_t>(n)));
  }
  return QV_RESULT_OK;
}
