/*
 * Adds a second set of parameter names and the GPIO output enable to the Camera Link camera, and
 * registers the LVDS camera types. An LVDS name is translated to its Camera Link twin and passed
 * to the base class, so both names end in the same setter, lock rule and stored value. GPIO output
 * enable has no twin and goes directly to m_control, the settings object inherited from the base.
 * The creator registers itself for two lists of module ids while the library loads.
 */
#include "QvCameraLVDS.h"

#include <new>

#include "CameraLinkTexts.h"
#include "QvCameraRegistry.h"
#include "QvResultCode.h"

using qv::cam::CameraLinkNames;
using qv::cam::CameraLvdsNames;

QvCameraLVDS::QvCameraLVDS(QvGrabber* grabber) : QvCameraLink(grabber) { DeclareParameters(); }

// For derived types with preset values. The base constructor applies them without the lock rule,
// and the flags bind later calls: with dataValidEnabled true and dataValidEnabledChangeable false,
// the setting starts as true and a later change to false is refused.
QvCameraLVDS::QvCameraLVDS(QvGrabber* grabber, const QvCameraLimits& limits, bool dataValidEnabled,
                           bool dataValidEnabledChangeable, const SerialSelectFunction& serialSelect,
                           bool serialSelectChangeable, bool dataValidPolarity, bool dataValidPolarityChangeable,
                           bool lineValidPolarity, bool lineValidPolarityChangeable, bool frameValidPolarity,
                           bool frameValidPolarityChangeable, bool lineValidEdge, bool lineValidEdgeChangeable,
                           bool frameValidEdge, bool frameValidEdgeChangeable, bool serialFreeForm)
    : QvCameraLink(grabber, limits, dataValidEnabled, dataValidEnabledChangeable, serialSelect, serialSelectChangeable,
                   dataValidPolarity, dataValidPolarityChangeable, lineValidPolarity, lineValidPolarityChangeable,
                   frameValidPolarity, frameValidPolarityChangeable, lineValidEdge, lineValidEdgeChangeable,
                   frameValidEdge, frameValidEdgeChangeable, serialFreeForm, 0, true, 0, true) {
  DeclareParameters();
}

QvCameraLVDS::~QvCameraLVDS() = default;

void QvCameraLVDS::DeclareParameters() {
  // Whatever the base construction left in the record.
  DeclareControlParameters(CameraLvdsNames());
  // Declared apart from the others, because DeclareControlParameters leaves this field of
  // ControlNames out.
  AddParameter(CameraLvdsNames().gpioOutputEnabled, PT_BOOL);
}

// Stored in m_control, which QvCameraLink::InternalUpdate hands to the grabber along with the
// other control settings.
uint32_t QvCameraLVDS::SetGPIOOutputEnabled(bool enabled) { return m_control.SetGPIOOutputEnabled(enabled); }

uint32_t QvCameraLVDS::GetGPIOOutputEnabled(bool& enabled) const { return m_control.GetGPIOOutputEnabled(enabled); }

// The "camera_lvds_" names go to the Camera Link type under their twins'.
uint32_t QvCameraLVDS::SetParameter(const std::string& name, unsigned char value) {
  const auto& n = CameraLvdsNames();
  const auto& link = CameraLinkNames();
  // "camera_lvds_serial_select" arrives in the base class as "camera_link_serial_select" and so
  // passes the same lock and value checks.
  if (name == n.serialSelect) return QvCameraLink::SetParameter(link.serialSelect, value);
  if (name == n.frameValidFunctionSelect) return QvCameraLink::SetParameter(link.frameValidFunctionSelect, value);
  if (name == n.lineValidFunctionSelect) return QvCameraLink::SetParameter(link.lineValidFunctionSelect, value);
  // "camera_link_" names and those of the general camera pass through unchanged. The call must
  // name the base class: without that it would come back to this override without end.
  return QvCameraLink::SetParameter(name, value);
}

uint32_t QvCameraLVDS::SetParameter(const std::string& name, bool value) {
  const auto& n = CameraLvdsNames();
  const auto& link = CameraLinkNames();
  if (name == n.gpioOutputEnabled) return SetGPIOOutputEnabled(value);
  if (name == n.dataValidEnabled) return QvCameraLink::SetParameter(link.dataValidEnabled, value);
  if (name == n.dataValidPolarity) return QvCameraLink::SetParameter(link.dataValidPolarity, value);
  if (name == n.lineValidPolarity) return QvCameraLink::SetParameter(link.lineValidPolarity, value);
  if (name == n.frameValidPolarity) return QvCameraLink::SetParameter(link.frameValidPolarity, value);
  if (name == n.lineValidEdgeSensitive) return QvCameraLink::SetParameter(link.lineValidEdgeSensitive, value);
  if (name == n.frameValidEdgeSensitive) return QvCameraLink::SetParameter(link.frameValidEdgeSensitive, value);
  // The LVDS clock present name also ends up here, since it can only be read; the base class finds
  // no setter for it among its own names and passes it on.
  return QvCameraLink::SetParameter(name, value);
}

uint32_t QvCameraLVDS::GetParameter(const std::string& name, unsigned char& value) const {
  const auto& n = CameraLvdsNames();
  const auto& link = CameraLinkNames();
  if (name == n.serialSelect) return QvCameraLink::GetParameter(link.serialSelect, value);
  if (name == n.frameValidFunctionSelect) return QvCameraLink::GetParameter(link.frameValidFunctionSelect, value);
  if (name == n.lineValidFunctionSelect) return QvCameraLink::GetParameter(link.lineValidFunctionSelect, value);
  return QvCameraLink::GetParameter(name, value);
}

uint32_t QvCameraLVDS::GetParameter(const std::string& name, bool& value) const {
  const auto& n = CameraLvdsNames();
  const auto& link = CameraLinkNames();
  if (name == n.gpioOutputEnabled) return GetGPIOOutputEnabled(value);
  // Asks without the grabber, just as the base class does for its own clock present name.
  if (name == n.clockPresent) return GetClockPresence(value, false);
  if (name == n.dataValidEnabled) return QvCameraLink::GetParameter(link.dataValidEnabled, value);
  if (name == n.dataValidPolarity) return QvCameraLink::GetParameter(link.dataValidPolarity, value);
  if (name == n.lineValidPolarity) return QvCameraLink::GetParameter(link.lineValidPolarity, value);
  if (name == n.frameValidPolarity) return QvCameraLink::GetParameter(link.frameValidPolarity, value);
  if (name == n.lineValidEdgeSensitive) return QvCameraLink::GetParameter(link.lineValidEdgeSensitive, value);
  if (name == n.frameValidEdgeSensitive) return QvCameraLink::GetParameter(link.frameValidEdgeSensitive, value);
  return QvCameraLink::GetParameter(name, value);
}

uint32_t QvCameraLVDS::GetSupportedModules(std::list<uint32_t>& ids) {
  // Ids are appended and earlier content stays, so the caller must pass an empty list to get these
  // alone.
  ids.push_back(QvCameraRegistry::GetCameraID(9, 0));
  ids.push_back(QvCameraRegistry::GetCameraID(9, 64));
  ids.push_back(QvCameraRegistry::GetCameraID(14, 0));
  return QV_RESULT_OK;
}

uint32_t QvCameraLVDS::GetSupportedModulesRS422(std::list<uint32_t>& ids) {
  ids.push_back(QvCameraRegistry::GetCameraID(9, 1));
  return QV_RESULT_OK;
}

QvCameraLVDSCreator::QvCameraLVDSCreator() {
  std::list<uint32_t> ids;
  QvCameraLVDS::GetSupportedModules(ids);
  QvCameraRegistry::AddCamera(ids, "LVDS Camera", this);
  // Without this the three ids of "LVDS Camera" would be registered a second time, under the RS422
  // name.
  ids.clear();
  QvCameraLVDS::GetSupportedModulesRS422(ids);
  QvCameraRegistry::AddCamera(ids, "LVDS Camera (RS422)", this);
}

QvCameraInterface* QvCameraLVDSCreator::Create(QvGrabber* grabber) {
  try {
    // Only lack of memory gives a null pointer. A camera whose base construction recorded an error
    // is still returned, so the caller has to ask it for its error state.
    return new QvCameraLVDS(grabber);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace {
// Made when the library is loaded; its entries go when it is destroyed.
QvCameraLVDSCreator creator;
}  // namespace
