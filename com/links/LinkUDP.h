#pragma once

// The one UDP socket layer of the library: a datagram socket bound to the
// address of a chosen host adapter, with a receive buffer size, optionally
// connected to the device, in a multicast group or allowed to broadcast, and
// receiving with a time-out. Also the host adapter table.
//
// Linux stand-ins:
// - Host adapters come from the platform's walk of the host's adapters
//   (HostAdapters: getifaddrs and SIOCGIFHWADDR, in interface-index order);
//   "lo" is listed (identity 00:00:00:00:00:00, 127.0.0.1/8) so that an
//   emulated device on 127.0.0.N can be reached. Tests may replace the table
//   here or script the walk itself.
// - A multicast link binds the any-address (Linux delivers group traffic only
//   to sockets bound that way or to the group) and joins with the adapter's
//   address.
// - A broadcast leaves on the chosen adapter through IP_PKTINFO. The broadcast
//   target (255.255.255.255 by default) and its ports can be redirected, so
//   that tests send "broadcasts" to an emulator on loopback.
// Failures are thrown as QvErrorInfo with the source file "LinkUDP".
//
// Receptions are serialised by the link's gate; sends may run beside them.
// Every use of the socket holds a shared lock on it, and Close takes it alone
// after shutting the socket down, so a socket closed while another thread
// sends or waits is never used after its number was given back.

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "QvAdapterID.h"
#include "QvGate.h"
#include "QvHostNetwork.h"

class LinkUDP {
 public:
  LinkUDP(bool broadcast, bool connected);
  ~LinkUDP();
  LinkUDP(const LinkUDP&) = delete;
  LinkUDP& operator=(const LinkUDP&) = delete;

  // Group address text and join flag for the next Connect.
  void SetMulticast(const char* address, bool join);
  void Bind(const QvAdapterID& adapter, uint32_t receiveBufferSize, uint16_t localPort);
  void Connect(const QvAdapterID& adapter, const char* remoteAddress, uint16_t remotePort, uint32_t receiveBufferSize,
               uint16_t localPort);
  void Close();
  // Ends what waits on the socket at once (a reception gives "Socket
  // closed") and makes every later send fail; the socket stays open until
  // Close. For a teardown that must not wait for an exchange in progress.
  void Shutdown();

  uint16_t GetLocalPort() const;
  uint32_t BytesAvailable() const;
  // Waits up to timeoutMs for a datagram; its size, 0 after the time-out. A
  // datagram longer than the buffer fills the buffer and its rest is lost.
  int Receive(void* buffer, int length, uint32_t timeoutMs, int flags = 0);
  int RecvFrom(void* buffer, int length, uint32_t timeoutMs, sockaddr* from, int fromLength);
  int Send(const void* data, int length);
  int SendTo(const void* data, int length, const char* address, uint16_t port);

  bool IsOpen() const { return m_socket >= 0; }
  // ==== data path: the socket, for the data link's batched reception ====
  int NativeSocket() const { return m_socket; }
  // ==== end data path ====
  const sockaddr_in& LocalAddress() const { return m_local; }
  const sockaddr_in& RemoteAddress() const { return m_remote; }

  // Host adapter table (read anew on every call).
  static bool GetAdapter(uint32_t index, QvAdapterID& adapter);
  static bool GetAdapterAddress(const QvAdapterID& adapter, uint32_t& address);
  static bool GetAdapterMask(const QvAdapterID& adapter, uint32_t& mask);
  static std::vector<HostAdapterInfo> ListAdapters();
  // Replaces the table; null puts the system's table back.
  static void SetHostAdapterSource(std::shared_ptr<HostAdapterSource> source);

  // Redirects datagrams meant for 255.255.255.255 to `target` (network
  // order); INADDR_BROADCAST puts the default back. A port can be mapped
  // too (the BOOTP port 68, which tests cannot bind).
  static void SetBroadcastTarget(uint32_t target);
  static void SetBroadcastPort(uint16_t port, uint16_t redirectedPort);
  static void ResetBroadcastRedirect();
  // ==== discovery: several redirected targets (tests with several emulated
  // devices); a broadcast then goes to each of them, in order. An empty list
  // puts the default back. ====
  static void SetBroadcastTargets(const std::vector<uint32_t>& targets);
  // ==== end discovery ====

  // Test seam: sees every multicast membership option before it is set; when
  // it returns true the option counts as set without a system call.
  using SocketOptionObserver = std::function<bool(int level, int name, const void* value, socklen_t length)>;
  static void SetSocketOptionObserver(SocketOptionObserver observer);

  // The wait of a reception: whole seconds and the remaining microseconds.
  static void SplitTimeout(uint32_t timeoutMs, long& seconds, long& microseconds);

 private:
  static bool FindAdapter(const QvAdapterID& adapter, HostAdapterInfo& info);
  void OpenBound(const QvAdapterID& adapter, uint16_t localPort, bool bindAny, bool withSystemError);
  void SetReceiveBuffer(uint32_t size, bool withSystemError);
  int Wait(uint32_t timeoutMs);
  int Receive(void* buffer, int length, uint32_t timeoutMs, int flags, sockaddr* from, int fromLength);
  bool MembershipOption(int name);
  void MapTarget(sockaddr_in& to) const;

  int m_socket = -1;
  mutable QvGate m_gate;
  // Shared by every use of m_socket, taken alone to close it.
  mutable std::shared_mutex m_socketLock;
  bool m_broadcast;
  bool m_connected;
  std::string m_multicast;
  bool m_joinMulticast = true;
  bool m_joined = false;
  uint32_t m_interfaceIndex = 0;
  uint32_t m_interfaceAddress = 0;
  sockaddr_in m_local{};
  sockaddr_in m_group{};
  sockaddr_in m_remote{};
};
