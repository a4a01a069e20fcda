#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "QvAdapterID.h"

class QvResultEvent;
struct DataReceiverSetting;
struct DriverSharedMemory;

// The image data of one data channel of a device: receptions of one image
// into caller memory, blocks sent to the channel (acquisition control words,
// resend requests) and the channel's three reception time-outs. Failures are
// thrown as QvErrorInfo; the device object catches and stores them.
class DataLink {
 public:
  explicit DataLink(uint32_t channelId);
  virtual ~DataLink();
  DataLink(const DataLink&) = delete;
  DataLink& operator=(const DataLink&) = delete;

  virtual uint32_t SetFirstPacketTimeout(uint32_t ms);
  virtual uint32_t GetFirstPacketTimeout() const;
  virtual uint32_t SetPacketTimeout(uint32_t ms);
  virtual uint32_t GetPacketTimeout() const;
  virtual uint32_t SetRequestTimeout(uint32_t ms);
  virtual uint32_t GetRequestTimeout() const;
  virtual void SetMulticast(const char* address, bool enabled) = 0;
  virtual void ClearResetFlag();
  virtual void Connect(const QvAdapterID& adapter, const char* address) = 0;
  virtual uint32_t Flush() = 0;
  virtual uint32_t ReceiveImage(void* buffer, uint32_t size, QvResultEvent* event, DriverSharedMemory* record,
                                bool passBadImages, bool noResend, const DataReceiverSetting* setting) = 0;
  virtual void AfterReceiveRequest() = 0;
  virtual void AbortReceive() = 0;
  // Takes back the reception of `event` queued last, without signalling its
  // event (its control word could not be sent). The driver links hand each
  // reception to the driver at once and keep it.
  virtual void WithdrawReceive(QvResultEvent* event);
  virtual void SendData(const void* data, uint32_t size) = 0;
  // Which way the images come in, as the log says it (empty where there is
  // one way only).
  virtual std::string GetReceptionPathText() const { return {}; }
  // Datagrams of this channel the host dropped before the link could take
  // them (a socket buffer or packet ring that ran over) since it was
  // connected; 0 where the link cannot tell.
  virtual uint64_t GetDroppedPackets() const { return 0; }

  uint32_t GetChannelID() const { return m_channelId; }
  bool IsConnected() const { return m_connected.load(); }
  bool GetResetFlag() const { return m_resetFlag.load(); }

 protected:
  uint32_t m_channelId;
  std::atomic<bool> m_connected{false};
  std::atomic<bool> m_resetFlag{true};
  std::atomic<uint32_t> m_firstPacketTimeout{0};
  std::atomic<uint32_t> m_packetTimeout{500};
  std::atomic<uint32_t> m_requestTimeout{60000};
};

// The default port of data channel n on the device.
constexpr uint16_t DATA_PORT_BASE = 20202;
