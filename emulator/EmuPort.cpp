/*
 * Runs one UDP socket with its own receiving thread. Start binds and launches Loop, which
 * remembers each sender as the last peer and then calls the handler on that same thread. Sends use
 * the same socket and may come from the handler. The peer has its own mutex because other threads
 * may read or set it.
 */
#include "EmuPort.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nvi {

EmuPort::EmuPort(in_addr address, uint16_t port, Handler handler)
    : address_(address), port_(port), handler_(std::move(handler)) {}

EmuPort::~EmuPort() { Stop(); }

// After a Stop the port can be started again. It must not be called while the thread runs, since
// assigning to a joinable std::thread ends the process.
bool EmuPort::Start(std::string& error) {
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  int one = 1;
  ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // An interface takes requests as fast as the wire brings them: a host's
  // burst of a whole resend list (4095 requests at once) fits, beyond the
  // system's limit where the process may.
  int buffer = 8 << 20;
  if (::setsockopt(socket_, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0)
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr = address_;
  local.sin_port = htons(port_);
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address_, text, sizeof text);
    // The text is built before the close, which could change errno.
    error = std::string("bind ") + text + ":" + std::to_string(port_) + ": " + std::strerror(errno);
    ::close(socket_);
    socket_ = -1;
    return false;
  }
  stop_ = false;
  thread_ = std::thread([this] { Loop(); });
  return true;
}

// The thread is joined before the socket closes, because Loop still uses the descriptor. Must not
// be called from the handler, which would join its own thread.
void EmuPort::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (socket_ >= 0) {
    ::close(socket_);
    socket_ = -1;
  }
}

void EmuPort::Loop() {
  std::vector<uint8_t> buffer(65536);
  while (!stop_) {
    pollfd p{socket_, POLLIN, 0};
    // The 20 ms limit bounds how long Loop takes to notice stop_.
    int r = ::poll(&p, 1, 20);
    if (r <= 0) continue;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    ssize_t n = ::recvfrom(socket_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    // A length of 0 is a valid empty datagram and still reaches the handler.
    if (n < 0) continue;
    {
      std::lock_guard<std::mutex> lock(peerMutex_);
      peer_ = from;
      havePeer_ = true;
    }
    Datagram d;
    d.port = port_;
    d.bytes.assign(buffer.begin(), buffer.begin() + n);
    d.from = from;
    if (handler_) handler_(*this, d);
  }
}

bool EmuPort::SendTo(const sockaddr_in& to, const std::vector<uint8_t>& bytes) {
  if (socket_ < 0) return false;
  ssize_t n = ::sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  // True means the system took the whole datagram, not that it arrived.
  return n == static_cast<ssize_t>(bytes.size());
}

bool EmuPort::SendToLastPeer(const std::vector<uint8_t>& bytes) {
  sockaddr_in peer{};
  if (!LastPeer(peer)) return false;
  return SendTo(peer, bytes);
}

bool EmuPort::LastPeer(sockaddr_in& peer) const {
  std::lock_guard<std::mutex> lock(peerMutex_);
  if (!havePeer_) return false;
  peer = peer_;
  return true;
}

// The next datagram received replaces this peer.
void EmuPort::SetPeer(const sockaddr_in& peer) {
  std::lock_guard<std::mutex> lock(peerMutex_);
  peer_ = peer;
  havePeer_ = true;
}

}  // namespace nvi
