// Default bodies of the device's seams to the data path, the serial ports and
// the device finder. They are weak: the files of those parts define the real
// ones, which take their place at link time. Until then a device keeps no data
// links and no serial-port records, and cannot assign an IP address.

#include "QvDevice.h"
#include "QvResultCode.h"

#define QV_WEAK __attribute__((weak))

// ---- data links ----

QV_WEAK bool QvDevice::CreateDataLinkList() { return true; }
QV_WEAK void QvDevice::DestroyDataLinkList() {}
QV_WEAK bool QvDevice::HasDataLinkList() const { return m_dataLinkListReady; }
QV_WEAK void QvDevice::ConfigureDataLinks() {}
QV_WEAK void QvDevice::OpenDataLink(unsigned short) {}
QV_WEAK void QvDevice::RemoveDataLinks() {}
QV_WEAK void QvDevice::ClearDataLinkResetFlags() {}
QV_WEAK uint32_t QvDevice::SetDataLinkTimeout(int, uint32_t) { return QV_RESULT_OK; }

// ---- serial ports and bridge ----

QV_WEAK void QvDevice::AllocatePorts() {}
QV_WEAK void QvDevice::FreePorts() {}
QV_WEAK bool QvDevice::HandlePortInterrupt(uint32_t kind, const void*, uint32_t) { return kind < 10; }
QV_WEAK bool QvDevice::IsBridgeRunning() const { return false; }
QV_WEAK void QvDevice::StopBridgeThreads() {}
QV_WEAK void QvDevice::DisableBridgeAfterTeardown() {}

// ---- IP assignment ----

QV_WEAK uint32_t QvDevice::AssignAddress(const std::string&, const std::string&) { return QV_RESULT_NOT_SUPPORTED; }
