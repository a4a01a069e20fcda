/*
 * Sends an identity query through one link after another and turns the answers into list entries.
 * Find picks the UDP or the driver path by access mode; both open a new link for each index and
 * hand received bytes to TakeAnswer, which checks them, looks up the stored name, drops duplicates
 * and asks the filter. Results live in the caller's list, so a search without clearing builds on
 * earlier ones. Names live in an XML file, and SetName and GetName hold the same gate while they
 * use it. SetIP stands apart: it builds one BOOTP reply and sends it.
 */
#include "QvDeviceFinder.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "DeviceFiles.h"
#include "DiscoveryRecords.h"
#include "LinkDrv.h"
#include "LinkUDP.h"
#include "QvGateHold.h"
#include "QvResultCode.h"
#include "QvThread.h"
#include "QvXMLDocument.h"

namespace {

constexpr const char* kSource = "QvDeviceFinder";
constexpr const char* kBroadcast = "[255.255.255.255]";
// The socket receive buffer of the discovery link. The device protocol asks
// for 128 bytes; on this platform the smallest buffer the system grants holds
// one or two datagrams, so the answers of several devices, which arrive
// together, would be lost. The buffer holds a few hundred answers instead.
constexpr uint32_t kDiscoveryReceiveBuffer = 256 * 1024;

}  // namespace

// ---- DeviceEntry ----

QvDeviceFinder::DeviceEntry::DeviceEntry()
    : accessMode(QvConfig::MODE_DRV),
      deviceID(0),
      moduleID(0),
      subModuleID(0),
      vendorID(0),
      versionMajor(0),
      versionMinor(0) {}

QvDeviceFinder::DeviceEntry::DeviceEntry(const DeviceEntry& other) = default;

QvDeviceFinder::DeviceEntry& QvDeviceFinder::DeviceEntry::operator=(const DeviceEntry& other) = default;

// Every field takes part, so an entry counts as a duplicate only when nothing changed. A device
// that answers again with another IP address is unequal and is listed a second time.
bool QvDeviceFinder::DeviceEntry::operator==(const DeviceEntry& other) const {
  return accessMode == other.accessMode && adapterID == other.adapterID && ipAddress == other.ipAddress &&
         macAddress == other.macAddress && deviceID == other.deviceID && moduleID == other.moduleID &&
         subModuleID == other.subModuleID && vendorID == other.vendorID && versionMajor == other.versionMajor &&
         versionMinor == other.versionMinor && multicastAddress == other.multicastAddress && name == other.name;
}

// ---- finder ----

// The system's socket layer needs no start on this platform.
QvDeviceFinder::QvDeviceFinder() = default;
QvDeviceFinder::~QvDeviceFinder() = default;

uint32_t QvDeviceFinder::SelectDevice(DeviceEntry& entry, void* ownerWindow) {
  // The dialog works on a copy, so the caller's entry stays as it was when the user confirms
  // nothing or an exception ends the dialog.
  DeviceEntry chosen(entry);
  try {
    if (!RunDeviceFinderDialog(*this, chosen, ownerWindow)) return QV_RESULT_NOT_FOUND;
  } catch (...) {
    return QV_RESULT_NOT_FOUND;
  }
  entry = chosen;
  return QV_RESULT_OK;
}

uint32_t QvDeviceFinder::Find(QvConfig::AccessMode mode, std::list<DeviceEntry>& list, unsigned int timeoutMs,
                              bool clear, Filter filter, void* context) const {
  // The mode is checked before the list is cleared: an unsupported mode leaves the list untouched
  // even with clear set.
  if (mode != QvConfig::MODE_UDP && mode != QvConfig::MODE_DRV && mode != QvConfig::MODE_FILTER)
    return QV_RESULT_NOT_SUPPORTED;
  if (clear) list.clear();
  if (mode == QvConfig::MODE_UDP) return FindOnAdapterUDP(mode, list, timeoutMs, filter, context);
  return FindThroughDriver(mode, list, timeoutMs, filter, context);
}

// The result means "go on listening", not "accepted": a malformed answer and a duplicate both give
// true, and false comes from the filter alone.
bool QvDeviceFinder::TakeAnswer(QvConfig::AccessMode mode, const QvAdapterID& adapter, const uint8_t* data, size_t size,
                                std::list<DeviceEntry>& list, Filter filter, void* context) const {
  discovery::IdentityAnswer answer;
  if (!discovery::ReadIdentityAnswer(data, size, answer)) return true;
  DeviceEntry entry;
  entry.accessMode = mode;
  entry.adapterID = adapter;
  entry.macAddress = discovery::MacText(answer.mac);
  entry.ipAddress = discovery::IpText(answer.ip);
  entry.deviceID = answer.deviceID;
  entry.moduleID = answer.moduleID;
  entry.subModuleID = answer.subModuleID;
  entry.vendorID = answer.vendorID;
  entry.versionMajor = answer.versionMajor;
  entry.versionMinor = answer.versionMinor;
  entry.multicastAddress = discovery::MulticastText(answer);
  std::string name;
  // A failed lookup, such as a missing names file, leaves the name empty and the device is still
  // listed. The name must be set before the search for duplicates, because it takes part in the
  // comparison.
  if (GetName(entry.macAddress, name) == QV_RESULT_OK) entry.name = name;
  if (std::find(list.begin(), list.end(), entry) != list.end()) return true;
  // The filter runs before the entry is in the list. If it throws, the entry is not listed and the
  // calling search turns the exception into its error result.
  const bool goOn = filter == nullptr || filter(entry, context);
  list.push_back(entry);
  return goOn;
}

uint32_t QvDeviceFinder::FindOnAdapterUDP(QvConfig::AccessMode mode, std::list<DeviceEntry>& list,
                                          unsigned int timeoutMs, Filter filter, void* context) const {
  const auto query = discovery::IdentityQuery();
  std::vector<uint8_t> buffer(discovery::kAnswerBufferSize);
  try {
    // The index has no upper bound here; GetAdapter ends the loop by returning false for the first
    // index without an adapter.
    for (uint32_t n = 0;; ++n) {
      QvAdapterID adapter;
      auto link = std::make_unique<LinkUDP>(true, false);
      try {
        if (!LinkUDP::GetAdapter(n, adapter)) break;
        link->Connect(adapter, kBroadcast, discovery::kCommandPort, kDiscoveryReceiveBuffer, 0);
      } catch (const QvErrorInfo& e) {
        // The remaining adapters are not asked, but no error is stored: the result depends on what
        // the list holds by then. Other codes reach the outer handler and are stored.
        if (e.ResultCode == QV_RESULT_NETWORK_ERROR) break;  // ends the UDP discovery
        throw;
      }
      link->SendTo(query.data(), static_cast<int>(query.size()), kBroadcast, discovery::kCommandPort);
      for (;;) {
        int n = 0;
        try {
          // The timeout counts for each wait, not for the whole adapter. With 200 ms and answers
          // at 50 and 120 ms, listening ends at about 320 ms.
          n = link->Receive(buffer.data(), static_cast<int>(buffer.size()), timeoutMs);
        } catch (const QvErrorInfo& e) {
          // An empty datagram ("Socket closed" on this link, which nothing
          // shuts down) is an answer that fails the check: it is dropped,
          // and the answers of the devices behind it are still taken.
          if (e.ResultCode != QV_RESULT_ABORTED) throw;
          continue;
        }
        if (n <= 0) break;
        if (!TakeAnswer(mode, adapter, buffer.data(), static_cast<size_t>(n), list, filter, context)) break;
      }
      link->Close();
    }
  } catch (const QvErrorInfo& e) {
    return SetErrorInfo(e);
  } catch (...) {
    return SetErrorInfo("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, kSource, __LINE__, 0);
  }
  // Entries kept from an earlier search count too, so without clearing an unanswered query can
  // still give QV_RESULT_OK.
  return list.empty() ? QV_RESULT_NO_AVAILABLE_DATA : QV_RESULT_OK;
}

uint32_t QvDeviceFinder::FindThroughDriver(QvConfig::AccessMode mode, std::list<DeviceEntry>& list,
                                           unsigned int timeoutMs, Filter filter, void* context) const {
  // MODE_FILTER enumerates and opens its instances by name; both calls below must use the same
  // choice, or the index would refer to another set of instances.
  const bool byName = mode == QvConfig::MODE_FILTER;
  const auto query = discovery::IdentityQuery();
  std::vector<uint8_t> buffer(discovery::kAnswerBufferSize);
  try {
    for (uint32_t n = 0;; ++n) {
      QvAdapterID adapter;
      uint32_t address = 0;
      LinkDrv link;
      try {
        if (!LinkDrv::GetAdapterInfo(n, byName, adapter, address)) break;
        if (byName)
          link.OpenByName(adapter);
        else
          link.Open(adapter);
      } catch (const QvErrorInfo& e) {
        if (e.ResultCode == QV_RESULT_DRIVER_ERROR) break;  // ends the driver discovery
        throw;
      }
      uint32_t returned = 0;
      // This request stands outside the inner try: its failure ends the whole search with a stored
      // error, while a failed query below skips just this instance.
      link.IoControl(IOCTL_GET_FOUND_DEVICES, nullptr, 0, nullptr, 0, &returned, nullptr, true);
      try {
        link.IoControl(IOCTL_FIND_DEVICES, query.data(), static_cast<uint32_t>(query.size()), nullptr, 0, &returned,
                       nullptr, true);
      } catch (const QvErrorInfo&) {
        continue;  // this instance cannot send: take the next one
      }
      // The driver gathers answers during this pause, which is spent in full on each queried
      // instance: three instances at 200 ms take at least 600 ms.
      QvThread::Sleep(timeoutMs);
      for (;;) {
        returned = 0;
        // The same code as the query, but without input and with an output buffer, fetches one
        // frame per call until the driver has no more.
        if (!link.IoControl(IOCTL_FIND_DEVICES, nullptr, 0, buffer.data(), static_cast<uint32_t>(buffer.size()),
                            &returned, nullptr, false))
          break;
        // The reported length is capped at the buffer size, and the next check drops frames
        // without payload, so the subtraction of the header size cannot wrap around.
        const size_t size = std::min<size_t>(returned, buffer.size());
        if (size <= discovery::kFrameHeaderSize) continue;
        if (!TakeAnswer(mode, adapter, buffer.data() + discovery::kFrameHeaderSize, size - discovery::kFrameHeaderSize,
                        list, filter, context))
          break;
      }
      link.Close();
    }
  } catch (const QvErrorInfo& e) {
    return SetErrorInfo(e);
  } catch (...) {
    return SetErrorInfo("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, kSource, __LINE__, 0);
  }
  return list.empty() ? QV_RESULT_NO_AVAILABLE_DATA : QV_RESULT_OK;
}

uint32_t QvDeviceFinder::SetIP(QvConfig::AccessMode mode, const QvAdapterID& adapter, const std::string& mac,
                               const std::string& ip) {
  uint8_t macBytes[6], ipBytes[4];
  // Both texts and the mode are checked before a link is opened, so refused arguments send
  // nothing.
  if (!discovery::ReadMacText(mac, macBytes) || !discovery::ReadIpText(ip, ipBytes)) return QV_RESULT_INVALID_ARGUMENT;
  if (mode != QvConfig::MODE_UDP && mode != QvConfig::MODE_FILTER && mode != QvConfig::MODE_DRV)
    return QV_RESULT_INVALID_ARGUMENT;
  try {
    uint32_t server = 0;
    bool found = false;
    if (mode == QvConfig::MODE_DRV)
      found = LinkDrv::FindAdapterAddress(adapter, false, server);
    else
      found = LinkUDP::GetAdapterAddress(adapter, server);
    // An unknown adapter is no error yet: the reply is built with server address 0, and opening
    // the link below decides the result.
    if (!found) server = 0;
    const auto reply = discovery::BootpReply(macBytes, ipBytes, server);
    if (mode == QvConfig::MODE_DRV) {
      LinkDrv link;
      link.Open(adapter);
      uint32_t returned = 0;
      link.IoControl(IOCTL_SET_IP, reply.data(), static_cast<uint32_t>(reply.size()), nullptr, 0, &returned, nullptr,
                     true);
    } else {
      LinkUDP link(true, false);
      link.Connect(adapter, kBroadcast, discovery::kBootpClientPort, 128, 0);
      link.SendTo(reply.data(), static_cast<int>(reply.size()), kBroadcast, discovery::kBootpClientPort);
    }
  } catch (const QvErrorInfo& e) {
    // The code is returned without being stored, unlike in the searches, so GetErrorInfo does not
    // report a failed SetIP.
    return e.ResultCode;
  } catch (...) {
    return QV_RESULT_UNEXPECTED_EXCEPTION;
  }
  return QV_RESULT_OK;
}

// ---- device names ----

uint32_t QvDeviceFinder::SetName(const std::string& mac, const std::string& name) const {
  // Held from loading to writing, so that two SetName calls cannot both load the old file and lose
  // one of the names.
  QvGateHold hold(devicefiles::NamesGate());
  const std::string& path = devicefiles::NamesPath();
  if (path.empty()) return QV_RESULT_CANNOT_OPEN_FILE;
  try {
    QvXMLDocument document(path);
    uint32_t r = document.LoadDocument();
    // A file that does not load, as before the first name is stored, gives way to a new document
    // with the root "Devices".
    if (r != QV_RESULT_OK) {
      r = document.CreateDocument("Devices");
      if (r != QV_RESULT_OK) return r;
    }
    // The old element goes first, so a renamed device keeps one element and an empty name needs no
    // further step.
    if (document.GotoElement("Device", "MAC", mac) == QV_RESULT_OK) {
      r = document.DeleteElement();
      if (r != QV_RESULT_OK) return r;
    }
    if (!name.empty()) {
      if ((r = document.CreateElement("Device")) != QV_RESULT_OK) return r;
      if ((r = document.SetAttribute("MAC", mac)) != QV_RESULT_OK) return r;
      if ((r = document.CreateElement("Name", name)) != QV_RESULT_OK) return r;
    }
    return document.WriteToFile();
  } catch (...) {
    return QV_RESULT_UNEXPECTED_EXCEPTION;
  }
}

uint32_t QvDeviceFinder::GetName(const std::string& mac, std::string& name) const {
  QvGateHold hold(devicefiles::NamesGate());
  const std::string& path = devicefiles::NamesPath();
  if (path.empty()) return QV_RESULT_CANNOT_OPEN_FILE;
  try {
    QvXMLDocument document(path);
    uint32_t r = document.LoadDocument();
    if (r != QV_RESULT_OK) return r;
    if ((r = document.GotoElement("Device", "MAC", mac)) != QV_RESULT_OK) return r;
    std::string value;
    if ((r = document.GetValue("Name", value)) != QV_RESULT_OK) return r;
    // Assigned only after every step succeeded; on each error return the caller's text keeps its
    // value.
    name = value;
    return QV_RESULT_OK;
  } catch (...) {
    return QV_RESULT_UNEXPECTED_EXCEPTION;
  }
}
