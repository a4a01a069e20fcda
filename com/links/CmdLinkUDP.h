#pragma once

#include "CmdLink.h"
#include "LinkUDP.h"

// The command link over UDP: datagrams to the device's port 20200 on a
// connected socket that may also broadcast.
class CmdLinkUDP : public CmdLink {
 public:
  static constexpr uint32_t MAX_PACKET_SIZE = 16224;

  CmdLinkUDP();
  ~CmdLinkUDP() override;

  uint32_t GetPacketSize() override;
  uint32_t SetPacketSize(uint32_t size) override;
  void SetMulticast(const char* address, bool enable) override;
  void Connect(const QvAdapterID& adapter, const char* address) override;
  void Disconnect() override;
  void Abort() override;
  void FlushAnswers() override;
  void Receive(void* buffer, uint32_t& size) override;
  void Send(const void* packet, uint32_t length, bool broadcast) override;

  LinkUDP& Socket() { return m_link; }

 private:
  LinkUDP m_link;
  uint32_t m_packetSize = 1440;
};
