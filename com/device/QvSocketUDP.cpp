/*
 * Gives applications a datagram socket with two back ends: a LinkUDP on the host's socket layer,
 * or IoControl requests to a LinkDrv. Initialize picks the mode and adapter, Bind then settles the
 * local port, and Connect fixes a peer. In the UDP and filter modes Bind merely notes the port;
 * the real socket is made by Connect or by the first transfer. Check reads the state from three
 * values: the adapter ID, m_localPort and m_peer.port. Helpers report failure by throwing, and Run
 * or Initialize turns the exception into a stored error and a return value.
 */
#include "QvSocketUDP.h"

#include "ByteOrder.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "LinkDrv.h"
#include "LinkUDP.h"
#include "QvDevice.h"
#include "QvResultCode.h"

namespace {

constexpr const char* kSource = "QvSocketUDP";
constexpr uint16_t kUnset = 0xFFFF;
constexpr uint32_t kReceiveBuffer = 8192;
constexpr uint32_t kReceiveTimeoutMs = 1000;
// Bytes ahead of the payload in a driver datagram: the remote address at 0 and its port at 4,
// little endian. When sending, the own port goes at 6 and the rest stays zero.
constexpr size_t kDriverHeaderSize = 16;

// Callers pass their own __LINE__, so the stored error points at the failed check and not at this
// helper.
[[noreturn]] void Fail(const char* message, uint32_t code, uint32_t line) {
  throw QvErrorInfo(message, code, kSource, line, 0);
}

std::string AddressText(const unsigned char a[4]) {
  char text[32];
  std::snprintf(text, sizeof text, "[%u.%u.%u.%u]", a[0], a[1], a[2], a[3]);
  return text;
}

}  // namespace

// The system's socket layer needs no start on this platform.
QvSocketUDP::QvSocketUDP() = default;

QvSocketUDP::~QvSocketUDP() {
  CloseSocket();
  m_driver.reset();
}

// Runs the body of a public operation so that no exception reaches the application: each one is
// stored as the error info and becomes -1. The body's own count or 0 passes through unchanged.
template <typename Operation>
int QvSocketUDP::Run(Operation operation) {
  try {
    return operation();
  } catch (const QvErrorInfo& e) {
    SetErrorInfo(e);
  } catch (const std::bad_alloc&) {
    SetErrorInfo("Not enough memory", QV_RESULT_NOT_ENOUGH_MEMORY, kSource, __LINE__, 0);
  } catch (...) {
    SetErrorInfo("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, kSource, __LINE__, 0);
  }
  return -1;
}

// There is no separate flag: an adapter ID equal to a default-made one means "not initialized".
bool QvSocketUDP::IsInitialized() const { return m_adapter != QvAdapterID(); }

// Throws on the first condition that fails, in the order initialized, bound, connected, so it must
// be called inside Run or a try block.
void QvSocketUDP::Check(Need initialized, Need bound, Need connected) const {
  if (initialized == Need::Must && !IsInitialized())
    Fail("The socket must be initialized", QV_RESULT_STATE_ERROR, __LINE__);
  if (initialized == Need::MustNot && IsInitialized())
    Fail("The socket must not be initialized", QV_RESULT_STATE_ERROR, __LINE__);
  // Port 0 counts as bound: after Bind(0) in the UDP and filter modes m_localPort stays 0 until
  // MakeSocket learns the real port.
  const bool isBound = m_localPort != kUnset;
  if (bound == Need::Must && !isBound) Fail("The socket must be bound", QV_RESULT_STATE_ERROR, __LINE__);
  if (bound == Need::MustNot && isBound) Fail("The socket must not be bound", QV_RESULT_STATE_ERROR, __LINE__);
  const bool isConnected = m_peer.port != kUnset;
  if (connected == Need::Must && !isConnected) Fail("The socket must be connected", QV_RESULT_STATE_ERROR, __LINE__);
  if (connected == Need::MustNot && isConnected)
    Fail("The socket must not be connected", QV_RESULT_STATE_ERROR, __LINE__);
}

// ---- initialisation ----

uint32_t QvSocketUDP::Initialize(QvConfig::AccessMode mode, const QvAdapterID& adapter) {
  try {
    Check(Need::MustNot, Need::Any, Need::Any);
    m_mode = mode;
    m_adapter = adapter;
    try {
      if (mode == QvConfig::MODE_DRV) {
        m_driver = std::make_unique<LinkDrv>();
        m_driver->Open(adapter);
      } else if (mode != QvConfig::MODE_UDP && mode != QvConfig::MODE_FILTER) {
        Fail("Invalid access mode", QV_RESULT_INVALID_ARGUMENT, __LINE__);
      }
    } catch (...) {
      // The adapter was stored before the driver was opened; taking it back makes IsInitialized
      // false again, so the caller can retry.
      m_adapter = QvAdapterID();
      m_driver.reset();
      throw;
    }
    return QV_RESULT_OK;
  } catch (const QvErrorInfo& e) {
    return SetErrorInfo(e);
  } catch (const std::bad_alloc&) {
    return SetErrorInfo("Not enough memory", QV_RESULT_NOT_ENOUGH_MEMORY, kSource, __LINE__, 0);
  } catch (...) {
    return SetErrorInfo("Unexpected exception", QV_RESULT_UNEXPECTED_EXCEPTION, kSource, __LINE__, 0);
  }
}

uint32_t QvSocketUDP::Initialize(const QvConfig& config) {
  // Tested here as well as in the overload below, so that a wrong state is reported ahead of any
  // error from the configuration.
  if (IsInitialized())
    return SetErrorInfo("The socket must not be initialized", QV_RESULT_STATE_ERROR, kSource, __LINE__, 0);
  QvConfig::AccessMode mode = QvConfig::MODE_DRV;
  if (config.GetAccessMode(&mode) != QV_RESULT_OK) return SetErrorInfo(config);
  QvAdapterID adapter;
  if (config.GetAdapterID(&adapter) != QV_RESULT_OK) {
    m_adapter = QvAdapterID();
    return SetErrorInfo(config);
  }
  return Initialize(mode, adapter);
}

uint32_t QvSocketUDP::Initialize(const QvDevice& device) {
  return Initialize(static_cast<QvConfig::AccessMode>(device.GetAccessMode()), device.GetAdapterId());
}

uint32_t QvSocketUDP::Initialize(const QvDeviceFinder::DeviceEntry& entry) {
  return Initialize(entry.accessMode, entry.adapterID);
}

// Takes over the mode and adapter alone. The port, the peer and the driver link are not shared
// with the other socket.
uint32_t QvSocketUDP::Initialize(const QvSocketUDP& other) { return Initialize(other.m_mode, other.m_adapter); }

// ---- binding and connecting ----

int QvSocketUDP::Bind(unsigned short port) {
  return Run([&] {
    Check(Need::Must, Need::MustNot, Need::Any);
    if (m_mode == QvConfig::MODE_DRV) {
      // The same four bytes serve as request and answer. Port 5000 (0x1388) goes out as 88 13 01
      // 00, port 0 as four zeros; the port in use is read back from the first two.
      uint8_t record[4];
      PutLE16(record, port);
      PutLE16(record + 2, port != 0 ? 1 : 0);
      uint32_t returned = 0;
      m_driver->IoControl(IOCTL_SOCKET_BIND, record, sizeof record, record, sizeof record, &returned, nullptr, true);
      m_localPort = GetLE16(record);
    } else {
      m_localPort = port;  // the socket is bound when it is made
    }
    return 0;
  });
}

void QvSocketUDP::MakeSocket(const Address* peer) {
  // The old link goes first, because it may still hold the very port that the new one asks for.
  m_udp.reset();
  auto link = std::make_unique<LinkUDP>(false, true);
  // A socket that was never bound takes a port of the system's choice.
  const uint16_t asked = m_localPort == kUnset ? 0 : m_localPort;
  if (peer != nullptr)
    link->Connect(m_adapter, AddressText(peer->address).c_str(), peer->port, kReceiveBuffer, asked);
  else
    link->Bind(m_adapter, kReceiveBuffer, asked);
  const uint16_t actual = link->GetLocalPort();
  // A specific port must be granted exactly. On a mismatch the local link is destroyed by the
  // throw, m_udp stays empty and m_localPort keeps the requested number.
  if (asked != 0 && actual != asked) Fail("Port already in use", QV_RESULT_NETWORK_ERROR, __LINE__);
  m_localPort = actual;
  m_udp = std::move(link);
}

void QvSocketUDP::EnsureSocket() {
  // A link made by Connect is kept, so later transfers go on using the connected socket.
  if (!m_udp) MakeSocket(nullptr);
}

int QvSocketUDP::Connect(const Address* peer) {
  return Run([&] {
    Check(Need::Must, Need::Must, Need::MustNot);
    if (peer == nullptr) Fail("Invalid argument", QV_RESULT_INVALID_ARGUMENT, __LINE__);
    // Made before m_peer is stored: if this throws, the socket still counts as not connected.
    if (m_mode != QvConfig::MODE_DRV) MakeSocket(peer);
    m_peer = *peer;
    return 0;
  });
}

// Keeps the adapter, the mode and the driver link, so Bind may follow without another Initialize.
int QvSocketUDP::CloseSocket() {
  m_udp.reset();
  m_localPort = kUnset;
  m_peer.port = kUnset;
  return 0;
}

// ---- the driver's datagrams ----

int QvSocketUDP::DriverReceive(char* buffer, int length, Address* from, bool fromPeerOnly) {
  // Must come before the cast below, where -1 would turn into a huge size.
  if (length < 0) Fail("Invalid argument", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  std::vector<uint8_t> datagram(static_cast<size_t>(length) + kDriverHeaderSize);
  uint8_t port[2];
  PutLE16(port, m_localPort);
  // With fromPeerOnly, datagrams from other senders are dropped and the driver is asked again,
  // until the peer's arrives or an answer is too short.
  for (;;) {
    uint32_t returned = 0;
    m_driver->IoControl(IOCTL_SOCKET_RECV, port, sizeof port, datagram.data(), static_cast<uint32_t>(datagram.size()),
                        &returned, nullptr, true);
    if (returned > datagram.size()) returned = static_cast<uint32_t>(datagram.size());
    // No whole header: nothing came (asking again could go on for ever).
    if (returned < kDriverHeaderSize) return 0;
    const uint16_t senderPort = GetLE16(datagram.data() + 4);
    if (fromPeerOnly && (std::memcmp(datagram.data(), m_peer.address, 4) != 0 || senderPort != m_peer.port)) continue;
    if (from != nullptr) {
      std::memcpy(from->address, datagram.data(), 4);
      from->port = senderPort;
    }
    // An answer of 116 bytes gives 100 of payload. The count cannot exceed length, since returned
    // was capped at length + 16.
    const size_t count = returned - kDriverHeaderSize;
    if (count > 0) std::memcpy(buffer, datagram.data() + kDriverHeaderSize, count);
    return static_cast<int>(count);
  }
}

int QvSocketUDP::DriverSend(const char* buffer, int length, const Address& to) {
  if (length < 0) Fail("Invalid argument", QV_RESULT_INVALID_ARGUMENT, __LINE__);
  std::vector<uint8_t> datagram(static_cast<size_t>(length) + kDriverHeaderSize, 0);
  std::memcpy(datagram.data(), to.address, 4);
  PutLE16(datagram.data() + 4, to.port);
  PutLE16(datagram.data() + 6, m_localPort);
  if (length > 0) std::memcpy(datagram.data() + kDriverHeaderSize, buffer, static_cast<size_t>(length));
  uint32_t returned = 0;
  m_driver->IoControl(IOCTL_SOCKET_SEND, datagram.data(), static_cast<uint32_t>(datagram.size()), nullptr, 0, &returned,
                      nullptr, true);
  return length;
}

// ---- receiving and sending ----

int QvSocketUDP::Recv(char* buffer, int length, int) {
  return Run([&] {
    Check(Need::Must, Need::Must, Need::Must);
    if (m_mode == QvConfig::MODE_DRV) return DriverReceive(buffer, length, nullptr, true);
    EnsureSocket();
    return m_udp->Receive(buffer, length, kReceiveTimeoutMs);
  });
}

int QvSocketUDP::RecvFrom(char* buffer, int length, int, Address* from) {
  return Run([&] {
    Check(Need::Must, Need::Any, Need::Any);
    if (m_mode == QvConfig::MODE_DRV) return DriverReceive(buffer, length, from, false);
    EnsureSocket();
    sockaddr_in sender{};
    const int n = m_udp->RecvFrom(buffer, length, kReceiveTimeoutMs, reinterpret_cast<sockaddr*>(&sender),
                                  static_cast<int>(sizeof sender));
    // When nothing came, the caller's address record is left untouched.
    if (n > 0 && from != nullptr) {
      std::memcpy(from->address, &sender.sin_addr.s_addr, 4);
      from->port = ntohs(sender.sin_port);
    }
    return n;
  });
}

int QvSocketUDP::Send(const char* buffer, int length, int) {
  return Run([&] {
    Check(Need::Must, Need::Any, Need::Any);
    if (m_mode == QvConfig::MODE_DRV) return DriverSend(buffer, length, m_peer);
    EnsureSocket();
    m_udp->Send(buffer, length);
    return length;
  });
}

int QvSocketUDP::SendTo(const char* buffer, int length, int, const Address* to) {
  return Run([&] {
    // A connected socket is refused here; its datagrams go through Send.
    Check(Need::Must, Need::Must, Need::MustNot);
    if (to == nullptr) Fail("Invalid argument", QV_RESULT_INVALID_ARGUMENT, __LINE__);
    if (m_mode == QvConfig::MODE_DRV) return DriverSend(buffer, length, *to);
    EnsureSocket();
    m_udp->SendTo(buffer, length, AddressText(to->address).c_str(), to->port);
    return length;
  });
}
