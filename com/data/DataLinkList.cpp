/*
 * Makes a device's data links on demand and keeps them by channel id. Settings given before a link
 * exists are stored and marked in a mask, then applied when GetLink makes it; time-outs also go to
 * the links already there. The access mode picks the link class, and a change of mode affects only
 * links made afterwards. The command link is held as a plain pointer and handed to new links, so
 * it has to outlive their use of it.
 */
#include "DataLinkList.h"

#include <new>

#include "CmdLinkDrv.h"
#include "DataLink.h"
#include "DataLinkDrv.h"
#include "DataLinkFilter.h"
#include "DataLinkUDP.h"
#include "QvConfig.h"
#include "QvErrorInfo.h"
#include "QvResultCode.h"

namespace {
constexpr const char* kModule = "DataLinkList";
}

DataLinkList::DataLinkList() : m_accessMode(QvConfig::MODE_UDP) {}

DataLinkList::~DataLinkList() { RemoveAll(); }

// Only links made from now on get the group: existing ones are not touched.
void DataLinkList::SetMulticast(const std::string& address, bool enabled) {
  m_multicast = address;
  m_multicastEnabled = enabled;
  m_settingsMask |= MASK_MULTICAST;
}

void DataLinkList::ClearMulticast() {
  m_multicast.clear();
  m_multicastEnabled = true;
  m_settingsMask &= ~MASK_MULTICAST;
}

std::unique_ptr<DataLink> DataLinkList::MakeLink(uint32_t channelId) {
  switch (m_accessMode) {
    case QvConfig::MODE_DRV: {
      // The cast also gives null when no command link has been set, so both cases end in the same
      // error.
      auto* driverLink = dynamic_cast<CmdLinkDrv*>(m_commandLink);
      if (!driverLink) {
        throw QvErrorInfo("You need to connect using the driver", QV_RESULT_NOT_SUPPORTED, kModule, __LINE__, 0);
      }
      return std::unique_ptr<DataLink>(new (std::nothrow) DataLinkDrv(channelId, driverLink));
    }
    case QvConfig::MODE_UDP:
      // The constructor may run out of memory too, not just the allocation of the object. Null
      // tells GetLink to report the shortage as a QvErrorInfo.
      try {
        return std::unique_ptr<DataLink>(new DataLinkUDP(channelId, m_commandLink));
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
    case QvConfig::MODE_FILTER: {
      // The first filter link opens the driver link; the others share the one
      // of the link with the lowest channel id.
      std::shared_ptr<FilterDriverLink> shared;
      for (auto& [id, link] : m_links) {
        if (auto* filter = dynamic_cast<DataLinkFilter*>(link.get())) {
          shared = filter->GetDriverLink();
          break;
        }
      }
      return std::unique_ptr<DataLink>(new (std::nothrow) DataLinkFilter(channelId, m_commandLink, shared));
    }
    default:
      throw QvErrorInfo("Unsupported access mode", QV_RESULT_NOT_SUPPORTED, kModule, __LINE__, 0);
  }
}

DataLink* DataLinkList::GetLink(uint32_t channelId, bool create) {
  auto it = m_links.find(channelId);
  if (it != m_links.end()) return it->second.get();
  if (!create) throw QvErrorInfo("Invalid channel id", QV_RESULT_INVALID_ARGUMENT, kModule, __LINE__, 0);
  std::unique_ptr<DataLink> link = MakeLink(channelId);
  if (!link) throw QvErrorInfo("FATAL ERROR: Not enough memory", QV_RESULT_NOT_ENOUGH_MEMORY, kModule, __LINE__, 0);
  // The group must be known before Connect, because the UDP link derives its local port from it
  // there and opens no packet ring for multicast.
  if (m_settingsMask & MASK_MULTICAST) link->SetMulticast(m_multicast.c_str(), m_multicastEnabled);
  link->Connect(m_adapter, m_address.c_str());
  // The mask tells a time-out set to 0 from one never set: without its bit the link keeps its own
  // default, such as 500 ms between packets.
  if (m_settingsMask & MASK_FIRST_PACKET) link->SetFirstPacketTimeout(m_firstPacketTimeout);
  if (m_settingsMask & MASK_PACKET) link->SetPacketTimeout(m_packetTimeout);
  if (m_settingsMask & MASK_REQUEST) link->SetRequestTimeout(m_requestTimeout);
  DataLink* result = link.get();
  // The link is stored last. If a step above throws, it is destroyed and the next call for this
  // channel starts afresh.
  m_links[channelId] = std::move(link);
  return result;
}

// Keeps a time-out for links made later and hands it to every link there is;
// the first failure's code is the result.
uint32_t DataLinkList::SetTimeout(uint32_t ms, uint32_t& kept, uint32_t mask, uint32_t (DataLink::*set)(uint32_t)) {
  kept = ms;
  m_settingsMask |= mask;
  uint32_t first = 0;
  for (auto& [id, link] : m_links) {
    // The call goes to the link class's own override. A failure code does not stop the loop:
    // results 0, 5, 7 return 5, and all three links have been given the value.
    uint32_t r = ((*link).*set)(ms);
    if (!first) first = r;
  }
  return first;
}

uint32_t DataLinkList::SetFirstPacketTimeout(uint32_t ms) {
  return SetTimeout(ms, m_firstPacketTimeout, MASK_FIRST_PACKET, &DataLink::SetFirstPacketTimeout);
}

uint32_t DataLinkList::SetPacketTimeout(uint32_t ms) {
  return SetTimeout(ms, m_packetTimeout, MASK_PACKET, &DataLink::SetPacketTimeout);
}

uint32_t DataLinkList::SetRequestTimeout(uint32_t ms) {
  return SetTimeout(ms, m_requestTimeout, MASK_REQUEST, &DataLink::SetRequestTimeout);
}

void DataLinkList::ClearResetFlags() {
  for (auto& [id, link] : m_links) link->ClearResetFlag();
}

// Links go in falling channel order, for example 2, 1, 0. The filter driver link is
// reference-counted and lasts until its last holder is gone.
void DataLinkList::RemoveAll() {
  // Filter links that share the first one's driver link go first.
  while (!m_links.empty()) m_links.erase(std::prev(m_links.end()));
}
