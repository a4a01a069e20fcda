#pragma once

#include <cstdint>
#include <memory>

#include "DataLink.h"
#include "LinkDrv.h"
#include "QvGate.h"

class CmdLink;

// The filter driver's handle, shared by the filter data links of one device;
// its control requests go one at a time under the gate.
struct FilterDriverLink {
  LinkDrv driver;
  QvGate gate;
};

// A data channel handed to the filter driver. The list's first filter link
// opens the driver link; the device's other filter links share it.
class DataLinkFilter : public DataLink {
 public:
  // With `shared` null the link opens a driver link of its own at Connect.
  DataLinkFilter(uint32_t channelId, CmdLink* commandLink, std::shared_ptr<FilterDriverLink> shared);
  ~DataLinkFilter() override;

  uint32_t SetFirstPacketTimeout(uint32_t ms) override;
  uint32_t SetPacketTimeout(uint32_t ms) override;
  uint32_t SetRequestTimeout(uint32_t ms) override;
  void SetMulticast(const char*, bool) override {}
  void Connect(const QvAdapterID& adapter, const char* address) override;
  uint32_t Flush() override { return 0; }
  uint32_t ReceiveImage(void* buffer, uint32_t size, QvResultEvent* event, DriverSharedMemory* record,
                        bool passBadImages, bool noResend, const DataReceiverSetting* setting) override;
  void AfterReceiveRequest() override {}
  void AbortReceive() override;
  void SendData(const void* data, uint32_t size) override;

  const std::shared_ptr<FilterDriverLink>& GetDriverLink() const { return m_driver; }
  bool OwnsDriverLink() const { return m_owner; }

 private:
  void SendTimeout(int index, uint32_t ms);

  std::shared_ptr<FilterDriverLink> m_driver;
  bool m_owner;
};
