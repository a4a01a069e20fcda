#pragma once

#include <cstdint>

#include "DataLink.h"

class CmdLinkDrv;

// A data channel handed to the interface driver: each reception is an
// asynchronous request that the driver completes by writing the image, its
// record and the record's status, and signalling the caller's event.
class DataLinkDrv : public DataLink {
 public:
  DataLinkDrv(uint32_t channelId, CmdLinkDrv* commandLink);
  ~DataLinkDrv() override;

  uint32_t SetFirstPacketTimeout(uint32_t ms) override;
  uint32_t SetPacketTimeout(uint32_t ms) override;
  uint32_t SetRequestTimeout(uint32_t ms) override;
  void SetMulticast(const char*, bool) override {}
  void Connect(const QvAdapterID& adapter, const char* address) override;
  uint32_t Flush() override;
  uint32_t ReceiveImage(void* buffer, uint32_t size, QvResultEvent* event, DriverSharedMemory* record,
                        bool passBadImages, bool noResend, const DataReceiverSetting* setting) override;
  void AfterReceiveRequest() override {}
  void AbortReceive() override;
  void SendData(const void* data, uint32_t size) override;

  // One image into the driver's high memory: `size` bytes into block `index`
  // (at most `indexBound`); `result` receives the driver's completion word.
  void ReceiveToHighMemory(uint32_t size, uint32_t index, uint32_t indexBound, QvResultEvent* event, uint32_t* result);

 private:
  uint32_t SendTimeout(int index, uint32_t ms);

  CmdLinkDrv* m_commandLink;
};
