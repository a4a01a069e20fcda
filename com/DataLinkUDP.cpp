/*
 * Receives images over UDP into buffers supplied by callers. ReceiveImage takes a free slot,
 * queues the buffer with the receiver and wakes the thread in Run, which feeds datagrams to the
 * receiver and drives its timeouts and resend requests. RequestDone signals the caller's event and
 * gives the slot back. The gate guards the receiver's state, and two semaphores count the free
 * slots and the wake-ups.
 */
#include "DataLinkUDP.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "CmdLink.h"
#include "DataGateHold.h"
#include "DataReceiverSetting.h"
#include "QvErrorInfo.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"
#include "Utilities.h"

using qv::data::GateHold;

namespace {
constexpr const char* kModule = "DataLinkUDP";
}

DataLinkUDP::DataLinkUDP(uint32_t channelId, CmdLink* commandLink)
    : QvThread(QvThread::PRIORITY_NORMAL),
      DataLink(channelId),
      m_commandLink(commandLink),
      m_receiver(channelId, this),
      m_link(false, true),
      m_freeRequests(MAX_OUTSTANDING, MAX_OUTSTANDING),
      m_pendingRequests(0, MAX_OUTSTANDING) {
  m_receiver.SetRetryEngine(this);
  m_receiver.SetFirstPacketTimeout(m_firstPacketTimeout);
  m_receiver.SetPacketTimeout(m_packetTimeout);
  m_receiver.SetRequestTimeout(m_requestTimeout);
}

DataLinkUDP::~DataLinkUDP() {
  // Set before anything is aborted, so that RequestDone does not query the device for receptions
  // ended by the closing.
  m_closing = true;
  if (IsRunning()) {
    StopThread();
    // The thread may be asleep on this semaphore; the extra count wakes it so that it sees the
    // stop request.
    m_pendingRequests.Release(1);
    QvThread::WaitUntilSignaled();
  }
  // Receptions still outstanding end now, so that no caller waits for ever
  // on memory this link no longer fills.
  GateHold hold(m_gate);
  m_receiver.AbortAll();
}

uint32_t DataLinkUDP::SetFirstPacketTimeout(uint32_t ms) {
  GateHold hold(m_gate);
  DataLink::SetFirstPacketTimeout(ms);
  m_receiver.SetFirstPacketTimeout(ms);
  return 0;
}

uint32_t DataLinkUDP::SetPacketTimeout(uint32_t ms) {
  GateHold hold(m_gate);
  DataLink::SetPacketTimeout(ms);
  m_receiver.SetPacketTimeout(ms);
  return 0;
}

uint32_t DataLinkUDP::SetRequestTimeout(uint32_t ms) {
  GateHold hold(m_gate);
  DataLink::SetRequestTimeout(ms);
  m_receiver.SetRequestTimeout(ms);
  return 0;
}

void DataLinkUDP::SetMulticast(const char* address, bool enabled) {
  m_multicast = address ? address : "";
  m_link.SetMulticast(m_multicast.c_str(), enabled);
}

uint16_t DataLinkUDP::MulticastLocalPort(const std::string& group, uint32_t channelId) {
  if (group.empty()) return 0;
  uint8_t ip[4] = {};
  ParseIPText(group.c_str(), ip);
  return static_cast<uint16_t>(channelId + (ip[2] | ip[3] << 8));
}

void DataLinkUDP::Connect(const QvAdapterID& adapter, const char* address) {
  if (!IsRunning()) StartThread();
  uint16_t localPort = MulticastLocalPort(m_multicast, m_channelId);
  m_link.Connect(adapter, address, static_cast<uint16_t>(DATA_PORT_BASE + m_channelId), SOCKET_BUFFER_SIZE, localPort);
  m_connected = true;
  m_resetFlag = true;
}

uint32_t DataLinkUDP::Flush() {
  GateHold hold(m_gate);
  while (m_link.BytesAvailable() > 0) {
    if (m_link.Receive(m_buffer, RECEIVE_BUFFER_SIZE, 10) <= 0) break;
  }
  return 0;
}

uint32_t DataLinkUDP::ReceiveImage(void* buffer, uint32_t size, QvResultEvent* event, DriverSharedMemory* record,
                                   bool passBadImages, bool noResend, const DataReceiverSetting* setting) {
  if (m_resetFlag) throw QvErrorInfo("Device reset", QV_RESULT_DEVICE_RESET, kModule, __LINE__, 0);
  // Blocks while MAX_OUTSTANDING receptions are queued. The wait must stay outside the gate,
  // because Run needs the gate to finish the receptions that free a slot.
  m_freeRequests.WaitUntilSignaled();
  {
    GateHold hold(m_gate);
    uint8_t* memory = static_cast<uint8_t*>(buffer);
    if (noResend) {
      // Works on a copy, so the caller's setting stays as it was. Without resends a lost packet
      // cannot be recovered, so gaps are accepted, and passBadImages overrides the flag in the
      // setting.
      DataReceiverSetting s = setting ? *setting : DataReceiverSetting::Default(passBadImages);
      s.flags &= ~DataReceiverSetting::FLAG_RESEND;
      s.flags |= DataReceiverSetting::FLAG_ACCEPT_GAPS;
      s.flags = passBadImages ? s.flags | DataReceiverSetting::FLAG_PASS_BAD_IMAGES
                              : s.flags & ~DataReceiverSetting::FLAG_PASS_BAD_IMAGES;
      m_receiver.AddRequest(record, memory, size, event, &s);
    } else {
      m_receiver.AddRequest(record, memory, size, event, passBadImages);
    }
  }
  return m_pendingRequests.Release(1);
}

void DataLinkUDP::AbortReceive() {
  GateHold hold(m_gate);
  m_receiver.AbortAll();
}

void DataLinkUDP::SendData(const void* data, uint32_t size) { m_link.Send(data, static_cast<int>(size)); }

void DataLinkUDP::RequestDone(QvResultEvent* event, uint32_t result, uint32_t) {
  if (event) event->Signal(result);
  m_freeRequests.Release(1);
  if (result == QV_RESULT_OK || m_closing || !m_commandLink) return;
  // A failed image: is the device still there? The command link serialises
  // this read with every other transaction on it.
  try {
    uint16_t word = 0;
    // The word itself is not used; only whether the read throws matters.
    m_commandLink->ReadConfigs(0, &word, 1, 0);
  } catch (...) {
    m_resetFlag = true;
  }
}

uint8_t* DataLinkUDP::AllocatePacket(uint32_t size, uint32_t) { return static_cast<uint8_t*>(std::malloc(size)); }

void DataLinkUDP::SendPacket(uint8_t* packet, uint32_t size) {
  // Takes over the packet that AllocatePacket got from malloc and frees it even if sending throws.
  std::unique_ptr<uint8_t, decltype(&std::free)> owned(packet, &std::free);
  // The packet number goes low byte first into bytes 2 and 3, so 0x1234 becomes 0x34, 0x12; after
  // 65535 it starts again at 0.
  uint16_t id = m_resendCounter.fetch_add(1);
  packet[2] = static_cast<uint8_t>(id);
  packet[3] = static_cast<uint8_t>(id >> 8);
  SendData(packet, size);
}

uint32_t DataLinkUDP::Run() {
  SetPriority(QvThread::PRIORITY_TIME_CRITICAL);
  for (;;) {
    m_pendingRequests.WaitUntilSignaled();
    if (IsStopping()) return 0;
    for (;;) {
      uint32_t wait;
      {
        GateHold hold(m_gate);
        // Back to the semaphore when nothing is active. Counts left over from receptions already
        // finished just lead here again.
        if (m_receiver.GetActiveCount() == 0) break;
        // The upper limit makes the thread look regularly for a stop request and for receptions
        // added during the wait.
        wait = std::min(m_receiver.GetNextDeadline(0), MAX_RECEIVE_WAIT);
      }
      if (IsStopping()) return 0;
      // The wait for a datagram runs outside the gate, so that callers adding
      // or aborting receptions get in between datagrams.
      int received = 0;
      bool failed = false;
      try {
        received = m_link.Receive(m_buffer, RECEIVE_BUFFER_SIZE, wait);
      } catch (...) {
        // Only noted here, because the receptions may be aborted only under the gate, which is not
        // held during the wait.
        failed = true;
      }
      GateHold hold(m_gate);
      try {
        // Thrown again under the gate, so that a socket error and an error in the receiver end in
        // the same AbortAll.
        if (failed) throw QvErrorInfo("Socket error", QV_RESULT_UNEXPECTED_ERROR, kModule, __LINE__, 0);
        if (received > 0) m_receiver.HandlePacket(m_buffer, static_cast<uint32_t>(received));
        // Runs even when no datagram came, since a silent device is noticed only through its
        // deadlines.
        m_receiver.CheckTimeouts();
        m_receiver.SendPendingRequests();
      } catch (...) {
        m_receiver.AbortAll();
      }
    }
  }
}
