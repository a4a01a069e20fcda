// The device's IP assignment before its links open (FLAG_SET_IP_ON_CONNECT):
// a BOOTP reply through the device finder, on the device's adapter.

#include "QvDevice.h"
#include "QvDeviceFinder.h"

uint32_t QvDevice::AssignAddress(const std::string& mac, const std::string& ip) {
  QvDeviceFinder finder;
  return finder.SetIP(static_cast<QvConfig::AccessMode>(m_accessMode), m_adapterId, mac, ip);
}
