#pragma once

#include <string>

#include "CmdLink.h"
#include "LinkDrv.h"
#include "QvGate.h"

// The command link through the interface driver: each packet is a control
// request on the driver handle, one request at a time under the link's gate.
class CmdLinkDrv : public CmdLink {
 public:
  static constexpr uint32_t MAX_PACKET_SIZE = 8128;
  static constexpr size_t CONNECT_RECORD_SIZE = 20;

  CmdLinkDrv();
  ~CmdLinkDrv() override;

  uint32_t GetPacketSize() override;
  uint32_t SetPacketSize(uint32_t size) override;
  uint32_t SetAnswerTimeout(uint32_t ms) override;
  void CheckStatus() override;
  void SetMulticast(const char* address, bool enable) override;
  void Connect(const QvAdapterID& adapter, const char* address) override;
  void Disconnect() override;
  void FlushAnswers() override;
  void Receive(void* buffer, uint32_t& size) override;
  void Send(const void* packet, uint32_t length, bool broadcast) override;
  void SetOption(uint32_t value) override;

  // The 20-byte connect record for a device address text and the multicast
  // settings (an empty multicast text leaves bytes 12-19 zero).
  static void BuildConnectRecord(const char* address, const std::string& multicast, bool enable,
                                 uint8_t record[CONNECT_RECORD_SIZE]);

  // The driver handle, shared with the interrupt and data links; control
  // requests on it from those links go under Gate().
  LinkDrv& Driver() { return m_driver; }
  QvGate& Gate() { return m_gate; }
  // What the driver answered to the connect request.
  uint32_t ConnectResult() const { return m_connectResult; }

 private:
  bool Control(uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
               uint32_t* returned, bool throwOnError);

  LinkDrv m_driver;
  uint32_t m_packetSize = 8128;
  std::string m_multicast;
  bool m_multicastEnabled = true;
  uint32_t m_connectResult = 0;
  QvGate m_gate;
};
