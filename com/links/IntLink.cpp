/*
 * Runs the interrupt channel on a worker thread: Run receives packets, passes interrupts to the
 * registered handlers and acknowledges them. Mask requests come from other threads: MaskExchange
 * sends one and sleeps on m_answerEvent until Run has copied the answer into m_answer, so they
 * work only while Run is receiving. The subclasses supply the transport. Handler lists and
 * acknowledgement state are shared between threads, each under its own mutex.
 */
#include "IntLink.h"

#include <cstring>

#include "CmdLinkDrv.h"
#include "CommandHeader.h"
#include "LinkUDP.h"
#include "QvErrorInfo.h"
#include "QvResultCode.h"
#include "Utilities.h"

namespace {

// Indexed by kind, not by bit position: kind 0 is bit 1, kind 1 is bit 0 and kind 2 is bit 16.
constexpr uint32_t kCauseBits[IntLink::KIND_COUNT] = {0x00000002, 0x00000001, 0x00010000, 0x00000020, 0x00000010,
                                                      0x00000100, 0x00000200, 0x00000400, 0x00000800, 0x00001000};

std::atomic<uint32_t> g_receiveWait{1000};
std::atomic<uint32_t> g_maskAnswerWait{1000};

// Builds 14 bytes, the header and one 32-bit value. The flags value 1 marks a request; Run skips
// received packets that have this bit set.
void BuildPacket(uint8_t* packet, uint8_t command, uint16_t id, uint32_t address, uint32_t value) {
  CommandHeader h{command, 1, id, 4, address};
  EncodeCommandHeader(h, packet);
  PutLE32(packet + COMMAND_HEADER_SIZE, value);
}

}  // namespace

uint32_t IntLink::CauseBit(uint32_t kind) { return kind < KIND_COUNT ? kCauseBits[kind] : 0; }

void IntLink::SetWaits(uint32_t receiveMs, uint32_t maskAnswerMs) {
  g_receiveWait = receiveMs;
  g_maskAnswerWait = maskAnswerMs;
}

uint32_t IntLink::ReceiveWait() { return g_receiveWait; }

IntLink::IntLink(bool multicastSlave) : QvThread(PRIORITY_NORMAL), m_multicastSlave(multicastSlave) {}

IntLink::~IntLink() = default;

void IntLink::SetMulticast(const char* address, bool) { m_multicastAddress = address ? address : ""; }

void IntLink::Start(const QvAdapterID&, const char*) {
  // Set before the thread starts, because Run tests it at once and would otherwise leave its loop.
  m_started = true;
  if (StartThread() != 0) {
    m_started = false;
    QvErrorInfo info;
    GetErrorInfo(&info);
    throw info;
  }
  // Mask exchanges are allowed only from here on, when a thread exists to receive their answers.
  ready = true;
}

// The order matters: the mask is cleared while Run can still receive the answer, then the thread
// is told to stop, its receive is broken off, and only then is it waited for.
void IntLink::Stop() {
  // A stop from the link's own thread (a handler that tore the device down)
  // can neither wait for a mask answer nor for itself: the loop ends once the
  // handler returns.
  const bool ownThread = GetCurrentThreadID() == GetThreadID();
  if (m_started) {
    if (!m_multicastSlave && !ownThread) ClearMask();
    QvThread::Sleep(50);
  }
  StopThread();
  // The thread leaves its receive now (a "Socket closed" that ends its loop).
  EndReception();
  if (!ownThread) WaitUntilSignaled();
  m_started = false;
}

void IntLink::Register(uint32_t kind, Handler handler, void* context) {
  if (kind >= KIND_COUNT)
    throw QvErrorInfo("Invalid interrupt type", QV_RESULT_INVALID_ARGUMENT, "IntLink", __LINE__, 0);
  {
    std::lock_guard<std::mutex> lock(m_handlersMutex);
    m_handlers[kind].emplace_back(context, handler);
  }
  // Called after the lock is released, since SetMask takes the same non-recursive mutex. Before
  // Start it returns without sending.
  if (!m_multicastSlave) SetMask();
}

// Both attempts carry the same id, so a late answer to the first also satisfies the second. With
// the default wait a silent device costs about 2 seconds. On the link's own thread no answer could
// arrive, as Run would be blocked here.
bool IntLink::MaskExchange(uint32_t mask) {
  uint8_t packet[PACKET_HEADER_SIZE];
  const uint16_t id = ++m_requestNumber;
  BuildPacket(packet, CMD_INTERRUPT, id, REG_INTERRUPT_MASK, mask);
  for (int attempt = 0; attempt < 2; ++attempt) {
    m_requestGate.Enter();
    bool ok = false;
    try {
      // The old signal is cleared and m_waiting raised before sending; otherwise a stale signal
      // could end the wait, or Run could drop a quick answer.
      m_answerEvent.Reset();
      m_waiting = true;
      SendPacket(packet, sizeof packet);
      if (m_answerEvent.WaitUntilSignaled(g_maskAnswerWait) == 0) ok = m_answerSize >= 4 && GetLE16(m_answer + 2) == id;
    } catch (const QvErrorInfo&) {
      ok = false;
    }
    m_waiting = false;
    m_requestGate.Leave();
    if (ok) return true;
  }
  return false;
}

void IntLink::SetMask() {
  if (!ready) return;
  uint32_t mask = 0;
  {
    std::lock_guard<std::mutex> lock(m_handlersMutex);
    // Handlers for kinds 0 and 2, for example, give 0x00000002 | 0x00010000 = 0x00010002.
    for (uint32_t k = 0; k < KIND_COUNT; ++k)
      if (!m_handlers[k].empty()) mask |= kCauseBits[k];
  }
  if (!MaskExchange(mask)) {
    // The device does not answer: no interrupts from now on.
    ready = false;
    // This also makes Run leave its loop at the next check.
    m_started = false;
  }
}

void IntLink::ClearMask() {
  if (!ready) return;
  MaskExchange(0);
}

// A handler may call this early; Run's own call afterwards then finds m_acknowledged set and sends
// nothing. The device gets back the sequence and cause of its last interrupt. A multicast slave
// only marks it as done.
void IntLink::Acknowledge() {
  std::lock_guard<std::mutex> lock(m_ackMutex);
  if (m_acknowledged || m_multicastSlave) {
    m_acknowledged = true;
    return;
  }
  uint8_t packet[PACKET_HEADER_SIZE];
  BuildPacket(packet, CMD_INT_ANSWER, m_lastSequence, REG_INTERRUPT_ACK, m_lastCause);
  // Set before sending, so a send that throws is not repeated.
  m_acknowledged = true;
  SendPacket(packet, sizeof packet);
}

void IntLink::Dispatch(uint32_t kind, const void* data, uint32_t count) {
  std::vector<std::pair<void*, Handler>> list;
  {
    std::lock_guard<std::mutex> lock(m_handlersMutex);
    // The handlers run on a copy, without the lock, in order of registration; the first to return
    // true keeps the interrupt from the rest.
    list = m_handlers[kind];
  }
  for (auto& [context, handler] : list)
    if (handler(context, kind, data, count)) break;
}

uint32_t IntLink::Run() {
  SetPriority(PRIORITY_ABOVE_NORMAL);
  bool first = true;
  uint8_t buffer[MAX_PACKET_SIZE];
  // Any exception, from the transport or from a handler, ends the thread quietly instead of
  // terminating the process.
  try {
    while (m_started && !IsStopping()) {
      uint32_t size = MAX_PACKET_SIZE;
      ReceivePacket(buffer, size);
      if (size == 0) {
        if (!m_started) break;
        if (ready) {
          {
            // No interrupt is pending after an empty receive, so an Acknowledge from the handlers
            // called below sends nothing. They get kind 1 with null data and a count of 0.
            std::lock_guard<std::mutex> lock(m_ackMutex);
            m_acknowledged = true;
          }
          Dispatch(1, nullptr, 0);
        }
        continue;
      }
      if (size < PACKET_HEADER_SIZE || (buffer[1] & 0x01)) continue;
      const CommandHeader h = DecodeCommandHeader(buffer);
      if (h.command == CMD_INT_ANSWER) {
        // Clearing m_waiting before the signal keeps a second answer from overwriting m_answer
        // while the waiting thread reads it.
        if (m_waiting) {
          std::memcpy(m_answer, buffer, size);
          m_answerSize = size;
          m_waiting = false;
          m_answerEvent.Signal();
        }
        continue;
      }
      if (h.command != CMD_INTERRUPT) continue;
      {
        std::lock_guard<std::mutex> lock(m_ackMutex);
        m_acknowledged = false;
        m_lastCause = h.address;
        m_lastSequence = h.requestId;
      }
      // A packet with the previous sequence is acknowledged again but not dispatched twice. Until
      // the first acknowledgement nothing counts as repeated, since m_previousSequence starts at
      // 0, which is also a valid id.
      const bool repeated = !first && h.requestId == m_previousSequence;
      if (!repeated) {
        m_previousSequence = h.requestId;
        const uint8_t* data = buffer + PACKET_HEADER_SIZE;
        const uint32_t bytes = size - PACKET_HEADER_SIZE;
        const uint32_t words = bytes / 4;
        const uint32_t cause = h.address;
        // Cause 0x00010003 calls kinds 2, 0 and 1, in that order. Kinds 0 to 4 get their count in
        // 32-bit words, the others in bytes: a full packet has 522 - 14 = 508 bytes, or 127 words.
        static constexpr uint32_t kOrder[] = {2, 0, 1, 3, 4, 8, 9};
        for (uint32_t kind : kOrder)
          if (cause & kCauseBits[kind]) Dispatch(kind, data, kind <= 4 ? words : bytes);
        // At most one of kinds 5 to 7 is dispatched, the lowest: 0x300 reaches kind 5 but not kind
        // 6.
        for (uint32_t kind = 5; kind <= 7; ++kind) {
          if (cause & kCauseBits[kind]) {
            Dispatch(kind, data, bytes);
            break;
          }
        }
      }
      // A handler may have stopped the link (a teardown on this thread): what
      // it used may be gone, so nothing more is sent.
      if (!m_started || IsStopping()) break;
      Acknowledge();
      first = false;
    }
  } catch (...) {
  }
  return 0;
}

// ---- over UDP ----

IntLinkUDP::IntLinkUDP(bool multicastSlave) : IntLink(multicastSlave), m_link(new LinkUDP(false, true)) {}

IntLinkUDP::~IntLinkUDP() {
  // Stopping must happen here, while the overridden transport methods and the socket that Run uses
  // still exist; the base destructor would be too late.
  Stop();
  delete m_link;
}

void IntLinkUDP::Start(const QvAdapterID& adapter, const char* address) {
  uint16_t localPort = 0;
  if (!m_multicastAddress.empty()) {
    m_link->SetMulticast(m_multicastAddress.c_str(), true);
    in_addr group{};
    TextToIPv4(m_multicastAddress.c_str(), group);
    // One below the base port: a group ending in .1.2 has base 513 and listens on 512.
    localPort = static_cast<uint16_t>(MulticastBasePort(reinterpret_cast<const uint8_t*>(&group.s_addr)) - 1);
  }
  // The socket is connected before the thread starts, because Run receives from it immediately.
  m_link->Connect(adapter, address, DEVICE_INTERRUPT_PORT, 8192, localPort);
  IntLink::Start(adapter, address);
}

void IntLinkUDP::ReceivePacket(void* buffer, uint32_t& size) {
  try {
    size = static_cast<uint32_t>(m_link->Receive(buffer, static_cast<int>(size), ReceiveWait()));
  } catch (const QvErrorInfo& error) {
    // The socket reads an empty datagram as closed. Only a stop closes it:
    // an empty datagram from the network (the device, or whoever sends in
    // its name) is nothing received, and the link goes on.
    if (error.ResultCode != QV_RESULT_ABORTED || IsStopping() || !IsStarted()) throw;
    size = 0;
  }
}

void IntLinkUDP::SendPacket(const void* packet, uint32_t length) { m_link->Send(packet, static_cast<int>(length)); }

void IntLinkUDP::EndReception() { m_link->Shutdown(); }

// ---- through the driver ----

IntLinkDrv::IntLinkDrv(CmdLink* commandLink, bool multicastSlave)
    : IntLink(multicastSlave), m_commandLink(dynamic_cast<CmdLinkDrv*>(commandLink)) {}

// Run calls this class's ReceivePacket, so the thread has to end before this part of the object is
// destroyed.
IntLinkDrv::~IntLinkDrv() { Stop(); }

void IntLinkDrv::ReceivePacket(void* buffer, uint32_t& size) {
  uint32_t returned = 0;
  if (m_commandLink == nullptr)
    throw QvErrorInfo("Cannot connect to the driver", QV_RESULT_DRIVER_ERROR, "IntLink", __LINE__, 0);
  m_commandLink->Driver().IoControl(IOCTL_INTERRUPT, nullptr, 0, buffer, size, &returned, nullptr, true);
  size = returned;
}

void IntLinkDrv::SendPacket(const void* packet, uint32_t length) {
  if (m_commandLink == nullptr)
    throw QvErrorInfo("Cannot connect to the driver", QV_RESULT_DRIVER_ERROR, "IntLink", __LINE__, 0);
  m_commandLink->Driver().IoControl(IOCTL_INTERRUPT, packet, length, nullptr, 0, nullptr, nullptr, true);
}
