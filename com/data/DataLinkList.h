#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "QvAdapterID.h"

class CmdLink;
class DataLink;

// The data links of one device, one per channel, each made on first use by
// the device's access mode. The device object fills in where the links go
// before the first one is made, and serialises its use of the list.
class DataLinkList {
 public:
  // Which settings were given: they are applied to every new link.
  static constexpr uint32_t MASK_MULTICAST = 1;
  static constexpr uint32_t MASK_FIRST_PACKET = 2;
  static constexpr uint32_t MASK_PACKET = 4;
  static constexpr uint32_t MASK_REQUEST = 8;

  DataLinkList();
  ~DataLinkList();
  DataLinkList(const DataLinkList&) = delete;
  DataLinkList& operator=(const DataLinkList&) = delete;

  void SetAccessMode(uint32_t mode) { m_accessMode = mode; }
  uint32_t GetAccessMode() const { return m_accessMode; }
  void SetAdapter(const QvAdapterID& adapter) { m_adapter = adapter; }
  void SetAddress(const std::string& address) { m_address = address; }
  void SetCommandLink(CmdLink* link) { m_commandLink = link; }
  // The group address and whether the links join it; ClearMulticast forgets both.
  void SetMulticast(const std::string& address, bool enabled);
  void ClearMulticast();
  uint32_t GetSettingsMask() const { return m_settingsMask; }

  // The channel's link; with `create` a missing one is made and connected.
  DataLink* GetLink(uint32_t channelId, bool create);
  uint32_t SetFirstPacketTimeout(uint32_t ms);
  uint32_t SetPacketTimeout(uint32_t ms);
  uint32_t SetRequestTimeout(uint32_t ms);
  void ClearResetFlags();
  void RemoveAll();
  size_t GetLinkCount() const { return m_links.size(); }

 private:
  uint32_t SetTimeout(uint32_t ms, uint32_t& kept, uint32_t mask, uint32_t (DataLink::*set)(uint32_t));
  std::unique_ptr<DataLink> MakeLink(uint32_t channelId);

  uint32_t m_settingsMask = 0;
  QvAdapterID m_adapter;
  std::string m_address;
  CmdLink* m_commandLink = nullptr;
  std::map<uint32_t, std::unique_ptr<DataLink>> m_links;
  uint32_t m_accessMode;
  std::string m_multicast;
  bool m_multicastEnabled = true;
  uint32_t m_firstPacketTimeout = 0;
  uint32_t m_packetTimeout = 0;
  uint32_t m_requestTimeout = 0;
};
