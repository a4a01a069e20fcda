#include "DataLinkUDP.h"

#include <linux/filter.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "ByteOrder.h"
#include "CmdLink.h"
#include "DataReceiverSetting.h"
#include "QvErrorInfo.h"
#include "QvGateHold.h"
#include "QvResultCode.h"
#include "QvResultEvent.h"
#include "Utilities.h"

namespace {
constexpr const char* kModule = "DataLinkUDP";

// The datagrams of one batch arrived together: the reception thread reads the
// clock once per batch, and its timers see that time. Other threads (adding a
// request, for example) read the clock itself.
// Initial-exec: libraries loaded by name carry this file too, and the leak
// checker does not reliably walk their dynamic TLS blocks at exit.
thread_local uint64_t t_batchTime __attribute__((tls_model("initial-exec"))) = 0;
uint64_t BatchClock() { return t_batchTime ? t_batchTime : Timeout::SystemTime(); }

std::atomic<bool> g_ringAllowed{true};

}  // namespace

void DataLinkUDP::AllowRing(bool allowed) { g_ringAllowed = allowed; }

std::string DataLinkUDP::GetRingRefusal() const {
  QvGateHold hold(const_cast<QvGate&>(m_gate));
  return m_ringRefusal;
}

std::string DataLinkUDP::GetReceptionPathText() const {
  QvGateHold hold(const_cast<QvGate&>(m_gate));
  std::string text = "Data link of channel " + std::to_string(m_channelId) + ": ";
  if (m_useRing) return text + "image data from the packet ring on " + m_ring.InterfaceName();
  text += "image data from the UDP socket";
  if (!m_ringRefusal.empty()) return text + " (no packet ring: " + m_ringRefusal + ")";
  if (!m_multicast.empty()) return text + " (multicast)";
  return text + (g_ringAllowed ? "" : " (packet rings not allowed)");
}

void DataLinkUDP::SizeSocketBuffer(uint32_t imageSize) {
  const uint64_t wanted =
      std::clamp<uint64_t>(uint64_t{imageSize} * MAX_OUTSTANDING, SOCKET_BUFFER_SIZE, MAX_SOCKET_BUFFER_SIZE);
  const int socket = m_link.NativeSocket();
  if (socket < 0 || wanted <= m_socketBufferAsked) return;
  m_socketBufferAsked = static_cast<uint32_t>(wanted);
  // A stock system caps SO_RCVBUF at its limit (net.core.rmem_max, often
  // about 208 KB): a process that may (CAP_NET_ADMIN) goes beyond it.
  int value = static_cast<int>(wanted);
  if (::setsockopt(socket, SOL_SOCKET, SO_RCVBUFFORCE, &value, sizeof value) != 0)
    ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &value, sizeof value);
  int granted = 0;
  socklen_t length = sizeof granted;
  if (::getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &granted, &length) != 0 || granted <= 0) return;
  m_gatherBytes = std::max<uint32_t>(static_cast<uint32_t>(granted) / GATHER_SHARE, RECEIVE_BUFFER_SIZE);
  // Datagrams held for receptions armed later take no more than the socket
  // buffer the system granted would have held.
  QvGateHold hold(m_gate);
  m_heldLimit = static_cast<size_t>(granted);
  if (!m_useRing) m_backlog.SetCapacity(m_heldLimit);
}

uint64_t DataLinkUDP::GetDroppedPackets() const {
  QvGateHold hold(const_cast<QvGate&>(m_gate));
  if (m_useRing) return const_cast<PacketRing&>(m_ring).Dropped();
  // On the socket path the kernel's count of the socket's drops (the socket
  // is new at each Connect). On the ring path the socket's filter drops
  // every datagram by design: those are not counted.
  uint32_t info[SK_MEMINFO_VARS] = {};
  socklen_t length = sizeof info;
  const int socket = m_link.NativeSocket();
  if (socket < 0 || ::getsockopt(socket, SOL_SOCKET, SO_MEMINFO, info, &length) != 0 ||
      length <= SK_MEMINFO_DROPS * sizeof(uint32_t))
    return 0;
  return info[SK_MEMINFO_DROPS];
}

void DataLinkUDP::OpenRing() {
  m_useRing = false;
  m_ringBroken = false;
  m_ring.Close();
  m_ringRefusal.clear();
  if (!g_ringAllowed || !m_multicast.empty()) return;
  const int socket = m_link.NativeSocket();
  sockaddr_in local{}, peer{};
  socklen_t length = sizeof local;
  if (socket < 0 || ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) return;
  length = sizeof peer;
  if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return;
  if (!m_ring.Open(local.sin_addr.s_addr, peer.sin_addr.s_addr, ntohs(peer.sin_port), ntohs(local.sin_port),
                   &m_ringRefusal))
    return;
  // The socket keeps the port and queues only the datagrams that end an
  // image, as a signal: every datagram is taken from the ring. The filter
  // sees the UDP header and then the packet's: its flags are byte 8 + 1.
  sock_filter ends[] = {
      {0x30, 0, 0, 9},  // ldb [9]  flags
      {0x45, 0, 1, DataReceiver::PACKET_FLAG_LAST | DataReceiver::PACKET_FLAG_ERROR},
      {0x06, 0, 0, 64},  // accept the first bytes
      {0x06, 0, 0, 0},   // drop
  };
  sock_fprog program{static_cast<unsigned short>(sizeof ends / sizeof ends[0]), ends};
  if (::setsockopt(socket, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0) {
    m_ringRefusal = "The socket's filter could not be set";
    m_ring.Close();
    return;
  }
  m_ends.Reset();
  m_useRing = true;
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
  QvGateHold hold(m_gate);
  m_receiver.AbortAll();
}

uint32_t DataLinkUDP::SetFirstPacketTimeout(uint32_t ms) {
  QvGateHold hold(m_gate);
  DataLink::SetFirstPacketTimeout(ms);
  m_receiver.SetFirstPacketTimeout(ms);
  return 0;
}

uint32_t DataLinkUDP::SetPacketTimeout(uint32_t ms) {
  QvGateHold hold(m_gate);
  DataLink::SetPacketTimeout(ms);
  m_receiver.SetPacketTimeout(ms);
  return 0;
}

uint32_t DataLinkUDP::SetRequestTimeout(uint32_t ms) {
  QvGateHold hold(m_gate);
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
  m_socketBufferAsked = 0;
  SizeSocketBuffer(0);
  std::string path;
  {
    QvGateHold hold(m_gate);
    m_held.clear();
    m_heldBytes = 0;
    OpenRing();
    m_backlog.SetCapacity(m_useRing ? uint64_t{PacketRing::BLOCK_SIZE} * PacketRing::BLOCK_COUNT : m_heldLimit);
    // A resent packet may wait in the ring's open block for its retire
    // time-out before this thread sees it: no repeat before then.
    m_receiver.SetResendWait(DataReceiver::RESEND_WAIT + (m_useRing ? PacketRing::RETIRE_MS : 0));
    path = GetReceptionPathText();
  }
  // The log says which path runs.
  std::fprintf(stderr, "%s\n", path.c_str());
  m_connected = true;
  m_resetFlag = true;
}

uint32_t DataLinkUDP::Flush() {
  QvGateHold hold(m_gate);
  m_held.clear();
  m_heldBytes = 0;
  if (m_useRing) m_ring.Drain();
  m_ends.Reset();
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
    QvGateHold hold(m_gate);
    uint8_t* memory = static_cast<uint8_t*>(buffer);
    if (!m_useRing) SizeSocketBuffer(size);
    if (noResend) {
      DataReceiverSetting s = setting ? *setting : DataReceiverSetting::Default(passBadImages);
      s.flags &= ~DataReceiverSetting::FLAG_RESEND;
      s.flags |= DataReceiverSetting::FLAG_ACCEPT_GAPS;
      s.flags = passBadImages ? s.flags | DataReceiverSetting::FLAG_PASS_BAD_IMAGES
                              : s.flags & ~DataReceiverSetting::FLAG_PASS_BAD_IMAGES;
      m_receiver.AddRequest(record, memory, size, event, &s);
    } else {
      // Gaps, a lost tail and lost resends are all asked for again, so that
      // an image streamed over a lossy network arrives whole; the resend
      // list holds as many packets as it can, so that a socket buffer that
      // ran over while this thread did not run (most of an image of small
      // packets) is asked for too.
      DataReceiverSetting s = DataReceiverSetting::Default(passBadImages);
      s.flags |= DataReceiverSetting::FLAG_REPEAT_RESEND;
      s.retryListSize = DataReceiverSetting::MAX_RETRY_LIST_SIZE;
      m_receiver.AddRequest(record, memory, size, event, &s);
    }
    m_heldHaveTaker = !m_held.empty();
  }
  return m_pendingRequests.Release(1);
}

void DataLinkUDP::AbortReceive() {
  QvGateHold hold(m_gate);
  m_receiver.AbortAll();
}

void DataLinkUDP::WithdrawReceive(QvResultEvent* event) {
  QvGateHold hold(m_gate);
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

uint32_t DataLinkUDP::ReceiveBatch() {
  const int socket = m_link.NativeSocket();
  if (socket < 0) throw QvErrorInfo("Socket error", QV_RESULT_UNEXPECTED_ERROR, kModule, __LINE__, EBADF);
  // The payload of the packets that should come next goes straight into its
  // image: the header into the batch buffer, the payload into its place,
  // anything longer behind the header.
  m_planned = m_receiver.PlanNextPackets(m_plan, RECEIVE_BATCH);
  const uint32_t payload = m_receiver.GetPayloadBytesPerPacket();
  for (uint32_t i = 0; i < RECEIVE_BATCH; ++i) {
    m_batch[i] = {};
    m_batch[i].msg_hdr.msg_iov = m_vectors[i];
    if (i < m_planned && m_plan[i].place != nullptr) {
      m_vectors[i][0] = iovec{m_buffer[i], DataReceiver::HEADER_SIZE};
      m_vectors[i][1] = iovec{m_plan[i].place, payload};
      m_vectors[i][2] = iovec{m_buffer[i] + DataReceiver::HEADER_SIZE + payload,
                              RECEIVE_BUFFER_SIZE - DataReceiver::HEADER_SIZE - payload};
      m_batch[i].msg_hdr.msg_iovlen = 3;
    } else {
      m_vectors[i][0] = iovec{m_buffer[i], RECEIVE_BUFFER_SIZE};
      m_batch[i].msg_hdr.msg_iovlen = 1;
    }
  }
  // The datagrams behind the images the receptions armed can take stay in
  // the socket, which holds many images, for the reception armed next: read
  // now, they would be thrown away.
  m_take = std::clamp<uint32_t>(m_receiver.GetWantedPackets(), 1, RECEIVE_BATCH);
  const int n = ::recvmmsg(socket, m_batch, m_take, MSG_DONTWAIT, nullptr);
  if (n > 0) return static_cast<uint32_t>(n);
  // A port-unreachable report from an earlier send is no datagram.
  if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNREFUSED)
    throw QvErrorInfo("Socket error", QV_RESULT_UNEXPECTED_ERROR, kModule, __LINE__, static_cast<uint32_t>(errno));
  return 0;
}

uint32_t DataLinkUDP::ReceiveRingBatch(uint64_t& bytes) {
  // A ring that failed (its interface gone) ends the receptions as a socket
  // that fails does.
  if (m_ringBroken) throw QvErrorInfo("Socket error", QV_RESULT_UNEXPECTED_ERROR, kModule, __LINE__, ENETDOWN);
  if (m_endsQueued) {
    m_endsQueued = false;
    if (TakeEnds()) m_ends.EndsCame();
  }
  // Each datagram is handed on where it lies in the ring (its payload is
  // copied once, into its image), before the next one is taken: taking the
  // next may give its block back to the kernel.
  m_take = std::clamp<uint32_t>(m_receiver.GetWantedPackets(), 1, RING_BATCH);
  uint32_t count = 0;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  m_ringDrained = false;
  while (count < m_take) {
    if (!m_ring.Take(data, size)) {
      m_ringDrained = true;
      m_ends.RingEmpty(m_ring.BlocksTaken());
      break;
    }
    if (!m_receiver.HandlePacket(data, size)) Hold(data, size);
    bytes += size;
    ++count;
  }
  return count;
}

bool DataLinkUDP::TakeEnds() {
  const int socket = m_link.NativeSocket();
  uint8_t copy[64];
  bool any = false;
  while (socket >= 0 && ::recv(socket, copy, sizeof copy, MSG_DONTWAIT) >= 0) any = true;
  return any;
}

bool DataLinkUDP::WaitsForBlocks() {
  if (m_ends.AwaitsBlock(m_ring.BlocksTaken())) return true;
  for (uint32_t i = 0; i < m_receiver.GetActiveCount(); ++i)
    if (m_receiver.GetState(i) == DataReceiver::STATE_WAIT_RESEND) return true;
  return false;
}

void DataLinkUDP::HandleBatch(uint32_t count) {
  const uint32_t payload = m_receiver.GetPayloadBytesPerPacket();
  // The datagrams that are the packets planned are handed on where they
  // landed; from the first that is not, every later one is first put
  // together behind its header (DataReceiver::PlanNextPackets).
  uint32_t planned = 0;
  for (; planned < count && planned < m_planned; ++planned) {
    const uint8_t* h = m_buffer[planned];
    const uint32_t size = m_batch[planned].msg_len;
    const DataReceiver::Planned& p = m_plan[planned];
    if (size <= DataReceiver::HEADER_SIZE || (h[1] & DataReceiver::PACKET_FLAG_ERROR) != 0 ||
        GetLE16(h + 2) != p.number || GetLE32(h + 6) != p.imageId ||
        (p.place != nullptr && size != DataReceiver::HEADER_SIZE + payload))
      break;
  }
  for (uint32_t i = planned; i < count && i < m_planned; ++i) {
    const uint32_t size = m_batch[i].msg_len;
    if (m_plan[i].place != nullptr && size > DataReceiver::HEADER_SIZE)
      std::memmove(m_buffer[i] + DataReceiver::HEADER_SIZE, m_plan[i].place,
                   std::min(size - DataReceiver::HEADER_SIZE, payload));
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (i < planned && m_plan[i].place != nullptr)
      m_receiver.HandlePacket(m_buffer[i], m_plan[i].place, payload);
    else if (!m_receiver.HandlePacket(m_buffer[i], m_batch[i].msg_len))
      Hold(m_buffer[i], m_batch[i].msg_len);
  }
}

void DataLinkUDP::Hold(const uint8_t* datagram, uint32_t size) {
  // Beyond the limit the datagram is lost, as it would have been to a full
  // socket buffer.
  if (m_heldBytes + size > m_heldLimit) return;
  m_held.emplace_back(datagram, datagram + size);
  m_heldBytes += size;
}

void DataLinkUDP::OfferHeld() {
  m_heldHaveTaker = false;
  std::deque<std::vector<uint8_t>> offered;
  offered.swap(m_held);
  m_heldBytes = 0;
  for (std::vector<uint8_t>& datagram : offered) {
    const uint32_t size = static_cast<uint32_t>(datagram.size());
    if (m_receiver.HandlePacket(datagram.data(), size)) continue;
    m_heldBytes += size;
    m_held.push_back(std::move(datagram));
  }
}

void DataLinkUDP::WaitReadable(uint32_t wait, bool blocks) {
  const int socket = m_link.NativeSocket();
  if (m_useRing) {
    // The ring's socket reports a failure (its interface gone) even when
    // its blocks are not asked for.
    pollfd p[2] = {{socket, POLLIN, 0}, {m_ring.NativeSocket(), static_cast<short>(blocks ? POLLIN : 0), 0}};
    if (::poll(p, 2, static_cast<int>(blocks ? wait : std::min(wait, RING_WAIT))) <= 0) return;
    if ((p[1].revents & (POLLERR | POLLNVAL | POLLHUP)) != 0) m_ringBroken = true;
    if (p[0].revents != 0) m_endsQueued = true;
    return;
  }
  if (socket < 0) return;
  pollfd p{socket, POLLIN, 0};
  ::poll(&p, 1, static_cast<int>(wait));
}

uint32_t DataLinkUDP::Run() {
  SetPriority(QvThread::PRIORITY_TIME_CRITICAL);
  uint32_t gather = MAX_GATHER_MICROSECONDS / 4;
  uint64_t gathered = 0;
  for (;;) {
    m_pendingRequests.WaitUntilSignaled();
    if (IsStopping()) return 0;
    bool empty = false;
    for (;;) {
      if (empty) {
        // Nothing waits on the socket: wait for it outside the gate, so that
        // callers adding or aborting receptions get in meanwhile.
        uint32_t wait;
        bool blocks = false;
        {
          QvGateHold hold(m_gate);
          if (m_receiver.GetActiveCount() == 0) break;
          // A reception added meanwhile may take what is held at once.
          wait = m_heldHaveTaker ? 0 : std::min(m_receiver.GetNextDeadline(0), MAX_RECEIVE_WAIT);
          if (m_useRing) blocks = WaitsForBlocks();
        }
        if (IsStopping()) return 0;
        WaitReadable(wait, blocks);
      }
      uint32_t count = 0;
      {
        // What waits is taken under the gate, so that no reception ends
        // while datagrams are being received into its memory.
        QvGateHold hold(m_gate);
        if (m_receiver.GetActiveCount() == 0) break;
        try {
          t_batchTime = Timeout::SystemTime();
          // What was held came before anything still waiting to be read.
          if (m_heldHaveTaker) OfferHeld();
          uint64_t bytes = 0;
          if (m_useRing) {
            count = ReceiveRingBatch(bytes);
          } else {
            count = ReceiveBatch();
            HandleBatch(count);
            for (uint32_t i = 0; i < count; ++i) bytes += m_batch[i].msg_len;
          }
          // Resend requests after every receive attempt; time-outs once
          // what waited has been read (BacklogWatch).
          if (m_backlog.MayJudge(count == (m_useRing ? RING_BATCH : RECEIVE_BATCH), bytes)) m_receiver.CheckTimeouts();
          m_receiver.SendPendingRequests();
        } catch (...) {
          m_receiver.AbortAll();
        }
        t_batchTime = 0;
      }
      if (IsStopping()) return 0;
      empty = count == 0;
      // The ring gathers by itself: the kernel hands over a block when it is
      // full or its retire time-out ran out. Once it is drained, the thread
      // waits for the end of an image or for the next block (WaitReadable).
      if (m_useRing) {
        empty = empty || m_ringDrained;
        continue;
      }
      // The socket is drained while images stream: let the next datagrams
      // gather, for a time that follows how much came during the last pause.
      // A batch that took only what the image being received needed has
      // not drained it.
      for (uint32_t i = 0; i < count; ++i) gathered += m_batch[i].msg_len;
      if (count > 0 && count < m_take) {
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
