#pragma once

// The interrupt link of a device: a worker thread that receives the device's
// interrupt packets, hands each to the handlers registered for its kinds and
// acknowledges it, and carries the host's two requests on this channel
// (setting and clearing the interrupt enable mask). IntLinkUDP talks to the
// device's port 20201, IntLinkDrv goes through the driver command link's
// handle.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "QvAdapterID.h"
#include "QvEvent.h"
#include "QvGate.h"
#include "QvThread.h"

class CmdLink;
class CmdLinkDrv;
class LinkUDP;

class IntLink : public QvThread {
 public:
  static constexpr uint32_t KIND_COUNT = 10;
  static constexpr uint32_t MAX_PACKET_SIZE = 522;
  static constexpr uint32_t PACKET_HEADER_SIZE = 14;

  // Returns true when it has consumed the interrupt.
  typedef bool (*Handler)(void* context, uint32_t kind, const void* data, uint32_t count);

  // The cause bit of each kind (0-9).
  static uint32_t CauseBit(uint32_t kind);

  explicit IntLink(bool multicastSlave);
  ~IntLink() override;

  uint32_t Run() override;

  virtual void SetMulticast(const char* address, bool enable);
  virtual void Start(const QvAdapterID& adapter, const char* address);
  virtual void ReceivePacket(void* buffer, uint32_t& size) = 0;
  virtual void SendPacket(const void* packet, uint32_t length) = 0;

  void Stop();
  // Throws "Invalid interrupt type" (18) for a kind outside 0 to 9.
  void Register(uint32_t kind, Handler handler, void* context);
  void Acknowledge();
  bool IsMulticastSlave() const { return m_multicastSlave; }
  bool IsStarted() const { return m_started; }

  // Interrupts are available (the start completed and the mask exchanges
  // were answered).
  std::atomic<bool> ready{false};

  // Test-only: the receive wait of the UDP link and the wait for a mask
  // answer (both 1000 ms).
  static void SetWaits(uint32_t receiveMs, uint32_t maskAnswerMs);
  static uint32_t ReceiveWait();

 protected:
  // Ends a reception in progress on the stopped thread (and every later one
  // at once), so that a stop does not wait out the receive's time-out.
  virtual void EndReception() {}

  std::string m_multicastAddress;

 private:
  bool MaskExchange(uint32_t mask);
  void SetMask();
  void ClearMask();
  void Dispatch(uint32_t kind, const void* data, uint32_t count);

  uint8_t m_answer[MAX_PACKET_SIZE] = {};
  uint32_t m_answerSize = 0;
  QvEvent m_answerEvent{false, false};
  std::atomic<bool> m_waiting{false};
  QvGate m_requestGate;
  std::mutex m_handlersMutex;
  std::vector<std::pair<void*, Handler>> m_handlers[KIND_COUNT];
  uint16_t m_requestNumber = 0;
  const bool m_multicastSlave;
  std::atomic<bool> m_started{false};
  std::mutex m_ackMutex;
  bool m_acknowledged = true;
  uint32_t m_lastCause = 0;
  uint16_t m_lastSequence = 0;
  uint16_t m_previousSequence = 0;
};

class IntLinkUDP : public IntLink {
 public:
  explicit IntLinkUDP(bool multicastSlave);
  ~IntLinkUDP() override;
  void Start(const QvAdapterID& adapter, const char* address) override;
  void ReceivePacket(void* buffer, uint32_t& size) override;
  void SendPacket(const void* packet, uint32_t length) override;
  LinkUDP& Socket() { return *m_link; }

 protected:
  void EndReception() override;

 private:
  LinkUDP* m_link;
};

class IntLinkDrv : public IntLink {
 public:
  // The command link must be a CmdLinkDrv and outlive this link.
  IntLinkDrv(CmdLink* commandLink, bool multicastSlave);
  ~IntLinkDrv() override;
  void ReceivePacket(void* buffer, uint32_t& size) override;
  void SendPacket(const void* packet, uint32_t length) override;

 private:
  CmdLinkDrv* m_commandLink;
};
