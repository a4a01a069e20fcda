#pragma once

// A datagram socket for applications that exchange their own UDP datagrams
// over the path of the device links: the host's socket layer in the UDP and
// filter access modes, the interface's kernel driver in the driver mode.
// Operations return 0 or a count, or -1 with the error stored; a port of
// 0xFFFF means "not bound" / "not connected", so port 65535 cannot be used.
// One thread per socket.

#include <cstdint>
#include <memory>

#include "QvAdapterID.h"
#include "QvConfig.h"
#include "QvDeviceFinder.h"
#include "QvErrorInterface.h"
#include "QvExport.h"

class LinkDrv;
class LinkUDP;
class QvDevice;

class QV_EXPORT QvSocketUDP : public QvErrorInterface {
 public:
  struct Address {
    unsigned char address[4];  // first number first
    uint16_t port;             // host order
  };

  QvSocketUDP();
  ~QvSocketUDP() override;
  QvSocketUDP(const QvSocketUDP&) = delete;
  QvSocketUDP& operator=(const QvSocketUDP&) = delete;

  uint32_t Initialize(const QvConfig& config);
  uint32_t Initialize(QvConfig::AccessMode mode, const QvAdapterID& adapter);
  uint32_t Initialize(const QvDevice& device);
  uint32_t Initialize(const QvDeviceFinder::DeviceEntry& entry);
  uint32_t Initialize(const QvSocketUDP& other);

  // 0 asks for any port.
  int Bind(unsigned short port);
  int Connect(const Address* peer);
  int CloseSocket();
  // One datagram from the peer; 0 when none came within 1000 ms.
  int Recv(char* buffer, int length, int flags);
  int RecvFrom(char* buffer, int length, int flags, Address* from);
  int Send(const char* buffer, int length, int flags);
  int SendTo(const char* buffer, int length, int flags, const Address* to);

 private:
  enum class Need { Must, MustNot, Any };
  void Check(Need initialized, Need bound, Need connected) const;
  bool IsInitialized() const;
  // The UDP and filter modes: makes the link (connected to the peer, or
  // bound only) and settles the local port.
  void MakeSocket(const Address* peer);
  void EnsureSocket();
  int DriverReceive(char* buffer, int length, Address* from, bool fromPeerOnly);
  int DriverSend(const char* buffer, int length, const Address& to);
  template <typename Operation>
  int Run(Operation operation);

  QvConfig::AccessMode m_mode = QvConfig::MODE_DRV;
  QvAdapterID m_adapter;
  Address m_peer{{0, 0, 0, 0}, 0xFFFF};
  uint16_t m_localPort = 0xFFFF;
  std::unique_ptr<LinkDrv> m_driver;
  std::unique_ptr<LinkUDP> m_udp;
};

static_assert(sizeof(QvSocketUDP::Address) == 6, "the address record is 6 bytes");
