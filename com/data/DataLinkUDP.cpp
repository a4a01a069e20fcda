#include "DataLinkUDP.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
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

// The datagrams of one batch arrived together: the reception thread reads the
// clock once per batch, and its timers see that time. Other threads (adding a
// request, for example) read the clock itself.
thread_local uint64_t t_batchTime = 0;
uint64_t BatchClock() { return t_batchTime ? t_batchTime : Timeout::SystemTime(); }
}  // namespace

DataLinkUDP::DataLinkUDP(uint32_t channelId, CmdLink* commandLink)
    : QvThread(QvThread::PRIORITY_NORMAL),
      DataLink(channelId),
      m_commandLink(commandLink),
      m_receiver(channelId, this),
      m_link(false, true),
      m_freeRequests(MAX_OUTSTANDING, MAX_OUTSTANDING),
      m_pendingRequests(0, MAX_OUTSTANDING) {
  m_receiver.SetRetryEngine(this);
  m_receiver.SetClock(&BatchClock);
  m_receiver.SetFirstPacketTimeout(m_firstPacketTimeout);
  m_receiver.SetPacketTimeout(m_packetTimeout);
  m_receiver.SetRequestTimeout(m_requestTimeout);
}

DataLinkUDP::~DataLinkUDP() {
  m_closing = true;
  if (IsRunning()) {
    StopThread();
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
  int granted = 0;
  socklen_t length = sizeof granted;
  if (::getsockopt(m_link.NativeSocket(), SOL_SOCKET, SO_RCVBUF, &granted, &length) == 0 && granted > 0)
    m_gatherBytes = std::max<uint32_t>(static_cast<uint32_t>(granted) / GATHER_SHARE, RECEIVE_BUFFER_SIZE);
  m_connected = true;
  m_resetFlag = true;
}

uint32_t DataLinkUDP::Flush() {
  GateHold hold(m_gate);
  while (m_link.BytesAvailable() > 0) {
    if (m_link.Receive(m_buffer[0], RECEIVE_BUFFER_SIZE, 10) <= 0) break;
  }
  return 0;
}

uint32_t DataLinkUDP::ReceiveImage(void* buffer, uint32_t size, QvResultEvent* event, DriverSharedMemory* record,
                                   bool passBadImages, bool noResend, const DataReceiverSetting* setting) {
  if (m_resetFlag) throw QvErrorInfo("Device reset", QV_RESULT_DEVICE_RESET, kModule, __LINE__, 0);
  m_freeRequests.WaitUntilSignaled();
  {
    GateHold hold(m_gate);
    uint8_t* memory = static_cast<uint8_t*>(buffer);
    if (noResend) {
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

void DataLinkUDP::WithdrawReceive(QvResultEvent* event) {
  GateHold hold(m_gate);
  if (m_receiver.Withdraw(event)) m_freeRequests.Release(1);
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
    m_commandLink->ReadConfigs(0, &word, 1, 0);
  } catch (...) {
    m_resetFlag = true;
  }
}

uint8_t* DataLinkUDP::AllocatePacket(uint32_t size, uint32_t) { return static_cast<uint8_t*>(std::malloc(size)); }

void DataLinkUDP::SendPacket(uint8_t* packet, uint32_t size) {
  std::unique_ptr<uint8_t, decltype(&std::free)> owned(packet, &std::free);
  uint16_t id = m_resendCounter.fetch_add(1);
  packet[2] = static_cast<uint8_t>(id);
  packet[3] = static_cast<uint8_t>(id >> 8);
  SendData(packet, size);
}

uint32_t DataLinkUDP::ReceiveBatch(uint32_t wait, uint32_t* sizes) {
  const int socket = m_link.NativeSocket();
  if (socket < 0) throw QvErrorInfo("Socket error", QV_RESULT_UNEXPECTED_ERROR, kModule, __LINE__, EBADF);
  mmsghdr messages[RECEIVE_BATCH];
  iovec vectors[RECEIVE_BATCH];
  for (uint32_t i = 0; i < RECEIVE_BATCH; ++i) {
    vectors[i] = {m_buffer[i], RECEIVE_BUFFER_SIZE};
    messages[i] = {};
    messages[i].msg_hdr.msg_iov = &vectors[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  // What already waits is taken at once; only an empty socket is waited on.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int n = ::recvmmsg(socket, messages, RECEIVE_BATCH, MSG_DONTWAIT, nullptr);
    if (n > 0) {
      for (int i = 0; i < n; ++i) sizes[i] = messages[i].msg_len;
      return static_cast<uint32_t>(n);
    }
    // A port-unreachable report from an earlier send is no datagram.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNREFUSED) {
      throw QvErrorInfo("Socket error", QV_RESULT_UNEXPECTED_ERROR, kModule, __LINE__, static_cast<uint32_t>(errno));
    }
    if (attempt == 0) {
      pollfd p{socket, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(wait)) <= 0) return 0;
    }
  }
  return 0;
}

uint32_t DataLinkUDP::Run() {
  SetPriority(QvThread::PRIORITY_TIME_CRITICAL);
  uint32_t sizes[RECEIVE_BATCH];
  uint32_t gather = MAX_GATHER_MICROSECONDS / 4;
  uint64_t gathered = 0;
  for (;;) {
    m_pendingRequests.WaitUntilSignaled();
    if (IsStopping()) return 0;
    for (;;) {
      uint32_t wait;
      {
        GateHold hold(m_gate);
        if (m_receiver.GetActiveCount() == 0) break;
        wait = std::min(m_receiver.GetNextDeadline(0), MAX_RECEIVE_WAIT);
      }
      if (IsStopping()) return 0;
      // The wait for datagrams runs outside the gate, so that callers adding
      // or aborting receptions get in between.
      uint32_t count = 0;
      bool failed = false;
      try {
        count = ReceiveBatch(wait, sizes);
      } catch (...) {
        failed = true;
      }
      {
        GateHold hold(m_gate);
        try {
          if (failed) throw QvErrorInfo("Socket error", QV_RESULT_UNEXPECTED_ERROR, kModule, __LINE__, 0);
          t_batchTime = Timeout::SystemTime();
          for (uint32_t i = 0; i < count; ++i) m_receiver.HandlePacket(m_buffer[i], sizes[i]);
          // Time-outs and resend requests after every receive attempt.
          m_receiver.CheckTimeouts();
          m_receiver.SendPendingRequests();
        } catch (...) {
          m_receiver.AbortAll();
        }
        t_batchTime = 0;
      }
      // The socket is drained while images stream: let the next datagrams
      // gather, for a time that follows how much came during the last pause.
      for (uint32_t i = 0; i < count; ++i) gathered += sizes[i];
      if (count > 0 && count < RECEIVE_BATCH) {
        const uint32_t limit = m_gatherBytes;
        if (gathered > limit) {
          gather = std::max(gather / 2, MIN_GATHER_MICROSECONDS);
        } else if (gathered < limit / 2) {
          gather = std::min(gather * 2, MAX_GATHER_MICROSECONDS);
        }
        gathered = 0;
        timespec pause{0, static_cast<long>(gather) * 1000};
        ::nanosleep(&pause, nullptr);
      } else if (count == 0) {
        gathered = 0;
      }
    }
  }
}
