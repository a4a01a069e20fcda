/*
 * Carries datagrams over one IPv4 socket bound to a chosen host adapter, and looks adapters up in
 * a table that can be replaced. Bind and Connect both go through OpenBound, which closes any
 * earlier socket first; Connect then adds the group membership, the peer and the broadcast option.
 * Receive enters the gate, takes a shared lock on the socket and alternates Wait with recvfrom
 * until data, a failure or the deadline. Sends take the same shared lock but not the gate, and
 * Close needs the lock exclusively. The adapter source, broadcast redirection and option observer
 * are process-wide, shared by all links and guarded by one mutex.
 */
#include "LinkUDP.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

#include "HostAdapters.h"
#include "QvErrorInfo.h"
#include "QvResultCode.h"
#include "Utilities.h"

namespace {

constexpr const char* kSource = "LinkUDP";

// The line comes from the caller, since __LINE__ in here would name this function for every
// failure.
[[noreturn]] void Fail(const char* message, uint32_t code, uint32_t line, uint32_t systemError) {
  throw QvErrorInfo(message, code, kSource, line, systemError);
}

// The host's own adapters, read from the system on every call (the walk
// that the application's adapter selection shares).
class SystemAdapterSource : public HostAdapterSource {
 public:
  std::vector<HostAdapterInfo> ListAdapters() override {
    std::vector<qv::platform::HostAdapter> adapters;
    std::vector<HostAdapterInfo> result;
    // A failed walk gives an empty table rather than an exception, so later lookups simply find no
    // adapter.
    if (qv::platform::ReadHostAdapters(adapters) != 0) return result;
    for (const qv::platform::HostAdapter& adapter : adapters) {
      HostAdapterInfo info;
      info.name = adapter.name;
      info.interfaceIndex = adapter.index;
      info.address = adapter.address;
      info.mask = adapter.mask;
      uint8_t b[6] = {};
      // A hardware address shorter than six bytes is padded with zeros from the initialised array,
      // and a longer one is cut to its first six.
      std::copy_n(adapter.hardwareAddress.begin(), std::min<size_t>(6, adapter.hardwareAddress.size()), b);
      info.id = QvAdapterID(b[0], b[1], b[2], b[3], b[4], b[5]);
      result.push_back(info);
    }
    return result;
  }
};

// Settings shared by every link in the process; mutex guards the other members. Code that calls
// out, such as a source or an observer, copies the pointer or function under the lock and calls it
// after unlocking.
struct Globals {
  std::mutex mutex;
  std::shared_ptr<HostAdapterSource> source;
  uint32_t broadcastTarget = INADDR_BROADCAST;
  std::vector<uint32_t> moreBroadcastTargets;  // discovery: targets after the first
  std::map<uint16_t, uint16_t> broadcastPorts;
  LinkUDP::SocketOptionObserver observer;
};

// A function-local static is built on first use, and C++ makes that construction thread-safe, so
// links created during static initialisation can use it too.
Globals& G() {
  static Globals globals;
  return globals;
}

// A default-constructed identity stands for no particular adapter; OpenBound then binds the
// any-address.
bool IsAnyAdapter(const QvAdapterID& adapter) { return adapter == QvAdapterID(); }

}  // namespace

LinkUDP::LinkUDP(bool broadcast, bool connected) : m_broadcast(broadcast), m_connected(connected) {}

LinkUDP::~LinkUDP() { Close(); }

void LinkUDP::SetMulticast(const char* address, bool join) {
  // A null address is stored as an empty string, which Connect takes as no group.
  m_multicast = address ? address : "";
  m_joinMulticast = join;
}

// ---- adapter table ----

std::vector<HostAdapterInfo> LinkUDP::ListAdapters() {
  // The shared pointer keeps the source alive even if SetHostAdapterSource replaces it during the
  // walk. Calling it without the mutex lets a source use the static setters without deadlock.
  std::shared_ptr<HostAdapterSource> source;
  {
    std::lock_guard<std::mutex> lock(G().mutex);
    source = G().source;
  }
  if (!source) return SystemAdapterSource().ListAdapters();
  return source->ListAdapters();
}

void LinkUDP::SetHostAdapterSource(std::shared_ptr<HostAdapterSource> source) {
  std::lock_guard<std::mutex> lock(G().mutex);
  G().source = std::move(source);
}

bool LinkUDP::FindAdapter(const QvAdapterID& adapter, HostAdapterInfo& info) {
  bool found = false;
  for (const HostAdapterInfo& a : ListAdapters()) {
    if (a.id == adapter) {  // a later adapter of the same identity wins
      info = a;
      found = true;
    }
  }
  return found;
}

bool LinkUDP::GetAdapter(uint32_t index, QvAdapterID& adapter) {
  // The table is read again for each index, so an adapter that appears or vanishes between calls
  // can shift the numbering.
  std::vector<HostAdapterInfo> list = ListAdapters();
  if (index >= list.size()) return false;
  adapter = list[index].id;
  return true;
}

bool LinkUDP::GetAdapterAddress(const QvAdapterID& adapter, uint32_t& address) {
  HostAdapterInfo info;
  if (!FindAdapter(adapter, info)) return false;
  address = info.address;
  return true;
}

bool LinkUDP::GetAdapterMask(const QvAdapterID& adapter, uint32_t& mask) {
  HostAdapterInfo info;
  if (!FindAdapter(adapter, info)) return false;
  mask = info.mask;
  return true;
}

// ---- redirection and seams ----

void LinkUDP::SetBroadcastTarget(uint32_t target) {
  std::lock_guard<std::mutex> lock(G().mutex);
  G().broadcastTarget = target;
  G().moreBroadcastTargets.clear();
}

// ==== discovery: several redirected targets ====
void LinkUDP::SetBroadcastTargets(const std::vector<uint32_t>& targets) {
  std::lock_guard<std::mutex> lock(G().mutex);
  G().broadcastTarget = targets.empty() ? INADDR_BROADCAST : targets.front();
  // With targets A, B and C, A becomes broadcastTarget and B and C go into the list. For an empty
  // vector both iterators are end(), because begin() + 1 would be invalid there.
  G().moreBroadcastTargets.assign(targets.empty() ? targets.end() : targets.begin() + 1, targets.end());
}
// ==== end discovery ====

void LinkUDP::SetBroadcastPort(uint16_t port, uint16_t redirectedPort) {
  std::lock_guard<std::mutex> lock(G().mutex);
  // Both ports are in host order; MapTarget converts on lookup and on storing.
  G().broadcastPorts[port] = redirectedPort;
}

void LinkUDP::ResetBroadcastRedirect() {
  std::lock_guard<std::mutex> lock(G().mutex);
  G().broadcastTarget = INADDR_BROADCAST;
  G().moreBroadcastTargets.clear();
  G().broadcastPorts.clear();
}

void LinkUDP::SetSocketOptionObserver(SocketOptionObserver observer) {
  std::lock_guard<std::mutex> lock(G().mutex);
  G().observer = std::move(observer);
}

// For example, 2500 ms gives 2 seconds and 500 * 1000 = 500000 microseconds.
void LinkUDP::SplitTimeout(uint32_t timeoutMs, long& seconds, long& microseconds) {
  seconds = static_cast<long>(timeoutMs / 1000);
  microseconds = static_cast<long>(timeoutMs % 1000) * 1000;
}

void LinkUDP::MapTarget(sockaddr_in& to) const {
  if (to.sin_addr.s_addr != INADDR_BROADCAST) return;
  std::lock_guard<std::mutex> lock(G().mutex);
  to.sin_addr.s_addr = G().broadcastTarget;
  auto it = G().broadcastPorts.find(ntohs(to.sin_port));
  if (it != G().broadcastPorts.end()) to.sin_port = htons(it->second);
}

// Serves both joining and dropping. The request is built from m_group and the bound or adapter
// address, which stay the same between Connect and Close, so the drop names the same membership as
// the join. An observer returning false lets the system call go ahead.
bool LinkUDP::MembershipOption(int name) {
  ip_mreq request{};
  request.imr_multiaddr = m_group.sin_addr;
  request.imr_interface = m_local.sin_addr;
  // Bound to the any-address for the group: join on the adapter's address.
  if (request.imr_interface.s_addr == INADDR_ANY) request.imr_interface.s_addr = m_interfaceAddress;
  SocketOptionObserver observer;
  {
    std::lock_guard<std::mutex> lock(G().mutex);
    observer = G().observer;
  }
  if (observer && observer(IPPROTO_IP, name, &request, sizeof request)) return true;
  return ::setsockopt(m_socket, IPPROTO_IP, name, &request, sizeof request) == 0;
}

// ---- opening ----

void LinkUDP::OpenBound(const QvAdapterID& adapter, uint16_t localPort, bool bindAny, bool withSystemError) {
  HostAdapterInfo info;
  const bool any = IsAnyAdapter(adapter);
  // The lookup comes before Close, so an unknown adapter leaves the current socket open.
  if (!FindAdapter(adapter, info) && !any) Fail("Cannot get host address", QV_RESULT_NETWORK_ERROR, __LINE__, 0);
  // The table may hold an adapter whose identity equals the default one; its data is discarded so
  // that the any-adapter case does not depend on the table.
  if (any) info = HostAdapterInfo{};
  Close();
  m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // Index 0 means no adapter was chosen, and SendTo then leaves the route of a broadcast to the
  // system.
  m_interfaceIndex = any ? 0 : info.interfaceIndex;
  m_interfaceAddress = any ? INADDR_ANY : info.address;
  std::memset(&m_local, 0, sizeof m_local);
  m_local.sin_family = AF_INET;
  m_local.sin_port = htons(localPort);
  m_local.sin_addr.s_addr = (any || bindAny) ? INADDR_ANY : info.address;
  // When bind fails, the descriptor stays in m_socket and is released by the next Close or the
  // destructor. Bind asks for system error 0 in the exception, Connect for errno.
  if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&m_local), sizeof m_local) != 0)
    Fail("Cannot initialize the socket", QV_RESULT_NETWORK_ERROR, __LINE__, withSystemError ? errno : 0);
}

void LinkUDP::SetReceiveBuffer(uint32_t size, bool withSystemError) {
  int value = static_cast<int>(size);
  // Linux caps a request above its configured maximum instead of failing, so success does not
  // prove that the full size was granted.
  if (::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &value, sizeof value) != 0)
    Fail("Cannot set the receive buffer size", QV_RESULT_NETWORK_ERROR, __LINE__, withSystemError ? errno : 0);
}

// Opens the socket without a peer, group membership or broadcast option; Connect sets those up.
void LinkUDP::Bind(const QvAdapterID& adapter, uint32_t receiveBufferSize, uint16_t localPort) {
  OpenBound(adapter, localPort, false, false);
  SetReceiveBuffer(receiveBufferSize, false);
}

void LinkUDP::Connect(const QvAdapterID& adapter, const char* remoteAddress, uint16_t remotePort,
                      uint32_t receiveBufferSize, uint16_t localPort) {
  // A group address with the join flag off gives an ordinary link bound to the adapter's address.
  const bool multicast = !m_multicast.empty() && m_joinMulticast;
  HostAdapterInfo info;
  if (!FindAdapter(adapter, info) && !IsAnyAdapter(adapter))
    Fail("Cannot get host address", QV_RESULT_NETWORK_ERROR, __LINE__, 0);
  sockaddr_in remote{};
  MakeSocketAddress(remoteAddress, remotePort, remote);
  OpenBound(adapter, localPort, multicast, true);
  if (multicast) {
    MakeSocketAddress(m_multicast.c_str(), localPort, m_group);
    if (!MembershipOption(IP_ADD_MEMBERSHIP))
      Fail("Cannot join a multicast group", QV_RESULT_NETWORK_ERROR, __LINE__, errno);
    // Set only after the join succeeded, so that Close drops no membership that was never gained.
    m_joined = true;
  }
  // Connecting a UDP socket sends nothing. It fixes the destination that Send relies on and makes
  // the kernel discard datagrams from other senders.
  if (m_connected && ::connect(m_socket, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0)
    Fail("Cannot connect the socket", QV_RESULT_NETWORK_ERROR, __LINE__, errno);
  m_remote = remote;
  SetReceiveBuffer(receiveBufferSize, true);
  if (m_broadcast) {
    int on = 1;
    if (::setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
      Fail("Cannot set the socket in broadcast mode", QV_RESULT_NETWORK_ERROR, __LINE__, errno);
  }
}

void LinkUDP::Shutdown() {
  // A shared lock is enough and is needed here: a waiting Receive holds one too, and an exclusive
  // lock would block until that wait ended by itself.
  std::shared_lock<std::shared_mutex> use(m_socketLock);
  if (m_socket >= 0) ::shutdown(m_socket, SHUT_RDWR);
}

void LinkUDP::Close() {
  // A reception in progress ends first; then the socket goes once no other
  // thread uses it.
  Shutdown();
  // Shutdown has already given back its shared lock; holding it here would deadlock this thread
  // against itself.
  std::unique_lock<std::shared_mutex> alone(m_socketLock);
  if (m_socket < 0) return;
  // The drop needs a valid descriptor, so it comes before the close. Its result is ignored because
  // closing the socket ends the membership anyway.
  if (m_joined) MembershipOption(IP_DROP_MEMBERSHIP);
  m_joined = false;
  ::close(m_socket);
  // The mark is set under the exclusive lock, so a thread that gets the shared lock afterwards
  // sees -1 and not a descriptor number the system may have reused. It also makes a repeated Close
  // harmless.
  m_socket = -1;
}

uint16_t LinkUDP::GetLocalPort() const {
  std::shared_lock<std::shared_mutex> use(m_socketLock);
  sockaddr_in local{};
  socklen_t length = sizeof local;
  // Asks the system rather than m_local, because a link opened with port 0 gets its port from the
  // kernel while m_local still holds 0.
  if (m_socket < 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
    Fail("Cannot retrieve the host port", QV_RESULT_NETWORK_ERROR, __LINE__, m_socket < 0 ? EBADF : errno);
  return ntohs(local.sin_port);
}

uint32_t LinkUDP::BytesAvailable() const {
  std::shared_lock<std::shared_mutex> use(m_socketLock);
  int count = 0;
  // For a UDP socket on Linux, FIONREAD gives the size of the next waiting datagram, not the sum
  // of all queued ones. A closed socket and a failed query both read as 0.
  if (m_socket < 0 || ::ioctl(m_socket, FIONREAD, &count) != 0) return 0;
  return static_cast<uint32_t>(count);
}

// ---- reception ----

// 1: readable, 0: time-out. Throws on a failed wait. A signal that
// interrupts the wait does not end it: it goes on for the time left.
int LinkUDP::Wait(uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  long seconds = 0, microseconds = 0;
  SplitTimeout(timeoutMs, seconds, microseconds);
  // Microseconds become nanoseconds: 2500 ms gives {2, 500000000}.
  timespec limit{seconds, microseconds * 1000};
  for (;;) {
    pollfd p{m_socket, POLLIN, 0};
    const int r = ::ppoll(&p, 1, &limit, nullptr);
    // A positive result can also mean an error or hang-up on the socket; it is reported as
    // readable so that the following recvfrom picks up the cause.
    if (r >= 0) return r > 0 ? 1 : 0;
    if (errno != EINTR) Fail("Socket error", QV_RESULT_UNEXPECTED_ERROR, __LINE__, errno);
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    // The time left is split again for the next pass, so 1250000000 ns becomes {1, 250000000}.
    // Reusing the first limit would restart the full wait after each signal.
    limit = timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  }
}

int LinkUDP::Receive(void* buffer, int length, uint32_t timeoutMs, int flags) {
  return Receive(buffer, length, timeoutMs, flags, nullptr, 0);
}

int LinkUDP::RecvFrom(void* buffer, int length, uint32_t timeoutMs, sockaddr* from, int fromLength) {
  return Receive(buffer, length, timeoutMs, 0, from, fromLength);
}

int LinkUDP::Receive(void* buffer, int length, uint32_t timeoutMs, int flags, sockaddr* from, int fromLength) {
  // The gate comes before the socket lock, so receivers queueing behind another one do not hold
  // the lock and cannot delay Close. Once let in after a Close, they find m_socket at -1 and fail
  // with EBADF.
  m_gate.Enter();
  // Leaves the gate on return and on exception alike. Being declared before the lock, it is
  // destroyed after it, so the socket lock is released first.
  struct Leave {
    QvGate& gate;
    ~Leave() { gate.Leave(); }
  } leave{m_gate};
  std::shared_lock<std::shared_mutex> use(m_socketLock);
  if (m_socket < 0) Fail("Socket error", QV_RESULT_UNEXPECTED_ERROR, __LINE__, EBADF);
  // The deadline is fixed once for the whole call, so ignored errors use up the caller's time
  // instead of extending it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  uint32_t left = timeoutMs;
  for (;;) {
    if (Wait(left) == 0) return 0;
    // Set anew on each pass, because recvfrom overwrites it with the length of the address it
    // stored.
    socklen_t addressLength = static_cast<socklen_t>(fromLength);
    ssize_t n = ::recvfrom(m_socket, buffer, static_cast<size_t>(length), flags, from,
                           from != nullptr ? &addressLength : nullptr);
    if (n > 0) return static_cast<int>(n);
    // After a shutdown the wait reports readable and recvfrom returns 0, which is how a blocked
    // reception learns that the link is being torn down.
    if (n == 0) Fail("Socket closed", QV_RESULT_ABORTED, __LINE__, 0);
    // A port-unreachable report from an earlier send is no datagram: keep
    // waiting for the rest of the time.
    if (errno != ECONNREFUSED && errno != EAGAIN && errno != EINTR)
      Fail("Socket error", QV_RESULT_UNEXPECTED_ERROR, __LINE__, errno);
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return 0;
    // Fractions of a millisecond are cut off: with a 100 ms time-out and an error after 30.4 ms,
    // 69 ms are passed on. A remainder below 1 ms becomes 0, and Wait then checks once without
    // blocking.
    left = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
  }
}

// ---- sending ----

int LinkUDP::Send(const void* data, int length) {
  std::shared_lock<std::shared_mutex> use(m_socketLock);
  ssize_t n = m_socket < 0 ? -1 : ::send(m_socket, data, static_cast<size_t>(length), MSG_NOSIGNAL);
  if (n <= 0) Fail("Socket error", QV_RESULT_UNEXPECTED_ERROR, __LINE__, n < 0 ? errno : 0);
  return static_cast<int>(n);
}

int LinkUDP::SendTo(const void* data, int length, const char* address, uint16_t port) {
  sockaddr_in to{};
  MakeSocketAddress(address, port, to);
  // Noted before MapTarget, which may overwrite the address; afterwards a redirected broadcast
  // could not be told from a plain unicast.
  const bool realBroadcast = to.sin_addr.s_addr == INADDR_BROADCAST;
  MapTarget(to);
  std::shared_lock<std::shared_mutex> use(m_socketLock);
  ssize_t n = -1;
  if (m_socket >= 0) {
    // Only a broadcast that was not redirected is tied to the adapter. A redirected one may go to
    // loopback, which the chosen interface might not reach, so it is routed normally.
    if (realBroadcast && to.sin_addr.s_addr == INADDR_BROADCAST && m_interfaceIndex != 0) {
      // Leave on the chosen adapter, not where the routing table points.
      iovec part{const_cast<void*>(data), static_cast<size_t>(length)};
      // CMSG_SPACE includes the trailing padding the buffer needs, while cmsg_len below uses
      // CMSG_LEN, which leaves it out. The alignment is required because the buffer is accessed as
      // a cmsghdr.
      alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
      msghdr message{};
      message.msg_name = &to;
      message.msg_namelen = sizeof to;
      message.msg_iov = &part;
      message.msg_iovlen = 1;
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      cmsghdr* header = CMSG_FIRSTHDR(&message);
      header->cmsg_level = IPPROTO_IP;
      header->cmsg_type = IP_PKTINFO;
      header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
      in_pktinfo info{};
      info.ipi_ifindex = static_cast<int>(m_interfaceIndex);
      // Copied bytewise because CMSG_DATA is not guaranteed to be aligned for in_pktinfo.
      std::memcpy(CMSG_DATA(header), &info, sizeof info);
      n = ::sendmsg(m_socket, &message, MSG_NOSIGNAL);
    } else {
      n = ::sendto(m_socket, data, static_cast<size_t>(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to),
                   sizeof to);
    }
  }
  if (n <= 0) Fail("Socket error", QV_RESULT_UNEXPECTED_ERROR, __LINE__, n < 0 ? errno : 0);
  // ==== discovery: the further redirected targets of a broadcast ====
  if (realBroadcast && to.sin_addr.s_addr != INADDR_BROADCAST) {
    std::vector<uint32_t> more;
    {
      std::lock_guard<std::mutex> lock(G().mutex);
      // Copied so that the global mutex is not held during the system calls below.
      more = G().moreBroadcastTargets;
    }
    // The first target was served above, so with A, B and C this loop sends to B and then C, on
    // the port already mapped. A failure stops the loop, leaving later targets unserved although
    // earlier ones got the datagram. The returned size is that of the first send.
    for (uint32_t target : more) {
      to.sin_addr.s_addr = target;
      if (::sendto(m_socket, data, static_cast<size_t>(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to),
                   sizeof to) <= 0)
        Fail("Socket error", QV_RESULT_UNEXPECTED_ERROR, __LINE__, errno);
    }
  }
  // ==== end discovery ====
  return static_cast<int>(n);
}
