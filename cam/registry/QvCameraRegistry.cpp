/*
 * Searches the shared table of camera types and creates a camera from the entry found. Searches go
 * through Step, which keeps the serial of the match as the current entry; the getters and
 * CreateCamera look that serial up in the table again, so a search has to succeed before they can.
 * SelectCamera lets the user choose a name and then searches for it. Failures of a registry object
 * are stored in its error record and returned as a code, while the static AddCamera and
 * RemoveCamera just return the table's code.
 */
#include "QvCameraRegistry.h"

#include <typeinfo>

#include "BuiltInCreators.h"
#include "CameraDialogEntry.h"
#include "CameraTypeTable.h"
#include "QvCameraCreator.h"
#include "QvCameraInterface.h"
#include "QvDevice.h"
#include "QvGrabber.h"
#include "QvPluginList.h"
#include "QvResultCode.h"

using qv::cam::CameraTypeEntry;
using qv::cam::CameraTypeTable;

namespace {

constexpr const char* kSource = "QvCameraRegistry";
constexpr const char* kNoCurrent = "Invalid camera, need to parse or search for camera first";

}  // namespace

QvCameraRegistry::QvCameraRegistry() { QvPluginList::LoadOnce(); }

QvCameraRegistry::~QvCameraRegistry() = default;

// Const so that the getters and CreateCamera, const themselves, can store an error too. Callers
// pass their own line and return the result directly.
uint32_t QvCameraRegistry::Fail(const char* message, uint32_t code, uint32_t line) const {
  return SetErrorInfo(message, code, kSource, line, 0);
}

uint32_t QvCameraRegistry::AddCamera(uint32_t id, const std::string& name, QvCameraCreator* creator) {
  return CameraTypeTable::Add(id, name, creator);
}

// Entries added before a failing ID stay in the table, and an empty list gives OK.
uint32_t QvCameraRegistry::AddCamera(std::list<uint32_t> ids, const std::string& name, QvCameraCreator* creator) {
  uint32_t r = QV_RESULT_OK;
  for (uint32_t id : ids) {
    r = AddCamera(id, name, creator);
    if (r != QV_RESULT_OK) break;
  }
  return r;
}

uint32_t QvCameraRegistry::RemoveCamera(const QvCameraCreator* creator) { return CameraTypeTable::Remove(creator); }

// Module 3 with sub-module 5 gives 3 x 256 + 5 = 773; GetModuleID and GetSubModuleID split it
// again.
uint32_t QvCameraRegistry::GetCameraID(uint8_t moduleId, uint8_t subModuleId) {
  return uint32_t{moduleId} * 256 + subModuleId;
}

// ---- counting and searching ----

uint16_t QvCameraRegistry::CountCameras() const {
  uint16_t n = 0;
  // Returning true ends the walk, here at 65535, before the 16-bit count could wrap to 0.
  CameraTypeTable::Walk([&](const CameraTypeEntry&) { return ++n == 0xFFFF; });
  return n;
}

uint16_t QvCameraRegistry::CountCameras(uint32_t id) const {
  uint16_t n = 0;
  // The count goes up for matching entries alone, because && skips the increment for the others.
  CameraTypeTable::Walk([&](const CameraTypeEntry& e) { return e.id == id && ++n == 0xFFFF; });
  return n;
}

uint16_t QvCameraRegistry::CountCameras(const std::string& name) const {
  uint16_t n = 0;
  CameraTypeTable::Walk([&](const CameraTypeEntry& e) { return e.name == name && ++n == 0xFFFF; });
  return n;
}

uint32_t QvCameraRegistry::Step(uint64_t after, const std::function<bool(uint32_t, const std::string&)>& match,
                                const char* failure) {
  CameraTypeEntry found;
  const bool ok = CameraTypeTable::Next(
      after, [&](const CameraTypeEntry& e) { return match(e.id, e.name); }, found);
  // A failed search also clears the current entry, so the getters and the next-searches fail until
  // another search succeeds.
  m_currentValid = ok;
  m_current = ok ? found.serial : 0;
  if (!ok) return Fail(failure, QV_RESULT_NOT_FOUND, __LINE__);
  return QV_RESULT_OK;
}

uint32_t QvCameraRegistry::GotoFirstCamera() {
  return Step(
      0, [](uint32_t, const std::string&) { return true; }, "No camera exists in the registry");
}

uint32_t QvCameraRegistry::GotoNextCamera() {
  // Without a current entry there is nothing to step on from.
  if (!m_currentValid) return Fail("No more in the registry", QV_RESULT_NOT_FOUND, __LINE__);
  return Step(
      m_current, [](uint32_t, const std::string&) { return true; }, "No more in the registry");
}

uint32_t QvCameraRegistry::FindCamera(uint32_t id) {
  // AddCamera refuses ID 0, so it is free to stand for every type.
  if (id == 0) return GotoFirstCamera();
  return Step(
      0, [&](uint32_t e, const std::string&) { return e == id; }, "No camera matching the given ID was found");
}

uint32_t QvCameraRegistry::FindCamera(const std::string& name) {
  return Step(
      0, [&](uint32_t, const std::string& n) { return n == name; }, "No camera matching the given name was found");
}

uint32_t QvCameraRegistry::FindNextCamera(uint32_t id) {
  if (id == 0) return GotoNextCamera();
  static const char* failure = "No more camera matching the given ID was found";
  // After a failed search m_current is 0, which Step takes as the start of the table. Without this
  // check a loop over the matches would begin again at the first one instead of ending.
  if (!m_currentValid) return Fail(failure, QV_RESULT_NOT_FOUND, __LINE__);
  return Step(
      m_current, [&](uint32_t e, const std::string&) { return e == id; }, failure);
}

uint32_t QvCameraRegistry::FindNextCamera(const std::string& name) {
  static const char* failure = "No more camera matching the given name was found";
  if (!m_currentValid) return Fail(failure, QV_RESULT_NOT_FOUND, __LINE__);
  return Step(
      m_current, [&](uint32_t, const std::string& n) { return n == name; }, failure);
}

// ---- the current entry ----

uint32_t QvCameraRegistry::GetName(std::string& name) const {
  CameraTypeEntry e;
  // The valid flag alone is not enough: the entry may have been removed since the search, when its
  // creator was destroyed. On failure the caller's name is left as it was.
  if (!m_currentValid || !CameraTypeTable::Find(m_current, e)) return Fail(kNoCurrent, QV_RESULT_NOT_FOUND, __LINE__);
  name = e.name;
  return QV_RESULT_OK;
}

uint32_t QvCameraRegistry::CurrentID(uint32_t& id) const {
  CameraTypeEntry e;
  if (!m_currentValid || !CameraTypeTable::Find(m_current, e)) return Fail(kNoCurrent, QV_RESULT_NOT_FOUND, __LINE__);
  id = e.id;
  return QV_RESULT_OK;
}

uint32_t QvCameraRegistry::GetID(uint32_t& id) const { return CurrentID(id); }

uint32_t QvCameraRegistry::GetModuleID(uint8_t& moduleId) const {
  uint32_t id = 0;
  if (uint32_t r = CurrentID(id)) return r;
  // The inverse of GetCameraID: 773 >> 8 is 3, and the cast in GetSubModuleID keeps the low byte,
  // 5.
  moduleId = static_cast<uint8_t>(id >> 8);
  return QV_RESULT_OK;
}

uint32_t QvCameraRegistry::GetSubModuleID(uint8_t& subModuleId) const {
  uint32_t id = 0;
  if (uint32_t r = CurrentID(id)) return r;
  subModuleId = static_cast<uint8_t>(id);
  return QV_RESULT_OK;
}

// The selection dialog, preset with the current entry's name; 25 when it
// ended other than with OK, the current entry then unchanged.
uint32_t QvCameraRegistry::SelectCamera(void* parent, uint32_t id) {
  std::string name;
  // When the entry has gone in the meantime the name stays empty, and the dialog is called without
  // a preset.
  if (m_currentValid) GetName(name);
  SelectCameraEntry select = CameraDialogSelectCamera();
  // A dialog that cannot be loaded and one that was cancelled end the same way for the caller.
  if (select == nullptr || select(MakeCameraDialogContext(), id, name, parent) != QV_RESULT_OK) {
    return Fail("User cancelled camera selection", QV_RESULT_NOT_FOUND, __LINE__);
  }
  // The dialog hands back a name, not an entry, so the first entry of that name becomes current.
  return FindCamera(name);
}

// ---- creating ----

uint32_t QvCameraRegistry::CreateCamera(QvCameraInterface** camera, QvGrabber* grabber) const {
  // Failures up to the call of Create leave the caller's pointer untouched; from there on it holds
  // the new camera or null.
  if (!camera) return Fail("Invalid parameter ( aCamera )", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (!grabber) return Fail("Invalid parameter ( aGrabber )", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (!grabber->IsConnected()) return Fail("Grabber must be connected", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  unsigned char deviceVendor = 0;
  if (grabber->GetDevice().GetDeviceInfo(nullptr, nullptr, nullptr, &deviceVendor, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr) != QV_RESULT_OK) {
    return Fail("Could not obtain module ID and sub-module ID from device", QV_RESULT_NETWORK_ERROR, __LINE__);
  }
  CameraTypeEntry entry;
  if (!m_currentValid || !CameraTypeTable::Find(m_current, entry)) {
    return Fail(kNoCurrent, QV_RESULT_NOT_FOUND, __LINE__);
  }
  // The vendor of a plug-in type was recorded when its plug-in registered it.
  const bool builtIn = qv::cam::IsBuiltInCreator(*entry.creator);
  // Just the low byte of the plug-in's vendor ID counts: 0x51560017 gives 0x17. A type without a
  // plug-in gets 0.
  const uint8_t vendor = entry.plugin ? static_cast<uint8_t>(entry.plugin->vendor) : 0;
  // A device that reports vendor 0 accepts every type, and a built-in type goes with every device;
  // otherwise the two vendor bytes must be equal.
  if (deviceVendor != 0 && !builtIn && vendor != deviceVendor) {
    return Fail("Selected camera is incompatible with device", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  }
  QvCameraInterface* made = entry.creator->Create(grabber);
  *camera = made;
  if (!made) return Fail("Could not create camera", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  if (made->GetErrorInfo(nullptr) != QV_RESULT_OK) {
    // The camera's error is taken over into the registry before the camera is deleted, since its
    // record goes with it.
    const uint32_t code = SetErrorInfo(*made);
    delete made;
    *camera = nullptr;
    return code;
  }
  return QV_RESULT_OK;
}

uint32_t QvCameraRegistry::CreateCamera(const std::string& name, QvCameraInterface** camera, QvGrabber* grabber) {
  // The search moves the current entry even when the creation then fails; if the name is not
  // found, no entry is current and the caller's pointer is untouched.
  if (uint32_t r = FindCamera(name)) return r;
  return CreateCamera(camera, grabber);
}
