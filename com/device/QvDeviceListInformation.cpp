// The readable names of device, module and sub-module numbers, read fresh
// from devices.xml on every look-up under the process-wide information lock.

#include <string>

#include "DeviceFiles.h"
#include "QvDeviceList.h"
#include "QvGateHold.h"
#include "QvResultCode.h"
#include "QvXMLDocument.h"

// Narrows the search step by step in one document: the device by its id, then the module, then the
// sub-module. The three names are emptied before anything can fail, so after an early return the
// names not reached are empty, not left over from the caller.
uint32_t QvDeviceList::GetInformation(uint8_t device, uint8_t module, uint8_t subModule, std::string& deviceName,
                                      std::string& moduleName, std::string& subModuleName) {
  deviceName.clear();
  moduleName.clear();
  subModuleName.clear();
  QvGateHold hold(devicefiles::InformationGate());
  try {
    const std::string path = devicefiles::InformationPath();
    if (path.empty()) return QV_RESULT_NOT_FOUND;
    QvXMLDocument document(path);
    if (document.LoadDocument() != QV_RESULT_OK) return QV_RESULT_NOT_FOUND;
    // Climbs until no parent is left, so that the search for the device starts from the top.
    while (document.GotoParentElement() == QV_RESULT_OK) {
    }
    uint32_t r = document.GotoElement("device", "id", std::to_string(device));
    if (r == QV_RESULT_OK) r = document.GetValue("name", deviceName);
    if (r == QV_RESULT_OK) r = document.GotoParentElement();
    if (r != QV_RESULT_OK) return r;
    r = document.GotoElement("module", "id", std::to_string(module));
    if (r == QV_RESULT_OK) r = document.GetValue("name", moduleName);
    if (r != QV_RESULT_OK) return r;
    if (document.GotoElement("sub", "id", std::to_string(subModule)) != QV_RESULT_OK) return QV_RESULT_OK;
    return document.GetValue("name", subModuleName);
  } catch (...) {
    // Exceptions from loading, reading or string allocation end here and reach the caller as a
    // result code.
    return QV_RESULT_UNEXPECTED_EXCEPTION;
  }
}
