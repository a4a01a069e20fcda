#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nvi {

// One received datagram and where it came from.
struct Datagram {
  uint16_t port = 0;  // the device port that received it
  std::vector<uint8_t> bytes;
  sockaddr_in from{};
};

// One UDP port of the emulated device: a socket bound to the device's address
// and port, and a thread that hands every datagram to the handler. Answers
// leave from the same socket, so they carry the device port as their source
// (the host's sockets are connected and take nothing else).
class EmuPort {
 public:
  using Handler = std::function<void(EmuPort& port, const Datagram& datagram)>;

  EmuPort(in_addr address, uint16_t port, Handler handler);
  ~EmuPort();
  EmuPort(const EmuPort&) = delete;
  EmuPort& operator=(const EmuPort&) = delete;

  // Binds and starts the thread; false (with the reason in error) when the
  // address or port cannot be bound.
  bool Start(std::string& error);
  void Stop();

  uint16_t Port() const { return port_; }
  bool SendTo(const sockaddr_in& to, const std::vector<uint8_t>& bytes);
  // Sends to the source of the last datagram received; false when none came.
  bool SendToLastPeer(const std::vector<uint8_t>& bytes);
  bool LastPeer(sockaddr_in& peer) const;
  void SetPeer(const sockaddr_in& peer);

 private:
  void Loop();

  in_addr address_;
  uint16_t port_;
  Handler handler_;
  int socket_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex peerMutex_;
  bool havePeer_ = false;
  sockaddr_in peer_{};
};

}  // namespace nvi
